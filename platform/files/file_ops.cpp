// Files and folders by name: delete, copy, move, folders, attributes and the
// full path of a name.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "file_object.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace fs = std::filesystem;

namespace {

using namespace zvplat::files;

// Carries out the by-name file calls in two layers: helpers that work on host paths, and the
// exported entry points that convert the caller's names for them. An empty host path means that
// the conversion failed and has already set the last error, so the helpers return at once and
// leave that error alone. Write checks, and the sharing table for files, come before any change on
// disk. Failures of system calls become Windows errors through ErrorFromErrno, except where a
// helper picks a closer code itself.
BOOL deleteFile(const std::string &host)
{
    if (host.empty() || !EntryWriteAllowed(host))
        return FALSE;
    struct stat st;
    // lstat looks at the entry itself, as unlink does, so a link is judged and removed rather than
    // the file it names.
    if (::lstat(host.c_str(), &st) != 0) {
        SetLastError(ErrorFromErrno(errno, host));
        return FALSE;
    }
    // unlink needs write permission on the folder, not on the file, so a read-only file would
    // vanish without this test: mode 0444 is refused, 0644 goes on.
    if (S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!ShareAllowsDelete(st.st_dev, st.st_ino)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (::unlink(host.c_str()) != 0) {
        SetLastError(ErrorFromErrno(errno, host));
        return FALSE;
    }
    return TRUE;
}

// Copies the bytes of a file over another. A copy that fails (a full disk)
// removes what it wrote, so that no short copy looks complete, and sets the
// system's error.
bool copyBytes(const std::string &from, const std::string &to)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        SetLastError(ErrorFromErrno(errno, from));
        return false;
    }
    // O_TRUNC empties an existing target here, so the checks in copyFile have to be done by now.
    // The umask cuts the 0666 mode, which lasts until copyFile sets the source's mode.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        SetLastError(ErrorFromErrno(errno, to));
        ::close(in);
        return false;
    }
    int err = 0;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            break;
        }
        // write may take fewer bytes than asked: with n = 65536 and a first write of 40000, the
        // next one offers the remaining 25536 from buf + 40000.
        for (ssize_t done = 0; done < n && err == 0;) {
            ssize_t w = ::write(out, buf + done, (size_t)(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                err = w < 0 ? errno : ENOSPC;
            else
                done += w;
        }
        if (err != 0)
            break;
    }
    ::close(in);
    // Some file systems report a failed write only at close, so its result counts too. An earlier
    // error is kept as the first cause.
    if (::close(out) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        ::unlink(to.c_str());
        // err still holds the code of the failing call; close and unlink may have changed errno
        // since.
        SetLastError(ErrorFromErrno(err, to));
        return false;
    }
    return true;
}

