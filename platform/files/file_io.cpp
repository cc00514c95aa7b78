// Reading, writing, positions, sizes and times of open files. Every handle
// keeps its own position (shared by its duplicates), and reads and writes go
// through pread/pwrite at it under the handle's lock, so threads that share
// a handle see whole transfers.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_object.h"
#include "base/entry.h"
#include "zvplat/machine.h"

namespace {

using namespace zvplat::files;

std::shared_ptr<FileObject> fileOf(HANDLE h)
{
    std::shared_ptr<FileObject> file = zvplat::LookupHandle<FileObject>(h);
    if (!file)
        SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

// The file of a handle with its host status; false with last error set.
bool statFile(HANDLE h, struct stat *st)
{
    std::shared_ptr<FileObject> file = fileOf(h);
    if (!file)
        return false;
    if (::fstat(file->fd, st) != 0) {
        SetLastError(ErrorFromErrno(errno, file->hostPath));
        return false;
    }
    return true;
}

// The checks before a read or a write: an open handle, no overlapped
// transfer, the count pointer and a buffer given, and the handle's access.
std::shared_ptr<FileObject> transferFile(HANDLE h, LPCVOID buffer, DWORD count, LPDWORD done,
                                         LPOVERLAPPED overlapped, bool write)
{
    std::shared_ptr<FileObject> file = fileOf(h);
    if (!file)
        return nullptr;
    if (overlapped != NULL) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    if (done == NULL || (buffer == NULL && count != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!(write ? file->canWrite : file->canRead)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return file;
}

// An open handle with write access, or NULL with last error set.
std::shared_ptr<FileObject> writableFile(HANDLE h)
{
    std::shared_ptr<FileObject> file = fileOf(h);
    if (file && !file->canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return file;
}

// Moves count bytes between the buffer and the file at its position, as many
// pieces as the host takes; the position and *done advance by what moved. A
// read ends early at the end of the file; a write that moves nothing has met a
// full disk.
BOOL transfer(FileObject &file, BYTE *buffer, DWORD count, LPDWORD done, bool write)
{
    std::lock_guard<std::mutex> guard(file.lock);
    DWORD moved = 0;
    BOOL ok = TRUE;
    while (moved < count) {
        off_t at = (off_t)(file.position + moved);
        ssize_t n = write ? ::pwrite(file.fd, buffer + moved, count - moved, at)
                          : ::pread(file.fd, buffer + moved, count - moved, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 && !write)
            break; // end of file: success with what was read
        if (n <= 0) {
            DWORD error = ERROR_READ_FAULT;
            if (write) {
                int err = n < 0 ? errno : ENOSPC;
                error = err == ENOSPC || err == EDQUOT || err == EFBIG ? ERROR_DISK_FULL
                                                                       : ERROR_WRITE_FAULT;
            }
            SetLastError(error);
            ok = FALSE;
            break;
        }
        moved += (DWORD)n;
    }
    file.position += moved;
    *done = moved;
    return ok;
}

// Moves the position; the result is the new position or -1 with last error set.
int64_t movePointer(FileObject &file, int64_t distance, DWORD method)
{
    int64_t base = 0;
    if (method == FILE_BEGIN) {
        base = 0;
    } else if (method == FILE_CURRENT) {
        base = (int64_t)file.position;
    } else if (method == FILE_END) {
        struct stat st;
        if (::fstat(file.fd, &st) != 0) {
            SetLastError(ErrorFromErrno(errno, file.hostPath));
            return -1;
        }
        base = st.st_size;
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if ((distance < 0 && base + distance < 0) || (distance > 0 && base > INT64_MAX - distance)) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return -1;
    }
    return base + distance;
}

} // namespace

ZVAPI BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                           LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) noexcept
{
    if (lpNumberOfBytesRead != NULL)
        *lpNumberOfBytesRead = 0;
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        std::shared_ptr<FileObject> file = transferFile(hFile, lpBuffer, nNumberOfBytesToRead,
                                                        lpNumberOfBytesRead, lpOverlapped, false);
        if (!file)
            return FALSE;
        return transfer(*file, (BYTE *)lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead, false);
    });
}

ZVAPI BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                            LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) noexcept
{
    if (lpNumberOfBytesWritten != NULL)
        *lpNumberOfBytesWritten = 0;
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        std::shared_ptr<FileObject> file = transferFile(hFile, lpBuffer, nNumberOfBytesToWrite,
                                                        lpNumberOfBytesWritten, lpOverlapped, true);
        if (!file)
            return FALSE;
        return transfer(*file, (BYTE *)lpBuffer, nNumberOfBytesToWrite, lpNumberOfBytesWritten,
                        true);
    });
}

