// The machine's table of top-level windows. Each top-level window of every
// process is a file <root>/objects/windows/<pid>-<handle>.win holding its
// thread, class and title; a title change rewrites it whole and the window's
// destruction removes it. A file whose process has ended counts as absent and
// is cleared away by the next search. Messages to a window of another process
// are appended, under the machine's lock of the file, to its mailbox
// <pid>-<handle>.mail; the owner's message loop takes them there. A sent
// message's result goes back in a file reply-<sender pid>-<number>.
#include "user/win_machine.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include "base/shared_file.h"
#include "user/win_object.h"
#include "win/threads.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;

namespace zvui {
namespace {

struct Mail
{
    uint32_t send; // 1: the sender waits for the result
    uint32_t msg;
    uint64_t wParam;
    uint64_t lParam;
    int32_t senderPid;
    uint32_t seq;
};

struct Remote
{
    int pid;
    uint64_t hwnd; // the handle in its own process
};

std::mutex g_lock;
std::map<HWND, DWORD> g_own;           // this process's listed windows and their threads
std::map<uintptr_t, Remote> g_proxies; // handles that stand for other processes' windows
uintptr_t g_nextProxy = 0x7E000000;    // far above the handles of this process's windows
std::atomic<uint32_t> g_seq{0};

const DWORD kReplyWaitMs = 5000; // a sent message whose owner does not answer gives 0

std::string folder()
{
    return zvplat::RootFolder() + "/objects/windows";
}

std::string baseName(int pid, uint64_t hwnd)
{
    char name[64];
    std::snprintf(name, sizeof name, "%d-%llx", pid, (unsigned long long)hwnd);
    return folder() + "/" + name;
}

std::string replyPath(int pid, uint32_t seq)
{
    char name[64];
    std::snprintf(name, sizeof name, "/reply-%d-%u", pid, seq);
    return folder() + name;
}

// Whether a process runs (one that has ended but is not yet reaped does not).
bool processAlive(int pid)
{
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM))
        return false;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    std::ifstream in(path);
    std::string text;
    if (!std::getline(in, text))
        return false;
    size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size())
        return true;
    return text[close + 2] != 'Z' && text[close + 2] != 'X';
}

bool readFile(const std::string &path, std::string &text)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool ok = zvplat::ReadWholeFile(fd, text);
    ::close(fd);
    return ok;
}

void writeEntry(HWND hwnd)
{
    auto w = Find(hwnd);
    if (w == nullptr)
        return;
    std::string text = std::to_string(w->threadId) + "\n" + zvplat::Utf16ToUtf8(w->cls->name) +
                       "\n" + zvplat::Utf16ToUtf8(w->text);
    std::error_code ec;
    fs::create_directories(folder(), ec);
    zvplat::ReplaceFileContents(baseName((int)getpid(), (uint64_t)(uintptr_t)hwnd) + ".win", text);
}

void reply(const Mail &m, LRESULT result)
{
    zvplat::ReplaceFileContents(replyPath(m.senderPid, m.seq), std::to_string((long long)result));
}

// Takes every message waiting in a mailbox.
std::vector<Mail> takeMail(const std::string &path)
{
    std::vector<Mail> mails;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || st.st_size < (off_t)sizeof(Mail))
        return mails;
    zvplat::MachineLock lock(path);
    if (lock.Error() != ERROR_SUCCESS)
        return mails;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return mails;
    std::string bytes;
    if (zvplat::ReadWholeFile(fd, bytes) && ::ftruncate(fd, 0) == 0) {
        for (size_t at = 0; at + sizeof(Mail) <= bytes.size(); at += sizeof(Mail)) {
            Mail m;
            std::memcpy(&m, bytes.data() + at, sizeof m);
            mails.push_back(m);
        }
    }
    ::close(fd);
    return mails;
}

bool remoteOf(HWND hwnd, Remote *r)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_proxies.find((uintptr_t)hwnd);
    if (it == g_proxies.end())
        return false;
    *r = it->second;
    return true;
}

HWND proxyFor(int pid, uint64_t hwnd)
{
    std::lock_guard<std::mutex> guard(g_lock);
    for (auto &[proxy, r] : g_proxies)
        if (r.pid == pid && r.hwnd == hwnd)
            return (HWND)proxy;
    uintptr_t proxy = (g_nextProxy += 4);
    g_proxies[proxy] = Remote{pid, hwnd};
    return (HWND)proxy;
}

// Messages whose parameters are plain values: they can cross processes.
bool travels(UINT msg)
{
    return msg == WM_NULL || msg == WM_CLOSE || msg >= WM_USER;
}

} // namespace

void MachineWindowCreated(HWND hwnd)
{
    auto w = Find(hwnd);
    if (w == nullptr || w->parent != nullptr)
        return;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_own[hwnd] = w->threadId;
    }
    writeEntry(hwnd);
}

