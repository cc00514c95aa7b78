// What the file functions share: the open-file object behind a file handle,
// the in-process sharing table, the Windows path to host path step with its
// errors, and host times as file times.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "win/files.h"
#include "zvplat/handles.h"
#include "zvplat/machine.h"

namespace zvplat::files {

// An open file. Handles of one CreateFile share the position; the last owner
// closes the descriptor (and deletes the file when asked to on close).
class FileObject : public KernelObject
{
  public:
    ~FileObject() override;

    int fd = -1;
    std::string hostPath;
    bool canRead = false;
    bool canWrite = false;
    DWORD access = 0; // the caller's access, for the sharing checks
    DWORD share = 0;
    bool deleteOnClose = false;
    dev_t dev = 0;
    ino_t ino = 0;

    std::mutex lock; // guards the position
    uint64_t position = 0;
    std::atomic<int> sections{0}; // mappings over the file: it may not shrink under them
};

// Opens register here so that a second open or a delete can be refused as
// Windows refuses it (ERROR_SHARING_VIOLATION). Only this process is seen.
// Access is given as the FileObject keeps it: 1 = read, 2 = write.
constexpr DWORD kRead = 1;
constexpr DWORD kWrite = 2;
// Registers an open unless the opens already there refuse it.
bool ShareTryAdd(FileObject *file);
void ShareRemove(FileObject *file);
bool ShareAllows(dev_t dev, ino_t ino, DWORD access, DWORD share);
bool ShareAllowsDelete(dev_t dev, ino_t ino);

// A caller's Windows path (ANSI or wide) mapped to its host path. On failure
// the result is empty and last error is set: ERROR_INVALID_PARAMETER for
// NULL, ERROR_PATH_NOT_FOUND for a path that is not absolute, ERROR_INVALID_NAME
// for characters Windows does not allow in names.
std::string HostFromAnsi(LPCSTR path);
std::string HostFromWide(LPCWSTR path);
std::string HostFromUtf8(std::string_view path);

// The write check of the files area, through the machine's one check
// (CheckWritePath): a write must stay inside the machine root, following no
// link that leads out. WriteAllowed checks the file itself (what is written
// is the file a link names); EntryWriteAllowed checks the folder that holds
// the entry (deleting or renaming acts on the entry, a link included).
// Both answer true for an empty path (its error is set already) and false
// with ERROR_ACCESS_DENIED for a refused one.
bool WriteAllowed(const std::string &hostPath);
bool EntryWriteAllowed(const std::string &hostPath);

// A Windows path made absolute and tidy: '/' becomes '\\', "." and ".."
// go, a relative path starts at the current folder (the root of drive C:).
// A trailing backslash stays. Empty for an empty path.
std::string FullWindowsPath(std::string_view utf8);

// The error for a name that does not exist: file not found when its folder
// exists, path not found otherwise.
DWORD MissingError(const std::string &hostPath);
// A host errno as the Windows error the same failure gives.
DWORD ErrorFromErrno(int err, const std::string &hostPath);

// The attributes Windows would report for a host file.
DWORD AttributesOf(const std::string &hostPath, const struct stat &st);
// Records the attributes a caller gave (the read-only bit becomes the mode).
void StoreAttributes(const std::string &hostPath, DWORD attributes);

// Host times as file times and back.
FILETIME FileTimeFromTimespec(const struct timespec &ts);
struct timespec TimespecFromFileTime(const FILETIME &ft);

// Copies a Windows result text into an ANSI or wide buffer with the usual
// rule: the length without the NUL when it fits, else the size it needs
// with the NUL.
DWORD DeliverAnsi(const std::string &utf8, LPSTR buffer, DWORD size);
DWORD DeliverWide(const std::string &utf8, LPWSTR buffer, DWORD size);

} // namespace zvplat::files