// Copies the bytes, the mode and the last write time, as Windows copies a file.
BOOL copyFile(const std::string &from, const std::string &to, BOOL bFailIfExists)
{
    if (from.empty() || to.empty() || !WriteAllowed(to))
        return FALSE;
    struct stat src;
    if (::stat(from.c_str(), &src) != 0) {
        SetLastError(ErrorFromErrno(errno, from));
        return FALSE;
    }
    if (S_ISDIR(src.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Asks as a reader that shares only reading: an open of the source with write access refuses
    // the copy, as does one that does not share reading.
    if (!ShareAllows(src.st_dev, src.st_ino, kRead, FILE_SHARE_READ)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    struct stat dst;
    if (::stat(to.c_str(), &dst) == 0) {
        if (bFailIfExists) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        if (S_ISDIR(dst.st_mode) || (dst.st_mode & S_IWUSR) == 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // Two names can lead to one file. Without this test O_TRUNC would empty the source before
        // a byte was read.
        if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
        // Share 0 means that any open of the target holding read or write access blocks the
        // overwrite.
        if (!ShareAllows(dst.st_dev, dst.st_ino, kWrite, 0)) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    if (!copyBytes(from, to))
        return FALSE;
    // Applied after the bytes are written, since writing moves the last write time. Both values
    // come from the stat taken before the source was read.
    struct timespec times[2] = {src.st_atim, src.st_mtim};
    ::utimensat(AT_FDCWD, to.c_str(), times, 0);
    ::chmod(to.c_str(), src.st_mode & 07777);
    char attrs[16];
    ssize_t n = getxattr(from.c_str(), "user.zvplat.attributes", attrs, sizeof(attrs));
    if (n > 0)
        setxattr(to.c_str(), "user.zvplat.attributes", attrs, (size_t)n, 0);
    return TRUE;
}

// Renames a file or a folder. A new name that differs only in case is a
// rename of the same file, which Windows allows.
BOOL moveFile(const std::string &from, const std::string &to, const std::string &toGiven)
{
    if (from.empty() || to.empty() || !EntryWriteAllowed(from) || !EntryWriteAllowed(to))
        return FALSE;
    struct stat src;
    if (::lstat(from.c_str(), &src) != 0) {
        SetLastError(ErrorFromErrno(errno, from));
        return FALSE;
    }
    std::string target = to;
    struct stat dst;
    if (::lstat(to.c_str(), &dst) == 0) {
        if (dst.st_dev != src.st_dev || dst.st_ino != src.st_ino) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // Both names lead to one file, so the last component is taken as the caller spelled it:
        // for C:\Docs\README.txt the cut after the last backslash gives README.txt. The path in to
        // may carry the spelling already on disk, and renaming to that would change nothing.
        target = (fs::path(to).parent_path() / toGiven.substr(toGiven.rfind('\\') + 1)).string();
    }
    // A rename needs the same consent as a delete: each registered open of the file must share
    // deletion. Folders are not asked.
    if (!S_ISDIR(src.st_mode) && !ShareAllowsDelete(src.st_dev, src.st_ino)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (::rename(from.c_str(), target.c_str()) == 0)
        return TRUE;
    // EXDEV means that the names lie on different file systems, where rename cannot work; the move
    // becomes a copy and a removal.
    if (errno != EXDEV) {
        SetLastError(ErrorFromErrno(errno, target));
        return FALSE;
    }
    std::error_code ec;
    fs::copy(from, target, fs::copy_options::recursive, ec);
    // The source goes only after the whole copy succeeded, so a failed copy leaves it in place. ec
    // then tells how the last step that ran ended.
    if (!ec)
        fs::remove_all(from, ec);
    if (ec) {
        SetLastError(ErrorFromErrno(ec.value(), target));
        return FALSE;
    }
    return TRUE;
}

BOOL createDirectory(const std::string &host)
{
    if (host.empty() || !EntryWriteAllowed(host))
        return FALSE;
    if (::mkdir(host.c_str(), 0777) != 0) {
        // The table would turn EEXIST into ERROR_FILE_EXISTS, which is not the code Windows gives
        // for a folder. ENOENT from mkdir means that a folder above is missing, hence path not
        // found.
        SetLastError(errno == EEXIST   ? ERROR_ALREADY_EXISTS
                     : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                       : ErrorFromErrno(errno, host));
        return FALSE;
    }
    return TRUE;
}

BOOL removeDirectory(const std::string &host)
{
    if (host.empty() || !EntryWriteAllowed(host))
        return FALSE;
    struct stat st;
    // To lstat a link to a folder is not a folder, so it ends in ERROR_DIRECTORY below.
    if (::lstat(host.c_str(), &st) != 0) {
        SetLastError(ErrorFromErrno(errno, host));
        return FALSE;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    if (::rmdir(host.c_str()) != 0) {
        // POSIX lets rmdir report a folder with entries by either code; the table alone would make
        // EEXIST a file-exists error.
        SetLastError(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY
                                                           : ErrorFromErrno(errno, host));
        return FALSE;
    }
    return TRUE;
}

DWORD fileAttributes(const std::string &host)
{
    if (host.empty())
        return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) {
        SetLastError(ErrorFromErrno(errno, host));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(host, st);
}

} // namespace

// The ANSI forms convert their names and call the wide ones.
ZVAPI BOOL WINAPI DeleteFileA(LPCSTR lpFileName) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] { return DeleteFileW(zvplat::WideArg(lpFileName)); });
}

ZVAPI BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] { return deleteFile(HostFromWide(lpFileName)); });
}

ZVAPI BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName,
                            BOOL bFailIfExists) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] {
        return CopyFileW(zvplat::WideArg(lpExistingFileName), zvplat::WideArg(lpNewFileName),
                         bFailIfExists);
    });
}

ZVAPI BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName,
                            BOOL bFailIfExists) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] {
        // The source is converted first and alone, so that a bad target name cannot replace its
        // error.
        std::string from = HostFromWide(lpExistingFileName);
        return from.empty() ? FALSE : copyFile(from, HostFromWide(lpNewFileName), bFailIfExists);
    });
}

