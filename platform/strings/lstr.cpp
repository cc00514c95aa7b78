// The lstr family: lengths, copies, concatenation and comparisons. Copies
// and lengths accept NULL as Windows does (length 0, copy result NULL).
// Comparisons order as the user's locale does for the texts the driver
// compares: letters ignoring case first, then lower case before upper case.
#include <cstring>
#include <string>

#include "codec.h"
#include "win/strings.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace {

template <typename T>
int lengthOf(const T *s)
{
    if (s == NULL)
        return 0;
    int n = 0;
    while (s[n] != 0)
        n++;
    return n;
}

template <typename T>
T *copyN(T *dst, const T *src, int iMaxLength)
{
    if (dst == NULL || src == NULL)
        return NULL;
    if (iMaxLength <= 0)
        return dst;
    int i = 0;
    for (; i < iMaxLength - 1 && src[i] != 0; i++)
        dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

// lstrcpy: the whole string with its NUL; NULL where either is missing.
template <typename T>
T *copyAll(T *dst, const T *src)
{
    if (dst == NULL || src == NULL)
        return NULL;
    std::memmove(dst, src, (lengthOf(src) + 1) * sizeof(T));
    return dst;
}

// lstrcat: src copied after the end of dst; NULL where either is missing.
template <typename T>
T *append(T *dst, const T *src)
{
    if (dst == NULL || src == NULL)
        return NULL;
    copyAll(dst + lengthOf(dst), src);
    return dst;
}

// -1, 0 or 1; the case of a letter only decides between texts equal without it.
int compareWide(std::u16string_view a, std::u16string_view b, bool ignoreCase)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; i++) {
        char16_t la = zvplat::codec::ToLower(a[i]);
        char16_t lb = zvplat::codec::ToLower(b[i]);
        if (la != lb)
            return la < lb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    if (ignoreCase)
        return 0;
    for (size_t i = 0; i < n; i++) {
        if (a[i] == b[i])
            continue;
        bool lowerA = zvplat::codec::ToLower(a[i]) == a[i];
        return lowerA ? -1 : 1;
    }
    return 0;
}

int compareAnsi(LPCSTR a, LPCSTR b, bool ignoreCase)
{
    return compareWide(zvplat::AnsiToUtf16(a ? a : ""), zvplat::AnsiToUtf16(b ? b : ""),
                       ignoreCase);
}

int compareW(LPCWSTR a, LPCWSTR b, bool ignoreCase)
{
    return compareWide(std::u16string_view(a ? a : u""), std::u16string_view(b ? b : u""),
                       ignoreCase);
}

} // namespace

ZVAPI int WINAPI lstrlenA(LPCSTR lpString) noexcept
{
    return lengthOf(lpString);
}
ZVAPI int WINAPI lstrlenW(LPCWSTR lpString) noexcept
{
    return lengthOf(lpString);
}

ZVAPI LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2) noexcept
{
    return copyAll(lpString1, lpString2);
}

ZVAPI LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) noexcept
{
    return copyAll(lpString1, lpString2);
}

ZVAPI LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) noexcept
{
    return copyN(lpString1, lpString2, iMaxLength);
}

ZVAPI LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) noexcept
{
    return copyN(lpString1, lpString2, iMaxLength);
}

ZVAPI LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2) noexcept
{
    return append(lpString1, lpString2);
}

ZVAPI LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2) noexcept
{
    return append(lpString1, lpString2);
}

ZVAPI int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) noexcept
{
    return zvplat::QuietEntry(__func__, 0,
                              [&] { return compareAnsi(lpString1, lpString2, false); });
}
ZVAPI int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) noexcept
{
    return compareW(lpString1, lpString2, false);
}
ZVAPI int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) noexcept
{
    return zvplat::QuietEntry(__func__, 0, [&] { return compareAnsi(lpString1, lpString2, true); });
}
ZVAPI int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) noexcept
{
    return compareW(lpString1, lpString2, true);
}
