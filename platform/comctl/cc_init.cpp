// Common controls initialisation: the classes are registered with the window
// system's own, so these calls only confirm them.
#include "user/win_object.h"
#include "win/comctl.h"

ZVAPI void WINAPI InitCommonControls(void) noexcept
{
    zvui::RegisterSystemClasses();
}

ZVAPI BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX *picce) noexcept
{
    if (picce == NULL)
        return FALSE;
    zvui::RegisterSystemClasses();
    return TRUE;
}
