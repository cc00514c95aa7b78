// The decoration page: the stamp mark (watermark), the header and the overlay
// form switches with their settings dialogs, and the FRM record that every
// call of the overlay form module is given.
#include <cstring>

#include "docdlg_frame.h"
#include "docpages.h"
#include "frame.h"
#include "modulekey.h"
#include "settings_dialogs.h"
#include "summary.h"
#include "userif.h"
#include "win/loader.h"

namespace {

// Fills and serves a page of three control groups: stamp mark, header and overlay form.
// DecorPageOwn routes messages to the click handlers, which change the job's device mode, then
// refill the controls from it and repaint the summary. The stamp handlers load the watermark
// module for the length of one click and lend it the device mode's block through pWatermark. The
// overlay choice is checked at apply, where GetFRMInfo gathers paper, zoom, colour and print path
// into a record for the form module. The strings in that record belong to the caller, who releases
// them with DeleteFRMInfo.
enum
{
    IDC_STAMP = 10600,
    IDC_STAMPSET = 10601,
    IDC_HEADER = 10602,
    IDC_HEADERSET = 10603,
    IDC_FORM = 10604,
    IDC_FORMSET = 10605,
    IDC_SUMMARY_PICTURE = 10000,
    IDC_SUMMARY_STATE = 10001,
};

// Bits of wRefreshBits, one for each page. A page whose settings were changed from elsewhere is
// marked here and rebuilt later, so a handler that touches another page's settings must set that
// page's bit.
#define REFRESH_BASIC  0x01
#define REFRESH_LAYOUT 0x02
#define REFRESH_DECOR  0x08

#define MSG_CAPTION      9000
#define MSG_CAPTION2     9500
#define MSG_NOUPSIDEDOWN 9047
#define MSG_FORMPATH     9057
#define MSG_NOHEADER     9515

#define WATERMARK_FIRST 1 // the watermark that always exists
#define SUBNAME_CCH     260

typedef BOOL (*PFN_WatermarkDialog)(HWND hwndOwner, HINSTANCE hInst, PUIDATA pUi, DWORD dwFlag);
typedef BOOL (*PFN_MakingTextStamp)(PUIDATA pUi, DWORD dwFlag);

// Only marks the two summary controls for repainting, so call it after the device mode has its new
// values.
void RedrawSummary(HWND hDlg)
{
    InvalidateRect(GetDlgItem(hDlg, IDC_SUMMARY_PICTURE), NULL, TRUE);
    InvalidateRect(GetDlgItem(hDlg, IDC_SUMMARY_STATE), NULL, TRUE);
}

// The watermark module, found by its module key; NULL when the key or the
// module is missing.
HMODULE LoadStampModule(PUIDATA p)
{
    CHAR szPath[MAX_PATH];
    if (!ZVGetModuleName(p->hPrinter, MK_STAMPMARKDLL, szPath))
        return NULL;
    return LoadLibraryA(szPath);
}

WORD WatermarkId(const DRIVERDEVMODE *pdm)
{
    // The id is the first word of the watermark block. It is copied out because a byte array need
    // not be aligned for a WORD.
    WORD w;
    memcpy(&w, pdm->ex.abWatermark, sizeof w);
    return w;
}

// The first watermark, which the tag data always holds, in place of one that
// has gone.
void FallBackToFirst(PUIDATA p)
{
    // The id is written before SetStampmark runs, because that call leaves the block untouched
    // when it fails. The device mode then names the first watermark either way.
    WORD w = WATERMARK_FIRST;
    memcpy(p->pDevmode->ex.abWatermark, &w, sizeof w);
    SetStampmark(WATERMARK_FIRST, p);
}

void InitStamp(HWND hDlg, PUIDATA p)
{
    // With print path 0 the box is shown clear and disabled even if the layout bit is still set,
    // so the result does not depend on whether ValidatePrnMode has cleared the bit yet.
    const DRIVEREXTRA &x = p->pDevmode->ex;
    BOOL bPath = x.sColorPrintPath != 0;
    BOOL bOn = (x.wLayout & LAYOUT_WATERMARK) != 0;
    DocCheck(hDlg, IDC_STAMP, bPath && bOn);
    DocEnable(hDlg, IDC_STAMP, bPath);
    DocEnable(hDlg, IDC_STAMPSET, bPath && bOn);
}

// Has the watermark module make the bitmap of the block's text watermark.
void MakeTextStamp(HMODULE h, PUIDATA p)
{
    // A missing module or export is passed over silently; the caller carries on without a new
    // bitmap.
    auto pfn = h ? (PFN_MakingTextStamp)GetProcAddress(h, "MakingTextStamp") : NULL;
    if (pfn != NULL)
        pfn(p, 0);
}

void OnStpmarkCheck(HWND hDlg, PUIDATA p)
{
    DRIVEREXTRA &x = p->pDevmode->ex;
    if (x.wLayout & LAYOUT_WATERMARK) {
        x.wLayout &= ~LAYOUT_WATERMARK;
    } else {
        // The module works on the device mode's own block.
        p->pWatermark = x.abWatermark;
        // The handle is kept until the end of the branch because the fallback below calls into the
        // module a second time.
        HMODULE h = LoadStampModule(p);
        MakeTextStamp(h, p);
        x.wLayout |= LAYOUT_WATERMARK;
        // Reloads the whole block from the tag data by its id. A negative result means that its
        // name or its data could not be read.
        if (SetStampmark(WatermarkId(p->pDevmode), p) < 0) {
            // The first watermark takes the place of one that has gone; its
            // bitmap is made as well, or the stamp would go out without an
            // image and the settings check would switch it off again.
            WORD w = WATERMARK_FIRST;
            memcpy(x.abWatermark, &w, sizeof w);
            MakeTextStamp(h, p);
            SetStampmark(WATERMARK_FIRST, p);
        }
        if (h != NULL)
            FreeLibrary(h);
        // The pointer is lent for the module calls only and must not stay set after the handler.
        p->pWatermark = NULL;
    }
    InitStamp(hDlg, p);
    RedrawSummary(hDlg);
}

void OnPushStpmarkButton(HWND hDlg, PUIDATA p)
{
    // No backup is taken here, unlike for the header and form dialogs: whatever the module writes
    // into the block stays, however its dialog is closed.
    p->pWatermark = p->pDevmode->ex.abWatermark;
    HMODULE h = LoadStampModule(p);
    if (h != NULL) {
        auto pfn = (PFN_WatermarkDialog)GetProcAddress(h, "WatermarkDialog");
        if (pfn != NULL) {
            pfn(hDlg, (HINSTANCE)p->hUIResource, p, 0);
            // The watermark chosen may have been deleted in the dialog.
            CHAR szName[SUBNAME_CCH] = {0};
            if (p->pfnGetSubName != NULL &&
                p->pfnGetSubName(p->hTag, WatermarkId(p->pDevmode), szName, TAGCAT_WATERMARK) < 0)
                FallBackToFirst(p);
        }
        FreeLibrary(h);
    }
    p->pWatermark = NULL;
    InitStamp(hDlg, p);
    RedrawSummary(hDlg);
}

void InitHeader(HWND hDlg, PUIDATA p)
{
    if (!(MIByte(p->pModelInfo, MI_CAPS81) & MI81_HEADER)) {
        DocShow(hDlg, IDC_HEADER, FALSE);
        DocShow(hDlg, IDC_HEADERSET, FALSE);
        return;
    }
    // Filling the controls can change the job: this call drops settings that the print path does
    // not allow, the overlay mode among them.
    ValidatePrnMode(p->pDevmode);
    const DRIVEREXTRA &x = p->pDevmode->ex;
    BOOL bPath = x.sColorPrintPath != 0;
    BOOL bOn = (x.dwHeaderFlags & HEADER_ON) != 0;
    // A fixed header locks only the check box. The settings button still opens while the header is
    // on.
    BOOL bFree = !(p->pDevProp->dwPrinterSettings & DPS_HEADERFIXED);
    DocCheck(hDlg, IDC_HEADER, bPath && bOn);
    DocEnable(hDlg, IDC_HEADER, bPath && bFree);
    DocEnable(hDlg, IDC_HEADERSET, bPath && bOn);
}

void OnHeaderCheck(HWND hDlg, PUIDATA p)
{
    // Header and overlay mode 2 exclude each other. In that mode the click is answered with a
    // message, the flag stays off, and InitHeader sets the tick back to match the flag.
    DRIVEREXTRA &x = p->pDevmode->ex;
    if (x.dwHeaderFlags & HEADER_ON)
        x.dwHeaderFlags &= ~(DWORD)HEADER_ON;
    else if (x.sOverlayMode == OVERLAY_MODE2)
        ZVDlgMessage(hDlg, p, MSG_CAPTION2, MSG_NOHEADER, MB_OK | MB_ICONWARNING);
    else
        x.dwHeaderFlags |= HEADER_ON;
    InitHeader(hDlg, p);
    RedrawSummary(hDlg);
}

void OnPushHeaderButton(HWND hDlg, PUIDATA p)
{
    // Without a copy to go back to, the dialog is not opened.
    PDRIVERDEVMODE pdm = p->pDevmode;
    if (!BackupDlgData(p, pdm, ZV_DEVMODE_SIZE))
        return;
    INT_PTR r = DialogBoxParamW(p->hUIResource, MAKEINTRESOURCEW(ZVDialogId(p, IDD_HEADER)), hDlg,
                                fnHeaderDlg, (LPARAM)p);
    // The last argument is true for every result but IDOK, so a dialog that failed to open counts
    // as cancelled. RestorePrivateData in the overlay handler is passed the opposite test.
    RestoreDlgData(p, pdm, ZV_DEVMODE_SIZE, r != IDOK);
    InitHeader(hDlg, p);
    RedrawSummary(hDlg);
}

void InitForm(HWND hDlg, PUIDATA p)
{
    DRIVEREXTRA &x = p->pDevmode->ex;
    // Without the form service, or when it reports 0, overlay mode 1 is the only one available, so
    // another active mode is changed to it in the device mode itself.
    LONG lService = p->pfnDriverFormService ? p->pfnDriverFormService() : 0;
    if (lService == 0 && x.sOverlayMode != OVERLAY_OFF)
        x.sOverlayMode = OVERLAY_MODE1;
    BOOL bOn = x.sOverlayMode != OVERLAY_OFF;
    DocCheck(hDlg, IDC_FORM, bOn);
    DocEnable(hDlg, IDC_FORM, x.sColorCopy == 2 || x.sColorPrintPath == 2);
    DocEnable(hDlg, IDC_FORMSET, MIWord(p->pModelInfo, MI_OVERLAYFORMS) != 0 && bOn);
}

void InitGroups(HWND hDlg, PUIDATA p)
{
    // InitForm has to come after InitHeader, whose ValidatePrnMode call may switch the overlay
    // off; in the other order the form box could show a tick for a mode just cleared.
    InitStamp(hDlg, p);
    InitHeader(hDlg, p);
    InitForm(hDlg, p);
}

void OnFormCheck(HWND hDlg, PUIDATA p)
{
    DRIVEREXTRA &x = p->pDevmode->ex;
    // This stands before the on/off choice, so upside-down printing is dropped, with a notice,
    // whichever way the box is clicked.
    if (x.wLayout & LAYOUT_UPSIDEDOWN) {
        x.wLayout &= ~LAYOUT_UPSIDEDOWN;
        ZVDlgMessage(hDlg, p, MSG_CAPTION, MSG_NOUPSIDEDOWN, MB_OK | MB_ICONINFORMATION);
    }
    if (x.sOverlayMode != OVERLAY_OFF) {
        x.sOverlayMode = OVERLAY_OFF;
    } else {
        // These are the two cases in which ValidatePrnMode switches the overlay off. The job is
        // moved to path 2 with print mode 0 first, or the InitGroups call below could undo the
        // click at once.
        if (x.sColorPrintPath == 0 || (x.sColorPrintPath == 2 && x.sPrintMode == 1)) {
            ZVDlgMessage(hDlg, p, MSG_CAPTION, MSG_FORMPATH, MB_OK | MB_ICONINFORMATION);
            x.sPrintMode = 0;
            x.sCarried292 = 0;
            x.sColorPrintPath = 2;
            x.sGraphicsSwitch = 1;
        }
        x.sOverlayMode = OVERLAY_MODE1;
    }
    p->wRefreshBits |= REFRESH_BASIC | REFRESH_LAYOUT;
    // The colour print path may have changed, which the other groups follow.
    InitGroups(hDlg, p);
    RedrawSummary(hDlg);
}

void OnPushOverlayButton(HWND hDlg, PUIDATA p)
{
    if (!BackupPrivateData(p, NULL, NULL))
        return;
    INT_PTR r = DialogBoxParamW(p->hUIResource, MAKEINTRESOURCEW(ZVDialogId(p, IDD_FORM)), hDlg,
                                fnFormDlg, (LPARAM)p);
    RestorePrivateData(p, NULL, NULL, r == IDOK);
    // Refills all three groups, since the dialog is handed the whole of p and not just the overlay
    // settings.
    InitGroups(hDlg, p);
    RedrawSummary(hDlg);
}

// Apply: a chosen overlay form must be accepted by the form module first.
// FALSE refuses the apply and keeps the page.
BOOL OnDecorApply(HWND hDlg, PUIDATA p)
{
    DRIVEREXTRA &x = p->pDevmode->ex;
    // There is nothing to ask when the overlay is off or the form has been accepted before; the
    // flag set below spares a later apply the question.
    if (x.sOverlayMode == OVERLAY_OFF || p->dwFormConfirmed)
        return TRUE;
    if (p->pfnSetFormConfirm == NULL)
        return FALSE;
    FRMINFO frm;
    LPSTR pszFriendly = NULL;
    LPSTR pszDriver = (LPSTR)ZVGetDriverDirectory(p->hPrinter, FALSE);
    // GetFRMInfo zeroes the record before anything can fail, which is why DeleteFRMInfo may be
    // called below whatever it returned.
    BOOL bFrm = GetFRMInfo(p, &frm);
    BOOL bOk = FALSE;
    // Without the printer's name or folder the form cannot be asked about:
    // the apply is refused rather than left unanswered.
    if (bFrm && pszDriver != NULL && GetUserFriendlyName(p->hPrinter, &pszFriendly)) {
        bOk = p->pfnSetFormConfirm(hDlg, &frm, pszFriendly, pszDriver, x.lOverlayNumber,
                                   x.sOverlayMode) != 0;
        ZVMemFree(pszFriendly);
    }
    DeleteFRMInfo(&frm);
    ZVMemFree(pszDriver);
    if (bOk)
        p->dwFormConfirmed = 1;
    return bOk;
}

// A form base entry's size and printable area in 0.1 mm.
BOOL FormArea(const FORMBASE *pfb, WORD wForm, LONG *pl)
{
    RECTL rc;
    if (!ZVGetFormImageArea(pfb, wForm, &rc))
        return FALSE;
    // Fills only the last two of the four values. The caller has already put the paper size into
    // the first two.
    pl[2] = rc.right - rc.left;
    pl[3] = rc.bottom - rc.top;
    return TRUE;
}

// One paper of the FRM record: width, length, printable width and length,
// its id and its name. The job's own paper takes a user size from the device
// mode; the output paper takes it from its form base entry.
BOOL DescribePaper(PUIDATA p, SHORT sForm, BOOL bOutput, WORD *aw, WORD *pwId, LPSTR *ppszName)
{
    const DRIVERDEVMODE *pdm = p->pDevmode;
    const FORMBASE *pfb = p->pFormBase;
    PCMODELINFO pmi = p->pModelInfo;
    LONG al[4] = {0, 0, 0, 0};
    WORD wPrn = sForm > 0 ? ZVGetPrnFormId(pfb, (WORD)sForm) : 0;
    // Only the printer's own papers are looked up in the paper table. An id of 0, the user size
    // and the ids from ZV_PAPER_FIRST_USER upwards take the other branch.
    if (wPrn != 0 && wPrn != ZV_PAPER_USER && wPrn < ZV_PAPER_FIRST_USER) {
        ULONG_PTR uSize = ZVGetPaperInfo(p->pPaperTable, (SHORT)wPrn, PI_SIZE, 0);
        LONG lResX = MIWord(pmi, MI_BASERES_X), lResY = MIWord(pmi, MI_BASERES_Y);
        ULONG_PTR uPrn = ZVGetPaperInfo(p->pPaperTable, (SHORT)wPrn, PI_PRINTABLE, (int)lResX);
        al[0] = (LONG)((uSize >> 16) & 0xFFFF);
        al[1] = (LONG)(uSize & 0xFFFF);
        // Width is in the high word and length in the low one. The printable area comes in dots
        // and is turned into 0.1 mm, 254 to the inch: 4724 dots at 600 per inch give 4724 * 254 /
        // 600 = 1999.
        al[2] = lResX > 0 ? (LONG)((uPrn >> 16) & 0xFFFF) * 254 / lResX : 0;
        al[3] = lResY > 0 ? (LONG)(uPrn & 0xFFFF) * 254 / lResY : 0;
        *pwId = (WORD)sForm;
    } else {
        if (bOutput) {
            if (!ZVGetFormMMSize(pfb, (WORD)sForm, &al[0], &al[1]))
                return FALSE;
        } else {
            // Windows defines these two fields in 0.1 mm, so they need no conversion.
            al[0] = pdm->dm.dmPaperWidth;
            al[1] = pdm->dm.dmPaperLength;
        }
        if (!FormArea(pfb, (WORD)sForm, al))
            return FALSE;
        *pwId = wPrn == 0 ? (WORD)ZV_PAPER_USER : wPrn;
    }
    // Negative values become 0 here; a plain cast would turn -1 into 65535.
    for (int i = 0; i < 4; i++)
        aw[i] = (WORD)(al[i] > 0 ? al[i] : 0);
    LPCWSTR pszName = ZVGetFormName(pfb, (WORD)sForm);
    *ppszName = pszName != NULL ? ZVUnicodeToMultiByte(pszName) : NULL;
    // On success the caller owns the name. The earlier FALSE returns leave the pointer as it was,
    // so it must be NULL beforehand, as GetFRMInfo makes it.
    return *ppszName != NULL;
}

} // namespace

