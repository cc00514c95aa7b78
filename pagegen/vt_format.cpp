// The generator's formatted commands, written without the output module's
// printf: the placeholders are the ops record's own (%l and %d a signed
// 32-bit number, %ul an unsigned one, %s a text, %% a percent sign), the
// numbers plain decimals made by a small formatter, and the whole text goes
// out in one write, as the module's printf would write it.
#include <cstdarg>
#include <cstdint>
#include <new>

#include "pagegen.h"

DWORD VtDecimal(char *psz, ULONG ulValue, BOOL fNegative)
{
    char szDigits[10];
    DWORD c = 0;
    do {
        szDigits[c++] = (char)('0' + ulValue % 10);
        ulValue /= 10;
    } while (ulValue != 0);
    DWORD cch = 0;
    if (fNegative)
        psz[cch++] = '-';
    while (c != 0)
        psz[cch++] = szDigits[--c];
    return cch;
}

DWORD VtDecimalSigned(char *psz, LONG lValue)
{
    // The magnitude in unsigned arithmetic, so that the lowest value has one.
    ULONG ul = lValue < 0 ? 0u - (ULONG)lValue : (ULONG)lValue;
    return VtDecimal(psz, ul, lValue < 0);
}

namespace {

// The text being made: a buffer on the stack, moved to the heap only for a
// long %s.
struct FormatText
{
    char szLocal[256];
    char *psz = szLocal;
    DWORD cch = 0;
    DWORD cchMax = sizeof szLocal;

    ~FormatText()
    {
        if (psz != szLocal)
            delete[] psz;
    }
    bool Room(DWORD cchMore)
    {
        if (cch + cchMore <= cchMax)
            return true;
        DWORD cchNew = cchMax;
        while (cchNew < cch + cchMore) {
            if (cchNew > 0x40000000)
                return false;
            cchNew *= 2;
        }
        char *pszNew = new (std::nothrow) char[cchNew];
        if (pszNew == NULL)
            return false;
        memcpy(pszNew, psz, cch);
        if (psz != szLocal)
            delete[] psz;
        psz = pszNew;
        cchMax = cchNew;
        return true;
    }
};

} // namespace

BOOL VtFormatOps(OUTPUTOPS *pOps, LPCSTR pszFormat, ...)
{
    if (pOps == NULL || pszFormat == NULL)
        return FALSE;
    FormatText t;
    va_list args;
    va_start(args, pszFormat);
    BOOL fOk = TRUE;
    for (const char *p = pszFormat; *p && fOk; p++) {
        if (!t.Room(12)) {
            fOk = FALSE;
            break;
        }
        if (*p != '%') {
            t.psz[t.cch++] = *p;
        } else if (p[1] == 'u' && p[2] == 'l') {
            t.cch += VtDecimal(t.psz + t.cch, (ULONG)va_arg(args, uint32_t), FALSE);
            p += 2;
        } else if (p[1] == 'l' || p[1] == 'd') {
            t.cch += VtDecimalSigned(t.psz + t.cch, (LONG)va_arg(args, int32_t));
            p += 1;
        } else if (p[1] == 's') {
            const char *s = va_arg(args, const char *);
            DWORD cchText = s ? (DWORD)strlen(s) : 0;
            if (!t.Room(cchText))
                fOk = FALSE;
            else if (cchText != 0)
                memcpy(t.psz + t.cch, s, cchText);
            t.cch += fOk ? cchText : 0;
            p += 1;
        } else if (p[1] == '%') {
            t.psz[t.cch++] = '%';
            p += 1;
        } else {
            t.psz[t.cch++] = '%';
        }
    }
    va_end(args);
    if (!fOk)
        return FALSE;
    return pOps->pfnWrite(pOps, t.psz, t.cch);
}
