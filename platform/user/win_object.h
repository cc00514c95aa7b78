// The window objects behind HWNDs, shared by the window, message, dialog and
// control sources of the window system.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win/user.h"

namespace zvui {

// State a control class keeps per window (check state, items, text limits...).
struct ControlState
{
    virtual ~ControlState() = default;
};

struct WindowClass
{
    std::u16string name; // upper case
    WNDPROC proc = nullptr;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HBRUSH background = nullptr;
    UINT style = 0;
};

struct Window
{
    HWND hwnd = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    HWND parent = nullptr; // child windows
    HWND owner = nullptr;  // top-level windows
    HINSTANCE hInstance = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    std::u16string text;
    RECT rect{}; // in the parent's client coordinates (the screen for top-level windows)
    LONG_PTR userData = 0;
    std::vector<BYTE> extra; // cbWndExtra bytes (dialogs: result, procedure, user word)
    DWORD threadId = 0;
    bool destroying = false;
    HANDLE font = nullptr;
    std::vector<HWND> children; // creation order: tab order, painted first to last
    std::shared_ptr<ControlState> state;

    // Dialogs.
    bool isDialog = false;
    DLGPROC dlgProc = nullptr;
    bool ended = false;
    INT_PTR result = 0;
    HWND focus = nullptr; // the control that has the focus inside this dialog
    int defId = 0;        // the default push button's id, 0 for none
    bool modal = false;
    int baseX = 6, baseY = 13; // dialog base units in pixels
};

// The live window behind a handle, or nullptr (unknown or destroyed).
std::shared_ptr<Window> Find(HWND hwnd);
// The same, with ERROR_INVALID_WINDOW_HANDLE set as last error where there is none.
std::shared_ptr<Window> FindValid(HWND hwnd);
// For an entry that fills the caller's buffer: as FindValid, and none with
// ERROR_INVALID_PARAMETER where the buffer is missing.
std::shared_ptr<Window> FindForBuffer(HWND hwnd, bool bufferGiven);
// Top-level windows, oldest first.
std::vector<HWND> TopLevelWindows();
// The client rectangle's origin in screen coordinates.
POINT ClientOrigin(const Window &w);
// Size of a window's border, caption included, per side: the client area lies inside.
RECT FrameInsets(const Window &w);

// Typed control state: created on first use.
template <typename T>
T *StateOf(HWND hwnd)
{
    auto w = Find(hwnd);
    if (w == nullptr)
        return nullptr;
    if (!w->state)
        w->state = std::make_shared<T>();
    return dynamic_cast<T *>(w->state.get());
}

// Registers the window system's own classes (once).
void RegisterSystemClasses();
void RegisterSystemClass(const char16_t *name, WNDPROC proc, int cbWndExtra = 0);

// Sends WM_COMMAND with a notification to the control's parent.
void NotifyParent(HWND control, UINT code);

// Text helpers.
std::u16string Upper(std::u16string s);
std::u16string WideOf(LPCWSTR p); // "" for NULL
std::u16string WithoutMnemonics(const std::u16string &s);

// The thread's script: runs the next action; false when none is left.
bool RunNextAction(HWND active);
bool ScriptHasAnswer(int *answer);
void NoteCancelledLoop();
// The active window of this thread (innermost modal dialog first).
HWND ActiveWindow();
void PushModal(HWND dialog);
void PopModal(HWND dialog);

// The dialog's Enter and Escape handling.
void DialogEnter(HWND dialog);
void DialogEscape(HWND dialog);
HWND DialogOf(HWND control); // nearest dialog ancestor (or itself)
HWND TopOf(HWND hwnd);       // the top-level window that holds it

} // namespace zvui
