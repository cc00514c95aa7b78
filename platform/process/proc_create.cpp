// Starting programs: posix_spawn with an argument vector (never a shell),
// the program found by its Windows path under the machine's root, and the
// root passed on in the environment. A reaper thread per process collects
// its exit and signals the handle.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "base/entry.h"
#include "threads/waitable.h"
#include "win/process.h"
#include "win/threads.h"
#include "zvplat/machine.h"

// CreateProcessA turns away the options it does not carry out and createProcess does the rest: it
// picks the program, checks the file, spawns it and fills in the caller's structure. One
// ProcessObject is shared by the returned handle and a detached reaper thread, which waits for the
// child and publishes its exit code under WaitLock(). GetExitCodeProcess reads that object through
// the handle, and WinExec is a short form that goes through CreateProcessA and closes both
// handles.
extern char **environ;

using namespace zvplat::threads;

namespace {

// The reaper holds its own shared_ptr, so the object outlives a handle that the caller closes
// early. Until the child is reaped, exitCode stays STILL_ACTIVE.
class ProcessObject : public Waitable
{
  public:
    bool Signaled(DWORD) const override { return done; }
    bool done = false;
    DWORD exitCode = STILL_ACTIVE;
};

// The handle for the primary thread: closes without effect.
class InertObject : public zvplat::KernelObject
{};

bool hasFolder(const std::string &path)
{
    return path.find_first_of("\\/:") != std::string::npos;
}

BOOL createProcess(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPPROCESS_INFORMATION pi)
{
    std::string line = lpCommandLine ? lpCommandLine : "";
    std::vector<std::string> args = zvplat::SplitCommandLine(line);
    std::string program = lpApplicationName ? lpApplicationName : (args.empty() ? "" : args[0]);
    if (program.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (args.empty())
        args.push_back(program);
    // A bare name such as tool.exe leaves host empty and fails as not found: no search path is
    // tried, and only a name with a slash, backslash or colon is mapped.
    std::string host = hasFolder(program) ? zvplat::HostPath(zvplat::AnsiToUtf8(program)) : "";
    std::error_code ec;
    if (host.empty() || !std::filesystem::is_regular_file(host, ec)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (::access(host.c_str(), X_OK) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }

    // Arguments reach the program in the machine's ANSI text, as UTF-8 on the host.
    std::vector<std::string> hostArgs;
    for (auto &a : args)
        hostArgs.push_back(zvplat::AnsiToUtf8(a));
    // argv points into the strings of hostArgs, so that vector is complete before the first
    // pointer is taken; a later push_back could move them.
    std::vector<char *> argv;
    for (auto &a : hostArgs)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::string rootVar = "ZV_PLATFORM_ROOT=" + zvplat::RootFolder();
    std::vector<std::string> envStore;
    // An inherited entry is dropped so that the child sees a single root; 17 is the length of the
    // prefix with its equals sign.
    for (char **e = environ; e && *e; e++)
        if (std::strncmp(*e, "ZV_PLATFORM_ROOT=", 17) != 0)
            envStore.push_back(*e);
    envStore.push_back(rootVar);
    std::vector<char *> envp;
    for (auto &e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    int rc = posix_spawn(&pid, host.c_str(), nullptr, nullptr, argv.data(), envp.data());
    if (rc != 0) {
        SetLastError(rc == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    auto object = std::make_shared<ProcessObject>();
    std::thread([object, pid] {
        int status = 0;
        DWORD code = 1;
        // A signal can interrupt waitpid, so EINTR tries again. A child ended by a signal has no
        // exit status and keeps the preset code of 1.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (WIFEXITED(status))
            code = (DWORD)WEXITSTATUS(status);
        // Code and flag change together under the lock, before the waiters are told to look again.
        std::lock_guard<std::mutex> lock(WaitLock());
        object->exitCode = code;
        object->done = true;
        NotifyWaiters();
    }).detach();

    HANDLE hProcess = zvplat::NewHandle(object);
    HANDLE hThread = hProcess ? zvplat::NewHandle(std::make_shared<InertObject>()) : NULL;
    if (hProcess == NULL || hThread == NULL) {
        if (hProcess)
            CloseHandle(hProcess);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    pi->hProcess = hProcess;
    pi->hThread = hThread;
    pi->dwProcessId = (DWORD)pid;
    pi->dwThreadId = (DWORD)pid;
    return TRUE;
}

} // namespace

ZVAPI BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                                 SECURITY_ATTRIBUTES *, SECURITY_ATTRIBUTES *, BOOL bInheritHandles,
                                 DWORD, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                                 LPSTARTUPINFOA, LPPROCESS_INFORMATION pi) noexcept
{
    if (pi == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (bInheritHandles || lpEnvironment || lpCurrentDirectory) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    return zvplat::Entry(__func__, FALSE,
                         [&] { return createProcess(lpApplicationName, lpCommandLine, pi); });
}

ZVAPI BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) noexcept
{
    return ExitCodeOf<ProcessObject>(hProcess, lpExitCode);
}

ZVAPI UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT) noexcept
{
    return zvplat::Entry(__func__, (UINT)0, [&]() -> UINT {
        if (lpCmdLine == NULL)
            return 0;
        std::string line = lpCmdLine;
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, NULL, &pi))
            return GetLastError() == ERROR_FILE_NOT_FOUND ? 2 : 0;
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        // To callers of WinExec a result above 31 means success; a program not found gives 2 and
        // other failures give 0.
        return 33;
    });
}
