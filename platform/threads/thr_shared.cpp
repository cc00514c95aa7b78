// Named mutexes, events and semaphores shared by the machine's processes.
// An object is a file under <root>/objects/sync/ holding its state and a
// robust process-shared lock. A new object's file is made whole under a
// temporary name and then linked under its own, so no process sees it half
// made. Each process that holds the object keeps a shared lock on the file;
// the last one to let go (it gets the exclusive lock) removes it, and a file
// that nobody holds is a leftover of processes that ended, so it counts as
// absent. A mutex names its owner by process id, process start time and
// thread id: one whose owner process has ended is abandoned to the next
// waiter.
#include "shared_object.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "base/shared_file.h"
#include "win/files.h"
#include "win/threads.h"
#include "zvplat/machine.h"
#include "base/live_table.h"

namespace fs = std::filesystem;

namespace zvplat::threads {

constexpr uint32_t kMagic = 0x5A565359; // "YSVZ": the file is made whole
constexpr size_t kNameMax = 200;        // bytes of an object file's name

static_assert(std::atomic<uint32_t>::is_always_lock_free, "the change count is a futex word");

struct SharedState
{
    std::atomic<uint32_t> magic;
    uint32_t kind;
    pthread_mutex_t lock;      // robust and process-shared
    std::atomic<uint32_t> seq; // raised on every change that may satisfy a wait
    // Event.
    uint32_t manual;
    uint32_t set;
    // Semaphore.
    int32_t count;
    int32_t maximum;
    // Mutex: owner (0 = none) and its recursion.
    int32_t ownerPid;
    uint32_t ownerTid;
    uint64_t ownerStart;
    int32_t recursion;
    uint32_t abandoned; // its owner thread ended without releasing it
};

namespace {

std::mutex g_lock;                                         // guards g_held
std::map<std::string, std::weak_ptr<SharedObject>> g_held; // object file -> object, this process
std::atomic<unsigned> g_tempCount{0};

// A process's start time in clock ticks since boot, and its state letter;
// false when the process is not there.
bool ProcessStat(int pid, uint64_t *pStart, char *pState)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    std::ifstream in(path);
    std::string text;
    if (!in || !std::getline(in, text))
        return false;
    // The command name in parentheses may hold blanks: fields follow its last ')'.
    size_t close = text.rfind(')');
    if (close == std::string::npos)
        return false;
    const char *p = text.c_str() + close + 1;
    char state = 0;
    unsigned long long start = 0;
    // Field 3 is the state; the start time is field 22.
    if (std::sscanf(p,
                    " %c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s "
                    "%*s %*s %llu",
                    &state, &start) != 2)
        return false;
    *pStart = start;
    *pState = state;
    return true;
}

uint64_t OwnStart()
{
    static const uint64_t start = [] {
        uint64_t s = 0;
        char state;
        ProcessStat((int)getpid(), &s, &state);
        return s;
    }();
    return start;
}

// Whether the process that took a mutex still runs (a zombie has ended).
bool OwnerAlive(int32_t pid, uint64_t start)
{
    if (pid == (int32_t)getpid())
        return start == OwnStart();
    uint64_t now = 0;
    char state = 0;
    if (!ProcessStat(pid, &now, &state))
        return false;
    return now == start && state != 'Z' && state != 'X';
}

long Futex(std::atomic<uint32_t> *word, int op, uint32_t value, const struct timespec *timeout)
{
    return syscall(SYS_futex, reinterpret_cast<uint32_t *>(word), op, value, timeout, nullptr, 0);
}

// The object file of a name: bytes outside a safe set are written as %XX,
// so any name is one file name inside the folder and never "." or "..".
bool ObjectPathOf(const std::string &name, std::string *pPath)
{
    std::string file;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '_' || c == '-' || c == ' ') {
            file += (char)c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            file += hex;
        }
    }
    if (file.empty() || file.size() > kNameMax)
        return false;
    *pPath = (fs::path(zvplat::RootFolder()) / "objects" / "sync" / file).string();
    return true;
}

