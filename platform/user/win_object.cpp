// Window classes and window objects: creation and destruction, the slots of
// GetWindowLong, texts, the window tree, enabled and visible states, focus.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <unistd.h>

#include "user/win_machine.h"
#include "user/win_object.h"
#include "win/threads.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"
#include "base/entry.h"

namespace zvui {
namespace {

// Keeps the process-wide tables of windows and window classes and builds the Win32 window entries
// on them. An entry turns its handle into a shared Window through Find, then either changes the
// fields itself or sends a message, so that the window's own procedure has its say. A window is
// entered in the tables before WM_NCCREATE and taken out after WM_NCDESTROY, so its handlers can
// look it up during both. The lock guards the tables and is released before window messages are
// sent. Focus and active window are kept per thread, outside the lock.
std::recursive_mutex g_lock;
// The table holds one reference to each window. Find hands out further ones, so a Window outlives
// its entry for as long as some caller still works with it.
std::unordered_map<HWND, std::shared_ptr<Window>> g_windows;
// Handles are appended on creation and removed by destroyTree, which gives the oldest-first order
// that TopLevelWindows and FindWindowW rely on.
std::vector<HWND> g_topLevel;
// Keys are the names as Upper returns them, so every lookup has to pass its name through Upper
// first.
std::map<std::u16string, std::shared_ptr<WindowClass>> g_classes;
// Raised by 4 before each use, so the first window gets 0x10004 and a handle is not given out
// again after its window has gone.
uintptr_t g_nextHandle = 0x10000;
// This is a bare handle and keeps no window alive. GetFocus therefore checks it against the table
// before it reports it.
thread_local HWND t_focus = nullptr;
thread_local HWND t_active = nullptr;

std::shared_ptr<WindowClass> findClass(const std::u16string &name)
{
    // Done on every lookup, so that a program can create a built-in control without any setup call
    // before it.
    RegisterSystemClasses();
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    auto it = g_classes.find(Upper(name));
    return it == g_classes.end() ? nullptr : it->second;
}

// Offsets inside the extra bytes: dialogs keep their three slots there.
bool extraSlot(Window &w, int index, size_t size, BYTE **p)
{
    // The sign is tested first because the sum is unsigned: index -4 with size 8 would wrap round
    // to 4 and pass. With 8 extra bytes and size 8, index 0 fits, while index 4 needs 12 bytes and
    // is refused.
    if (index < 0 || (size_t)index + size > w.extra.size())
        return false;
    *p = w.extra.data() + index;
    // The pointer stays good only while the window lives and its extra bytes are not resized.
    return true;
}

// Shared by the 32-bit and the pointer-sized getters, with size telling them apart. The named
// slots come first and ignore size, and what is left is an offset into the extra bytes. A result
// of 0 may be a stored value or a failure; only the last error tells which.
LONG_PTR getLong(HWND hWnd, int nIndex, size_t size)
{
    auto w = Find(hWnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (nIndex) {
    case GWLP_WNDPROC: return (LONG_PTR)w->proc;
    case GWLP_HINSTANCE: return (LONG_PTR)w->hInstance;
    case GWLP_HWNDPARENT: return (LONG_PTR)(w->parent ? w->parent : w->owner);
    // The cast to LONG makes the widening carry the sign: a style of 0x80000000 comes back as a
    // negative LONG_PTR.
    case GWL_STYLE: return (LONG)w->style;
    case GWL_EXSTYLE: return (LONG)w->exStyle;
    case GWLP_USERDATA: return w->userData;
    case GWLP_ID: return (LONG_PTR)w->id;
    }
    // A dialog's procedure lives in a field of its own and not in the extra bytes. Only a
    // pointer-sized access is led there; a 32-bit one at the same index falls through to the
    // bytes.
    if (w->isDialog && nIndex == DWLP_DLGPROC && size == sizeof(LONG_PTR))
        return (LONG_PTR)w->dlgProc;
    BYTE *p = nullptr;
    if (!extraSlot(*w, nIndex, size, &p)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // Copied with memcpy because a program may choose an offset that is not aligned for the type.
    if (size == sizeof(LONG)) {
        LONG v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    LONG_PTR v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The counterpart of getLong, with the same order of cases. The two must agree on where each slot
// lives, since the old value returned here is read through getLong.
LONG_PTR setLong(HWND hWnd, int nIndex, LONG_PTR value, size_t size)
{
    auto w = Find(hWnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Has to be read before the switch, which overwrites the slot.
    LONG_PTR old = getLong(hWnd, nIndex, size);
    switch (nIndex) {
    case GWLP_WNDPROC: w->proc = (WNDPROC)value; return old;
    case GWLP_HINSTANCE: w->hInstance = (HINSTANCE)value; return old;
    case GWLP_HWNDPARENT:
        // Only an owner is replaced here. The parent of a child stays as it is, because moving a
        // child also means editing the children lists of both parents, which is the work of
        // SetParent.
        if (w->parent == nullptr)
            w->owner = (HWND)value;
        return old;
    case GWL_STYLE: w->style = (DWORD)value; return old;
    case GWL_EXSTYLE: w->exStyle = (DWORD)value; return old;
    case GWLP_USERDATA: w->userData = value; return old;
    case GWLP_ID: w->id = (UINT)value; return old;
    }
    // Must mirror the test in getLong, or a dialog procedure would be written to one place and
    // read from another.
    if (w->isDialog && nIndex == DWLP_DLGPROC && size == sizeof(LONG_PTR)) {
        w->dlgProc = (DLGPROC)value;
        return old;
    }
    BYTE *p = nullptr;
    if (!extraSlot(*w, nIndex, size, &p)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // A 32-bit write touches four bytes only and leaves the neighbouring slots alone.
    if (size == sizeof(LONG)) {
        LONG v = (LONG)value;
        std::memcpy(p, &v, sizeof v);
    } else
        std::memcpy(p, &value, sizeof value);
    return old;
}

// Takes down a window with all it owns and holds. The order is: owned top-level windows,
// WM_DESTROY to the window, its children, WM_NCDESTROY, and last the table entries. A parent thus
// hears WM_DESTROY while its children still exist, and WM_NCDESTROY when they are gone.
void destroyTree(HWND hwnd)
{
    auto w = Find(hwnd);
    // A handler may call DestroyWindow on the same window again while it is being taken down. The
    // flag turns that second call into nothing and ends the recursion.
    if (w == nullptr || w->destroying)
        return;
    w->destroying = true;
    // Owned top-level windows go first, as on Windows.
    for (HWND top : TopLevelWindows()) {
        // Looked up afresh because the loop runs over a copy of the list, and destroying one
        // window may have taken others in it along.
        auto o = Find(top);
        if (o && o->owner == hwnd)
            destroyTree(top);
    }
    // Done while the parent links are still in place, since IsChild climbs them. The focus is
    // simply dropped here; no WM_KILLFOCUS is sent.
    if (t_focus == hwnd || IsChild(hwnd, t_focus))
        t_focus = nullptr;
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    // A copy is needed: each child removes itself from w->children while this loop runs.
    std::vector<HWND> children = w->children;
    for (HWND c : children)
        destroyTree(c);
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    // Taken only now that the messages have been sent. Find locks again below, which works because
    // the mutex is recursive.
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (auto p = Find(w->parent))
        p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd),
                          p->children.end());
    g_topLevel.erase(std::remove(g_topLevel.begin(), g_topLevel.end(), hwnd), g_topLevel.end());
    if (t_active == hwnd)
        t_active = nullptr;
    // Called for children as well as top-level windows, while the handle is still in the table.
    MachineWindowDestroyed(hwnd);
    // The local w still holds a reference, so the object itself goes at the earliest when this
    // call returns.
    g_windows.erase(hwnd);
}

} // namespace

// A window whose destruction has begun is still found until destroyTree erases it. Callers that
// must not touch such a window have to test its destroying flag as well.
std::shared_ptr<Window> Find(HWND hwnd)
{
    if (hwnd == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    auto it = g_windows.find(hwnd);
    return it == g_windows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> FindValid(HWND hwnd)
{
    auto w = Find(hwnd);
    if (w == nullptr)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// The handle is checked before the buffer, so a call that is wrong in both reports the window
// handle.
std::shared_ptr<Window> FindForBuffer(HWND hwnd, bool bufferGiven)
{
    auto w = FindValid(hwnd);
    if (w != nullptr && !bufferGiven) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return w;
}

// Returns a copy, so callers can walk it while the callbacks and messages they trigger create or
// destroy windows.
std::vector<HWND> TopLevelWindows()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return g_topLevel;
}

// Adds up the border width from the styles, the same on all four sides, then puts the caption on
// top. A captioned window with WS_EX_CLIENTEDGE gets 3 + 2 = 5 on each side and 5 + 18 = 23 at the
// top. paintFrame draws by these numbers, so the two must change together.
RECT FrameInsets(const Window &w)
{
    RECT r{0, 0, 0, 0};
    int b = 0;
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so it has to be compared as a
    // whole; a plain test would take a bordered window for a captioned one.
    if ((w.style & WS_CAPTION) == WS_CAPTION || (w.style & WS_DLGFRAME) ||
        (w.exStyle & WS_EX_DLGMODALFRAME) || (w.style & WS_THICKFRAME))
        b = 3;
    else if (w.style & WS_BORDER)
        b = 1;
    if (w.exStyle & WS_EX_CLIENTEDGE)
        b += 2;
    if (w.exStyle & WS_EX_STATICEDGE)
        b += 1;
    r.left = r.top = r.right = r.bottom = b;
    if ((w.style & WS_CAPTION) == WS_CAPTION)
        r.top += 18;
    return r;
}

// Adds up rectangle and insets along the parent chain, since each rect is relative to the parent's
// client area. A captioned window at (100, 50) has its client origin at (103, 71), and a
// borderless child at (10, 10) in it has (113, 81).
POINT ClientOrigin(const Window &w)
{
    RECT in = FrameInsets(w);
    POINT pt{w.rect.left + in.left, w.rect.top + in.top};
    if (auto p = Find(w.parent)) {
        POINT o = ClientOrigin(*p);
        pt.x += o.x;
        pt.y += o.y;
    }
    return pt;
}

// Replaces an entry of the same name without complaint, unlike RegisterClassW, which refuses a
// duplicate.
void RegisterSystemClass(const char16_t *name, WNDPROC proc, int cbWndExtra)
{
    auto c = std::make_shared<WindowClass>();
    c->name = Upper(name);
    c->proc = proc;
    c->cbWndExtra = cbWndExtra;
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_classes[c->name] = c;
}

// Only a to z are changed. Class names that differ in the case of other letters therefore remain
// different classes.
std::u16string Upper(std::u16string s)
{
    for (char16_t &c : s)
        if (c >= u'a' && c <= u'z')
            c = (char16_t)(c - u'a' + u'A');
    return s;
}

std::u16string WideOf(LPCWSTR p)
{
    return p ? std::u16string(p) : std::u16string();
}

std::u16string WithoutMnemonics(const std::u16string &s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size(); i++) {
        // Skips the mark and copies the character after it whatever it is, so "&File" gives "File"
        // and "A && B" gives "A & B". A mark at the very end has nothing after it and is kept.
        if (s[i] == u'&' && i + 1 < s.size())
            i++;
        out += s[i];
    }
    return out;
}

// Packs the control's id into the low word and the code into the high word of wParam, so only the
// lower 16 bits of the id get through. SendMessageW returns once the parent has handled it; by
// then the parent may have destroyed the control.
void NotifyParent(HWND control, UINT code)
{
    auto w = Find(control);
    if (w == nullptr || w->parent == nullptr)
        return;
    SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), (LPARAM)control);
}

HWND ActiveWindow();

void SetThreadActive(HWND hwnd)
{
    t_active = hwnd;
}

// Gives the stored handle unchecked, while GetActiveWindow reports NULL when that window is no
// longer in the table.
HWND ThreadActive()
{
    return t_active;
}

} // namespace zvui

using zvui::Find;
using zvui::FindValid;
using zvui::Window;

// Counts children as well as top-level windows, and those being destroyed until their entry is
// erased.
size_t zvplat::ui::WindowCount()
{
    std::lock_guard<std::recursive_mutex> guard(zvui::g_lock);
    return zvui::g_windows.size();
}

// The class is filled in completely before the lock is taken, and the test for a duplicate and the
// insertion share one lock, so two threads cannot both register the same name.
ZVAPI ATOM WINAPI RegisterClassW(const WNDCLASSW *lpWndClass) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> ATOM {
        if (lpWndClass == NULL || lpWndClass->lpszClassName == NULL ||
            IS_INTRESOURCE(lpWndClass->lpszClassName) || lpWndClass->lpfnWndProc == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // The built-in classes must be in the table before the duplicate test, so that a program's
        // class cannot take a name such as "button" ahead of them.
        zvui::RegisterSystemClasses();
        auto c = std::make_shared<zvui::WindowClass>();
        c->name = zvui::Upper(lpWndClass->lpszClassName);
        c->proc = lpWndClass->lpfnWndProc;
        // CreateWindowExW casts this to size_t to size the extra bytes, where a negative count
        // would become a huge one.
        c->cbWndExtra = std::max(0, lpWndClass->cbWndExtra);
        c->hInstance = lpWndClass->hInstance;
        c->background = lpWndClass->hbrBackground;
        c->style = lpWndClass->style;
        std::lock_guard<std::recursive_mutex> guard(zvui::g_lock);
        if (zvui::g_classes.count(c->name)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
        zvui::g_classes[c->name] = c;
        // The value is taken after the insertion: with seven classes in the table it is 0xC007. It
        // mainly signals success, since CreateWindowExW and UnregisterClassW refuse atoms in place
        // of names.
        return (ATOM)(0xC000 + zvui::g_classes.size());
    });
}

// Windows of the class may still exist. They share ownership of it and go on working; only new
// lookups by name fail.
ZVAPI BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (lpClassName == NULL || IS_INTRESOURCE(lpClassName)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::lock_guard<std::recursive_mutex> guard(zvui::g_lock);
        if (zvui::g_classes.erase(zvui::Upper(lpClassName)) == 0) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return FALSE;
        }
        return TRUE;
    });
}

