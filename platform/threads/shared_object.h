// Named mutexes, events and semaphores that every process of one machine
// root sees: each one's state lives in a small file under
// <root>/objects/sync/, mapped into every process that holds the object and
// guarded by a robust lock that holds across processes. Internal to the
// platform.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "waitable.h"

namespace zvplat::threads {

enum SharedKind : uint32_t
{
    SHARED_MUTEX = 1,
    SHARED_EVENT = 2,
    SHARED_SEMAPHORE = 3,
};

// The first state of an object made anew; ignored when the name exists.
struct SharedInit
{
    bool owned = false; // mutex: taken by the calling thread
    bool manual = false, set = false;
    LONG count = 0, maximum = 1;
};

struct SharedState;

class SharedObject : public Waitable, public std::enable_shared_from_this<SharedObject>
{
  public:
    ~SharedObject() override;
    SharedKind Kind() const { return m_kind; }

    // Without the lock: the waits of thr_wait.cpp use these directly.
    bool Signaled(DWORD tid) const override;
    void Take(DWORD tid) override;
    void OwnerEnded(DWORD tid) override;

    // Holding the object's lock across processes (Lock, then Unlock).
    void Lock();
    void Unlock();
    // With the lock held: whether a wait by this thread would be satisfied,
    // and taking it; TakeLocked answers true when it took a mutex whose owner
    // had ended without releasing it (abandoned).
    bool SignaledLocked(DWORD tid) const;
    bool TakeLocked(DWORD tid);

    // The count of changes, and a wait of up to ms milliseconds for it to
    // differ from seq (a change of another process wakes it at once).
    uint32_t Sequence() const;
    void WaitChange(uint32_t seq, DWORD ms) const;

    // The changes; each wakes the waiters of every process.
    void SetEventState(bool set);
    // ERROR_SUCCESS, or ERROR_NOT_OWNER.
    DWORD ReleaseMutexBy(DWORD tid);
    // ERROR_SUCCESS, ERROR_INVALID_PARAMETER or ERROR_TOO_MANY_POSTS.
    DWORD ReleaseSemaphoreBy(LONG lCount, LONG *plPrevious);

    // Made by SharedCreate and SharedOpen only.
    SharedObject(SharedKind kind, int fd, SharedState *pState, std::string path);

  private:
    void Changed();

    SharedKind m_kind;
    int m_fd;             // holds a shared lock on the object file while the object lives
    SharedState *m_state; // the mapped file
    std::string m_path;
};

// A named object made or, when the name exists, opened (*pbExisted true).
// NULL with last error set: ERROR_INVALID_HANDLE when the name is an object
// of another kind, ERROR_FILENAME_EXCED_RANGE for a name too long.
std::shared_ptr<SharedObject> SharedCreate(SharedKind kind, const std::string &name,
                                           const SharedInit &init, bool *pbExisted);
// An existing named object; NULL with ERROR_FILE_NOT_FOUND when there is
// none, ERROR_INVALID_HANDLE when it is of another kind.
std::shared_ptr<SharedObject> SharedOpen(SharedKind kind, const std::string &name);

// The handle of a create call: a new handle for the object, with last error
// ERROR_ALREADY_EXISTS when the name existed and ERROR_SUCCESS when not.
HANDLE SharedCreateHandle(SharedKind kind, LPCSTR lpName, const SharedInit &init);
// The handle of an open call (NULL and last error when there is none).
HANDLE SharedOpenHandle(SharedKind kind, LPCSTR lpName);
// The handle of a create call for an unnamed object: a new handle with last
// error ERROR_SUCCESS (NULL when none could be made).
HANDLE UnnamedCreateHandle(std::shared_ptr<KernelObject> object);

} // namespace zvplat::threads
