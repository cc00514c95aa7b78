// The watermark dialog: the export that loads the printer's marks, runs the
// dialog and stores the chosen mark in the device mode, the caller's block
// and the tag data; and the dialog procedure's frame (OK, Cancel, Help, the
// mark list, Add/Delete, Default).
#include <cstdlib>
#include <cstring>

#include "modulekey.h"
#include "win/loader.h"
#include "win/resources.h"
#include "win/strings.h"
#include "wm_dialog.h"

// Runs the modal watermark dialog and, when it ends with OK, writes the chosen mark to the
// caller's block, the device mode and the tag data. WatermarkDialog builds one state block holding
// the mark list, the preview values and the print data, and hands it to WMTextDlgProc, which keeps
// it in the window's DWLP_USER slot. The handlers edit the selected record and then refill the
// controls from it through InitializeTextWM. The dialog result decides the rest: 1 stores the
// mark, anything else discards the edits with the list. The working angle lives apart from the
// record, in iDialogAngle.
UINT WMStringId(PUIDATA pUi, UINT uId)
{
    // With the language flag set, id 9640 becomes 19640; without it, or without print data, the id
    // is used as it stands.
    return (pUi != NULL && pUi->dwLangFlag) ? uId + WM_LANG_OFFSET : uId;
}

int WMMessage(HWND hDlg, HINSTANCE hInst, PUIDATA pUi, UINT uText, UINT uCaption, UINT uType)
{
    CHAR szText[512], szCaption[128];
    // Both buffers start empty, so a string that cannot be loaded gives a blank text or caption,
    // not stack garbage.
    szText[0] = szCaption[0] = 0;
    LoadStringA(hInst, WMStringId(pUi, uText), szText, sizeof szText);
    LoadStringA(hInst, WMStringId(pUi, uCaption), szCaption, sizeof szCaption);
    return MessageBoxA(hDlg, szText, szCaption, uType | MB_ICONWARNING);
}

// The instance passed in, else the UI resource module the interface DLL has
// already loaded.
HINSTANCE WMResourceInstance(HINSTANCE hInst, PUIDATA pUi)
{
    if (hInst != NULL)
        return hInst;
    CHAR szPath[MAX_PATH];
    // GetModuleHandleA takes no reference, so the caller must not free the result. It gives NULL
    // when the module is not loaded in this process.
    if (pUi != NULL && ZVGetModuleName(pUi->hPrinter, MK_UIRESOURCE, szPath))
        return GetModuleHandleA(szPath);
    return NULL;
}