// Builds the window in memory, enters it in the tables, and only then sends WM_NCCREATE and
// WM_CREATE, so that the handlers can use the handle. Until the entry is made nothing needs
// undoing; after it, a refusal goes through destroyTree.
ZVAPI HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                                  DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                  HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                  LPVOID lpParam) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HWND {
        if (lpClassName == NULL || IS_INTRESOURCE(lpClassName)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        auto cls = zvui::findClass(lpClassName);
        if (cls == nullptr) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return NULL;
        }
        bool child = (dwStyle & WS_CHILD) != 0;
        // A child needs a living parent, while for other windows the parent argument is optional
        // and merely names the owner.
        if (child && Find(hWndParent) == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return NULL;
        }
        auto w = std::make_shared<Window>();
        w->cls = cls;
        w->proc = cls->proc;
        w->hInstance = hInstance;
        // WS_VISIBLE is held back so that the ShowWindow call at the end sees a change from hidden
        // to shown and sends WM_SHOWWINDOW.
        w->style = dwStyle & ~WS_VISIBLE;
        w->exStyle = dwExStyle;
        w->extra.assign((size_t)cls->cbWndExtra, 0);
        w->threadId = GetCurrentThreadId();
        // A default X sets Y too, whatever the caller passed for it. The width below decides for
        // the height in the same way.
        if (X == CW_USEDEFAULT)
            X = Y = 0;
        if (nWidth == CW_USEDEFAULT) {
            nWidth = 300;
            nHeight = 200;
        }
        // Negative sizes become 0, so right and bottom do not lie before left and top.
        w->rect = RECT{X, Y, X + std::max(0, nWidth), Y + std::max(0, nHeight)};
        if (child) {
            w->parent = hWndParent;
            // For a child the menu argument carries the control id, which comes back later in
            // WM_COMMAND and WM_DRAWITEM.
            w->id = (UINT)(UINT_PTR)hMenu;
        } else if (auto o = Find(hWndParent)) {
            // The owner of a top-level window is always a top-level window.
            while (o->parent)
                o = Find(o->parent);
            // If the caller names a button inside a dialog, the climb above makes the dialog the
            // owner. destroyTree depends on this, as it looks for owned windows by the exact owner
            // handle.
            w->owner = o->hwnd;
        }
        // A child starts with its parent's font. Without a parent the font stays null, and
        // painting then takes the default GUI font.
        if (auto p = Find(w->parent))
            w->font = p->font;
        {
            // The handle, the table entry and the link into the tree or the top-level list are
            // made under one lock, so another thread does not find the window half linked.
            std::lock_guard<std::recursive_mutex> guard(zvui::g_lock);
            w->hwnd = (HWND)(zvui::g_nextHandle += 4);
            zvui::g_windows[w->hwnd] = w;
            if (child)
                Find(w->parent)->children.push_back(w->hwnd);
            else
                zvui::g_topLevel.push_back(w->hwnd);
        }
        HWND hwnd = w->hwnd;
        // Set before the first message, so a WM_NCCREATE or WM_CREATE handler can already read the
        // title.
        w->text = lpWindowName && !IS_INTRESOURCE(lpWindowName) ? lpWindowName : u"";
        // The fields of CREATESTRUCTW run height before width and y before x, the reverse of this
        // function's parameters.
        CREATESTRUCTW cs{lpParam, hInstance, hMenu,         hWndParent,   nHeight,     nWidth,
                         Y,       X,         (LONG)dwStyle, lpWindowName, lpClassName, dwExStyle};
        // Either message can refuse the window, WM_NCCREATE with 0 and WM_CREATE with -1.
        // WM_CREATE is not sent once WM_NCCREATE has refused. The cleanup still sends WM_DESTROY
        // and WM_NCDESTROY, so handlers must cope with a window that was never fully set up.
        if (!SendMessageW(hwnd, WM_NCCREATE, 0, (LPARAM)&cs) ||
            SendMessageW(hwnd, WM_CREATE, 0, (LPARAM)&cs) == -1) {
            zvui::destroyTree(hwnd);
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return NULL;
        }
        // Announced only once both messages have been accepted, and before the window is shown.
        if (!child)
            zvui::MachineWindowCreated(hwnd);
        if (dwStyle & WS_VISIBLE)
            ShowWindow(hwnd, SW_SHOW);
        return hwnd;
    });
}