void MachineWindowRetitled(HWND hwnd)
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_own.count(hwnd) == 0)
            return;
    }
    writeEntry(hwnd);
}

void MachineWindowDestroyed(HWND hwnd)
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_own.erase(hwnd) == 0)
            return;
    }
    std::string base = baseName((int)getpid(), (uint64_t)(uintptr_t)hwnd);
    std::error_code ec;
    fs::remove(base + ".win", ec);
    // Senders still waiting get 0, as for a window that has gone.
    for (const Mail &m : takeMail(base + ".mail"))
        if (m.send)
            reply(m, 0);
    fs::remove(base + ".mail", ec);
}

HWND FindMachineWindow(const std::u16string &cls, LPCWSTR title)
{
    std::error_code ec;
    std::vector<fs::path> entries;
    for (const auto &e : fs::directory_iterator(folder(), ec))
        if (e.path().extension() == ".win")
            entries.push_back(e.path());
    for (const fs::path &path : entries) {
        int pid = 0;
        unsigned long long hwnd = 0;
        if (std::sscanf(path.filename().string().c_str(), "%d-%llx.win", &pid, &hwnd) != 2 ||
            pid == (int)getpid())
            continue;
        std::string text;
        if (!readFile(path.string(), text))
            continue;
        if (!processAlive(pid)) {
            fs::remove(path, ec);
            fs::path mail = path;
            fs::remove(mail.replace_extension(".mail"), ec);
            continue;
        }
        size_t first = text.find('\n');
        size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
        if (second == std::string::npos)
            continue;
        std::u16string name = zvplat::Utf8ToUtf16(text.substr(first + 1, second - first - 1));
        std::u16string caption = zvplat::Utf8ToUtf16(text.substr(second + 1));
        if (!cls.empty() && name != cls)
            continue;
        if (title != NULL && caption != title)
            continue;
        return proxyFor(pid, hwnd);
    }
    return NULL;
}

bool IsMachineWindow(HWND hwnd)
{
    Remote r;
    if (!remoteOf(hwnd, &r))
        return false;
    struct stat st;
    return ::stat((baseName(r.pid, r.hwnd) + ".win").c_str(), &st) == 0 && processAlive(r.pid);
}

LRESULT SendMachineMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool wait)
{
    Remote r;
    if (!IsMachineWindow(hwnd) || !remoteOf(hwnd, &r)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!travels(msg)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Mail m{wait ? 1u : 0u, msg, (uint64_t)wParam, (uint64_t)lParam, (int32_t)getpid(), ++g_seq};
    std::string path = baseName(r.pid, r.hwnd) + ".mail";
    {
        zvplat::MachineLock lock(path);
        if (lock.Error() != ERROR_SUCCESS || !zvplat::WritePathAllowed(path)) {
            SetLastError(lock.Error() ? lock.Error() : GetLastError());
            return 0;
        }
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0666);
        bool written = fd >= 0 && ::write(fd, &m, sizeof m) == (ssize_t)sizeof m;
        if (fd >= 0)
            ::close(fd);
        if (!written) {
            SetLastError(ERROR_WRITE_FAULT);
            return 0;
        }
    }
    if (!wait)
        return TRUE;
    // The owner answers once its loop has run the procedure; a window that
    // goes first answers 0. Only an owner that ends, or never looks, is not
    // waited for beyond the limit.
    std::string answer = replyPath((int)getpid(), m.seq);
    DWORD gone = 0; // how long the window has been missing
    for (DWORD waited = 0; waited < kReplyWaitMs && gone < 250; waited += 5) {
        std::string text;
        if (readFile(answer, text)) {
            std::error_code ec;
            fs::remove(answer, ec);
            return (LRESULT)std::strtoll(text.c_str(), nullptr, 10);
        }
        if (waited % 50 == 0 && !processAlive(r.pid))
            break;
        gone = IsMachineWindow(hwnd) ? 0 : gone + 5;
        ::usleep(5000);
    }
    std::error_code ec;
    fs::remove(answer, ec);
    return 0;
}

void PullMachineMail()
{
    DWORD thread = GetCurrentThreadId();
    std::vector<HWND> mine;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        for (auto &[hwnd, owner] : g_own)
            if (owner == thread)
                mine.push_back(hwnd);
    }
    for (HWND hwnd : mine) {
        for (const Mail &m :
             takeMail(baseName((int)getpid(), (uint64_t)(uintptr_t)hwnd) + ".mail")) {
            if (m.send)
                reply(m, IsWindow(hwnd)
                             ? SendMessageW(hwnd, m.msg, (WPARAM)m.wParam, (LPARAM)m.lParam)
                             : 0);
            else if (IsWindow(hwnd))
                PostMessageW(hwnd, m.msg, (WPARAM)m.wParam, (LPARAM)m.lParam);
        }
    }
}

} // namespace zvui