bool StillNamed(int fd, const std::string &path)
{
    struct stat mine, named;
    return ::fstat(fd, &mine) == 0 && ::stat(path.c_str(), &named) == 0 &&
           mine.st_ino == named.st_ino && mine.st_dev == named.st_dev;
}

SharedState *MapState(int fd)
{
    void *p = ::mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<SharedState *>(p);
}

// The file of an object another process holds: its descriptor with a
// shared lock, -1 when there is none (a file nobody holds is removed), -2 on
// a host failure with last error set.
int OpenHeld(const std::string &path)
{
    for (int attempt = 0; attempt < 100; attempt++) {
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT)
                return -1;
            SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
            return -2;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (StillNamed(fd, path))
                ::unlink(path.c_str());
            ::close(fd);
            return -1;
        }
        struct stat st;
        if (::flock(fd, LOCK_SH) == 0 && StillNamed(fd, path) && ::fstat(fd, &st) == 0 &&
            (size_t)st.st_size >= sizeof(SharedState))
            return fd;
        ::close(fd); // removed meanwhile: look again
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return -2;
}

void InitState(SharedState *ps, SharedKind kind, const SharedInit &init, DWORD tid)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&ps->lock, &attr);
    pthread_mutexattr_destroy(&attr);
    ps->kind = kind;
    ps->seq.store(0);
    ps->manual = init.manual;
    ps->set = init.set;
    ps->count = init.count;
    ps->maximum = init.maximum;
    ps->ownerPid = 0;
    ps->ownerTid = 0;
    ps->ownerStart = 0;
    ps->recursion = 0;
    ps->abandoned = 0;
    if (kind == SHARED_MUTEX && init.owned) {
        ps->ownerPid = (int32_t)getpid();
        ps->ownerTid = tid;
        ps->ownerStart = OwnStart();
        ps->recursion = 1;
    }
    ps->magic.store(kMagic, std::memory_order_release);
}

// Makes the object's file whole under a temporary name and links it under
// its own. The descriptor with a shared lock, -1 when the name was taken
// meanwhile, -2 on failure with last error set.
int MakeObjectFile(const std::string &path, SharedKind kind, const SharedInit &init, DWORD tid)
{
    if (!zvplat::WritePathAllowed(path))
        return -2;
    fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    // '#' is never in an object file's name (it would be %23).
    std::string temp = (folder / ("#new-" + std::to_string(getpid()) + "-" +
                                  std::to_string(g_tempCount.fetch_add(1))))
                           .string();
    int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
        return -2;
    }
    SharedState *ps = nullptr;
    bool made = ::ftruncate(fd, (off_t)sizeof(SharedState)) == 0 && (ps = MapState(fd)) != nullptr;
    if (made) {
        InitState(ps, kind, init, tid);
        ::munmap(ps, sizeof(SharedState));
        made = ::flock(fd, LOCK_SH) == 0;
    }
    if (!made) {
        SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_NOT_ENOUGH_MEMORY);
        ::unlink(temp.c_str());
        ::close(fd);
        return -2;
    }
    int rc = ::link(temp.c_str(), path.c_str());
    int err = errno;
    ::unlink(temp.c_str());
    if (rc == 0)
        return fd;
    ::close(fd);
    if (err == EEXIST)
        return -1;
    SetLastError(ERROR_ACCESS_DENIED);
    return -2;
}

// The object this process holds under the file (caller holds g_lock).
std::shared_ptr<SharedObject> HeldHere(const std::string &path)
{
    return LiveEntry(g_held, path);
}

