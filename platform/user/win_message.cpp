// The message model: sent messages call the procedure at once, posted ones
// wait in the queue of the window's thread; GetMessage and PeekMessage take
// them in order, running the thread's WH_GETMESSAGE hooks first. The default
// window procedure keeps the text and the font.
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "user/win_machine.h"
#include "user/win_object.h"
#include "win/threads.h"
#include "zvplat/machine.h"
#include "base/entry.h"

using zvui::Find;

namespace {

// Guards the queues of all threads. It is not recursive, so procedures and hooks are run only
// after it has been released.
std::mutex g_queueLock;
// Keyed by thread id. A queue comes into being the first time its thread posts, is posted to, or
// looks for a message.
std::map<DWORD, std::deque<MSG>> g_queues;

struct Hook
{
    // Identifies the hook's place in the chain for CallNextHookEx and UnhookWindowsHookEx.
    HHOOK handle;
    int kind;
    HOOKPROC proc;
    // 0 makes the hook apply to every thread.
    DWORD thread;
};
std::mutex g_hookLock;
std::vector<Hook> g_hooks; // newest first
uintptr_t g_nextHook = 0x7000;

// The thread id is not checked: an unknown one simply gets a queue of its own.
void post(DWORD thread, const MSG &msg)
{
    std::lock_guard<std::mutex> guard(g_queueLock);
    g_queues[thread].push_back(msg);
}

bool matches(const MSG &m, HWND hWnd, UINT lo, UINT hi)
{
    // A window filter also lets through messages for the window's children; NULL lets through
    // everything, thread messages included.
    if (hWnd != NULL && m.hwnd != hWnd && !IsChild(hWnd, m.hwnd))
        return false;
    // Only 0 and 0 together mean no range. With lo 5 and hi 0 the test below matches nothing.
    if (lo == 0 && hi == 0)
        return true;
    return m.message >= lo && m.message <= hi;
}

// Gives the calling thread's oldest message that passes the filter. Older ones that do not pass
// stay queued in their order.
bool take(MSG *out, HWND hWnd, UINT lo, UINT hi, bool remove)
{
    std::lock_guard<std::mutex> guard(g_queueLock);
    auto &q = g_queues[GetCurrentThreadId()];
    for (auto it = q.begin(); it != q.end(); ++it) {
        // WM_QUIT is taken whatever the filter.
        if (it->message == WM_QUIT || matches(*it, hWnd, lo, hi)) {
            *out = *it;
            // Erasing invalidates the iterator, which is harmless only because the function
            // returns straight after.
            if (remove)
                q.erase(it);
            return true;
        }
    }
    return false;
}

// Runs the thread's WH_GETMESSAGE chain on a message about to be returned.
void runGetMessageHooks(MSG *msg, UINT remove)
{
    // Only the newest hook that applies to this thread is called from here; older ones run only if
    // it passes the call on through CallNextHookEx.
    HHOOK first = NULL;
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        for (const Hook &h : g_hooks)
            if (h.kind == WH_GETMESSAGE && (h.thread == 0 || h.thread == GetCurrentThreadId())) {
                first = h.handle;
                break;
            }
    }
    if (first == NULL)
        return;
    // Looked up again by handle under a fresh lock: a hook removed in between leaves this null and
    // is not called.
    HOOKPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        for (const Hook &h : g_hooks)
            if (h.handle == first)
                proc = h.proc;
    }
    // Called without g_hookLock, since the hook may call CallNextHookEx or unhook itself, and both
    // take that lock. It gets the caller's own MSG, so its changes are what the caller sees.
    if (proc)
        proc(HC_ACTION, remove, (LPARAM)msg);
}

// The capacity counts characters and includes the terminator: "abcde" into a capacity of 4 stores
// "abc" and reports 3. A capacity of 0 writes nothing.
template <typename C>
void copyOut(const std::basic_string<C> &s, C *buf, size_t cap, size_t *copied)
{
    size_t n = cap == 0 ? 0 : std::min(s.size(), cap - 1);
    if (cap > 0) {
        std::memcpy(buf, s.data(), n * sizeof(C));
        buf[n] = 0;
    }
    *copied = n;
}

