// Dialogs: created from templates (dialog units through the dialog font's base
// units, controls in template order), the dialog class procedure with its
// message-result slot, modal loops that run the thread's script, Enter and
// Escape with the default and cancel buttons.
#include <algorithm>

#include "user/dlg_template.h"
#include "user/win_object.h"
#include "win/resources.h"
#include "zvplat/machine.h"
#include "zvplat/resources.h"
#include "base/entry.h"

using zvui::Find;

namespace zvui {

// Base units of a dialog font in pixels; defined with the fonts (GDI).
void DialogBaseUnits(const std::u16string &face, int pointSize, int *cx, int *cy);
// The font handle for a dialog font, or NULL; defined with the fonts (GDI).
HANDLE DialogFont(const std::u16string &face, int pointSize);

namespace {

// Goes into the high word of the DM_GETDEFID result to say that the low word is a real default id.
// DialogEnter tests for it before using that id.
constexpr DWORD kHasDefId = 0x534B; // DC_HASDEFID
// With 8-byte pointers this is 3 x 8 + 8 = 32 bytes. DefDlgProcW reads DWLP_MSGRESULT from this
// space, so createDialog also makes sure that windows of a template's own class have it.
constexpr size_t kDialogExtra = 3 * sizeof(LONG_PTR) + 8;

// Check boxes, radio buttons and group boxes share the BUTTON class, so the type bits decide. A
// handle Find doesn't know gives false, which lets callers pass a GetDlgItem result unchecked.
bool isPushButton(HWND h)
{
    auto w = Find(h);
    if (w == nullptr || w->cls->name != u"BUTTON")
        return false;
    DWORD t = w->style & BS_TYPEMASK;
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON;
}

// Messages whose result is the dialog procedure's own return value.
bool returnsDirectly(UINT msg)
{
    // The range from WM_CTLCOLORBTN to WM_CTLCOLORSTATIC misses the edit and list box messages,
    // which lie just below it, so these are named one by one.
    return msg == WM_INITDIALOG || (msg >= WM_CTLCOLORBTN && msg <= WM_CTLCOLORSTATIC) ||
           msg == 0x0133 /* WM_CTLCOLOREDIT */ || msg == 0x0134 /* WM_CTLCOLORLISTBOX */ ||
           msg == 0x0137 /* WM_CTLCOLORSCROLLBAR */;
}

// Handles what the dialog procedure declined. The window must still exist, since w is used
// untested; DefDlgProcW looks it up again just before the call.
LRESULT dialogDefault(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto w = Find(hDlg);
    switch (msg) {
    // Zero means no default button, and DialogEnter then falls back to IDOK.
    case DM_GETDEFID: return w->defId ? MAKELRESULT(w->defId, kHasDefId) : 0;
    case DM_SETDEFID: {
        // The old default loses its style before the new one gets it, so naming the same button
        // twice leaves it the default. Controls other than push buttons keep their style.
        if (HWND old = GetDlgItem(hDlg, w->defId); isPushButton(old))
            SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        w->defId = (int)wParam;
        if (HWND now = GetDlgItem(hDlg, (int)wParam); isPushButton(now))
            SendMessageW(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_CLOSE:
        // Closing becomes a Cancel command. The dialog stays until its procedure acts on it.
        SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     (LPARAM)GetDlgItem(hDlg, IDCANCEL));
        return 0;
    case WM_SETFOCUS:
        // A dialog that gets the focus hands it to its remembered control, if that still exists.
        if (w->focus && Find(w->focus))
            SetFocus(w->focus);
        return 0;
    case WM_GETDLGCODE: return 0;
    }
    return DefWindowProcW(hDlg, msg, wParam, lParam);
}

LRESULT dialogClassProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcW(hDlg, msg, wParam, lParam);
}

struct ClassRegistrar
{
    ClassRegistrar() { RegisterSystemClass(u"#32770", dialogClassProc, (int)kDialogExtra); }
};

// Both modal and modeless dialogs are built here: parse the template, convert its units, create a
// hidden window, add the controls, send WM_INITDIALOG, then show. Returns NULL on failure, or when
// the dialog was destroyed during WM_INITDIALOG.
HWND createDialog(HINSTANCE hInstance, const BYTE *bytes, size_t size, HWND hWndParent,
                  DLGPROC proc, LPARAM param, bool modal)
{
    RegisterSystemClasses();
    DialogDesc d;
    if (!ParseDialogTemplate(bytes, size, &d)) {
        SetLastError(ERROR_INVALID_DATA);
        return NULL;
    }
    // Every control class must exist before anything is created.
    for (const DialogItemDesc &it : d.items) {
        // An empty class name ends the call while there is still no window to undo.
        if (it.className.empty()) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return NULL;
        }
    }
    // Starting values, which stand if DialogBaseUnits leaves them unchanged.
    int bx = 6, by = 13;
    std::u16string face = d.face.empty() ? u"MS Shell Dlg" : d.face;
    int pt = (d.style & DS_SETFONT) ? d.pointSize : 8;
    DialogBaseUnits(face, pt, &bx, &by);
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height, rounded to nearest. With a base of 6 by 13, a 50 by 14 button becomes 302 / 4 = 75
    // by 186 / 8 = 23 pixels.
    auto px = [&](int v) { return (v * bx + 2) / 4; };
    auto py = [&](int v) { return (v * by + 4) / 8; };