// The object over a held descriptor; NULL (descriptor closed) when it cannot
// be mapped or is not a whole object file.
std::shared_ptr<SharedObject> ObjectOver(int fd, const std::string &path)
{
    SharedState *ps = MapState(fd);
    if (ps == nullptr || ps->magic.load(std::memory_order_acquire) != kMagic ||
        (ps->kind != SHARED_MUTEX && ps->kind != SHARED_EVENT && ps->kind != SHARED_SEMAPHORE)) {
        if (ps != nullptr)
            ::munmap(ps, sizeof(SharedState));
        ::close(fd);
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto object = std::make_shared<SharedObject>((SharedKind)ps->kind, fd, ps, path);
    g_held[path] = object;
    return object;
}

std::shared_ptr<SharedObject> OfKind(std::shared_ptr<SharedObject> object, SharedKind kind)
{
    if (object && object->Kind() != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object;
}

} // namespace

SharedObject::SharedObject(SharedKind kind, int fd, SharedState *pState, std::string path)
    : m_kind(kind), m_fd(fd), m_state(pState), m_path(std::move(path))
{}

SharedObject::~SharedObject()
{
    ::munmap(m_state, sizeof(SharedState));
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(m_fd, m_path))
        ::unlink(m_path.c_str());
    ::close(m_fd);
}

void SharedObject::Lock()
{
    // A process that ended holding the lock left the state as it was: each
    // change is made whole before the lock is let go, so it stands.
    if (pthread_mutex_lock(&m_state->lock) == EOWNERDEAD)
        pthread_mutex_consistent(&m_state->lock);
}

void SharedObject::Unlock()
{
    pthread_mutex_unlock(&m_state->lock);
}

namespace {

// A mutex's owner: this process (the same start, so not an earlier process
// that had its id), and one of its threads holding it.
bool ownedHere(const SharedState &s)
{
    return s.ownerPid == (int32_t)getpid() && s.ownerStart == OwnStart();
}

bool heldBy(const SharedState &s, DWORD tid)
{
    return ownedHere(s) && s.ownerTid == tid && s.recursion > 0;
}

void clearOwner(SharedState &s)
{
    s.ownerPid = 0;
    s.ownerTid = 0;
    s.ownerStart = 0;
}

} // namespace

bool SharedObject::SignaledLocked(DWORD tid) const
{
    const SharedState &s = *m_state;
    switch (m_kind) {
    case SHARED_EVENT: return s.set != 0;
    case SHARED_SEMAPHORE: return s.count > 0;
    case SHARED_MUTEX:
        if (s.ownerPid == 0)
            return true;
        if (ownedHere(s))
            return s.ownerTid == tid;
        return !OwnerAlive(s.ownerPid, s.ownerStart);
    }
    return false;
}

bool SharedObject::TakeLocked(DWORD tid)
{
    SharedState &s = *m_state;
    switch (m_kind) {
    case SHARED_EVENT:
        if (!s.manual)
            s.set = 0;
        return false;
    case SHARED_SEMAPHORE: s.count--; return false;
    case SHARED_MUTEX: {
        bool mine = ownedHere(s) && s.ownerTid == tid;
        if (mine) {
            s.recursion++;
            return false;
        }
        bool abandoned = s.ownerPid != 0 || s.abandoned != 0;
        s.ownerPid = (int32_t)getpid();
        s.ownerTid = tid;
        s.ownerStart = OwnStart();
        s.recursion = 1;
        s.abandoned = 0;
        NoteOwnedMutex(shared_from_this(), tid);
        return abandoned;
    }
    }
    return false;
}

bool SharedObject::Signaled(DWORD tid) const
{
    auto *self = const_cast<SharedObject *>(this);
    self->Lock();
    bool signaled = SignaledLocked(tid);
    self->Unlock();
    return signaled;
}

void SharedObject::Take(DWORD tid)
{
    Lock();
    TakeLocked(tid);
    Unlock();
}

void SharedObject::OwnerEnded(DWORD tid)
{
    Lock();
    SharedState &s = *m_state;
    bool ended = heldBy(s, tid);
    if (ended) {
        clearOwner(s);
        s.recursion = 0;
        s.abandoned = 1;
    }
    Unlock();
    if (ended)
        Changed();
}

uint32_t SharedObject::Sequence() const
{
    return m_state->seq.load(std::memory_order_acquire);
}

void SharedObject::WaitChange(uint32_t seq, DWORD ms) const
{
    struct timespec ts;
    ts.tv_sec = (time_t)(ms / 1000);
    ts.tv_nsec = (long)(ms % 1000) * 1000000L;
    Futex(&m_state->seq, FUTEX_WAIT, seq, &ts);
}

