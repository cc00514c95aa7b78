// Printer escapes. Every input and output buffer comes from the application
// and is checked for its size before it is read or written; a buffer too
// small answers 0.
#include <cstring>

#include "ddi.h"
#include "graphics.h"
#include "jobsettings.h"
#include "outputops.h"

// Answers the printer escapes this driver knows: which escapes it supports, page size and offset,
// copy count, raw data and technology name. DrvEscape picks the case by number; those that need
// the device get it from the surface, and raw data goes on to PassThrough, which writes to the
// output module. The copy count is the one setting changed here, and it stays in the PDEV.
#define QUERYESCSUPPORT   8
#define GETPHYSPAGESIZE   12
#define GETPRINTINGOFFSET 13
#define SETCOPYCOUNT      17
#define PASSTHROUGH       19
#define GETTECHNOLOGY     20

// The input is a WORD count followed by that many bytes. The answer is the count, or 0 on failure.
static ULONG PassThrough(PDEV *pPDev, ULONG cjIn, PVOID pvIn)
{
    if (pvIn == NULL || cjIn < sizeof(WORD))
        return 0;
    // Copied out, since the application's buffer need not be aligned.
    WORD wCount;
    memcpy(&wCount, pvIn, sizeof(wCount));
    // A count beyond the input is refused rather than read past it.
    if (wCount > cjIn - sizeof(WORD))
        return 0;
    // Looked up before anything is written, so a device without an output module or context gets
    // no marker.
    PFN_OutWrite pfnWrite = (PFN_OutWrite)pPDev->aModules[KMSLOT_OUTPUT].apfn[OUTIDX_WRITE];
    if (pfnWrite == NULL || pPDev->pOutputContext == NULL)
        return 0;
    PASSTHROUGHMARKER marker;
    memset(&marker, 0, sizeof(marker));
    marker.bType = JNL_PASSTHROUGH;
    // The marker announces how many bytes follow, so the data has to be the next thing written
    // after it.
    marker.dwLength = wCount;
    memcpy(marker.szMaker, PASSTHROUGH_MAKER, sizeof(PASSTHROUGH_MAKER));
    ZVCommitOutput(pPDev);
    pfnWrite(pPDev->pOutputContext, &marker, sizeof(marker));
    ZVCommitOutput(pPDev);
    // With a count of 0 the marker still goes out, the data write is skipped and the answer is 0.
    BOOL bOk =
        wCount == 0 || pfnWrite(pPDev->pOutputContext, (const BYTE *)pvIn + sizeof(WORD), wCount);
    ZVCommitOutput(pPDev);
    return bOk ? wCount : 0;
}

ZVEXPORT ULONG APIENTRY DrvEscape(SURFOBJ *pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut,
                                  PVOID pvOut)
{
    switch (iEsc) {
    case QUERYESCSUPPORT: {
        if (pvIn == NULL || cjIn < sizeof(ULONG))
            return 0;
        ULONG ulEsc;
        memcpy(&ulEsc, pvIn, sizeof(ulEsc));
        // Keep this list in step with the outer switch: an escape added there is reported as
        // unsupported until it is named here.
        switch (ulEsc) {
        case QUERYESCSUPPORT:
        case GETPHYSPAGESIZE:
        case GETPRINTINGOFFSET:
        case SETCOPYCOUNT:
        case PASSTHROUGH:
        case GETTECHNOLOGY: return 1;
        default: return 0;
        }
    }
    case GETPHYSPAGESIZE:
    case GETPRINTINGOFFSET: {
        PDEV *pPDev = ZVSurfacePDev(pso);
        if (pPDev == NULL || pvOut == NULL || cjOut < 2 * sizeof(LONG))
            return 0;
        LONG al[2];
        if (iEsc == GETPHYSPAGESIZE) {
            // Zoom is in thousandths, and multiplying before dividing keeps the precision: 4961 at
            // 500 gives 2480, with the fraction dropped.
            al[0] = pPDev->lPageWidth * pPDev->lZoomX / 1000;
            al[1] = pPDev->lPageLength * pPDev->lZoomY / 1000;
        } else {
            al[0] = pPDev->lMarginX * pPDev->lZoomX / 1000;
            al[1] = pPDev->lMarginY * pPDev->lZoomY / 1000;
        }
        memcpy(pvOut, al, sizeof(al));
        return 1;
    }
    case SETCOPYCOUNT: {
        PDEV *pPDev = ZVSurfacePDev(pso);
        if (pPDev == NULL)
            return 0;
        if (pvIn != NULL && cjIn >= sizeof(ULONG)) {
            ULONG ulCopies;
            memcpy(&ulCopies, pvIn, sizeof(ulCopies));
            if (ulCopies >= 1 && (LONG)ulCopies <= pPDev->lMaxCopies)
                pPDev->lCopies = (LONG)ulCopies;
        }
        // Written after the input is handled, so the caller gets the count now held, changed or
        // not.
        if (pvOut != NULL && cjOut >= sizeof(ULONG)) {
            ULONG ulCopies = (ULONG)pPDev->lCopies;
            memcpy(pvOut, &ulCopies, sizeof(ulCopies));
        }
        return 0;
    }
    case PASSTHROUGH: {
        PDEV *pPDev = ZVSurfacePDev(pso);
        if (pPDev == NULL)
            return 0;
        return PassThrough(pPDev, cjIn, pvIn);
    }
    case GETTECHNOLOGY: {
        // Six letters padded with zeros to 10 bytes. The whole array is copied, so the output
        // buffer needs 10 bytes rather than 7.
        static const char s_szTechnology[10] = "VOLTRA";
        // Without an output buffer the escape copies nothing and still answers 1.
        if (pvOut != NULL) {
            if (cjOut < sizeof(s_szTechnology))
                return 0;
            memcpy(pvOut, s_szTechnology, sizeof(s_szTechnology));
        }
        return 1;
    }
    default: return 0;
    }
}
