// The extended settings dialog: the less common job settings of the private
// device mode (bit-image mode, the font substitution table, print position
// offsets, print density, blank pages, ignoring the paper size, whose
// settings are used, and spooling by the operating system). It edits a
// working copy and commits it on OK.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device_dialogs.h"
#include "frame.h"
#include "resource_types.h"
#include "settings.h"
#include "page_helpers.h"
#include "page_subst.h"
#include "settings_dialogs.h"
#include "userif.h"
#include "win/comctl.h"

namespace {

// Edits a heap copy of the device mode and writes it back only when the dialog ends with OK.
// OnInit makes the copy and puts it in the record's pSavedDevmode slot, where Work finds it; this
// must happen before any control is filled. Most handlers change one field of the copy and then
// run the function that first drew that group, so the controls follow the data. EndExtOpt copies
// the result back if wanted, frees the copy and restores the slot. The shared s_state serves one
// running dialog at a time and also tells whether it is still live.
enum
{
    IDC_EO_BITIMAGE = 15501,
    IDC_EO_SUBSTLABEL = 15502,
    IDC_EO_SUBSTOFF = 15503,
    IDC_EO_SUBSTON = 15504,
    IDC_EO_SUBSTTABLE = 15505,
    IDC_EO_OFFSETFIRST = 15506,
    IDC_EO_OFFSETXTEXT = 15508,
    IDC_EO_OFFSETX = 15510,
    IDC_EO_OFFSETYTEXT = 15512,
    IDC_EO_OFFSETY = 15514,
    IDC_EO_PTYPELABEL = 15515,
    IDC_EO_PTYPE = 15516,
    IDC_EO_DENSLABEL = 15517,
    IDC_EO_DENSITY = 15518,
    IDC_EO_SKIPPAGE = 15519,
    IDC_EO_SIZEFREE = 15520,
    IDC_EO_PRNSET = 15530,
    IDC_EO_DRVSET = 15531,
    IDC_EO_OSSPOOL = 15533,
    IDC_EO_DEFAULT = 10004,
    IDC_EO_HELP = 10005,
};

#define MI84W_SIZEFREE  0x0001
#define MI84W_OFFSETS   0x0010
#define MI84W_NOSKIP    0x0400
#define MI85_DENSITY    0x02
#define FF_SUBST        0x0001 // wFontFlags
#define PF_SIZEFREE     0x0001 // wPaperFlags
#define PF_SKIPBLANK    0x0100
// The paper flags that the default button takes from the model's defaults. Besides the two with a
// check box here, it covers 0x0004 and 0x0800, which have no control in this dialog.
#define PF_DEFAULTBITS  (0x0001 | 0x0004 | 0x0100 | 0x0800)
// Works in reverse: the bit is set when the check box is clear.
#define JF_NOOSSPOOL    0x0002 // dwJobFlags
#define HF_PRINTERSET   0x0008 // dwHeaderFlags
#define PRINTPATH_IMAGE 2
#define SOURCE_261      261
#define HELP_EXTOPTION  1205
#define HELPTBL_EXTOPT  14
#define TTKIND_EXTOPT   14
#define STR_BITIMAGE_ON 1052
#define STR_BITIMAGE_NO 1053
#define MSG_CAPTION     9500
#define MSG_LONGPAPER   9503

// What the dialog keeps while it runs: the record and the slot's earlier
// value, put back when the dialog ends.
struct EXTOPTSTATE
{
    // Also marks the dialog as running; it is NULL again once EndExtOpt has released the working
    // copy.
    PUIDATA p;
    PDRIVERDEVMODE pdmPrevSaved;
};
EXTOPTSTATE s_state;

// Gives the working copy only between OnInit and EndExtOpt; outside that time the slot holds the
// caller's own value.
PDRIVERDEVMODE Work(PUIDATA p)
{
    return p->pSavedDevmode;
}

void Destroy(HWND hDlg, int id)
{
    HWND h = GetDlgItem(hDlg, id);
    if (h != NULL)
        DestroyWindow(h);
}

// The print offset limits of the model: min X, max X, min Y, max Y, step X,
// step Y (0.1 mm). A step of 0 is taken as 1 so that no division fails.
struct OFFSETLIMITS
{
    SHORT sMinX, sMaxX, sMinY, sMaxY;
    WORD wStepX, wStepY;
};

// The table holds four signed limits at offsets 0 to 6, followed by two unsigned steps at 8 and
// 10. It is read anew on each call, so nothing has to be kept in step with the record.
OFFSETLIMITS Limits(PCMODELINFO pmi)
{
    PCMODELINFO pt = MITable(pmi, MI_POSLIMITS_OFF);
    OFFSETLIMITS l = {MIShort(pt, 0), MIShort(pt, 2), MIShort(pt, 4),
                      MIShort(pt, 6), MIWord(pt, 8),  MIWord(pt, 10)};
    if (l.wStepX == 0)
        l.wStepX = 1;
    if (l.wStepY == 0)
        l.wStepY = 1;
    return l;
}

// Widens byte by byte, which is enough for the digits, sign and point that MakeOffsetString
// writes. The cast through BYTE keeps values above 127 from turning negative, and the loop stops
// at 31 characters to leave the final zero in place.
void SetTextA(HWND hDlg, int id, const char *psz)
{
    WCHAR sz[32] = {0};
    for (size_t i = 0; psz[i] != 0 && i < 31; i++)
        sz[i] = (WCHAR)(BYTE)psz[i];
    SetDlgItemTextW(hDlg, id, sz);
}

} // namespace

