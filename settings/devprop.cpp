// The device property record: reading and storing it as printer data, the
// model default, and its repair against the model record.
#include "build.h"
#include "internal.h"
#include "settings.h"
#include "win/strings.h"

LONG ZVGetPrinterData(HANDLE hPrinter, LPCSTR pszValue, PVOID pBuf, DWORD cbBuf)
{
    if (pszValue == NULL || pBuf == NULL)
        return -1;
    BOOL bProperty = ZVStrcmp(pszValue, ZV_DEVPROP_VALUE) == 0;
    if (bProperty && cbBuf < ZV_DEVPROP_SIZE)
        return -1;
    // The property record goes through a buffer of its own, so that a stored
    // value of another size never reaches the caller's record.
    BYTE abProperty[ZV_DEVPROP_SIZE];
    BYTE *pbRead = bProperty ? abProperty : (BYTE *)pBuf;
    DWORD cbRead = bProperty ? (DWORD)ZV_DEVPROP_SIZE : cbBuf;
    DWORD dwType = 0, cbNeeded = 0, dwResult;
#ifdef ZV_KERNEL_MODE
    LPWSTR pszWide = ZVMultiByteToUnicode(pszValue);
    if (pszWide == NULL)
        return -1;
    dwResult = EngGetPrinterData(hPrinter, pszWide, &dwType, pbRead, cbRead, &cbNeeded);
    ZVMemFree(pszWide);
#else
    dwResult = GetPrinterDataA(hPrinter, (LPSTR)pszValue, &dwType, pbRead, cbRead, &cbNeeded);
#endif
    if (bProperty) {
        if ((dwResult != ERROR_SUCCESS && dwResult != ERROR_MORE_DATA) ||
            cbNeeded != ZV_DEVPROP_SIZE)
            return -1;
        ZVMemcpy(pBuf, abProperty, ZV_DEVPROP_SIZE);
        return 0;
    }
    return dwResult == ERROR_SUCCESS ? 0 : (LONG)dwResult;
}

DWORD ZVSetPrinterData(HANDLE hPrinter, LPCSTR pszValue, LPCVOID pData, DWORD cbData)
{
#ifdef ZV_KERNEL_MODE
    // The engine offers no way to store printer data.
    return ERROR_NOT_SUPPORTED;
#else
    return SetPrinterDataA(hPrinter, (LPSTR)pszValue, REG_BINARY, (LPBYTE)pData, cbData);
#endif
}

BOOL ZVGetDefProperty(HANDLE hModule, PDEVICEPROPERTY pdpOut, int iModelId)
{
    if (pdpOut == NULL || iModelId <= 0 || iModelId > 0xFFFF)
        return FALSE;
    BYTE *pb = (BYTE *)ZVGetResource(hModule, (WORD)iModelId, RES_DEFAULTS);
    if (pb == NULL)
        return FALSE;
    ZVMemcpy(pdpOut, pb + ZV_DEVMODE_SIZE, ZV_DEVPROP_SIZE);
    ZVFreeResource(pb);
    return TRUE;
}

// Paper-source option groups of the model: a head of four words (option id,
// a word, n, offset of n source rows) and n further words each.
static PCMODELINFO FindOptionGroup(PCMODELINFO pmi, WORD wOption)
{
    int cGroups = MIWord(pmi, MI_OPTGROUP_COUNT);
    PCMODELINFO p = MITable(pmi, MI_OPTGROUP_OFF);
    for (int g = 0; g < cGroups; g++) {
        if (MIWord(p, 0) == wOption)
            return p;
        p += 8 + 2 * (size_t)MIWord(p, 4);
    }
    return NULL;
}

void ZVValidateOPSList(PCMODELINFO pmi, PDEVICEPROPERTY pdp)
{
    pdp->wOptSrcCount = 0;
    ZVMemset(pdp->awOptSrc, 0, sizeof pdp->awOptSrc);
    WORD cInstalled = pdp->wOptCount;
    if (cInstalled > MIWord(pmi, MI_OPTGROUP_COUNT)) {
        pdp->wOptCount = 0;
        ZVMemset(pdp->awOptIds, 0, sizeof pdp->awOptIds);
        return;
    }
    // The stored count may exceed the id array: read no further than it.
    if (cInstalled > DP_MAX_OPTIONS)
        cInstalled = DP_MAX_OPTIONS;
    WORD awIds[DP_MAX_OPTIONS];
    ZVMemcpy(awIds, pdp->awOptIds, sizeof awIds);
    WORD cKept = 0, cSources = 0;
    for (WORD i = 0; i < cInstalled; i++) {
        PCMODELINFO pGroup = FindOptionGroup(pmi, awIds[i]);
        if (pGroup == NULL)
            continue;
        int n = MIWord(pGroup, 4);
        PCMODELINFO pRows = pmi + MIWord(pGroup, 6);
        for (int k = 0; k < n && cSources < DP_MAX_OPTSOURCES; k++)
            pdp->awOptSrc[cSources++] = (WORD)MIShort(pRows, (size_t)k * MI_SOURCE_ROW);
        pdp->awOptIds[cKept++] = awIds[i];
    }
    for (WORD i = cKept; i < DP_MAX_OPTIONS; i++)
        pdp->awOptIds[i] = 0;
    pdp->wOptCount = cKept;
    pdp->wOptSrcCount = cSources;
}

