// The duplex and booklet dialog of the layout page: binding margins of both
// sides, the side printing starts on, and booklet printing with its opening
// direction and sections. It edits the record's device mode in place; the
// layout page keeps a copy and puts it back when the dialog is cancelled.
#include <initializer_list>

#include "dlg_layout.h"
#include "frame.h"
#include "uires.h"
#include "page_helpers.h"
#include "win/comctl.h"

namespace {

// Turns clicks and typed numbers into edits of the record's device mode. fnDuplexDlg starts
// OnInit, which notes three fields in g_dx and fills the controls; after that, each click is sent
// to its handler. Booklet, direction and section clicks change the device mode at once, while
// margins, start side and sheet count stay in the controls until OnDuplexOKBtn reads them. Booklet
// and direction changes end in InitializeBook, which corrects the opening direction for the paper
// orientation before it redraws. The note in g_dx has to be taken before a handler runs, because
// switching booklet off and the default button both go back to it.
enum
{
    IDC_ICONFRONT = 15301,
    IDC_MARGIN1 = 15303,
    IDC_MARGIN1SPIN = 15304,
    IDC_ICONBACK = 15306,
    IDC_MARGIN2 = 15308,
    IDC_MARGIN2SPIN = 15309,
    IDC_STARTFRONT = 15312,
    IDC_STARTBACK = 15313,
    IDC_BOOKLET = 15314,
    IDC_DIRLABEL = 15315,
    IDC_DIR0 = 15316,
    IDC_DIR3 = 15319,
    IDC_WHOLE = 15320,
    IDC_DIVIDED = 15321,
    IDC_SHEETS = 15322,
    IDC_SHEETSSPIN = 15323,
    IDC_SHEETSLABEL = 15324,
    IDC_DEFAULT = 10004,
};

#define TTKIND_DLGDUPLEX 12
#define HELP_DUPLEXDLG   1203
#define CAP_PAGE         9000
#define ICON_BIND        31001
// Bit of dwHeaderFlags: set when the booklet is divided into sections, clear when it is made as a
// whole.
#define HDR_SECTIONS     0x0001
#define SHEETS_MIN       1
#define SHEETS_MAX       10
#define BOOKLET_SEQUENCE 4

// What the device mode held when the dialog opened; switching booklet
// printing off returns to it. One such dialog is open at a time.
struct DUPLEXSTATE
{
    // The whole wLayout is kept, but only its LAYOUT_MERGE and LAYOUT_FRAME bits are read back.
    WORD wDefLayoutSwitches;
    // Starts as sMergeKind. OnClickBookCheck overwrites it with the booklet kind once the user
    // agrees to give up stapling or another merge kind, so that switching off no longer brings the
    // old merge back.
    SHORT wDefPagesToBeMerged;
    WORD wDefPageSequence;
};
DUPLEXSTATE g_dx;

// The last argument could receive an error flag; with 0, a caller gets just the number and cannot
// tell that the typed text was invalid.
LONG Pos(HWND hDlg, int idSpin)
{
    return (LONG)SendDlgItemMessageW(hDlg, idSpin, UDM_GETPOS32, 0, 0);
}

void SetPos(HWND hDlg, int idSpin, LONG l)
{
    SendDlgItemMessageW(hDlg, idSpin, UDM_SETPOS32, 0, l);
}

void DrawBindIcon(HWND hDlg, PUIDATA p)
{
    const DRIVERDEVMODE *pdm = p->pDevmode;
    // An edge outside 0..2 is drawn as edge 0; the stored value is left alone.
    int iBind = pdm->ex.sBindEdge >= 0 && pdm->ex.sBindEdge <= 2 ? pdm->ex.sBindEdge : 0;
    // Four runs of three pictures: portrait, then landscape, for the front, and the same again six
    // further on for the back. Landscape with edge 1 gives 31001 + 3 + 1 = 31005 in front and
    // 31011 at the back. LoadIconW hands out shared icons, so the replaced ones need no
    // DestroyIcon.
    int iIcon = (pdm->dm.dmOrientation == DMORIENT_LANDSCAPE ? ICON_BIND + 3 : ICON_BIND) + iBind;
    // The pictures are the resource module's; without them the frames stay empty.
    if (HICON h = LoadIconW((HINSTANCE)p->hUIResource, MAKEINTRESOURCEW(iIcon)))
        SendDlgItemMessageW(hDlg, IDC_ICONFRONT, STM_SETICON, (WPARAM)h, 0);
    if (HICON h = LoadIconW((HINSTANCE)p->hUIResource, MAKEINTRESOURCEW(iIcon + 6)))
        SendDlgItemMessageW(hDlg, IDC_ICONBACK, STM_SETICON, (WPARAM)h, 0);
}

// The device mode holds margins at ten times the number shown, so a stored 120 appears as 12. The
// range has to be set before the position, because the spin control limits a new position to its
// current range.
void SetBindWidth(HWND hDlg, PUIDATA p)
{
    LONG lMax = MIShort(p->pModelInfo, MI_MAXBINDMARGIN) / 10;
    for (int id : {IDC_MARGIN1, IDC_MARGIN2})
        SendDlgItemMessageW(hDlg, id, EM_LIMITTEXT, 3, 0);
    // A model limit below 10 gives the range 0..0, which leaves 0 as the one possible margin.
    for (int id : {IDC_MARGIN1SPIN, IDC_MARGIN2SPIN})
        SendDlgItemMessageW(hDlg, id, UDM_SETRANGE32, 0, lMax > 0 ? lMax : 0);
    SetPos(hDlg, IDC_MARGIN1SPIN, p->pDevmode->ex.sBindMargin1 / 10);
    SetPos(hDlg, IDC_MARGIN2SPIN, p->pDevmode->ex.sBindMargin2 / 10);
}

void InitDuplexStartSide(HWND hDlg, BOOL bBack)
{
    CheckRadioButton(hDlg, IDC_STARTFRONT, IDC_STARTBACK, bBack ? IDC_STARTBACK : IDC_STARTFRONT);
}

// Margins and start side apply only without booklet printing, so these controls are enabled
// exactly when IsBooklet is false.
void DisplayBindCtrl(HWND hDlg, PUIDATA p)
{
    BOOL b = !IsBooklet(p->pDevmode);
    for (int id : {IDC_MARGIN1, IDC_MARGIN1SPIN, IDC_MARGIN2, IDC_MARGIN2SPIN, IDC_STARTFRONT,
                   IDC_STARTBACK})
        ZVEnableDlgItem(hDlg, id, b);
}

void SetBookDivPageNumber(HWND hDlg, PUIDATA p)
{
    SendDlgItemMessageW(hDlg, IDC_SHEETS, EM_LIMITTEXT, 3, 0);
    SendDlgItemMessageW(hDlg, IDC_SHEETSSPIN, UDM_SETRANGE32, SHEETS_MIN, SHEETS_MAX);
    SHORT s = p->pDevmode->ex.sBookletSheets;
    // Brings the stored count into 1..10 for display: 0 shows as 1 and 25 as 10. The device mode
    // gets the corrected number only on OK.
    SetPos(hDlg, IDC_SHEETSSPIN, s < SHEETS_MIN ? SHEETS_MIN : s > SHEETS_MAX ? SHEETS_MAX : s);
}

// Landscape offers the single direction IDC_DIR3, portrait the first two. The unsuitable buttons
// are hidden, while booklet printing decides whether the group is enabled.
void DisplayOpenDirGroup(HWND hDlg, PUIDATA p)
{
    const DRIVERDEVMODE *pdm = p->pDevmode;
    BOOL bBooklet = IsBooklet(pdm);
    int iChecked;
    if (pdm->dm.dmOrientation == DMORIENT_LANDSCAPE) {
        for (int id = IDC_DIR0; id <= IDC_DIR0 + 2; id++)
            ZVShowDlgItem(hDlg, id, FALSE);
        ZVShowDlgItem(hDlg, IDC_DIR3, TRUE);
        iChecked = IDC_DIR3;
    } else {
        ZVShowDlgItem(hDlg, IDC_DIR0, TRUE);
        ZVShowDlgItem(hDlg, IDC_DIR0 + 1, TRUE);
        ZVShowDlgItem(hDlg, IDC_DIR0 + 2, FALSE);
        ZVShowDlgItem(hDlg, IDC_DIR3, FALSE);
        // InitializeBook has already reduced a portrait order to 0 or 1, so anything but 0 means
        // the second button here.
        iChecked = pdm->ex.wMergeOrder == 0 ? IDC_DIR0 : IDC_DIR0 + 1;
    }
    CheckRadioButton(hDlg, IDC_DIR0, IDC_DIR3, iChecked);
    // Relies on the label and the four direction buttons having consecutive ids, 15315 to 15319.
    for (int id = IDC_DIRLABEL; id <= IDC_DIR3; id++)
        ZVEnableDlgItem(hDlg, id, bBooklet);
}

void InitBookDivisionCtrl(HWND hDlg, PUIDATA p)
{
    BOOL bBooklet = IsBooklet(p->pDevmode);
    // The section flag keeps its value while booklet printing is off; the buttons still show it,
    // but disabled.
    BOOL bDivided = (p->pDevmode->ex.dwHeaderFlags & HDR_SECTIONS) != 0;
    ZVEnableDlgItem(hDlg, IDC_WHOLE, bBooklet);
    ZVEnableDlgItem(hDlg, IDC_DIVIDED, bBooklet);
    CheckRadioButton(hDlg, IDC_WHOLE, IDC_DIVIDED, bDivided ? IDC_DIVIDED : IDC_WHOLE);
    for (int id : {IDC_SHEETS, IDC_SHEETSSPIN, IDC_SHEETSLABEL})
        ZVEnableDlgItem(hDlg, id, bBooklet && bDivided);
}

// Brings the direction and binding edge into line with the orientation, then redraws the booklet
// controls from the device mode. Handlers also call it after a refused question, because it sets
// the check box back to the unchanged state.
void InitializeBook(HWND hDlg, PUIDATA p)
{
    DRIVEREXTRA &ex = p->pDevmode->ex;
    // Landscape allows orders 2 and 3, portrait 0 and 1. An order of 1 on landscape paper becomes
    // 3, and a 3 on portrait paper becomes 0. This must come before the table below, whose four
    // entries are indexed by the order.
    if (p->pDevmode->dm.dmOrientation == DMORIENT_LANDSCAPE) {
        if (ex.wMergeOrder != 2 && ex.wMergeOrder != 3)
            ex.wMergeOrder = 3;
    } else if (ex.wMergeOrder > 1)
        ex.wMergeOrder = 0;
    if (IsBooklet(p->pDevmode)) {
        static const SHORT asBind[] = {BIND_RIGHT, BIND_LEFT, BIND_TOP, BIND_TOP};
        // The edge follows from the direction: order 0 binds right, 1 left, 2 and 3 at the top. It
        // has to be set before DrawBindIcon picks the pictures.
        ex.sBindEdge = asBind[ex.wMergeOrder];
    }
    CheckDlgButton(hDlg, IDC_BOOKLET, IsBooklet(p->pDevmode) ? BST_CHECKED : BST_UNCHECKED);
    DisplayOpenDirGroup(hDlg, p);
    InitBookDivisionCtrl(hDlg, p);
    DrawBindIcon(hDlg, p);
}

void ValidBookSequence(PUIDATA p)
{
    p->pDevmode->ex.wMergeArrange =
        IsBooklet(p->pDevmode) ? (WORD)BOOKLET_SEQUENCE : g_dx.wDefPageSequence;
}

void ValidPrintFrame(PUIDATA p)
{
    DRIVEREXTRA &ex = p->pDevmode->ex;
    // A booklet drops the frame. Without one the frame returns only if it was on when the dialog
    // opened.
    if (IsBooklet(p->pDevmode))
        ex.wLayout &= (WORD)~LAYOUT_FRAME;
    else
        ex.wLayout |= (WORD)(g_dx.wDefLayoutSwitches & LAYOUT_FRAME);
}

// Each of these four steps asks IsBooklet, so callers must have finished their changes to the
// merge fields first.
void AfterBookletChange(HWND hDlg, PUIDATA p)
{
    DisplayBindCtrl(hDlg, p);
    InitializeBook(hDlg, p);
    ValidBookSequence(p);
    ValidPrintFrame(p);
}

BOOL Ask(HWND hDlg, PUIDATA p, UINT uText)
{
    return LayoutMessage(hDlg, p, CAP_PAGE, uText, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void OnClickBookCheck(HWND hDlg, PUIDATA p)
{
    PDRIVERDEVMODE pdm = p->pDevmode;
    DRIVEREXTRA &ex = pdm->ex;
    // The state before the click: TRUE means the user is switching booklet printing off.
    BOOL bBooklet = IsBooklet(pdm);
    if ((ex.wPaperFlags & PAPERF_STAPLE) && ex.sMergeKind != MERGE_KIND_BOOKLET) {
        if (!Ask(hDlg, p, 9051)) {
            InitializeBook(hDlg, p);
            return;
        }
        ex.wPaperFlags &= (WORD)~PAPERF_STAPLE;
        g_dx.wDefPagesToBeMerged = MERGE_KIND_BOOKLET;
        g_dx.wDefPageSequence = BOOKLET_SEQUENCE;
    }
    if ((ex.wLayout & LAYOUT_MERGE) && ex.sMergeKind != MERGE_KIND_BOOKLET) {
        if (!Ask(hDlg, p, 9055)) {
            InitializeBook(hDlg, p);
            return;
        }
        g_dx.wDefPagesToBeMerged = MERGE_KIND_BOOKLET;
        g_dx.wDefPageSequence = BOOKLET_SEQUENCE;
    }
    // Asked only when switching on. The numbers come from the controls because the device mode
    // does not have them until OK.
    if (!bBooklet && (Pos(hDlg, IDC_MARGIN1SPIN) != 0 || Pos(hDlg, IDC_MARGIN2SPIN) != 0 ||
                      IsDlgButtonChecked(hDlg, IDC_STARTBACK) == BST_CHECKED)) {
        if (!Ask(hDlg, p, 9043)) {
            InitializeBook(hDlg, p);
            return;
        }
        // Reset now, since AfterBookletChange disables these controls and the user could not clear
        // them later.
        SetPos(hDlg, IDC_MARGIN1SPIN, 0);
        SetPos(hDlg, IDC_MARGIN2SPIN, 0);
        InitDuplexStartSide(hDlg, FALSE);
    }
    if (bBooklet) {
        // Merging comes back only if it was on at the start with a kind other than booklet;
        // otherwise switching off leaves merging off.
        if ((g_dx.wDefLayoutSwitches & LAYOUT_MERGE) &&
            g_dx.wDefPagesToBeMerged != MERGE_KIND_BOOKLET)
            ex.wLayout |= LAYOUT_MERGE;
        else
            ex.wLayout &= (WORD)~LAYOUT_MERGE;
        ex.wFontFlags |= FONTF_BOOKLETOFF;
        ex.sMergeKind = g_dx.wDefPagesToBeMerged;
    } else {
        // A booklet needs collated copies. If collation was off the user is told, and dmCollate is
        // set only on models with the matching capability bit. Switching booklet off later leaves
        // JOB_COLLATE on.
        if (!(ex.dwJobFlags & JOB_COLLATE)) {
            LayoutMessage(hDlg, p, CAP_PAGE, 9056, MB_OK | MB_ICONINFORMATION);
            if (MIByte(p->pModelInfo, MI_CAPS85) & MI85_DMCOLLATE)
                pdm->dm.dmCollate = 1;
            ex.wLayout &= (WORD)~LAYOUT_PRNCOLLATE;
        }
        ex.wLayout |= LAYOUT_MERGE;
        ex.dwJobFlags |= JOB_COLLATE;
        ex.wFontFlags &= (WORD)~FONTF_BOOKLETOFF;
        ex.sMergeKind = MERGE_KIND_BOOKLET;
    }
    AfterBookletChange(hDlg, p);
}

// Margins and start side go into the controls only, the rest straight into the device mode. If the
// model's defaults cannot be read, nothing changes.
void OnDuplexDefaultBtn(HWND hDlg, PUIDATA p)
{
    DRIVERDEVMODE def;
    if (!ZVGetDefDevmode(p->hResource, MIWord(p->pModelInfo, MI_MODELID), &def))
        return;
    DRIVEREXTRA &ex = p->pDevmode->ex;
    SetPos(hDlg, IDC_MARGIN1SPIN, def.ex.sBindMargin1 / 10);
    SetPos(hDlg, IDC_MARGIN2SPIN, def.ex.sBindMargin2 / 10);
    InitDuplexStartSide(hDlg, (def.ex.dwJobFlags & JOB_BACKFIRST) != 0);
    // If the dialog opened on a booklet, the noted state would switch it on again, so merging is
    // turned off and the kind set to two pages instead.
    if (g_dx.wDefPagesToBeMerged == MERGE_KIND_BOOKLET &&
        (g_dx.wDefLayoutSwitches & LAYOUT_MERGE)) {
        ex.wLayout &= (WORD)~LAYOUT_MERGE;
        ex.sMergeKind = MERGE_KIND_TWO;
        ex.wMergeArrange = BOOKLET_SEQUENCE;
    } else {
        ex.sMergeKind = g_dx.wDefPagesToBeMerged;
        ex.wLayout =
            (WORD)((ex.wLayout & ~LAYOUT_MERGE) | (g_dx.wDefLayoutSwitches & LAYOUT_MERGE));
        ex.wMergeArrange = g_dx.wDefPageSequence;
    }
    ex.wFontFlags |= FONTF_BOOKLETOFF;
    // Chosen by the orientation of the defaults, which may differ from the current one;
    // InitializeBook then corrects it. A portrait default gives 1, which becomes 3 if the current
    // paper is landscape.
    ex.wMergeOrder = def.dm.dmOrientation == DMORIENT_PORTRAIT ? 1 : 3;
    ex.dwHeaderFlags =
        (ex.dwHeaderFlags & ~(DWORD)HDR_SECTIONS) | (def.ex.dwHeaderFlags & HDR_SECTIONS);
    ex.sBookletSheets = def.ex.sBookletSheets;
    // Needed here because InitializeBook does not refresh the sheet count.
    SetBookDivPageNumber(hDlg, p);
    AfterBookletChange(hDlg, p);
    SetFocus(GetDlgItem(hDlg, IDC_MARGIN1));
}

void OnDuplexOKBtn(HWND hDlg, PUIDATA p)
{
    DRIVEREXTRA &ex = p->pDevmode->ex;
    // Back to the stored scale: 12 in the field becomes 120.
    ex.sBindMargin1 = (SHORT)(Pos(hDlg, IDC_MARGIN1SPIN) * 10);
    ex.sBindMargin2 = (SHORT)(Pos(hDlg, IDC_MARGIN2SPIN) * 10);
    if (IsDlgButtonChecked(hDlg, IDC_STARTBACK) == BST_CHECKED)
        ex.dwJobFlags |= JOB_BACKFIRST;
    else
        ex.dwJobFlags &= ~(DWORD)JOB_BACKFIRST;
    // With merging off, no booklet kind may stay behind in the field.
    if (!(ex.wLayout & LAYOUT_MERGE))
        ex.sMergeKind = MERGE_KIND_TWO;
    ex.sBookletSheets = (SHORT)Pos(hDlg, IDC_SHEETSSPIN);
}

void OnInit(HWND hDlg, PUIDATA p)
{
    ZVDlgSetCenter(hDlg);
    const DRIVEREXTRA &ex = p->pDevmode->ex;
    // Noted before InitializeBook and the handlers can touch the device mode.
    g_dx.wDefLayoutSwitches = ex.wLayout;
    g_dx.wDefPagesToBeMerged = ex.sMergeKind;
    g_dx.wDefPageSequence = ex.wMergeArrange;
    DrawBindIcon(hDlg, p);
    SetBindWidth(hDlg, p);
    InitDuplexStartSide(hDlg, (ex.dwJobFlags & JOB_BACKFIRST) != 0);
    DisplayBindCtrl(hDlg, p);
    SetBookDivPageNumber(hDlg, p);
    InitializeBook(hDlg, p);
}

} // namespace

INT_PTR fnDuplexDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG) {
        PUIDATA p =
            LayoutDlgStart(hDlg, lParam, DLGREC_DEVMODE | DLGREC_MODEL, IDCANCEL, TTKIND_DLGDUPLEX);
        if (p != NULL)
            OnInit(hDlg, p);
        return TRUE;
    }
    // Windows sends messages such as WM_SETFONT before WM_INITDIALOG, when no record is attached
    // yet.
    PUIDATA p = ZVDlgRecord(hDlg);
    if (p == NULL)
        return FALSE;
    if (LayoutDlgFrame(hDlg, uMsg, wParam, lParam, TTKIND_DLGDUPLEX, HELPIDS_DUPLEXDLG,
                       HELP_DUPLEXDLG))
        return TRUE;
    // Lets through button clicks, and also Enter and Esc, which arrive as IDOK and IDCANCEL with a
    // notification code of 0, the value of BN_CLICKED. Edit field notifications stop here.
    if (uMsg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    WORD id = LOWORD(wParam);
    switch (id) {
    case IDOK:
        OnDuplexOKBtn(hDlg, p);
        EndDialog(hDlg, 1);
        return TRUE;
    case IDCANCEL: EndDialog(hDlg, 2); return TRUE;
    case IDC_BOOKLET: OnClickBookCheck(hDlg, p); return TRUE;
    case IDC_DEFAULT: OnDuplexDefaultBtn(hDlg, p); return TRUE;
    case IDC_WHOLE:
    case IDC_DIVIDED:
        if (id == IDC_DIVIDED)
            p->pDevmode->ex.dwHeaderFlags |= HDR_SECTIONS;
        else
            p->pDevmode->ex.dwHeaderFlags &= ~(DWORD)HDR_SECTIONS;
        InitBookDivisionCtrl(hDlg, p);
        return TRUE;
    }
    if (id >= IDC_DIR0 && id <= IDC_DIR3) {
        // The button's distance from the first one is the stored order, so 15319 gives 3.
        p->pDevmode->ex.wMergeOrder = (WORD)(id - IDC_DIR0);
        InitializeBook(hDlg, p);
        return TRUE;
    }
    return FALSE;
}