// Trackbars count in steps, not in tenths of a millimetre. With step 5 an offset of -25 is
// position -5. Division drops the remainder towards zero, so an offset between two steps shows at
// the one nearer to 0.
SHORT GetTrackRealPosition(WORD wStep, SHORT sValue)
{
    return wStep == 0 ? sValue : (SHORT)(sValue / (int)wStep);
}

// The way back: position -5 with step 5 gives -25.
SHORT GetTrackRealOffset(WORD wStep, SHORT sPosition)
{
    return (SHORT)((int)wStep * sPosition);
}

// The output buffer must have room for 16 characters. The limits and step decide the format, not
// the value, so the text does not change its form while the slider moves.
void MakeOffsetString(SHORT sMin, SHORT sMax, WORD wStep, SHORT sValue, LPSTR pszOut)
{
    // Whole millimetres are enough when both limits and the step are multiples of 10: with -300,
    // 300 and 10, the value 50 is written as 5.
    if (sMin % 10 == 0 && sMax % 10 == 0 && wStep % 10 == 0) {
        snprintf(pszOut, 16, "%d", sValue / 10);
        return;
    }
    // The sign is written separately, because -5 / 10 is 0 and would lose it. So -5 becomes -0.5
    // and -25 becomes -2.5.
    int iAbs = abs((int)sValue);
    snprintf(pszOut, 16, "%s%d.%d", sValue < 0 ? "-" : "", iAbs / 10, iAbs % 10);
}

// ---- Bit-image mode and the substitution table ---------------------------

static void InitializeFontSubsRadio(HWND hDlg, PUIDATA p)
{
    const DRIVEREXTRA &x = Work(p)->ex;
    BOOL bOn = (x.wFontFlags & FF_SUBST) != 0;
    CheckDlgButton(hDlg, IDC_EO_SUBSTON, bOn ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_EO_SUBSTOFF, bOn ? BST_UNCHECKED : BST_CHECKED);
    // Substitution matters only on the image print path. Choosing it also needs bit-image mode to
    // be off, and the table button needs it to be chosen as well. The radios show the stored flag
    // even while disabled.
    BOOL bImage = x.sColorPrintPath == PRINTPATH_IMAGE;
    ZVEnableDlgItem(hDlg, IDC_EO_SUBSTLABEL, bImage);
    ZVEnableDlgItem(hDlg, IDC_EO_SUBSTOFF, bImage);
    ZVEnableDlgItem(hDlg, IDC_EO_SUBSTON, bImage && x.sPrintMode == 0);
    ZVEnableDlgItem(hDlg, IDC_EO_SUBSTTABLE, bImage && x.sPrintMode == 0 && bOn);
}

