// The basic page's rules for paper source, paper kind and output tray: the
// two rules that keep kind, source and tray consistent, and the change
// handlers of the source, kind and output tray lists. The handlers change the
// record's device mode, tell the user, and answer which controls the page
// must rebuild from the device mode.
#include "page_helpers.h"
#include "papertable.h"
#include "settings.h"
#include "paper_rules.h"

#define CAPTION_PAGE  9000
#define CAPTION_PAPER 9500

#define MI78_LONGPAPER 0x10 // byte 78: long papers are allowed

#define RES_LONGPAPER 300 // the only resolution of a long paper

#define FONTF_BOOKLETOFF 0x0004 // font switch set again when booklet goes off

int ZVRulesMessage(HWND hwnd, PUIDATA pData, UINT uCaption, UINT uText, UINT uStyle)
{
    return ThrowMessage(hwnd, pData, pData->dwLangFlag == 0, uCaption, uText, uStyle);
}

void ZVRulesWarn(HWND hwnd, PUIDATA pData, UINT uCaption, UINT uText)
{
    ZVRulesMessage(hwnd, pData, uCaption, uText, MB_OK | MB_ICONEXCLAMATION);
}

// A yes/no question; only yes proceeds (a box that cannot be shown is a no).
BOOL ZVRulesAsk(HWND hwnd, PUIDATA pData, UINT uCaption, UINT uText)
{
    return ZVRulesMessage(hwnd, pData, uCaption, uText, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

// The row of a kind code in the basic page's paper kind table, NULL when the
// model offers no kinds or does not list the code.
static PCMODELINFO FindKindRow(PCMODELINFO pmi, WORD wCode)
{
    if ((MIByte(pmi, MI_CAPS84) & MI84_PAGEKINDS) == 0 || MIWord(pmi, MI_KINDTBL_OFF) == 0)
        return NULL;
    PCMODELINFO pRows = MITable(pmi, MI_KINDTBL_OFF);
    WORD cRows = MIWord(pmi, MI_KINDTBL_COUNT);
    for (WORD i = 0; i < cRows; i++)
        if (MIWord(pRows, (size_t)i * MI_KINDTBL_ROW + 2) == wCode)
            return pRows + (size_t)i * MI_KINDTBL_ROW;
    return NULL;
}

int ZVGetPaperKindTblFlag(PCMODELINFO pmi, WORD wCode, PWORD pwFlags)
{
    PCMODELINFO pRow = pmi ? FindKindRow(pmi, wCode) : NULL;
    if (pRow == NULL)
        return 0;
    if (pwFlags)
        *pwFlags = MIWord(pRow, 0);
    return 1;
}

static BOOL IsCodeIn(WORD wCode, const char *pszCodes)
{
    for (; *pszCodes; pszCodes++)
        if (wCode == (WORD)(unsigned char)*pszCodes)
            return TRUE;
    return FALSE;
}

// Kinds that need the multi-purpose source unless their row allows any source.
static BOOL IsMultiPurposeKind(PCMODELINFO pmi, WORD wCode)
{
    WORD wFlags = 0;
    if (!IsCodeIn(wCode, "3:VW"))
        return FALSE;
    return !ZVGetPaperKindTblFlag(pmi, wCode, &wFlags) || (wFlags & PKF_ANYSOURCE) == 0;
}

// TRUE when the first standard output tray group holds exactly one tray.
static BOOL HasOneStandardTray(PCMODELINFO pmi)
{
    return MIWord(pmi, MI_DEST1_COUNT) > 0 && MIWord(pmi, MI_DEST1_OFF) != 0 &&
           MIWord(MITable(pmi, MI_DEST1_OFF), 4) == 1;
}

// A paper longer than the model's normal maximum: only the user-defined size
// and registered papers count, and only on models that allow long paper.
BOOL ZVRulesIsLongPaper(PUIDATA pData, const DRIVERDEVMODE *pdm)
{
    PCMODELINFO pmi = pData->pModelInfo;
    if ((MIByte(pmi, MI_CAPS78) & MI78_LONGPAPER) == 0 || MIWord(pmi, MI_LIMITS_OFF) == 0)
        return FALSE;
    SHORT sForm = (pdm->ex.wLayout & LAYOUT_FIT) ? pdm->ex.sOutputPaper : pdm->dm.dmPaperSize;
    LONG lLength = 0;
    if (sForm == ZV_PAPER_USER) {
        lLength = pdm->ex.wUserLength;
        if (pdm->ex.sUserUnit == 0)
            lLength = (lLength * 254 + 50) / 100;
    } else if ((WORD)sForm >= 1000) {
        if (!ZVGetFormMMSize(pData->pFormBase, (WORD)sForm, NULL, &lLength))
            return FALSE;
    } else {
        return FALSE;
    }
    // The limit is kept in dots of the base resolution.
    LONG lRes = MIWord(pmi, MI_BASERES_Y);
    if (lRes == 0)
        return FALSE;
    LONG lMax = (LONG)MIWord(MITable(pmi, MI_LIMITS_OFF), 6) * 254 / lRes;
    return lLength > lMax;
}

BOOL ZVRulesLongPaperMisfed(PUIDATA pData, const DRIVERDEVMODE *pdm)
{
    return ZVRulesIsLongPaper(pData, pdm) &&
           (pdm->dm.dmDefaultSource != SOURCE_MULTIPURPOSE || pdm->ex.sResCopyX != RES_LONGPAPER ||
            pdm->ex.sResCopyY != RES_LONGPAPER);
}

// The item data of a combo box's selection, -1 when it has none (or the
// control is gone).
static LONG_PTR GetComboSelData(HWND hDlg, int iId)
{
    HWND hCombo = GetDlgItem(hDlg, iId);
    if (hCombo == NULL)
        return -1;
    LRESULT i = SendMessageW(hCombo, CB_GETCURSEL, 0, 0);
    if (i < 0)
        return -1;
    return (LONG_PTR)SendMessageW(hCombo, CB_GETITEMDATA, (WPARAM)i, 0);
}

void ZVRulesSelectComboData(HWND hDlg, int iId, LONG_PTR data)
{
    HWND hCombo = GetDlgItem(hDlg, iId);
    if (hCombo == NULL)
        return;
    LRESULT n = SendMessageW(hCombo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; i++) {
        if ((LONG_PTR)SendMessageW(hCombo, CB_GETITEMDATA, (WPARAM)i, 0) == data) {
            SendMessageW(hCombo, CB_SETCURSEL, (WPARAM)i, 0);
            return;
        }
    }
}

static WORD GetSelectedKindCode(HWND hDlg)
{
    LONG_PTR code = GetComboSelData(hDlg, IDC_BASE_KIND);
    return code < 0 ? 0 : (WORD)code;
}

// Writes the kind value and paper type of a code's row; FALSE without a row.
BOOL ZVRulesSetPaperKind(PUIDATA pData, WORD wCode)
{
    PCMODELINFO pRow = FindKindRow(pData->pModelInfo, wCode);
    if (pRow == NULL)
        return FALSE;
    pData->pDevmode->ex.sPaperKind = MIShort(pRow, 4);
    pData->pDevmode->ex.sPaperType = MIShort(pRow, 6);
    return TRUE;
}

// What the paper kind rules look at: the model, the device mode and the
// paper source it holds now.
struct RULEPAPER
{
    PCMODELINFO pmi;
    PDRIVERDEVMODE pdm;
    SHORT sSource;
};

// FALSE when the record lacks the model or the device mode.
static BOOL GetRulePaper(PUIDATA pData, RULEPAPER *pr)
{
    if (pData == NULL || pData->pModelInfo == NULL || pData->pDevmode == NULL)
        return FALSE;
    pr->pmi = pData->pModelInfo;
    pr->pdm = pData->pDevmode;
    pr->sSource = pr->pdm->dm.dmDefaultSource;
    return TRUE;
}

int ZVCheck_OutputTray(HWND hwnd, PUIDATA pData, WORD wCode)
{
    RULEPAPER r;
    if (!GetRulePaper(pData, &r))
        return 0;
    if (IsMultiPurposeKind(r.pmi, wCode)) {
        if (r.sSource == SOURCE_MULTIPURPOSE)
            return 0;
        ZVRulesWarn(hwnd, pData, CAPTION_PAPER, HasOneStandardTray(r.pmi) ? 9062 : 9060);
        r.pdm->dm.dmDefaultSource = SOURCE_MULTIPURPOSE;
        return 2;
    }
    WORD wNewCode = 0;
    if (IsCodeIn(wCode, "3:VWQRTUX")) {
        if (r.sSource != SOURCE_SPECIAL)
            wNewCode = 'P';
    } else if (IsCodeIn(wCode, "9;")) {
        if (r.sSource == SOURCE_MULTIPURPOSE)
            return 0;
        ZVRulesWarn(hwnd, pData, CAPTION_PAPER, 9062);
        r.pdm->dm.dmDefaultSource = SOURCE_MULTIPURPOSE;
        return 2;
    } else if (wCode == 'P' && r.sSource == SOURCE_SPECIAL) {
        wNewCode = 'Q';
    }
    // A kind the model does not list cannot be chosen: nothing changes.
    if (wNewCode == 0 || !ZVRulesSetPaperKind(pData, wNewCode))
        return 0;
    return 1;
}

int ZVCheck_PaperKindType(HWND hwnd, PUIDATA pData, WORD wCode)
{
    RULEPAPER r;
    if (!GetRulePaper(pData, &r))
        return 0;
    if (IsMultiPurposeKind(r.pmi, wCode)) {
        // With a single standard tray only the source matters: the model has
        // no face-up tray 301 to move the output to.
        BOOL bOneTray = HasOneStandardTray(r.pmi);
        if (bOneTray ? r.sSource == SOURCE_MULTIPURPOSE
                     : (r.sSource == SOURCE_MULTIPURPOSE && r.pdm->ex.sOutputTray == TRAY_FACEUP))
            return 0;
        if (!ZVRulesAsk(hwnd, pData, CAPTION_PAGE, bOneTray ? 9061 : 9059))
            return 2;
        if (!bOneTray)
            r.pdm->ex.sOutputTray = TRAY_FACEUP;
        r.pdm->dm.dmDefaultSource = SOURCE_MULTIPURPOSE;
        return 1;
    }
    if (IsCodeIn(wCode, "3:VWQRTUX")) {
        if (r.sSource == SOURCE_SPECIAL || ZVRulesIsLongPaper(pData, r.pdm))
            return 0;
        r.pdm->dm.dmDefaultSource = SOURCE_SPECIAL;
        return 1;
    }
    if (IsCodeIn(wCode, "9;")) {
        if (r.sSource == SOURCE_MULTIPURPOSE)
            return 0;
        if (!ZVRulesAsk(hwnd, pData, CAPTION_PAGE, 9061))
            return 2;
        r.pdm->dm.dmDefaultSource = SOURCE_MULTIPURPOSE;
        return 1;
    }
    return 0;
}

WORD ZVCheckLongPaper(HWND hwnd, PUIDATA pData)
{
    if (pData == NULL || pData->pModelInfo == NULL || pData->pDevmode == NULL)
        return 0;
    if (ZVRulesIsLongPaper(pData, pData->pDevmode))
        return 0;
    if (ZVCheck_PaperKindType(hwnd, pData, GetSelectedKindCode(hwnd)) == 1)
        return REBUILD_TRAY | REBUILD_DESTTRAY;
    return 0;
}

// The item data chosen in a combo of the basic page; FALSE when the record
// lacks the model or the device mode, or nothing is chosen.
static BOOL GetChosenData(HWND hDlg, PUIDATA pData, int iId, LONG_PTR *plValue)
{
    if (pData == NULL || pData->pModelInfo == NULL || pData->pDevmode == NULL)
        return FALSE;
    *plValue = GetComboSelData(hDlg, iId);
    return *plValue >= 0;
}

WORD OnTrayComboChange(HWND hDlg, PUIDATA pData)
{
    LONG_PTR source;
    if (!GetChosenData(hDlg, pData, IDC_BASE_TRAY, &source))
        return 0;
    PDRIVERDEVMODE pdm = pData->pDevmode;
    SHORT sOld = pdm->dm.dmDefaultSource;
    pdm->dm.dmDefaultSource = (SHORT)source;
    if (ZVRulesLongPaperMisfed(pData, pdm)) {
        ZVRulesWarn(hDlg, pData, CAPTION_PAPER, 9503);
        pdm->dm.dmDefaultSource = sOld;
        return REBUILD_TRAY;
    }
    switch (ZVCheck_OutputTray(hDlg, pData, GetSelectedKindCode(hDlg))) {
    case 1: return REBUILD_KIND | REBUILD_PREVIEW;
    case 2: return REBUILD_TRAY | REBUILD_PREVIEW;
    default: return REBUILD_PREVIEW;
    }
}

// Duplex off; a booklet (which needs duplex) goes off with it.
void ZVRulesDuplexOff(PUIDATA pData)
{
    PDRIVERDEVMODE pdm = pData->pDevmode;
    BOOL bBooklet = (pdm->ex.wLayout & LAYOUT_MERGE) && (pdm->ex.wLayout & LAYOUT_DUPLEX) &&
                    pdm->ex.sMergeKind == 2;
    pdm->ex.wLayout &= (WORD)~LAYOUT_DUPLEX;
    pdm->dm.dmDuplex = DMDUP_SIMPLEX;
    if (bBooklet) {
        pdm->ex.wLayout &= (WORD)~LAYOUT_MERGE;
        pdm->ex.sMergeKind = 1;
        pdm->ex.wFontFlags |= FONTF_BOOKLETOFF;
    }
    pData->wRefreshBits |= UIREFRESH_LAYOUT;
}

WORD OnPaperKindComboChange(HWND hDlg, PUIDATA pData)
{
    if (pData == NULL || pData->pModelInfo == NULL || pData->pDevmode == NULL)
        return 0;
    PDRIVERDEVMODE pdm = pData->pDevmode;
    WORD wCode = GetSelectedKindCode(hDlg);
    SHORT sOldKind = pdm->ex.sPaperKind, sOldType = pdm->ex.sPaperType;
    if (!ZVRulesSetPaperKind(pData, wCode))
        return 0;
    if ((pdm->ex.wLayout & LAYOUT_DUPLEX) &&
        (ZVWarningCheck(pData, pdm, 8) || ZVWarningCheck(pData, pdm, 9))) {
        if (!ZVRulesAsk(hDlg, pData, CAPTION_PAGE, 9038)) {
            pdm->ex.sPaperKind = sOldKind;
            pdm->ex.sPaperType = sOldType;
            return REBUILD_KIND;
        }
        ZVRulesDuplexOff(pData);
    }
    WORD wRebuild = REBUILD_PREVIEW | REBUILD_KIND;
    switch (ZVCheck_PaperKindType(hDlg, pData, wCode)) {
    case 1: wRebuild |= REBUILD_TRAY | REBUILD_DESTTRAY; break;
    case 2:
        pdm->ex.sPaperKind = sOldKind;
        pdm->ex.sPaperType = sOldType;
        break;
    default: break;
    }
    return wRebuild;
}

WORD OnDestTrayChange(HWND hDlg, PUIDATA pData)
{
    LONG_PTR tray;
    if (!GetChosenData(hDlg, pData, IDC_BASE_DESTTRAY, &tray))
        return 0;
    PDRIVERDEVMODE pdm = pData->pDevmode;
    SHORT sTray = (SHORT)tray, sOld = pdm->ex.sOutputTray;
    pdm->ex.sOutputTray = sTray;
    WORD wRebuild = REBUILD_PREVIEW;
    // Only the staple tray staples.
    if (sTray != TRAY_STAPLE && (pdm->ex.wPaperFlags & PAPERF_STAPLE)) {
        ZVRulesWarn(hDlg, pData, CAPTION_PAPER, 9510);
        pdm->ex.wPaperFlags &= (WORD)~PAPERF_STAPLE;
        pData->wRefreshBits |= UIREFRESH_LAYOUT;
    }
    BOOL bStandard = sTray == TRAY_STANDARD || sTray == TRAY_FACEUP || sTray == TRAY_STAPLE;
    if (!bStandard && (ZVWarningCheck(pData, pdm, 3) || ZVWarningCheck(pData, pdm, 2))) {
        ZVRulesWarn(hDlg, pData, CAPTION_PAGE, 9033);
        pdm->ex.sOutputTray = TRAY_STANDARD;
        ZVRulesSelectComboData(hDlg, IDC_BASE_DESTTRAY, TRAY_STANDARD);
        return wRebuild | REBUILD_SHIFT;
    }
    if ((!bStandard && sTray != TRAY_SHIFT && ZVWarningCheck(pData, pdm, 1)) ||
        (sTray == TRAY_STAPLE && ZVWarningCheck(pData, pdm, 10))) {
        ZVRulesWarn(hDlg, pData, CAPTION_PAGE, 9027);
        pdm->ex.sOutputTray = sOld;
        ZVRulesSelectComboData(hDlg, IDC_BASE_DESTTRAY, sOld);
        return wRebuild;
    }
    if (sTray == OUTTRAY_MAILBOX) {
        int iLast = ZVGetMailboxRange(pData->pModelInfo, pData->pDevProp, TRUE);
        if (iLast > 0 && pdm->dm.dmCopies > iLast) {
            if (iLast == 5)
                ZVRulesWarn(hDlg, pData, CAPTION_PAGE, 9042);
            else if (iLast == 10)
                ZVRulesWarn(hDlg, pData, CAPTION_PAGE, 9024);
            pdm->dm.dmCopies = (SHORT)iLast;
            SetDlgItemInt(hDlg, IDC_BASE_COPIES, (UINT)iLast, FALSE);
        }
    }
    if (sTray != TRAY_STANDARD && sTray != TRAY_STAPLE && sTray != TRAY_SHIFT &&
        (pdm->ex.wPaperFlags & PAPERF_SHIFT)) {
        pdm->ex.wPaperFlags &= (WORD)~PAPERF_SHIFT;
        ZVRulesWarn(hDlg, pData, CAPTION_PAGE, 9029);
    }
    return wRebuild | REBUILD_SHIFT | REBUILD_COLLATE;
}