namespace {

void DeleteSelectedThumbnail(PWMDLGSTATE ps)
{
    // Needs a non-empty list and iCur within it; nothing here checks either.
    WATERSET *p = &ps->ls.pList[ps->ls.iCur];
    WMDeleteOwnFile(p->szThumb);
}

void CountMarks(PWMDLGSTATE ps)
{
    ps->ls.cUser = 0;
    for (int i = 0; i < ps->ls.cList; i++)
        if (!ps->ls.pList[i].dwPredefined)
            ps->ls.cUser++;
}

// Resets the selected mark from the factory defaults record.
void OnPushStampDefaultButton(HWND hDlg, PWMDLGSTATE ps)
{
    PWMPREVIEW pp = ps->pPreview;
    // Cleared before the defaults are read, so the grid goes off even when no defaults record
    // exists.
    pp->bGrid = FALSE;
    WATERMARKTAGRECORD d;
    if (!WMReadTagRecord(ps->pUi, 0, &d))
        return; // no defaults: the mark keeps its settings
    WATERSET *p = &ps->ls.pList[ps->ls.iCur];
    p->wChoice = d.wFlags & WMF_CHOICE;
    p->wSize = d.wSize;
    p->wDensity = d.wDensity;
    p->sPosition = d.sPosition;
    p->sOffsetX = d.sOffsetX;
    p->sOffsetY = d.sOffsetY;
    p->rcBound = {d.alRect[0], d.alRect[1], d.alRect[2], d.alRect[3]};
    // Black-only mode ignores the stored colour, so the defaults cannot bring one in.
    if (ps->ls.dwOptions & WMOPT_BLACKONLY) {
        p->bRed = p->bGreen = p->bBlue = 0;
    } else {
        // The colour is packed with red in the low byte: 0x00FF8040 gives red 0x40, green 0x80 and
        // blue 0xFF.
        p->bRed = (BYTE)d.dwColor;
        p->bGreen = (BYTE)(d.dwColor >> 8);
        p->bBlue = (BYTE)(d.dwColor >> 16);
    }
    p->sDegree = d.sAngle;
    p->dRadian = d.sAngle * WM_DEG2RAD;
    // Only text marks can be turned. They get the fixed default angle, others 0, and either choice
    // replaces the angle just read from the record. A user's own text mark also gets a freshly
    // made font in place of the stored one.
    if (WMIsText(p)) {
        p->sDegree = WM_ANGLE_DEFAULT;
        p->dRadian = WM_ANGLE_DEFAULT * WM_DEG2RAD;
        if (p->dwPredefined)
            p->lf = d.lf;
        else
            MakeDefaultFont(&p->lf, 0);
    } else {
        p->sDegree = 0;
        p->dRadian = 0;
        p->lf = d.lf;
    }
    // The font may come from a stored record, so its face name is cut to a terminated string
    // before it is used.
    p->lf.lfFaceName[WM_FACE_SIZE - 1] = 0;
    p->dwCircle = 0;
    p->dwBox = 0;
    pp->wLayout &= (WORD)~LAYOUT_BIT200;
    // OK stores iDialogAngle, not the record's angle, so the two must be brought into step
    // whenever the record changes or another mark is selected.
    ps->iDialogAngle = p->sDegree;
    WMTakeOffsets(pp, p);
    InitializeTextWM(hDlg, pp, ps->ls.pList, ps->ls.iCur, TRUE, ps->pUi, ps);
}

void OnAddDelete(HWND hDlg, PWMDLGSTATE ps)
{
    ps->pUi->dwWatermarkListChanged = 1;
    DeleteSelectedThumbnail(ps);
    WMLISTSTATE r = WaterAddDeleteDlg(hDlg, ps->ls.hInst, ps->pPreview, ps, ps->pUi);
    if (r.pList == NULL)
        return; // no memory: the dialog was not shown, nothing changed
    // The list handed back replaces ours.
    if (r.pList != ps->ls.pList)
        free(ps->ls.pList);
    // Copied field by field because hInst, szHelp and iStart must keep this dialog's own values.
    ps->ls.iMaxUser = r.iMaxUser;
    ps->ls.pList = r.pList;
    ps->ls.cUser = r.cUser;
    ps->ls.cList = r.cList;
    ps->ls.paper = r.paper;
    ps->ls.dwOptions = r.dwOptions;
    // An index outside the new list falls back to the first mark: with 5 marks, 5 or -1 becomes 0.
    ps->ls.iCur = (r.iCur < 0 || r.iCur >= r.cList) ? 0 : r.iCur;
    // With no marks left there is no record to select, so the dialog closes with the Cancel result
    // before pList is indexed.
    if (ps->ls.cList == 0) {
        EndDialog(hDlg, 0);
        return;
    }
    WATERSET *p = &ps->ls.pList[ps->ls.iCur];
    ps->iDialogAngle = p->sDegree;
    WMTakeOffsets(ps->pPreview, p);
    InitializeTextWM(hDlg, ps->pPreview, ps->ls.pList, ps->ls.iCur, FALSE, ps->pUi, ps);
}

void OnListChange(HWND hDlg, PWMDLGSTATE ps)
{
    LRESULT i = SendDlgItemMessageA(hDlg, IDC_WM_LIST, CB_GETCURSEL, 0, 0);
    if (i == CB_ERR)
        return;
    LRESULT iData = SendDlgItemMessageA(hDlg, IDC_WM_LIST, CB_GETITEMDATA, (WPARAM)i, 0);
    // The item data is the mark's index in pList, which need not equal its row in the box. The
    // lower bound also catches CB_ERR, and choosing the current mark again does nothing, so
    // unsaved control values survive.
    if (iData < 0 || iData >= ps->ls.cList || iData == ps->ls.iCur)
        return;
    DeleteSelectedThumbnail(ps);
    ps->ls.iCur = (int)iData;
    WATERSET *p = &ps->ls.pList[ps->ls.iCur];
    WMTakeOffsets(ps->pPreview, p);
    ps->iDialogAngle = p->sDegree;
    InitializeTextWM(hDlg, ps->pPreview, ps->ls.pList, ps->ls.iCur, FALSE, ps->pUi, ps);
}

BOOL OnOk(HWND hDlg, PWMDLGSTATE ps)
{
    PWMPREVIEW pp = ps->pPreview;
    WATERSET *p = &ps->ls.pList[ps->ls.iCur];
    // A text mark must have some text. Returning here without EndDialog leaves the dialog open for
    // the user to correct it.
    if (!pp->dwBitmap) {
        CHAR sz[WM_TEXT_SIZE];
        GetDlgItemTextA(hDlg, IDC_WM_TEXT, sz, sizeof sz);
        if (sz[0] == 0) {
            WMMessage(hDlg, ps->ls.hInst, ps->pUi, IDS_WM_NOTEXT, IDS_WM_CAPTION, MB_OK);
            return FALSE;
        }
    }
    SaveWatermarkSettings(hDlg, pp, ps->ls.pList, ps->ls.iCur, ps);
    // The layout bits reach the device mode only here; until OK, changes stay in the preview's
    // copy.
    ps->pUi->pDevmode->ex.wLayout = pp->wLayout;
    WMDeleteOwnFile(p->szThumb);
    UnhookTooltip(WMTT_WATERMARK);
    EndDialog(hDlg, 1);
    return TRUE;
}

void OnInitDialog(HWND hDlg, PWMDLGSTATE ps)
{
    // Later messages find the state through this slot, so it is filled before any control is
    // touched.
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)ps);
    PWMPREVIEW pp = ps->pPreview;
    pp->hInst = ps->ls.hInst;
    pp->iMaxUser = ps->ls.iMaxUser;
    pp->dwOptions = ps->ls.dwOptions;
    pp->pUi = ps->pUi;
    CountMarks(ps);
    HWND hPreview = GetDlgItem(hDlg, IDC_WM_PREVIEW);
    GetClientRect(hPreview, &pp->rcClient);
    // A device mode without a paper size would leave the page with no extent, so the preview
    // control's client area stands in for it, without margins.
    if (ps->ls.paper.lWidth == 0 && ps->ls.paper.lHeight == 0) {
        ps->ls.paper.lWidth = pp->rcClient.right;
        ps->ls.paper.lHeight = pp->rcClient.bottom;
        memset(ps->ls.paper.lMargin, 0, sizeof ps->ls.paper.lMargin);
    }
    pp->paper = ps->ls.paper;
    WMTakeOffsets(pp, &ps->ls.pList[ps->ls.iCur]);
    pp->wLayout = ps->pUi->pDevmode->ex.wLayout;
    WMCreatePreview(hDlg, pp);
    InitializeTextWM(hDlg, pp, ps->ls.pList, ps->ls.iCur, TRUE, ps->pUi, ps);
    DoCreateDialogTooltip(hDlg, ps->ls.hInst, WMTT_WATERMARK);
    SetWindowLongW(hDlg, GWL_EXSTYLE, GetWindowLongW(hDlg, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
}

} // namespace

