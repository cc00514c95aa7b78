// Colour and manual settings, reserve jobs, and the final coupling of the
// device mode's dependent fields.
#include "build.h"
#include "le.h"
#include "settings.h"
#include "validate.h"

// Brings the colour, manual and reserve-job fields of a device mode into range and then makes the
// fields that depend on them agree. The device mode in the context is changed in place, its
// default supplies replacements for bad values, and the model's capability bytes decide what is
// allowed. AdjustDevmode derives image mode and colour path from sColorPrintPath without checking
// its range, so it relies on ValidateManualSetting having done so. A colour block is repaired
// value by value: one bad entry takes the default at its own index and the rest stay.
static void ValidateCMInfo(CMINFO *pcm, const CMINFO *pcmDef)
{
    for (int i = 0; i < 6; i++)
        if (pcm->asValue[i] < -25 || pcm->asValue[i] > 25)
            pcm->asValue[i] = pcmDef->asValue[i];
    if (pcm->sFlag < 1 || pcm->sFlag > 2)
        pcm->sFlag = pcmDef->sFlag;
    if (pcm->sMode < 2 || pcm->sMode > 4)
        pcm->sMode = pcmDef->sMode;
}

// Block modes of the three colour blocks by adjustment preset 0..4.
static const SHORT s_aasBlockModes[5][3] = {{2, 2, 2}, {4, 4, 4}, {3, 3, 3}, {4, 3, 3}, {4, 4, 3}};

#define ZV_ICM_FIELDS (DM_ICMMETHOD | DM_ICMINTENT | DM_MEDIATYPE | DM_DITHERTYPE)

void ValidateManualSetting(VALIDATECTX *pv)
{
    DEVMODEW *pdm = &pv->pdm->dm;
    DRIVEREXTRA *px = &pv->pdm->ex;
    const DRIVEREXTRA *pd = &pv->pdef->ex;
    PCMODELINFO pmi = pv->pmi;

    // The copy fields are rewritten from the live ones on each call, so whatever they held before
    // is lost.
    px->sColorCopy = pdm->dmColor;
    px->sResCopyX = px->sResX;
    px->sResCopyY = px->sResY;
    if (px->sColorPrintPath != 0 && px->sColorPrintPath != 2 && px->sColorPrintPath != 3)
        px->sColorPrintPath = pd->sColorPrintPath;
    if (px->wHalftone < 1 || px->wHalftone > 4)
        px->wHalftone = pd->wHalftone;
    if (px->wDensity < 1 || px->wDensity > 5)
        px->wDensity = pd->wDensity;
    SHORT m = px->sMatching;
    if (m != 1 && m != 2 && m != 4 && !(kZvW2k && m == 3))
        px->sMatching = pd->sMatching;
    if (px->sColorPreset < 0 || px->sColorPreset > 4)
        px->sColorPreset = pd->sColorPreset;
    for (int i = 0; i < 3; i++)
        ValidateCMInfo(&px->aCM[i], &pd->aCM[i]);

    // Read again because the check above may have replaced it; all choices below must follow the
    // value that is really stored.
    m = px->sMatching;
    if (m == 2) {
        // Has to be set before the block modes are looked up: preset 4 selects the row {4, 4, 3},
        // so the third block gets mode 3.
        px->sColorPreset = 4;
        if (px->sMatchSub < -1 || px->sMatchSub > 4)
            px->sMatchSub = pd->sMatchSub;
        if (px->lMatchIntent < -1 || px->lMatchIntent > 3)
            px->lMatchIntent = pd->lMatchIntent;
        if (px->lMatchLevel < 1 || px->lMatchLevel > 3)
            px->lMatchLevel = pd->lMatchLevel;
    }
    if (m == 4 || (kZvW2k && m == 3))
        px->sColorPreset = 1;
    // Adjustment values survive only with matching 1. The blocks' sFlag is left alone.
    if (m != 1)
        for (int i = 0; i < 3; i++)
            ZVMemset(px->aCM[i].asValue, 0, sizeof px->aCM[i].asValue);
    // Overwrites the modes checked earlier. The range test protects the table index, since a
    // default preset is copied without a check of its own.
    if (px->sColorPreset >= 0 && px->sColorPreset <= 4)
        for (int i = 0; i < 3; i++)
            px->aCM[i].sMode = s_aasBlockModes[px->sColorPreset][i];

    // This flag is forced on when the model lacks the capability, while the next two are forced
    // off.
    if (!(MIByte(pmi, MI_CAPS85) & MI85_GFLAG02_FREE))
        px->wGraphicsFlags |= 0x02;
    if (!(MIByte(pmi, MI_CAPS84) & MI84_VEQ))
        px->wGraphicsFlags &= (WORD)~0x08;
    if (!(MIByte(pmi, MI_CAPS84) & MI84_GFLAG10))
        px->wGraphicsFlags &= (WORD)~0x10;
    if (px->sPrintMode < 0 || px->sPrintMode > 2)
        px->sPrintMode = 0;

    // The order decides: matching 4 gives 22 even on a model without the table capability, and
    // such a model gives 15 for the other matchings, so matching 2 ends at 15 there and at 18
    // elsewhere. Only matching 1 leaves a choice.
    if (m == 4)
        px->sMatchTable = 22;
    else if (!(MIByte(pmi, MI_CAPS81) & MI81_MATCHTABLE))
        px->sMatchTable = 15;
    else if (m == 1) {
        if (px->sMatchTable != 15 && px->sMatchTable != 18 && px->sMatchTable != 22)
            px->sMatchTable = pd->sMatchTable;
    } else
        px->sMatchTable = 18;

    if constexpr (kZvW2k) {
        if (m == 3) {
            pdm->dmFields |= ZV_ICM_FIELDS;
            pdm->dmICMMethod = DMICMMETHOD_SYSTEM;
        } else {
            // With the bits cleared, readers of dmFields ignore these members; the media and
            // dither values themselves are not touched.
            pdm->dmFields &= ~(DWORD)ZV_ICM_FIELDS;
            pdm->dmICMMethod = DMICMMETHOD_NONE;
        }
    }
}

