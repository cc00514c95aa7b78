// The device-font table: one entry per usable row of the model's and the
// installed option font lists, a twin for fonts of the printer's own
// character set; and the advance widths of those fonts.
#include "device_fonts.h"

#include <cstring>

#include "le.h"
#include "settings.h"
#include "zvlasterr.h"
#ifndef ZV_KERNEL_MODE
#include "win/resources.h"
#endif

// Builds a table of device fonts from the model, list and metrics records of the resource module,
// and later works out glyph widths from it. ZVLoadIFIMetrics drops any earlier table, then runs
// AddFontList over the model's lists and after them the option lists; each row taken is filled in
// by ZVPFMtoIFI. ZVDevFontWidths relies on the resulting numbering: face n is entry n - 1. The
// PDEV points at the first entry, not at the table's start, so freeing goes through
// ZVDevFontTable.
#define MAX_OPTION_LISTS 5

// A resource's bytes inside the module and their size; NULL when missing or empty.
static const BYTE *FindRes(HANDLE hRes, WORD wId, WORD wType, ULONG *pcb)
{
    *pcb = 0;
    if (hRes == NULL)
        return NULL;
#ifdef ZV_KERNEL_MODE
    ULONG cb = 0;
    PVOID pv = EngFindResource(hRes, wId, wType, &cb);
#else
    // The user-mode build holds the resource module as a data module.
    HMODULE hMod = (HMODULE)hRes;
    HRSRC hrsrc = FindResourceW(hMod, MAKEINTRESOURCEW(wId), MAKEINTRESOURCEW(wType));
    HGLOBAL hData = hrsrc ? LoadResource(hMod, hrsrc) : NULL;
    LPCVOID pv = hData ? LockResource(hData) : NULL;
    DWORD cb = pv ? SizeofResource(hMod, hrsrc) : 0;
#endif
    if (pv == NULL || cb == 0)
        return NULL;
    *pcb = cb;
    // The bytes belong to the loaded module: callers only read them and must not free them.
    return (const BYTE *)pv;
}

// TRUE when cb bytes from off lie inside a resource of cbRes bytes.
static BOOL Inside(ULONGLONG off, ULONGLONG cb, ULONG cbRes)
{
    // The sum is formed in 64 bits, so a large 32-bit offset cannot wrap: 0xFFFFFFF0 + 0x20 gives
    // 0x100000010 and is refused.
    return off + cb <= cbRes;
}

static HANDLE ResModule(PDEV *pPDev)
{
    return pPDev->aModules[KMSLOT_RESOURCE].hModule;
}

DEVFONTTABLE *ZVDevFontTable(PDEV *pPDev)
{
    if (pPDev == NULL || pPDev->pDevFonts == NULL)
        return NULL;
    // pDevFonts is the address of aEntry inside the allocation; stepping back by its offset gives
    // the pointer that ZVMemFree needs.
    return (DEVFONTTABLE *)((BYTE *)pPDev->pDevFonts - offsetof(DEVFONTTABLE, aEntry));
}

void ZVFreeDevFonts(PDEV *pPDev)
{
    DEVFONTTABLE *pTable = ZVDevFontTable(pPDev);
    if (pTable == NULL)
        return;
    // cAll counts finished entries only, which is enough because AddFontList attaches pIfi as the
    // last step before counting an entry.
    for (DWORD i = 0; i < pTable->cAll && i < DEVFONT_MAX; i++)
        if (pTable->aEntry[i].pIfi != NULL)
            ZVMemFree(pTable->aEntry[i].pIfi);
    ZVMemFree(pTable);
    pPDev->pDevFonts = NULL;
    pPDev->cDevFonts = 0;
}