// Clears the ids of one group that the model's table lacks; the count becomes
// the number of ids found.
static WORD CheckSlotGroup(PCMODELINFO pmi, size_t offCount, size_t offTable, WORD cIds,
                           WORD *pwIds)
{
    if (cIds > DP_MAX_FONTS)
        cIds = DP_MAX_FONTS;
    WORD cFound = 0;
    for (WORD i = 0; i < cIds; i++) {
        WORD wId;
        ZVMemcpy(&wId, &pwIds[i], sizeof wId);
        if (wId == 0)
            continue;
        if (MITableHas(pmi, offCount, offTable, MI_SLOT_ROW, wId))
            cFound++;
        else
            ZVMemset(&pwIds[i], 0, sizeof(WORD));
    }
    return cFound;
}

void ZVValidateOptionSlot(PCMODELINFO pmi, PDEVICEPROPERTY pdp)
{
    WORD cSlots = MIByte(pmi, MI_OPTSLOTS);
    pdp->wSlotCount = cSlots;
    WORD c1 = pdp->wFontCount, c2 = pdp->wSlot2Count;
    BOOL bNoTables = MIWord(pmi, MI_SLOT1_COUNT) == 0 && MIWord(pmi, MI_SLOT2_COUNT) == 0;
    if (cSlots == 0 || (c1 == 0 && c2 == 0) || bNoTables || (DWORD)c1 + c2 > cSlots) {
        c1 = 0;
        c2 = 0;
    } else {
        c1 = CheckSlotGroup(pmi, MI_SLOT1_COUNT, MI_SLOT1_OFF, c1, pdp->awFontIds);
        c2 = CheckSlotGroup(pmi, MI_SLOT2_COUNT, MI_SLOT2_OFF, c2, pdp->awSlot2Ids);
        if ((DWORD)c1 + c2 > cSlots) {
            c1 = 0;
            c2 = 0;
        }
    }
    pdp->wFontCount = c1;
    pdp->wSlot2Count = c2;
    if (c1 == 0)
        ZVMemset(pdp->awFontIds, 0, sizeof pdp->awFontIds);
    if (c2 == 0)
        ZVMemset(pdp->awSlot2Ids, 0, sizeof pdp->awSlot2Ids);
}

void ZVValidateMemory(PCMODELINFO pmi, PDEVICEPROPERTY pdp)
{
    int n = MIWord(pmi, MI_MEMORY_COUNT);
    if (n == 0)
        return;
    PCMODELINFO p = MITable(pmi, MI_MEMORY_OFF);
    LONG lMemory = pdp->lMemory;
    for (int i = 0; i < n; i++)
        if (MILong(p, (size_t)i * 4) == lMemory)
            return;
    pdp->lMemory = MILong(p, 0);
}

void ZVValidateProperty(HANDLE hModule, PCMODELINFO pmi, PDEVICEPROPERTY pdp, HANDLE hPrinter,
                        const FORMBASE *pfb)
{
    if (pmi == NULL || pdp == NULL)
        return;
    ZVValidateOPSList(pmi, pdp);
    ZVValidateOptionSlot(pmi, pdp);
    ZVValidateMemory(pmi, pdp);

    // Tray rows: one per model source and per source of every option group.
    PCMODELINFO pRows = NULL;
    int cModel = ZVModelSources(pmi, &pRows);
    int cAll = cModel;
    int cGroups = MIWord(pmi, MI_OPTGROUP_COUNT);
    PCMODELINFO pGroup = MITable(pmi, MI_OPTGROUP_OFF);
    for (int g = 0; g < cGroups; g++) {
        cAll += MIWord(pGroup, 4);
        pGroup += 8 + 2 * (size_t)MIWord(pGroup, 4);
    }
    pdp->wTrayRows = (WORD)(cAll > DP_MAX_TRAYROWS ? DP_MAX_TRAYROWS : cAll);

    // The name of an empty tray under the two-language rule; the kernel build
    // compares the system code page with the printer's.
    BOOL bBase;
    if constexpr (kZvKernel)
        bBase = GETACP() != pdp->dwCodePage;
    else
        bBase = ZVBaseIds(pmi);

    int cWalk = cModel + pdp->wOptSrcCount;
    if (cWalk > DP_MAX_TRAYROWS)
        cWalk = DP_MAX_TRAYROWS;
    int cKept = 0;
    for (int i = 0; i < cWalk; i++) {
        TRAYFORM tf;
        ZVMemcpy(&tf, &pdp->aTray[i], sizeof tf);
        SHORT sSource = (SHORT)tf.wSource;
        if (sSource == 263 || sSource == 264 || !SupportSource(pmi, sSource, pdp))
            continue;
        tf.szForm[31] = 0;
        if (!SupportPaper((SHORT)tf.wPaper, pfb, TRUE) || ZVGetFormId(pfb, tf.szForm) == 0) {
            tf.wPaper = 0;
            ZVMemset(tf.szForm, 0, sizeof tf.szForm);
            ZVLoadString(hModule, STRID_EMPTY_TRAY, tf.szForm, 32, bBase);
        }
        ZVMemcpy(&pdp->aTray[cKept++], &tf, sizeof tf);
    }
    pdp->wValidRows = (WORD)cKept;
}