void ValidateReserveJob(VALIDATECTX *pv)
{
    DRIVEREXTRA *px = &pv->pdm->ex;
    // Without printer data no hard disk is assumed, so the reserve flag is dropped.
    BOOL bDisk = pv->pdp != NULL && (pv->pdp->dwUnitFlags & DPU_HARDDISK);
    if ((MIByte(pv->pmi, MI_CAPS81) & MI81_RESERVE) && bDisk) {
        if (px->dwReserveMode > 3)
            px->dwReserveMode = 0;
        return;
    }
    px->dwJobFlags &= ~(DWORD)JOB_RESERVE;
    if (pv->pdp != NULL)
        pv->pdp->dwPrinterSettings &= ~(DWORD)DPS_NO_RESERVE;
}

// A printer reached through a server with the network attribute.
static BOOL IsNetworkPrinter(HANDLE hPrinter)
{
    if (hPrinter == NULL)
        return FALSE;
    // The first call passes no buffer and is expected to fail with ERROR_INSUFFICIENT_BUFFER,
    // giving the size needed. Another error, or a size below the fixed structure, counts as not a
    // network printer.
    DWORD cbNeeded = 0;
    BOOL bOk = kZvKernel ? EngGetPrinter(hPrinter, 2, NULL, 0, &cbNeeded)
                         : GetPrinterW(hPrinter, 2, NULL, 0, &cbNeeded);
    if ((!bOk && GetLastError() != ERROR_INSUFFICIENT_BUFFER) || cbNeeded < sizeof(PRINTER_INFO_2W))
        return FALSE;
    PRINTER_INFO_2W *pInfo = (PRINTER_INFO_2W *)ZVMemAlloc(cbNeeded);
    if (pInfo == NULL)
        return FALSE;
    bOk = kZvKernel ? EngGetPrinter(hPrinter, 2, (LPBYTE)pInfo, cbNeeded, &cbNeeded)
                    : GetPrinterW(hPrinter, 2, (LPBYTE)pInfo, cbNeeded, &cbNeeded);
    // Must be worked out before the buffer is freed, because the server name string lies inside
    // it.
    BOOL bNetwork = bOk && pInfo->pServerName != NULL && pInfo->pServerName[0] != 0 &&
                    (pInfo->Attributes & PRINTER_ATTRIBUTE_NETWORK);
    ZVMemFree(pInfo);
    return bNetwork;
}

