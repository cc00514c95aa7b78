// Device capability queries: paper and bin lists, size limits, duplex and the
// device-mode sizes of the printer's model, its installed options and a
// validated device mode.
#include <cstring>

#include "devcaps.h"
#include "userif.h"

namespace {

// The model's sources: the rows of the source list's name table.
int ModelSources(PCMODELINFO pmi, PCMODELINFO *ppRows)
{
    PCMODELINFO pHead = MITable(pmi, MI_SOURCE_OFF);
    *ppRows = pmi + MIWord(pHead, 6);
    return MIWord(pHead, 4);
}

// Writes one bin: its id, or its name loaded by string id into a slot.
void PutBin(HANDLE hResource, PCMODELINFO pmi, PVOID pOut, WORD wIndex, DWORD iBin, SHORT sBin,
            WORD wNameId)
{
    if (wIndex == DC_BINS) {
        ((PWORD)pOut)[iBin] = (WORD)sBin;
        return;
    }
    LPWSTR pSlot = (LPWSTR)pOut + (size_t)iBin * DC_BINNAME_CCH;
    memset(pSlot, 0, DC_BINNAME_CCH * sizeof(WCHAR));
    ZVLoadString(hResource, wNameId, pSlot, DC_BINNAME_CCH, ZVBaseIds(pmi));
}

LONG ToTenthMM(WORD wDots, WORD wRes)
{
    return wRes != 0 ? (LONG)wDots * 254 / wRes : 0;
}

// DC_MINEXTENT and DC_MAXEXTENT: the limits packed and, with an output, as
// two 32-bit values.
DWORD Extent(PCMODELINFO pmi, PVOID pOut, BOOL bMax)
{
    WORD offLimits = MIWord(pmi, MI_LIMITS_OFF);
    size_t off = (size_t)offLimits + (bMax ? 4 : 0);
    LONG lWidth = ToTenthMM(MIWord(pmi, off), MIWord(pmi, MI_BASERES_X));
    LONG lLength = ToTenthMM(MIWord(pmi, off + 2), MIWord(pmi, MI_BASERES_Y));
    if (pOut != NULL) {
        ((PLONG)pOut)[0] = lWidth;
        ((PLONG)pOut)[1] = lLength;
    }
    return ((DWORD)(WORD)lLength << 16) | (WORD)lWidth;
}

DWORD Duplex(PCMODELINFO pmi, const DEVICEPROPERTY *pdp)
{
    BYTE b = MIByte(pmi, MI_CAPS78);
    if (!(b & MI78_DUPLEX))
        return 0;
    if (b & MI78_DUPLEX_BUILTIN)
        return 1;
    return (pdp->dwUnitFlags & DPU_DUPLEX) ? 1 : 0;
}

#if defined(ZV_PROPS7)
DWORD Staple(PCMODELINFO pmi, const DEVICEPROPERTY *pdp)
{
    if (!(MIByte(pmi, MI_CAPS80) & MI80_STAPLE))
        return 0;
    return DPTrayInstalled(pdp, DC_STAPLER_TRAY) ? 1 : 0;
}
#endif

DWORD Answer(PUIDATA p, WORD wIndex, PVOID pOut)
{
    PCMODELINFO pmi = p->pModelInfo;
    const DEVMODEW &dm = p->pDevmode->dm;
    switch (wIndex) {
    case DC_FIELDS: return dm.dmFields;
    case DC_PAPERS: return ZVEnumPaperSizes(p->pFormBase, NULL, (PWORD)pOut, NULL);
    case DC_PAPERSIZE: return ZVEnumPaperSizes(p->pFormBase, NULL, NULL, (PLONG)pOut);
    case DC_PAPERNAMES: return ZVEnumPaperSizes(p->pFormBase, (LPWSTR)pOut, NULL, NULL);
    case DC_MINEXTENT: return Extent(pmi, pOut, FALSE);
    case DC_MAXEXTENT: return Extent(pmi, pOut, TRUE);
    case DC_BINS:
    case DC_BINNAMES: return ZVEnumBins(p->hResource, pOut, p->pDevProp, pmi, wIndex);
    case DC_DUPLEX: return Duplex(pmi, p->pDevProp);
    case DC_SIZE: return dm.dmSize;
    case DC_EXTRA: return dm.dmDriverExtra;
    case DC_VERSION: return dm.dmSpecVersion;
    case DC_DRIVER: return dm.dmDriverVersion;
    case DC_FILEDEPENDENCIES:
        if (pOut != NULL)
            *(LPWSTR)pOut = 0;
        return 0;
    case DC_TRUETYPE: return 0;
    case DC_ORIENTATION: return 90;
    case DC_COPIES: return MIWord(pmi, MI_MAXCOPIES);
#if defined(ZV_PROPS7)
    case DC_PRINTRATE:
    case DC_PRINTRATEPPM: return MIWord(pmi, MI_PRINTRATE);
    case DC_PRINTRATEUNIT: return 1; // pages per minute
    case DC_PRINTERMEM: return (DWORD)p->pDevProp->lMemory;
    case DC_STAPLE: return Staple(pmi, p->pDevProp);
    case DC_COLORDEVICE: return (MIByte(pmi, MI_CAPS81) & MI81_COLOR) ? 1 : 0;
    case DC_NUP:
        if (pOut != NULL) {
            static const LONG alNup[] = {1, 2, 4};
            memcpy(pOut, alNup, sizeof alNup);
        }
        return 3;
#endif
    default: return (DWORD)-1;
    }
}

} // namespace