// Without a high part the distance is a signed 32-bit value and the new
// position must fit in 32 bits. With one, the two form a signed 64-bit
// distance and *lpDistanceToMoveHigh receives the new high part. A result of
// INVALID_SET_FILE_POINTER that is a real position comes with NO_ERROR.
ZVAPI DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                  DWORD dwMoveMethod) noexcept
{
    return zvplat::Entry(__func__, INVALID_SET_FILE_POINTER, [&]() -> DWORD {
        std::shared_ptr<FileObject> file = fileOf(hFile);
        if (!file)
            return INVALID_SET_FILE_POINTER;
        int64_t distance = lpDistanceToMoveHigh != NULL
                               ? (int64_t)(((uint64_t)(uint32_t)*lpDistanceToMoveHigh << 32) |
                                           (uint32_t)lDistanceToMove)
                               : (int64_t)lDistanceToMove;
        std::lock_guard<std::mutex> guard(file->lock);
        int64_t pos = movePointer(*file, distance, dwMoveMethod);
        if (pos < 0)
            return INVALID_SET_FILE_POINTER;
        if (lpDistanceToMoveHigh == NULL && pos > (int64_t)0xFFFFFFFF) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_SET_FILE_POINTER;
        }
        file->position = (uint64_t)pos;
        if (lpDistanceToMoveHigh != NULL)
            *lpDistanceToMoveHigh = (LONG)(pos >> 32);
        if ((DWORD)pos == INVALID_SET_FILE_POINTER)
            SetLastError(NO_ERROR);
        return (DWORD)pos;
    });
}

ZVAPI BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                                   PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        std::shared_ptr<FileObject> file = fileOf(hFile);
        if (!file)
            return FALSE;
        std::lock_guard<std::mutex> guard(file->lock);
        int64_t pos = movePointer(*file, liDistanceToMove.QuadPart, dwMoveMethod);
        if (pos < 0)
            return FALSE;
        file->position = (uint64_t)pos;
        if (lpNewFilePointer != NULL)
            lpNewFilePointer->QuadPart = pos;
        return TRUE;
    });
}

ZVAPI BOOL WINAPI SetEndOfFile(HANDLE hFile) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        std::shared_ptr<FileObject> file = writableFile(hFile);
        if (!file)
            return FALSE;
        std::lock_guard<std::mutex> guard(file->lock);
        // A mapped view past the new end would fault: Windows refuses to shrink a mapped file.
        struct stat st;
        if (file->sections > 0 && ::fstat(file->fd, &st) == 0 &&
            (uint64_t)st.st_size > file->position) {
            SetLastError(ERROR_USER_MAPPED_FILE);
            return FALSE;
        }
        if (::ftruncate(file->fd, (off_t)file->position) != 0) {
            SetLastError(ErrorFromErrno(errno, file->hostPath));
            return FALSE;
        }
        return TRUE;
    });
}

// The low part of the size; the high part goes to lpFileSizeHigh. A low part
// of INVALID_FILE_SIZE that is a real size comes with NO_ERROR.
ZVAPI DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) noexcept
{
    return zvplat::Entry(__func__, INVALID_FILE_SIZE, [&]() -> DWORD {
        struct stat st;
        if (!statFile(hFile, &st))
            return INVALID_FILE_SIZE;
        uint64_t size = (uint64_t)st.st_size;
        if (lpFileSizeHigh != NULL)
            *lpFileSizeHigh = (DWORD)(size >> 32);
        if ((DWORD)size == INVALID_FILE_SIZE)
            SetLastError(NO_ERROR);
        return (DWORD)size;
    });
}

