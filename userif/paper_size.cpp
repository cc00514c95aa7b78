// The basic page's paper size rules: the check made when the page opens and
// the paper size list's change handler. Both work on working copies of the
// device mode and the form base and commit or discard them at the end.
#include <cstring>

#include "frame.h"
#include "papertable.h"
#include "settings.h"
#include "paper_rules.h"

#define CAPTION_PAGE  9000
#define CAPTION_PAPER 9500

#define FBF_NOPRINT 0x0001 // the printer cannot print the paper itself

#define USERSIZE_TEMPLATE 1207 // the user-defined size dialog (+1000 in the second language)
#define USERSIZE_MARGIN   50   // printable area margin of a user size, 0.1 mm

#define PAPER_USERFIRST 1000

// Puts working copies of the device mode and the form base in place of the
// record's own, which are kept as the saved pair. FALSE (nothing changed)
// when a copy cannot be made.
static BOOL BackupPaperData(PUIDATA pData)
{
    return BackupPrivateData(pData, NULL, NULL);
}

// Ends the backup: accepted, the working copies are written over the saved
// ones; in both cases the saved pair becomes current again and the copies
// are freed.
static void RestorePaperData(PUIDATA pData, BOOL bAccept)
{
    RestorePrivateData(pData, NULL, NULL, bAccept);
}

static int RunAutoFitPage(HWND hDlg, PUIDATA pData, const PAPERDIALOGS *pDialogs, BOOL bMayCancel)
{
    if (pDialogs == NULL || pDialogs->pfnAutoFitPage == NULL)
        return 0;
    return pDialogs->pfnAutoFitPage(hDlg, pData, bMayCancel);
}

WORD CheckFormSize(HWND hDlg, PUIDATA pData, const PAPERDIALOGS *pDialogs)
{
    if (pData == NULL || pData->pModelInfo == NULL || !BackupPaperData(pData))
        return 0;
    PDRIVERDEVMODE pdm = pData->pDevmode;
    if ((pdm->ex.wLayout & (LAYOUT_FIT | LAYOUT_ZOOM)) == 0) {
        const FORMBASEENTRY *pe = ZVFindFormEntry(pData->pFormBase, (WORD)pdm->dm.dmPaperSize);
        if (pe != NULL && (pe->wFlags & FBF_NOPRINT))
            RunAutoFitPage(hDlg, pData, pDialogs, FALSE);
        else
            pdm->ex.sOutputPaper = pdm->dm.dmPaperSize;
    }
    RestorePaperData(pData, TRUE);
    return REBUILD_FORMSIZE | REBUILD_PREVIEW;
}

static BOOL IsUserForm(SHORT sForm)
{
    return sForm == ZV_PAPER_USER || (WORD)sForm >= PAPER_USERFIRST;
}

// The first tray of the output tray list becomes the job's tray.
static void ChooseStandardTray(HWND hDlg, PUIDATA pData)
{
    pData->pDevmode->ex.sOutputTray = TRAY_STANDARD;
    ZVRulesSelectComboData(hDlg, IDC_BASE_DESTTRAY, TRAY_STANDARD);
}