static void MakeBitimageCombo(HWND hDlg, PUIDATA p)
{
    SendDlgItemMessageW(hDlg, IDC_EO_BITIMAGE, CB_RESETCONTENT, 0, 0);
    // The order matters: the entry index is the value of sPrintMode, 0 for no and 1 for on.
    static const UINT auStrings[] = {STR_BITIMAGE_NO, STR_BITIMAGE_ON};
    for (UINT u : auStrings) {
        // Zeroed so that a load that writes nothing still adds an empty entry and the indexes keep
        // their meaning.
        WCHAR sz[161] = {0};
        ZVLoadString(p->hUIResource, u, sz, 161, p->dwLangFlag == 0);
        SendDlgItemMessageW(hDlg, IDC_EO_BITIMAGE, CB_ADDSTRING, 0, (LPARAM)sz);
    }
    SendDlgItemMessageW(hDlg, IDC_EO_BITIMAGE, CB_SETCURSEL, Work(p)->ex.sPrintMode == 1 ? 1 : 0,
                        0);
}

static void OnBitimageComboChange(HWND hDlg, PUIDATA p)
{
    PDRIVERDEVMODE pdm = Work(p);
    LRESULT i = SendDlgItemMessageW(hDlg, IDC_EO_BITIMAGE, CB_GETCURSEL, 0, 0);
    // Either choice in the combo box moves the job to the image print path.
    pdm->ex.sColorPrintPath = PRINTPATH_IMAGE;
    // These bits belong to the record and not to the working copy, so Cancel does not take them
    // back.
    p->wRefreshBits |= 0x01 | 0x02 | 0x08;
    // No selection gives -1, which counts as off.
    pdm->ex.sPrintMode = i == 1 ? 1 : 0;
    // A warning only; the choice stands. It is not given when source 261 is used at 300 dpi.
    if ((pdm->dm.dmDefaultSource != SOURCE_261 || pdm->dm.dmPrintQuality != 300) &&
        IsLongPaper(p, pdm))
        ThrowMessage(hDlg, p, p->dwLangFlag == 0, MSG_CAPTION, MSG_LONGPAPER, MB_ICONWARNING);
    // Works on the copy itself and may change it, so the combo box and radios are filled again
    // from the copy afterwards.
    ValidatePrnMode(pdm);
    MakeBitimageCombo(hDlg, p);
    InitializeFontSubsRadio(hDlg, p);
}

static void OnFontSubsRadioCheckClick(HWND hDlg, PUIDATA p, int id)
{
    DRIVEREXTRA &x = Work(p)->ex;
    if (id == IDC_EO_SUBSTON)
        x.wFontFlags |= FF_SUBST;
    else
        x.wFontFlags &= (WORD)~FF_SUBST;
    // Redrawn so that the table button is enabled or disabled along with the flag.
    InitializeFontSubsRadio(hDlg, p);
}

// The printer's substitution table, shown read-only.
static void OnShowTableBtnPushed(HWND hDlg, PUIDATA p)
{
    DialogBoxParamW(p->hUIResource, MAKEINTRESOURCEW(ZVDialogId(p, IDD_SHOWSUBST)), hDlg,
                    fnShowSubstDlg, (LPARAM)p);
}

// ---- Print offsets -----------------------------------------------------------

static void ShowOffset(HWND hDlg, PUIDATA p, BOOL bX)
{
    // Each axis is formatted by its own limits, so one may show whole millimetres while the other
    // shows tenths.
    OFFSETLIMITS l = Limits(p->pModelInfo);
    char sz[16];
    if (bX)
        MakeOffsetString(l.sMinX, l.sMaxX, l.wStepX, Work(p)->ex.sOffsetX, sz);
    else
        MakeOffsetString(l.sMinY, l.sMaxY, l.wStepY, Work(p)->ex.sOffsetY, sz);
    SetTextA(hDlg, bX ? IDC_EO_OFFSETXTEXT : IDC_EO_OFFSETYTEXT, sz);
}

static void SetupTrackbar(HWND hDlg, int id, SHORT sMin, SHORT sMax, WORD wStep, SHORT sValue)
{
    HWND h = GetDlgItem(hDlg, id);
    if (h == NULL)
        return;
    // Range first, position last: the trackbar limits a position to the range in force. Limits of
    // -300 and 300 with step 5 give -60 to 60. The range calls pass FALSE and leave the repaint to
    // TBM_SETPOS.
    SendMessageW(h, TBM_SETRANGEMIN, FALSE, GetTrackRealPosition(wStep, sMin));
    SendMessageW(h, TBM_SETRANGEMAX, FALSE, GetTrackRealPosition(wStep, sMax));
    // Places about ten tick intervals over the range: 600 / 5 / 10 puts one at every 12 positions.
    // The division relies on Limits having raised a step of 0 to 1.
    SendMessageW(h, TBM_SETTICFREQ, (WPARAM)((sMax - sMin) / wStep / 10), 0);
    // Page keys and arrow keys both move by exactly one step.
    SendMessageW(h, TBM_SETPAGESIZE, 0, 1);
    SendMessageW(h, TBM_SETLINESIZE, 0, 1);
    SendMessageW(h, TBM_SETPOS, TRUE, GetTrackRealPosition(wStep, sValue));
}

