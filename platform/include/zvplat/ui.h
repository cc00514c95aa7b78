// The window system's controls for tests and tools: a script of user actions
// that modal loops run when their queue is empty, the log of message boxes and
// help calls, and painting windows into PNG files. Not a Windows interface.
//
// Dialog templates (RT_DIALOG) have the Windows layout, little-endian:
//   DLGTEMPLATE (18 bytes: style, ex style, item count, x, y, cx, cy), then
//   menu, class and caption, each a "string or ordinal" (0 = none; 0xFFFF and a
//   WORD id; or a NUL-terminated UTF-16 string); with DS_SETFONT a WORD point
//   size and a face name. Each item starts on a 4-byte boundary from the start
//   of the template: DLGITEMTEMPLATE (18 bytes), class (0xFFFF and 0x80 button,
//   0x81 edit, 0x82 static, 0x83 list box, 0x84 scroll bar, 0x85 combo box, or
//   a class name), text (string or ordinal), then a WORD count of creation
//   bytes that follow. A reader refuses a template that runs past its size.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win/user.h"

namespace zvplat::ui {

// One user action. It runs on the thread whose modal loop takes it, with the
// active window (the innermost modal dialog, else the last window activated).
struct Action
{
    std::string what; // for failure messages: "click 1001"
    std::function<void(HWND active)> run;
    int answer = 0; // nonzero: the answer of the next message box instead
};

// The current thread's script. Actions run in order, one each time a modal
// loop (or GetMessage) finds the queue empty. A script that ends inside a
// modal loop cancels that loop: the dialog gets IDCANCEL, and if it does not
// end, it is ended with IDCANCEL so that nothing hangs.
void Push(Action action);
void ClearScript();
size_t PendingActions();
// Number of modal loops that the end of the script cancelled.
int CancelledLoops();

// Finds a control of the active window (or any of its descendants) by id, or
// by its text with '&' ignored; NULL when none.
HWND FindControl(HWND root, int id);
HWND FindControl(HWND root, const std::u16string &text);

// Actions as a user does them; each sends what Windows sends for the gesture.
// Click: a push button, check box (toggles an auto check box first) or radio
// (checks an auto radio and clears its group first), then BN_CLICKED.
void Click(HWND control);
// Sets a check box or radio to the state, as clicks would.
void Check(HWND control, bool on);
// A list box or combo box item chosen by the user, with the selection
// notification (LBN_SELCHANGE or CBN_SELCHANGE). For multiple-selection lists
// it toggles the item. false when there is no such item.
bool Choose(HWND control, int index);
bool Choose(HWND control, const std::u16string &text);
// Typed text replaces an edit's text (cut at its limit): EN_UPDATE, EN_CHANGE.
void Type(HWND control, const std::u16string &text);
// Moves the focus, with the kill- and set-focus notifications.
void Focus(HWND control);
// A double click on a list box row: the choice, then LBN_DBLCLK (with LBS_NOTIFY).
bool DoubleClick(HWND listbox, int index);
// Drags a trackbar's thumb: WM_HSCROLL (WM_VSCROLL when vertical) with
// TB_THUMBTRACK and TB_THUMBPOSITION at the clamped position, then TB_ENDTRACK.
void Slide(HWND trackbar, int pos);
// A key on a trackbar (TB_LINEUP .. TB_BOTTOM): the move, then TB_ENDTRACK.
void Step(HWND trackbar, int code);
// One click on an up-down arrow: delta +1 for up, -1 for down.
void Spin(HWND updown, int delta);
// The text a tooltip shows for a tool (a control, for TTF_IDISHWND tools),
// asked of the tool's owner with TTN_GETDISPINFOW when it is a callback; a
// string id is read from the module the answer names.
std::u16string TipText(HWND tooltip, HWND tool);
// The mouse messages relayed to a tooltip with TTM_RELAYEVENT, in order.
std::vector<MSG> RelayedMessages(HWND tooltip);
// F1 on a control: WM_HELP with a HELPINFO for it, to the control (which
// passes it up to its dialog); a right click: WM_CONTEXTMENU with its handle.
void Help(HWND control);
void ContextMenu(HWND control);
// The resource id of an icon handle (0 when it is not one), and the icon a
// static control shows (STM_SETICON or STM_SETIMAGE with IMAGE_ICON).
WORD IconId(HICON icon);
HICON StaticIcon(HWND control);
// Enter and Escape in a dialog: the default button, or IDCANCEL.
void PressEnter(HWND dialog);
void PressEscape(HWND dialog);

// Script helpers: the same gestures as queued actions, on a control of the
// active window by id.
Action ClickAction(int id);
Action CheckAction(int id, bool on);
Action ChooseAction(int id, const std::u16string &text);
Action ChooseAction(int id, int index);
Action TypeAction(int id, const std::u16string &text);
Action OkAction();     // Enter
Action CancelAction(); // Escape
Action AnswerAction(int answer);
Action RunAction(std::string what, std::function<void(HWND active)> run);

// Message boxes and help calls, in order.
struct MessageBoxCall
{
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT style;
    int answer;
};
struct HelpCall
{
    HWND window;
    std::u16string path;
    UINT command;
    ULONG_PTR data;
};
std::vector<MessageBoxCall> MessageBoxes();
std::vector<HelpCall> HelpCalls();
void ClearLogs();

// Paints a window and its visible children, in z-order, into a PNG file at a
// host path. false when the window is unknown or the file cannot be written.
bool WritePng(HWND window, const std::string &hostPath);
// The same picture as pixels 0x00RRGGBB, top-down, width * height of them.
bool Paint(HWND window, std::vector<uint32_t> *pixels, int *width, int *height);

// Every window of the process (tests check that a run leaves none behind).
size_t WindowCount();

} // namespace zvplat::ui
