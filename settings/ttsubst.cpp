// The substitution table: conversion of the resource form (ANSI rows) to the
// wide form used in memory and in printer data.
#include "build.h"
#include "internal.h"
#include "settings.h"
#include "win/spooler.h"

PTTSUBSTTABLE ZVConvertSubstTblRes(const TTSUBSTTABLERES *pRes)
{
    if (pRes == NULL)
        return NULL;
    WORD cRows = pRes->cRows;
    PTTSUBSTTABLE pTable =
        (PTTSUBSTTABLE)ZVMemAlloc(sizeof(WORD) + (SIZE_T)cRows * sizeof(TTSUBSTROW));
    if (pTable == NULL)
        return NULL;
    pTable->cRows = cRows;
    for (WORD i = 0; i < cRows; i++) {
        const TTSUBSTROWRES *pIn = &pRes->aRows[i];
        TTSUBSTROW *pOut = &pTable->aRows[i];
        const CHAR *apIn[2] = {pIn->szTrueType, pIn->szDevice};
        WCHAR *apOut[2] = {pOut->szTrueType, pOut->szDevice};
        for (int k = 0; k < 2; k++) {
            // The ANSI name may fill its field without a NUL: convert a bounded copy.
            CHAR szName[33];
            ZVMemcpy(szName, apIn[k], 32);
            szName[32] = 0;
            LPWSTR pszWide = ZVMultiByteToUnicode(szName);
            if (pszWide == NULL)
                continue; // a name that does not convert stays empty
            int n = ZVWStrlen(pszWide) / (int)sizeof(WCHAR);
            if (n > 31)
                n = 31;
            ZVMemcpy(apOut[k], pszWide, (SIZE_T)n * sizeof(WCHAR));
            ZVMemFree(pszWide);
        }
    }
    return pTable;
}

// Reads a printer data value; its stored size in *pcbNeeded.
static DWORD ReadValue(HANDLE hPrinter, LPCSTR pszName, LPCWSTR pwszName, LPBYTE pb, DWORD cb,
                       DWORD *pcbNeeded)
{
    DWORD dwType = 0;
    *pcbNeeded = 0;
#ifdef ZV_KERNEL_MODE
    (void)pszName;
    return EngGetPrinterData(hPrinter, (LPWSTR)pwszName, &dwType, pb, cb, pcbNeeded);
#else
    (void)pwszName;
    return GetPrinterDataA(hPrinter, (LPSTR)pszName, &dwType, pb, cb, pcbNeeded);
#endif
}

// An empty table: what the substitution page stores when the user chose no
// substitute for any face, as a count of 0 beside a rows value of 0 bytes. A
// count of 0 without that rows value (a save cut short between its two writes)
// is not taken for one.
static BOOL StoredEmpty(HANDLE hPrinter)
{
    BYTE b = 0;
    DWORD cbNeeded = 0;
    return ReadValue(hPrinter, ZV_TTS_TABLE_VALUE, u"ZVTTSTable", &b, 0, &cbNeeded) ==
               ERROR_SUCCESS &&
           cbNeeded == 0;
}

// The table of a printer: the printer-data form when its count is stored,
// else the model's resource form. TRUE with *ppTable NULL means the stored
// table is unusable and substitution is off; FALSE means no table at all.
BOOL ZVLoadTTSubstTable(HANDLE hPrinter, HANDLE hModule, WORD wSubstId, PTTSUBSTTABLE *ppTable)
{
    if (ppTable == NULL)
        return FALSE;
    *ppTable = NULL;
    DWORD dwCount = 0, cbNeeded = 0;
    BOOL bCount = ReadValue(hPrinter, ZV_TTS_COUNT_VALUE, u"ZVNumberTTSTable", (LPBYTE)&dwCount,
                            sizeof dwCount, &cbNeeded) == ERROR_SUCCESS &&
                  cbNeeded == sizeof dwCount;
    if (bCount && dwCount == 0 && StoredEmpty(hPrinter)) {
        // The user's empty table stays empty: the model's defaults do not come back.
        *ppTable = (PTTSUBSTTABLE)ZVMemAlloc(sizeof(WORD));
        if (*ppTable != NULL)
            (*ppTable)->cRows = 0;
        return TRUE; // without memory: no table, substitution off
    }
    if (bCount && dwCount != 0) {
        // The count must size a table that the u16 row count can describe.
        if (dwCount > 0xFFFF)
            return TRUE;
        SIZE_T cbRows = (SIZE_T)dwCount * sizeof(TTSUBSTROW);
        PTTSUBSTTABLE pTable = (PTTSUBSTTABLE)ZVMemAlloc(sizeof(WORD) + cbRows);
        if (pTable == NULL)
            return TRUE;
        pTable->cRows = (WORD)dwCount;
        if (ReadValue(hPrinter, ZV_TTS_TABLE_VALUE, u"ZVTTSTable", (LPBYTE)pTable->aRows,
                      (DWORD)cbRows, &cbNeeded) != ERROR_SUCCESS ||
            cbNeeded != cbRows) {
            ZVMemFree(pTable);
            return TRUE;
        }
        *ppTable = pTable;
        return TRUE;
    }
    // No stored count (or one of another size, or 0 without its empty rows): the model's table.
    if constexpr (kZvBuild == ZVKB_S76) {
        // The despooler side gets the resource form unconverted: check its size here.
        DWORD cb = 0;
        const TTSUBSTTABLERES *pRes =
            (const TTSUBSTTABLERES *)ZVFindResourceData(hModule, wSubstId, RES_TTSUBST, &cb);
        if (pRes == NULL || cb < sizeof(WORD) ||
            cb < sizeof(WORD) + (SIZE_T)pRes->cRows * sizeof(TTSUBSTROWRES))
            return FALSE;
        *ppTable = ZVConvertSubstTblRes(pRes);
    } else {
        *ppTable = (PTTSUBSTTABLE)ZVGetResource(hModule, wSubstId, RES_TTSUBST);
    }
    return *ppTable != NULL;
}
