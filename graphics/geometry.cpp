// Page geometry in device dots, integer arithmetic throughout. dpi X and Y
// are the device resolutions, base X and Y the model's base resolution.
#include "geometry.h"

#include <cstring>

// Turns a validated device mode, the model's data and the form list into the PDEV's page geometry:
// page, margins and printable area in dots, plus one zoom where 1000 means unscaled. ZVSetPDevice
// runs the steps in a fixed order, since flags, paper size and zoom each feed the steps after
// them. SetDriverMode supplies the mode bits it tests, and ZVGetUPRatioLog the percentage that
// page merge applies to the zoom. ZVSetPDevice returns 0 when a paper can't be resolved, and by
// then the PDEV is partly filled. ZVAdjustPDevice works on the device mode copy stored at the very
// end, so it has to run afterwards.
#define FONTFLAG_TTSUBST      0x01
#define FONTFLAG_DBCSBASELINE 0x02
#define FONTFLAG_GLYPHCACHE   0x04
#define GFLAG_02              0x02
#define MERGE_KIND_2          2
#define DP869_NORESERVE       0x04

namespace {

// The three known resolutions give the same physical distance: 40 dots at 300, 80 at 600 and 160
// at 1200 are all about 3.4 mm. Any other resolution gets 80.
LONG PortraitMarginShift(LONG lBase)
{
    return lBase == 300 ? 40 : lBase == 600 ? 80 : lBase == 1200 ? 160 : 80;
}

struct MARGINS
{
    LONG x;
    LONG y;
};

// Margins of the page in dots: the model's margins at its base resolution.
MARGINS PageMargins(PCMODELINFO pmi, BOOL bPortrait, LONG lDpiX, LONG lDpiY)
{
    LONG lBaseX = MIWord(pmi, MI_BASERES_X), lBaseY = MIWord(pmi, MI_BASERES_Y);
    MARGINS m = {0, 0};
    // In landscape the two axes trade places, so the X margin comes from MI_MARGIN_Y with the Y
    // resolutions. A margin of 50 at base 300 becomes 50 * 600 / 300 = 100 dots at 600 dpi. A base
    // resolution of 0 leaves that margin 0 instead of dividing by it.
    LONG lDivX = bPortrait ? lBaseX : lBaseY, lDivY = bPortrait ? lBaseY : lBaseX;
    if (lDivX > 0)
        m.x = (LONG)MIWord(pmi, bPortrait ? MI_MARGIN_X : MI_MARGIN_Y) *
              (bPortrait ? lDpiX : lDpiY) / lDivX;
    if (lDivY > 0)
        m.y = (LONG)MIWord(pmi, bPortrait ? MI_MARGIN_Y : MI_MARGIN_X) *
              (bPortrait ? lDpiY : lDpiX) / lDivY;
    return m;
}

// A size in 0.1 mm to dots, rounded.
LONG MMToDots(LONG l, LONG lDpi)
{
    // One inch is 254 units, and adding 127, half of that, rounds to the nearest dot: 2100 at 600
    // dpi is 1260127 / 254 = 4961. The product is formed in 64 bits so that a large size can't
    // overflow.
    return (LONG)(((LONGLONG)l * lDpi + 127) / 254);
}

} // namespace

// Image mode 0 selects the image page path and all others the journal path; mode 2 also turns on
// device fonts, unless the job is in colour with a nonzero print mode. ZVSetPDevice permits
// TrueType substitution only when the device font bit is set here.
DWORD SetDriverMode(SHORT sColor, SHORT sImageMode, SHORT sPrintMode)
{
    DWORD dwMode;
    if (sImageMode == 0)
        dwMode = DRVMODE_IMAGEPAGE;
    else if (sImageMode == 2)
        dwMode = (sPrintMode != 0 && sColor == 2) ? (DRVMODE_COLOR | DRVMODE_JOURNAL)
                                                  : (DRVMODE_DEVICEFONTS | DRVMODE_JOURNAL);
    else
        dwMode = DRVMODE_JOURNAL;
    // Colour is added whatever the image mode, so mode 2 in colour with print mode 0 ends up with
    // device fonts, journal and colour together.
    if (sColor == 2)
        dwMode |= DRVMODE_COLOR;
    return dwMode;
}

