// The thread's script of user actions, the stack of modal loops that run it,
// and the recorded message boxes and help calls.
#include <algorithm>
#include <deque>
#include <mutex>

#include "user/win_object.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"
#include "base/entry.h"

namespace {

// Plays the user's part for modal windows. Actions pushed on a thread's script are taken from the
// front, by RunNextAction when they carry code to run and by ScriptHasAnswer when a message box
// wants a reply, so they play in the order pushed. Script, modal stack and cancel count are per
// thread, so a push from another thread is not seen here. The message box and help logs are shared
// by all threads under one mutex.
thread_local std::deque<zvplat::ui::Action> t_script;
thread_local std::vector<HWND> t_modal;
thread_local int t_cancelled = 0;

std::mutex g_logLock;
std::vector<zvplat::ui::MessageBoxCall> g_boxes;
std::vector<zvplat::ui::HelpCall> g_help;

// The answer of a box that nobody answers: its cancel choice.
int cancelAnswer(UINT type)
{
    // The mask drops icon and default-button bits, so MB_YESNO | MB_ICONQUESTION still gives IDNO.
    // MB_OKCANCEL and MB_YESNOCANCEL fall to the default, IDCANCEL.
    switch (type & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
    }
}

} // namespace

namespace zvui {

bool RunNextAction(HWND active)
{
    if (t_script.empty())
        return false;
    // Taken off the queue before it runs, because the action may push more, clear the script or
    // enter a nested loop that calls back here.
    zvplat::ui::Action a = std::move(t_script.front());
    t_script.pop_front();
    if (a.run)
        a.run(active);
    return true;
}

bool ScriptHasAnswer(int *answer)
{
    // Only the front action counts, and 0 means it holds no answer: a run action waiting there
    // stays queued and the box gets its cancel choice.
    if (t_script.empty() || t_script.front().answer == 0)
        return false;
    *answer = t_script.front().answer;
    t_script.pop_front();
    return true;
}

void NoteCancelledLoop()
{
    t_cancelled++;
}

HWND ActiveWindow()
{
    // Innermost dialog first, passing over handles that Find no longer knows.
    for (auto it = t_modal.rbegin(); it != t_modal.rend(); ++it)
        if (Find(*it))
            return *it;
    return GetActiveWindow();
}

void PushModal(HWND dialog)
{
    t_modal.push_back(dialog);
}

void PopModal(HWND dialog)
{
    // Removal goes by handle, not from the top, so loops may end out of order; an unknown handle
    // changes nothing.
    auto it = std::find(t_modal.begin(), t_modal.end(), dialog);
    if (it != t_modal.end())
        t_modal.erase(it);
}

} // namespace zvui

namespace zvplat::ui {

void Push(Action action)
{
    t_script.push_back(std::move(action));
}

void ClearScript()
{
    t_script.clear();
    t_cancelled = 0;
}

size_t PendingActions()
{
    return t_script.size();
}

int CancelledLoops()
{
    return t_cancelled;
}

Action AnswerAction(int answer)
{
    Action a;
    a.what = "answer " + std::to_string(answer);
    a.answer = answer;
    return a;
}

Action RunAction(std::string what, std::function<void(HWND active)> run)
{
    Action a;
    a.what = std::move(what);
    a.run = std::move(run);
    return a;
}

std::vector<MessageBoxCall> MessageBoxes()
{
    std::lock_guard<std::mutex> guard(g_logLock);
    return g_boxes;
}

std::vector<HelpCall> HelpCalls()
{
    std::lock_guard<std::mutex> guard(g_logLock);
    return g_help;
}

void ClearLogs()
{
    std::lock_guard<std::mutex> guard(g_logLock);
    g_boxes.clear();
    g_help.clear();
}

} // namespace zvplat::ui

ZVAPI int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        int answer = 0;
        if (!zvui::ScriptHasAnswer(&answer))
            answer = cancelAnswer(uType);
        std::lock_guard<std::mutex> guard(g_logLock);
        g_boxes.push_back(zvplat::ui::MessageBoxCall{
            hWnd, zvui::WideOf(lpText), lpCaption ? lpCaption : u"Error", uType, answer});
        return answer;
    });
}

ZVAPI int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        // The lock is left to MessageBoxW, which also writes the one record: std::mutex is not
        // recursive, so holding it here would deadlock.
        return MessageBoxW(hWnd, zvplat::WideArg(lpText), zvplat::WideArg(lpCaption), uType);
    });
}

ZVAPI BOOL WINAPI MessageBeep(UINT) noexcept
{
    return TRUE;
}

ZVAPI BOOL WINAPI WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand,
                           ULONG_PTR dwData) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        std::lock_guard<std::mutex> guard(g_logLock);
        g_help.push_back(zvplat::ui::HelpCall{hWndMain, zvui::WideOf(lpszHelp), uCommand, dwData});
        return TRUE;
    });
}

ZVAPI BOOL WINAPI WinHelpA(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        return WinHelpW(hWndMain, zvplat::WideArg(lpszHelp), uCommand, dwData);
    });
}