void SharedObject::Changed()
{
    m_state->seq.fetch_add(1, std::memory_order_acq_rel);
    Futex(&m_state->seq, FUTEX_WAKE, INT_MAX, nullptr);
    // Waits of this process on several objects look again at once.
    std::lock_guard<std::mutex> lock(WaitLock());
    NotifyWaiters();
}

void SharedObject::SetEventState(bool set)
{
    Lock();
    m_state->set = set;
    Unlock();
    if (set)
        Changed();
}

DWORD SharedObject::ReleaseMutexBy(DWORD tid)
{
    Lock();
    SharedState &s = *m_state;
    bool mine = heldBy(s, tid);
    bool freed = false;
    if (mine && --s.recursion == 0) {
        clearOwner(s);
        freed = true;
    }
    Unlock();
    if (freed)
        Changed();
    return mine ? ERROR_SUCCESS : ERROR_NOT_OWNER;
}

DWORD SharedObject::ReleaseSemaphoreBy(LONG lCount, LONG *plPrevious)
{
    if (lCount <= 0)
        return ERROR_INVALID_PARAMETER;
    Lock();
    SharedState &s = *m_state;
    // A release past the maximum changes nothing and fails.
    bool fits = lCount <= s.maximum - s.count;
    if (fits) {
        if (plPrevious != NULL)
            *plPrevious = s.count;
        s.count += lCount;
    }
    Unlock();
    if (!fits)
        return ERROR_TOO_MANY_POSTS;
    Changed();
    return ERROR_SUCCESS;
}

std::shared_ptr<SharedObject> SharedCreate(SharedKind kind, const std::string &name,
                                           const SharedInit &init, bool *pbExisted)
{
    *pbExisted = false;
    std::string path;
    if (!ObjectPathOf(name, &path)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    DWORD tid = GetCurrentThreadId();
    std::lock_guard<std::mutex> guard(g_lock);
    if (auto held = HeldHere(path)) {
        *pbExisted = true;
        return OfKind(held, kind);
    }
    for (int attempt = 0; attempt < 100; attempt++) {
        int fd = OpenHeld(path);
        if (fd >= 0) {
            *pbExisted = true;
            return OfKind(ObjectOver(fd, path), kind);
        }
        if (fd == -2)
            return nullptr;
        fd = MakeObjectFile(path, kind, init, tid);
        if (fd >= 0) {
            std::shared_ptr<SharedObject> object = ObjectOver(fd, path);
            if (object && kind == SHARED_MUTEX && init.owned)
                NoteOwnedMutex(object, tid);
            return object;
        }
        if (fd == -2)
            return nullptr;
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}

std::shared_ptr<SharedObject> SharedOpen(SharedKind kind, const std::string &name)
{
    std::string path;
    if (!ObjectPathOf(name, &path)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    if (auto held = HeldHere(path))
        return OfKind(held, kind);
    int fd = OpenHeld(path);
    if (fd == -1)
        SetLastError(ERROR_FILE_NOT_FOUND);
    if (fd < 0)
        return nullptr;
    return OfKind(ObjectOver(fd, path), kind);
}

HANDLE SharedCreateHandle(SharedKind kind, LPCSTR lpName, const SharedInit &init)
{
    bool existed = false;
    std::shared_ptr<SharedObject> object =
        SharedCreate(kind, zvplat::AnsiToUtf8(lpName), init, &existed);
    if (!object)
        return NULL;
    HANDLE h = NewHandle(object);
    if (h != NULL)
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE UnnamedCreateHandle(std::shared_ptr<KernelObject> object)
{
    HANDLE h = NewHandle(std::move(object));
    if (h != NULL)
        SetLastError(ERROR_SUCCESS);
    return h;
}

HANDLE SharedOpenHandle(SharedKind kind, LPCSTR lpName)
{
    if (lpName == NULL || *lpName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    std::shared_ptr<SharedObject> object = SharedOpen(kind, zvplat::AnsiToUtf8(lpName));
    return object ? NewHandle(object) : NULL;
}

} // namespace zvplat::threads
