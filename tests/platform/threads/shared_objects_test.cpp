// Named mutexes, events and semaphores seen by every process of a machine:
// the tests run a second process (the helper program) on the same root.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform_fixture.h"
#include "win/threads.h"

extern char **environ;

namespace fs = std::filesystem;

namespace {

// The helper on this test's machine, its output read through a pipe.
class Helper
{
  public:
    explicit Helper(std::vector<std::string> args)
    {
        args.insert(args.begin(), ZV_SYNC_HELPER);
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int fd[2];
        if (pipe(fd) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fd[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fd[0]);
        if (posix_spawn(&m_pid, ZV_SYNC_HELPER, &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fd[1]);
        m_out = fd[0];
    }
    ~Helper()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            Exit();
        }
        if (m_out >= 0)
            close(m_out);
    }
    // The helper's first line ("held", "waiting"); "" when it ended first.
    std::string Line()
    {
        std::string line;
        char c;
        while (read(m_out, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    void Kill() { kill(m_pid, SIGKILL); }
    // Waits for the helper's end: its exit code, or -1 after a signal.
    int Exit()
    {
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool Started() const { return m_pid > 0; }

  private:
    pid_t m_pid = -1;
    int m_out = -1;
};

class SharedObjects : public ZvPlatformTest
{};

// A mutex whose owner process is killed goes to the next waiter, abandoned,
// also before the dead process has been reaped; the waiter then owns it.
TEST_F(SharedObjects, MutexOfAKilledOwnerIsAbandonedToTheNextWaiter)
{
    Helper owner({"hold-mutex", "ZV Test Mutex"});
    ASSERT_TRUE(owner.Started());
    ASSERT_EQ(owner.Line(), "held");
    HANDLE m = CreateMutexA(NULL, TRUE, "ZV Test Mutex");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(m, 100), (DWORD)WAIT_TIMEOUT); // the initial owner is ignored
    HANDLE h2 = OpenMutexA(SYNCHRONIZE, FALSE, "ZV Test Mutex");
    ASSERT_NE(h2, nullptr);
    HANDLE e = CreateEventA(NULL, TRUE, FALSE, NULL);
    HANDLE both[2] = {e, h2};

    owner.Kill(); // not reaped yet: the owner stays a zombie for the next wait
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 5000), (DWORD)WAIT_ABANDONED_0 + 1);
    EXPECT_EQ(owner.Exit(), -1);
    EXPECT_EQ(WaitForSingleObject(m, 0), (DWORD)WAIT_OBJECT_0); // recursive for its new owner
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_OWNER);