BOOL ZVPFMtoIFI(DEVFONTTABLE *pTable, DWORD /*dwBaseResX*/, DWORD dwBaseResY, const BYTE *pbPfm,
                ULONG cbPfm, ULONG iEntry)
{
    if (pTable == NULL || pbPfm == NULL || iEntry < 1 || iEntry > DEVFONT_MAX ||
        !Inside(0, PFM_WIDTHS, cbPfm))
        return FALSE;
    DEVFONTENTRY *pe = &pTable->aEntry[iEntry - 1];
    ULONG offExt = PFM_WIDTHS;
    if (pbPfm[PFM_FLAGS] & PFM_HASWIDTHS) {
        if (pbPfm[PFM_LASTCHAR] < pbPfm[PFM_FIRSTCHAR])
            return FALSE;
        // The width table holds one word more than there are characters: first 32 and last 126
        // give 96 words, so the extension starts 192 bytes after PFM_WIDTHS.
        offExt += (pbPfm[PFM_LASTCHAR] - pbPfm[PFM_FIRSTCHAR] + 2) * sizeof(WORD);
    }
    if (!Inside(offExt, PFM_EXT_SIZE, cbPfm))
        return FALSE;
    DWORD offFirst = LeGet32(pbPfm + offExt + PFM_EXT_FIRST);
    DWORD offSecond = LeGet32(pbPfm + offExt + PFM_EXT_SECOND);
    if (offFirst == 0 || offSecond == 0)
        return TRUE;
    WORD wUnits = LeGet16(pbPfm + PFM_UNITS);
    // wUnits divides the height below, so zero is refused here together with records that reach
    // past the resource.
    if (wUnits == 0 || !Inside(offFirst, PFM_FIRST_SIZE, cbPfm) ||
        !Inside(offSecond, PFM_SECOND_SIZE, cbPfm))
        return FALSE;
    DWORD offString = LeGet32(pbPfm + offSecond + PFM_SECOND_STRING);
    WORD cbString = 0;
    if (offString != 0) {
        if (!Inside(offString, PFM_STRING_BYTES, cbPfm))
            return FALSE;
        cbString = LeGet16(pbPfm + offString + PFM_STRING_LENGTH);
        // The length word is itself read from the resource, so the string's bytes need this second
        // check once it is known.
        if (!Inside((ULONGLONG)offString + PFM_STRING_BYTES, cbString, cbPfm))
            return FALSE;
    }
    SHORT sHeight = (SHORT)LeGet16(pbPfm + offFirst + PFM_FIRST_HEIGHT);
    // Scales the height from the font's units to the base resolution, multiplying first in 64
    // bits: height 100, resolution 1200 and 600 units give 200.
    pe->lHeight = (LONG)((LONGLONG)sHeight * (LONGLONG)dwBaseResY / wUnits);
    pe->wMetricsWord = LeGet16(pbPfm + offSecond + PFM_SECOND_WORD);
    // A longer selection string is cut to what abSelect can hold.
    pe->cbSelect = cbString < DEVFONT_SELECT_MAX ? cbString : DEVFONT_SELECT_MAX;
    if (pe->cbSelect != 0)
        memcpy(pe->abSelect, pbPfm + offString + PFM_STRING_BYTES, pe->cbSelect);
    return TRUE;
}

