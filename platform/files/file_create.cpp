// CreateFile: opens or creates a file as the disposition says, with the
// results and last errors of Windows. Sharing is checked before anything is
// truncated, so a refused open leaves the file as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_object.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace {

using namespace zvplat::files;

// Opens a host file for a CreateFile request and returns a handle to a FileObject that holds the
// descriptor. CreateFileA widens the name for CreateFileW, which turns it into a host path for
// createFile. There the arguments are checked first, then the state of the target, and only then
// is the host file opened. Share registration must follow the open and precede truncation and
// attribute changes; the handle is made last. A refusal at any step returns INVALID_HANDLE_VALUE.
constexpr DWORD kUnsupportedFlags = FILE_FLAG_OVERLAPPED | FILE_FLAG_BACKUP_SEMANTICS |
                                    FILE_FLAG_POSIX_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
constexpr DWORD kAttributeBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                 FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY;

// Folds generic and specific rights into the two bits kRead and kWrite. GENERIC_ALL gives both,
// FILE_APPEND_DATA alone counts as kWrite, and 0 gives neither, which createFile still accepts for
// opening an existing file.
DWORD normalizedAccess(DWORD dwDesiredAccess)
{
    DWORD rw = 0;
    if (dwDesiredAccess & (GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE | FILE_READ_DATA))
        rw |= kRead;
    if (dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA))
        rw |= kWrite;
    return rw;
}

HANDLE createFile(const std::string &host, DWORD dwDesiredAccess, DWORD dwShareMode,
                  DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes)
{
    if (host.empty())
        return INVALID_HANDLE_VALUE; // last error set by the path step
    // The dispositions are the consecutive values 1 (CREATE_NEW) to 5 (TRUNCATE_EXISTING), so two
    // comparisons reject 0 and 6 alike.
    if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (dwFlagsAndAttributes & kUnsupportedFlags) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return INVALID_HANDLE_VALUE;
    }
    DWORD rw = normalizedAccess(dwDesiredAccess);
    if (dwCreationDisposition == TRUNCATE_EXISTING && !(rw & kWrite)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Every open that may write, create or delete stays inside the machine.
    bool bChanges = (rw & kWrite) || dwCreationDisposition != OPEN_EXISTING ||
                    (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE);
    if (bChanges && !WriteAllowed(host))
        return INVALID_HANDLE_VALUE;

    struct stat st;
    // st holds data only when existed is true, so every test of st.st_mode below checks existed
    // first.
    bool existed = ::stat(host.c_str(), &st) == 0;
    // A folder handle would need FILE_FLAG_BACKUP_SEMANTICS, which was refused above, so a folder
    // is always denied here.
    if (existed && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (existed && dwCreationDisposition == CREATE_NEW) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
    }
    if (!existed &&
        (dwCreationDisposition == OPEN_EXISTING || dwCreationDisposition == TRUNCATE_EXISTING)) {
        SetLastError(MissingError(host));
        return INVALID_HANDLE_VALUE;
    }
    bool truncate = existed && (dwCreationDisposition == CREATE_ALWAYS ||
                                dwCreationDisposition == TRUNCATE_EXISTING);
    // Root may write anything on the host, so the read-only bit is checked here.
    if (existed && ((rw & kWrite) || truncate) && (st.st_mode & S_IWUSR) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }

    int oflags = O_CLOEXEC;
    // With neither right the host still needs a mode, so O_RDONLY is used; canRead stays false,
    // and ReadFile refuses the handle.
    oflags |= (rw == (kRead | kWrite)) ? O_RDWR : (rw & kWrite) ? O_WRONLY : O_RDONLY;
    // O_EXCL makes the host refuse CREATE_NEW if the file appeared after the stat. O_TRUNC is left
    // out of every case because sharing has not been checked yet.
    if (dwCreationDisposition == CREATE_NEW)
        oflags |= O_CREAT | O_EXCL;
    else if (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS)
        oflags |= O_CREAT;
    // Temporary files are the user's own, as in a user's temporary folder.
    bool bPrivate = (dwFlagsAndAttributes & FILE_ATTRIBUTE_TEMPORARY) != 0;
    int fd = ::open(host.c_str(), oflags, bPrivate ? 0600 : 0666);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno, host));
        return INVALID_HANDLE_VALUE;
    }
    bool created = !existed;
    // The mode given to open applies only to a file it creates, so an existing file about to be
    // emptied needs fchmod to become 0600.
    if (bPrivate && (created || truncate))
        ::fchmod(fd, 0600);

    auto file = std::make_shared<FileObject>();
    file->fd = fd;
    file->hostPath = host;
    file->canRead = (rw & kRead) != 0;
    file->canWrite = (rw & kWrite) != 0;
    file->access = rw;
    file->share = dwShareMode;
    // The identity comes from the descriptor, not the path, so it is that of the file really
    // opened even if the name was replaced since the stat.
    if (::fstat(fd, &st) == 0) {
        file->dev = st.st_dev;
        file->ino = st.st_ino;
    }
    if (!ShareTryAdd(file.get())) {
        file->hostPath.clear(); // nothing to delete on close: the open never happened
        file->dev = 0;
        file->ino = 0;
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    // Registered: from here the object's destructor removes it again.
    file->deleteOnClose = (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    if (truncate && ::ftruncate(fd, 0) != 0) {
        SetLastError(ErrorFromErrno(errno, host));
        return INVALID_HANDLE_VALUE;
    }
    // OPEN_ALWAYS on an existing file keeps its attributes. Otherwise FILE_ATTRIBUTE_HIDDEN (0x2)
    // is stored as 0x22, with the archive bit added. A read-only bit takes effect on the host only
    // now, after the open, so this handle can still write.
    if (created || dwCreationDisposition == CREATE_ALWAYS)
        StoreAttributes(host,
                        (dwFlagsAndAttributes & kAttributeBits & ~(DWORD)FILE_ATTRIBUTE_NORMAL) |
                            FILE_ATTRIBUTE_ARCHIVE);

    HANDLE h = zvplat::NewHandle(file);
    // NewHandle reports failure as NULL, but callers of CreateFile test for INVALID_HANDLE_VALUE.
    if (h == NULL)
        return INVALID_HANDLE_VALUE;
    bool reopened =
        existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
    // Success sets the last error too: ERROR_ALREADY_EXISTS is how a caller of OPEN_ALWAYS learns
    // that the file was there before.
    SetLastError(reopened ? ERROR_ALREADY_EXISTS : NO_ERROR);
    return h;
}

} // namespace

// The ANSI form converts the name and calls the wide one.
ZVAPI HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                HANDLE hTemplateFile) noexcept
{
    return zvplat::Entry(__func__, INVALID_HANDLE_VALUE, [&] {
        return CreateFileW(zvplat::WideArg(lpFileName), dwDesiredAccess, dwShareMode,
                           lpSecurityAttributes, dwCreationDisposition, dwFlagsAndAttributes,
                           hTemplateFile);
    });
}

// The security attributes and the template handle are accepted but ignored.
ZVAPI HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                                DWORD dwFlagsAndAttributes, HANDLE) noexcept
{
    return zvplat::Entry(__func__, INVALID_HANDLE_VALUE, [&]() -> HANDLE {
        return createFile(HostFromWide(lpFileName), dwDesiredAccess, dwShareMode,
                          dwCreationDisposition, dwFlagsAndAttributes);
    });
}
