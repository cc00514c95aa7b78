// Reading initialization files: a value, the key or section lists, a whole
// section and numbers. Sections and keys match ignoring case and blanks
// around them; a value loses its blanks and one pair of enclosing quotes.
// A missing, empty or binary file, like a missing key, gives the default.
//
// Sizes are in characters. A value or default longer than nSize - 1 is cut
// there and the result is nSize - 1. A list ("a\0b\0\0") that does not fit
// is cut so that it still ends in two NULs, and the result is nSize - 2.
#include <cstring>
#include <string>

#include "ini_file.h"
#include "win/profile.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace {

using namespace zvplat::profile;

std::u16string unquoted(const std::u16string &value)
{
    if (value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

// A result before it goes to the caller: text, and whether it is a list.
struct Result
{
    std::u16string text; // a list holds its NULs, without the final one
    bool list = false;
};

Result lookup(const IniFile &ini, const std::u16string *app, const std::u16string *key,
              const std::u16string &def)
{
    Result r;
    if (app == nullptr) {
        r.list = true;
        std::u16string name;
        for (const auto &line : ini.lines)
            if (IniFile::SectionName(line, name))
                r.text += name + u'\0';
        return r;
    }
    int header = ini.FindSection(*app);
    if (key == nullptr) {
        r.list = true;
        if (header < 0)
            return r;
        std::u16string k, v;
        int end = ini.SectionEnd(header);
        for (int i = header + 1; i < end; i++)
            if (IniFile::KeyValue(ini.lines[i], k, v))
                r.text += k + u'\0';
        return r;
    }
    int at = header < 0 ? -1 : ini.FindKey(header, *key);
    if (at < 0) {
        // The default loses its trailing blanks.
        size_t end = def.size();
        while (end > 0 && (def[end - 1] == u' ' || def[end - 1] == u'\t'))
            end--;
        r.text = def.substr(0, end);
        return r;
    }
    std::u16string k, v;
    IniFile::KeyValue(ini.lines[at], k, v);
    r.text = unquoted(v);
    return r;
}

// Copies a result with the cutting rules above; T is char (ANSI) or WCHAR.
template <typename T>
DWORD deliver(const std::basic_string<T> &text, bool list, T *out, DWORD nSize)
{
    if (out == NULL || nSize == 0)
        return 0;
    if (!list) {
        size_t n = text.size() < nSize - 1 ? text.size() : nSize - 1;
        std::memcpy(out, text.data(), n * sizeof(T));
        out[n] = 0;
        return (DWORD)n;
    }
    if (text.size() + 1 <= nSize) {
        std::memcpy(out, text.data(), text.size() * sizeof(T));
        out[text.size()] = 0;
        if (text.empty() && nSize > 1)
            out[1] = 0;
        return (DWORD)text.size(); // every NUL but the final one
    }
    if (nSize < 2) {
        out[0] = 0;
        return 0;
    }
    std::memcpy(out, text.data(), (nSize - 2) * sizeof(T));
    out[nSize - 2] = 0;
    out[nSize - 1] = 0;
    return nSize - 2;
}

// The text of a lookup: NULL names select the section or key lists; the
// file is read when it has a name.
Result readString(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPCWSTR lpFileName)
{
    std::u16string app = lpAppName ? lpAppName : u"";
    std::u16string key = lpKeyName ? lpKeyName : u"";
    std::string host = lpFileName ? ProfileHostPath(zvplat::Utf16ToUtf8(lpFileName)) : "";
    IniFile ini = host.empty() ? IniFile() : ReadIni(host);
    return lookup(ini, lpAppName ? &app : nullptr, lpKeyName ? &key : nullptr,
                  lpDefault ? std::u16string(lpDefault) : u"");
}

} // namespace

// The ANSI form cuts its result in ANSI bytes, so it converts the names,
// looks up as the wide form does and delivers the converted text.
ZVAPI DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                            LPSTR lpReturnedString, DWORD nSize,
                                            LPCSTR lpFileName) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> DWORD {
        Result r = readString(zvplat::WideArg(lpAppName), zvplat::WideArg(lpKeyName),
                              zvplat::WideArg(lpDefault), zvplat::WideArg(lpFileName));
        return deliver(zvplat::Utf16ToAnsi(r.text), r.list, lpReturnedString, nSize);
    });
}

