// Files of the machine that several processes write: the check that keeps
// every write inside the machine root, a lock that holds across processes,
// and the replacement of a file by a new one renamed over it.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "win/base.h"

namespace zvplat {

// The host path with every symbolic link on the way followed, dangling links
// and the last component included; "" when a link cannot be read or the
// chain is too long.
std::string ResolvedHostPath(const std::string &hostPath);

// The one check of every host path the platform writes by a Windows path or
// keeps its own state in: ERROR_SUCCESS when the path, with its links
// followed, stays inside the machine root; ERROR_ACCESS_DENIED when it leads
// out (or cannot be resolved).
DWORD CheckWritePath(const std::string &hostPath);
// The same with last error set; false when the write is refused.
bool WritePathAllowed(const std::string &hostPath);

// An exclusive lock on a shared file, held while the object lives. It holds
// across the machine's processes and between threads of one process: a lock
// file under <root>/locks named after the file's resolved path is locked
// with flock. Not re-entrant: a thread must not take the same lock twice.
class MachineLock
{
  public:
    explicit MachineLock(const std::string &hostPath);
    ~MachineLock();
    MachineLock(const MachineLock &) = delete;
    MachineLock &operator=(const MachineLock &) = delete;

    // ERROR_SUCCESS when the lock is held, else why it could not be taken.
    DWORD Error() const { return m_error; }

  private:
    int m_fd = -1;
    DWORD m_error = ERROR_SUCCESS;
};

// Replaces the file at `hostPath` with `bytes`: they are written to a new
// file beside it, which is then renamed over it, so that a reader sees the
// old contents or the new ones whole and a failed write leaves the old file
// as it was. The new file keeps the old one's mode and extended attributes;
// a file that did not exist gets `mode`. The path is checked as
// CheckWritePath checks it. Returns ERROR_SUCCESS or the system's error
// (ERROR_DISK_FULL for a full disk or a file-size limit).
DWORD ReplaceFileContents(const std::string &hostPath, std::string_view bytes, mode_t mode = 0666);

// Reads an open file from its start to its end, appended to `bytes`; false
// on a read error.
bool ReadWholeFile(int fd, std::string &bytes);

// A host errno as the Windows error of the same failure.
DWORD WriteErrorFromErrno(int err);

} // namespace zvplat