// Path 0 gives 3 for colour copy 1 and 2 alike. Path 2 gives 2 for colour copy 2, while for colour
// copy 1 two graphics bits decide: 0x0020 alone gives 16, both bits give 0, and 0x0040 alone or
// neither gives 32. Other combinations give 0.
SHORT PrintPathCode(const DRIVEREXTRA &x)
{
    if (x.sColorCopy == 2)
        return x.sColorPrintPath == 0 ? 3 : x.sColorPrintPath == 2 ? 2 : 0;
    if (x.sColorCopy != 1)
        return 0;
    if (x.sColorPrintPath == 0)
        return 3;
    if (x.sColorPrintPath != 2)
        return 0;
    WORD g = x.wGraphicsFlags & 0x0060;
    return g == 0x0060 ? 0 : g == 0x0020 ? 16 : 32;
}

BOOL GetFRMInfo(PUIDATA p, FRMINFO *pf)
{
    memset(pf, 0, sizeof *pf);
    if (p == NULL || p->pDevmode == NULL || p->pFormBase == NULL)
        return FALSE;
    const DRIVERDEVMODE *pdm = p->pDevmode;
    const DRIVEREXTRA &x = pdm->ex;
    // Any other orientation value leaves the field at 0.
    if (pdm->dm.dmOrientation == DMORIENT_PORTRAIT || pdm->dm.dmOrientation == DMORIENT_LANDSCAPE)
        pf->sOrientation = pdm->dm.dmOrientation;
    WORD aw[4];
    if (!DescribePaper(p, pdm->dm.dmPaperSize, FALSE, aw, &pf->wPaperId, &pf->pszPaperName))
        return FALSE;
    pf->wWidth = aw[0];
    pf->wLength = aw[1];
    pf->wPrnWidth = aw[2];
    pf->wPrnLength = aw[3];
    // Kind 3 puts four pages on a sheet, kinds 1 and 2 put two. Without merging, or for another
    // kind, the field is 0.
    if (x.wLayout & LAYOUT_MERGE)
        pf->sPages = x.sMergeKind == 3 ? 4 : (x.sMergeKind == 1 || x.sMergeKind == 2) ? 2 : 0;
    LONG lZoom = x.wZoomX < x.wZoomY ? x.wZoomX : x.wZoomY;
    // The smaller zoom counts, held within 50 to 200: 80 and 120 give 80, 30 and 100 give 50.
    pf->sZoom = (SHORT)(lZoom < 50 ? 50 : lZoom > 200 ? 200 : lZoom);
    if (x.wLayout & LAYOUT_FIT) {
        if (!DescribePaper(p, x.sOutputPaper, TRUE, aw, &pf->wOutPaperId, &pf->pszOutPaperName)) {
            DeleteFRMInfo(pf);
            return FALSE;
        }
        pf->wOutWidth = aw[0];
        pf->wOutLength = aw[1];
        pf->wOutPrnWidth = aw[2];
        pf->wOutPrnLength = aw[3];
    } else {
        pf->wOutWidth = pf->wWidth;
        pf->wOutLength = pf->wLength;
        pf->wOutPrnWidth = pf->wPrnWidth;
        pf->wOutPrnLength = pf->wPrnLength;
        pf->wOutPaperId = pf->wPaperId;
        // The output name needs a block of its own although the text is the same, because
        // DeleteFRMInfo frees both pointers.
        size_t cb = strlen(pf->pszPaperName) + 1;
        pf->pszOutPaperName = (LPSTR)ZVMemAlloc(cb);
        if (pf->pszOutPaperName == NULL) {
            DeleteFRMInfo(pf);
            return FALSE;
        }
        memcpy(pf->pszOutPaperName, pf->pszPaperName, cb);
    }
    pf->sResolution = x.sResX;
    pf->sTwo = 2;
    // The record numbers colour the other way round from the device mode: 2 (colour) becomes 1 and
    // 1 (monochrome) becomes 2.
    pf->sColor = pdm->dm.dmColor == 2 ? 1 : pdm->dm.dmColor == 1 ? 2 : 0;
    pf->sFormMemory = x.sOverlayMemory;
    pf->sModelId = (SHORT)MIWord(p->pModelInfo, MI_MODELID);
    pf->sPrintPath = PrintPathCode(x);
    return TRUE;
}

