// Merging a caller's device mode into a valid driver record, and converting
// the older private layout of driver version 0x0100.
#include "settings.h"

// Old private layout: its last byte read by the conversion is at 669.
#define OLD_DEVMODE_MIN 670

static void StampDevmode(PDRIVERDEVMODE pdmDst)
{
    pdmDst->dm.dmSize = sizeof(DEVMODEW);
    pdmDst->dm.dmDriverExtra = ZV_DRIVEREXTRA_SIZE;
    pdmDst->dm.dmSpecVersion = DM_SPECVERSION;
    pdmDst->dm.dmDriverVersion = ZV_DRIVER_VERSION;
}

// Public members, each only when its bit is set and the source's size covers
// it. They are the platform's own fields, laid out alike in every driver's
// record and every version, so a record of any version can give them.
static void MergePublic(DEVMODEW *pDst, const DEVMODEW *pdmSrc)
{
    WORD cbSrc = pdmSrc->dmSize;
    // A record too short to hold dmFields names no member.
    DWORD dwFields = cbSrc >= offsetof(DEVMODEW, dmOrientation) ? pdmSrc->dmFields : 0;
    if ((dwFields & DM_ORIENTATION) && cbSrc >= 78)
        pDst->dmOrientation = pdmSrc->dmOrientation;
    if ((dwFields & DM_PAPERSIZE) && cbSrc >= 80)
        pDst->dmPaperSize = pdmSrc->dmPaperSize;
    if ((dwFields & DM_COPIES) && cbSrc >= 88)
        pDst->dmCopies = pdmSrc->dmCopies;
    if ((dwFields & DM_DEFAULTSOURCE) && cbSrc >= 90)
        pDst->dmDefaultSource = pdmSrc->dmDefaultSource;
    if ((dwFields & DM_COLOR) && cbSrc >= 94)
        pDst->dmColor = pdmSrc->dmColor;
    if ((dwFields & (DM_PAPERWIDTH | DM_PAPERLENGTH)) && cbSrc >= 84) {
        pDst->dmPaperWidth = pdmSrc->dmPaperWidth;
        pDst->dmPaperLength = pdmSrc->dmPaperLength;
    }
    if ((dwFields & DM_DUPLEX) && cbSrc >= 96)
        pDst->dmDuplex = pdmSrc->dmDuplex;
    if ((dwFields & DM_COLLATE) && cbSrc >= 102)
        pDst->dmCollate = pdmSrc->dmCollate;
}

BOOL ZVMergeDevmode(PDRIVERDEVMODE pdmDst, const DEVMODEW *pdmSrc, BOOL bPublicOnly)
{
    if (pdmDst == NULL || pdmSrc == NULL)
        return FALSE;
    if (pdmSrc->dmDriverVersion < ZV_DRIVER_VERSION)
        return MergeOldDevmode(pdmDst, pdmSrc);

    MergePublic(&pdmDst->dm, pdmSrc);
    WORD cbSrc = pdmSrc->dmSize;
    StampDevmode(pdmDst);

    if (!bPublicOnly && pdmSrc->dmDriverExtra == ZV_DRIVEREXTRA_SIZE)
        ZVMemcpy(&pdmDst->ex, (const BYTE *)pdmSrc + cbSrc, ZV_DRIVEREXTRA_SIZE);
    return TRUE;
}

BOOL MergeOldDevmode(PDRIVERDEVMODE pdmDst, const DEVMODEW *pdmSrc)
{
    if (pdmDst == NULL || pdmSrc == NULL)
        return FALSE;
    // A record of the older layout is converted whole; any other older record
    // (or one too short to convert) still gives its public members.
    if (pdmSrc->dmDriverVersion != ZV_DRIVER_VERSION_OLD || !MergeFrom100to110(pdmDst, pdmSrc))
        MergePublic(&pdmDst->dm, pdmSrc);
    StampDevmode(pdmDst);
    return TRUE;
}

// New offset <- old offset, byte ranges of the record.
struct OLDMAP
{
    WORD wNew;
    WORD wOld;
    WORD cb;
};
static const OLDMAP s_aOldMap[] = {
    {0, 0, 220},    // the public part
    {222, 222, 26}, // 222..247 (the private size word is stamped below)
    {256, 248, 4},  {260, 252, 22}, {282, 278, 2},  {284, 274, 4},
    {288, 280, 2},  {290, 282, 2},  {292, 292, 16}, {308, 308, 48},  // the three colour blocks
    {356, 356, 2},  {358, 358, 2},  {360, 360, 2},  {380, 354, 286}, // the watermark block
    {712, 640, 30},
};

BOOL MergeFrom100to110(PDRIVERDEVMODE pdmDst, const DEVMODEW *pdmSrc)
{
    if (pdmDst == NULL || pdmSrc == NULL)
        return FALSE;
    // The conversion reads the old record up to byte 669: a record whose
    // declared size is shorter is not read at all.
    if (pdmSrc->dmSize != sizeof(DEVMODEW) ||
        (DWORD)pdmSrc->dmSize + pdmSrc->dmDriverExtra < OLD_DEVMODE_MIN)
        return FALSE;
    // The old ranges overlap (354..355, 356..361): read every range from an
    // untouched copy of the source.
    BYTE abOld[OLD_DEVMODE_MIN];
    ZVMemcpy(abOld, pdmSrc, OLD_DEVMODE_MIN);
    BYTE *pbDst = (BYTE *)pdmDst;
    for (const OLDMAP &m : s_aOldMap)
        ZVMemcpy(pbDst + m.wNew, abOld + m.wOld, m.cb);
    pdmDst->ex.sMatchSub = 0;
    pdmDst->ex.sCarried364 = 0;
    pdmDst->ex.sPaperKind = 0;
    // The converted record is the driver's own: its private size word says so.
    pdmDst->ex.wPrivSize = ZV_DRIVEREXTRA_SIZE;
    return TRUE;
}
