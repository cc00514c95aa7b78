// Top-level windows of other processes: found by title through the
// machine's window table, retitled, and reached by messages.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform_fixture.h"
#include "win/time.h"
#include "win/user.h"

// Starts helper programs that each own one top-level window and checks what this process can do
// with those windows. Start launches a helper and notes its pid, Await polls until its title can
// be found, and the tests then send or post messages to the handle. Exit collects the helper's end
// and strikes its pid from m_pids, the list from which TearDown ends whatever is still running.
extern char **environ;

namespace {

class MachineWindowsTest : public ZvPlatformTest
{
  protected:
    // A failed ASSERT leaves a test early with its helper still alive. Such helpers are killed and
    // reaped before the base class takes down the machine they run on.
    void TearDown() override
    {
        for (pid_t pid : m_pids) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        ZvPlatformTest::TearDown();
    }

    // Returns -1, and notes no pid, when the helper cannot be started. The argv entries point into
    // args, so args must not change once they are collected.
    pid_t Start(const std::string &title, const std::string &newTitle)
    {
        std::vector<std::string> args = {ZV_WINDOW_HELPER, title, newTitle};
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, ZV_WINDOW_HELPER, nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        m_pids.push_back(pid);
        return pid;
    }

    // The window of that title, waited for up to 10 s.
    static HWND Await(const char *pszTitle)
    {
        for (int i = 0; i < 1000; i++) {
            if (HWND h = FindWindowA(NULL, pszTitle))
                return h;
            Sleep(10);
        }
        return NULL;
    }

    // Blocks until the helper ends and gives its exit code, or -1 after a signal. The pid has to
    // leave m_pids here: once reaped, the system may give it to another process, which TearDown
    // would then kill.
    int Exit(pid_t pid)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        m_pids.erase(std::remove(m_pids.begin(), m_pids.end(), pid), m_pids.end());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::vector<pid_t> m_pids;
};

TEST_F(MachineWindowsTest, ChildWindowIsFoundRetitledAndClosed)
{
    pid_t pid = Start("Probe Window", "Renamed Window");
    ASSERT_GT(pid, 0);
    HWND h = Await("Probe Window");
    ASSERT_NE(h, (HWND)NULL);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(FindWindowA("ZVWinHelper", "Probe Window"), h);
    EXPECT_EQ(FindWindowA("OtherClass", "Probe Window"), (HWND)NULL);

    // A sent message runs in the owner and gives its result back.
    EXPECT_EQ(SendMessageW(h, WM_USER + 2, 5, 0), 45);
    // The result 45 is the helper's 40 plus the wParam of 5. It sets the new title before it
    // answers, so the old one must be gone without any waiting.
    EXPECT_EQ(FindWindowA(NULL, "Probe Window"), (HWND)NULL);
    EXPECT_EQ(FindWindowA(NULL, "Renamed Window"), h);
    // Parameters that point into this process's memory do not travel.
    EXPECT_EQ(SendMessageW(h, WM_SETTEXT, 0, (LPARAM)u"x"), 0);
    EXPECT_EQ(FindWindowA(NULL, "Renamed Window"), h);

    // When the close returns, the window has gone.
    SendMessageW(h, WM_USER + 1, 0, 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(FindWindowA(NULL, "Renamed Window"), (HWND)NULL);
    EXPECT_EQ(Exit(pid), 0);
}

TEST_F(MachineWindowsTest, PostedMessageReachesTheOwner)
{
    pid_t pid = Start("Posted Window", "unused");
    ASSERT_GT(pid, 0);
    HWND h = Await("Posted Window");
    ASSERT_NE(h, (HWND)NULL);
    EXPECT_TRUE(PostMessageW(h, WM_USER + 1, 0, 0));
    // A post does not wait for the owner to handle it, so the helper's end is awaited before the
    // title is looked up.
    EXPECT_EQ(Exit(pid), 0);
    EXPECT_EQ(FindWindowA(NULL, "Posted Window"), (HWND)NULL);
}

TEST_F(MachineWindowsTest, WindowOfAnEndedProcessIsGone)
{
    pid_t pid = Start("Orphan Window", "unused");
    ASSERT_GT(pid, 0);
    HWND h = Await("Orphan Window");
    ASSERT_NE(h, (HWND)NULL);
    kill(pid, SIGKILL);
    // The result is ignored, since a killed helper gives -1; the call is there to reap it before
    // the checks.
    Exit(pid);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(FindWindowA(NULL, "Orphan Window"), (HWND)NULL);
    // Sending to the stale handle must come back with 0 and not wait for an owner that no longer
    // exists.
    EXPECT_EQ(SendMessageW(h, WM_USER + 1, 0, 0), 0);
}

TEST_F(MachineWindowsTest, OwnWindowIsFoundBeforeAnother)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ZVOwnTop";
    RegisterClassW(&wc);
    HWND own =
        CreateWindowExW(0, u"ZVOwnTop", u"Shared Title", 0, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ASSERT_NE(own, (HWND)NULL);
    pid_t pid = Start("Shared Title", "unused");
    ASSERT_GT(pid, 0);
    // The other process's window shows up once its own is destroyed here.
    EXPECT_EQ(FindWindowA(NULL, "Shared Title"), own);
    DestroyWindow(own);
    HWND other = Await("Shared Title");
    ASSERT_NE(other, (HWND)NULL);
    EXPECT_NE(other, own);
    SendMessageW(other, WM_USER + 1, 0, 0);
    EXPECT_EQ(Exit(pid), 0);
}

} // namespace