DWORD ZVEnumBins(HANDLE hResource, PVOID pOut, const DEVICEPROPERTY *pdp, PCMODELINFO pmi,
                 WORD wIndex)
{
    if (pmi == NULL || pdp == NULL || (wIndex != DC_BINS && wIndex != DC_BINNAMES))
        return 0;
    // The count walks exactly what the listing writes, so a caller that sizes
    // its buffer by the count always has room for the listing, whatever the
    // stored record's total of option bins says.
    DWORD cBins = 0;
    PCMODELINFO pRows = NULL;
    int cModel = ModelSources(pmi, &pRows);
    for (int i = 0; i < cModel; i++, cBins++) {
        PCMODELINFO pRow = pRows + (size_t)i * MI_SOURCE_ROW;
        if (pOut != NULL)
            PutBin(hResource, pmi, pOut, wIndex, cBins, MIShort(pRow, 0), MIWord(pRow, 2));
    }
    WORD cUnits = pdp->wOptCount > DP_MAX_OPTIONS ? DP_MAX_OPTIONS : pdp->wOptCount;
    int cGroups = MIWord(pmi, MI_OPTGROUP_COUNT);
    for (WORD u = 0; u < cUnits; u++) {
        WORD wUnit;
        memcpy(&wUnit, &pdp->awOptIds[u], sizeof wUnit);
        PCMODELINFO pGroup = MITable(pmi, MI_OPTGROUP_OFF);
        for (int g = 0; g < cGroups; g++) {
            WORD n = MIWord(pGroup, 4);
            if (MIWord(pGroup, 0) == wUnit) {
                PCMODELINFO pNames = pmi + MIWord(pGroup, 6);
                for (WORD i = 0; i < n; i++, cBins++) {
                    PCMODELINFO pRow = pNames + (size_t)i * MI_SOURCE_ROW;
                    if (pOut != NULL)
                        PutBin(hResource, pmi, pOut, wIndex, cBins, MIShort(pRow, 0),
                               MIWord(pRow, 2));
                }
                break;
            }
            pGroup += 8 + 2 * (size_t)n;
        }
    }
    return cBins;
}

DWORD ZVEnumPaperSizes(const FORMBASE *pfb, LPWSTR pNames, PWORD pIds, PLONG pSizes)
{
    if (pfb == NULL)
        return 0;
    for (WORD i = 0; i < pfb->cEntries; i++) {
        const FORMBASEENTRY &e = pfb->aEntry[i];
        if (pNames != NULL) {
            LPWSTR pSlot = pNames + (size_t)i * DC_PAPERNAME_CCH;
            memset(pSlot, 0, DC_PAPERNAME_CCH * sizeof(WCHAR));
            memcpy(pSlot, e.szName, sizeof(e.szName));
            pSlot[31] = 0;
        }
        if (pIds != NULL)
            pIds[i] = e.wFormId;
        if (pSizes != NULL) {
            pSizes[2 * (size_t)i] = e.lWidth;
            pSizes[2 * (size_t)i + 1] = e.lLength;
        }
    }
    return pfb->cEntries;
}

DWORD DrvDeviceCapabilitiesImpl(HANDLE hPrinter, LPWSTR /*pszDeviceName*/, WORD wIndex, PVOID pOut,
                                DEVMODEW *pdmIn)
{
    // The record of the device-mode mode loads the model, the form base with
    // the user papers and the user size, the device property record (the
    // model default when the stored one is unusable) and the validated device
    // mode: the caller's merged into the printer's own.
    PUIDATA p = FillUiData(hPrinter, pdmIn, UIMODE_DEVMODE, NULL);
    if (p == NULL)
        return (DWORD)-1;
    DWORD dwAnswer = Answer(p, wIndex, pOut);
    FreeUiData(p);
    return dwAnswer;
}