// Messages whose lParam is a string for a list or combo box with strings.
bool takesString(UINT msg)
{
    switch (msg) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING:
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: return true;
    }
    return false;
}

// An owner-drawn box without the HASSTRINGS style holds plain item values. Its lParam must not be
// read as a string, so SendMessageA passes such messages on unconverted.
bool hasStrings(const zvui::Window &w)
{
    if (w.cls->name == u"LISTBOX")
        return !(w.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) ||
               (w.style & LBS_HASSTRINGS);
    if (w.cls->name == u"COMBOBOX")
        return !(w.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) ||
               (w.style & CBS_HASSTRINGS);
    return false;
}

} // namespace

ZVAPI LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> LRESULT {
        auto w = Find(hWnd);
        // This process's own windows come first; the machine's table is asked only about handles
        // that Find does not know.
        if (w == nullptr && zvui::IsMachineWindow(hWnd))
            return zvui::SendMachineMessage(hWnd, Msg, wParam, lParam, true);
        if (w == nullptr || w->proc == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // Procedures run on the sending thread: the window system has one
        // user-interface thread per window tree, and tests drive it directly.
        return w->proc(hWnd, Msg, wParam, lParam);
    });
}

ZVAPI LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept
{
    // Turns text going in to UTF-16 and text coming out to ANSI around a call of SendMessageW, so
    // that window procedures deal with wide text only. Messages without text go through unchanged.
    return zvplat::Entry(__func__, 0, [&]() -> LRESULT {
        auto w = Find(hWnd);
        if (w == nullptr && zvui::IsMachineWindow(hWnd))
            return zvui::SendMachineMessage(hWnd, Msg, wParam, lParam, true);
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if ((Msg == WM_SETTEXT && lParam) || (takesString(Msg) && hasStrings(*w) && lParam)) {
            // The converted string lives only until the send returns, so a procedure that wants to
            // keep the text must copy it, as DefWindowProcW does.
            std::u16string s = zvplat::AnsiToUtf16((const char *)lParam);
            return SendMessageW(hWnd, Msg, wParam, (LPARAM)s.c_str());
        }
        if (Msg == WM_GETTEXT || Msg == WM_GETTEXTLENGTH ||
            ((Msg == LB_GETTEXT || Msg == CB_GETLBTEXT || Msg == LB_GETTEXTLEN ||
              Msg == CB_GETLBTEXTLEN) &&
             hasStrings(*w))) {
            LRESULT n = 0;
            std::u16string s;
            if (Msg == WM_GETTEXT || Msg == WM_GETTEXTLENGTH) {
                // The wide text is fetched in full even when only its length is asked for, because
                // the ANSI length is known only after conversion.
                n = SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0);
                s.assign((size_t)n + 1, 0);
                SendMessageW(hWnd, WM_GETTEXT, (WPARAM)n + 1, (LPARAM)s.data());
            } else {
                UINT lenMsg =
                    (Msg == LB_GETTEXT || Msg == LB_GETTEXTLEN) ? LB_GETTEXTLEN : CB_GETLBTEXTLEN;
                UINT textMsg = lenMsg == LB_GETTEXTLEN ? LB_GETTEXT : CB_GETLBTEXT;
                n = SendMessageW(hWnd, lenMsg, wParam, 0);
                // A negative length is the box's error result, for instance for an index out of
                // range. It goes back as it is, before it could be used as a size.
                if (n < 0)
                    return n;
                s.assign((size_t)n + 1, 0);
                SendMessageW(hWnd, textMsg, wParam, (LPARAM)s.data());
            }
            // Drops the spare terminator, so that it is neither converted nor counted.
            s.resize(std::char_traits<char16_t>::length(s.c_str()));
            std::string a = zvplat::Utf16ToAnsi(s);
            // Counts ANSI bytes, which can differ from the wide count n.
            if (Msg == WM_GETTEXTLENGTH || Msg == LB_GETTEXTLEN || Msg == CB_GETLBTEXTLEN)
                return (LRESULT)a.size();
            size_t copied = 0;
            // WM_GETTEXT brings the buffer's size in wParam. The list and combo messages bring
            // none, so the caller's buffer must already have room for the whole text and its
            // terminator.
            if (Msg == WM_GETTEXT)
                copyOut(a, (char *)lParam, (size_t)wParam, &copied);
            else
                copyOut(a, (char *)lParam, a.size() + 1, &copied);
            return (LRESULT)copied;
        }
        return SendMessageW(hWnd, Msg, wParam, lParam);
    });
}

