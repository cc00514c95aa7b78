// The layout page of the document sheet: fit to an output paper with a fixed
// or free zoom, pages per sheet, the watermark, printing upside down, duplex
// with its binding, and stapling with its position. Every change is tested
// against the paper compatibility checks; refusals are told and undone.
#include <cstring>
#include <initializer_list>

#include "dlg_layout.h"
#include "docdlg_frame.h"
#include "frame.h"
#include "devcaps.h"
#include "modulekey.h"
#include "page_helpers.h"
#include "summary.h"
#include "userif.h"
#include "win/comctl.h"
#include "win/loader.h"

namespace {

// The group code counts through these ids, so their order and gaps matter. InitDuplex walks 10216
// to 10221 and InitStaple 10222 to 10228, and the radio handlers subtract IDC_BIND0 or IDC_STAPLE0
// to get the stored value. 10220 has no name here but is used as IDC_BIND0 + 1.
enum
{
    IDC_PREVIEW = 10000,
    IDC_STATE = 10001,
    IDC_FIT = 10201,
    IDC_OUTLABEL = 10202,
    IDC_OUTPAPER = 10203,
    IDC_FREEZOOM = 10204,
    IDC_RATIO = 10205,
    IDC_RATIOSPIN = 10206,
    IDC_RATIOLABEL = 10207,
    IDC_POSLABEL = 10208,
    IDC_POS1 = 10209,
    IDC_POS2 = 10210,
    IDC_MERGE = 10211,
    IDC_MERGESET = 10212,
    IDC_STAMP = 10213,
    IDC_STAMPSET = 10214,
    IDC_REVERSE = 10215,
    IDC_DUPLEX = 10216,
    IDC_DUPLEXSET = 10217,
    IDC_BINDLABEL = 10218,
    IDC_BIND0 = 10219,
    IDC_BIND2 = 10221,
    IDC_STAPLE = 10222,
    IDC_STAPLELABEL = 10223,
    IDC_STAPLE0 = 10224,
    IDC_STAPLE4 = 10228,
};

#define CAP_PAGE      9000
#define CAP_SIZE      9500
#define UNIT_STAPLER  374
#define ZOOM_MIN      50
#define ZOOM_MAX      200
#define DUPLEX_UNIT   0x01 // device property unit flags: duplex unit installed
#define IDD_MERGE     1201
#define IDD_DUPLEX    1203
#define PRINTER_RES   300
#define WATERMARK_DLL MK_STAMPMARKDLL

// Both signatures are applied by a cast to what GetProcAddress returns, so the compiler cannot
// check them. They must match the module's exports exactly.
typedef BOOL (*PFN_WatermarkDialog)(HWND, HINSTANCE, PUIDATA, DWORD);
typedef BOOL (*PFN_MakingTextStamp)(PUIDATA, DWORD);

// Set while the page writes the ratio edit itself: its EN_CHANGE is ours.
thread_local BOOL t_bWritingRatio = FALSE;

// Returns a reference into the live device mode, not a copy, so writing through it changes the
// settings at once.
DRIVEREXTRA &Ex(PUIDATA p)
{
    return p->pDevmode->ex;
}

void SetCheck(HWND hDlg, int id, BOOL b)
{
    CheckDlgButton(hDlg, id, b ? BST_CHECKED : BST_UNCHECKED);
}

void Warn(HWND hDlg, PUIDATA p, UINT uText, UINT uCaption = CAP_PAGE)
{
    LayoutMessage(hDlg, p, uCaption, uText, MB_OK | MB_ICONWARNING);
}

// Any result other than Yes counts as a refusal, including a message box that fails to open.
BOOL Ask(HWND hDlg, PUIDATA p, UINT uText, UINT uCaption = CAP_PAGE)
{
    return LayoutMessage(hDlg, p, uCaption, uText, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

BOOL TrayTakesAny(SHORT sTray)
{
    return sTray == LAYOUT_TRAY_STD || sTray == LAYOUT_TRAY_FACEUP || sTray == LAYOUT_TRAY_SHIFT;
}

// A long paper prints only from the multipurpose source at 300 dpi.
BOOL LongPaperMisfed(PUIDATA p, const DRIVERDEVMODE *pdm)
{
    // A paper that is not long never counts as misfed. A long one does as soon as either the
    // source or the horizontal resolution is wrong.
    return IsLongPaper(p, pdm) &&
           !(pdm->dm.dmDefaultSource == LAYOUT_SOURCE_MULTI && pdm->ex.sResX == PRINTER_RES);
}

// Sets both values that LongPaperMisfed tests, so that test no longer holds afterwards. The
// resolution is stored in the public dmPrintQuality and in the private fields, which have to
// agree.
void ForceLongPaper(PDRIVERDEVMODE pdm)
{
    pdm->dm.dmPrintQuality = PRINTER_RES;
    pdm->ex.sResX = pdm->ex.sResY = PRINTER_RES;
    pdm->ex.sResCopyX = pdm->ex.sResCopyY = PRINTER_RES;
    pdm->dm.dmDefaultSource = LAYOUT_SOURCE_MULTI;
}

// Duplex off; booklet printing, which needs it, goes with it.
void DuplexOff(PDRIVERDEVMODE pdm)
{
    // dmDuplex is written directly because ChangeDmDuplex would also give simplex once the layout
    // bit is clear. Callers still have to run InitMerge and InitDuplex to bring the controls into
    // line.
    pdm->ex.wLayout &= (WORD)~LAYOUT_DUPLEX;
    pdm->dm.dmDuplex = DMDUP_SIMPLEX;
    if (IsBooklet(pdm)) {
        pdm->ex.wLayout &= (WORD)~LAYOUT_MERGE;
        pdm->ex.sMergeKind = MERGE_KIND_TWO;
        pdm->ex.wFontFlags |= FONTF_BOOKLETOFF;
    }
}

BOOL StaplerInstalled(PUIDATA p)
{
    const DEVICEPROPERTY *pdp = p->pDevProp;
    if (pdp == NULL)
        return FALSE;
    // The count comes from the device property record and is capped at DP_MAX_UNITS, so a larger
    // number there cannot carry the loop past that many entries.
    WORD n = pdp->wUnitCount < DP_MAX_UNITS ? pdp->wUnitCount : DP_MAX_UNITS;
    for (WORD i = 0; i < n; i++)
        if (pdp->awUnits[i] == UNIT_STAPLER)
            return TRUE;
    return FALSE;
}

// Only marks the areas as invalid; the painting follows later from the settings of that moment.
// Handlers therefore call it last, after their changes have been kept or undone.
void Redraw(HWND hDlg, BOOL bState = FALSE)
{
    InvalidateRect(GetDlgItem(hDlg, IDC_PREVIEW), NULL, TRUE);
    if (bState)
        InvalidateRect(GetDlgItem(hDlg, IDC_STATE), NULL, TRUE);
}

// Derives both ratios from the document paper and the output paper. When ZVGetZoomRatio fails, the
// stored ratios stay as they were. It overwrites a ratio the user typed, so the combo handler
// skips it while free zoom is on.
void RecomputeRatios(PUIDATA p)
{
    WORD aw[2];
    if (ZVGetZoomRatio(p->pFormBase, (WORD)Ex(p).sOutputPaper, (WORD)p->pDevmode->dm.dmPaperSize,
                       aw)) {
        Ex(p).wZoomX = aw[0];
        Ex(p).wZoomY = aw[1];
    }
}

// ---- Groups rebuilt from the device mode --------------------------------------

void WriteRatio(HWND hDlg, WORD w)
{
    // SetDlgItemInt sends EN_CHANGE before it returns, so OnFreeZoomEditChage runs inside this
    // call. The flag makes it leave at once; without it, showing a ratio would store that value in
    // both zoom fields.
    t_bWritingRatio = TRUE;
    SendDlgItemMessageW(hDlg, IDC_RATIOSPIN, UDM_SETPOS32, 0, (LPARAM)w);
    SetDlgItemInt(hDlg, IDC_RATIO, w, FALSE);
    t_bWritingRatio = FALSE;
}

void InitZoom(HWND hDlg, PUIDATA p)
{
    // Runs before the fields are read, so the controls show the device mode as this call leaves
    // it. InitMerge and InitStamp begin the same way.
    ValidatePrnMode(p->pDevmode);
    const DRIVEREXTRA &ex = Ex(p);
    BOOL bFit = (ex.wLayout & LAYOUT_FIT) != 0, bFree = (ex.wLayout & LAYOUT_ZOOM) != 0;
    SetCheck(hDlg, IDC_FIT, bFit);
    MakeSupportPaperCombo(hDlg, p, IDC_OUTPAPER);
    SetCheck(hDlg, IDC_FREEZOOM, bFree);
    // The controls depend on each other in steps: free zoom needs fit, the ratio needs fit and
    // free zoom, and the position buttons need fit without free zoom and a nonzero
    // sColorPrintPath.
    ZVEnableDlgItem(hDlg, IDC_FREEZOOM, bFit);
    // Three characters are enough for ZOOM_MAX, and they keep what the user types well inside the
    // buffer that OnFreeZoomEditChage reads into.
    SendDlgItemMessageW(hDlg, IDC_RATIO, EM_LIMITTEXT, 3, 0);
    SendDlgItemMessageW(hDlg, IDC_RATIOSPIN, UDM_SETRANGE32, ZOOM_MIN, ZOOM_MAX);
    WriteRatio(hDlg, ZVCheckZoomRatio(&ex));
    for (int id : {IDC_RATIO, IDC_RATIOSPIN, IDC_RATIOLABEL})
        ZVEnableDlgItem(hDlg, id, bFit && bFree);
    BOOL bPath = ex.sColorPrintPath != 0;
    BOOL bSecond = (ex.wLayout & LAYOUT_ZOOMPOS2) != 0;
    SetCheck(hDlg, IDC_POS2, bSecond && bPath);
    SetCheck(hDlg, IDC_POS1, !bSecond);
    for (int id : {IDC_POSLABEL, IDC_POS1, IDC_POS2})
        ZVEnableDlgItem(hDlg, id, bFit && !bFree && bPath);
}

void InitMerge(HWND hDlg, PUIDATA p)
{
    ValidatePrnMode(p->pDevmode);
    DRIVEREXTRA &ex = Ex(p);
    BOOL bPath = ex.sColorPrintPath != 0;
    // A booklet is stored with a merge kind of its own, so the pages-per-sheet box stays unchecked
    // for it even when LAYOUT_MERGE is set.
    BOOL bOn = (ex.wLayout & LAYOUT_MERGE) && ex.sMergeKind != MERGE_KIND_BOOKLET;
    SetCheck(hDlg, IDC_MERGE, bOn);
    ZVEnableDlgItem(hDlg, IDC_MERGE, bPath);
    ZVEnableDlgItem(hDlg, IDC_MERGESET, bOn && bPath);
    // FONTF_BOOKLETOFF is derived here: clear for a booklet with duplex on, set in every other
    // case. InitMerge thus writes to the device mode as well as the controls, and has to run again
    // after a change to duplex or to the merge kind.
    if (IsBooklet(p->pDevmode) && (ex.wLayout & LAYOUT_DUPLEX))
        ex.wFontFlags &= (WORD)~FONTF_BOOKLETOFF;
    else
        ex.wFontFlags |= FONTF_BOOKLETOFF;
}

void InitStamp(HWND hDlg, PUIDATA p)
{
    ValidatePrnMode(p->pDevmode);
    BOOL bPath = Ex(p).sColorPrintPath != 0, bOn = (Ex(p).wLayout & LAYOUT_WATERMARK) != 0;
    SetCheck(hDlg, IDC_STAMP, bOn);
    ZVEnableDlgItem(hDlg, IDC_STAMP, bPath);
    ZVEnableDlgItem(hDlg, IDC_STAMPSET, bOn && bPath);
}

void InitRevertOrientCheck(HWND hDlg, PUIDATA p)
{
    // An overlay mode rules out printing upside down, so the bit itself is cleared here and not
    // just the check box.
    if (Ex(p).sOverlayMode != 0) {
        Ex(p).wLayout &= (WORD)~LAYOUT_UPSIDEDOWN;
        SetCheck(hDlg, IDC_REVERSE, FALSE);
        ZVEnableDlgItem(hDlg, IDC_REVERSE, FALSE);
        return;
    }
    SetCheck(hDlg, IDC_REVERSE, (Ex(p).wLayout & LAYOUT_UPSIDEDOWN) != 0);
    ZVEnableDlgItem(hDlg, IDC_REVERSE, TRUE);
}

// Besides setting the controls, this settles sBindEdge and dmDuplex from the merge, staple and
// orientation settings. Handlers that change one of those call it afterwards, or the binding could
// contradict the staple position.
void InitDuplex(HWND hDlg, PUIDATA p)
{
    PCMODELINFO pmi = p->pModelInfo;
    // A model without duplex loses the whole group. This function runs again after many changes,
    // so each control is looked up first: on later runs the lookup gives NULL and nothing is
    // destroyed twice.
    if (!(MIByte(pmi, MI_CAPS78) & MI78_DUPLEX)) {
        for (int id = IDC_DUPLEX; id <= IDC_BIND2; id++)
            if (HWND h = GetDlgItem(hDlg, id))
                DestroyWindow(h);
        return;
    }
    DRIVEREXTRA &ex = Ex(p);
    // Duplex that is neither built in nor reported as an installed unit leaves the group visible
    // but disabled. The box still shows the stored setting, and the binding edge and dmDuplex are
    // not touched.
    if (!(MIByte(pmi, MI_CAPS78) & MI78_DUPLEX_BUILTIN) &&
        !(p->pDevProp != NULL && (p->pDevProp->dwUnitFlags & DUPLEX_UNIT))) {
        for (int id = IDC_DUPLEX; id <= IDC_BIND2; id++)
            ZVEnableDlgItem(hDlg, id, FALSE);
        SetCheck(hDlg, IDC_DUPLEX, (ex.wLayout & LAYOUT_DUPLEX) != 0);
        return;
    }
    BOOL bOn = (ex.wLayout & LAYOUT_DUPLEX) != 0, bBooklet = IsBooklet(p->pDevmode);
    if (bBooklet && bOn) {
        // In a booklet the page order decides the binding: order 0 binds right, 1 left, 2 and 3 at
        // the top. The test against 4 keeps the index inside this table; a higher order leaves the
        // edge unchanged.
        static const SHORT asBind[] = {BIND_RIGHT, BIND_LEFT, BIND_TOP, BIND_TOP};
        if (ex.wMergeOrder < 4)
            ex.sBindEdge = asBind[ex.wMergeOrder];
    }
    BOOL bForced = FALSE;
    // Staple positions 1, 3 and 4 dictate the binding edge, so the edge is overwritten and the
    // binding buttons are disabled below. Positions 0 and 2 leave the choice to the user.
    if (bOn && (ex.wPaperFlags & PAPERF_STAPLE) &&
        (ex.sStaplePos == 1 || ex.sStaplePos == 3 || ex.sStaplePos == 4)) {
        ex.sBindEdge = ValidBindPos(ex.sStaplePos, ex.sBindEdge);
        bForced = TRUE;
    }
    // The edge is added to IDC_BIND0 to pick the radio button, so a value outside the range is
    // replaced first; otherwise the sum would name a control outside the group.
    if (ex.sBindEdge < BIND_LEFT || ex.sBindEdge > BIND_RIGHT)
        ex.sBindEdge = BIND_LEFT;
    // Has to follow every adjustment of sBindEdge above, because the public duplex value is
    // computed from it.
    p->pDevmode->dm.dmDuplex = ChangeDmDuplex(p->pDevmode);
    ZVEnableDlgItem(hDlg, IDC_DUPLEX, TRUE);
    SetCheck(hDlg, IDC_DUPLEX, bOn);
    CheckRadioButton(hDlg, IDC_BIND0, IDC_BIND2, IDC_BIND0 + ex.sBindEdge);
    ZVEnableDlgItem(hDlg, IDC_DUPLEXSET, bOn);
    for (int id = IDC_BINDLABEL; id <= IDC_BIND2; id++)
        ZVEnableDlgItem(hDlg, id, bOn && !bBooklet && !bForced);
}

// The sheet counts as upright when portrait without two pages per sheet or
// landscape with them.
BOOL UprightSheet(const DRIVERDEVMODE *pdm)
{
    BOOL bTwo = (pdm->ex.wLayout & LAYOUT_MERGE) && pdm->ex.sMergeKind == MERGE_KIND_TWO;
    // bTwo is the result of &&, so it is exactly 0 or 1 and can be compared with the orientation
    // test. Portrait without two-up gives 0 == 0, upright; landscape with two-up gives 1 == 1,
    // also upright; the mixed cases are not.
    return (pdm->dm.dmOrientation == DMORIENT_LANDSCAPE) == bTwo;
}

void InitStaple(HWND hDlg, PUIDATA p)
{
    if (!(MIByte(p->pModelInfo, MI_CAPS80) & MI80_STAPLE)) {
        for (int id = IDC_STAPLE; id <= IDC_STAPLE4; id++)
            ZVDlgDispWindow(hDlg, id, FALSE);
        return;
    }
    const DRIVERDEVMODE *pdm = p->pDevmode;
    BOOL bOn = (pdm->ex.wPaperFlags & PAPERF_STAPLE) != 0;
    ZVEnableDlgItem(hDlg, IDC_STAPLE, StaplerInstalled(p));
    SetCheck(hDlg, IDC_STAPLE, bOn);
    SHORT sPos = pdm->ex.sStaplePos;
    // A stored position outside 0 to 4 has no button, so the radio group is then left as it is.
    if (sPos >= 0 && sPos <= 4)
        CheckRadioButton(hDlg, IDC_STAPLE0, IDC_STAPLE4, IDC_STAPLE0 + sPos);
    WORD w = ZVGetPrnFormId(p->pFormBase, LayoutPaper(pdm));
    static const WORD awNone[] = {20, 27, 28, 31, 34, 37, 256, 515, 516, 525};
    // Positions are offered only while stapling is on, and for form ids below 1000 that are not in
    // the list above.
    BOOL bAny = bOn && w < 1000;
    for (WORD x : awNone)
        if (x == w)
            bAny = FALSE;
    // Everything is disabled first and the permitted part enabled again, so buttons that suited
    // the previous paper cannot stay enabled after a change or after the early return below.
    for (int id = IDC_STAPLELABEL; id <= IDC_STAPLE4; id++)
        ZVEnableDlgItem(hDlg, id, FALSE);
    if (!bAny)
        return;
    // The casts give all three elements the type int. The last is already an int because of the
    // addition, and a braced list in a range-for needs one common type.
    for (int id : {(int)IDC_STAPLELABEL, (int)IDC_STAPLE0, IDC_STAPLE0 + 2})
        ZVEnableDlgItem(hDlg, id, TRUE);
    BOOL bSmall = w == 3 || w == 5 || w == 8 || w == 12 || w == 14;
    // Position 1 excludes 3 and 4. Form 3 on an upright sheet gives bSmall TRUE and bOne TRUE, so
    // position 1 is offered. Turning the sheet makes bOne FALSE and offers 3 and 4 instead. For a
    // form not among the five, the two cases swap.
    BOOL bOne = UprightSheet(pdm) ? bSmall : !bSmall;
    ZVEnableDlgItem(hDlg, IDC_STAPLE0 + 1, bOne);
    ZVEnableDlgItem(hDlg, IDC_STAPLE0 + 3, !bOne);
    ZVEnableDlgItem(hDlg, IDC_STAPLE0 + 4, !bOne);
}

void InitAll(HWND hDlg, PUIDATA p)
{
    InitZoom(hDlg, p);
    InitMerge(hDlg, p);
    InitStamp(hDlg, p);
    InitRevertOrientCheck(hDlg, p);
    InitDuplex(hDlg, p);
    InitStaple(hDlg, p);
    Redraw(hDlg, TRUE);
}

// ---- Fit and zoom -------------------------------------------------------------

void OnZoomCheck(HWND hDlg, PUIDATA p)
{
    // The branch is chosen by the stored LAYOUT_FIT bit, not by the state of the check box;
    // InitZoom sets the box from the result at the end. With fit on, the click turns it off, and
    // the document paper itself becomes the output paper.
    PDRIVERDEVMODE pdm = p->pDevmode;
    DRIVEREXTRA &ex = pdm->ex;
    WORD wOldLayout = ex.wLayout;
    SHORT sOldOut = ex.sOutputPaper;
    if (ex.wLayout & LAYOUT_FIT) {
        const FORMBASEENTRY *pe = ZVFindFormEntry(p->pFormBase, (WORD)pdm->dm.dmPaperSize);
        // A form marked FBF_OUTSIDE cannot be printed without fit, so the click is refused before
        // any setting changes and only the check mark has to be put back.
        if (pe != NULL && (pe->wFlags & FBF_OUTSIDE)) {
            Warn(hDlg, p, 9506);
            SetCheck(hDlg, IDC_FIT, TRUE);
            return;
        }
        // The new paper and layout are stored before the tests, because these are given pdm and
        // have to judge the state the user is asking for. The old values wait in wOldLayout and
        // sOldOut.
        ex.sOutputPaper = pdm->dm.dmPaperSize;
        ex.wLayout &= (WORD) ~(LAYOUT_FIT | LAYOUT_ZOOM);
        BOOL bUndo = FALSE;
        if (LongPaperMisfed(p, pdm)) {
            if (Ask(hDlg, p, 9502, CAP_SIZE))
                ForceLongPaper(pdm);
            else
                bUndo = TRUE;
        }
        if (!bUndo) {
            BOOL bMulti = ZVWarningCheck(p, pdm, 1);
            // Here an unsuitable tray does not block the change: the user is told and the standard
            // tray is set. Turning fit on, further down, refuses in the same situation.
            if (bMulti && ex.sOutputPaper != ZV_PAPER_USER && !TrayTakesAny(ex.sOutputTray)) {
                Warn(hDlg, p, 9027);
                ex.sOutputTray = LAYOUT_TRAY_STD;
            }
            if (bMulti && ZVWarningCheck(p, pdm, 4) && (ex.wPaperFlags & PAPERF_SHIFT)) {
                Warn(hDlg, p, 9040);
                ex.wPaperFlags &= (WORD)~PAPERF_SHIFT;
            }
            if ((ex.wLayout & LAYOUT_DUPLEX) && ZVWarningCheck(p, pdm, 7)) {
                if (Ask(hDlg, p, 9052))
                    DuplexOff(pdm);
                else
                    bUndo = TRUE;
            }
        }
        if (bUndo) {
            // Restoring the whole word brings back the fit bit and the free zoom bit together,
            // since both were cleared above.
            ex.wLayout = wOldLayout;
            ex.sOutputPaper = sOldOut;
        } else {
            if ((ex.wPaperFlags & PAPERF_STAPLE) && ZVWarningCheck(p, pdm, 10) &&
                Ask(hDlg, p, 9053))
                ex.wPaperFlags &= (WORD)~PAPERF_STAPLE;
            if (ZVStapleWarningCheck(hDlg, p, pdm) && Ask(hDlg, p, 9049))
                ex.sStaplePos = 0;
            p->wRefreshBits |= REFRESH_BASICPAGE;
        }
    } else {
        // The bit is set on trial so that the checks see fit switched on, and is cleared again
        // when the tray or the shift setting conflicts.
        ex.wLayout |= LAYOUT_FIT;
        if (ZVWarningCheck(p, pdm, 1) && !TrayTakesAny(ex.sOutputTray)) {
            Warn(hDlg, p, 9027);
            ex.wLayout &= (WORD)~LAYOUT_FIT;
        } else if (ZVWarningCheck(p, pdm, 4) && (ex.wPaperFlags & PAPERF_SHIFT)) {
            Warn(hDlg, p, 9036);
            ex.wLayout &= (WORD)~LAYOUT_FIT;
        }
        // LAYOUT_FIT is tested again because the checks above may just have withdrawn it; duplex
        // must not be dropped for a change that was refused.
        if ((ex.wLayout & LAYOUT_DUPLEX) && (ex.wLayout & LAYOUT_FIT) &&
            ZVWarningCheck(p, pdm, 7)) {
            Warn(hDlg, p, 9504, CAP_SIZE);
            DuplexOff(pdm);
        }
    }
    RecomputeRatios(p);
    ZVSetwFreeSizePhy(p, p->pFormBase);
    InitZoom(hDlg, p);
    InitMerge(hDlg, p);
    InitDuplex(hDlg, p);
    InitStaple(hDlg, p);
    Redraw(hDlg);
}

void OnFixZoomComboChange(HWND hDlg, PUIDATA p)
{
    PDRIVERDEVMODE pdm = p->pDevmode;
    DRIVEREXTRA &ex = pdm->ex;
    LRESULT lSel = SendDlgItemMessageW(hDlg, IDC_OUTPAPER, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 when nothing is selected, and there is then no item data to read.
    if (lSel < 0)
        return;
    SHORT sOld = ex.sOutputPaper;
    WORD wOldFlags = ex.wPaperFlags;
    SHORT sOldPos = ex.sStaplePos;
    ex.sOutputPaper =
        (SHORT)SendDlgItemMessageW(hDlg, IDC_OUTPAPER, CB_GETITEMDATA, (WPARAM)lSel, 0);
    BOOL bRefuse = FALSE;
    if (LongPaperMisfed(p, pdm)) {
        if (Ask(hDlg, p, 9502, CAP_SIZE)) {
            ForceLongPaper(pdm);
            p->wRefreshBits |= REFRESH_BASICPAGE;
        } else
            bRefuse = TRUE;
    }
    SHORT sTray = ex.sOutputTray;
    if (!bRefuse && ZVWarningCheck(p, pdm, 1)) {
        // The staple tray passes at this point although TrayTakesAny does not include it, because
        // a separate check for it follows below.
        if (TrayTakesAny(sTray) || sTray == LAYOUT_TRAY_STAPLE) {
            if (ZVWarningCheck(p, pdm, 4) && (ex.wPaperFlags & PAPERF_SHIFT)) {
                Warn(hDlg, p, 9036);
                bRefuse = TRUE;
            }
        } else {
            Warn(hDlg, p, 9027);
            bRefuse = TRUE;
        }
    }
    if (!bRefuse && ZVWarningCheck(p, pdm, 10) && sTray == LAYOUT_TRAY_STAPLE) {
        Warn(hDlg, p, 9027);
        bRefuse = TRUE;
    }
    if (!bRefuse && (ex.wLayout & LAYOUT_DUPLEX) && ZVWarningCheck(p, pdm, 7)) {
        Warn(hDlg, p, 9504, CAP_SIZE);
        DuplexOff(pdm);
        ZVSetwFreeSizePhy(p, p->pFormBase);
        InitMerge(hDlg, p);
        InitDuplex(hDlg, p);
        Redraw(hDlg);
        return;
    }
    if (!bRefuse && (ex.wPaperFlags & PAPERF_STAPLE) && ZVWarningCheck(p, pdm, 10)) {
        if (Ask(hDlg, p, 9048))
            ex.wPaperFlags &= (WORD)~PAPERF_STAPLE;
        else
            bRefuse = TRUE;
    }
    if (!bRefuse && ZVStapleWarningCheck(hDlg, p, pdm)) {
        if (Ask(hDlg, p, 9049))
            ex.sStaplePos = 0;
        else
            bRefuse = TRUE;
    }
    // The combo box already shows the refused choice, so after the stored values are put back the
    // list is rebuilt to show the old paper again.
    if (bRefuse) {
        ex.sOutputPaper = sOld;
        ex.wPaperFlags = wOldFlags;
        ex.sStaplePos = sOldPos;
        MakeSupportPaperCombo(hDlg, p, IDC_OUTPAPER);
        return;
    }
    InitStaple(hDlg, p);
    // With free zoom on, the ratio belongs to the user and a new output paper leaves it alone.
    // Otherwise the ratio follows the pair of papers and the edit field is rewritten.
    if (!(ex.wLayout & LAYOUT_ZOOM)) {
        RecomputeRatios(p);
        WriteRatio(hDlg, ZVCheckZoomRatio(&ex));
    }
    ZVSetwFreeSizePhy(p, p->pFormBase);
    Redraw(hDlg);
}

void OnFreeZoomCheck(HWND hDlg, PUIDATA p)
{
    Ex(p).wLayout ^= LAYOUT_ZOOM;
    // Going back to fixed zoom needs new ratios, because free zoom stores one typed value for both
    // axes.
    if (!(Ex(p).wLayout & LAYOUT_ZOOM))
        RecomputeRatios(p);
    InitZoom(hDlg, p);
    Redraw(hDlg);
}

void StoreRatio(PUIDATA p, WORD w)
{
    Ex(p).wZoomX = Ex(p).wZoomY = w;
}

void OnFreeZoomEditChage(HWND hDlg, PUIDATA p, WORD wCode)
{
    if (t_bWritingRatio)
        return;
    WCHAR sz[8] = {0};
    // At most seven characters fit beside the terminator, so the largest number is 9999999 and the
    // sum below cannot overflow a LONG.
    GetDlgItemTextW(hDlg, IDC_RATIO, sz, 8);
    BOOL bNumber = sz[0] != 0;
    LONG l = 0;
    for (int i = 0; sz[i] != 0; i++) {
        if (sz[i] < u'0' || sz[i] > u'9') {
            bNumber = FALSE;
            break;
        }
        l = l * 10 + (sz[i] - u'0');
    }
    // The limits are applied only when the focus leaves: 30 becomes 50 and 250 becomes 200. Doing
    // so on each keystroke would turn the 1 of an intended 150 into 50 before the user could
    // finish.
    if (wCode == EN_KILLFOCUS) {
        // An empty or non-numeric field leaves the last stored ratio in force.
        if (!bNumber)
            return;
        if (l < ZOOM_MIN || l > ZOOM_MAX) {
            l = l < ZOOM_MIN ? ZOOM_MIN : ZOOM_MAX;
            WriteRatio(hDlg, (WORD)l);
        }
        StoreRatio(p, (WORD)l);
        Redraw(hDlg);
        return;
    }
    if (wCode != EN_CHANGE)
        return;
    if (sz[0] == u'-') {
        // A negative entry is taken back to the stored ratio.
        WriteRatio(hDlg, ZVCheckZoomRatio(&Ex(p)));
        return;
    }
    if (bNumber) {
        StoreRatio(p, (WORD)l);
        Redraw(hDlg);
    } else if (sz[0] != 0) {
        // Other text empties the field but keeps the stored ratio. The flag hides the EN_CHANGE
        // that this causes.
        t_bWritingRatio = TRUE;
        SetDlgItemTextW(hDlg, IDC_RATIO, u"");
        t_bWritingRatio = FALSE;
    }
}

void OnChangeFreeRatioSpin(HWND hDlg, PUIDATA p)
{
    LRESULT l = SendDlgItemMessageW(hDlg, IDC_RATIOSPIN, UDM_GETPOS32, 0, 0);
    // A position outside 50 to 200 is not stored, and the previous ratio stays.
    if (l >= ZOOM_MIN && l <= ZOOM_MAX)
        StoreRatio(p, (WORD)l);
    Redraw(hDlg);
}

// ---- Pages per sheet ------------------------------------------------------------

void FollowOrientation(PDRIVERDEVMODE pdm)
{
    // Applies to two pages per sheet only. Landscape always takes arrangement 6; back in portrait,
    // 6 becomes 4, while any other portrait arrangement is kept.
    if (pdm->ex.sMergeKind != MERGE_KIND_TWO)
        return;
    if (pdm->dm.dmOrientation == DMORIENT_LANDSCAPE)
        pdm->ex.wMergeArrange = 6;
    else if (pdm->ex.wMergeArrange == 6)
        pdm->ex.wMergeArrange = 4;
}

void OnMergeCheck(HWND hDlg, PUIDATA p)
{
    PDRIVERDEVMODE pdm = p->pDevmode;
    // The whole device mode is copied because the steps below touch several fields; a No to the
    // staple question puts them all back at once.
    DRIVERDEVMODE saved = *pdm;
    DRIVEREXTRA &ex = pdm->ex;
    if ((ex.wLayout & LAYOUT_MERGE) && ex.sMergeKind != MERGE_KIND_BOOKLET)
        ex.wLayout &= (WORD)~LAYOUT_MERGE;
    else if (IsBooklet(pdm)) {
        // Clicking the box while a booklet is set does not simply switch merging on: after consent
        // the booklet turns into two pages per sheet, and wLayout is left as it is.
        if (!Ask(hDlg, p, 9054)) {
            InitMerge(hDlg, p);
            return;
        }
        ex.wFontFlags |= FONTF_BOOKLETOFF;
        ex.sMergeKind = MERGE_KIND_TWO;
    } else
        ex.wLayout |= LAYOUT_MERGE;
    FollowOrientation(pdm);
    if (ZVStapleWarningCheck(hDlg, p, pdm)) {
        if (Ask(hDlg, p, 9049))
            ex.sStaplePos = 0;
        else
            *pdm = saved;
    }
    InitDuplex(hDlg, p);
    InitStaple(hDlg, p);
    InitMerge(hDlg, p);
    Redraw(hDlg);
}

void OnMergeSetButton(HWND hDlg, PUIDATA p)
{
    // The template number depends on the language flag: 1201 when dwLangFlag is set, 2201 when it
    // is not. The dialog's result is not looked at; the dependent groups are rebuilt either way.
    DialogBoxParamW(p->hUIResource, MAKEINTRESOURCEW(p->dwLangFlag ? IDD_MERGE : IDD_MERGE + 1000),
                    hDlg, fnPageMergeDlg, (LPARAM)p);
    InitDuplex(hDlg, p);
    InitStaple(hDlg, p);
    Redraw(hDlg);
}

// ---- Watermark ----------------------------------------------------------------

// Loads the watermark module and calls one of its entries on a copy of the
// device mode's block; FALSE when the copy could not be made or the module's
// key does not resolve.
BOOL CallWatermarkModule(HWND hDlg, PUIDATA p, BOOL bDialog)
{
    PBYTE pCopy = (PBYTE)ZVMemAlloc(WMB_BLOCK_SIZE);
    if (pCopy == NULL)
        return FALSE;
    memcpy(pCopy, Ex(p).abWatermark, WMB_BLOCK_SIZE);
    // The module gets the record p and can reach the block through this field. The field is valid
    // only during the call, so it is reset to NULL before the copy is freed.
    p->pWatermark = pCopy;
    CHAR szPath[MAX_PATH];
    BOOL bKey = ZVGetModuleName(p->hPrinter, WATERMARK_DLL, szPath) != 0;
    if (bKey) {
        if (HMODULE h = LoadLibraryA(szPath)) {
            if (bDialog) {
                auto pfn = (PFN_WatermarkDialog)GetProcAddress(h, "WatermarkDialog");
                if (pfn != NULL)
                    pfn(hDlg, (HINSTANCE)p->hUIResource, p, 0);
            } else {
                auto pfn = (PFN_MakingTextStamp)GetProcAddress(h, "MakingTextStamp");
                if (pfn != NULL)
                    pfn(p, 0);
            }
            // The library may be released only after the entry has returned, since pfn points into
            // it.
            FreeLibrary(h);
        }
    }
    p->pWatermark = NULL;
    ZVMemFree(pCopy);
    return bKey;
}

void OnStampMarkCheck(HWND hDlg, PUIDATA p)
{
    if (Ex(p).wLayout & LAYOUT_WATERMARK) {
        Ex(p).wLayout &= (WORD)~LAYOUT_WATERMARK;
    } else {
        CallWatermarkModule(hDlg, p, FALSE);
        Ex(p).wLayout |= LAYOUT_WATERMARK;
        WORD wId;
        // The id is the first two bytes of the block. Copying them avoids reading a byte array
        // through a WORD pointer.
        memcpy(&wId, Ex(p).abWatermark, sizeof(wId));
        if (SetStampmark(wId, p) < 0)
            return;
    }
    InitStamp(hDlg, p);
    Redraw(hDlg, TRUE);
}

void OnStampMarkSetButton(HWND hDlg, PUIDATA p)
{
    if (!CallWatermarkModule(hDlg, p, TRUE))
        return;
    InitStamp(hDlg, p);
    Redraw(hDlg, TRUE);
}

void OnRevertOrientCheck(HWND hDlg, PUIDATA p)
{
    // The bit cannot be switched on while an overlay mode is set; the call below then clears it
    // and disables the box.
    if (Ex(p).sOverlayMode == 0)
        Ex(p).wLayout ^= LAYOUT_UPSIDEDOWN;
    InitRevertOrientCheck(hDlg, p);
    Redraw(hDlg);
}

// ---- Duplex ---------------------------------------------------------------------

void OnDuplexCheck(HWND hDlg, PUIDATA p)
{
    PDRIVERDEVMODE pdm = NULL;
    // All edits go to the device mode handed out here. Once this succeeds, each path has to reach
    // RestorePrivateData, so refusals below set bCommit instead of returning.
    if (!BackupPrivateData(p, &pdm, NULL)) {
        InitDuplex(hDlg, p);
        return;
    }
    DRIVEREXTRA &ex = pdm->ex;
    ex.wLayout ^= LAYOUT_DUPLEX;
    BOOL bCommit = TRUE;
    if (ex.wLayout & LAYOUT_DUPLEX) {
        // The edge is brought into line with the staple position before the checks, so they judge
        // the combination that would be kept.
        if (ex.wPaperFlags & PAPERF_STAPLE)
            ex.sBindEdge = ValidBindPos(ex.sStaplePos, ex.sBindEdge);
        if (ZVWarningCheck(p, pdm, 8) || ZVWarningCheck(p, pdm, 9)) {
            Warn(hDlg, p, 9034);
            bCommit = FALSE;
        } else if (ZVWarningCheck(p, pdm, 7)) {
            Warn(hDlg, p, 9505, CAP_SIZE);
            bCommit = FALSE;
        }
    } else if (IsBooklet(pdm)) {
        // A booklet cannot exist without duplex. Turning duplex off therefore needs consent to
        // give up the booklet as well, and No keeps both.
        if (Ask(hDlg, p, 9006)) {
            ex.wLayout &= (WORD)~LAYOUT_MERGE;
            ex.sMergeKind = MERGE_KIND_TWO;
            ex.wFontFlags |= FONTF_BOOKLETOFF;
        } else
            bCommit = FALSE;
    }
    if (bCommit && ((ex.wLayout & LAYOUT_DUPLEX) || !IsBooklet(pdm)) && LongPaperMisfed(p, pdm))
        bCommit = FALSE;
    if (bCommit)
        pdm->dm.dmDuplex = ChangeDmDuplex(pdm);
    // The groups are rebuilt only after this, because they read p->pDevmode, which holds the final
    // settings only once the edits have been kept or dropped.
    RestorePrivateData(p, NULL, NULL, bCommit);
    InitDuplex(hDlg, p);
    InitMerge(hDlg, p);
    InitStaple(hDlg, p);
    Redraw(hDlg);
}

void OnDuplexSettingBtn(HWND hDlg, PUIDATA p)
{
    // Without a copy to go back to, Cancel could not undo the dialog.
    if (!BackupDlgData(p, p->pDevmode, ZV_DEVMODE_SIZE))
        return;
    INT_PTR r = DialogBoxParamW(p->hUIResource,
                                MAKEINTRESOURCEW(p->dwLangFlag ? IDD_DUPLEX : IDD_DUPLEX + 1000),
                                hDlg, fnDuplexDlg, (LPARAM)p);
    // Only a result of 1 keeps the edits. Every other result, including the 0 or -1 of a dialog
    // that could not be opened, goes back to the copy.
    if (r == 1) {
        RestoreDlgData(p, p->pDevmode, ZV_DEVMODE_SIZE, FALSE);
        InitMerge(hDlg, p);
        p->wRefreshBits |= REFRESH_BASICPAGE;
    } else
        RestoreDlgData(p, p->pDevmode, ZV_DEVMODE_SIZE, TRUE);
    InitDuplex(hDlg, p);
    Redraw(hDlg);
}

void OnBindPosRadioBtn(HWND hDlg, PUIDATA p, int id)
{
    // The buttons lie in the order of the stored values: id 10219 gives 0 and 10221 gives 2.
    // dmDuplex depends on the edge and has to be computed again.
    Ex(p).sBindEdge = (SHORT)(id - IDC_BIND0);
    p->pDevmode->dm.dmDuplex = ChangeDmDuplex(p->pDevmode);
    Redraw(hDlg);
}

// ---- Staple -----------------------------------------------------------------------

void OnStapleCheck(HWND hDlg, PUIDATA p)
{
    PDRIVERDEVMODE pdm = p->pDevmode;
    // The copy is taken before the flag is toggled, so restoring it also takes back the click
    // itself.
    DRIVERDEVMODE saved = *pdm;
    DRIVEREXTRA &ex = pdm->ex;
    ex.wPaperFlags ^= PAPERF_STAPLE;
    BOOL bUndo = FALSE;
    if (ex.wPaperFlags & PAPERF_STAPLE) {
        if (ZVWarningCheck(p, pdm, 10)) {
            Warn(hDlg, p, 9511);
            bUndo = TRUE;
        } else if (IsBooklet(pdm) && (ex.wLayout & LAYOUT_DUPLEX)) {
            // Stapling and booklet printing exclude each other. After consent the booklet becomes
            // two pages per sheet, and duplex stays on.
            if (Ask(hDlg, p, 9050)) {
                ex.sMergeKind = MERGE_KIND_TWO;
                ex.wFontFlags |= FONTF_BOOKLETOFF;
            } else
                bUndo = TRUE;
        }
        if (!bUndo && ZVStapleWarningCheck(hDlg, p, pdm)) {
            if (Ask(hDlg, p, 9049))
                ex.sStaplePos = 0;
            else
                bUndo = TRUE;
        }
        // The tray is switched last, once no check can undo the click any more, so
        // REFRESH_BASICPAGE is not raised for a refused change. Turning stapling off passes none
        // of this and leaves the tray as it is.
        if (!bUndo && ex.sOutputTray != LAYOUT_TRAY_STAPLE) {
            Warn(hDlg, p, 9509);
            ex.sOutputTray = LAYOUT_TRAY_STAPLE;
            p->wRefreshBits |= REFRESH_BASICPAGE;
        }
    }
    if (bUndo)
        *pdm = saved;
    InitDuplex(hDlg, p);
    InitMerge(hDlg, p);
    InitStaple(hDlg, p);
    Redraw(hDlg);
}

void OnStaplePosRadioBtn(HWND hDlg, PUIDATA p, int id)
{
    Ex(p).sStaplePos = (SHORT)(id - IDC_STAPLE0);
    // With duplex and stapling on, the new position may dictate the binding edge or free it again,
    // so the duplex group is rebuilt.
    InitDuplex(hDlg, p);
    Redraw(hDlg);
}

// ---- Messages -------------------------------------------------------------------

BOOL OnCommand(HWND hDlg, PUIDATA p, WORD id, WORD wCode)
{
    // The combo box and the edit field are dealt with before the BN_CLICKED test, because they
    // report through other notification codes.
    if (id == IDC_OUTPAPER) {
        if (wCode == CBN_SELCHANGE)
            OnFixZoomComboChange(hDlg, p);
        return TRUE;
    }
    if (id == IDC_RATIO) {
        OnFreeZoomEditChage(hDlg, p, wCode);
        return TRUE;
    }
    if (wCode != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDC_FIT: OnZoomCheck(hDlg, p); return TRUE;
    case IDC_FREEZOOM: OnFreeZoomCheck(hDlg, p); return TRUE;
    case IDC_POS1:
    case IDC_POS2:
        if (id == IDC_POS1)
            Ex(p).wLayout &= (WORD)~LAYOUT_ZOOMPOS2;
        else
            Ex(p).wLayout |= LAYOUT_ZOOMPOS2;
        Redraw(hDlg);
        return TRUE;
    case IDC_MERGE: OnMergeCheck(hDlg, p); return TRUE;
    case IDC_MERGESET: OnMergeSetButton(hDlg, p); return TRUE;
    case IDC_STAMP: OnStampMarkCheck(hDlg, p); return TRUE;
    case IDC_STAMPSET: OnStampMarkSetButton(hDlg, p); return TRUE;
    case IDC_REVERSE: OnRevertOrientCheck(hDlg, p); return TRUE;
    case IDC_DUPLEX: OnDuplexCheck(hDlg, p); return TRUE;
    case IDC_DUPLEXSET: OnDuplexSettingBtn(hDlg, p); return TRUE;
    case IDC_STAPLE: OnStapleCheck(hDlg, p); return TRUE;
    }
    if (id >= IDC_BIND0 && id <= IDC_BIND2) {
        OnBindPosRadioBtn(hDlg, p, id);
        return TRUE;
    }
    if (id >= IDC_STAPLE0 && id <= IDC_STAPLE4) {
        OnStaplePosRadioBtn(hDlg, p, id);
        return TRUE;
    }
    return FALSE;
}

} // namespace

// Gives the binding edge that a staple position demands. Positions 1, 3 and 4 each fix one; for
// any other value the caller's edge comes back unchanged, so the result can be assigned without a
// test.
SHORT ValidBindPos(SHORT sStaplePos, SHORT sBind)
{
    switch (sStaplePos) {
    case 1: return BIND_TOP;
    case 3: return BIND_LEFT;
    case 4: return BIND_RIGHT;
    default: return sBind;
    }
}

SHORT ChangeDmDuplex(const DRIVERDEVMODE *pdm)
{
    if (!(pdm->ex.wLayout & LAYOUT_DUPLEX))
        return DMDUP_SIMPLEX;
    // DMDUP_VERTICAL turns on the long edge and DMDUP_HORIZONTAL on the short one. On a portrait
    // sheet the top is a short edge, so top binding gives horizontal; on a landscape sheet the top
    // is a long edge and the same binding gives vertical.
    BOOL bTop = pdm->ex.sBindEdge == BIND_TOP;
    if (pdm->dm.dmOrientation == DMORIENT_LANDSCAPE)
        return bTop ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
    return bTop ? DMDUP_HORIZONTAL : DMDUP_VERTICAL;
}

int LayoutMessage(HWND hwnd, PUIDATA p, UINT uCaption, UINT uText, UINT uStyle)
{
    return ThrowMessage(hwnd, p, p->dwLangFlag ? FALSE : TRUE, uCaption, uText, uStyle);
}

// TRUE means the message is finished and *pResult is set; FALSE leaves it to the caller's further
// handling. WM_INITDIALOG and WM_NOTIFY do their work here and still return FALSE.
BOOL LayoutPageOwn(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p, INT_PTR *pResult)
{
    // The handlers use the device mode and the model record without testing them, so this check
    // has to stay in front of all of them.
    if (p == NULL || p->pDevmode == NULL || p->pModelInfo == NULL)
        return FALSE;
    switch (uMsg) {
    case WM_INITDIALOG:
        InitAll(hDlg, p);
        p->dwDocApplyBits &= ~(DWORD)DOCAPPLY_LAYOUT;
        return FALSE;
    case WM_COMMAND:
        if (!OnCommand(hDlg, p, LOWORD(wParam), HIWORD(wParam)))
            return FALSE;
        *pResult = TRUE;
        return TRUE;
    case WM_VSCROLL:
        // GetDlgItem gives NULL when the spin control does not exist, and that would equal the
        // NULL lParam of a window's own scroll bar; hence the separate test.
        if ((HWND)lParam != NULL && (HWND)lParam == GetDlgItem(hDlg, IDC_RATIOSPIN)) {
            OnChangeFreeRatioSpin(hDlg, p);
            *pResult = TRUE;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        // The page is rebuilt on activation only when the refresh bit was raised in the meantime.
        // The bit is cleared afterwards, so the next activation does not repeat the work.
        if (ZVNotifyCode(lParam) == PSN_SETACTIVE && (p->wRefreshBits & REFRESH_LAYOUTPAGE)) {
            InitAll(hDlg, p);
            p->wRefreshBits &= (WORD)~REFRESH_LAYOUTPAGE;
        }
        return FALSE; // the frame answers the sheet
    }
    }
    return FALSE;
}

PUIDATA LayoutDlgStart(HWND hDlg, LPARAM lParam, DWORD fNeeds, INT_PTR iFail, WORD wTipKind)
{
    PUIDATA p = ZVDlgStartRecord(hDlg, lParam, fNeeds, iFail);
    // The common setup runs only when there is a record. Callers get NULL otherwise and have to
    // test for it.
    if (p != NULL)
        DocDlgInit(hDlg, p, wTipKind, FALSE);
    return p;
}

BOOL LayoutDlgFrame(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, WORD wTipKind,
                    WORD wHelpTable, WORD wHelpContext)
{
    BOOL bAnswer;
    // The answer comes back through the last argument; the function's own return value is not
    // used.
    DocDlgFrame(hDlg, uMsg, wParam, lParam, DOCDLGKIND{wTipKind, wHelpTable, wHelpContext},
                &bAnswer);
    return bAnswer;
}