// The option tray question of a paper change: 9032 for the mailbox tray,
// 9031 for the other option trays (bAllOptionTrays) or only for trays 302,
// 304 and 305. FALSE when the user refused.
static BOOL AskOptionTray(HWND hDlg, PUIDATA pData, BOOL bAllOptionTrays, WORD *pwRebuild)
{
    PDRIVERDEVMODE pdm = pData->pDevmode;
    SHORT sTray = pdm->ex.sOutputTray;
    UINT uText = 0;
    if (ZVWarningCheck(pData, pdm, 1)) {
        if (sTray == OUTTRAY_MAILBOX)
            uText = 9032;
        else if (bAllOptionTrays ? (sTray != TRAY_STANDARD && sTray != TRAY_FACEUP &&
                                    sTray != TRAY_STAPLE && sTray != TRAY_SHIFT)
                                 : (sTray == 302 || sTray == 304 || sTray == 305))
            uText = 9031;
    }
    if (uText != 0) {
        if (!ZVRulesAsk(hDlg, pData, CAPTION_PAGE, uText))
            return FALSE;
        ChooseStandardTray(hDlg, pData);
        *pwRebuild |= REBUILD_SHIFT;
    }
    if (sTray == TRAY_STAPLE && pdm->ex.sOutputTray == TRAY_STAPLE &&
        ZVWarningCheck(pData, pdm, 10)) {
        if (!ZVRulesAsk(hDlg, pData, CAPTION_PAGE, 9031))
            return FALSE;
        ChooseStandardTray(hDlg, pData);
        *pwRebuild |= REBUILD_SHIFT;
    }
    if ((pdm->ex.wPaperFlags & PAPERF_SHIFT) && ZVWarningCheck(pData, pdm, 4)) {
        ZVRulesWarn(hDlg, pData, CAPTION_PAGE, 9040);
        pdm->ex.wPaperFlags &= (WORD)~PAPERF_SHIFT;
        *pwRebuild |= REBUILD_SHIFT;
    }
    return TRUE;
}

// The last form base entry takes the user size of the device mode, in 0.1 mm,
// with its printable area and the unit it was entered in.
static void PutUserSizeEntry(PUIDATA pData)
{
    PFORMBASE pfb = pData->pFormBase;
    const DRIVERDEVMODE *pdm = pData->pDevmode;
    if (pfb->cEntries == 0)
        return;
    FORMBASEENTRY *pe = &pfb->aEntry[pfb->cEntries - 1];
    LONG lWidth = pdm->ex.wUserWidth, lLength = pdm->ex.wUserLength;
    if (pdm->ex.sUserUnit == 0) {
        lWidth = (lWidth * 254 + 50) / 100;
        lLength = (lLength * 254 + 50) / 100;
    }
    pe->lWidth = lWidth;
    pe->lLength = lLength;
    pe->lLeft = USERSIZE_MARGIN;
    pe->lTop = USERSIZE_MARGIN;
    pe->lRight = lWidth - USERSIZE_MARGIN;
    pe->lBottom = lLength - USERSIZE_MARGIN;
    pe->wFlags &= (WORD) ~(FBF_USER_MM | FBF_USER_INCH);
    pe->wFlags |= pdm->ex.sUserUnit == 1 ? FBF_USER_MM : FBF_USER_INCH;
}

// The user-defined size dialog on the working copies; TRUE when it ended OK.
static BOOL RunUserSizeDialog(HWND hDlg, PUIDATA pData, const PAPERDIALOGS *pDialogs)
{
    if (pDialogs == NULL || pDialogs->pfnFreeDlg == NULL)
        return FALSE;
    WORD wTemplate = (WORD)(USERSIZE_TEMPLATE + (pData->dwLangFlag ? 0 : 1000));
    return DialogBoxParamW((HINSTANCE)pData->hUIResource, MAKEINTRESOURCEW(wTemplate), hDlg,
                           pDialogs->pfnFreeDlg, (LPARAM)pData) == IDOK;
}

// dmFormName from the chosen item's text; the user-defined size's item
// carries a "..." suffix that the name does not.
static void SetFormName(HWND hCombo, int iItem, PDRIVERDEVMODE pdm, BOOL bUser)
{
    WCHAR szText[64];
    LRESULT cch = SendMessageW(hCombo, CB_GETLBTEXTLEN, (WPARAM)iItem, 0);
    if (cch < 0 || cch >= (LRESULT)(sizeof szText / sizeof szText[0]))
        return;
    SendMessageW(hCombo, CB_GETLBTEXT, (WPARAM)iItem, (LPARAM)szText);
    if (bUser && cch >= 3 && szText[cch - 1] == u'.' && szText[cch - 2] == u'.' &&
        szText[cch - 3] == u'.')
        szText[cch - 3] = 0;
    memset(pdm->dm.dmFormName, 0, sizeof pdm->dm.dmFormName);
    for (int i = 0; i < 31 && szText[i]; i++)
        pdm->dm.dmFormName[i] = szText[i];
}

