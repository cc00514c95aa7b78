// The page merge dialog of the layout page: two or four pages per sheet, the
// order they are placed in and a frame around each. Its choices reach the
// device mode only with OK.
#include "dlg_layout.h"
#include "frame.h"
#include "uires.h"
#include "summary.h"

namespace {

// The sequence ids must stay consecutive and in this order, because the code turns an id into a
// sequence number and back by subtraction.
enum
{
    IDC_TWO = 15101,
    IDC_FOUR = 15102,
    IDC_TWO4 = 15104, // sequences 4, 5, 6
    IDC_TWO6 = 15106,
    IDC_FOUR0 = 15107, // sequences 0..3
    IDC_FOUR3 = 15110,
    IDC_FRAME = 15111,
    IDC_PICTWO = 15112,  // 15112..15114
    IDC_PICFOUR = 15115, // 15115..15118
    IDC_PICLAST = 15118,
};

#define TTKIND_DLGPAGEMERGE 10
#define HELP_PAGEMERGEDLG   1201

// The choices while the dialog is open. Cancel simply drops them, so the device mode needs no
// restoring.
struct MERGESTATE
{
    SHORT wPagesToBeMerged;
    WORD wPageSequence;
    BOOL bPrintFrame;
};
MERGESTATE g_mg; // one such dialog is open at a time

// Hiding also disables, so a hidden button cannot be reached by keyboard.
void ShowEnable(HWND hDlg, int id, BOOL bShow, BOOL bEnable)
{
    if (HWND h = GetDlgItem(hDlg, id)) {
        ShowWindow(h, bShow ? SW_SHOW : SW_HIDE);
        EnableWindow(h, bShow && bEnable);
    }
}

// Sets every control from g_mg and the orientation. A merge kind that is neither two nor four
// leaves both buttons unchecked and hides both groups.
void InitOrder(HWND hDlg, PUIDATA p)
{
    BOOL bTwo = g_mg.wPagesToBeMerged == MERGE_KIND_TWO;
    BOOL bFour = g_mg.wPagesToBeMerged == MERGE_KIND_FOUR;
    BOOL bPortrait = p->pDevmode->dm.dmOrientation != DMORIENT_LANDSCAPE;
    CheckDlgButton(hDlg, IDC_TWO, bTwo ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_FOUR, bFour ? BST_CHECKED : BST_UNCHECKED);
    // With two pages, sequences 4 and 5 are open to portrait and 6 to landscape; the others stay
    // visible but greyed.
    ShowEnable(hDlg, IDC_TWO4, bTwo, bPortrait);
    ShowEnable(hDlg, IDC_TWO4 + 1, bTwo, bPortrait);
    ShowEnable(hDlg, IDC_TWO6, bTwo, !bPortrait);
    for (int id = IDC_FOUR0; id <= IDC_FOUR3; id++)
        ShowEnable(hDlg, id, bFour, TRUE);
    for (int id = IDC_PICTWO; id < IDC_PICFOUR; id++)
        ShowEnable(hDlg, id, bTwo, TRUE);
    for (int id = IDC_PICFOUR; id <= IDC_PICLAST; id++)
        ShowEnable(hDlg, id, bFour, TRUE);
    // Sequence 5 gives 15104 + 1 = 15105. A sequence that does not fit the page count leaves 0,
    // and then no button is checked.
    int iChecked = 0;
    if (bFour && g_mg.wPageSequence <= 3)
        iChecked = IDC_FOUR0 + g_mg.wPageSequence;
    else if (!bFour && g_mg.wPageSequence >= 4 && g_mg.wPageSequence <= 6)
        iChecked = IDC_TWO4 + (g_mg.wPageSequence - 4);
    for (int id = IDC_TWO4; id <= IDC_FOUR3; id++)
        CheckDlgButton(hDlg, id, id == iChecked ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_FRAME, g_mg.bPrintFrame ? BST_CHECKED : BST_UNCHECKED);
}

void OnCommand(HWND hDlg, PUIDATA p, WORD id)
{
    switch (id) {
    case IDOK: {
        DRIVEREXTRA &ex = p->pDevmode->ex;
        // The only place that writes the choices to the device mode.
        ex.sMergeKind = g_mg.wPagesToBeMerged;
        ex.wMergeArrange = g_mg.wPageSequence;
        if (g_mg.bPrintFrame)
            ex.wLayout |= LAYOUT_FRAME;
        else
            ex.wLayout &= (WORD)~LAYOUT_FRAME;
        EndDialog(hDlg, 1);
        return;
    }
    case IDCANCEL: EndDialog(hDlg, 2); return;
    case IDC_FOUR:
        // Four pages use sequences 0 to 3, so the old number is replaced by 0. A second click on
        // the same button keeps the order already chosen.
        if (g_mg.wPagesToBeMerged != MERGE_KIND_FOUR) {
            g_mg.wPagesToBeMerged = MERGE_KIND_FOUR;
            g_mg.wPageSequence = 0;
        }
        InitOrder(hDlg, p);
        return;
    case IDC_TWO:
        if (g_mg.wPagesToBeMerged == MERGE_KIND_FOUR) {
            g_mg.wPagesToBeMerged = MERGE_KIND_TWO;
            // Starts with a sequence that the orientation leaves enabled: 6 for landscape, 4
            // otherwise.
            g_mg.wPageSequence = p->pDevmode->dm.dmOrientation == DMORIENT_LANDSCAPE ? 6 : 4;
        }
        InitOrder(hDlg, p);
        return;
    case IDC_FRAME: g_mg.bPrintFrame = !g_mg.bPrintFrame; return;
    }
    // The id's distance from its group gives the sequence: 15105 becomes 4 + 1 = 5, and 15109
    // becomes 2.
    if (id >= IDC_TWO4 && id <= IDC_TWO6)
        g_mg.wPageSequence = (WORD)(4 + id - IDC_TWO4);
    else if (id >= IDC_FOUR0 && id <= IDC_FOUR3)
        g_mg.wPageSequence = (WORD)(id - IDC_FOUR0);
}

} // namespace

INT_PTR fnPageMergeDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG) {
        PUIDATA p = LayoutDlgStart(hDlg, lParam, DLGREC_DEVMODE, 2, TTKIND_DLGPAGEMERGE);
        if (p == NULL)
            return TRUE;
        // The working state outlives the dialog, so it has to be loaded anew each time before
        // InitOrder reads it.
        g_mg.wPagesToBeMerged = p->pDevmode->ex.sMergeKind;
        g_mg.wPageSequence = p->pDevmode->ex.wMergeArrange;
        g_mg.bPrintFrame = (p->pDevmode->ex.wLayout & LAYOUT_FRAME) != 0;
        InitOrder(hDlg, p);
        return TRUE;
    }
    // Some messages arrive before WM_INITDIALOG has stored the record, and those go to the default
    // handling.
    PUIDATA p = ZVDlgRecord(hDlg);
    if (p == NULL)
        return FALSE;
    if (LayoutDlgFrame(hDlg, uMsg, wParam, lParam, TTKIND_DLGPAGEMERGE, HELPIDS_PAGEMERGEDLG,
                       HELP_PAGEMERGEDLG))
        return TRUE;
    if (uMsg == WM_DRAWITEM) {
        const DRAWITEMSTRUCT *pdis = (const DRAWITEMSTRUCT *)lParam;
        if (pdis != NULL)
            ShowDlgBitmap(pdis->CtlID, p, pdis);
        return TRUE;
    }
    if (uMsg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        OnCommand(hDlg, p, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}