// Returns a whole percentage, rounded down, at which merged pages fit. Kinds 1 and 2 compare half
// the length with the width, kind 3 halves both directions, and any other kind gives 100. The
// smaller candidate wins so that neither direction overflows.
LONG ZVGetUPRatioLog(LONG lWidth, LONG lLength, LONG lMarginX, LONG lMarginY, DWORD dwOrientation,
                     LONG lDpi, LONG lKind, BOOL bOutput527)
{
    LONG k = bOutput527 ? PortraitMarginShift(lDpi) : 0;
    // The margin helper answers 80 for an unknown resolution; here such a resolution must give no
    // correction at all.
    if (bOutput527 && lDpi != 300 && lDpi != 600 && lDpi != 1200)
        k = 0;
    BOOL bPortrait = dwOrientation == DMORIENT_PORTRAIT;
    BOOL bTwoUp = lKind == 1 || lKind == 2;
    LONG n, d, s;
    if (bPortrait && bTwoUp) {
        n = lLength;
        d = lWidth;
        s = lWidth - k;
    } else if (bPortrait) {
        n = lWidth;
        d = lWidth;
        s = lLength;
        // For portrait 527 output ZVSetPDevice passes this same shift as the margin, so at 600 dpi
        // 80 - 80 leaves 0 and the width candidate is exactly 50.
        lMarginX -= k;
    } else if (bTwoUp) {
        n = lLength;
        d = lWidth - k;
        s = lWidth;
    } else {
        n = lWidth;
        d = lWidth;
        s = lLength;
    }
    // Both values are divisors below, so an empty area falls back to 100 percent.
    if (d <= 0 || lLength <= 0)
        return 100;
    // The factor 50 is 100 percent over two pages. With width 4800, length 6800, X margin 100 and
    // no shift, kind 1 in portrait gives 6600 * 50 / 4800 = 68 here and 4800 * 100 / 6800 = 70
    // below, so the result is 68.
    LONG a = (n - 2 * lMarginX) * 50 / d;
    if (bTwoUp) {
        LONG b = s * 100 / lLength;
        return a < b ? a : b;
    }
    if (lKind == 3) {
        LONG b = (s - 2 * lMarginY) * 50 / lLength;
        return a < b ? a : b;
    }
    return 100;
}

