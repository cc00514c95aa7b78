// The basic document page: paper size, orientation, paper source, paper
// kind, output tray, manual and continuous feed, shift printing, resolution,
// copies and collation. The page keeps nothing of its own: every control is
// built from the record's device mode and every change goes straight into it.
// The paper, source, kind and tray lists' changes follow the paper rules
// (paper_rules.h), which answer which controls to rebuild.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "dlg_layout.h"
#include "docpages.h"
#include "formovl.h"
#include "frame.h"
#include "page_basic.h"
#include "page_helpers.h"
#include "paper_rules.h"
#include "settings.h"
#include "settings_dialogs.h"
#include "summary.h"
#include "user_registry.h"
#include "userif.h"
#include "win/comctl.h"

namespace {

// Caption string ids handed to ThrowMessage through Warn and Ask. The long-paper warning of the
// resolution trackbar uses CAPTION_PAPER, the page's other messages CAPTION_PAGE.
#define CAPTION_PAGE  9000
#define CAPTION_PAPER 9500

#define IDC_SUMMARY_PICTURE 10000
#define IDC_SUMMARY_STATE   10001

#define MI_STDSOURCE_GROUPS 148 // u16 standard paper source groups
#define MI_RESFLAGS_OFF     196 // u16 per resolution: 1 offers the Veq variant
#define MI_GROUP_ROW        16  // rows of source and tray groups

#define MI79_MANUALFEED  0x01
#define MI79_MULTIBINSTD 0x10 // tray 300 is named otherwise with a multibin unit
#define MI79_SHIFT       0x40
#define MI80_SPECIALRES  0x08
#define MI80_SHIFT372    0x40
#define MI81_RESERVEJOB  0x20
#define MI84_RESCOMBO    0x80
#define MI85_DMCOLLATE   0x10
#define MI85_TYPES89     0x40

// Loaded from hUIResource, whereas the names in the model tables come from hResource. An id looked
// up in the wrong module would give another text or none.
#define STR_MULTIBIN_STANDARD 258 // UI module: tray 300 with a multibin unit

#define PAPERTYPE_COATED 7
#define MULTIBIN_SHIFT   372
#define TRAY_MAILBOXES   302
#define TRAY_LARGE       304

#define GFX_VEQ      0x0008
#define GFX_HALFTONE 0x0020
#define GFX_FINE     0x0040

#define FONTF_BOOKLETOFF 0x0004
#define HEADER_ON        0x0002
#define HEADER_COPYITEM  5 // a header item that needs the copies made by the driver

#define VEQ_ITEM 0x10000 // resolution combo item data: the Veq variant

#define NAME_CCH 81

#define PSNRET_REFUSED 2 // PSNRET_INVALID_NOCHANGEPAGE

// TRUE while the page fills its copies edit: the edit's notifications then
// come from the page itself.
thread_local BOOL t_bFillingCopies = FALSE;

BOOL BaseIds(PUIDATA p)
{
    return p->dwLangFlag == 0;
}

// The buffer is emptied first, so an id of 0, which table rows use for "no name", leaves an empty
// string and not the name of the previous list item. Callers reuse one buffer for a whole list and
// rely on this.
void LoadName(HANDLE hModule, PUIDATA p, UINT uId, LPWSTR psz, int cch)
{
    psz[0] = 0;
    if (uId != 0)
        ZVLoadString(hModule, uId, psz, cch, BaseIds(p));
}

void Destroy(HWND hDlg, int iId)
{
    if (HWND h = GetDlgItem(hDlg, iId))
        DestroyWindow(h);
}

// A combo box of the page emptied for refilling; NULL when the page has none.
HWND EmptyCombo(HWND hDlg, int iId)
{
    HWND h = GetDlgItem(hDlg, iId);
    if (h != NULL)
        SendMessageW(h, CB_RESETCONTENT, 0, 0);
    return h;
}

// The data is set at the index the combo box answers, not at a running count, because a sorted
// list may insert the text anywhere. A negative answer is CB_ERR or CB_ERRSPACE; no item exists
// then and no data is set.
void AddItem(HWND hCombo, LPCWSTR pszText, LONG_PTR data)
{
    LRESULT i = SendMessageW(hCombo, CB_ADDSTRING, 0, (LPARAM)pszText);
    if (i >= 0)
        SendMessageW(hCombo, CB_SETITEMDATA, (WPARAM)i, (LPARAM)data);
}

// Selects the item of the data, else the first.
void SelectData(HWND hCombo, LONG_PTR data)
{
    LRESULT n = SendMessageW(hCombo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; i++)
        if ((LONG_PTR)SendMessageW(hCombo, CB_GETITEMDATA, (WPARAM)i, 0) == data) {
            SendMessageW(hCombo, CB_SETCURSEL, (WPARAM)i, 0);
            return;
        }
    SendMessageW(hCombo, CB_SETCURSEL, 0, 0);
}

// Reads through memcpy, so the address need not be aligned for a WORD. The device property arrays
// are read this way.
WORD Word(const void *pv)
{
    WORD w;
    memcpy(&w, pv, sizeof w);
    return w;
}

BOOL Ask(HWND hDlg, PUIDATA p, UINT uText)
{
    return ThrowMessage(hDlg, p, BaseIds(p), CAPTION_PAGE, uText, MB_YESNO | MB_ICONEXCLAMATION) ==
           IDYES;
}

void Warn(HWND hDlg, PUIDATA p, UINT uCaption, UINT uText)
{
    ThrowMessage(hDlg, p, BaseIds(p), uCaption, uText, MB_OK | MB_ICONEXCLAMATION);
}

// ---- Model tables ------------------------------------------------------------

// Groups of sources or trays: an 8-byte head (+4 entries, +6 offset of their
// 16-byte rows) and one word per entry.
template <typename Fn>
void EachGroup(PCMODELINFO pmi, int cGroups, size_t offField, Fn fn)
{
    if (MIWord(pmi, offField) == 0)
        return;
    PCMODELINFO g = MITable(pmi, offField);
    for (int i = 0; i < cGroups; i++) {
        fn(g);
        g += 8 + 2 * (size_t)MIWord(g, 4);
    }
}

// A stored count of 0 still means one group, so a model that leaves the field empty keeps its
// sources.
int StandardSourceGroups(PCMODELINFO pmi)
{
    WORD c = MIWord(pmi, MI_STDSOURCE_GROUPS);
    return c ? c : 1;
}

// The name string id of a tray in a group: from the group's 16-byte rows,
// 0 when the group has no rows or none of them names the tray.
WORD TrayNameInGroup(PCMODELINFO pmi, PCMODELINFO g, SHORT sTray)
{
    if (MIWord(g, 6) == 0)
        return 0;
    PCMODELINFO pRows = pmi + MIWord(g, 6);
    for (int k = 0; k < MIWord(g, 4); k++)
        if (MIShort(pRows, (size_t)k * MI_GROUP_ROW) == sTray)
            return MIWord(pRows, (size_t)k * MI_GROUP_ROW + 2);
    return 0;
}

// Every tray of a list of groups, in group order, with its name string id.
template <typename Fn>
void EachTray(PCMODELINFO pmi, size_t offCount, size_t offTable, Fn fn)
{
    EachGroup(pmi, MIWord(pmi, offCount), offTable, [&](PCMODELINFO g) {
        for (int k = 0; k < MIWord(g, 4); k++) {
            SHORT sTray = MIShort(g, 8 + 2 * (size_t)k);
            fn(sTray, TrayNameInGroup(pmi, g, sTray));
        }
    });
}

int TrayEntries(PCMODELINFO pmi, size_t offCount, size_t offTable)
{
    int n = 0;
    EachGroup(pmi, MIWord(pmi, offCount), offTable, [&](PCMODELINFO g) { n += MIWord(g, 4); });
    return n;
}

BOOL HasHardDisk(PUIDATA p)
{
    return p->pDevProp != NULL && (p->pDevProp->dwUnitFlags & DPU_HARDDISK);
}

// Without device properties the memory counts as 0, so only a model that asks for none passes.
// Callers combine this with HasHardDisk, as either one is enough for collation and for the large
// tray.
BOOL EnoughMemory(PUIDATA p)
{
    LONG lNeed;
    memcpy(&lNeed, p->pModelInfo + MI_COLLATEMEM, sizeof lNeed);
    LONG lHave = 0;
    if (p->pDevProp != NULL)
        memcpy(&lHave, &p->pDevProp->lMemory, sizeof lHave);
    return lHave >= lNeed;
}

// ---- Resolutions ---------------------------------------------------------------

int ResCount(PCMODELINFO pmi)
{
    return MIWord(pmi, MI_RES_COUNT);
}

// The table holds shifts, not resolutions; only the low four bits of each word count. ResOf turns
// a shift into dpi: with a base of 1200, shifts 0, 1 and 2 give 1200, 600 and 300.
int ResShift(PCMODELINFO pmi, int i)
{
    return MIShort(MITable(pmi, MI_RES_OFF), 2 * (size_t)i) & 15;
}

int ResOf(PCMODELINFO pmi, int i)
{
    return MIWord(pmi, MI_BASERES_X) >> ResShift(pmi, i);
}

// The list entry of the device mode's chosen resolution, -1 when none.
int ChosenRes(PUIDATA p)
{
    for (int i = 0; i < ResCount(p->pModelInfo); i++)
        if (ResOf(p->pModelInfo, i) == p->pDevmode->ex.sResCopyX)
            return i;
    return -1;
}

// The halftone rule of a resolution change around 1200 dpi.
void HalftoneForRes(PDRIVERDEVMODE pdm, int iOld, int iNew)
{
    if ((iOld == 300 || iOld == 600) && iNew == 1200) {
        pdm->ex.wGraphicsFlags |= GFX_HALFTONE;
        pdm->ex.wHalftone = 1;
    } else if (iOld == 1200 && (iNew == 300 || iNew == 600)) {
        pdm->ex.wHalftone = 2;
    }
}

// Writes the chosen pair and the effective pair together. dmPrintQuality is not written here; a
// caller that needs it sets it itself.
void SetRes(PDRIVERDEVMODE pdm, int iRes)
{
    pdm->ex.sResCopyX = pdm->ex.sResCopyY = (SHORT)iRes;
    pdm->ex.sResX = pdm->ex.sResY = (SHORT)iRes;
}

void DestroyResTrackbar(HWND hDlg)
{
    for (int id : {IDC_BASE_RESTRACK, IDC_BASE_RESLABEL1, IDC_BASE_RESLABEL3, IDC_BASE_RESLABEL2,
                   IDC_BASE_RESLABEL4})
        Destroy(hDlg, id);
}

// Fills the trackbar and its labels, and does nothing on a model that offers the resolutions in a
// combo box, so it may be called for every model. With bSpecial the labels keep the texts of the
// dialog template. The controls it destroys stay gone for the life of the dialog, so later calls
// must cope with missing ones.
void ResTrackbar(HWND hDlg, PUIDATA p, BOOL bSpecial)
{
    PCMODELINFO pmi = p->pModelInfo;
    if (MIByte(pmi, MI_CAPS84) & MI84_RESCOMBO)
        return;
    Destroy(hDlg, IDC_BASE_RESCOMBO);
    int c = ResCount(pmi);
    if (c <= 1) {
        DestroyResTrackbar(hDlg);
        return;
    }
    if (!bSpecial) {
        Destroy(hDlg, IDC_BASE_RESLABEL4);
        // At a base of 600 dpi the middle label takes the first one's place.
        HWND hFirst = GetDlgItem(hDlg, IDC_BASE_RESLABEL1);
        HWND hMiddle = GetDlgItem(hDlg, IDC_BASE_RESLABEL2);
        // Once the first label is destroyed this test fails on later calls, so the middle label is
        // moved only once. From then on the middle label serves as the left end below.
        if (MIWord(pmi, MI_BASERES_X) == 600 && hFirst != NULL && hMiddle != NULL) {
            RECT r;
            GetWindowRect(hFirst, &r);
            MapWindowPoints(HWND_DESKTOP, hDlg, (LPPOINT)&r, 2);
            SetWindowPos(hMiddle, NULL, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            DestroyWindow(hFirst);
        }
        // The labels name the resolutions at the ends (and the middle one of
        // three): the left end is the last list entry, the right the first.
        HWND hLeft = GetDlgItem(hDlg, IDC_BASE_RESLABEL1) ? GetDlgItem(hDlg, IDC_BASE_RESLABEL1)
                                                          : GetDlgItem(hDlg, IDC_BASE_RESLABEL2);
        if (hLeft != NULL)
            SetDlgItemInt(hDlg, GetDlgCtrlID(hLeft), (UINT)ResOf(pmi, c - 1), FALSE);
        // Three entries at a base of 1200 show 300, 600 and 1200 from left to right. With two
        // entries the middle label has nothing to name and is removed, unless it has taken the
        // left end: at a base of 600 it stays there and shows 300.
        if (hLeft != GetDlgItem(hDlg, IDC_BASE_RESLABEL2) && c == 3)
            SetDlgItemInt(hDlg, IDC_BASE_RESLABEL2, (UINT)ResOf(pmi, 1), FALSE);
        else if (hLeft != GetDlgItem(hDlg, IDC_BASE_RESLABEL2))
            Destroy(hDlg, IDC_BASE_RESLABEL2);
        SetDlgItemInt(hDlg, IDC_BASE_RESLABEL3, (UINT)ResOf(pmi, 0), FALSE);
    }
    HWND hTrack = GetDlgItem(hDlg, IDC_BASE_RESTRACK);
    if (hTrack == NULL)
        return;
    SendMessageW(hTrack, TBM_SETRANGE, TRUE, MAKELONG(0, c - 1));
    SendMessageW(hTrack, TBM_SETPAGESIZE, 0, 1);
    int i = ChosenRes(p);
    // The list starts with the entry shown at the right end, so positions run against it: of three
    // entries, index 0 sits at position 2 and index 2 at position 0. A resolution missing from the
    // list is shown as entry 0.
    SendMessageW(hTrack, TBM_SETPOS, TRUE, c - 1 - (i < 0 ? 0 : i));
    PDRIVERDEVMODE pdm = p->pDevmode;
    // The chosen resolution is the one that counts, so the effective pair and the public
    // dmPrintQuality and dmYResolution follow it here when they differ.
    if (pdm->ex.sResCopyX != pdm->ex.sResX || pdm->ex.sResCopyY != pdm->ex.sResY) {
        pdm->ex.sResX = pdm->ex.sResCopyX;
        pdm->ex.sResY = pdm->ex.sResCopyY;
        pdm->dm.dmPrintQuality = pdm->ex.sResCopyX;
        pdm->dm.dmYResolution = pdm->ex.sResCopyY;
    }
}

// ---- The overlay form's record -------------------------------------------------

// The job's paper, layout and resolution as the overlay form module reads
// them, for its confirmation at apply.
void MakeFrmInfo(PUIDATA p, FRMINFO *pf)
{
    memset(pf, 0, sizeof *pf);
    const DRIVERDEVMODE *pdm = p->pDevmode;
    pf->sOrientation = pdm->dm.dmOrientation;
    // A paper size missing from the form base leaves the size and paper id fields at the 0 set by
    // memset.
    const FORMBASEENTRY *pe = ZVFindFormEntry(p->pFormBase, (WORD)pdm->dm.dmPaperSize);
    if (pe != NULL) {
        pf->wWidth = (WORD)pe->lWidth;
        pf->wLength = (WORD)pe->lLength;
        pf->wPrnWidth = (WORD)(pe->lRight - pe->lLeft);
        pf->wPrnLength = (WORD)(pe->lBottom - pe->lTop);
        pf->wPaperId = pe->wPaperId;
    }
    pf->sZoom = 100;
    pf->sResolution = pdm->ex.sResCopyX;
    pf->sTwo = 2;
    pf->sColor = 2;
    pf->sModelId = (SHORT)p->wModelId;
}

// The dialogs the paper rules may open from this page, handed to CheckFormSize and
// OnFormSizeComboChange.
const PAPERDIALOGS s_Dialogs = {AutoFitPage, fnFreeDlg};

// ---- Rebuilding ----------------------------------------------------------------

void Rebuild(HWND hDlg, PUIDATA p, WORD wMask)
{
    if (wMask & REBUILD_FORMSIZE)
        MakeFormSizeCombo(hDlg, p);
    if (wMask & REBUILD_TRAY)
        MakeTrayCombo(hDlg, p);
    if (wMask & REBUILD_KIND)
        MakePaperKindCombo(hDlg, p);
    if (wMask & REBUILD_DESTTRAY)
        MakeDestTrayCombo(hDlg, p);
    // Whether shift printing is offered depends on the output tray, so a rebuilt tray list brings
    // the shift check with it. It runs after the list, because MakeDestTrayCombo may destroy the
    // check box.
    if (wMask & (REBUILD_SHIFT | REBUILD_DESTTRAY))
        InitShiftPrintCheck(hDlg, p);
    if (wMask & REBUILD_COLLATE)
        InitializeCollateCheck(hDlg, p);
    // Both kinds of control are asked for, and the model's MI84_RESCOMBO bit decides: the trackbar
    // function returns at once on a combo model, the combo function on a trackbar model.
    if (wMask & REBUILD_RES) {
        if (MIByte(p->pModelInfo, MI_CAPS80) & MI80_SPECIALRES)
            InitSpecialResTrackbar(hDlg, p);
        else
            InitializeResTrackbar(hDlg, p);
        InitializeResCombo(hDlg, p);
    }
    InvalidateRect(GetDlgItem(hDlg, IDC_SUMMARY_PICTURE), NULL, TRUE);
    InvalidateRect(GetDlgItem(hDlg, IDC_SUMMARY_STATE), NULL, TRUE);
}

// ---- Orientation, feeds, shift, copies and collation ---------------------------

void InitOrientation(HWND hDlg, PUIDATA p)
{
    PDRIVERDEVMODE pdm = p->pDevmode;
    BOOL bLandscape = pdm->dm.dmOrientation == DMORIENT_LANDSCAPE;
    CheckDlgButton(hDlg, IDC_BASE_PORTRAIT, bLandscape ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(hDlg, IDC_BASE_LANDSCAPE, bLandscape ? BST_CHECKED : BST_UNCHECKED);
    if (pdm->ex.sOverlayMode != 0)
        pdm->ex.wLayout &= (WORD)~LAYOUT_UPSIDEDOWN;
}

// The new orientation is written first, because the staple check judges the device mode as it
// would be. Everything written before the question must be put back on refusal.
void OnOrientation(HWND hDlg, PUIDATA p, SHORT sNew)
{
    PDRIVERDEVMODE pdm = p->pDevmode;
    if (pdm->dm.dmOrientation == sNew)
        return;
    SHORT sOld = pdm->dm.dmOrientation;
    WORD wOldArrange = pdm->ex.wMergeArrange;
    pdm->dm.dmOrientation = sNew;
    // Portrait uses page sequence 4 where landscape uses 6, and landscape folds every value above
    // 3 into 6. That loses information: 5 becomes 6 in landscape and 4 on return to portrait.
    // Hence the saved old value is restored on refusal, not computed back.
    if (sNew == DMORIENT_PORTRAIT && pdm->ex.wMergeArrange == 6)
        pdm->ex.wMergeArrange = 4;
    else if (sNew == DMORIENT_LANDSCAPE && pdm->ex.wMergeArrange > 3)
        pdm->ex.wMergeArrange = 6;
    if (ZVStapleWarningCheck(hDlg, p, pdm)) {
        if (!Ask(hDlg, p, 9049)) {
            // Refused: the orientation and the page sequence it changed go back.
            pdm->dm.dmOrientation = sOld;
            pdm->ex.wMergeArrange = wOldArrange;
            InitOrientation(hDlg, p);
            return;
        }
        pdm->ex.sStaplePos = 0;
        p->wRefreshBits |= UIREFRESH_LAYOUT;
    }
    BOOL bPortrait = sNew == DMORIENT_PORTRAIT;
    // Merge, duplex and merge kind 2 together make a booklet. Its order is 0 or 1 in portrait and
    // 2 or 3 in landscape, and an order of the other pair is replaced. The binding edge follows:
    // order 0 gives edge 2, order 1 gives 0, orders 2 and 3 give 1.
    if ((pdm->ex.wLayout & LAYOUT_MERGE) && (pdm->ex.wLayout & LAYOUT_DUPLEX) &&
        pdm->ex.sMergeKind == 2) {
        WORD &wOrder = pdm->ex.wMergeOrder;
        if (bPortrait && wOrder != 0 && wOrder != 1)
            wOrder = 1;
        else if (!bPortrait && wOrder != 2 && wOrder != 3)
            wOrder = 3;
        pdm->ex.sBindEdge = wOrder == 0 ? 2 : wOrder == 1 ? 0 : 1;
    }
    // Duplex follows the binding as the booklet has just settled it.
    BOOL bTop = pdm->ex.sBindEdge == 1;
    // In dmDuplex, 2 is DMDUP_VERTICAL and 3 is DMDUP_HORIZONTAL. The same binding edge needs the
    // other value when the sheet turns. A booklet turned to landscape with order 1 gets order 3
    // and edge 1, so bTop holds and the value is 2.
    if (pdm->ex.wLayout & LAYOUT_DUPLEX)
        pdm->dm.dmDuplex = bPortrait ? (bTop ? 3 : 2) : (bTop ? 2 : 3);
    p->wRefreshBits |= UIREFRESH_LAYOUT;
    Rebuild(hDlg, p, REBUILD_PREVIEW);
}

void InitFeeds(HWND hDlg, PUIDATA p)
{
    PDRIVERDEVMODE pdm = p->pDevmode;
    if (!(MIByte(p->pModelInfo, MI_CAPS79) & MI79_MANUALFEED)) {
        Destroy(hDlg, IDC_BASE_MANUAL);
        Destroy(hDlg, IDC_BASE_CONTINUOUS);
        return;
    }
    // Continuous feed exists only together with manual feed. Clearing its bit here, before the
    // boxes are drawn, is what makes unchecking manual feed drop continuous feed as well, since
    // OnFeedCheck ends in this function.
    if (!(pdm->ex.wPaperFlags & PAPERF_MANUALFEED))
        pdm->ex.wPaperFlags &= (WORD)~PAPERF_CONTINUOUS;
    CheckDlgButton(hDlg, IDC_BASE_MANUAL, (pdm->ex.wPaperFlags & PAPERF_MANUALFEED) ? 1 : 0);
    CheckDlgButton(hDlg, IDC_BASE_CONTINUOUS, (pdm->ex.wPaperFlags & PAPERF_CONTINUOUS) ? 1 : 0);
    EnableWindow(GetDlgItem(hDlg, IDC_BASE_CONTINUOUS),
                 (pdm->ex.wPaperFlags & PAPERF_MANUALFEED) != 0);
}

void OnFeedCheck(HWND hDlg, PUIDATA p, int iId)
{
    WORD &w = p->pDevmode->ex.wPaperFlags;
    BOOL bOn = IsDlgButtonChecked(hDlg, iId) == BST_CHECKED;
    WORD wBit = iId == IDC_BASE_MANUAL ? PAPERF_MANUALFEED : PAPERF_CONTINUOUS;
    w = (WORD)(bOn ? (w | wBit) : (w & ~wBit));
    InitFeeds(hDlg, p);
}

void OnShiftPrintCheck(HWND hDlg, PUIDATA p)
{
    PDRIVERDEVMODE pdm = p->pDevmode;
    if (IsDlgButtonChecked(hDlg, IDC_BASE_SHIFT) != BST_CHECKED) {
        pdm->ex.wPaperFlags &= (WORD)~PAPERF_SHIFT;
        return;
    }
    // The bit is set before the checks because they read the device mode. If either check objects,
    // both the bit and the box are taken back after the warning.
    pdm->ex.wPaperFlags |= PAPERF_SHIFT;
    UINT uRefused = ZVWarningCheck(p, pdm, 5) ? 9035 : ZVWarningCheck(p, pdm, 4) ? 9036 : 0;
    if (uRefused != 0) {
        Warn(hDlg, p, CAPTION_PAGE, uRefused);
        pdm->ex.wPaperFlags &= (WORD)~PAPERF_SHIFT;
        CheckDlgButton(hDlg, IDC_BASE_SHIFT, BST_UNCHECKED);
    }
}

// Setting the text sends EN_UPDATE before the call returns, so the flag covers exactly the page's
// own write. Without it, OnCopiesEditWillChange would treat the write as typing and could ask its
// mailbox question again.
void SetCopiesText(HWND hDlg, int iCopies)
{
    t_bFillingCopies = TRUE;
    SetDlgItemInt(hDlg, IDC_BASE_COPIES, (UINT)iCopies, FALSE);
    t_bFillingCopies = FALSE;
}

// A model without a limit still allows one copy, so the range from 1 to the maximum is never
// empty.
int MaxCopies(PUIDATA p)
{
    WORD w = MIWord(p->pModelInfo, MI_MAXCOPIES);
    return w ? w : 1;
}

void InitializeCopiesUD(HWND hDlg, PUIDATA p)
{
    HWND hEdit = GetDlgItem(hDlg, IDC_BASE_COPIES);
    HWND hUpDown = GetDlgItem(hDlg, IDC_BASE_UPDOWN);
    SendMessageW(hEdit, EM_LIMITTEXT, 3, 0);
    t_bFillingCopies = TRUE;
    if (hUpDown != NULL) {
        // Buddy and range come before the position: the up-down control limits a position to its
        // range, so the copies would be cut to the default range if set first. The edit is written
        // separately afterwards, so it shows the count even without an up-down control.
        SendMessageW(hUpDown, UDM_SETBUDDY, (WPARAM)hEdit, 0);
        SendMessageW(hUpDown, UDM_SETRANGE32, 1, MaxCopies(p));
        SendMessageW(hUpDown, UDM_SETPOS32, 0, p->pDevmode->dm.dmCopies);
    }
    t_bFillingCopies = FALSE;
    SetCopiesText(hDlg, p->pDevmode->dm.dmCopies);
}

// EN_UPDATE of the copies edit.
void OnCopiesEditWillChange(HWND hDlg, PUIDATA p)
{
    if (t_bFillingCopies)
        return;
    PDRIVERDEVMODE pdm = p->pDevmode;
    BOOL bParsed = FALSE;
    UINT uCopies = GetDlgItemInt(hDlg, IDC_BASE_COPIES, &bParsed, FALSE);
    if (!bParsed)
        return;
    // Copies sent to mailboxes cannot exceed the last mailbox number. If that is 5 and the user
    // types 7, question 9041 offers the standard tray; without a yes the edit returns to the
    // stored count. Last numbers other than 5 and 10 have no question, so the edit goes back at
    // once.
    if (pdm->ex.sOutputTray == OUTTRAY_MAILBOX) {
        int iLast = ZVGetMailboxRange(p->pModelInfo, p->pDevProp, TRUE);
        if (iLast > 0 && uCopies > (UINT)iLast) {
            UINT uQuestion = iLast == 5 ? 9041 : iLast == 10 ? 9023 : 0;
            if (uQuestion == 0 || !Ask(hDlg, p, uQuestion)) {
                SetCopiesText(hDlg, pdm->dm.dmCopies);
                return;
            }
            // Yes: the copies go to the standard tray, the list's first item.
            pdm->ex.sOutputTray = TRAY_STANDARD;
            HWND hTray = GetDlgItem(hDlg, IDC_BASE_DESTTRAY);
            if (hTray != NULL)
                SendMessageW(hTray, CB_SETCURSEL, 0, 0);
            // Must follow the change of sOutputTray, from which it works out whether shift
            // printing is offered.
            InitShiftPrintCheck(hDlg, p);
        }
    }
    // A count outside the range is not stored but stays in the edit, so that the user can go on
    // typing. OnCopiesKillFocus deals with it when the edit loses the focus.
    if (uCopies >= 1 && uCopies <= (UINT)MaxCopies(p))
        pdm->dm.dmCopies = (SHORT)uCopies;
}

// EN_KILLFOCUS: a count that is no count becomes 1.
void OnCopiesKillFocus(HWND hDlg, PUIDATA p)
{
    BOOL bParsed = FALSE;
    UINT uCopies = GetDlgItemInt(hDlg, IDC_BASE_COPIES, &bParsed, FALSE);
    // A valid count was already stored by the EN_UPDATE handler. An empty edit, 0 or a count above
    // the maximum resets the device mode, the up-down control and the text to 1 together.
    if (bParsed && uCopies >= 1 && uCopies <= (UINT)MaxCopies(p))
        return;
    p->pDevmode->dm.dmCopies = 1;
    t_bFillingCopies = TRUE;
    if (HWND hUpDown = GetDlgItem(hDlg, IDC_BASE_UPDOWN))
        SendMessageW(hUpDown, UDM_SETPOS32, 0, 1);
    t_bFillingCopies = FALSE;
    SetCopiesText(hDlg, 1);
}

BOOL HeaderHasCopyItem(const DRIVEREXTRA &ex)
{
    if (!(ex.dwHeaderFlags & HEADER_ON))
        return FALSE;
    // The items are six 4-bit fields, the lowest first. With 0x50, field 0 is 0 and field 1 is 5,
    // so the answer is TRUE.
    for (int i = 0; i < 6; i++)
        if (((ex.dwHeaderItems >> (4 * i)) & 0xF) == HEADER_COPYITEM)
            return TRUE;
    return FALSE;
}

// Collation in the printer: collate on, a hard disk or enough memory, and no
// header item that counts the copies.
void SetPrinterCollate(PUIDATA p)
{
    DRIVEREXTRA &ex = p->pDevmode->ex;
    BOOL bPrinter = (ex.dwJobFlags & JOB_COLLATE) && (HasHardDisk(p) || EnoughMemory(p)) &&
                    !HeaderHasCopyItem(ex);
    ex.wLayout =
        (WORD)(bPrinter ? (ex.wLayout | LAYOUT_PRNCOLLATE) : (ex.wLayout & ~LAYOUT_PRNCOLLATE));
}

void OnCollateCheck(HWND hDlg, PUIDATA p)
{
    PDRIVERDEVMODE pdm = p->pDevmode;
    DRIVEREXTRA &ex = pdm->ex;
    BOOL bDmCollate = (MIByte(p->pModelInfo, MI_CAPS85) & MI85_DMCOLLATE) != 0;
    if (IsDlgButtonChecked(hDlg, IDC_BASE_COLLATE) == BST_CHECKED) {
        ex.dwJobFlags |= JOB_COLLATE;
        if (bDmCollate)
            pdm->dm.dmCollate = 1;
        SetPrinterCollate(p);
        Rebuild(hDlg, p, REBUILD_PREVIEW);
        return;
    }
    // A booklet cannot go without collation. On OK the merge is switched off and the layout page
    // is marked for refresh; on Cancel the box, which the click has already cleared, is checked
    // again and nothing in the device mode changes.
    BOOL bBooklet =
        (ex.wLayout & LAYOUT_MERGE) && (ex.wLayout & LAYOUT_DUPLEX) && ex.sMergeKind == 2;
    if (bBooklet) {
        if (ThrowMessage(hDlg, p, BaseIds(p), CAPTION_PAGE, 9058,
                         MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) {
            CheckDlgButton(hDlg, IDC_BASE_COLLATE, BST_CHECKED);
            return;
        }
        ex.wLayout &= (WORD)~LAYOUT_MERGE;
        ex.sMergeKind = 1;
        ex.wFontFlags |= FONTF_BOOKLETOFF;
        p->wRefreshBits |= UIREFRESH_LAYOUT;
    }
    ex.dwJobFlags &= ~(DWORD)JOB_COLLATE;
    ex.wLayout &= (WORD)~LAYOUT_PRNCOLLATE;
    if (bDmCollate)
        pdm->dm.dmCollate = 0;
    // Header items that count copies rely on collation, so they are emptied with it while other
    // items stay: 0x512 becomes 0x012, as only field 2 holds 5.
    if (ex.dwHeaderFlags & HEADER_ON)
        for (int i = 0; i < 6; i++)
            if (((ex.dwHeaderItems >> (4 * i)) & 0xF) == HEADER_COPYITEM)
                ex.dwHeaderItems &= ~(0xFu << (4 * i));
    Rebuild(hDlg, p, REBUILD_PREVIEW);
}

// ---- Page notifications ----------------------------------------------------------

void InitBasePage(HWND hDlg, PUIDATA p)
{
    PCMODELINFO pmi = p->pModelInfo;
    MakeFormSizeCombo(hDlg, p);
    Rebuild(hDlg, p, CheckFormSize(hDlg, p, &s_Dialogs));
    InitOrientation(hDlg, p);
    MakeTrayCombo(hDlg, p);
    MakePaperKindCombo(hDlg, p);
    InitFeeds(hDlg, p);
    if (MIByte(pmi, MI_CAPS80) & MI80_SPECIALRES)
        InitSpecialResTrackbar(hDlg, p);
    else
        InitializeResTrackbar(hDlg, p);
    InitializeResCombo(hDlg, p);
    MakeDestTrayCombo(hDlg, p);
    InitShiftPrintCheck(hDlg, p);
    InitializeCopiesUD(hDlg, p);
    InitializeCollateCheck(hDlg, p);
    p->wRefreshBits &= (WORD)~UIREFRESH_BASIC;
}

// Rebuilds only when UIREFRESH_BASIC says that something changed since the page was last built;
// otherwise the controls already match the device mode. The feeds and the copies are not refilled
// here.
void OnBaseSetActive(HWND hDlg, PUIDATA p)
{
    if (!(p->wRefreshBits & UIREFRESH_BASIC))
        return;
    p->wRefreshBits &= (WORD)~UIREFRESH_BASIC;
    MakeFormSizeCombo(hDlg, p);
    InitOrientation(hDlg, p);
    MakePaperKindCombo(hDlg, p);
    MakeDestTrayCombo(hDlg, p);
    InitShiftPrintCheck(hDlg, p);
    MakeTrayCombo(hDlg, p);
    InitializeCollateCheck(hDlg, p);
    if (MIByte(p->pModelInfo, MI_CAPS80) & MI80_SPECIALRES)
        InitSpecialResTrackbar(hDlg, p);
    else
        InitializeResTrackbar(hDlg, p);
}

// Keeps the mailbox flags and the reserved job's values for the printer in the user's registry,
// and copies the flags into the device mode, where the other settings already are.
void StoreUserValues(PUIDATA p)
{
    PDRIVERDEVMODE pdm = p->pDevmode;
    if (MIWord(p->pModelInfo, MI_MAILBOX_COUNT) != 0)
        ZVRegSetMailBoxNumFlag(p->hPrinter, p->dwMailboxFlags);
    pdm->ex.dwMailbox = p->dwMailboxFlags;
#if !defined(ZV_PROPS7)
    if (MIByte(p->pModelInfo, MI_CAPS81) & MI81_RESERVEJOB) {
        ZVRegSetJobOn(p->hPrinter, (pdm->ex.dwJobFlags & JOB_RESERVE) ? 1 : 0);
        ZVRegSetJobNumber(p->hPrinter, pdm->ex.dwReserveMode);
        RESERVEJOB job;
        // The whole RESERVEJOB is copied from the device mode starting at dwReserveMode, so the
        // fields from there on must keep the layout of that structure.
        memcpy(&job, &pdm->ex.dwReserveMode, sizeof job);
        for (int i : {JOBSTRING_PASSWORD, JOBSTRING_USER, JOBSTRING_JOBNAME})
            ZVRegSetJobString(p->hPrinter, &job, i);
    }
#endif
}

// The apply before the frame's: -1 lets the frame set the page's bit and
// result; any other value refuses the apply with that result.
LONG_PTR OnBaseApply(HWND hDlg, PUIDATA p)
{
    PDRIVERDEVMODE pdm = p->pDevmode;
    ZVSetwFreeSizePhy(p, p->pFormBase);
    StoreUserValues(p);
    // Nothing to confirm without an overlay form, or when the form was already confirmed.
    // dwFormConfirmed is set after a success, so applying again does not ask twice.
    if (pdm->ex.sOverlayMode == 0 || p->dwFormConfirmed)
        return -1;
    FRMINFO frm;
    MakeFrmInfo(p, &frm);
    LPSTR pszDriver = (LPSTR)ZVGetDriverDirectory(p->hPrinter, FALSE);
    LPSTR pszFriendly = NULL;
    // Without the printer's name the form cannot be confirmed: the apply is
    // refused rather than left unanswered, so no change is lost unseen.
    if (pszDriver == NULL || !GetUserFriendlyName(p->hPrinter, &pszFriendly)) {
        ZVMemFree(pszDriver);
        return PSNRET_REFUSED;
    }
    // Without a confirm function the answer counts as 0, and the apply is refused like one the
    // user declined. Both strings are freed before the answer is looked at, so neither path leaks
    // them.
    LONG lConfirmed = p->pfnSetFormConfirm != NULL
                          ? p->pfnSetFormConfirm(GetParent(hDlg), &frm, pszFriendly, pszDriver,
                                                 pdm->ex.lOverlayNumber, pdm->ex.sOverlayMode)
                          : 0;
    ZVMemFree(pszFriendly);
    ZVMemFree(pszDriver);
    if (lConfirmed == 0)
        return PSNRET_REFUSED;
    p->dwFormConfirmed = 1;
    // The chosen resolution is copied to the effective fields and the public ones only after
    // ValidatePrnMode has run, so they take over whatever it leaves in sResCopyX and sResCopyY.
    ValidatePrnMode(pdm);
    pdm->dm.dmPrintQuality = pdm->ex.sResX = pdm->ex.sResCopyX;
    pdm->dm.dmYResolution = pdm->ex.sResY = pdm->ex.sResCopyY;
    return -1;
}

BOOL OnCommand(HWND hDlg, PUIDATA p, int iId, int iCode)
{
    WORD wRebuild = 0;
    switch (iId) {
    case IDC_BASE_FORMSIZE:
    case IDC_BASE_TRAY:
    case IDC_BASE_KIND:
    case IDC_BASE_DESTTRAY:
    case IDC_BASE_RESCOMBO:
        // Other combo notifications, such as the list opening or losing the focus, carry no new
        // choice and are left unhandled.
        if (iCode != CBN_SELCHANGE)
            return FALSE;
        if (iId == IDC_BASE_FORMSIZE) {
            wRebuild = OnFormSizeComboChange(hDlg, p, &s_Dialogs);
            // The answer of the long-paper check is added to the mask of the paper change, so both
            // sets of controls are rebuilt in one pass.
            wRebuild |= ZVCheckLongPaper(hDlg, p);
        } else if (iId == IDC_BASE_TRAY)
            wRebuild = OnTrayComboChange(hDlg, p);
        else if (iId == IDC_BASE_KIND)
            wRebuild = OnPaperKindComboChange(hDlg, p);
        else if (iId == IDC_BASE_DESTTRAY)
            wRebuild = OnDestTrayChange(hDlg, p);
        else
            OnChangeResCombo(hDlg, p);
        Rebuild(hDlg, p, wRebuild);
        return TRUE;
    case IDC_BASE_COPIES:
        if (iCode == EN_UPDATE)
            OnCopiesEditWillChange(hDlg, p);
        else if (iCode == EN_KILLFOCUS)
            OnCopiesKillFocus(hDlg, p);
        else
            return FALSE;
        return TRUE;
    }
    if (iCode != BN_CLICKED)
        return FALSE;
    switch (iId) {
    case IDC_BASE_PORTRAIT: OnOrientation(hDlg, p, DMORIENT_PORTRAIT); return TRUE;
    case IDC_BASE_LANDSCAPE: OnOrientation(hDlg, p, DMORIENT_LANDSCAPE); return TRUE;
    case IDC_BASE_MANUAL:
    case IDC_BASE_CONTINUOUS: OnFeedCheck(hDlg, p, iId); return TRUE;
    case IDC_BASE_SHIFT: OnShiftPrintCheck(hDlg, p); return TRUE;
    case IDC_BASE_COLLATE: OnCollateCheck(hDlg, p); return TRUE;
    case IDC_BASE_GRAPHICS:
        // The graphics dialog works on the same record, so the resolution controls are refilled
        // from it afterwards, whatever the user did there.
        OpenGraphicsDlg(hDlg, p);
        InitializeResCombo(hDlg, p);
        if (MIByte(p->pModelInfo, MI_CAPS80) & MI80_SPECIALRES)
            InitSpecialResTrackbar(hDlg, p);
        else
            InitializeResTrackbar(hDlg, p);
        return TRUE;
    }
    return FALSE;
}

} // namespace

// ---- List builders ---------------------------------------------------------------

void MakeFormSizeCombo(HWND hDlg, PUIDATA p)
{
    HWND h = GetDlgItem(hDlg, IDC_BASE_FORMSIZE);
    if (h == NULL || p->pFormBase == NULL)
        return;
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    const FORMBASE *pfb = p->pFormBase;
    for (WORD i = 0; i < pfb->cEntries; i++) {
        const FORMBASEENTRY &e = pfb->aEntry[i];
        WCHAR sz[36];
        size_t n = 0;
        // At most 31 characters are taken, as a full name may have no terminator. With the three
        // dots of the user-defined paper and the closing 0 that makes 35, which fits the 36 of the
        // buffer.
        while (n < 31 && e.szName[n] != 0) {
            sz[n] = e.szName[n];
            n++;
        }
        if (e.wFormId == ZV_PAPER_USER)
            for (int k = 0; k < 3; k++)
                sz[n++] = u'.';
        sz[n] = 0;
        LRESULT iItem = SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)sz);
        SendMessageW(h, CB_SETITEMDATA, (WPARAM)iItem, e.wFormId);
        // dmPaperSize is signed, so the form id is cast before comparing; an id above 32767 would
        // otherwise never match.
        if ((SHORT)e.wFormId == p->pDevmode->dm.dmPaperSize)
            SendMessageW(h, CB_SETCURSEL, (WPARAM)iItem, 0);
    }
}

void MakeTrayCombo(HWND hDlg, PUIDATA p)
{
    HWND h = GetDlgItem(hDlg, IDC_BASE_TRAY);
    if (h == NULL)
        return;
    PCMODELINFO pmi = p->pModelInfo;
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    WCHAR sz[NAME_CCH];
    EachGroup(pmi, StandardSourceGroups(pmi), MI_SOURCE_OFF, [&](PCMODELINFO g) {
        PCMODELINFO pRows = pmi + MIWord(g, 6);
        for (int k = 0; k < MIWord(g, 4); k++) {
            PCMODELINFO pRow = pRows + (size_t)k * MI_GROUP_ROW;
            // A source the settings library would replace is not offered.
            if (!SupportSource(pmi, MIShort(pRow, 0), p->pDevProp))
                continue;
            LoadName(p->hResource, p, MIWord(pRow, 2), sz, 33);
            AddItem(h, sz, MIShort(pRow, 0));
        }
    });
    // Optional sources come from the device properties and not from the model's groups. The
    // reported count is capped at the array size, and each source must pass the same support test
    // as the standard ones.
    if (p->pDevProp != NULL) {
        WORD c = p->pDevProp->wOptSrcCount;
        for (WORD i = 0; i < c && i < DP_MAX_OPTSOURCES; i++) {
            SHORT sSource = (SHORT)Word(&p->pDevProp->awOptSrc[i]);
            if (!SupportSource(pmi, sSource, p->pDevProp))
                continue;
            LoadName(p->hResource, p, TrayIdToNamestringId(pmi, sSource), sz, 33);
            AddItem(h, sz, sSource);
        }
    }
    SelectData(h, p->pDevmode->dm.dmDefaultSource);
}

BOOL ZVCheck_CoatPapertype(PCMODELINFO pmi)
{
    return pmi != NULL &&
           MITableHas(pmi, MI_PTYPE_COUNT, MI_PTYPE_OFF, MI_PTYPE_ROW, PAPERTYPE_COATED);
}

void MakePaperKindCombo(HWND hDlg, PUIDATA p)
{
    PCMODELINFO pmi = p->pModelInfo;
    if (!(MIByte(pmi, MI_CAPS84) & MI84_PAGEKINDS)) {
        Destroy(hDlg, IDC_BASE_KINDLABEL);
        Destroy(hDlg, IDC_BASE_KIND);
        return;
    }
    HWND h = EmptyCombo(hDlg, IDC_BASE_KIND);
    if (h == NULL)
        return;
    const DRIVEREXTRA &ex = p->pDevmode->ex;
    BOOL bCoated = ZVCheck_CoatPapertype(pmi) && (ex.dwJobFlags & JOB_COATED);
    BOOL bTypes89 = (MIByte(pmi, MI_CAPS85) & MI85_TYPES89) != 0;
    PCMODELINFO pRows = MIWord(pmi, MI_KINDTBL_OFF) ? MITable(pmi, MI_KINDTBL_OFF) : NULL;
    LONG_PTR selected = -1;
    WCHAR sz[NAME_CCH];
    for (WORD i = 0; pRows != NULL && i < MIWord(pmi, MI_KINDTBL_COUNT); i++) {
        PCMODELINFO pRow = pRows + (size_t)i * MI_KINDTBL_ROW;
        WORD wCode = MIWord(pRow, 2);
        SHORT sValue = MIShort(pRow, 4), sType = MIShort(pRow, 6);
        // Type 7 needs coated paper, type 8 needs the model's bit, and type 9 fails either test
        // and so needs both.
        if ((sType == 7 || sType == 9) && !bCoated)
            continue;
        if ((sType == 8 || sType == 9) && !bTypes89)
            continue;
        LoadName(p->hResource, p, wCode, sz, 33);
        // The item data is the name string id, not the kind or type. The row to select is found by
        // kind and type together, and the first one that matches wins.
        AddItem(h, sz, wCode);
        if (selected < 0 && sValue == ex.sPaperKind && sType == ex.sPaperType)
            selected = wCode;
    }
    SelectData(h, selected);
}

void MakeDestTrayCombo(HWND hDlg, PUIDATA p)
{
    PCMODELINFO pmi = p->pModelInfo;
    int cStandard = TrayEntries(pmi, MI_DEST1_COUNT, MI_DEST1_OFF);
    // With fewer than two trays in both tables together there is nothing to choose, so the list
    // goes, along with its label and the shift check.
    if (cStandard + TrayEntries(pmi, MI_DEST2_COUNT, MI_DEST2_OFF) < 2) {
        Destroy(hDlg, IDC_BASE_TRAYLABEL);
        Destroy(hDlg, IDC_BASE_DESTTRAY);
        Destroy(hDlg, IDC_BASE_SHIFT);
        return;
    }
    HWND h = EmptyCombo(hDlg, IDC_BASE_DESTTRAY);
    if (h == NULL)
        return;
    WCHAR sz[NAME_CCH + 16];
    BOOL bMultibinName =
        (MIByte(pmi, MI_CAPS79) & MI79_MULTIBINSTD) && GetEquipMultibinID(pmi, p->pDevProp) != 0;
    EachTray(pmi, MI_DEST1_COUNT, MI_DEST1_OFF, [&](SHORT sTray, WORD wName) {
        if (bMultibinName && sTray == TRAY_STANDARD)
            LoadName(p->hUIResource, p, STR_MULTIBIN_STANDARD, sz, 65);
        else
            LoadName(p->hResource, p, wName, sz, 65);
        AddItem(h, sz, sTray);
    });
    const DEVICEPROPERTY *pdp = p->pDevProp;
    WORD cTrays = pdp ? pdp->wTrayCount : 0;
    // An optional tray appears only if the device reports it and the model's second table lists
    // it, in the order of the device. The table supplies the name.
    for (WORD i = 0; i < cTrays && i < DP_MAX_TRAYS; i++) {
        SHORT sTray = (SHORT)Word(&pdp->awTrays[i]);
        BOOL bListed = FALSE;
        WORD wName = 0;
        EachTray(pmi, MI_DEST2_COUNT, MI_DEST2_OFF, [&](SHORT s, WORD w) {
            if (s == sTray && !bListed) {
                bListed = TRUE;
                wName = w;
            }
        });
        if (!bListed)
            continue;
        if (sTray == TRAY_LARGE && !EnoughMemory(p) && !HasHardDisk(p))
            continue;
        LoadName(p->hResource, p, wName, sz, NAME_CCH);
        if (sTray == TRAY_MAILBOXES) {
            int iFirst = ZVGetMailboxRange(pmi, pdp, FALSE);
            int iLast = ZVGetMailboxRange(pmi, pdp, TRUE);
            int n = iFirst;
            // The mailbox item is named after the first enabled mailbox in the range. Mailbox n is
            // bit n - 1: with flags 0x0C and a range of 1 to 5, mailboxes 1 and 2 are skipped and
            // " 3" is appended to the name.
            while (n <= iLast && !(n >= 1 && n <= 32 && (p->dwMailboxFlags & (1u << (n - 1)))))
                n++;
            size_t cch = 0;
            while (sz[cch] != 0)
                cch++;
            char szNumber[16];
            snprintf(szNumber, sizeof szNumber, " %d", n);
            for (size_t k = 0; szNumber[k] != 0 && cch < NAME_CCH + 15; k++)
                sz[cch++] = (WCHAR)szNumber[k];
            sz[cch] = 0;
        }
        AddItem(h, sz, sTray);
    }
    SelectData(h, p->pDevmode->ex.sOutputTray);
}

void InitShiftPrintCheck(HWND hDlg, PUIDATA p)
{
    PCMODELINFO pmi = p->pModelInfo;
    if (!(MIByte(pmi, MI_CAPS79) & MI79_SHIFT)) {
        Destroy(hDlg, IDC_BASE_SHIFT);
        return;
    }
    if (GetDlgItem(hDlg, IDC_BASE_SHIFT) == NULL)
        return;
    DRIVEREXTRA &ex = p->pDevmode->ex;
    SHORT sTray = ex.sOutputTray;
    BOOL bStandard = sTray == TRAY_STANDARD || sTray == TRAY_STAPLE;
    BOOL bOffered;
    // Three kinds of model: those that need multibin unit 372 and the standard or staple tray,
    // those with a shift tray of their own, which must be the chosen tray, and the rest, where the
    // standard or staple tray is enough.
    if (MIByte(pmi, MI_CAPS80) & MI80_SHIFT372)
        bOffered = GetEquipMultibinID(pmi, p->pDevProp) == MULTIBIN_SHIFT && bStandard;
    else if (GetShiftTraySupport(pmi))
        bOffered = sTray == TRAY_SHIFT;
    else
        bOffered = bStandard;
    // A shift bit left from another tray would stay in the job though its check box is hidden, so
    // it is cleared with the offer.
    if (!bOffered)
        ex.wPaperFlags &= (WORD)~PAPERF_SHIFT;
    ZVDlgDispWindow(hDlg, IDC_BASE_SHIFT, bOffered);
    CheckDlgButton(hDlg, IDC_BASE_SHIFT, (ex.wPaperFlags & PAPERF_SHIFT) ? 1 : 0);
}

void InitializeCollateCheck(HWND hDlg, PUIDATA p)
{
    CheckDlgButton(hDlg, IDC_BASE_COLLATE, (p->pDevmode->ex.dwJobFlags & JOB_COLLATE) ? 1 : 0);
    SetPrinterCollate(p);
}

void InitializeResTrackbar(HWND hDlg, PUIDATA p)
{
    ResTrackbar(hDlg, p, FALSE);
}

void InitSpecialResTrackbar(HWND hDlg, PUIDATA p)
{
    ResTrackbar(hDlg, p, TRUE);
}

void InitializeResCombo(HWND hDlg, PUIDATA p)
{
    PCMODELINFO pmi = p->pModelInfo;
    if (!(MIByte(pmi, MI_CAPS84) & MI84_RESCOMBO))
        return;
    DestroyResTrackbar(hDlg);
    int c = ResCount(pmi);
    if (c <= 1) {
        Destroy(hDlg, IDC_BASE_RESCOMBO);
        return;
    }
    HWND h = EmptyCombo(hDlg, IDC_BASE_RESCOMBO);
    if (h == NULL)
        return;
    const DRIVEREXTRA &ex = p->pDevmode->ex;
    BOOL bVeq = (ex.wGraphicsFlags & GFX_VEQ) && !(ex.wGraphicsFlags & (GFX_HALFTONE | GFX_FINE));
    int iBase = MIWord(pmi, MI_BASERES_X);
    LONG_PTR selected = -1;
    WCHAR sz[65];
    for (int i = 0; i < c; i++) {
        int iShift = ResShift(pmi, i);
        BOOL bTwo = MIWord(MITable(pmi, MI_RESFLAGS_OFF), 2 * (size_t)i) == 1;
        // A resolution with the variant gives two items, the Veq one first. The data holds the
        // shift in the low bits and the variant above them: shift 1 gives 0x10001 and then
        // 0x00001.
        for (int v = bTwo ? 1 : 0; v >= 0; v--) {
            LoadName(p->hUIResource, p, GetResStringFromSft(iShift, v, iBase), sz, 65);
            LONG_PTR data = iShift + (v ? VEQ_ITEM : 0);
            AddItem(h, sz, data);
            // The first item of the chosen resolution is taken, and a later one replaces it only
            // if its variant fits the flags. Without Veq the Veq item is taken first and the plain
            // one then replaces it; with Veq the plain one does not fit and the first stays.
            if ((iBase >> iShift) == ex.sResCopyX && (selected < 0 || (v == 1) == (bVeq != 0)))
                selected = data;
        }
    }
    SelectData(h, selected);
}

void OnChangeResTrackbar(HWND hDlg, PUIDATA p)
{
    HWND hTrack = GetDlgItem(hDlg, IDC_BASE_RESTRACK);
    PCMODELINFO pmi = p->pModelInfo;
    int c = ResCount(pmi);
    if (hTrack == NULL || c <= 1)
        return;
    int iPos = (int)SendMessageW(hTrack, TBM_GETPOS, 0, 0);
    if (iPos < 0 || iPos >= c)
        return;
    // The trackbar runs from the last list entry (left) to the first.
    PDRIVERDEVMODE pdm = p->pDevmode;
    int iOld = pdm->ex.sResCopyX, iNew = ResOf(pmi, c - 1 - iPos);
    // Scroll messages repeat while the thumb is dragged, so an unchanged position must not run the
    // paper check or the halftone rule again.
    if (iNew == iOld)
        return;
    SetRes(pdm, iNew);
    pdm->dm.dmPrintQuality = (SHORT)iNew;
    // The check reads the new resolution from the device mode, which is why it is stored first. On
    // a conflict the resolution falls back to 300 and REBUILD_RES moves the thumb to match.
    if (ZVRulesLongPaperMisfed(p, pdm)) {
        Warn(hDlg, p, CAPTION_PAPER, 9503);
        SetRes(pdm, 300);
        pdm->dm.dmPrintQuality = 300;
        Rebuild(hDlg, p, REBUILD_RES);
        return;
    }
    HalftoneForRes(pdm, iOld, iNew);
    Rebuild(hDlg, p, REBUILD_PREVIEW);
}

void OnChangeResCombo(HWND hDlg, PUIDATA p)
{
    HWND h = GetDlgItem(hDlg, IDC_BASE_RESCOMBO);
    LRESULT i = h ? SendMessageW(h, CB_GETCURSEL, 0, 0) : CB_ERR;
    if (i < 0)
        return;
    LONG_PTR data = (LONG_PTR)SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0);
    PDRIVERDEVMODE pdm = p->pDevmode;
    WORD &wFlags = pdm->ex.wGraphicsFlags;
    // Veq excludes halftone and fine, the same combination InitializeResCombo looks for when it
    // selects an item. Data 0x10001 at a base of 1200 sets Veq and 1200 >> 1 = 600 dpi.
    if (data & VEQ_ITEM) {
        wFlags &= (WORD) ~(GFX_HALFTONE | GFX_FINE);
        wFlags |= GFX_VEQ;
    } else {
        wFlags &= (WORD)~GFX_FINE;
        wFlags |= GFX_HALFTONE;
    }
    int iOld = pdm->ex.sResCopyX;
    int iNew = MIWord(p->pModelInfo, MI_BASERES_X) >> (data & 15);
    SetRes(pdm, iNew);
    HalftoneForRes(pdm, iOld, iNew);
}

