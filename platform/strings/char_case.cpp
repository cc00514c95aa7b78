// Character stepping through ANSI text (double-byte aware) and case mapping.
// ANSI case mapping goes through UTF-16 so that accented letters of the code
// page change too; double-byte characters are left as they are.
#include <clocale>
#include <cwctype>
#include <string>

#include "codec.h"
#include "win/strings.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace zvplat::codec {
namespace {

// The full Unicode case tables of the C.UTF-8 locale, when the host has it.
locale_t caseLocale()
{
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
    return loc;
}

// A character past ASCII mapped through the case locale: itself for a
// surrogate, without the locale, or where the mapping leaves 16 bits.
char16_t localeCase(char16_t ch, wint_t (*map)(wint_t, locale_t))
{
    if (ch >= 0xD800 && ch <= 0xDFFF)
        return ch;
    locale_t loc = caseLocale();
    if (loc == (locale_t)0)
        return ch;
    wint_t mapped = map((wint_t)ch, loc);
    return mapped <= 0xFFFF ? (char16_t)mapped : ch;
}

} // namespace

char16_t ToUpper(char16_t ch)
{
    if (ch < 0x80)
        return (ch >= u'a' && ch <= u'z') ? (char16_t)(ch - 32) : ch;
    return localeCase(ch, towupper_l);
}

char16_t ToLower(char16_t ch)
{
    if (ch < 0x80)
        return (ch >= u'A' && ch <= u'Z') ? (char16_t)(ch + 32) : ch;
    return localeCase(ch, towlower_l);
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (ToLower(a[i]) != ToLower(b[i]))
            return false;
    return true;
}

std::u16string FoldCase(std::u16string s)
{
    for (char16_t &c : s)
        c = ToLower(c);
    return s;
}

bool EqualNoCaseAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c; };
    for (size_t i = 0; i < a.size(); i++)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

} // namespace zvplat::codec

namespace {

using zvplat::codec::IsLeadByte;

// Maps one single-byte ANSI character; unchanged when the result has no single byte.
char mapAnsiChar(UINT cp, char c, bool upper)
{
    if ((BYTE)c < 0x80)
        return (char)(upper ? zvplat::codec::ToUpper((BYTE)c) : zvplat::codec::ToLower((BYTE)c));
    std::u16string wide;
    bool invalid = false;
    zvplat::codec::Decode(cp, std::string_view(&c, 1), wide, invalid);
    if (invalid || wide.size() != 1)
        return c;
    char16_t mapped = upper ? zvplat::codec::ToUpper(wide[0]) : zvplat::codec::ToLower(wide[0]);
    if (mapped == wide[0])
        return c;
    std::string back;
    bool usedDefault = false;
    zvplat::codec::Encode(cp, std::u16string_view(&mapped, 1), "", back, usedDefault, invalid);
    return (back.size() == 1 && !usedDefault) ? back[0] : c;
}

LPSTR mapAnsi(LPSTR lpsz, bool upper)
{
    {
        UINT cp = zvplat::codec::Resolve(CP_ACP);
        if (IS_INTRESOURCE(lpsz)) {
            // One character in the low word; the result carries it the same way.
            char c = (char)LOWORD((ULONG_PTR)lpsz);
            return (LPSTR)(ULONG_PTR)(BYTE)mapAnsiChar(cp, c, upper);
        }
        for (LPSTR p = lpsz; *p != '\0'; p++) {
            if (IsLeadByte(cp, (BYTE)*p)) {
                if (p[1] == '\0')
                    break;
                p++;
                continue;
            }
            *p = mapAnsiChar(cp, *p, upper);
        }
        return lpsz;
    }
}

LPWSTR mapWide(LPWSTR lpsz, bool upper)
{
    auto map = upper ? zvplat::codec::ToUpper : zvplat::codec::ToLower;
    if (IS_INTRESOURCE(lpsz))
        return (LPWSTR)(ULONG_PTR)map((char16_t)LOWORD((ULONG_PTR)lpsz));
    for (LPWSTR p = lpsz; *p != 0; p++)
        *p = map(*p);
    return lpsz;
}

} // namespace

ZVAPI LPSTR WINAPI CharNextA(LPCSTR lpsz) noexcept
{
    if (lpsz == NULL || *lpsz == '\0')
        return const_cast<LPSTR>(lpsz);
    if (IsDBCSLeadByte((BYTE)lpsz[0]) && lpsz[1] != '\0')
        return const_cast<LPSTR>(lpsz + 2);
    return const_cast<LPSTR>(lpsz + 1);
}

// Walks from the start, since a trail byte can look like a lead byte.
ZVAPI LPSTR WINAPI CharPrevA(LPCSTR lpszStart, LPCSTR lpszCurrent) noexcept
{
    if (lpszStart == NULL || lpszCurrent == NULL || lpszCurrent <= lpszStart)
        return const_cast<LPSTR>(lpszStart);
    LPCSTR p = lpszStart;
    for (;;) {
        LPCSTR next = CharNextA(p);
        if (next >= lpszCurrent || next == p)
            return const_cast<LPSTR>(p);
        p = next;
    }
}

ZVAPI LPSTR WINAPI CharUpperA(LPSTR lpsz) noexcept
{
    return zvplat::QuietEntry(__func__, lpsz, [&] { return mapAnsi(lpsz, true); });
}
ZVAPI LPSTR WINAPI CharLowerA(LPSTR lpsz) noexcept
{
    return zvplat::QuietEntry(__func__, lpsz, [&] { return mapAnsi(lpsz, false); });
}
ZVAPI LPWSTR WINAPI CharUpperW(LPWSTR lpsz) noexcept
{
    return mapWide(lpsz, true);
}
ZVAPI LPWSTR WINAPI CharLowerW(LPWSTR lpsz) noexcept
{
    return mapWide(lpsz, false);
}