ZVAPI BOOL WINAPI InSendMessage(void) noexcept
{
    return FALSE;
}

ZVAPI BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        // Without a window the message goes to the calling thread's own queue; otherwise to the
        // thread of the window, whichever thread posts.
        DWORD thread = GetCurrentThreadId();
        if (hWnd != NULL) {
            auto w = Find(hWnd);
            // Without waiting, the result is TRUE once the message is in the other process's
            // mailbox, and 0 when it could not be put there.
            if (w == nullptr && zvui::IsMachineWindow(hWnd))
                return (BOOL)zvui::SendMachineMessage(hWnd, Msg, wParam, lParam, false);
            if (w == nullptr) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
            thread = w->threadId;
        }
        post(thread, MSG{hWnd, Msg, wParam, lParam, 0, {0, 0}});
        return TRUE;
    });
}

ZVAPI BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam,
                                     LPARAM lParam) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        post(idThread, MSG{NULL, Msg, wParam, lParam, 0, {0, 0}});
        return TRUE;
    });
}

ZVAPI void WINAPI PostQuitMessage(int nExitCode) noexcept
{
    // WM_QUIT takes its place at the end of the queue, so messages posted earlier that pass the
    // filter are still delivered first.
    PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, (WPARAM)nExitCode, 0);
}

ZVAPI BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                               UINT wRemoveMsg) noexcept
{
    return zvplat::QuietEntry(__func__, FALSE, [&]() -> BOOL {
        if (lpMsg == NULL)
            return FALSE;
        // Comes before the look into the queue, so that messages posted by other processes can be
        // found by this same call. Messages they sent run their window procedures in here,
        // whatever the filter and even if the peek then finds nothing.
        zvui::PullMachineMail();
        if (!take(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0))
            return FALSE;
        // Hooks also run for a peek that leaves the message queued, so a message peeked at and
        // later removed passes them twice.
        runGetMessageHooks(lpMsg, wRemoveMsg & PM_REMOVE);
        return TRUE;
    });
}

ZVAPI BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin,
                              UINT wMsgFilterMax) noexcept
{
    // Gives -1 for a missing MSG, which a loop testing only for non-zero takes for a message.
    return zvplat::Entry(__func__, -1, [&]() -> BOOL {
        if (lpMsg == NULL)
            return -1;
        // Never blocks. While the queue has nothing suitable, it runs the next action for the
        // active window and looks again, since the action may have posted something.
        for (;;) {
            if (PeekMessageW(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE))
                return lpMsg->message != WM_QUIT;
            // With no action left nothing more would come from this thread, so a WM_QUIT with exit
            // code 0 is made up to end the caller's loop.
            if (!zvui::RunNextAction(zvui::ActiveWindow())) {
                *lpMsg = MSG{NULL, WM_QUIT, 0, 0, 0, {0, 0}};
                return FALSE;
            }
        }
    });
}