// The paper's size fields, and for fit-to-page off the output paper with its
// user size (0.01 inch unless the entry was entered in 0.1 mm).
static WORD ApplyPaperSize(HWND hDlg, PUIDATA pData, const PAPERDIALOGS *pDialogs)
{
    PDRIVERDEVMODE pdm = pData->pDevmode;
    SHORT sForm = pdm->dm.dmPaperSize;
    const FORMBASEENTRY *pe = ZVFindFormEntry(pData->pFormBase, (WORD)sForm);
    if (pe == NULL)
        return 0;
    if ((pdm->ex.wLayout & LAYOUT_FIT) == 0 && (pe->wFlags & FBF_NOPRINT)) {
        RunAutoFitPage(hDlg, pData, pDialogs, TRUE);
        return REBUILD_FORMSIZE;
    }
    pdm->dm.dmPaperWidth = (SHORT)pe->lWidth;
    pdm->dm.dmPaperLength = (SHORT)pe->lLength;
    if (IsUserForm(sForm))
        pdm->dm.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    else
        pdm->dm.dmFields &= ~(DWORD)(DM_PAPERLENGTH | DM_PAPERWIDTH);
    if ((pdm->ex.wLayout & LAYOUT_FIT) == 0) {
        pdm->ex.sOutputPaper = sForm;
        if (IsUserForm(sForm)) {
            if (pe->wFlags & FBF_USER_MM) {
                pdm->ex.sUserUnit2 = 1;
                pdm->ex.wUserWidth2 = (WORD)pe->lWidth;
                pdm->ex.wUserLength2 = (WORD)pe->lLength;
            } else {
                pdm->ex.sUserUnit2 = 0;
                pdm->ex.wUserWidth2 = (WORD)((pe->lWidth * 100 + 127) / 254);
                pdm->ex.wUserLength2 = (WORD)((pe->lLength * 100 + 127) / 254);
            }
        }
    }
    return REBUILD_FORMSIZE;
}

