// The user's and the system's language and locale: both are the machine's
// default language setting, with the default sort order.
#include "win/strings.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace {

// English when the machine's setting cannot be read.
template <typename R>
R machineLanguage(const char *entry, R (*form)(LANGID))
{
    return zvplat::QuietEntry(entry, form(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
                              [&] { return form(zvplat::UserDefaultLanguage()); });
}

LANGID asLanguage(LANGID language)
{
    return language;
}
LCID asLocale(LANGID language)
{
    return MAKELCID(language, SORT_DEFAULT);
}

} // namespace

ZVAPI LANGID WINAPI GetUserDefaultLangID(void) noexcept
{
    return machineLanguage(__func__, asLanguage);
}
ZVAPI LANGID WINAPI GetSystemDefaultLangID(void) noexcept
{
    return machineLanguage(__func__, asLanguage);
}
ZVAPI LCID WINAPI GetUserDefaultLCID(void) noexcept
{
    return machineLanguage(__func__, asLocale);
}
ZVAPI LCID WINAPI GetSystemDefaultLCID(void) noexcept
{
    return machineLanguage(__func__, asLocale);
}
