// Strings of the resource module and the two-language rule: every string is
// there at its id and at id + 10000; the base-ids flag picks the first copy.
#include "build.h"
#include "settings.h"
#include "win/resources.h"
#include "win/strings.h"

BOOL IsMotherLang(WORD wLanguage)
{
    WORD wPrimary = PRIMARYLANGID(wLanguage), wSub = SUBLANGID(wLanguage);
    if constexpr (kZvKernel) {
        // The kernel build has no user language: the system code page decides.
        switch (GETACP()) {
        case 932: return wPrimary == LANG_JAPANESE;
        case 936: return wPrimary == LANG_CHINESE && wSub == SUBLANG_CHINESE_SIMPLIFIED;
        case 949: return wPrimary == LANG_KOREAN;
        case 950: return wPrimary == LANG_CHINESE && wSub == SUBLANG_CHINESE_TRADITIONAL;
        default: return FALSE;
        }
    } else {
        // Only a Japanese model under a user language other than Japanese is foreign.
        if (wLanguage != MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT))
            return TRUE;
        return GetUserDefaultLangID() == MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
    }
}

BOOL ZVBaseIds(PCMODELINFO pmi)
{
    return pmi != NULL && !IsMotherLang(MIWord(pmi, MI_LANGUAGE));
}

int ZVLoadString(HANDLE hModule, UINT uId, LPWSTR pBuf, int cchBuf, BOOL bBaseIds)
{
    if (pBuf == NULL || cchBuf <= 0)
        return 0;
    pBuf[0] = 0;
    if (hModule == NULL)
        return 0;
    if (!bBaseIds)
        uId += ZV_STRING_SECOND;
    if (uId > 0xFFFF)
        return 0;
#ifdef ZV_KERNEL_MODE
    // Walk the string block: 16 entries of a u16 length and that many characters.
    ULONG cb = 0;
    const BYTE *pb = (const BYTE *)EngFindResource(hModule, (int)(uId / 16 + 1), 6, &cb);
    if (pb == NULL)
        return 0;
    ULONG off = 0;
    for (UINT i = 0; i < uId % 16; i++) {
        if (off + 2 > cb)
            return 0;
        off += 2 + 2 * (ULONG)MIWord(pb, off);
    }
    if (off + 2 > cb)
        return 0;
    ULONG cch = MIWord(pb, off);
    if (off + 2 + 2 * cch > cb)
        return 0;
    if (cch > (ULONG)cchBuf - 1)
        cch = (ULONG)cchBuf - 1;
    ZVMemcpy(pBuf, pb + off + 2, cch * sizeof(WCHAR));
    pBuf[cch] = 0;
    return (int)cch;
#else
    return LoadStringW((HINSTANCE)hModule, uId, pBuf, cchBuf);
#endif
}
