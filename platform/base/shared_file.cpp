// Shared files of the machine: resolving links, the write check against the
// machine root, the cross-process lock and the replace-by-rename write.
#include "shared_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "zvplat/machine.h"

namespace fs = std::filesystem;

namespace zvplat {
namespace {

// Follows symbolic links itself and bases the write check, the lock and the file replacement on
// the resolved path, so that different spellings of one file are treated alike. An empty resolved
// path means failure, and the write check turns it into a refusal. ReplaceFileContents takes no
// lock, so a caller that reads a file, changes it and writes it back must hold a MachineLock over
// the whole sequence.
constexpr int kMaxLinks = 40; // as the host gives up on a loop of links

// With the process id, gives each temporary file of the running processes its own name.
std::atomic<unsigned> g_tempCount{0};

bool isInside(const std::string &path, const std::string &root)
{
    // An empty root is one that could not be resolved, and nothing lies inside it.
    if (root.empty() || path.compare(0, root.size(), root) != 0)
        return false;
    // The prefix must end at a component: for root /srv/zv, /srv/zv/a is inside and /srv/zvx is
    // not. "/" already ends in its slash, hence its own case.
    return path.size() == root.size() || path[root.size()] == '/' || root == "/";
}

// Copies the extended attributes (the kept file attributes among them) of
// the old file onto the new one.
void copyAttributes(const std::string &from, int toFd)
{
    // The first call asks for the size and the second fills the buffer with NUL-ended names: in
    // "user.a", "user.b" they start at 0 and 7.
    ssize_t cb = ::llistxattr(from.c_str(), nullptr, 0);
    if (cb <= 0)
        return;
    std::vector<char> names((size_t)cb);
    cb = ::llistxattr(from.c_str(), names.data(), names.size());
    for (ssize_t at = 0; at < cb;) {
        const char *name = names.data() + at;
        // Advanced before the value is read, so that the `continue` below moves on to the next
        // name.
        at += (ssize_t)std::char_traits<char>::length(name) + 1;
        ssize_t n = ::lgetxattr(from.c_str(), name, nullptr, 0);
        if (n < 0)
            continue;
        // The spare byte keeps the size above 0, which lgetxattr would take as a question for the
        // length.
        std::vector<char> value((size_t)n + 1);
        n = ::lgetxattr(from.c_str(), name, value.data(), value.size());
        if (n >= 0)
            ::fsetxattr(toFd, name, value.data(), (size_t)n, 0);
    }
}

} // namespace

// Walks one component at a time and puts a link's own components in front of those still pending.
// If /a/l links to ../b, then /a/l/c reaches /a, takes "..", "b" and "c" in turn, and ends as
// /b/c.
std::string ResolvedHostPath(const std::string &hostPath)
{
    if (hostPath.empty())
        return "";
    fs::path given = fs::path(hostPath);
    if (given.is_relative()) {
        std::error_code ec;
        given = fs::current_path(ec) / given;
    }
    // Components still to walk, the next one last.
    std::vector<std::string> pending;
    for (const fs::path &part : given)
        pending.push_back(part.string());
    std::reverse(pending.begin(), pending.end());
    fs::path cur = "/";
    int links = 0;
    while (!pending.empty()) {
        std::string part = std::move(pending.back());
        pending.pop_back();
        if (part.empty() || part == "." || part == "/")
            continue;
        if (part == "..") {
            // Links before the ".." are already followed, so this goes up from the link's target,
            // as the host does. At "/" it stays there.
            cur = cur.parent_path();
            continue;
        }
        fs::path next = cur / part;
        struct stat st;
        // A component that does not exist is kept as it stands, so the path of a file yet to be
        // created resolves too.
        if (::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            cur = next;
            continue;
        }
        // Counts links over the whole walk; the 41st gives up.
        if (++links > kMaxLinks)
            return "";
        char target[PATH_MAX];
        ssize_t n = ::readlink(next.c_str(), target, sizeof(target));
        // readlink cuts a long target without an error, so a full buffer may hold only part of it.
        if (n <= 0 || (size_t)n >= sizeof(target))
            return "";
        fs::path link(std::string(target, (size_t)n));
        // A relative target goes on from the link's folder, which cur still names.
        if (link.is_absolute())
            cur = "/";
        std::vector<std::string> parts;
        for (const fs::path &p : link)
            parts.push_back(p.string());
        pending.insert(pending.end(), parts.rbegin(), parts.rend());
    }
    return cur.string();
}

DWORD CheckWritePath(const std::string &hostPath)
{
    if (hostPath.empty())
        return ERROR_PATH_NOT_FOUND;
    // The root is resolved as well; were it reached through a link, the resolved path would never
    // match its unresolved name.
    std::string root = ResolvedHostPath(RootFolder());
    std::string path = ResolvedHostPath(hostPath);
    return isInside(path, root) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

bool WritePathAllowed(const std::string &hostPath)
{
    DWORD dwError = CheckWritePath(hostPath);
    if (dwError != ERROR_SUCCESS)
        SetLastError(dwError);
    return dwError == ERROR_SUCCESS;
}

MachineLock::MachineLock(const std::string &hostPath)
{
    // FNV-1a of the resolved path names the lock file; two files that meet
    // on one name only wait for each other.
    std::string key = ResolvedHostPath(hostPath);
    if (key.empty())
        key = hostPath;
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : key)
        hash = (hash ^ c) * 0x100000001b3ULL;
    // 16 hex digits, ".lock" and the NUL take 22 bytes.
    char name[32];
    std::snprintf(name, sizeof(name), "%016llx.lock", (unsigned long long)hash);
    fs::path folder = fs::path(RootFolder()) / "locks";
    std::string path = (folder / name).string();
    // flock belongs to the open file description, so each object opens the file for itself; that
    // is what makes threads of one process exclude each other. O_CLOEXEC keeps an exec'd program
    // from holding the lock on.
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0 && errno == ENOENT) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    if (m_fd < 0) {
        m_error = WriteErrorFromErrno(errno);
        return;
    }
    // Waits until the lock is free; a signal only restarts the wait.
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        // Read before close, which may change errno.
        m_error = WriteErrorFromErrno(errno);
        ::close(m_fd);
        m_fd = -1;
        return;
    }
}