ZVAPI LRESULT WINAPI DispatchMessageW(const MSG *lpMsg) noexcept
{
    return zvplat::QuietEntry(__func__, 0, [&]() -> LRESULT {
        // Thread messages have no window and so no procedure; they are dropped here.
        if (lpMsg == NULL || lpMsg->hwnd == NULL)
            return 0;
        return SendMessageW(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
    });
}

ZVAPI BOOL WINAPI TranslateMessage(const MSG *) noexcept
{
    // No character messages are made from key messages.
    return FALSE;
}

ZVAPI HHOOK WINAPI SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE,
                                     DWORD dwThreadId) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HHOOK {
        if (lpfn == NULL || (idHook != WH_GETMESSAGE && idHook != WH_CALLWNDPROC)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        std::lock_guard<std::mutex> guard(g_hookLock);
        HHOOK h = (HHOOK)(g_nextHook += 4);
        // Put in front, so the newest hook is called first and CallNextHookEx walks on towards the
        // older ones.
        g_hooks.insert(g_hooks.begin(), Hook{h, idHook, lpfn, dwThreadId});
        return h;
    });
}

ZVAPI BOOL WINAPI UnhookWindowsHookEx(HHOOK hhk) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        std::lock_guard<std::mutex> guard(g_hookLock);
        auto it = std::find_if(g_hooks.begin(), g_hooks.end(),
                               [&](const Hook &h) { return h.handle == hhk; });
        if (it == g_hooks.end()) {
            SetLastError(ERROR_INVALID_HOOK_HANDLE);
            return FALSE;
        }
        g_hooks.erase(it);
        return TRUE;
    });
}

ZVAPI LRESULT WINAPI CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) noexcept
{
    return zvplat::QuietEntry(__func__, 0, [&]() -> LRESULT {
        HOOKPROC next = nullptr;
        {
            std::lock_guard<std::mutex> guard(g_hookLock);
            // The caller's own handle marks its place in the chain. With hooks 0x700C, 0x7008 and
            // 0x7004 of one kind and thread, passing 0x700C calls 0x7008. An unknown or removed
            // handle ends the chain with 0.
            auto it = std::find_if(g_hooks.begin(), g_hooks.end(),
                                   [&](const Hook &h) { return h.handle == hhk; });
            if (it == g_hooks.end())
                return 0;
            int kind = it->kind;
            for (++it; it != g_hooks.end(); ++it)
                if (it->kind == kind && (it->thread == 0 || it->thread == GetCurrentThreadId())) {
                    next = it->proc;
                    break;
                }
        }
        // The lock is released by now, so the next hook can itself call CallNextHookEx.
        return next ? next(nCode, wParam, lParam) : 0;
    });
}

ZVAPI LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                                     LPARAM lParam) noexcept
{
    return zvplat::QuietEntry(__func__, 0, [&]() -> LRESULT {
        return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
    });
}

ZVAPI LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept
{
    return zvplat::QuietEntry(__func__, 0, [&]() -> LRESULT {
        auto w = Find(hWnd);
        if (w == nullptr)
            return 0;
        switch (Msg) {
        // By the Win32 convention, FALSE here would refuse the window's creation.
        case WM_NCCREATE: return TRUE;
        case WM_SETTEXT:
            // The text must be stored before the retitle call, which writes the machine's entry
            // from it. For windows not listed there, such as children, that call does nothing.
            w->text = zvui::WideOf((LPCWSTR)lParam);
            zvui::MachineWindowRetitled(hWnd);
            return TRUE;
        case WM_GETTEXT: {
            size_t copied = 0;
            if (lParam)
                copyOut(w->text, (WCHAR *)lParam, (size_t)wParam, &copied);
            return (LRESULT)copied;
        }
        case WM_GETTEXTLENGTH: return (LRESULT)w->text.size();
        // Only the handle is kept, for WM_GETFONT to give back.
        case WM_SETFONT: w->font = (HANDLE)wParam; return 0;
        case WM_GETFONT: return (LRESULT)w->font;
        case WM_CLOSE: DestroyWindow(hWnd); return 0;
        case WM_HELP:
        case WM_CONTEXTMENU:
            // A child passes help requests up to its parent.
            if (w->parent)
                return SendMessageW(w->parent, Msg, wParam, lParam);
            return 0;
        }
        return 0;
    });
}
