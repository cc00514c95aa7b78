// The user's and the system's language and locale: both are the machine's
// default language setting, with the default sort order.
#include "win/strings.h"
#include "zvplat/machine.h"

namespace {

LANGID machineLanguage()
{
    try {
        return zvplat::UserDefaultLanguage();
    } catch (...) {
        return MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    }
}

} // namespace

ZVAPI LANGID WINAPI GetUserDefaultLangID(void) noexcept
{
    return machineLanguage();
}
ZVAPI LANGID WINAPI GetSystemDefaultLangID(void) noexcept
{
    return machineLanguage();
}
ZVAPI LCID WINAPI GetUserDefaultLCID(void) noexcept
{
    return MAKELCID(machineLanguage(), SORT_DEFAULT);
}
ZVAPI LCID WINAPI GetSystemDefaultLCID(void) noexcept
{
    return MAKELCID(machineLanguage(), SORT_DEFAULT);
}
