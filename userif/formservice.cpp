// The form service: what an overlay-form tool asks of a printer before it
// builds or scales a form. Built: the fit ratio between two papers, the help
// file and the model's form value.
#include <cmath>
#include <cstring>

#include "modulekey.h"
#include "resource_types.h"
#include "userif.h"

namespace {

LONG Clamp(LONG l)
{
    return l < 50 ? 50 : l > 200 ? 200 : l;
}

// The n-up ratio of a page with its printable area, for two or four pages.
LONG NupRatio(const SHORT *ps, LONG lKind)
{
    if (lKind != 2 && lKind != 4)
        return 100;
    LONG x = (ps[0] - ps[2]) / 2, y = (ps[1] - ps[3]) / 2;
    LONG W = ps[0] - 2 * x, H = ps[1] - 2 * y;
    if (W <= 0 || H <= 0)
        return -1;
    LONG a, b;
    if (lKind == 2) {
        a = (H - 2 * y) * 50 / W;
        b = W * 100 / H;
    } else {
        a = (W - 2 * x) * 50 / W;
        b = (H - 2 * y) * 50 / H;
    }
    return a < b ? a : b;
}

// The ratio from a source paper to a target paper, {u16 width, u16 length}
// each.
LONG FitRatio(const WORD *pSource, const WORD *pTarget)
{
    LONG rx = pSource[0] != 0 ? (LONG)pTarget[0] * 100 / pSource[0] : 0;
    LONG ry = pSource[1] != 0 ? (LONG)pTarget[1] * 100 / pSource[1] : 0;
    LONG r;
    if ((rx <= 100 && ry > 100) || (ry <= 100 && rx > 100))
        r = rx < ry ? rx : ry;
    else
        r = (LONG)std::sqrt((double)rx * (double)ry);
    return Clamp(r);
}

} // namespace

LONG ZVFormFitMagnificationImpl(PVOID pSize, PVOID pSecond, LONG lKind)
{
    if (pSize == NULL)
        return -1;
    if (lKind != 0) {
        SHORT as[4];
        memcpy(as, pSize, sizeof as);
        return NupRatio(as, lKind);
    }
    if (pSecond == NULL)
        return -1;
    WORD awSource[2], awTarget[2];
    memcpy(awSource, pSize, sizeof awSource);
    memcpy(awTarget, pSecond, sizeof awTarget);
    return FitRatio(awSource, awTarget);
}

BOOL ZVFormHelpFileImpl(LPSTR pszPrinter, LONG lSelector, LPSTR pszPath)
{
    if (pszPrinter == NULL || pszPath == NULL)
        return FALSE;
    HANDLE hPrinter = NULL;
    PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ACCESS_USE};
    if (!OpenPrinterA(pszPrinter, &hPrinter, &defaults))
        return FALSE;
    CHAR szPath[MAX_PATH];
    BOOL b = ZVGetModuleName(hPrinter, lSelector != 0 ? MK_HELPFILES : MK_HELPFILE, szPath) != 0;
    ClosePrinter(hPrinter);
    if (b)
        memcpy(pszPath, szPath, strlen(szPath) + 1);
    return b;
}

WORD ZVFormServiceImpl(LONG lKind, LPSTR pszPrinter, LPSTR /*pszFace*/)
{
    if (lKind != 0 || pszPrinter == NULL)
        return 0;
    HANDLE hPrinter = NULL;
    PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ACCESS_USE};
    if (!OpenPrinterA(pszPrinter, &hPrinter, &defaults))
        return 0;
    WORD wAnswer = 0;
    HANDLE hRes = ZVLoadResDLL(hPrinter);
    WCHAR szDriver[64];
    DWORD cb = 0;
    if (hRes != NULL && ZVGetSplData(hPrinter, NULL, SPL_DRIVERNAME, &cb) &&
        cb <= sizeof(szDriver) && ZVGetSplData(hPrinter, szDriver, SPL_DRIVERNAME, &cb)) {
        LPSTR pszModel = ZVUnicodeToMultiByte(szDriver);
        int iModel = pszModel ? ZVGetPrinterID(hRes, pszModel) : -1;
        ZVMemFree(pszModel);
        PCMODELINFO pmi = iModel > 0 && iModel <= 0xFFFF
                              ? (PCMODELINFO)ZVGetResource(hRes, (WORD)iModel, RES_MODELINFO)
                              : NULL;
        if (pmi != NULL) {
            wAnswer = MIWord(pmi, MI_OPTSLOTS);
            ZVFreeResource((PVOID)pmi);
        }
    }
    ZVFreeResDLL(hRes);
    ClosePrinter(hPrinter);
    return wAnswer;
}