ZVAPI HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName,
                                  DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                  HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                  LPVOID lpParam) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HWND {
        // A class atom is not a string; the wide entry refuses it as it refuses NULL.
        if (IS_INTRESOURCE(lpClassName))
            return CreateWindowExW(dwExStyle, (LPCWSTR)lpClassName, NULL, dwStyle, X, Y, nWidth,
                                   nHeight, hWndParent, hMenu, hInstance, lpParam);
        return CreateWindowExW(dwExStyle, zvplat::WideArg(lpClassName),
                               zvplat::WideArg(lpWindowName), dwStyle, X, Y, nWidth, nHeight,
                               hWndParent, hMenu, hInstance, lpParam);
    });
}

// A call for a window already being destroyed also returns TRUE, because Find still knows it and
// destroyTree then does nothing.
ZVAPI BOOL WINAPI DestroyWindow(HWND hWnd) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (Find(hWnd) == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        zvui::destroyTree(hWnd);
        return TRUE;
    });
}

ZVAPI BOOL WINAPI IsWindow(HWND hWnd) noexcept
{
    return zvplat::QuietEntry(__func__, FALSE, [&]() -> BOOL {
        auto w = Find(hWnd);
        // A handle that is not in this table may still be one that IsMachineWindow knows.
        if (w == nullptr)
            return zvui::IsMachineWindow(hWnd);
        // Turns FALSE as soon as destruction begins, although Find goes on returning the window
        // until the end.
        return !w->destroying;
    });
}