static void SetupPrintOffsetTrackbar(HWND hDlg, PUIDATA p)
{
    // Without offset support the controls are hidden rather than destroyed, and the function
    // returns before the limits table is read.
    if ((MIWord(p->pModelInfo, MI_CAPS84) & MI84W_OFFSETS) == 0) {
        static const int aIds[] = {15506, 15507, 15508, 15510, 15511, 15512, 15514};
        for (int id : aIds) {
            HWND h = GetDlgItem(hDlg, id);
            if (h != NULL)
                ShowWindow(h, SW_HIDE);
        }
        return;
    }
    OFFSETLIMITS l = Limits(p->pModelInfo);
    SetupTrackbar(hDlg, IDC_EO_OFFSETX, l.sMinX, l.sMaxX, l.wStepX, Work(p)->ex.sOffsetX);
    SetupTrackbar(hDlg, IDC_EO_OFFSETY, l.sMinY, l.sMaxY, l.wStepY, Work(p)->ex.sOffsetY);
    ShowOffset(hDlg, p, TRUE);
    ShowOffset(hDlg, p, FALSE);
}

static void OnPrintOffsetTrackbarScroll(HWND hDlg, PUIDATA p, HWND hTrack)
{
    // The handle is NULL when the message comes from a window's own scroll bar and not from a
    // control.
    if (hTrack == NULL)
        return;
    OFFSETLIMITS l = Limits(p->pModelInfo);
    // Asks the trackbar itself, because only the thumb notifications carry the position in wParam.
    SHORT sPos = (SHORT)SendMessageW(hTrack, TBM_GETPOS, 0, 0);
    if (hTrack == GetDlgItem(hDlg, IDC_EO_OFFSETX)) {
        // Position -5 with step 5 stores -25, which ShowOffset then displays as -2.5.
        Work(p)->ex.sOffsetX = GetTrackRealOffset(l.wStepX, sPos);
        ShowOffset(hDlg, p, TRUE);
    } else if (hTrack == GetDlgItem(hDlg, IDC_EO_OFFSETY)) {
        Work(p)->ex.sOffsetY = GetTrackRealOffset(l.wStepY, sPos);
        ShowOffset(hDlg, p, FALSE);
    }
}

// ---- Density, check boxes and the settings radios --------------------------

static void MakePaperTypeCombo(HWND hDlg, PUIDATA /*p*/)
{
    // Removed on every model. The sPaperType field still travels with the copy, and the default
    // button still sets it.
    Destroy(hDlg, IDC_EO_PTYPELABEL);
    Destroy(hDlg, IDC_EO_PTYPE);
}

static void MakePrintDensityCombo(HWND hDlg, PUIDATA p)
{
    // Runs again after the default button; by then the controls may already be gone, which Destroy
    // accepts.
    if ((MIByte(p->pModelInfo, MI_CAPS85) & MI85_DENSITY) == 0) {
        Destroy(hDlg, IDC_EO_DENSLABEL);
        Destroy(hDlg, IDC_EO_DENSITY);
        return;
    }
    if (GetDlgItem(hDlg, IDC_EO_DENSITY) == NULL)
        return;
    SendDlgItemMessageW(hDlg, IDC_EO_DENSITY, CB_RESETCONTENT, 0, 0);
    for (int i = 1; i <= 5; i++) {
        WCHAR sz[2] = {(WCHAR)(u'0' + i), 0};
        SendDlgItemMessageW(hDlg, IDC_EO_DENSITY, CB_ADDSTRING, 0, (LPARAM)sz);
    }
    // Densities 1..5 sit at entries 0..4, so 3 selects entry 2. A stored 0 gives -1, which clears
    // the selection; the cast through INT_PTR keeps that sign in 64 bits.
    SendDlgItemMessageW(hDlg, IDC_EO_DENSITY, CB_SETCURSEL,
                        (WPARAM)(INT_PTR)(Work(p)->ex.sPrintDensity - 1), 0);
}