WORD OnFormSizeComboChange(HWND hDlg, PUIDATA pData, const PAPERDIALOGS *pDialogs)
{
    if (pData == NULL || pData->pModelInfo == NULL)
        return 0;
    HWND hCombo = GetDlgItem(hDlg, IDC_BASE_FORMSIZE);
    LRESULT iItem = hCombo ? SendMessageW(hCombo, CB_GETCURSEL, 0, 0) : CB_ERR;
    LRESULT cItems = hCombo ? SendMessageW(hCombo, CB_GETCOUNT, 0, 0) : 0;
    if (iItem < 0 || cItems <= 0 || !BackupPaperData(pData))
        return 0;
    PDRIVERDEVMODE pdm = pData->pDevmode;
    WORD wRebuild = REBUILD_PREVIEW;
    BOOL bUser = iItem == cItems - 1;

    // The user-defined size: the checks for it, then its dialog.
    if (bUser) {
        SHORT sOld = pdm->dm.dmPaperSize;
        pdm->dm.dmPaperSize = ZV_PAPER_USER;
        if (!AskOptionTray(hDlg, pData, FALSE, &wRebuild))
            goto Discard;
        if ((pdm->ex.wLayout & LAYOUT_DUPLEX) && ZVWarningCheck(pData, pdm, 7)) {
            if (!ZVRulesAsk(hDlg, pData, CAPTION_PAPER, 9504))
                goto Discard;
            ZVRulesDuplexOff(pData);
            wRebuild |= REBUILD_FORMSIZE;
        }
        if ((pdm->ex.wPaperFlags & PAPERF_STAPLE) && ZVWarningCheck(pData, pdm, 10)) {
            if (!ZVRulesAsk(hDlg, pData, CAPTION_PAGE, 9048)) {
                // The paper stays; what was accepted so far is kept.
                pdm->dm.dmPaperSize = sOld;
                RestorePaperData(pData, TRUE);
                return wRebuild | REBUILD_FORMSIZE;
            }
            pdm->ex.wPaperFlags &= (WORD)~PAPERF_STAPLE;
            pData->wRefreshBits |= UIREFRESH_LAYOUT;
            wRebuild |= REBUILD_FORMSIZE;
        }
        pdm->dm.dmPaperSize = sOld;
        if (!RunUserSizeDialog(hDlg, pData, pDialogs)) {
            // Cancelled: the paper stays, the accepted tray and shift changes
            // are kept.
            pdm->dm.dmPaperSize = sOld;
            RestorePaperData(pData, TRUE);
            return wRebuild | REBUILD_FORMSIZE;
        }
        PutUserSizeEntry(pData);
        wRebuild |= REBUILD_FORMSIZE;
    }

    pdm->dm.dmPaperSize =
        bUser ? ZV_PAPER_USER : (SHORT)SendMessageW(hCombo, CB_GETITEMDATA, (WPARAM)iItem, 0);
    if (!bUser) {
        if (!AskOptionTray(hDlg, pData, TRUE, &wRebuild))
            goto Discard;
        if ((pdm->ex.wPaperFlags & PAPERF_STAPLE) && ZVWarningCheck(pData, pdm, 10)) {
            if (!ZVRulesAsk(hDlg, pData, CAPTION_PAGE, 9048))
                goto Discard;
            pdm->ex.wPaperFlags &= (WORD)~PAPERF_STAPLE;
            pData->wRefreshBits |= UIREFRESH_LAYOUT;
        }
    }
    if (ZVStapleWarningCheck(hDlg, pData, pdm)) {
        if (!ZVRulesAsk(hDlg, pData, CAPTION_PAGE, 9049))
            goto Discard;
        pdm->ex.sStaplePos = 0;
        pData->wRefreshBits |= UIREFRESH_LAYOUT;
    }
    SetFormName(hCombo, (int)iItem, pdm, bUser);
    wRebuild |= ApplyPaperSize(hDlg, pData, pDialogs);
    if ((pdm->ex.wLayout & LAYOUT_ZOOM) == 0) {
        WORD awRatios[2];
        if (ZVGetZoomRatio(pData->pFormBase, (WORD)pdm->ex.sOutputPaper, (WORD)pdm->dm.dmPaperSize,
                           awRatios)) {
            pdm->ex.wZoomX = awRatios[0];
            pdm->ex.wZoomY = awRatios[1];
        }
    }

    // The questions that decide whether the change is kept.
    {
        BOOL bLong = ZVRulesLongPaperMisfed(pData, pdm);
        BOOL bDuplex = (pdm->ex.wLayout & LAYOUT_DUPLEX) && ZVWarningCheck(pData, pdm, 7);
        if (bLong && !ZVRulesAsk(hDlg, pData, CAPTION_PAPER, 9502))
            goto Discard;
        if (bDuplex && !ZVRulesAsk(hDlg, pData, CAPTION_PAPER, 9504))
            goto Discard;
        RestorePaperData(pData, TRUE);
        pdm = pData->pDevmode;
        if (bLong) {
            pdm->dm.dmPrintQuality = 300;
            pdm->ex.sResX = pdm->ex.sResY = 300;
            pdm->ex.sResCopyX = pdm->ex.sResCopyY = 300;
            pdm->dm.dmDefaultSource = SOURCE_MULTIPURPOSE;
            ZVCheck_OutputTray(hDlg, pData, 'Q');
            wRebuild |= REBUILD_RES | REBUILD_KIND | REBUILD_TRAY;
        }
        if (bDuplex)
            ZVRulesDuplexOff(pData);
        pData->wRefreshBits |= UIREFRESH_LAYOUT;
        return wRebuild;
    }

Discard:
    RestorePaperData(pData, FALSE);
    return wRebuild | REBUILD_FORMSIZE;
}