// Returns the low 32 bits only, so slots that hold pointers need GetWindowLongPtrW.
ZVAPI LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) noexcept
{
    return zvplat::Entry(__func__, 0,
                         [&]() -> LONG { return (LONG)zvui::getLong(hWnd, nIndex, sizeof(LONG)); });
}

ZVAPI LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> LONG {
        // The 32-bit value is widened with its sign, so -1 stored as user data reads back as -1
        // through the pointer-sized getter too.
        return (LONG)zvui::setLong(hWnd, nIndex, dwNewLong, sizeof(LONG));
    });
}

ZVAPI LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) noexcept
{
    return zvplat::Entry(
        __func__, 0, [&]() -> LONG_PTR { return zvui::getLong(hWnd, nIndex, sizeof(LONG_PTR)); });
}

ZVAPI LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> LONG_PTR {
        return zvui::setLong(hWnd, nIndex, dwNewLong, sizeof(LONG_PTR));
    });
}

namespace {
// A window's class name converted for the buffer's characters and cut to fit
// it with its NUL; the characters copied.
template <typename C, typename Convert>
int className(HWND hWnd, C *lpClassName, int nMaxCount, Convert convert)
{
    auto w = zvui::FindForBuffer(hWnd, lpClassName != NULL && nMaxCount > 0);
    if (w == nullptr)
        return 0;
    auto s = convert(w->cls->name);
    // The subtraction cannot wrap, because FindForBuffer has already refused a count below 1.
    // "BUTTON" into a buffer of 4 gives "BUT" and returns 3.
    size_t n = std::min(s.size(), (size_t)nMaxCount - 1);
    std::memcpy(lpClassName, s.data(), n * sizeof(C));
    lpClassName[n] = 0;
    return (int)n;
}
} // namespace