// Adds the usable rows of one font list. FALSE for a missing list or
// metrics resource; a full table stops quietly (*pbFull).
static BOOL AddFontList(PDEV *pPDev, DEVFONTTABLE *pTable, WORD wList, BOOL bSameCodePage,
                        BOOL *pbFull)
{
    HANDLE hRes = ResModule(pPDev);
    ULONG cbList = 0;
    const BYTE *pbList = FindRes(hRes, wList, RES_FONTLIST, &cbList);
    if (pbList == NULL || cbList < sizeof(WORD))
        return FALSE;
    WORD cRows = LeGet16(pbList);
    BYTE bPrinterSet = pPDev->bPrinterCharSet;
    // The end of row i is checked against the list's size, so a row count larger than the data
    // stops at the last whole row.
    for (ULONG i = 0;
         i < cRows && Inside(sizeof(WORD) + (ULONGLONG)(i + 1) * FONTLIST_ROW, 0, cbList); i++) {
        const BYTE *pbRow = pbList + sizeof(WORD) + i * FONTLIST_ROW;
        WORD wFontId = LeGet16(pbRow);
        BYTE bRowSet = pbRow[FONTLIST_CHARSET];
        if (!bSameCodePage && bPrinterSet != 0 && bPrinterSet == bRowSet)
            continue; // the printer's own character set needs the system's code page
        ULONG cbPfm = 0;
        const BYTE *pbPfm = FindRes(hRes, wFontId, RES_FONTMETRICS, &cbPfm);
        if (pbPfm == NULL)
            return FALSE;
        // A font of the printer's own character set makes two entries. Both share wFontId and its
        // metrics, but the second gets its own wMetricsId, DEVFONT_TWIN_ID higher.
        int cMade = (bPrinterSet != 0 && bPrinterSet == bRowSet) ? 2 : 1;
        for (int iTwin = 0; iTwin < cMade; iTwin++) {
            // Checked for each twin, so at the limit a font may get its first entry and not its
            // second.
            if (pTable->cAll >= DEVFONT_MAX) {
                *pbFull = TRUE;
                return TRUE;
            }
            DEVFONTENTRY *pe = &pTable->aEntry[pTable->cAll];
            // ZVPFMtoIFI can succeed without setting any field, so the entry must be zeroed
            // beforehand.
            memset(pe, 0, sizeof(*pe));
            pe->lNumber = (LONG)pTable->cAll + 1;
            pe->wFontId = wFontId;
            pe->lTwin = iTwin;
            pe->wMetricsId = (WORD)(wFontId + iTwin * DEVFONT_TWIN_ID);
            if (!ZVPFMtoIFI(pTable, pPDev->dwBaseResX, pPDev->dwBaseResY, pbPfm, cbPfm,
                            pTable->cAll + 1))
                return FALSE;
#ifndef ZV_KERNEL_MODE
            // The user-mode build keeps the entry's IFIMETRICS with the entry.
            ULONG cbIfi = 0;
            const BYTE *pbIfi = FindRes(hRes, pe->wMetricsId, RES_IFIMETRICS, &cbIfi);
            if (pbIfi == NULL || cbIfi < sizeof(ZVIFIMETRICS))
                return FALSE;
            // Allocated after the other checks of this entry: a failure before or here leaves
            // nothing that the uncounted entry would own.
            pe->pIfi = (ZVIFIMETRICS *)ZVMemAlloc(sizeof(ZVIFIMETRICS));
            if (pe->pIfi == NULL)
                return FALSE;
            memcpy(pe->pIfi, pbIfi, sizeof(ZVIFIMETRICS));
#endif
            // From here on the entry counts, and ZVFreeDevFonts takes care of its pIfi.
            pTable->cAll++;
        }
    }
    return TRUE;
}