    bool child = (d.style & WS_CHILD) != 0;
    // Visibility is held back so that the window does not appear before its controls exist and
    // WM_INITDIALOG has run. The template's own flag is tested again at the end.
    DWORD style = d.style & ~(DWORD)(WS_VISIBLE | DS_SETFONT);
    if (!child && modal)
        style |= WS_POPUP;
    // A template gives the size of the client area, so the frame for these styles is worked out
    // first and added to the window size.
    Window probe;
    probe.style = style;
    probe.exStyle = d.exStyle;
    RECT in = FrameInsets(probe);
    int cx = px(d.cx) + in.left + in.right, cy = py(d.cy) + in.top + in.bottom;
    int x = px(d.x), y = py(d.y);
    // A child's position is already relative to its parent. Other dialogs need screen coordinates,
    // so the parent's client origin is added.
    if (!child) {
        POINT o{0, 0};
        if (hWndParent)
            ClientToScreen(hWndParent, &o);
        x += o.x;
        y += o.y;
        // Centring on the screen replaces the template's position.
        if (d.style & DS_CENTER) {
            x = (GetSystemMetrics(SM_CXSCREEN) - cx) / 2;
            y = (GetSystemMetrics(SM_CYSCREEN) - cy) / 2;
        }
    }
    std::u16string cls = d.className.empty() ? u"#32770" : d.className;
    HWND hDlg = CreateWindowExW(d.exStyle, cls.c_str(), d.caption.c_str(), style, x, y, cx, cy,
                                hWndParent, NULL, hInstance, NULL);
    if (hDlg == NULL)
        return NULL;
    auto w = Find(hDlg);
    w->isDialog = true;
    // The procedure is attached after CreateWindowExW has returned, so it is not yet in place for
    // messages sent during creation.
    w->dlgProc = proc;
    w->modal = modal;
    w->baseX = bx;
    w->baseY = by;
    // A template may name another window class, whose extra bytes can be too few for the dialog
    // slots.
    if (w->extra.size() < kDialogExtra)
        w->extra.resize(kDialogExtra, 0);
    w->font = DialogFont(face, pt);
    for (const DialogItemDesc &it : d.items) {
        std::u16string text = it.text;
        HWND c = CreateWindowExW(it.exStyle | WS_EX_NOPARENTNOTIFY, it.className.c_str(),
                                 text.c_str(), it.style | WS_CHILD, px(it.x), py(it.y), px(it.cx),
                                 py(it.cy), hDlg, (HMENU)(UINT_PTR)it.id, hInstance,
                                 it.createData.empty() ? NULL : (LPVOID)it.createData.data());
        if (c == NULL) {
            // The error is saved first because DestroyWindow may change it. One failed control
            // takes the whole dialog down.
            DWORD err = GetLastError();
            DestroyWindow(hDlg);
            SetLastError(err ? err : ERROR_CANNOT_FIND_WND_CLASS);
            return NULL;
        }
        if (it.textId != 0)
            SendMessageW(c, STM_SETIMAGE, 0x7FFF, (LPARAM)it.textId); // remembered ordinal
        // The first default push button in template order gives the default id; later ones do not
        // replace it.
        if (w->defId == 0 && isPushButton(c) && (it.style & BS_TYPEMASK) == (DWORD)BS_DEFPUSHBUTTON)
            w->defId = it.id;
        if (w->font)
            SendMessageW(c, WM_SETFONT, (WPARAM)w->font, FALSE);
    }
    HWND first = GetNextDlgTabItem(hDlg, NULL, FALSE);
    LRESULT setFocus = SendMessageW(hDlg, WM_INITDIALOG, (WPARAM)first, param);
    // The procedure may have destroyed the dialog while handling WM_INITDIALOG, and the handle
    // must not be used after that.
    if (!Find(hDlg))
        return NULL;
    // A nonzero answer lets the dialog focus its first tab stop; zero means the procedure has
    // chosen the focus itself.
    if (setFocus && first && Find(first))
        SetFocus(first);
    if (d.style & WS_VISIBLE)
        ShowWindow(hDlg, SW_SHOW);
    return hDlg;
}

// Runs until EndDialog marks the dialog as ended or its window is gone. Each round takes a queued
// message first, then the next script action, and cancels when neither is left. If EndDialog was
// already called in WM_INITDIALOG, the loop body does not run.
INT_PTR runModal(HWND hDlg, HWND owner)
{
    auto w = Find(hDlg);
    // Remembers whether this call disabled the owner. One that was already disabled, for example
    // by an outer modal dialog, must not be enabled at the end.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    ShowWindow(hDlg, SW_SHOW);
    PushModal(hDlg);
    bool cancelled = false;
    while (Find(hDlg) && !w->ended) {
        MSG m;
        if (PeekMessageW(&m, NULL, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                // The loop ends and the quit goes on to the loop outside.
                PostQuitMessage((int)m.wParam);
                w->ended = true;
                w->result = 0;
                break;
            }
            // Messages for other windows of the thread arrive here too and still have to be
            // dispatched.
            if (!IsDialogMessageW(hDlg, &m))
                DispatchMessageW(&m);
            continue;
        }
        // After an action the loop starts over, so the messages it queued are handled before the
        // next action.
        if (RunNextAction(hDlg))
            continue;
        // Nothing can happen any more: the script ended inside this loop.
        if (!cancelled) {
            // Escape is tried once, giving the program a chance to close the dialog its own way.
            // If the loop runs dry again, the dialog is ended with IDCANCEL, since it would
            // otherwise spin forever.
            cancelled = true;
            NoteCancelledLoop();
            DialogEscape(hDlg);
            continue;
        }
        w->ended = true;
        w->result = IDCANCEL;
    }
    PopModal(hDlg);
    // EndDialog just marks a modal dialog, so the window is normally still there and is destroyed
    // here.
    INT_PTR result = w->result;
    if (Find(hDlg))
        DestroyWindow(hDlg);
    if (ownerWasEnabled && Find(owner))
        EnableWindow(owner, TRUE);
    return result;
}

// The template of a resource id or name of a module.
bool templateOf(HINSTANCE hInstance, LPCWSTR name, const BYTE **p, size_t *size)
{
    HRSRC res = zvplat::FindModuleResource(hInstance, (const WCHAR *)RT_DIALOG, name, 0);
    if (res == NULL)
        return false;
    HGLOBAL data = LoadResource(hInstance, res);
    *size = SizeofResource(hInstance, res);
    *p = (const BYTE *)LockResource(data);
    // A resource that was found but has no bytes fails with its own error code, before any
    // parsing.
    if (*p == nullptr) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    return true;
}

// Indirect templates come from the caller's memory with no size: they are read
// as far as their own counts say, as on Windows.
constexpr size_t kIndirectLimit = 1u << 20;

} // namespace