// The name comes back in upper case whatever spelling the class was registered with, since only
// that form is stored.
ZVAPI int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) noexcept
{
    return zvplat::Entry(__func__, 0, [&] {
        return className(hWnd, lpClassName, nMaxCount, [](const std::u16string &s) { return s; });
    });
}

// Converted before it is cut, so the limit counts bytes of the converted name and not UTF-16
// units.
ZVAPI int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) noexcept
{
    return zvplat::Entry(__func__, 0, [&] {
        return className(hWnd, lpClassName, nMaxCount,
                         [](const std::u16string &s) { return zvplat::Utf16ToAnsi(s); });
    });
}

// Goes through WM_SETTEXT and leaves it to the window's procedure to store or refuse the text.
// NULL is sent as an empty string, so handlers need no test for it.
ZVAPI BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (Find(hWnd) == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        return SendMessageW(hWnd, WM_SETTEXT, 0, (LPARAM)(lpString ? lpString : u"")) != FALSE;
    });
}

ZVAPI BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) noexcept
{
    return zvplat::Entry(__func__, FALSE,
                         [&]() -> BOOL { return SetWindowTextW(hWnd, zvplat::WideArg(lpString)); });
}

ZVAPI int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        if (lpString == NULL || nMaxCount <= 0)
            return 0;
        // Emptied first, so the caller has a terminated string even when the handle is unknown or
        // the handler writes nothing.
        lpString[0] = 0;
        if (Find(hWnd) == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        return (int)SendMessageW(hWnd, WM_GETTEXT, (WPARAM)nMaxCount, (LPARAM)lpString);
    });
}