ULONG ZVLoadIFIMetrics(PDEV *pPDev, PCMODELINFO pmi, BOOL bModelFonts)
{
    if (pPDev == NULL || pmi == NULL) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Dropped first, so that a repeated call does not leak the earlier table.
    ZVFreeDevFonts(pPDev);
    // The model record's own size bounds the list ids read from it.
    ULONG cbModel = 0;
    if (FindRes(ResModule(pPDev), (WORD)pPDev->dwModelId, RES_MODELINFO, &cbModel) == NULL ||
        !Inside(MI_FONTLIST_OFF, sizeof(WORD), cbModel)) {
        ZVSetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    // AddFontList reads cAll without it being set here, so the allocation has to come back zeroed.
    DEVFONTTABLE *pTable = (DEVFONTTABLE *)ZVMemAlloc(sizeof(DEVFONTTABLE));
    if (pTable == NULL) {
        ZVSetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // Attached before the lists are read, so a table left half built by a failure can still be
    // found and released by ZVFreeDevFonts.
    pPDev->pDevFonts = pTable->aEntry;

    BOOL bSameCodePage = GETACP() == pPDev->dwPrinterCodePage;
    BOOL bOk = TRUE;
    BOOL bFull = FALSE;
    if (bModelFonts) {
        WORD cLists = MIWord(pmi, MI_FONTLIST_COUNT);
        WORD offIds = MIWord(pmi, MI_FONTLIST_OFF);
        for (ULONG i = 0; bOk && !bFull && i < cLists; i++) {
            ULONG off = offIds + i * sizeof(WORD);
            WORD wList;
            // Both the id's offset and the list must be good; the first failure ends the loop,
            // while a full table ends it with bOk still TRUE.
            bOk = LeGet16At(pmi, cbModel, off, &wList) &&
                  AddFontList(pPDev, pTable, wList, bSameCodePage, &bFull);
        }
    }
    // Taken between the two loops, so that the option count follows by subtraction: 12 entries
    // here and 15 at the end make 3 option fonts.
    pTable->cModel = pTable->cAll;
    for (ULONG i = 0; bOk && !bFull && i < pPDev->cOptionFonts && i < MAX_OPTION_LISTS; i++)
        bOk = AddFontList(pPDev, pTable, (WORD)pPDev->adwOptionFontIds[i], bSameCodePage, &bFull);
    pTable->cOption = pTable->cAll - pTable->cModel;
    pPDev->cDevFonts = pTable->cAll;
    if (!bOk) {
        ZVSetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    if (pTable->cAll == 0)
        ZVSetLastError(ERROR_INVALID_DATA);
    return pTable->cAll;
}

// The length, in 28.4, of a notional vector under the font's transform.
static BOOL XformLength(XFORMOBJ *pxo, LONG x, LONG y, LONG *plLength)
{
    POINTL ptl = {x, y};
    POINTFIX ptfx = {0, 0};
    if (!XFORMOBJ_bApplyXform(pxo, XF_LTOFX, 1, &ptl, &ptfx))
        return FALSE;
    *plLength = ZVHypot(ptfx.x, ptfx.y);
    return TRUE;
}

static USHORT ToFix(LONG lDots)
{
    // Four fraction bits in a USHORT: 4095 dots give 65520, while 4096 would give 65536 and is
    // held at 0xFFFF. Negative widths become 0.
    LONGLONG v = (LONGLONG)lDots * 16;
    if (v < 0)
        return 0;
    return v > 0xFFFF ? (USHORT)0xFFFF : (USHORT)v;
}

BOOL ZVDevFontWidths(PDEV *pPDev, FONTOBJ *pfo, const HGLYPH *phg, USHORT *pusWidths, ULONG cGlyphs)
{
    // The range check on iFace is what keeps the index iFace - 1 inside the counted entries.
    if (pPDev == NULL || pfo == NULL || phg == NULL || pusWidths == NULL ||
        pPDev->pDevFonts == NULL || pfo->iFace < 1 || pfo->iFace > pPDev->cDevFonts) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DEVFONTENTRY *pe = &pPDev->pDevFonts[pfo->iFace - 1];
    HANDLE hRes = ResModule(pPDev);
    ZVIFIMETRICS ifi;
    // Entries without their own copy read the metrics from the resource again, with the size
    // checked before copying.
    if (pe->pIfi != NULL) {
        ifi = *pe->pIfi;
    } else {
        ULONG cbIfi = 0;
        const BYTE *pbIfi = FindRes(hRes, pe->wMetricsId, RES_IFIMETRICS, &cbIfi);
        if (pbIfi == NULL || cbIfi < sizeof(ifi)) {
            ZVSetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        memcpy(&ifi, pbIfi, sizeof(ifi));
    }
    XFORMOBJ *pxo = FONTOBJ_pxoGetXform(pfo);
    // Both values are divisors below.
    if (pxo == NULL || ifi.fwdUnitsPerEm == 0 || ifi.ulAspectY == 0) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LONGLONG llDpiY = pPDev->dwDeviceResY;
    // The limits are converted to device dots: a lowest size of 4 at 1200 dpi with an aspect of
    // 600 gives 8.
    LONG lLow = (LONG)(llDpiY * ifi.fwdLowestPPEm / ifi.ulAspectY);
    LONG lHigh = (LONG)(llDpiY * pe->lHeight / ifi.ulAspectY);

    if (ifi.jWinPitchAndFamily & ZVIFI_VARIABLE_PITCH) {
        ULONG cbPfm = 0;
        const BYTE *pbPfm = FindRes(hRes, pe->wFontId, RES_FONTMETRICS, &cbPfm);
        LONG lEm = 0;
        // Proportional widths need the character table of the metrics resource; without it no
        // width can be worked out.
        if (pbPfm == NULL || cbPfm < PFM_WIDTHS || !(pbPfm[PFM_FLAGS] & PFM_HASWIDTHS) ||
            !XformLength(pxo, 0, ifi.fwdUnitsPerEm, &lEm)) {
            ZVSetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        BYTE bFirst = pbPfm[PFM_FIRSTCHAR];
        ULONG cWidths = pbPfm[PFM_LASTCHAR] >= bFirst ? pbPfm[PFM_LASTCHAR] - bFirst + 2 : 0;
        // A table that runs past the resource counts as empty, so the first glyph asked for fails
        // below.
        if (!Inside(PFM_WIDTHS, (ULONGLONG)cWidths * sizeof(WORD), cbPfm))
            cWidths = 0;
        // From 28.4 to whole dots, rounded up: 160 gives 10 and 161 gives 11.
        LONG t = (lEm + 15) >> 4;
        if (t < lLow)
            t = lLow;
        // Applied after the lower limit, so the upper one wins if the two cross.
        if (t > lHigh)
            t = lHigh;
        for (ULONG i = 0; i < cGlyphs; i++) {
            HGLYPH hg = phg[i];
            // Glyphs outside the font's range are measured as its default character, which must
            // still pass the table check below.
            if (hg < ifi.wcFirstChar || hg > ifi.wcLastChar)
                hg = ifi.wcDefaultChar;
            // The first test also keeps the unsigned subtraction from wrapping. On failure, widths
            // of earlier glyphs have already been written.
            if (hg < bFirst || hg - bFirst >= cWidths) {
                ZVSetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            WORD wWidth = LeGet16(pbPfm + PFM_WIDTHS + (hg - bFirst) * sizeof(WORD));
            // At a size of 50 dots, a width of 500 in an em of 1000 gives 25 dots, stored as 400.
            pusWidths[i] = ToFix((LONG)((LONGLONG)t * wWidth / ifi.fwdUnitsPerEm));
        }
        return TRUE;
    }

    // Fixed pitch: the cell comes from the font's maximum advance, and half of it is transformed
    // separately.
    LONG lFull = 0, lHalf = 0;
    if (!XformLength(pxo, ifi.fwdMaxCharInc, 0, &lFull) ||
        !XformLength(pxo, ifi.fwdMaxCharInc / 2, 0, &lHalf)) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lHalf = (lHalf + 15) >> 4;
    if (lHalf < lLow)
        lHalf = lLow;
    if (ifi.jWinCharSet == pPDev->bPrinterCharSet) {
        // Double-byte codes take the full cell, single bytes the half cell.
        lFull = ((lFull + 15) >> 4) & ~1L;
        // The full cell was rounded up and made even before this cap: 353 in 28.4 gives 23 dots,
        // then 22.
        if (lFull > lHigh)
            lFull = lHigh;
        for (ULONG i = 0; i < cGlyphs; i++)
            pusWidths[i] = ToFix(phg[i] > 0xFF ? lFull : lHalf);
    } else {
        if (lHalf > lHigh)
            lHalf = lHigh;
        // Outside the printer's character set each glyph gets the half cell, whatever its code.
        for (ULONG i = 0; i < cGlyphs; i++)
            pusWidths[i] = ToFix(lHalf);
    }
    return TRUE;
}
