// Lookups in the paper table: a paper's facts by kind, and a paper by name.
#include "settings.h"

// Scans the paper table row by row, by id for ZVGetPaperInfo and by loaded name for ZVGetPaperID.
// Both answer 0 when nothing matches, and row or code pointers are good only while the table is
// allocated.
static const PAPERINFO *FindPaper(const PAPERTABLE *pTable, SHORT sPaperId)
{
    if (pTable == NULL)
        return NULL;
    for (DWORD i = 0; i < pTable->cRows; i++)
        if (pTable->aRows[i].sPaperId == sPaperId)
            return &pTable->aRows[i];
    return NULL;
}

// Kinds 3 to 5 answer pointers into the table, so the result is pointer-sized.
ULONG_PTR ZVGetPaperInfo(const PAPERTABLE *pTable, SHORT sPaperId, int iKind, int iResolution)
{
    const PAPERINFO *p = FindPaper(pTable, sPaperId);
    if (p == NULL)
        return 0;
    switch (iKind) {
    // Width goes in the high 16 bits, length in the low; ZVGetFormBase unpacks them that way.
    case PI_SIZE: return ((ULONG_PTR)p->wWidth << 16) | p->wLength;
    case PI_NAMEID: return p->wNameId;
    case PI_PRINTABLE: {
        if (pTable->wBaseRes == 0)
            return 0;
        // Scales from the table's base resolution to the requested one, multiplying first to limit
        // rounding loss.
        ULONG_PTR w = (ULONG_PTR)p->wPrnWidth * (ULONG)iResolution / pTable->wBaseRes;
        ULONG_PTR l = (ULONG_PTR)p->wPrnLength * (ULONG)iResolution / pTable->wBaseRes;
        return ((w & 0xFFFF) << 16) | (l & 0xFFFF);
    }
    case PI_CODE1: return (ULONG_PTR)p->szCode1;
    case PI_CODE2: return (ULONG_PTR)p->szCode2;
    case PI_ROW: return (ULONG_PTR)p;
    case PI_DATANUMBER: return p->wDataNumber;
    default: return 0;
    }
}

SHORT ZVGetPaperID(HANDLE hModule, const PAPERTABLE *pTable, LPCWSTR pszName, BOOL bBaseIds)
{
    if (pTable == NULL || pszName == NULL)
        return 0;
    for (DWORD i = 0; i < pTable->cRows; i++) {
        WCHAR szPaper[32];
        // A row whose name does not load is skipped, so szPaper is compared only once filled.
        if (ZVLoadString(hModule, pTable->aRows[i].wNameId, szPaper, 32, bBaseIds) == 0)
            continue;
        if (ZVWStrcmp(szPaper, pszName) == 0)
            return pTable->aRows[i].sPaperId;
    }
    return 0;
}
