// String helpers with the library's own results, and conversions between
// ANSI (the system code page) and wide strings.
#include <cstring>

#include "settings.h"
#include "win/strings.h"

// Characters before the terminator, for ANSI and wide strings alike.
template <class C>
static int CharCount(const C *psz)
{
    int n = 0;
    while (psz[n])
        n++;
    return n;
}

// Copies up to and with the terminator; the characters copied.
template <class C>
static int CopyWithTerminator(C *pszDst, const C *pszSrc)
{
    // The condition tests the character just copied and then steps on, so the terminator is
    // counted too: "ab" gives 3. Nothing bounds the destination.
    int n = 0;
    do {
        pszDst[n] = pszSrc[n];
    } while (pszSrc[n++]);
    return n;
}

int ZVStrlen(LPCSTR psz)
{
    return CharCount(psz);
}

int ZVStrcpy(LPSTR pszDst, LPCSTR pszSrc)
{
    return CopyWithTerminator(pszDst, pszSrc);
}

// Tells only equal (0) from different (1); the result carries no order and cannot be used for
// sorting.
int ZVStrcmp(LPCSTR psz1, LPCSTR psz2)
{
    return strcmp(psz1, psz2) == 0 ? 0 : 1;
}

// Returns how many of the n characters were left when the comparison stopped, so 0 means all n
// matched. "ABC" against "ABD" with n = 3 gives 1. The end of either string also stops it: "AB"
// against itself with n = 5 gives 3.
int ZVStrcmpn(LPCSTR psz1, LPCSTR psz2, int n)
{
    while (n > 0 && *psz1 && *psz2) {
        if (*psz1 != *psz2)
            return n;
        psz1++;
        psz2++;
        n--;
    }
    return n;
}

// The result is in bytes, not characters; callers divide by sizeof(WCHAR) where they need a
// character count.
int ZVWStrlen(LPCWSTR psz)
{
    return CharCount(psz) * (int)sizeof(WCHAR);
}

int ZVWStrcpy(LPWSTR pszDst, LPCWSTR pszSrc)
{
    return CopyWithTerminator(pszDst, pszSrc);
}

// n must be at least 1, because the first character is copied before n is tested. A source of n or
// more characters leaves the destination unterminated: "abc" with n = 2 writes two characters and
// returns 2.
int ZVWStrncpy(LPWSTR pszDst, LPCWSTR pszSrc, int n)
{
    int i = 0;
    do {
        pszDst[i] = pszSrc[i];
    } while (pszSrc[i++] && i < n);
    return i;
}

int ZVWStrcmp(LPCWSTR psz1, LPCWSTR psz2)
{
    while (*psz1 && *psz1 == *psz2) {
        psz1++;
        psz2++;
    }
    return *psz1 == *psz2 ? 0 : 1;
}

// The caller frees the result with ZVMemFree. An empty string gives NULL, the same as a failed
// conversion.
LPSTR ZVUnicodeToMultiByte(LPCWSTR psz)
{
    if (psz == NULL || psz[0] == 0)
        return NULL;
#ifdef ZV_KERNEL_MODE
    // A wide character (two bytes) gives at most two ANSI bytes.
    ULONG cbIn = (ULONG)ZVWStrlen(psz);
    // Three characters make cbIn 6, and the seventh byte is for the terminator, which is written
    // by hand below at the converted length.
    LPSTR pszOut = (LPSTR)ZVMemAlloc(cbIn + 1);
    if (pszOut == NULL)
        return NULL;
    ULONG cbOut = 0;
    EngUnicodeToMultiByteN(pszOut, cbIn, &cbOut, (PWSTR)psz, cbIn);
    if (cbOut == 0) {
        ZVMemFree(pszOut);
        return NULL;
    }
    pszOut[cbOut] = 0;
    return pszOut;
#else
    // A source length of -1 includes the terminator in both the count and the conversion, so
    // nothing is appended afterwards.
    int cb = WideCharToMultiByte(CP_ACP, 0, psz, -1, NULL, 0, NULL, NULL);
    if (cb <= 0)
        return NULL;
    LPSTR pszOut = (LPSTR)ZVMemAlloc((SIZE_T)cb);
    if (pszOut == NULL)
        return NULL;
    if (WideCharToMultiByte(CP_ACP, 0, psz, -1, pszOut, cb, NULL, NULL) <= 0) {
        ZVMemFree(pszOut);
        return NULL;
    }
    return pszOut;
#endif
}

LPWSTR ZVMultiByteToUnicode(LPCSTR psz)
{
    if (psz == NULL || psz[0] == 0)
        return NULL;
#ifdef ZV_KERNEL_MODE
    ULONG cbIn = (ULONG)strlen(psz);
    // Each ANSI byte yields at most one wide character, so cbIn characters and a terminator are
    // always enough.
    LPWSTR pszOut = (LPWSTR)ZVMemAlloc((cbIn + 1) * sizeof(WCHAR));
    if (pszOut == NULL)
        return NULL;
    ULONG cbOut = 0;
    EngMultiByteToUnicodeN(pszOut, cbIn * sizeof(WCHAR), &cbOut, (PCHAR)psz, cbIn);
    if (cbOut == 0) {
        ZVMemFree(pszOut);
        return NULL;
    }
    // cbOut is in bytes and has to be halved to index characters.
    pszOut[cbOut / sizeof(WCHAR)] = 0;
    return pszOut;
#else
    int cch = MultiByteToWideChar(CP_ACP, 0, psz, -1, NULL, 0);
    if (cch <= 0)
        return NULL;
    LPWSTR pszOut = (LPWSTR)ZVMemAlloc((SIZE_T)cch * sizeof(WCHAR));
    if (pszOut == NULL)
        return NULL;
    if (MultiByteToWideChar(CP_ACP, 0, psz, -1, pszOut, cch) <= 0) {
        ZVMemFree(pszOut);
        return NULL;
    }
    return pszOut;
#endif
}