ZVAPI BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] {
        return MoveFileW(zvplat::WideArg(lpExistingFileName), zvplat::WideArg(lpNewFileName));
    });
}

ZVAPI BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] {
        std::string from = HostFromWide(lpExistingFileName);
        if (from.empty())
            return FALSE;
        std::string to = HostFromWide(lpNewFileName);
        // Kept beside the host path because moveFile needs the caller's own spelling when only the
        // case changes. For NULL this is an empty text, and moveFile stops at the empty host path.
        std::string given = lpNewFileName ? zvplat::Utf16ToUtf8(lpNewFileName) : "";
        return moveFile(from, to, FullWindowsPath(given));
    });
}

ZVAPI BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpAttributes) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] {
        return CreateDirectoryW(zvplat::WideArg(lpPathName), lpAttributes);
    });
}

ZVAPI BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) noexcept
{
    return zvplat::Entry(__func__, FALSE,
                         [&] { return createDirectory(HostFromWide(lpPathName)); });
}

ZVAPI BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) noexcept
{
    return zvplat::Entry(__func__, FALSE,
                         [&] { return RemoveDirectoryW(zvplat::WideArg(lpPathName)); });
}

ZVAPI BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) noexcept
{
    return zvplat::Entry(__func__, FALSE,
                         [&] { return removeDirectory(HostFromWide(lpPathName)); });
}

ZVAPI DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) noexcept
{
    return zvplat::Entry(__func__, INVALID_FILE_ATTRIBUTES,
                         [&] { return GetFileAttributesW(zvplat::WideArg(lpFileName)); });
}

ZVAPI DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) noexcept
{
    return zvplat::Entry(__func__, INVALID_FILE_ATTRIBUTES,
                         [&] { return fileAttributes(HostFromWide(lpFileName)); });
}

// The directory bit cannot be set or cleared; FILE_ATTRIBUTE_NORMAL clears the others.
ZVAPI BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        std::string host = HostFromAnsi(lpFileName);
        // WriteAllowed rather than EntryWriteAllowed, since the attributes belong to the file a
        // link names, which is also the one stat looks at.
        if (host.empty() || !WriteAllowed(host))
            return FALSE;
        struct stat st;
        if (::stat(host.c_str(), &st) != 0) {
            SetLastError(ErrorFromErrno(errno, host));
            return FALSE;
        }
        StoreAttributes(host, dwFileAttributes & ~(DWORD)FILE_ATTRIBUTE_DIRECTORY);
        return TRUE;
    });
}

// The full path of a name, which need not exist. The result is the length
// without the NUL when it fits, else the size needed with the NUL;
// *lpFilePart points at the last component (NULL when the path ends in '\').
ZVAPI DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer,
                                    LPSTR *lpFilePart) noexcept
{
    return zvplat::Entry(__func__, (DWORD)0, [&]() -> DWORD {
        if (lpFileName == NULL || *lpFileName == '\0') {
            SetLastError(lpFileName == NULL ? ERROR_INVALID_PARAMETER : ERROR_INVALID_NAME);
            return 0;
        }
        std::string fullUtf8 = FullWindowsPath(zvplat::AnsiToUtf8(lpFileName));
        std::string full = zvplat::Utf8ToAnsi(fullUtf8);
        // The NUL needs room too: docs/a.txt becomes C:\docs\a.txt, 13 characters, so a size of 13
        // returns 14 and writes nothing, while 14 copies the text and returns 13. When it does not
        // fit, *lpFilePart is left as it was.
        if (lpBuffer == NULL || nBufferLength <= full.size())
            return (DWORD)full.size() + 1;
        std::memcpy(lpBuffer, full.c_str(), full.size() + 1);
        if (lpFilePart != NULL) {
            // Cut in UTF-8: in a double-byte code page a trail byte can be a backslash.
            std::string last = fullUtf8.substr(fullUtf8.rfind('\\') + 1);
            // Counted in ANSI bytes, because the buffer holds ANSI text and the UTF-8 length can
            // differ. For C:\docs\a.txt the last part has 5 bytes, so the pointer is lpBuffer + 13
            // - 5, the letter after the last backslash.
            size_t lastBytes = zvplat::Utf8ToAnsi(last).size();
            *lpFilePart = last.empty() ? NULL : lpBuffer + full.size() - lastBytes;
        }
        return (DWORD)full.size();
    });
}