static void OnPrintDensityComboChange(HWND hDlg, PUIDATA p)
{
    LRESULT i = SendDlgItemMessageW(hDlg, IDC_EO_DENSITY, CB_GETCURSEL, 0, 0);
    // With nothing selected the result is negative and the stored density stays.
    if (i >= 0)
        Work(p)->ex.sPrintDensity = (SHORT)(i + 1);
}

// A check box of a paper flag: gone when the model does not offer it, else
// checked by the flag.
static void InitPaperFlagCheck(HWND hDlg, PUIDATA p, int id, BOOL bOffered, WORD wFlag)
{
    if (!bOffered) {
        Destroy(hDlg, id);
        return;
    }
    CheckDlgButton(hDlg, id, (Work(p)->ex.wPaperFlags & wFlag) ? BST_CHECKED : BST_UNCHECKED);
}

static void InitializeSkipPageCheck(HWND hDlg, PUIDATA p)
{
    // This capability bit says no: the box is offered when the bit is clear, the opposite of the
    // size check below.
    InitPaperFlagCheck(hDlg, p, IDC_EO_SKIPPAGE,
                       (MIWord(p->pModelInfo, MI_CAPS84) & MI84W_NOSKIP) == 0, PF_SKIPBLANK);
}

static void OnSkipPageCheckClick(HWND hDlg, PUIDATA p)
{
    // Flips the flag and redraws the box from it, so the working copy decides what is shown and
    // not the button.
    Work(p)->ex.wPaperFlags ^= PF_SKIPBLANK;
    InitializeSkipPageCheck(hDlg, p);
}

static void InitializeSizeFreeCheck(HWND hDlg, PUIDATA p)
{
    InitPaperFlagCheck(hDlg, p, IDC_EO_SIZEFREE,
                       (MIWord(p->pModelInfo, MI_CAPS84) & MI84W_SIZEFREE) != 0, PF_SIZEFREE);
}

static void OnSizeFreeCheckClick(HWND hDlg, PUIDATA p)
{
    Work(p)->ex.wPaperFlags ^= PF_SIZEFREE;
    InitializeSizeFreeCheck(hDlg, p);
}

// Covers two runs of consecutive ids: the offset controls, then density with the blank page and
// paper size boxes. Between them lie the paper type controls, already destroyed. Bit-image mode,
// substitution and spooling stay usable whichever settings are chosen.
static void ZVControlDRVSettings(HWND hDlg, BOOL bEnable)
{
    for (int id = 15506; id <= 15514; id++)
        ZVEnableDlgItem(hDlg, id, bEnable);
    for (int id = 15517; id <= 15520; id++)
        ZVEnableDlgItem(hDlg, id, bEnable);
}

static void InitializePRNDRVSettingsRadio(HWND hDlg, PUIDATA p)
{
    BOOL bPrinter = (Work(p)->ex.dwHeaderFlags & HF_PRINTERSET) != 0;
    CheckDlgButton(hDlg, IDC_EO_PRNSET, bPrinter ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_EO_DRVSET, bPrinter ? BST_UNCHECKED : BST_CHECKED);
    ZVControlDRVSettings(hDlg, !bPrinter);
}

static void OnPRNDRVSettingsRadioClick(HWND hDlg, PUIDATA p, int id)
{
    // Only the flag changes. Offsets, density and paper flags keep their values in the copy and
    // show them again, enabled, when the driver's settings are chosen once more.
    if (id == IDC_EO_PRNSET)
        Work(p)->ex.dwHeaderFlags |= HF_PRINTERSET;
    else
        Work(p)->ex.dwHeaderFlags &= ~(DWORD)HF_PRINTERSET;
    InitializePRNDRVSettingsRadio(hDlg, p);
}

static void InitializeOsSpoolCheck(HWND hDlg, PUIDATA p)
{
    CheckDlgButton(hDlg, IDC_EO_OSSPOOL,
                   (Work(p)->ex.dwJobFlags & JF_NOOSSPOOL) ? BST_UNCHECKED : BST_CHECKED);
}