// Climbs the parent links to the window that has none. The modal entry points use it to disable
// the whole owner window when they were given a control inside it.
HWND TopOf(HWND hwnd)
{
    auto w = Find(hwnd);
    while (w && w->parent)
        w = Find(w->parent);
    return w ? w->hwnd : NULL;
}

// The static object registers the class on the first call; later calls do nothing.
void RegisterDialogClass()
{
    static ClassRegistrar registrar;
}

// The search begins with the window itself, so a dialog yields itself and a control in nested
// dialogs yields the innermost one.
HWND DialogOf(HWND control)
{
    for (auto w = Find(control); w; w = Find(w->parent))
        if (w->isDialog)
            return w->hwnd;
    return NULL;
}

void DialogEnter(HWND hDlg)
{
    auto w = Find(hDlg);
    if (w == nullptr)
        return;
    HWND focus = GetFocus();
    // A focused push button wins over the default button.
    if (focus && IsChild(hDlg, focus) && isPushButton(focus)) {
        SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED), (LPARAM)focus);
        return;
    }
    // Asked by message, so the dialog procedure can give its own answer. For default id 5 the
    // result is 0x534B0005, and the low word 5 is used.
    LRESULT def = SendMessageW(hDlg, DM_GETDEFID, 0, 0);
    int id = HIWORD(def) == kHasDefId ? LOWORD(def) : IDOK;
    HWND button = GetDlgItem(hDlg, id);
    // A disabled button blocks the command. If no control has this id, the command is still sent,
    // with a null handle.
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
}