    // Free again: another thread takes it at once and this one does not own it.
    DWORD dwOther = WAIT_FAILED;
    std::thread([&] {
        dwOther = WaitForSingleObject(m, 1000);
        ReleaseMutex(m);
    }).join();
    EXPECT_EQ(dwOther, (DWORD)WAIT_OBJECT_0);
    for (HANDLE h : {m, h2, e})
        CloseHandle(h);
}

DWORD WINAPI TakeAndEnd(LPVOID pv)
{
    return WaitForSingleObject((HANDLE)pv, 5000);
}

// A thread that ends owning a mutex, named or not, abandons it to the next
// waiter, also when it took it at the mutex's creation.
TEST_F(SharedObjects, MutexOfAnEndedThreadIsAbandoned)
{
    for (const char *name : {(const char *)NULL, "ZV Thread Mutex"}) {
        SCOPED_TRACE(name ? name : "unnamed");
        HANDLE m = CreateMutexA(NULL, FALSE, name);
        ASSERT_NE(m, nullptr);
        HANDLE t = CreateThread(NULL, 0, TakeAndEnd, m, 0, NULL);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(WaitForSingleObject(t, 5000), (DWORD)WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeThread(t, &code);
        EXPECT_EQ(code, (DWORD)WAIT_OBJECT_0);
        CloseHandle(t);
        EXPECT_EQ(WaitForSingleObject(m, 5000), (DWORD)WAIT_ABANDONED);
        EXPECT_EQ(WaitForSingleObject(m, 0), (DWORD)WAIT_OBJECT_0); // now this thread's, plainly
        EXPECT_TRUE(ReleaseMutex(m));
        EXPECT_TRUE(ReleaseMutex(m));

        HANDLE m2 = NULL;
        std::thread([&] {
            m2 = CreateMutexA(NULL, TRUE, name ? "ZV Owned At Birth" : NULL);
        }).join();
        ASSERT_NE(m2, nullptr);
        EXPECT_EQ(WaitForSingleObject(m2, 5000), (DWORD)WAIT_ABANDONED);
        EXPECT_TRUE(ReleaseMutex(m2));
        CloseHandle(m2);
        CloseHandle(m);
    }
}

// An event set in one process wakes a waiter in another, both ways.
TEST_F(SharedObjects, EventSetInOneProcessWakesAWaiterInAnother)
{
    HANDLE e = CreateEventA(NULL, FALSE, FALSE, "ZVevntTest");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);

    Helper waiter({"wait-event", "ZVevntTest", "10000"});
    ASSERT_EQ(waiter.Line(), "waiting");
    auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(SetEvent(e));
    EXPECT_EQ(waiter.Exit(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    // The waiter took the auto-reset event.
    EXPECT_EQ(WaitForSingleObject(e, 0), (DWORD)WAIT_TIMEOUT);

    // This process waits on a local event and the shared one; the other sets it.
    HANDLE local = CreateEventA(NULL, TRUE, FALSE, NULL);
    HANDLE both[2] = {local, e};
    Helper setter({"set-event", "ZVevntTest"});
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10000), (DWORD)WAIT_OBJECT_0 + 1);
    EXPECT_EQ(setter.Exit(), 0);
    CloseHandle(local);
    CloseHandle(e);

    // With its last handle closed the event is gone for the other process too.
    Helper late({"set-event", "ZVevntTest"});
    EXPECT_EQ(late.Exit(), 3);
}

// A semaphore's count is one count for both processes: what the other takes
// stays taken when it ends (a semaphore has no owner).
TEST_F(SharedObjects, SemaphoreCountIsShared)
{
    HANDLE s = CreateSemaphoreA(NULL, 3, 3, "ZV Test Semaphore");
    ASSERT_NE(s, nullptr);
    Helper taker({"take-semaphore", "ZV Test Semaphore", "2"});
    EXPECT_EQ(taker.Exit(), 2);
    EXPECT_EQ(WaitForSingleObject(s, 0), (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), (DWORD)WAIT_TIMEOUT);
    LONG lPrevious = -1;
    EXPECT_TRUE(ReleaseSemaphore(s, 3, &lPrevious));
    EXPECT_EQ(lPrevious, 0);
    EXPECT_FALSE(ReleaseSemaphore(s, 1, NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_TOO_MANY_POSTS);
    Helper again({"take-semaphore", "ZV Test Semaphore", "5"});
    EXPECT_EQ(again.Exit(), 3);
    CloseHandle(s);
}

// Names: the open calls find only existing objects of their kind, one name
// is one object whatever its kind, and any name stays one file of the
// machine's object folder, which goes with the object's last handle.
TEST_F(SharedObjects, NamesKindsAndFiles)
{
    SetLastError(0);
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "none"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, ""), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);

    const char *names[] = {"..", "..\\..\\escape", "a/../../b", "C:\\x", "%2E%2E", "#new-1-1"};
    std::vector<HANDLE> handles;
    for (const char *name : names) {
        SCOPED_TRACE(name);
        HANDLE h = CreateMutexA(NULL, FALSE, name);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
        handles.push_back(h);
        HANDLE o = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
        EXPECT_NE(o, nullptr);
        CloseHandle(o);
        EXPECT_EQ(CreateEventA(NULL, TRUE, FALSE, name), nullptr);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
        EXPECT_EQ(OpenSemaphoreA(SYNCHRONIZE, FALSE, name), nullptr);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    }
    fs::path folder = fs::path(m_root) / "objects" / "sync";
    size_t cFiles = 0;
    for (auto &entry : fs::recursive_directory_iterator(m_root)) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(entry.path().parent_path(), folder) << entry.path();
            cFiles++;
        }
    }
    EXPECT_EQ(cFiles, std::size(names));
    EXPECT_EQ(CreateMutexA(NULL, FALSE, std::string(300, 'n').c_str()), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILENAME_EXCED_RANGE);
    for (HANDLE h : handles)
        CloseHandle(h);
    EXPECT_TRUE(fs::is_empty(folder));
}

} // namespace