static void OnOsSpoolCheck(HWND hDlg, PUIDATA p)
{
    // Reads the state the box already has after the click, so no redraw follows.
    if (IsDlgButtonChecked(hDlg, IDC_EO_OSSPOOL) == BST_CHECKED)
        Work(p)->ex.dwJobFlags &= ~(DWORD)JF_NOOSSPOOL;
    else
        Work(p)->ex.dwJobFlags |= JF_NOOSSPOOL;
}

// Replaces only the fields and bits this dialog deals with; the rest of the copy stays. Nothing
// reaches the real device mode before OK.
static void OnExOptDlgDefaultBtnPushed(HWND hDlg, PUIDATA p)
{
    const DRIVERDEVMODE *pDef = (const DRIVERDEVMODE *)ZVGetResource(
        p->hResource, MIWord(p->pModelInfo, MI_MODELID), RES_DEFAULTS);
    if (pDef == NULL)
        return;
    DRIVEREXTRA &x = Work(p)->ex;
    const DRIVEREXTRA &d = pDef->ex;
    // Has to look at the old print path, so it must stay ahead of the assignment below.
    if (x.sColorPrintPath == 0)
        p->wRefreshBits |= 0x01;
    x.sColorPrintPath = d.sColorPrintPath;
    x.sPrintMode = d.sPrintMode;
    x.wFontFlags = (WORD)((x.wFontFlags & ~FF_SUBST) | (d.wFontFlags & FF_SUBST));
    x.dwHeaderFlags = (x.dwHeaderFlags & ~(DWORD)HF_PRINTERSET) | (d.dwHeaderFlags & HF_PRINTERSET);
    x.sPaperType = d.sPaperType;
    x.sPrintDensity = d.sPrintDensity;
    x.sOffsetX = d.sOffsetX;
    x.sOffsetY = d.sOffsetY;
    // Clears the covered bits and takes them from the defaults: 0x0102 with defaults of 0x0004
    // becomes 0x0002 and then 0x0006.
    x.wPaperFlags = (WORD)((x.wPaperFlags & ~PF_DEFAULTBITS) | (d.wPaperFlags & PF_DEFAULTBITS));
    x.dwJobFlags = (x.dwJobFlags & ~(DWORD)JF_NOOSSPOOL) | (d.dwJobFlags & JF_NOOSSPOOL);
    // The defaults are read through a reference into this resource, so it can be freed only after
    // the last copy.
    ZVFreeResource((PVOID)pDef);
    MakeBitimageCombo(hDlg, p);
    InitializeFontSubsRadio(hDlg, p);
    InitializePRNDRVSettingsRadio(hDlg, p);
    MakePrintDensityCombo(hDlg, p);
    SetupPrintOffsetTrackbar(hDlg, p);
    InitializeSkipPageCheck(hDlg, p);
    InitializeSizeFreeCheck(hDlg, p);
    InitializeOsSpoolCheck(hDlg, p);
}

// ---- The dialog -------------------------------------------------------------

static void EndExtOpt(HWND hDlg, PUIDATA p, INT_PTR r)
{
    // Fetched first, because Work returns something else once the slot has been restored.
    PDRIVERDEVMODE pWork = Work(p);
    if (r == 1)
        memcpy(p->pDevmode, pWork, sizeof(DRIVERDEVMODE));
    HeapFree(p->hHeap, 0, pWork);
    p->pSavedDevmode = s_state.pdmPrevSaved;
    // Cleared before EndDialog, since messages still arrive until the window is gone and would
    // otherwise reach handlers whose working copy has been freed.
    s_state.p = NULL;
    vHelpDone(hDlg, p);
    EndDialog(hDlg, r);
}