void DialogEscape(HWND hDlg)
{
    if (Find(hDlg) == nullptr)
        return;
    HWND button = GetDlgItem(hDlg, IDCANCEL);
    // A disabled Cancel button blocks Escape without a beep. With no Cancel button at all, the
    // command still goes out so that the procedure can close the dialog.
    if (button && !IsWindowEnabled(button))
        return;
    SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)button);
}

} // namespace zvui

// Offers each message to the program's dialog procedure first. Nonzero means handled, and the
// result then comes from the DWLP_MSGRESULT slot; zero leads to dialogDefault.
ZVAPI LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept
{
    return zvplat::QuietEntry(__func__, 0, [&]() -> LRESULT {
        auto w = Find(hDlg);
        if (w == nullptr)
            return 0;
        INT_PTR handled = w->dlgProc ? w->dlgProc(hDlg, Msg, wParam, lParam) : FALSE;
        // For these messages the procedure's value is the result itself, so neither the slot nor
        // the default handling is used, even when it is zero.
        if (zvui::returnsDirectly(Msg))
            return handled;
        // The procedure may have destroyed the window, so it is looked up again before the slot or
        // the defaults are touched.
        w = Find(hDlg);
        if (w == nullptr)
            return 0;
        if (handled)
            return GetWindowLongPtrW(hDlg, DWLP_MSGRESULT);
        return zvui::dialogDefault(hDlg, Msg, wParam, lParam);
    });
}

ZVAPI HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate,
                                             HWND hWndParent, DLGPROC lpDialogFunc,
                                             LPARAM dwInitParam) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HWND {
        return zvui::createDialog(hInstance, (const BYTE *)lpTemplate, zvui::kIndirectLimit,
                                  hWndParent, lpDialogFunc, dwInitParam, false);
    });
}

ZVAPI HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                     DLGPROC lpDialogFunc, LPARAM dwInitParam) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HWND {
        const BYTE *p = nullptr;
        size_t size = 0;
        if (lpTemplateName == NULL || !zvui::templateOf(hInstance, lpTemplateName, &p, &size))
            return NULL;
        return zvui::createDialog(hInstance, p, size, hWndParent, lpDialogFunc, dwInitParam, false);
    });
}

