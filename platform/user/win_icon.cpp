// Icons: handles that stand for a module's icon resources. The headless
// machine draws no icons; tests read back which icon a control shows.
#include <map>
#include <mutex>

#include "user/ctl_state.h"
#include "user/win_object.h"
#include "win/resources.h"
#include "zvplat/machine.h"
#include "zvplat/resources.h"
#include "zvplat/ui.h"
#include "base/entry.h"

namespace {

// Guards both the handle table and the counter; LoadIconW, DestroyIcon and IconId each take it.
std::mutex g_lock;
std::map<HICON, WORD> g_icons;
uintptr_t g_next = 0x30000;

} // namespace

ZVAPI HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HICON {
        // Only integer ids are accepted, because the table keeps each icon as a WORD.
        if (lpIconName == NULL || !IS_INTRESOURCE(lpIconName)) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return NULL;
        }
        // Either kind of resource is enough: a single RT_ICON is looked for only when no icon
        // group has the id.
        if (zvplat::FindModuleResource(hInstance, (const WCHAR *)RT_GROUP_ICON, lpIconName, 0) ==
                NULL &&
            zvplat::FindModuleResource(hInstance, (const WCHAR *)RT_ICON, lpIconName, 0) == NULL)
            return NULL;
        std::lock_guard<std::mutex> guard(g_lock);
        // The counter moves first, so the handles run 0x30004, 0x30008 and so on. Loading the same
        // icon twice gives two handles, each to be destroyed by itself.
        HICON h = (HICON)(g_next += 4);
        g_icons[h] = LOWORD(lpIconName);
        return h;
    });
}

ZVAPI BOOL WINAPI DestroyIcon(HICON hIcon) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        std::lock_guard<std::mutex> guard(g_lock);
        return g_icons.erase(hIcon) ? TRUE : FALSE;
    });
}

WORD zvplat::ui::IconId(HICON icon)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_icons.find(icon);
    // A handle that was never loaded, or is already destroyed, gives 0.
    return it == g_icons.end() ? 0 : it->second;
}

HICON zvplat::ui::StaticIcon(HWND control)
{
    auto w = zvui::Find(control);
    if (w == nullptr || w->cls->name != u"STATIC")
        return NULL;
    auto *s = zvui::StateOf<zvui::StaticState>(control);
    // The image field also serves other image types, so it counts as an icon handle only under
    // IMAGE_ICON.
    return s->imageType == IMAGE_ICON ? (HICON)s->image : NULL;
}

void zvplat::ui::Help(HWND control)
{
    auto w = zvui::Find(control);
    if (w == nullptr)
        return;
    RECT r;
    GetWindowRect(control, &r);
    // The message carries a pointer to this local structure, so it has to be sent and not posted.
    HELPINFO hi{sizeof(HELPINFO),
                HELPINFO_WINDOW,
                (int)w->id,
                control,
                0,
                POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}};
    SendMessageW(control, WM_HELP, 0, (LPARAM)&hi);
}

void zvplat::ui::ContextMenu(HWND control)
{
    RECT r;
    if (!GetWindowRect(control, &r))
        return;
    // The point is the control's centre in screen coordinates, x in the low word and y in the high
    // word.
    SendMessageW(control, WM_CONTEXTMENU, (WPARAM)control,
                 MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}
