// The threads and process areas of the platform that the despooler uses.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "platform_fixture.h"
#include "win/files.h"
#include "win/process.h"
#include "win/threads.h"
#include "zvplat/machine.h"

namespace {

// Exercises threads, events, mutexes, command line splitting and the start of programs. Count is
// the body of the counting threads: each adds 10000 to one shared counter through
// InterlockedIncrement, so that no step is lost, and ends with 7 for the exit code check. The
// process tests need the fixture's machine root, where they place a program and later read the log
// it wrote; the thread and splitting tests run without it.
DWORD WINAPI Count(LPVOID pv)
{
    auto *p = static_cast<LONG volatile *>(pv);
    for (int i = 0; i < 10000; i++)
        InterlockedIncrement(p);
    return 7;
}

TEST(Threads, JoinAndExitCode)
{
    LONG volatile n = 0;
    HANDLE h[4];
    for (auto &t : h)
        ASSERT_NE(t = CreateThread(NULL, 0, Count, (LPVOID)&n, 0, NULL), (HANDLE)NULL);
    // TRUE waits for all four threads, so the counter is final when it is read: 4 * 10000 = 40000.
    EXPECT_EQ(WaitForMultipleObjects(4, h, TRUE, INFINITE), (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(n, 40000);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(h[0], &code));
    EXPECT_EQ(code, 7u);
    for (auto &t : h)
        CloseHandle(t);
}

TEST(Threads, EventsAndTimeouts)
{
    HANDLE e = CreateEventA(NULL, FALSE, FALSE, NULL);
    EXPECT_EQ(WaitForSingleObject(e, 10), (DWORD)WAIT_TIMEOUT);
    SetEvent(e);
    // This successful wait uses up the signal, which is why the same wait times out on the next
    // line.
    EXPECT_EQ(WaitForSingleObject(e, 0), (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e, 0), (DWORD)WAIT_TIMEOUT); // auto reset
    CloseHandle(e);
    EXPECT_EQ(WaitForSingleObject((HANDLE)(uintptr_t)0x7FFFFFF0, 0), WAIT_FAILED);
}

TEST(Threads, MutexOwnership)
{
    HANDLE m = CreateMutexA(NULL, TRUE, NULL);
    // The mutex is already owned from its creation, so this wait makes a second hold. Two releases
    // succeed and the third finds no owner.
    EXPECT_EQ(WaitForSingleObject(m, 0), (DWORD)WAIT_OBJECT_0); // recursive for the owner
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_OWNER);
    CloseHandle(m);
}

struct SplitCase
{
    const char *line;
    std::vector<std::string> items;
};

TEST(Process, CommandLineSplitting)
{
    // Backslashes are special only before a quote: two of them and a quote give one backslash and
    // open a quoted part, one and a quote give a plain quote, and those in a\b\c stay as they are.
    SplitCase cases[] = {
        {"a b  c", {"a", "b", "c"}},
        {"\"C:\\Program Files\\x.exe\" arg", {"C:\\Program Files\\x.exe", "arg"}},
        {"a\\\\\"b c\" d", {"a\\b c", "d"}},
        {"a\\\"b", {"a\"b"}},
        {"a\\b\\c", {"a\\b\\c"}},
        {"x; rm -rf / `y` $(z)", {"x;", "rm", "-rf", "/", "`y`", "$(z)"}},
        {"", {}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(zvplat::SplitCommandLine(c.line), c.items);
    }
}

class ProcessTest : public ZvPlatformTest
{};

// A started program sees the machine's root and gets its arguments unchanged,
// shell characters included.
TEST_F(ProcessTest, StartsProgramWithArguments)
{
    std::string prog = std::string(ZV_DRIVER_DIR) + "/zvdispmsg";
    CreateDirectoryA("C:\\BIN", NULL);
    // The folder must exist before the copy. The space in the file name makes the quotes in the
    // command line necessary.
    std::filesystem::copy_file(prog, zvplat::HostPath("C:\\BIN\\msg prog"));
    std::string line = "\"C:\\BIN\\msg prog\" one \"two words\" $(x);y";
    PROCESS_INFORMATION pi = {};
    // With no program name given, the program is taken from the first item of the line. The call
    // wants a writable buffer, hence data() on a string of its own.
    ASSERT_TRUE(CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, NULL, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), (DWORD)WAIT_OBJECT_0);
    DWORD code = 99;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    // Read only after the wait above has seen the program end. The tabs separate the arguments, so
    // the space inside "two words" is seen to be part of one.
    std::ifstream in(m_root + "/dispmsg.log");
    std::string got;
    std::getline(in, got);
    EXPECT_EQ(got, "one\ttwo words\t$(x);y");
}

TEST_F(ProcessTest, MissingProgram)
{
    std::string line = "C:\\BIN\\none.exe a";
    PROCESS_INFORMATION pi = {};
    EXPECT_FALSE(CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, NULL, &pi));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    // WinExec reports failure through its return value, and 2 is the file-not-found code.
    EXPECT_EQ(WinExec("relative.exe", SW_SHOWNORMAL), 2u);
}

} // namespace
