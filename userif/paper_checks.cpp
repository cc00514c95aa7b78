// Paper compatibility checks: may the job's paper, paper kind and paper type
// go with the output trays, shift printing, duplex printing and stapling of
// the model? They only answer; the pages tell the user and change settings.
#include "papertable.h"
#include "settings.h"
#include "paper_rules.h"

#define PAPER_USERFIRST 1000 // registered user papers start here

// The printer paper id of the paper the job is printed on: the output paper
// with fit to output paper, else the document's paper.
static WORD GetCheckedPaper(PUIDATA pData, const DRIVERDEVMODE *pdm)
{
    SHORT sForm = (pdm->ex.wLayout & LAYOUT_FIT) ? pdm->ex.sOutputPaper : pdm->dm.dmPaperSize;
    return ZVGetPrnFormId(pData->pFormBase, (WORD)sForm);
}

static WORD GetOutputClass(PUIDATA pData)
{
    return MIWord(pData->pModelInfo, MI_OUTPUT_CLASS);
}

static BOOL IsPaperIn(WORD wPaper, const WORD *pw, int cw)
{
    for (int i = 0; i < cw; i++)
        if (pw[i] == wPaper)
            return TRUE;
    return FALSE;
}

static BOOL IsUserPaper(WORD wPaper)
{
    return wPaper == ZV_PAPER_USER || wPaper >= PAPER_USERFIRST;
}

// Check 1: the paper cannot go to the model's option output trays.
static int _MultibinPaperSize(PUIDATA pData, const DRIVERDEVMODE *pdm)
{
    static const WORD awClass14[] = {20, 27, 28, 37};
    static const WORD awClass2[] = {6, 7, 11, 20, 27, 28, 37, 515};
    static const WORD awClass3[] = {6, 11, 20, 27, 28, 31, 37};
    static const WORD awClass5[] = {1, 9, 527};
    WORD wPaper = GetCheckedPaper(pData, pdm);
    BOOL bCommon = IsUserPaper(wPaper) || (wPaper >= 521 && wPaper <= 526);
    switch (GetOutputClass(pData)) {
    case 1:
    case 4: return bCommon || IsPaperIn(wPaper, awClass14, 4);
    case 2: return bCommon || IsPaperIn(wPaper, awClass2, 8);
    case 3: return bCommon || IsPaperIn(wPaper, awClass3, 7);
    case 5: return !IsPaperIn(wPaper, awClass5, 3);
    default: return 0;
    }
}

// Checks 2, 8 and 11: kinds 6 and 7 go to no option output tray.
static int _MultibinPaperKind(PUIDATA pData, const DRIVERDEVMODE *pdm)
{
    WORD wClass = GetOutputClass(pData);
    return wClass >= 1 && wClass <= 5 && (pdm->ex.sPaperKind == 6 || pdm->ex.sPaperKind == 7);
}

// Checks 3 and 12: paper types 2..4 cannot be stapled.
static int _StaplePaperType(PUIDATA pData, const DRIVERDEVMODE *pdm)
{
    WORD wClass = GetOutputClass(pData);
    SHORT sType = pdm->ex.sPaperType;
    return (wClass == 2 || wClass == 3) && sType >= 2 && sType <= 4;
}

// Check 4: user sizes and paper 525 cannot be shifted.
static int _ShiftPaperSize(PUIDATA pData, const DRIVERDEVMODE *pdm)
{
    WORD wClass = GetOutputClass(pData);
    WORD wPaper = GetCheckedPaper(pData, pdm);
    return (wClass == 1 || wClass == 4) && (IsUserPaper(wPaper) || wPaper == 525);
}

// Check 5: kinds 6 and 7 cannot be shifted.
static int _ShiftPaperKind(PUIDATA pData, const DRIVERDEVMODE *pdm)
{
    WORD wClass = GetOutputClass(pData);
    return (wClass == 1 || wClass == 4 || wClass == 5) &&
           (pdm->ex.sPaperKind == 6 || pdm->ex.sPaperKind == 7);
}

// Check 6: every paper type may be shifted.
static int _ShiftPaperType(PUIDATA, const DRIVERDEVMODE *)
{
    return 0;
}

// Check 7: the paper's form is not duplex capable.
static int _DuplexPaperSize(PUIDATA pData, const DRIVERDEVMODE *pdm)
{
    SHORT sForm = (pdm->ex.wLayout & LAYOUT_FIT) ? pdm->ex.sOutputPaper : pdm->dm.dmPaperSize;
    return !ZVGetFormCapDuplex(pData->pFormBase, (WORD)sForm);
}

// Check 9: only plain paper (type 0) is printed on both sides.
static int _DuplexPaperType(PUIDATA pData, const DRIVERDEVMODE *pdm)
{
    return GetOutputClass(pData) <= 5 && pdm->ex.sPaperType != 0;
}

// Check 10: papers the staple unit of class 4 cannot take.
static int _StaplePaperSize(PUIDATA pData, const DRIVERDEVMODE *pdm)
{
    static const WORD awPapers[] = {20, 27, 28, 31, 34, 37, 515, 516, 525};
    WORD wPaper = GetCheckedPaper(pData, pdm);
    return GetOutputClass(pData) == 4 && (IsUserPaper(wPaper) || IsPaperIn(wPaper, awPapers, 9));
}

int ZVWarningCheck(PUIDATA pData, const DRIVERDEVMODE *pdm, int iCheck)
{
    if (pData == NULL || pData->pModelInfo == NULL || pdm == NULL)
        return 0;
    switch (iCheck) {
    case 1: return _MultibinPaperSize(pData, pdm);
    case 2:
    case 8:
    case 11: return _MultibinPaperKind(pData, pdm);
    case 3:
    case 12: return _StaplePaperType(pData, pdm);
    case 4: return _ShiftPaperSize(pData, pdm);
    case 5: return _ShiftPaperKind(pData, pdm);
    case 6: return _ShiftPaperType(pData, pdm);
    case 7: return _DuplexPaperSize(pData, pdm);
    case 9: return _DuplexPaperType(pData, pdm);
    case 10: return _StaplePaperSize(pData, pdm);
    default: return 0;
    }
}

// Staple positions by the sheet: on an upright sheet (portrait without
// two-page merge, landscape with it) the short-edge papers 3, 5, 8, 12 and 14
// refuse positions 3 and 4 and every other paper position 1; on a sheet that
// is not upright the other way round.
int ZVStapleWarningCheck(HWND, PUIDATA pData, const DRIVERDEVMODE *pdm)
{
    static const WORD awShortEdge[] = {3, 5, 8, 12, 14};
    if (pData == NULL || pdm == NULL || (pdm->ex.wPaperFlags & PAPERF_STAPLE) == 0)
        return 0;
    BOOL bTwoUp = (pdm->ex.wLayout & LAYOUT_MERGE) != 0 && pdm->ex.sMergeKind == 1;
    BOOL bUpright = pdm->dm.dmOrientation == DMORIENT_PORTRAIT ? !bTwoUp : bTwoUp;
    BOOL bShortEdge = IsPaperIn(GetCheckedPaper(pData, pdm), awShortEdge, 5);
    SHORT sPos = pdm->ex.sStaplePos;
    BOOL bCorner = sPos == 3 || sPos == 4;
    if (bUpright == bShortEdge)
        return bCorner;
    return sPos == 1;
}