ZVAPI DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                            LPWSTR lpReturnedString, DWORD nSize,
                                            LPCWSTR lpFileName) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> DWORD {
        Result r = readString(lpAppName, lpKeyName, lpDefault, lpFileName);
        return deliver(r.text, r.list, lpReturnedString, nSize);
    });
}

namespace {

// Decimal, or hexadecimal after "0x"; reading stops at the first other
// character. A negative value gives 0; a missing key gives the default.
UINT parseInt(const std::u16string &v, bool found, INT nDefault)
{
    if (!found)
        return (UINT)nDefault;
    size_t i = 0;
    while (i < v.size() && (v[i] == u' ' || v[i] == u'\t'))
        i++;
    if (i < v.size() && v[i] == u'-')
        return 0;
    if (i < v.size() && v[i] == u'+')
        i++;
    uint32_t n = 0;
    if (i + 1 < v.size() && v[i] == u'0' && (v[i + 1] == u'x' || v[i + 1] == u'X')) {
        for (i += 2; i < v.size(); i++) {
            char16_t c = v[i];
            int d = (c >= u'0' && c <= u'9')   ? c - u'0'
                    : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                    : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                               : -1;
            if (d < 0)
                break;
            n = n * 16 + (uint32_t)d;
        }
        return n;
    }
    for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; i++)
        n = n * 10 + (uint32_t)(v[i] - u'0');
    return n;
}

UINT readInt(const std::u16string &app, const std::u16string &key, INT nDefault,
             const std::string &host)
{
    IniFile ini = host.empty() ? IniFile() : ReadIni(host);
    int header = ini.FindSection(app);
    int at = header < 0 ? -1 : ini.FindKey(header, key);
    std::u16string k, v;
    if (at >= 0)
        IniFile::KeyValue(ini.lines[at], k, v);
    return parseInt(unquoted(v), at >= 0, nDefault);
}

} // namespace

ZVAPI UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault,
                                        LPCSTR lpFileName) noexcept
{
    return zvplat::Entry(__func__, (UINT)nDefault, [&] {
        return GetPrivateProfileIntW(zvplat::WideArg(lpAppName), zvplat::WideArg(lpKeyName),
                                     nDefault, zvplat::WideArg(lpFileName));
    });
}

ZVAPI UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault,
                                        LPCWSTR lpFileName) noexcept
{
    return zvplat::Entry(__func__, (UINT)nDefault, [&]() -> UINT {
        if (lpAppName == NULL || lpKeyName == NULL || lpFileName == NULL)
            return (UINT)nDefault;
        return readInt(lpAppName, lpKeyName, nDefault,
                       ProfileHostPath(zvplat::Utf16ToUtf8(lpFileName)));
    });
}

// The section's "key=value" lines as a list; the list rule for the size.
ZVAPI DWORD WINAPI GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize,
                                             LPCSTR lpFileName) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> DWORD {
        if (lpAppName == NULL || lpFileName == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        IniFile ini = ReadIni(ProfileHostPath(zvplat::AnsiToUtf8(lpFileName)));
        std::u16string text;
        int header = ini.FindSection(zvplat::AnsiToUtf16(lpAppName));
        if (header >= 0) {
            std::u16string k, v;
            int end = ini.SectionEnd(header);
            for (int i = header + 1; i < end; i++)
                if (IniFile::KeyValue(ini.lines[i], k, v))
                    text += Trim(ini.lines[i]) + u'\0';
        }
        return deliver(zvplat::Utf16ToAnsi(text), true, lpReturnedString, nSize);
    });
}