INT_PTR WMTextDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    PWMDLGSTATE ps = (PWMDLGSTATE)GetWindowLongPtrW(hDlg, DWLP_USER);
    if (msg == WM_INITDIALOG) {
        OnInitDialog(hDlg, (PWMDLGSTATE)lParam);
        return TRUE;
    }
    // Messages that arrive before WM_INITDIALOG find an empty slot and get default handling.
    if (ps == NULL)
        return FALSE;
    PWMPREVIEW pp = ps->pPreview;
    // The preview control asks for its colour just before it paints, so the mark is drawn at the
    // next message of another kind. The flag is cleared first, so messages sent during the redraw
    // do not start a second one.
    if (pp->bRedrawPending && msg != WM_CTLCOLORSTATIC) {
        pp->bRedrawPending = FALSE;
        WMRedraw(hDlg, pp);
    }
    switch (msg) {
    case WM_PAINT: WMRedraw(hDlg, pp); return FALSE;
    case WM_DRAWITEM: DrawWaterControl(hDlg, ps, (const DRAWITEMSTRUCT *)lParam); return TRUE;
    case WM_NOTIFY:
        return OnWMNotify((NMHDR *)lParam, ps->ls.hInst, WMTT_WATERMARK, ps->pUi->dwLangFlag,
                          pp->dwBitmap ? 1 : 0);
    case WM_HELP:
    case WM_CONTEXTMENU:
        WMOnHelp(ps->pUi, ps->ls.szHelp, WMTT_WATERMARK, msg, wParam, lParam);
        return TRUE;
    case WM_HSCROLL: WMScroll(hDlg, ps, (HWND)lParam); return TRUE;
    case WM_CTLCOLORSTATIC:
        if ((HWND)lParam == GetDlgItem(hDlg, IDC_WM_PREVIEW))
            pp->bRedrawPending = TRUE;
        return FALSE;
    case WM_SETCURSOR: return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam), code = HIWORD(wParam);
        switch (id) {
        case IDOK: OnOk(hDlg, ps); return TRUE;
        case IDCANCEL:
            DeleteSelectedThumbnail(ps);
            UnhookTooltip(WMTT_WATERMARK);
            ps->ls.iCur = ps->ls.iStart;
            EndDialog(hDlg, 0);
            return TRUE;
        case IDC_WM_HELP:
            if (ps->ls.szHelp[0] != 0)
                WinHelpA(hDlg, ps->ls.szHelp, HELP_CONTEXT, WM_HELP_CONTEXT);
            return TRUE;
        case IDC_WM_LIST:
            if (code == CBN_SELCHANGE)
                OnListChange(hDlg, ps);
            return TRUE;
        case IDC_WM_FIRSTPAGE:
            if (code == BN_CLICKED)
                pp->wLayout ^= LAYOUT_BIT200;
            return TRUE;
        case IDC_WM_ADDDELETE:
            if (code == BN_CLICKED)
                OnAddDelete(hDlg, ps);
            return TRUE;
        case IDC_WM_DEFAULT:
            if (code == BN_CLICKED)
                OnPushStampDefaultButton(hDlg, ps);
            return TRUE;
        default: return WMControlCommand(hDlg, ps, id, code);
        }
    }
    default: return FALSE;
    }
}