ZVAPI BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        struct stat st;
        if (!statFile(hFile, &st))
            return FALSE;
        if (lpFileSize == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        lpFileSize->QuadPart = st.st_size;
        return TRUE;
    });
}

ZVAPI BOOL WINAPI FlushFileBuffers(HANDLE hFile) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        std::shared_ptr<FileObject> file = writableFile(hFile);
        if (!file)
            return FALSE;
        if (::fsync(file->fd) != 0) {
            // A full disk can show first here, where the host writes back.
            SetLastError(errno == EIO ? ERROR_WRITE_FAULT : ErrorFromErrno(errno, file->hostPath));
            return FALSE;
        }
        return TRUE;
    });
}

// The host keeps no creation time that can be set; creation reads as the
// time of the last status change, the nearest the host keeps.
ZVAPI BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                              LPFILETIME lpLastWriteTime) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        struct stat st;
        if (!statFile(hFile, &st))
            return FALSE;
        if (lpCreationTime != NULL)
            *lpCreationTime = FileTimeFromTimespec(st.st_ctim);
        if (lpLastAccessTime != NULL)
            *lpLastAccessTime = FileTimeFromTimespec(st.st_atim);
        if (lpLastWriteTime != NULL)
            *lpLastWriteTime = FileTimeFromTimespec(st.st_mtim);
        return TRUE;
    });
}

// A NULL or zero time leaves that time as it is; a creation time is ignored.
ZVAPI BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME *, const FILETIME *lpLastAccessTime,
                              const FILETIME *lpLastWriteTime) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        std::shared_ptr<FileObject> file = writableFile(hFile);
        if (!file)
            return FALSE;
        auto pick = [](const FILETIME *ft) {
            struct timespec ts;
            if (ft == NULL || (ft->dwLowDateTime == 0 && ft->dwHighDateTime == 0) ||
                (ft->dwLowDateTime == 0xFFFFFFFF && ft->dwHighDateTime == 0xFFFFFFFF)) {
                ts.tv_sec = 0;
                ts.tv_nsec = UTIME_OMIT;
                return ts;
            }
            return TimespecFromFileTime(*ft);
        };
        struct timespec times[2] = {pick(lpLastAccessTime), pick(lpLastWriteTime)};
        if (::futimens(file->fd, times) != 0) {
            SetLastError(ErrorFromErrno(errno, file->hostPath));
            return FALSE;
        }
        return TRUE;
    });
}

// The file's identity is the host's: the device as the volume's serial
// number and the inode as the file index, so that two handles (or a handle
// and a name opened later) show whether they reach the same file.
ZVAPI BOOL WINAPI GetFileInformationByHandle(HANDLE hFile,
                                             LPBY_HANDLE_FILE_INFORMATION lpInformation) noexcept
{
    std::shared_ptr<FileObject> file = fileOf(hFile);
    if (!file)
        return FALSE;
    if (lpInformation == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat st;
    if (::fstat(file->fd, &st) != 0) {
        SetLastError(ErrorFromErrno(errno, file->hostPath));
        return FALSE;
    }
    uint64_t dev = (uint64_t)st.st_dev, ino = (uint64_t)st.st_ino, size = (uint64_t)st.st_size;
    lpInformation->dwFileAttributes = AttributesOf(file->hostPath, st);
    lpInformation->ftCreationTime = FileTimeFromTimespec(st.st_ctim);
    lpInformation->ftLastAccessTime = FileTimeFromTimespec(st.st_atim);
    lpInformation->ftLastWriteTime = FileTimeFromTimespec(st.st_mtim);
    lpInformation->dwVolumeSerialNumber = (DWORD)(dev ^ (dev >> 32));
    lpInformation->nFileSizeHigh = (DWORD)(size >> 32);
    lpInformation->nFileSizeLow = (DWORD)size;
    lpInformation->nNumberOfLinks = (DWORD)st.st_nlink;
    lpInformation->nFileIndexHigh = (DWORD)(ino >> 32);
    lpInformation->nFileIndexLow = (DWORD)ino;
    return TRUE;
}
