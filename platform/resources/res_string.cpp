// LoadString: string `id` is entry id % 16 of string block id / 16 + 1 (RT_STRING).
#include <cstring>

#include "le.h"
#include "base/entry.h"
#include "win/resources.h"
#include "zvplat/machine.h"
#include "zvplat/resources.h"

namespace {

// Finds the string; false with last error when it is missing or empty. The
// view points into the module's resource data.
bool findString(HINSTANCE hInstance, UINT uID, std::u16string_view *out)
{
    WORD wId = LOWORD(uID);
    HRSRC hRes = zvplat::FindModuleResource(hInstance, MAKEINTRESOURCEW(6),
                                            MAKEINTRESOURCEW((wId >> 4) + 1), 0);
    if (hRes == NULL)
        return false;
    auto *e = static_cast<const zvplat::ResourceEntry *>(hRes);
    const BYTE *p = e->data;
    size_t left = e->size;
    for (unsigned i = 0;; i++) {
        if (left < 2) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND); // a short block ends early
            return false;
        }
        size_t cch = LeGet16(p);
        if (2 + 2 * cch > left) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return false;
        }
        if (i == (wId & 15u)) {
            if (cch == 0) {
                SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
                return false;
            }
            // Block data is 4-aligned in the container, so the units are aligned.
            *out = std::u16string_view(reinterpret_cast<const char16_t *>(p + 2), cch);
            return true;
        }
        p += 2 + 2 * cch;
        left -= 2 + 2 * cch;
    }
}

} // namespace

ZVAPI int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer,
                             int cchBufferMax) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        if (lpBuffer == NULL || cchBufferMax < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::u16string_view s;
        bool found = findString(hInstance, uID, &s);
        if (cchBufferMax == 0) {
            // The caller asks for a read-only pointer to the string itself.
            *reinterpret_cast<LPCWSTR *>(lpBuffer) = found ? s.data() : NULL;
            return found ? (int)s.size() : 0;
        }
        if (!found) {
            lpBuffer[0] = 0;
            return 0;
        }
        size_t cch = s.size() < (size_t)cchBufferMax - 1 ? s.size() : (size_t)cchBufferMax - 1;
        std::memcpy(lpBuffer, s.data(), cch * sizeof(WCHAR));
        lpBuffer[cch] = 0;
        return (int)cch;
    });
}

ZVAPI int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer,
                             int cchBufferMax) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        if (lpBuffer == NULL || cchBufferMax <= 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::u16string_view s;
        if (!findString(hInstance, uID, &s)) {
            lpBuffer[0] = 0;
            return 0;
        }
        size_t room = (size_t)cchBufferMax - 1;
        std::string ansi = zvplat::Utf16ToAnsi(s);
        if (ansi.size() > room) {
            // Cut between characters, never inside a double-byte one.
            std::string cut;
            for (size_t i = 0; i < s.size();) {
                size_t n = (s[i] >= 0xD800 && s[i] < 0xDC00 && i + 1 < s.size()) ? 2 : 1;
                std::string piece = zvplat::Utf16ToAnsi(s.substr(i, n));
                if (cut.size() + piece.size() > room)
                    break;
                cut += piece;
                i += n;
            }
            ansi = cut;
        }
        std::memcpy(lpBuffer, ansi.data(), ansi.size());
        lpBuffer[ansi.size()] = 0;
        return (int)ansi.size();
    });
}
