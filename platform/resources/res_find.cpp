// Finding, loading and sizing the resources of a loaded module. A resource
// handle is the container's entry; loaded data is the container's bytes.
#include <cstdlib>

#include "win/resources.h"
#include "zvplat/loader.h"
#include "zvplat/machine.h"
#include "zvplat/resources.h"
#include "base/entry.h"

using zvplat::ResourceContainer;
using zvplat::ResourceEntry;
using zvplat::ResourceKey;

namespace {

char16_t upper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? (char16_t)(c - u'a' + u'A') : c;
}

// A type or name as the caller gives it: MAKEINTRESOURCE(id), "#id" or a string.
ResourceKey keyOf(const WCHAR *p)
{
    ResourceKey key;
    if (IS_INTRESOURCE(p)) {
        key.id = LOWORD(p);
        return key;
    }
    std::u16string s(p);
    if (s.size() > 1 && s[0] == u'#') {
        DWORD v = 0;
        size_t i = 1;
        for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9' && v <= 0xFFFF; i++)
            v = v * 10 + (s[i] - u'0');
        if (i == s.size() && v <= 0xFFFF) {
            key.id = (WORD)v;
            return key;
        }
    }
    key.named = true;
    for (char16_t &c : s)
        c = upper(c);
    key.name = s;
    return key;
}

bool sameKey(const ResourceKey &a, const ResourceKey &b)
{
    return a.named == b.named && (a.named ? a.name == b.name : a.id == b.id);
}

// Language choice for a neutral request: the user's language, neutral, the
// user's primary language, US English, then whatever there is.
const ResourceEntry *pickLanguage(const std::vector<const ResourceEntry *> &cands)
{
    LANGID user = zvplat::UserDefaultLanguage();
    const auto find = [&](auto pred) -> const ResourceEntry * {
        for (const ResourceEntry *e : cands)
            if (pred(e->language))
                return e;
        return nullptr;
    };
    if (auto *e = find([&](LANGID l) { return l == user; }))
        return e;
    if (auto *e = find([](LANGID l) { return l == 0; }))
        return e;
    if (auto *e = find([&](LANGID l) { return (l & 0x3ff) == (user & 0x3ff); }))
        return e;
    if (auto *e = find([](LANGID l) { return l == 0x0409; }))
        return e;
    return cands.front();
}

HRSRC findResource(HMODULE hModule, const WCHAR *pType, const WCHAR *pName, WORD wLanguage)
{
    if (pType == NULL || pName == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    DWORD dwError = NO_ERROR;
    auto res = zvplat::ModuleResources(hModule, &dwError);
    if (res == nullptr) {
        SetLastError(dwError);
        return NULL;
    }
    ResourceKey type = keyOf(pType), name = keyOf(pName);
    bool typeSeen = false;
    std::vector<const ResourceEntry *> cands;
    for (const ResourceEntry &e : res->Entries()) {
        if (!sameKey(e.type, type))
            continue;
        typeSeen = true;
        if (sameKey(e.name, name))
            cands.push_back(&e);
    }
    if (cands.empty()) {
        SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return NULL;
    }
    if (wLanguage == 0)
        return (HRSRC)pickLanguage(cands);
    for (const ResourceEntry *e : cands)
        if (e->language == wLanguage)
            return (HRSRC)e;
    SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
    return NULL;
}

// A type or name in the system code page, as UTF-16 (ids pass through).
struct WideKey
{
    explicit WideKey(LPCSTR p)
    {
        if (IS_INTRESOURCE(p))
            m_p = reinterpret_cast<const WCHAR *>(p);
        else {
            m_s = zvplat::AnsiToUtf16(p);
            m_p = m_s.c_str();
        }
    }
    const WCHAR *get() const { return m_p; }

  private:
    std::u16string m_s;
    const WCHAR *m_p = nullptr;
};

// The entry behind a handle when it belongs to the module.
const ResourceEntry *entryOf(HMODULE hModule, HRSRC hResInfo)
{
    DWORD dwError = NO_ERROR;
    auto res = zvplat::ModuleResources(hModule, &dwError);
    auto *e = static_cast<const ResourceEntry *>(hResInfo);
    if (res == nullptr || e == nullptr || !res->Owns(e)) {
        SetLastError(res == nullptr ? dwError : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return e;
}

} // namespace

namespace zvplat {
// The lookup behind FindResourceEx, without its failure injection.
HRSRC FindModuleResource(HMODULE hModule, const WCHAR *pType, const WCHAR *pName, WORD wLanguage)
{
    return findResource(hModule, pType, pName, wLanguage);
}
} // namespace zvplat

ZVAPI HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName,
                                   WORD wLanguage) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HRSRC {
        return findResource(hModule, lpType, lpName, wLanguage);
    });
}

ZVAPI HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) noexcept
{
    return zvplat::Entry(__func__, NULL,
                         [&] { return FindResourceExW(hModule, lpType, lpName, 0); });
}

// The ANSI forms convert names (an integer resource stays as it is) and call
// the wide ones.

ZVAPI HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName,
                                   WORD wLanguage) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HRSRC {
        if (lpType == NULL || lpName == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        return FindResourceExW(hModule, WideKey(lpType).get(), WideKey(lpName).get(), wLanguage);
    });
}

ZVAPI HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) noexcept
{
    return zvplat::Entry(__func__, NULL,
                         [&] { return FindResourceExA(hModule, lpType, lpName, 0); });
}

ZVAPI HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HGLOBAL {
        const ResourceEntry *e = entryOf(hModule, hResInfo);
        return e ? const_cast<BYTE *>(e->data) : NULL;
    });
}

ZVAPI LPVOID WINAPI LockResource(HGLOBAL hResData) noexcept
{
    return hResData;
}

ZVAPI DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> DWORD {
        const ResourceEntry *e = entryOf(hModule, hResInfo);
        return e ? e->size : 0;
    });
}

// Loaded resources live as long as their module: there is nothing to free.
ZVAPI BOOL WINAPI FreeResource(HGLOBAL) noexcept
{
    return FALSE;
}
