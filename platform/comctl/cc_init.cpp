// Common controls initialisation: the classes are registered with the window
// system's own, so these calls only confirm them.
#include "user/win_object.h"
#include "win/comctl.h"
#include "base/entry.h"

ZVAPI void WINAPI InitCommonControls(void) noexcept
{
    zvui::RegisterSystemClasses();
}

ZVAPI BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX *picce) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (picce == NULL)
            return FALSE;
        zvui::RegisterSystemClasses();
        return TRUE;
    });
}