MachineLock::~MachineLock()
{
    // The lock file itself stays. Were it removed, one process could lock the old file while
    // another locks a new one of the same name.
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

DWORD ReplaceFileContents(const std::string &hostPath, std::string_view bytes, mode_t mode)
{
    if (DWORD dwError = CheckWritePath(hostPath))
        return dwError;
    // A link inside the root stays a link: its target is replaced.
    std::string target = ResolvedHostPath(hostPath);
    struct stat old;
    bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return ERROR_ACCESS_DENIED;
    // In the target's own folder, so that the rename stays within one file system.
    std::string tmp =
        target + ".~" + std::to_string(getpid()) + "-" + std::to_string(g_tempCount++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    existed ? (old.st_mode & 07777) : mode);
    if (fd < 0)
        return WriteErrorFromErrno(errno);
    int err = 0;
    // open reduces its mode by the umask, so the old mode is set again in full.
    if (existed) {
        ::fchmod(fd, old.st_mode & 07777);
        copyAttributes(target, fd);
    }
    size_t done = 0;
    // A write may take less than asked: if 4096 of 10000 bytes go, the next starts at 4096 with
    // 5904 left. A result of 0 counts as a full disk, or the loop would not end.
    while (err == 0 && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            err = errno;
        else if (n == 0)
            err = ENOSPC;
        else
            done += (size_t)n;
    }
    // close can report a delayed write error, so it must succeed before the rename.
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        return WriteErrorFromErrno(err);
    }
    return ERROR_SUCCESS;
}

// Call it only after a failure: an errno not listed, even 0, becomes ERROR_WRITE_FAULT.
DWORD WriteErrorFromErrno(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP: return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    default: return ERROR_WRITE_FAULT;
    }
}

// pread leaves the descriptor's position alone, so the read starts at 0 wherever that stands. On
// an error `bytes` keeps what was read so far.
bool ReadWholeFile(int fd, std::string &bytes)
{
    char buf[8192];
    for (off_t at = 0;;) {
        ssize_t n = ::pread(fd, buf, sizeof(buf), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buf, (size_t)n);
        at += n;
    }
}

} // namespace zvplat
