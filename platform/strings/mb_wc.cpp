// MultiByteToWideChar, WideCharToMultiByte and the code-page queries.
// Counts follow Windows: a length of -1 takes the string with its NUL (and the
// result counts it), an output size of 0 asks for the size, and a buffer too
// small fails with ERROR_INSUFFICIENT_BUFFER after filling what fits.
#include <cstring>
#include <string>

#include "codec.h"
#include "win/strings.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace {

// The code page a caller named, or 0 with last error set.
UINT resolvePage(UINT CodePage)
{
    // Tested before Resolve, so such a page reports ERROR_CALL_NOT_IMPLEMENTED whatever Resolve
    // would make of it.
    if (zvplat::codec::IsUnimplemented(CodePage)) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return 0;
    }
    UINT cp = zvplat::codec::Resolve(CodePage);
    if (cp == 0)
        SetLastError(ERROR_INVALID_PARAMETER);
    return cp;
}

// Counts units of T, not bytes, up to and including the terminator: "ab" gives 3. The string must
// be terminated; both callers use it only for a length of -1, after their NULL check.
template <typename T>
size_t lengthWithNul(const T *s)
{
    size_t n = 0;
    while (s[n] != 0)
        n++;
    return n + 1;
}

// Copies a converted result into the caller's buffer: the size when asked for
// it, the count when it fits, 0 and ERROR_INSUFFICIENT_BUFFER otherwise.
template <typename T>
int deliver(const std::basic_string<T> &out, T *dst, int cchDst)
{
    // The callers return an int, so a larger count could not be reported. Checking before the size
    // query keeps both casts below lossless.
    if (out.size() > (size_t)INT32_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A size query returns before dst is touched, since the callers let dst be NULL when the size
    // is 0.
    if (cchDst == 0)
        return (int)out.size();
    // Counted in units of T. With 5 units converted and room for 3, the first 3 are copied, no NUL
    // is added, and the call still answers 0.
    size_t n = out.size() < (size_t)cchDst ? out.size() : (size_t)cchDst;
    std::memcpy(dst, out.data(), n * sizeof(T));
    if (out.size() > (size_t)cchDst) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return (int)out.size();
}

} // namespace

// Arguments, page and flags are checked in that order, and the first failure decides the last
// error. The whole input is then decoded into a temporary string, even for a size query, and
// deliver settles the count and the copy.
ZVAPI int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                                     int cbMultiByte, LPWSTR lpWideCharStr,
                                     int cchWideChar) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        // The buffer is examined only when cchWideChar is positive, so a size query may pass NULL.
        // Input and output starting at the same address are refused.
        if (lpMultiByteStr == NULL || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
            (cchWideChar > 0 && lpWideCharStr == NULL) ||
            (cchWideChar > 0 && (const void *)lpMultiByteStr == (const void *)lpWideCharStr)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        UINT cp = resolvePage(CodePage);
        if (cp == 0)
            return 0;
        // UTF-8 takes no flag but MB_ERR_INVALID_CHARS. This stands before the general check, so
        // MB_PRECOMPOSED with UTF-8 gives ERROR_INVALID_FLAGS while other pages accept it.
        if (cp == CP_UTF8 && (dwFlags & ~(DWORD)MB_ERR_INVALID_CHARS) != 0) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        if ((dwFlags & (MB_COMPOSITE | MB_USEGLYPHCHARS)) != 0 ||
            (dwFlags & ~(DWORD)(MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS |
                                MB_ERR_INVALID_CHARS)) != 0) {
            SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return 0;
        }
        // The first check left only -1 or a positive length, so the cast cannot wrap.
        size_t cb = cbMultiByte == -1 ? lengthWithNul(lpMultiByteStr) : (size_t)cbMultiByte;
        std::u16string wide;
        bool invalid = false;
        zvplat::codec::Decode(cp, std::string_view(lpMultiByteStr, cb), wide, invalid);
        // Decode reports bad input through the flag, and only a strict caller is refused for it.
        // Because this comes before deliver, the buffer stays untouched, and a size query fails in
        // the same way.
        if (invalid && (dwFlags & MB_ERR_INVALID_CHARS) != 0) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        return deliver(wide, lpWideCharStr, cchWideChar);
    });
}