ZVAPI int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        if (lpString == NULL || nMaxCount <= 0)
            return 0;
        lpString[0] = 0;
        // The whole text is fetched in wide form and cut only after conversion, because its length
        // in ANSI bytes can differ. An unknown handle gives 0 here and ends as an empty string.
        int n = GetWindowTextLengthW(hWnd);
        std::u16string s((size_t)n + 1, u'\0');
        GetWindowTextW(hWnd, s.data(), n + 1);
        // The length came from an earlier message and may exceed what was then copied, so the
        // string is cut at its first NUL.
        s.resize(std::char_traits<char16_t>::length(s.c_str()));
        std::string a = zvplat::Utf16ToAnsi(s);
        size_t m = std::min(a.size(), (size_t)nMaxCount - 1);
        std::memcpy(lpString, a.data(), m);
        lpString[m] = 0;
        return (int)m;
    });
}

ZVAPI int WINAPI GetWindowTextLengthW(HWND hWnd) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        if (Find(hWnd) == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        return (int)SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0);
    });
}

ZVAPI HWND WINAPI GetParent(HWND hWnd) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HWND {
        auto w = FindValid(hWnd);
        if (w == nullptr)
            return NULL;
        // As on Windows: the parent of a child, the owner of a top-level window.
        return w->parent ? w->parent : w->owner;
    });
}

// Moves a child from one children list to another. Only a window that already has a parent can be
// moved, and only to an existing window. Its rect is left alone, so it keeps the same offset
// inside the new parent.
ZVAPI HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HWND {
        auto w = Find(hWndChild);
        auto p = Find(hWndNewParent);
        if (w == nullptr || (hWndNewParent != NULL && p == nullptr) || w->parent == nullptr ||
            p == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return NULL;
        }
        std::lock_guard<std::recursive_mutex> guard(zvui::g_lock);
        HWND old = w->parent;
        if (auto o = Find(old))
            o->children.erase(std::remove(o->children.begin(), o->children.end(), hWndChild),
                              o->children.end());
        w->parent = hWndNewParent;
        // Goes to the end of the list, so the window becomes last in tab order and is painted over
        // its new siblings.
        p->children.push_back(hWndChild);
        return old;
    });
}

ZVAPI HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HWND {
        auto w = FindValid(hWnd);
        if (w == nullptr)
            return NULL;
        if (uCmd == GW_CHILD)
            return w->children.empty() ? NULL : w->children.front();
        if (uCmd == GW_OWNER)
            return w->owner;
        // Siblings are the parent's children or, without a parent, all top-level windows, in
        // creation order. Among A, B, C the next of B is C, while the next of C and the previous
        // of A are NULL.
        std::vector<HWND> sib = w->parent ? Find(w->parent)->children : zvui::TopLevelWindows();
        auto it = std::find(sib.begin(), sib.end(), hWnd);
        switch (uCmd) {
        case GW_HWNDFIRST: return sib.front();
        case GW_HWNDLAST: return sib.back();
        case GW_HWNDNEXT: return (it + 1) < sib.end() ? *(it + 1) : NULL;
        case GW_HWNDPREV: return it > sib.begin() ? *(it - 1) : NULL;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    });
}

