// The static class: texts, frames and rectangles, icons and bitmaps (the
// image a program sets, or the ordinal a template names), owner-drawn statics.
#include "user/ctl_state.h"
#include "user/win_object.h"

namespace zvui {
namespace {

// STM_SETIMAGE with this type records a template's ordinal text.
constexpr WPARAM kOrdinal = 0x7FFF;

LRESULT staticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto w = Find(hwnd);
    auto *s = StateOf<StaticState>(hwnd);
    if (w == nullptr || s == nullptr)
        return 0;
    switch (msg) {
    case STM_SETIMAGE:
    case STM_SETICON: {
        if (msg == STM_SETIMAGE && wParam == kOrdinal) {
            s->ordinal = (WORD)lParam;
            return 0;
        }
        HANDLE old = s->image;
        s->image = msg == STM_SETICON ? (HANDLE)wParam : (HANDLE)lParam;
        s->imageType = msg == STM_SETICON ? IMAGE_ICON : (UINT)wParam;
        return (LRESULT)old;
    }
    case STM_GETIMAGE:
    case STM_GETICON: return (LRESULT)s->image;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONUP:
        if (w->style & SS_NOTIFY)
            NotifyParent(hwnd, STN_CLICKED);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterStaticClass()
{
    RegisterSystemClass(u"STATIC", staticProc);
}

} // namespace zvui