int ZVSetPDevice(HANDLE /*hPrinter*/, PDEV *pPDev, PMODELINFO pmi, PDEVICEPROPERTY pdp,
                 PDRIVERDEVMODE pdm, PFORMBASE pfb, const PAPERTABLE *pTable)
{
    const DEVMODEW &dm = pdm->dm;
    const DRIVEREXTRA &ex = pdm->ex;

    // The fields taken as they are.
    pPDev->dwModelId = MIWord(pmi, MI_MODELID);
    pPDev->dwOrientation = (DWORD)dm.dmOrientation;
    pPDev->dwPaperSource = (DWORD)dm.dmDefaultSource;
    pPDev->dwPaper = (DWORD)dm.dmPaperSize;
    pPDev->dwBaseResX = MIWord(pmi, MI_BASERES_X);
    pPDev->dwBaseResY = MIWord(pmi, MI_BASERES_Y);
    pPDev->dwDeviceResX = (DWORD)ex.sResX;
    pPDev->dwDeviceResY = (DWORD)ex.sResY;
    pPDev->lCopies = dm.dmCopies;
    pPDev->lScale = dm.dmScale;
    pPDev->lInstalledMemory = pdp->lMemory;
    pPDev->dwImageSubModeHigh = ex.abImageSub[1];
    pPDev->dwImageSubModeLow = ex.abImageSub[0];
    pPDev->dwColorPath = (DWORD)ex.sColorPath;
    pPDev->dwPrinterCodePage = pdp->dwCodePage;
    pPDev->bPrinterCharSet = pdp->bCharSet;
    pPDev->cOptionFonts = 0;
    // Empty font slots are skipped and the rest packed to the front, so only the first
    // cOptionFonts ids are meaningful.
    for (int i = 0; i < DP_MAX_FONTS; i++)
        if (pdp->awFontIds[i] != 0)
            pPDev->adwOptionFontIds[pPDev->cOptionFonts++] = pdp->awFontIds[i];
    pPDev->dwSubstTableId = MIWord(pmi, MI_TTSUBSTID);

    pPDev->dwDriverMode = SetDriverMode(dm.dmColor, ex.sImageMode, ex.sPrintMode);
    // Only these two state bits survive a repeated call; the other flags are rebuilt from the
    // device mode and model, so a stale layout flag can't linger.
    DWORD dwFlags = pPDev->dwFlags & (PDEVF_DOCOPEN | PDEVF_RESETREPLACED);
    if (ex.wGraphicsFlags & GFLAG_02)
        dwFlags |= PDEVF_GRAPHICS02;
    if (ex.wFontFlags & FONTFLAG_DBCSBASELINE)
        dwFlags |= PDEVF_DBCSBASELINE;
    if (ex.wFontFlags & FONTFLAG_GLYPHCACHE)
        dwFlags |= PDEVF_GLYPHCACHE;
    if ((ex.wFontFlags & FONTFLAG_TTSUBST) && (pPDev->dwDriverMode & DRVMODE_DEVICEFONTS))
        dwFlags |= PDEVF_TTSUBST;
    if (ex.wLayout & LAYOUT_FIT)
        dwFlags |= PDEVF_FITZOOM;
    if (ex.wLayout & LAYOUT_UPSIDEDOWN)
        dwFlags |= PDEVF_UPSIDEDOWN;
    if (ex.wLayout & LAYOUT_MERGE)
        dwFlags |= PDEVF_PAGEMERGE;
    if (ex.wLayout & LAYOUT_ZOOM)
        dwFlags |= PDEVF_ZOOMRATIO;
    // This flag is inverted: it is set when the model lacks the capability bit.
    if (!(MIByte(pmi, MI_CAPS79) & MI79_IMAGEMODE2))
        dwFlags |= PDEVF_MODEL79_04CLEAR;
    if (MIByte(pmi, MI_CAPS85) & MI85_DMCOLLATE)
        dwFlags |= PDEVF_COLLATEDEVMODE;
    pPDev->dwFlags = dwFlags;

    LONG lDpiX = (LONG)pPDev->dwDeviceResX, lDpiY = (LONG)pPDev->dwDeviceResY;
    LONG lBaseX = (LONG)pPDev->dwBaseResX;
    BOOL bPortrait = dm.dmOrientation == DMORIENT_PORTRAIT;

    // 1. The paper's size and printer paper id.
    const FORMBASEENTRY *pPaper = ZVFindFormEntry(pfb, (WORD)dm.dmPaperSize);
    if (pPaper == NULL)
        return 0;
    pPDev->lPaperWidth = pPaper->lWidth;
    pPDev->lPaperLength = pPaper->lLength;
    LONG lPaperId = pPaper->wPaperId;

    // 2 and 3. Page, margins and printable area.
    if (IsUserPaper(lPaperId)) {
        // A user size is known as a whole sheet, so the printable area is the page less its
        // margins. The branch for model papers works the other way round, from the printable area
        // out to the page.
        pPDev->lPageWidth =
            MMToDots(bPortrait ? pPaper->lWidth : pPaper->lLength, bPortrait ? lDpiX : lDpiY);
        pPDev->lPageLength =
            MMToDots(bPortrait ? pPaper->lLength : pPaper->lWidth, bPortrait ? lDpiY : lDpiX);
        MARGINS m = PageMargins(pmi, bPortrait, lDpiX, lDpiY);
        pPDev->lMarginX = m.x;
        pPDev->lMarginY = m.y;
        pPDev->lPrintableWidth = pPDev->lPageWidth - 2 * m.x;
        pPDev->lPrintableLength = pPDev->lPageLength - 2 * m.y;
    } else {
        LONG lLookup = lPaperId;
        if (lPaperId == PAPER_527 && bPortrait) {
            WORD wShift = (WORD)PortraitMarginShift(lBaseX);
            // The shift goes into the model data itself, at the model's base resolution, because
            // PageMargins reads it back from there and scales it to the device. It must therefore
            // be written before that call.
            memcpy(pmi + MI_MARGIN_X, &wShift, 2);
            memcpy(pmi + MI_MARGIN_R, &wShift, 2);
        } else if (lPaperId == PAPER_527) {
            // Landscape 527 uses the A4 row of the paper table.
            lLookup = PAPER_A4;
        }
        ULONG_PTR ulInfo = ZVGetPaperInfo(pTable, (SHORT)lLookup, 2, lDpiX);
        if (ulInfo == 0)
            return 0;
        // The table answer packs the portrait width in the high 16 bits and the length in the low
        // 16; landscape swaps them.
        LONG lW = (LONG)((ulInfo >> 16) & 0xFFFF), lL = (LONG)(ulInfo & 0xFFFF);
        pPDev->lPrintableWidth = bPortrait ? lW : lL;
        pPDev->lPrintableLength = bPortrait ? lL : lW;
        MARGINS m = PageMargins(pmi, bPortrait, lDpiX, lDpiY);
        pPDev->lMarginX = m.x;
        pPDev->lMarginY = m.y;
        pPDev->lPageWidth = pPDev->lPrintableWidth + 2 * m.x;
        pPDev->lPageLength = pPDev->lPrintableLength + 2 * m.y;
    }

    // 4 and 5. The paper printed on, and the zoom onto it.
    BOOL bFitZoom = (dwFlags & PDEVF_FITZOOM) != 0;
    pPDev->dwOutputPaper = (DWORD)(bFitZoom ? ex.sOutputPaper : dm.dmPaperSize);
    pPDev->lZoomX = pPDev->lZoomY = 1000;
    const FORMBASEENTRY *pOutput = ZVFindFormEntry(pfb, (WORD)pPDev->dwOutputPaper);
    // The output printable area is set only inside this block; without fit zoom those two PDEV
    // fields keep whatever they held.
    if (bFitZoom) {
        if (pOutput == NULL)
            return 0;
        if (dwFlags & PDEVF_ZOOMRATIO) {
            // The ratios are scaled by ten to match the zoom unit, so 70 becomes 700.
            pPDev->lZoomX = (LONG)ex.wZoomX * 10;
            pPDev->lZoomY = (LONG)ex.wZoomY * 10;
        } else {
            // Sizes here are in 0.1 mm, so 100 takes 10 mm off both margins together, and 68 is
            // twice the 3.4 mm shift of portrait 527. Fitting 2100 x 2970 onto 1480 x 2100 gives
            // 1380 * 1000 / 2000 = 690 and 2000 * 1000 / 2870 = 696, and the smaller, 690, is
            // kept.
            LONG lPageW = pPaper->lWidth - ((lPaperId == PAPER_527 && bPortrait) ? 68 : 100);
            LONG lPageL = pPaper->lLength - 100;
            LONG lOutW =
                pOutput->lWidth - ((pOutput->wPaperId == PAPER_527 && bPortrait) ? 68 : 100);
            LONG lOutL = pOutput->lLength - 100;
            if (!bPortrait) {
                LONG t = lPageW;
                lPageW = lPageL;
                lPageL = t;
                t = lOutW;
                lOutW = lOutL;
                lOutL = t;
            }
            // The zoom is output x 1000 / page: dividing first would leave only 0 or 1000.
            pPDev->lZoomX = lPageW > 0 ? (LONG)((LONGLONG)lOutW * 1000 / lPageW) : 1000;
            pPDev->lZoomY = lPageL > 0 ? (LONG)((LONGLONG)lOutL * 1000 / lPageL) : 1000;
        }
        if (IsUserPaper(pOutput->wPaperId)) {
            MARGINS m = PageMargins(pmi, bPortrait, lDpiX, lDpiY);
            pPDev->lOutPrintableWidth = MMToDots(bPortrait ? pOutput->lWidth : pOutput->lLength,
                                                 bPortrait ? lDpiX : lDpiY) -
                                        2 * m.x;
            pPDev->lOutPrintableLength = MMToDots(bPortrait ? pOutput->lLength : pOutput->lWidth,
                                                  bPortrait ? lDpiY : lDpiX) -
                                         2 * m.y;
        } else {
            LONG lOutId =
                (pOutput->wPaperId == PAPER_527 && !bPortrait) ? PAPER_A4 : pOutput->wPaperId;
            ULONG_PTR ulInfo = ZVGetPaperInfo(pTable, (SHORT)lOutId, 2, lDpiX);
            if (ulInfo == 0)
                return 0; // an output paper the paper table lacks
            LONG lW = (LONG)((ulInfo >> 16) & 0xFFFF), lL = (LONG)(ulInfo & 0xFFFF);
            pPDev->lOutPrintableWidth = bPortrait ? lW : lL;
            pPDev->lOutPrintableLength = bPortrait ? lL : lW;
        }
        LONG lMin = pPDev->lZoomX < pPDev->lZoomY ? pPDev->lZoomX : pPDev->lZoomY;
        pPDev->lZoomX = pPDev->lZoomY = lMin;
    }

    // 6. Page merge: the merge ratio on the output paper's printable area.
    if ((dwFlags & PDEVF_PAGEMERGE) && pOutput != NULL) {
        LONG lW = (LONG)((LONGLONG)(pOutput->lRight - pOutput->lLeft) * lDpiX / 254);
        LONG lL = (LONG)((LONGLONG)(pOutput->lBottom - pOutput->lTop) * lDpiX / 254);
        BOOL bOut527 = pOutput->wPaperId == PAPER_527;
        LONG lBaseY = (LONG)pPDev->dwBaseResY;
        LONG mx = lBaseX > 0 ? (LONG)MIWord(pmi, MI_MARGIN_Y) * lDpiX / lBaseX : 0;
        if (bPortrait && bOut527)
            mx = PortraitMarginShift(lDpiX);
        LONG my = lBaseY > 0 ? (LONG)MIWord(pmi, MI_MARGIN_X) * lDpiY / lBaseY : 0;
        LONG lRatio =
            ZVGetUPRatioLog(lW, lL, mx, my, pPDev->dwOrientation, lDpiX, ex.sMergeKind, bOut527);
        // Merge multiplies the percentage into the fit zoom, then drops to a multiple of ten, a
        // whole percent: ratio 47 with zoom 707 gives 332, stored as 330.
        pPDev->lZoomX = (lRatio * 10 * pPDev->lZoomX / 1000) / 10 * 10;
        pPDev->lZoomY = (lRatio * 10 * pPDev->lZoomY / 1000) / 10 * 10;
    }

    // 7. One zoom for both axes; the device mode; the copy limit.
    LONG lMin = pPDev->lZoomX < pPDev->lZoomY ? pPDev->lZoomX : pPDev->lZoomY;
    pPDev->lZoomX = pPDev->lZoomY = lMin;
    if ((ex.wLayout & LAYOUT_REVERSE) ||
        ((dwFlags & PDEVF_PAGEMERGE) && ex.sMergeKind == MERGE_KIND_2))
        pPDev->dwDriverMode |= DRVMODE_PERPAGEGLYPHS;
    if (ex.sOutputTray == OUTTRAY_MAILBOX)
        pPDev->lMaxCopies = ZVGetMailboxRange(pmi, pdp, TRUE);
    else
        pPDev->lMaxCopies = MIWord(pmi, MI_MAXCOPIES);

    // 8. A printer that refuses reserve jobs.
    if (pdp->dwPrinterSettings & DP869_NORESERVE)
        pdm->ex.dwJobFlags &= ~JOB_RESERVE;
    // The copy comes last so that it carries the cleared reserve flag. The early returns leave the
    // PDEV's previous device mode in place.
    pPDev->dm = *pdm;
    return 1;
}