ZVEXPORT BOOL WatermarkDialog(HWND hwndOwner, HINSTANCE hInst, PUIDATA pUi, DWORD dwFlag)
{
    if (pUi == NULL || pUi->pDevmode == NULL)
        return FALSE;
    BOOL bResult = FALSE;
    // Zeroed memory matters: the cleanup at the end tests pPreview, which must be NULL until it is
    // allocated.
    PWMDLGSTATE ps = (PWMDLGSTATE)calloc(1, sizeof(WMDLGSTATE));
    if (ps == NULL)
        return FALSE;
    ps->ls.dwOptions = dwFlag == 0 ? WMOPT_BLACKONLY : 0;
    // A path that does not fit or convert leaves an empty name, which makes the Help button do
    // nothing.
    if (pUi->pszHelpFile != NULL && WideCharToMultiByte(CP_ACP, 0, pUi->pszHelpFile, -1,
                                                        ps->ls.szHelp, MAX_PATH, NULL, NULL) <= 0)
        ps->ls.szHelp[0] = 0;
    ps->ls.szHelp[MAX_PATH - 1] = 0;
    // Without the stamp resource module, resource bitmaps cannot be shown;
    // the other marks still can.
    WMLoadStampModule(pUi);
    WMLIST list;
    // On failure no list is owned yet, so only the module and the state are released here. From
    // here on, exits go through done.
    if (!WMLoadList(pUi, ps->ls.dwOptions, &list)) {
        WMFreeStampModule(pUi);
        free(ps);
        return FALSE;
    }
    ps->pUi = pUi;
    ps->ls.iMaxUser = WM_USER_MAX;
    ps->ls.pList = list.pList;
    ps->ls.cList = list.cList;
    ps->ls.iCur = ps->ls.iStart = list.iSel;
    ps->iDialogAngle = list.sStartDegree;
    const DEVMODEW &dm = pUi->pDevmode->dm;
    BOOL bPortrait = dm.dmOrientation == 1;
    // Width and length swap for any orientation but portrait (1): a 2100 by 2970 sheet in
    // landscape becomes 2970 wide and 2100 high.
    ps->ls.paper.lWidth = bPortrait ? dm.dmPaperWidth : dm.dmPaperLength;
    ps->ls.paper.lHeight = bPortrait ? dm.dmPaperLength : dm.dmPaperWidth;
    for (LONG &m : ps->ls.paper.lMargin)
        m = WM_MARGIN;
    ps->pPreview = (PWMPREVIEW)calloc(1, sizeof(WMPREVIEW));
    if (ps->pPreview == NULL)
        goto done;
    ps->ls.hInst = WMResourceInstance(hInst, pUi);
    {
        // The template is 1218 with the language flag and 2218 without it. The enclosing braces
        // keep these variables out of the scope that the goto above jumps into, which C++ would
        // otherwise reject.
        UINT uTemplate = pUi->dwLangFlag ? WM_TEMPLATE_DIALOG : WM_TEMPLATE_DIALOG + 1000;
        INT_PTR r = DialogBoxParamA(ps->ls.hInst, MAKEINTRESOURCEA(uTemplate), hwndOwner,
                                    WMTextDlgProc, (LPARAM)ps);
        // A dialog that could not be made counts as Cancel.
        if (r == 1) {
            // The list pointer is read again from the state, since Add/Delete may have replaced
            // the array while the dialog ran.
            WATERSET *p = &ps->ls.pList[ps->ls.iCur];
            // One normalised angle goes into all three stores, so they agree; a mark that is not
            // text always stores 0.
            SHORT sAngle = WMIsText(p) ? (SHORT)WMNormaliseAngle(ps->iDialogAngle) : 0;
            if (pUi->pWatermark != NULL)
                WMWriteBlock(pUi->pWatermark, p, sAngle);
            WMWriteBlock(pUi->pDevmode->ex.abWatermark, p, sAngle);
            WATERMARKTAGRECORD rec;
            WMBuildTagRecord(p, sAngle, &rec);
            pUi->pfnSubChange(pUi->hTag, p->wId, &rec, WM_TAGRECORD_SIZE, TAGCAT_WATERMARK);
            bResult = TRUE;
        }
    }
done:
    if (ps->pPreview != NULL) {
        WMReleasePreview(ps->pPreview);
        free(ps->pPreview);
    }
    // Frees whichever list the state holds now, the loaded one or its replacement from Add/Delete.
    free(ps->ls.pList);
    WMFreeStampModule(pUi);
    free(ps);
    return bResult;
}