// Climbs from the window towards the top and looks for the given parent on the way. A window is
// not its own child, and an owner does not count as a parent.
ZVAPI BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) noexcept
{
    return zvplat::QuietEntry(__func__, FALSE, [&]() -> BOOL {
        auto w = Find(hWnd);
        while (w && w->parent) {
            if (w->parent == hWndParent)
                return TRUE;
            w = Find(w->parent);
        }
        return FALSE;
    });
}

namespace {
// Visits the descendants depth first, each child before its own children. False means that the
// callback asked to stop, and it is handed up through all levels so that the whole walk ends.
bool enumTree(HWND parent, WNDENUMPROC fn, LPARAM lParam)
{
    auto w = Find(parent);
    if (w == nullptr)
        return true;
    // The callback may create, move or destroy windows, so the walk runs over a copy and checks
    // each handle again before using it.
    std::vector<HWND> children = w->children;
    for (HWND c : children) {
        if (Find(c) == nullptr)
            continue;
        if (!fn(c, lParam))
            return false;
        if (!enumTree(c, fn, lParam))
            return false;
    }
    return true;
}
} // namespace

ZVAPI BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (lpEnumFunc == NULL)
            return FALSE;
        // With no parent the walk covers what lies inside each top-level window; the top-level
        // windows themselves are not passed to the callback.
        if (hWndParent == NULL) {
            for (HWND top : zvui::TopLevelWindows())
                if (!enumTree(top, lpEnumFunc, lParam))
                    break;
            return TRUE;
        }
        enumTree(hWndParent, lpEnumFunc, lParam);
        return TRUE;
    });
}

ZVAPI HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HWND {
        std::u16string cls =
            lpClassName && !IS_INTRESOURCE(lpClassName) ? zvui::Upper(lpClassName) : u"";
        // The oldest match wins. The class is compared without regard to ASCII case, the title
        // exactly, and a NULL title matches any window.
        for (HWND top : zvui::TopLevelWindows()) {
            auto w = Find(top);
            if (w == nullptr || w->destroying)
                continue;
            if (!cls.empty() && w->cls->name != cls)
                continue;
            if (lpWindowName != NULL && w->text != lpWindowName)
                continue;
            return top;
        }
        // Other windows are asked for only after this process's own table has no match.
        if (HWND other = zvui::FindMachineWindow(cls, lpWindowName))
            return other;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return NULL;
    });
}

ZVAPI HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HWND {
        return FindWindowW(zvplat::WideArg(lpClassName), zvplat::WideArg(lpWindowName));
    });
}

// The desktop is not a window of the table: NULL stands for it, as HWND_DESKTOP.
ZVAPI HWND WINAPI GetDesktopWindow(void) noexcept
{
    return NULL;
}

ZVAPI DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> DWORD {
        auto w = Find(hWnd);
        if (w == nullptr)
            return 0;
        // Windows in the table belong to this process, so its own id is the answer. For an unknown
        // handle the caller's variable is left untouched.
        if (lpdwProcessId)
            *lpdwProcessId = (DWORD)getpid();
        return w->threadId;
    });
}

// Returns whether the window was disabled before, not whether the call succeeded. If the state
// already fits, no message is sent.
ZVAPI BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) noexcept
{
    return zvplat::QuietEntry(__func__, FALSE, [&]() -> BOOL {
        auto w = FindValid(hWnd);
        if (w == nullptr)
            return FALSE;
        BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
        if (bEnable == !wasDisabled)
            return wasDisabled;
        if (bEnable)
            w->style &= ~WS_DISABLED;
        else {
            // The bit is set before the focus is dropped, so a WM_KILLFOCUS handler already sees
            // the window as disabled.
            w->style |= WS_DISABLED;
            if (zvui::t_focus == hWnd)
                SetFocus(NULL);
        }
        SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
        return wasDisabled;
    });
}