// Follows the same path as MultiByteToWideChar in the other direction, with the default character
// as an extra input. Which flags and default-character arguments are allowed depends on whether
// the page is UTF-8.
ZVAPI int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                                     int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                                     LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        if (lpWideCharStr == NULL || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
            (cbMultiByte > 0 && lpMultiByteStr == NULL) ||
            (cbMultiByte > 0 && (const void *)lpMultiByteStr == (const void *)lpWideCharStr)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        UINT cp = resolvePage(CodePage);
        if (cp == 0)
            return 0;
        if (cp == CP_UTF8) {
            if ((dwFlags & ~(DWORD)WC_ERR_INVALID_CHARS) != 0) {
                SetLastError(ERROR_INVALID_FLAGS);
                return 0;
            }
            // With UTF-8, merely passing either pointer is an error, whatever it points to.
            if (lpDefaultChar != NULL || lpUsedDefaultChar != NULL) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
        } else if ((dwFlags & ~(DWORD)WC_NO_BEST_FIT_CHARS) != 0) {
            // Composite checks and separator handling are not offered; and
            // WC_ERR_INVALID_CHARS belongs to UTF-8 only.
            SetLastError((dwFlags & WC_ERR_INVALID_CHARS) ? ERROR_INVALID_FLAGS
                                                          : ERROR_CALL_NOT_IMPLEMENTED);
            return 0;
        }
        // The default character is the first character of the caller's text
        // (two bytes for a double-byte character), else '?'.
        std::string defaultChar = "?";
        // An empty string keeps the '?'. A lead byte followed directly by the NUL counts as one
        // byte, so the terminator never becomes part of the default character.
        if (lpDefaultChar != NULL && lpDefaultChar[0] != '\0') {
            bool dbcs =
                zvplat::codec::IsLeadByte(cp, (BYTE)lpDefaultChar[0]) && lpDefaultChar[1] != '\0';
            defaultChar.assign(lpDefaultChar, dbcs ? 2 : 1);
        }
        size_t cch = cchWideChar == -1 ? lengthWithNul(lpWideCharStr) : (size_t)cchWideChar;
        std::string bytes;
        bool usedDefault = false;
        bool invalid = false;
        zvplat::codec::Encode(cp, std::u16string_view(lpWideCharStr, cch), defaultChar, bytes,
                              usedDefault, invalid);
        if (cp == CP_UTF8 && invalid && (dwFlags & WC_ERR_INVALID_CHARS) != 0) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        // Stored before deliver, so the caller learns it from a size query and from a buffer that
        // is too small as well.
        if (lpUsedDefaultChar != NULL)
            *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
        return deliver(bytes, lpMultiByteStr, cbMultiByte);
    });
}

ZVAPI UINT WINAPI GetACP(void) noexcept
{
    return zvplat::QuietEntry(__func__, 1252, [&]() -> UINT { return zvplat::SystemCodePage(); });
}

// The OEM page is derived from the ANSI page at each call, so the two cannot be set apart from
// each other here.
ZVAPI UINT WINAPI GetOEMCP(void) noexcept
{
    return zvplat::codec::OemFor(GetACP());
}

ZVAPI BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) noexcept
{
    return zvplat::codec::IsLeadByte(GetACP(), TestChar);
}

// Calls Resolve directly, without the unimplemented-page check of resolvePage. FALSE stands both
// for an ordinary byte and for a page that does not resolve; only the second sets last error here.
ZVAPI BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        UINT cp = zvplat::codec::Resolve(CodePage);
        if (cp == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return zvplat::codec::IsLeadByte(cp, TestChar) ? TRUE : FALSE;
    });
}
