// Writing initialization files: set a key (adding its section and the file
// when missing), delete a key (NULL string) or a whole section (NULL key).
// Other lines stay as they were. The folder of the file must exist.
#include <string>

#include "ini_file.h"
#include "win/profile.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace {

using namespace zvplat::profile;

struct Change
{
    std::u16string app;
    std::u16string key;
    std::u16string value;
    bool hasKey;
    bool hasValue;
};

bool apply(IniFile &ini, void *context)
{
    const Change &c = *static_cast<const Change *>(context);
    int header = ini.FindSection(c.app);
    if (!c.hasKey) {
        if (header < 0)
            return false;
        ini.lines.erase(ini.lines.begin() + header, ini.lines.begin() + ini.SectionEnd(header));
        return true;
    }
    if (header < 0) {
        if (!c.hasValue)
            return false;
        ini.lines.push_back(u"[" + c.app + u"]");
        ini.lines.push_back(c.key + u"=" + c.value);
        return true;
    }
    int at = ini.FindKey(header, c.key);
    if (!c.hasValue) {
        if (at < 0)
            return false;
        ini.lines.erase(ini.lines.begin() + at);
        return true;
    }
    if (at >= 0) {
        ini.lines[at] = c.key + u"=" + c.value;
        return true;
    }
    // A new key goes after the section's last line that is not blank.
    int insert = ini.SectionEnd(header);
    while (insert > header + 1 && Trim(ini.lines[insert - 1]).empty())
        insert--;
    ini.lines.insert(ini.lines.begin() + insert, c.key + u"=" + c.value);
    return true;
}

BOOL write(const std::string &host, Change &change)
{
    if (host.empty())
        return FALSE;
    return UpdateIni(host, apply, &change);
}

} // namespace

// The ANSI form converts its strings and calls the wide one.
ZVAPI BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                             LPCSTR lpFileName) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] {
        return WritePrivateProfileStringW(zvplat::WideArg(lpAppName), zvplat::WideArg(lpKeyName),
                                          zvplat::WideArg(lpString), zvplat::WideArg(lpFileName));
    });
}

ZVAPI BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                             LPCWSTR lpFileName) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (lpAppName == NULL || lpFileName == NULL) {
            // All NULL asks to flush a cache; there is none.
            if (lpAppName == NULL && lpKeyName == NULL && lpString == NULL && lpFileName == NULL)
                return TRUE;
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        Change change{lpAppName, lpKeyName ? lpKeyName : u"", lpString ? lpString : u"",
                      lpKeyName != NULL, lpString != NULL};
        return write(ProfileHostPath(zvplat::Utf16ToUtf8(lpFileName)), change);
    });
}