void AdjustDevmode(VALIDATECTX *pv)
{
    DEVMODEW *pdm = &pv->pdm->dm;
    DRIVEREXTRA *px = &pv->pdm->ex;
    const DRIVEREXTRA *pd = &pv->pdef->ex;

    if (pdm->dmColor == DMCOLOR_COLOR) {
        if (px->sGraphicsSwitch != 0) {
            if (px->sColorPrintPath == 0) {
                px->sImageMode = 0;
                px->sColorPath = 21;
                px->abImageSub[0] = px->abImageSub[1] = 0;
            } else if (px->sColorPrintPath == 3) {
                px->sImageMode = 3;
            } else {
                px->sImageMode = 2;
                px->sColorPath = 30;
                // With this print path the sub bytes survive only when paper flag 0x0002 is set
                // and the print mode is neither 0 nor 1; mode 1 drops the overlay as well.
                if (!(px->wPaperFlags & 0x0002) || px->sPrintMode == 0)
                    px->abImageSub[0] = px->abImageSub[1] = 0;
                if (px->sPrintMode == 1) {
                    px->abImageSub[0] = px->abImageSub[1] = 0;
                    px->sOverlayMode = 0;
                }
            }
        } else {
            // The standard colour setting.
            px->sImageMode = 2;
            px->sColorPath = 30;
            px->sPrintMode = 1;
            px->abImageSub[0] = px->abImageSub[1] = 0;
            px->sColorPreset = pd->sColorPreset;
            for (int i = 0; i < 3; i++)
                px->aCM[i].sMode = pd->aCM[i].sMode;
            // Class 1 gives 600 and anything else 300. The copy resolutions are set too, as they
            // were taken from the old values.
            SHORT sRes = px->sResClass == 1 ? 600 : 300;
            px->sResX = px->sResY = px->sResCopyX = px->sResCopyY = sRes;
        }
        if (px->sPaperType == 4)
            for (int i = 0; i < 3; i++)
                px->aCM[i].sFlag = 1;
    } else {
        px->sImageMode = px->sColorPrintPath != 0 ? 2 : 0;
    }
    // Comes before the test for mode 0, so on such a model a job with print path 0 still keeps its
    // merge and watermark.
    if (MIByte(pv->pmi, MI_CAPS79) & MI79_IMAGEMODE2)
        px->sImageMode = 2;
    if (px->sImageMode == 0) {
        px->wLayout &= (WORD) ~(LAYOUT_MERGE | LAYOUT_WATERMARK | LAYOUT_BIT200 | LAYOUT_ZOOMPOS2);
        px->sOverlayMode = 0;
    }

    // Watermarks and overlays of a network printer's jobs are not journaled.
    WORD wWmFlags = LeGet16(px->abWatermark + WMB_FLAGS);
    // Evaluated after mode 0 has cleared its bits, so the printer is queried only if a watermark
    // or overlay is really left. Nothing here clears the job flag again.
    BOOL bUses = ((px->wLayout & LAYOUT_WATERMARK) && !(wWmFlags & 0x08)) || px->sOverlayMode != 0;
    if (bUses && IsNetworkPrinter(pv->hPrinter))
        px->dwJobFlags |= JOB_NOJOURNAL;
}