// Zero lets the page lose the activation. There is nothing to collect, as each change is already
// in the device mode.
LONG_PTR OnBaseKillActive(HWND, PUIDATA)
{
    return 0;
}

// Returns TRUE when the page has dealt with the message, with the answer in *pResult, and FALSE to
// leave it to the frame. Without a record, device mode or model there is nothing to work on, so
// such messages are passed by.
BOOL BasePageOwn(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p, INT_PTR *pResult)
{
    if (p == NULL || p->pDevmode == NULL || p->pModelInfo == NULL)
        return FALSE;
    switch (uMsg) {
    case WM_INITDIALOG: InitBasePage(hDlg, p); return FALSE;
    case WM_COMMAND: *pResult = TRUE; return OnCommand(hDlg, p, LOWORD(wParam), HIWORD(wParam));
    case WM_HSCROLL:
    case WM_VSCROLL:
        // An up-down control sends scroll messages to the dialog too, so the sender is compared
        // with the trackbar. The thumb-position and end-track codes only close a movement whose
        // steps were already handled.
        if ((HWND)lParam != GetDlgItem(hDlg, IDC_BASE_RESTRACK) ||
            LOWORD(wParam) == TB_THUMBPOSITION || LOWORD(wParam) == TB_ENDTRACK)
            return FALSE;
        OnChangeResTrackbar(hDlg, p);
        *pResult = TRUE;
        return TRUE;
    case WM_NOTIFY: {
        UINT uCode = ZVNotifyCode(lParam);
        if (uCode == PSN_SETACTIVE) {
            OnBaseSetActive(hDlg, p);
            return FALSE; // the frame redraws the summary
        }
        if (uCode == PSN_KILLACTIVE) {
            *pResult = OnBaseKillActive(hDlg, p);
            return TRUE;
        }
        if (uCode == PSN_APPLY) {
            LONG_PTR l = OnBaseApply(hDlg, p);
            if (l < 0)
                return FALSE; // the frame sets the page's bit and result
            *pResult = l;
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}