ZVAPI BOOL WINAPI IsWindowEnabled(HWND hWnd) noexcept
{
    return zvplat::QuietEntry(__func__, FALSE, [&]() -> BOOL {
        auto w = Find(hWnd);
        return w != nullptr && (w->style & WS_DISABLED) == 0;
    });
}

ZVAPI BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) noexcept
{
    return zvplat::QuietEntry(__func__, FALSE, [&]() -> BOOL {
        auto w = FindValid(hWnd);
        if (w == nullptr)
            return FALSE;
        BOOL was = (w->style & WS_VISIBLE) != 0;
        bool show = nCmdShow != SW_HIDE;
        if (show != (bool)was) {
            // Sent before the style changes, so the handler still finds the old state in
            // IsWindowVisible. The result of the call is that old state as well.
            SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
            if (show)
                w->style |= WS_VISIBLE;
            else {
                w->style &= ~WS_VISIBLE;
                // Hiding a window hides its descendants too, so the focus must leave the whole
                // subtree and not just this window.
                if (zvui::t_focus == hWnd || IsChild(hWnd, zvui::t_focus))
                    SetFocus(NULL);
            }
        }
        // Runs even when the window was visible already, so showing a top-level window again makes
        // it active. The two excluded commands show it without that.
        if (show && w->parent == nullptr && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE)
            zvui::t_active = hWnd;
        return was;
    });
}

ZVAPI BOOL WINAPI IsWindowVisible(HWND hWnd) noexcept
{
    return zvplat::QuietEntry(__func__, FALSE, [&]() -> BOOL {
        // Visible when it and every ancestor carry WS_VISIBLE.
        auto w = Find(hWnd);
        if (w == nullptr)
            return FALSE;
        // Find returns nullptr for the missing parent of a top-level window, which ends the climb.
        // The owner's state plays no part.
        for (; w; w = Find(w->parent))
            if (!(w->style & WS_VISIBLE))
                return FALSE;
        return TRUE;
    });
}

// Moves this thread's focus and tells both windows, the loser first. NULL just drops the focus. A
// NULL result can mean a refused window or that nothing had the focus before.
ZVAPI HWND WINAPI SetFocus(HWND hWnd) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HWND {
        HWND old = zvui::t_focus;
        if (hWnd != NULL) {
            auto w = FindValid(hWnd);
            if (w == nullptr)
                return NULL;
            if (w->style & WS_DISABLED)
                return NULL;
        }
        if (old == hWnd)
            return old;
        // Changed before any message goes out, so a WM_KILLFOCUS handler that calls GetFocus sees
        // the new holder.
        zvui::t_focus = hWnd;
        if (Find(old))
            SendMessageW(old, WM_KILLFOCUS, (WPARAM)hWnd, 0);
        // The WM_KILLFOCUS handler may itself have moved the focus or destroyed the window. Then
        // the nested change has the last word, and no stale WM_SETFOCUS is sent.
        if (hWnd != NULL && zvui::t_focus == hWnd) {
            // The dialog around the control remembers it as its focused control. A dialog that
            // receives the focus itself leaves that memory unchanged.
            if (HWND dlg = zvui::DialogOf(hWnd); dlg && dlg != hWnd)
                Find(dlg)->focus = hWnd;
            SendMessageW(hWnd, WM_SETFOCUS, (WPARAM)old, 0);
        }
        return old;
    });
}

ZVAPI HWND WINAPI GetFocus(void) noexcept
{
    return zvplat::QuietEntry(__func__, NULL,
                              [&]() -> HWND { return Find(zvui::t_focus) ? zvui::t_focus : NULL; });
}

ZVAPI HWND WINAPI GetActiveWindow(void) noexcept
{
    return zvplat::QuietEntry(
        __func__, NULL, [&]() -> HWND { return Find(zvui::t_active) ? zvui::t_active : NULL; });
}

ZVAPI HWND WINAPI SetActiveWindow(HWND hWnd) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HWND {
        HWND old = GetActiveWindow();
        // An unknown handle or NULL leaves the active window as it was; the caller gets the
        // current one back either way.
        if (Find(hWnd))
            zvui::t_active = hWnd;
        return old;
    });
}

ZVAPI BOOL WINAPI SetForegroundWindow(HWND hWnd) noexcept
{
    // The result tells only whether the window exists, as SetActiveWindow returns the previous
    // window and not success.
    return zvplat::Entry(__func__, FALSE,
                         [&]() -> BOOL { return SetActiveWindow(hWnd), Find(hWnd) != nullptr; });
}