ZVAPI INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate,
                                             HWND hWndParent, DLGPROC lpDialogFunc,
                                             LPARAM dwInitParam) noexcept
{
    return zvplat::Entry(__func__, -1, [&]() -> INT_PTR {
        HWND h = zvui::createDialog(hInstance, (const BYTE *)hDialogTemplate, zvui::kIndirectLimit,
                                    hWndParent, lpDialogFunc, dwInitParam, true);
        // A result of -1 reports that no dialog could be created. Otherwise the caller gets the
        // value passed to EndDialog, or IDCANCEL if the loop had to force the end.
        return h ? zvui::runModal(h, zvui::TopOf(hWndParent)) : -1;
    });
}

ZVAPI INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                     DLGPROC lpDialogFunc, LPARAM dwInitParam) noexcept
{
    return zvplat::Entry(__func__, -1, [&]() -> INT_PTR {
        const BYTE *p = nullptr;
        size_t size = 0;
        if (lpTemplateName == NULL || !zvui::templateOf(hInstance, lpTemplateName, &p, &size))
            return -1;
        HWND h =
            zvui::createDialog(hInstance, p, size, hWndParent, lpDialogFunc, dwInitParam, true);
        return h ? zvui::runModal(h, zvui::TopOf(hWndParent)) : -1;
    });
}

ZVAPI INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                                     DLGPROC lpDialogFunc, LPARAM dwInitParam) noexcept
{
    return zvplat::Entry(__func__, -1, [&]() -> INT_PTR {
        // A numeric id travels in the pointer itself and points to no text, so it must be passed
        // on without conversion.
        if (IS_INTRESOURCE(lpTemplateName))
            return DialogBoxParamW(hInstance, (LPCWSTR)lpTemplateName, hWndParent, lpDialogFunc,
                                   dwInitParam);
        return DialogBoxParamW(hInstance, zvplat::WideArg(lpTemplateName), hWndParent, lpDialogFunc,
                               dwInitParam);
    });
}

// Records the result and leaves the window alive, so the procedure may go on using it until it
// returns. A modal dialog is destroyed by runModal; a modeless one is just hidden, and its owner
// has to destroy it.
ZVAPI BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        auto w = Find(hDlg);
        if (w == nullptr || !w->isDialog) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        w->ended = true;
        w->result = nResult;
        if (!w->modal)
            ShowWindow(hDlg, SW_HIDE);
        return TRUE;
    });
}

ZVAPI BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg) noexcept
{
    return zvplat::QuietEntry(__func__, FALSE, [&]() -> BOOL {
        if (lpMsg == NULL || Find(hDlg) == nullptr)
            return FALSE;
        // Takes messages for the dialog and the windows inside it. TRUE means the message has been
        // dispatched, so the caller must not dispatch it again.
        if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd))
            return FALSE;
        DispatchMessageW(lpMsg);
        return TRUE;
    });
}

ZVAPI LONG WINAPI GetDialogBaseUnits(void) noexcept
{
    // Width is in the low word and height in the high word. These are fixed values; a dialog's own
    // units come from its font and are kept in baseX and baseY.
    return MAKELONG(8, 16);
}

ZVAPI BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        auto w = Find(hDlg);
        if (w == nullptr || !w->isDialog || lpRect == NULL) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Uses the rounding of createDialog, so a mapped rectangle lines up with controls placed
        // by the template. With a base of 6 by 13, right 50 and bottom 14 become 75 and 23.
        lpRect->left = (lpRect->left * w->baseX + 2) / 4;
        lpRect->right = (lpRect->right * w->baseX + 2) / 4;
        lpRect->top = (lpRect->top * w->baseY + 4) / 8;
        lpRect->bottom = (lpRect->bottom * w->baseY + 4) / 8;
        return TRUE;
    });
}
