// The button class: push buttons, check boxes (two and three states), radio
// buttons, group boxes and owner-drawn buttons. Setting a check state sends
// nothing; a user's click (zvplat/ui.h) changes an automatic one and then
// sends BN_CLICKED.
#include "user/ctl_state.h"
#include "user/win_object.h"
#include "zvplat/ui.h"

namespace zvui {
namespace {

LRESULT buttonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto w = Find(hwnd);
    auto *s = StateOf<ButtonState>(hwnd);
    if (w == nullptr || s == nullptr)
        return 0;
    DWORD type = w->style & BS_TYPEMASK;
    bool checkable = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                     type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
    switch (msg) {
    case BM_GETCHECK: return checkable ? s->check : BST_UNCHECKED;
    case BM_SETCHECK:
        if (checkable) {
            UINT v = (UINT)wParam;
            if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
                v = BST_CHECKED;
            s->check = v & 3;
            // A checked radio takes the tab stop of its group, as on Windows.
            if (type == BS_AUTORADIOBUTTON)
                w->style = s->check ? (w->style | WS_TABSTOP) : (w->style & ~WS_TABSTOP);
        }
        return 0;
    case BM_GETSTATE:
        return s->check | (s->pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE: s->pushed = wParam != 0; return 0;
    case BM_SETSTYLE: w->style = (w->style & ~0xFFFFu) | (DWORD)(wParam & 0xFFFF); return 0;
    case BM_CLICK: zvplat::ui::Click(hwnd); return 0;
    case BM_SETIMAGE: {
        HANDLE old = s->image;
        s->image = (HANDLE)lParam;
        s->imageType = (UINT)wParam;
        return (LRESULT)old;
    }
    case BM_GETIMAGE: return (LRESULT)s->image;
    case WM_GETDLGCODE:
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        return DLGC_BUTTON;
    case WM_SETFOCUS:
        if (w->style & BS_NOTIFY)
            NotifyParent(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (w->style & BS_NOTIFY)
            NotifyParent(hwnd, BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONUP: zvplat::ui::Click(hwnd); return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterButtonClass()
{
    RegisterSystemClass(u"BUTTON", buttonProc);
}

} // namespace zvui