void DeleteFRMInfo(FRMINFO *pf)
{
    if (pf == NULL)
        return;
    // Frees the two strings, not the record. Clearing the pointers keeps a second call from
    // freeing the same blocks again.
    ZVMemFree(pf->pszPaperName);
    ZVMemFree(pf->pszOutPaperName);
    pf->pszPaperName = NULL;
    pf->pszOutPaperName = NULL;
}

// TRUE means that the message is dealt with and *pResult holds the answer. FALSE leaves *pResult
// untouched.
BOOL DecorPageOwn(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p, INT_PTR *pResult)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        InitGroups(hDlg, p);
        RedrawSummary(hDlg);
        p->wRefreshBits &= ~REFRESH_DECOR;
        return FALSE;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDC_STAMP: OnStpmarkCheck(hDlg, p); break;
        case IDC_STAMPSET: OnPushStpmarkButton(hDlg, p); break;
        case IDC_HEADER: OnHeaderCheck(hDlg, p); break;
        case IDC_HEADERSET: OnPushHeaderButton(hDlg, p); break;
        case IDC_FORM: OnFormCheck(hDlg, p); break;
        case IDC_FORMSET: OnPushOverlayButton(hDlg, p); break;
        default: return FALSE;
        }
        *pResult = TRUE;
        return TRUE;
    case WM_NOTIFY: {
        UINT uCode = ZVNotifyCode(lParam);
        // The page is rebuilt on activation only if its bit was set since it was last filled.
        if (uCode == PSN_SETACTIVE && (p->wRefreshBits & REFRESH_DECOR)) {
            InitGroups(hDlg, p);
            p->wRefreshBits &= ~REFRESH_DECOR;
        } else if (uCode == PSN_APPLY && !OnDecorApply(hDlg, p)) {
            *pResult = PSNRET_INVALID_NOCHANGEPAGE;
            // The result just set makes the sheet refuse the apply and stay on this page.
            return TRUE;
        }
        return FALSE;
    }
    }
    (void)lParam;
    return FALSE;
}