static void OnCommand(HWND hDlg, PUIDATA p, int id, int code)
{
    switch (id) {
    case IDC_EO_BITIMAGE:
        // Combo boxes also report opening, closing and focus. Filling one or setting its selection
        // from code sends no CBN_SELCHANGE, so the handler can rebuild the list without calling
        // itself.
        if (code == CBN_SELCHANGE)
            OnBitimageComboChange(hDlg, p);
        break;
    case IDC_EO_SUBSTOFF:
    case IDC_EO_SUBSTON:
        if (code == BN_CLICKED)
            OnFontSubsRadioCheckClick(hDlg, p, id);
        break;
    case IDC_EO_SUBSTTABLE: OnShowTableBtnPushed(hDlg, p); break;
    case IDC_EO_DENSITY:
        if (code == CBN_SELCHANGE)
            OnPrintDensityComboChange(hDlg, p);
        break;
    case IDC_EO_SKIPPAGE:
        if (code == BN_CLICKED)
            OnSkipPageCheckClick(hDlg, p);
        break;
    case IDC_EO_SIZEFREE:
        if (code == BN_CLICKED)
            OnSizeFreeCheckClick(hDlg, p);
        break;
    case IDC_EO_PRNSET:
    case IDC_EO_DRVSET:
        if (code == BN_CLICKED)
            OnPRNDRVSettingsRadioClick(hDlg, p, id);
        break;
    case IDC_EO_OSSPOOL:
        if (code == BN_CLICKED)
            OnOsSpoolCheck(hDlg, p);
        break;
    case IDC_EO_DEFAULT: OnExOptDlgDefaultBtnPushed(hDlg, p); break;
    case IDC_EO_HELP: vShowHelp(hDlg, p, HELP_CONTEXT, HELP_EXTOPTION); break;
    case IDOK: EndExtOpt(hDlg, p, 1); break;
    case IDCANCEL: EndExtOpt(hDlg, p, 2); break;
    default: break;
    }
}

static BOOL OnInit(HWND hDlg, PUIDATA p)
{
    // Without a heap or memory this returns FALSE before the record is touched, and the dialog
    // ends with 0.
    PDRIVERDEVMODE pWork =
        p->hHeap ? (PDRIVERDEVMODE)HeapAlloc(p->hHeap, 0, sizeof(DRIVERDEVMODE)) : NULL;
    if (pWork == NULL)
        return FALSE;
    memcpy(pWork, p->pDevmode, sizeof(DRIVERDEVMODE));
    s_state.p = p;
    // The old slot value must be saved before the next line replaces it, or EndExtOpt could not
    // put it back.
    s_state.pdmPrevSaved = p->pSavedDevmode;
    p->pSavedDevmode = pWork;
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)p);
    // Adds the question mark to the title bar; a control clicked with it sends the WM_HELP handled
    // in fnExtOptSetDlg.
    SetWindowLongPtrW(hDlg, GWL_EXSTYLE, GetWindowLongPtrW(hDlg, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
    InitCommonControls();
    MakeBitimageCombo(hDlg, p);
    InitializeFontSubsRadio(hDlg, p);
    SetupPrintOffsetTrackbar(hDlg, p);
    MakePaperTypeCombo(hDlg, p);
    MakePrintDensityCombo(hDlg, p);
    InitializeSkipPageCheck(hDlg, p);
    InitializeSizeFreeCheck(hDlg, p);
    InitializeOsSpoolCheck(hDlg, p);
    // Comes after the groups are filled, because it disables the driver's controls if the
    // printer's settings are in use.
    InitializePRNDRVSettingsRadio(hDlg, p);
    ZVDlgSetCenter(hDlg);
    vHelpInit();
    DoCreateDialogTooltip(hDlg, TTKIND_EXTOPT);
    return TRUE;
}

INT_PTR fnExtOptSetDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG) {
        PUIDATA p = (PUIDATA)lParam;
        // The checks run from left to right, so OnInit can count on a record with a device mode
        // and model data.
        if (p == NULL || p->pDevmode == NULL || p->pModelInfo == NULL || !OnInit(hDlg, p))
            EndDialog(hDlg, 0);
        return TRUE;
    }
    // Handled ahead of the record check: EndExtOpt has already cleared s_state.p by now, and the
    // check would drop this message.
    if (uMsg == WM_DESTROY) {
        SetTTInstanceIndex(TTKIND_EXTOPT); // the tool tips' hook goes with the dialog
        return FALSE;
    }
    PUIDATA p = ZVDlgRecord(hDlg);
    // Turns away messages that come before OnInit has succeeded or after EndExtOpt has run, when
    // there is no working copy.
    if (p == NULL || s_state.p != p)
        return FALSE;
    switch (uMsg) {
    case WM_COMMAND: OnCommand(hDlg, p, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    // Both directions go to one handler, which tells the trackbars apart by the window handle in
    // lParam.
    case WM_HSCROLL:
    case WM_VSCROLL: OnPrintOffsetTrackbarScroll(hDlg, p, (HWND)lParam); return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU: return ZVDlgHelpRequest(uMsg, wParam, lParam, p, HELPTBL_EXTOPT);
    default: break;
    }
    return FALSE;
}
