// The rendering side's conversation with the despool host. Per job: the
// finished-opening event and the per-job memory holding the job file's path
// are made first; the job id is added to the host's main memory under its
// mutex and the start-doc event set (a host is started when none runs); once
// the host has opened the job's objects, the files are announced in batches
// under the per-job mutex, each batch after the host has read the one before
// (it clears the count), the last one ending with "END". The job is over
// when the host has closed its per-job event.
#include "render9x.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "splhost.h"
#include "render9x_files.h"
#include "win/files.h"
#include "win/process.h"
#include "win/threads.h"
#include "zvplat/spooler.h"

namespace {

using Clock = std::chrono::steady_clock;

const DWORD kAnnounceMs = 30000; // for the host to take a job it was told of

struct JOBOBJECTS
{
    std::string id;
    HANDLE hMapping = NULL;
    PBYTE pb = NULL;
    HANDLE hFinished = NULL;
    HANDLE hMutex = NULL;  // the host's per-job mutex, once it made it
    HANDLE hBanner = NULL; // the host's banner event, once it made it
    size_t cbPath = 0;     // the job file path with its NUL
};

void CloseJob(JOBOBJECTS *pObj)
{
    if (pObj->pb)
        UnmapViewOfFile(pObj->pb);
    for (HANDLE h : {pObj->hMapping, pObj->hFinished, pObj->hMutex, pObj->hBanner})
        if (h)
            CloseHandle(h);
    *pObj = JOBOBJECTS();
}

bool Took(DWORD dwWait)
{
    return dwWait == WAIT_OBJECT_0 || dwWait == WAIT_ABANDONED;
}

// A job id no other job of the machine uses: the per-job memory is made anew
// under it, with the finished-opening event.
bool ReserveJob(JOBOBJECTS *pObj, std::string *pError)
{
    static unsigned s_nNext = 0;
    for (int attempt = 0; attempt < 1000; attempt++) {
        std::string id = std::to_string(getpid() % 10000000) + "_" + std::to_string(s_nNext++);
        HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0,
                                      HOST_MEMORY_SIZE, (HOST_PREFIX_MEMORY + id).c_str());
        if (h == NULL)
            break;
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(h);
            continue;
        }
        pObj->id = id;
        pObj->hMapping = h;
        pObj->pb = (PBYTE)MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, HOST_MEMORY_SIZE);
        pObj->hFinished = CreateEventA(NULL, FALSE, FALSE, (HOST_PREFIX_FINISHED + id).c_str());
        if (pObj->pb == NULL || pObj->hFinished == NULL) {
            CloseJob(pObj);
            break;
        }
        return true;
    }
    *pError = "cannot make the job's shared memory (error " + std::to_string(GetLastError()) + ")";
    return false;
}

// Starts the host with the names it is to make.
bool StartHost(const RENDER9XJOB &job, std::string *pError)
{
    std::string program = job.hostProgram.empty()
                              ? std::string(ZV_DRIVER_FOLDER) + RENDER9X_HOST_PROGRAM
                              : job.hostProgram;
    std::string line = "\"" + program + "\" " + job.hostMutex + " " + job.hostMemory;
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
        *pError = "cannot start the despool host " + program + " (error " +
                  std::to_string(GetLastError()) + ")";
        return false;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

// Adds the job id to the host's main memory, under its mutex. 1 added, 0 no
// host runs (or it is ending), -1 the memory is full for now.
int AddJobId(const RENDER9XJOB &job, const std::string &id)
{
    HANDLE hMutex = OpenMutexA(SYNCHRONIZE, FALSE, job.hostMutex.c_str());
    if (hMutex == NULL)
        return 0;
    int nResult = 0;
    if (Took(WaitForSingleObject(hMutex, 10000))) {
        HANDLE hMapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, job.hostMemory.c_str());
        PBYTE pb = hMapping ? (PBYTE)MapViewOfFile(hMapping, FILE_MAP_WRITE, 0, 0, HOST_MEMORY_SIZE)
                            : NULL;
        if (pb != NULL) {
            // The ids not read yet stay; ours goes behind them.
            int n = (signed char)pb[0];
            size_t off = HOST_MAIN_IDS;
            for (int i = 0; i < n && off < HOST_MEMORY_SIZE; i++) {
                const void *pNul = memchr(pb + off, 0, HOST_MEMORY_SIZE - off);
                off = pNul ? (size_t)((const BYTE *)pNul - pb) + 1 : HOST_MEMORY_SIZE;
            }
            if (n < 0 || off >= HOST_MEMORY_SIZE)
                n = 0, off = HOST_MAIN_IDS; // nothing readable there
            if (n >= 127 || off + id.size() + 1 > HOST_MEMORY_SIZE) {
                nResult = -1;
            } else {
                memcpy(pb + off, id.c_str(), id.size() + 1);
                pb[0] = (BYTE)(n + 1);
                nResult = 1;
            }
            UnmapViewOfFile(pb);
        }
        if (hMapping)
            CloseHandle(hMapping);
        ReleaseMutex(hMutex);
    }
    CloseHandle(hMutex);
    if (nResult == 1) {
        // The host may not have made the event yet: this makes it for both.
        HANDLE hStartDoc = CreateEventA(NULL, TRUE, FALSE, HOST_EVENT_STARTDOC);
        if (hStartDoc) {
            SetEvent(hStartDoc);
            CloseHandle(hStartDoc);
        }
    }
    return nResult;
}

bool HostRunning(const RENDER9XJOB &job)
{
    HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, job.hostMutex.c_str());
    if (h)
        CloseHandle(h);
    return h != NULL;
}

// Announces the job until a host has opened its objects: a host that ends
// before it read the id is followed by a new one.
bool AnnounceJob(const RENDER9XJOB &job, JOBOBJECTS *pObj, RENDER9XRESULT *pResult)
{
    auto until = Clock::now() + std::chrono::milliseconds(kAnnounceMs);
    bool listed = false;
    while (Clock::now() < until) {
        if (!listed) {
            int n = AddJobId(job, pObj->id);
            if (n == 0) {
                if (!StartHost(job, &pResult->error))
                    return false;
                pResult->bHostStarted = true;
                // The host makes its mutex first: the id goes in once it is there.
                for (int i = 0; i < 500 && !HostRunning(job); i++)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            if (n < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            listed = true;
        }
        // The banner event is the last of the objects the host makes.
        pObj->hBanner =
            OpenEventA(EVENT_ALL_ACCESS, FALSE, (HOST_PREFIX_BANNER + pObj->id).c_str());
        if (pObj->hBanner != NULL) {
            pObj->hMutex = OpenMutexA(SYNCHRONIZE, FALSE, (HOST_PREFIX_MUTEX + pObj->id).c_str());
            if (pObj->hMutex == NULL)
                pResult->error = "the host ended job " + pObj->id + " at once";
            return pObj->hMutex != NULL;
        }
        if (memcmp(pObj->pb, HOST_ERROR_TEXT, sizeof HOST_ERROR_TEXT) == 0)
            break; // the host read the id and gave the job up
        if (!HostRunning(job))
            listed = false; // it ended without taking the job: once more, to a new host
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pResult->error = "the despool host did not take job " + pObj->id;
    return false;
}

// Announces the files in batches; FALSE when the host failed the job first
// (the files not announced are deleted). *piSent counts the files announced.
bool SendFiles(const JOBOBJECTS &obj, const RENDER9XFILES &files, Clock::time_point until,
               size_t *piSent, std::string *pError)
{
    std::vector<std::string> names = files.names;
    names.push_back(HOST_END_NAME);
    size_t iNext = 0;
    while (iNext < names.size()) {
        if (Clock::now() > until) {
            *pError = "the despool host did not take the files of job " + obj.id + " in time";
            return false;
        }
        if (!Took(WaitForSingleObject(obj.hMutex, 10000)))
            continue;
        PBYTE pb = obj.pb;
        if (memcmp(pb, HOST_ERROR_TEXT, sizeof HOST_ERROR_TEXT) == 0) {
            ReleaseMutex(obj.hMutex);
            *pError = "the despool host failed job " + obj.id;
            return false;
        }
        size_t iFirst = iNext;
        // The host clears the count once it has read a batch.
        if (pb[obj.cbPath] == 0) {
            size_t off = obj.cbPath + 4, cNames = 0;
            while (iNext < names.size() && cNames < 255 &&
                   off + names[iNext].size() + 1 <= HOST_MEMORY_SIZE) {
                memcpy(pb + off, names[iNext].c_str(), names[iNext].size() + 1);
                off += names[iNext].size() + 1;
                iNext++;
                cNames++;
            }
            pb[obj.cbPath] = (BYTE)cNames;
        }
        ReleaseMutex(obj.hMutex);
        if (iNext != iFirst) {
            *piSent = iNext > files.names.size() ? files.names.size() : iNext;
            HANDLE hEvent =
                OpenEventA(EVENT_MODIFY_STATE, FALSE, (HOST_PREFIX_EVENT + obj.id).c_str());
            if (hEvent == NULL) {
                *pError = "the despool host ended job " + obj.id + " before its end";
                return false;
            }
            SetEvent(hEvent);
            CloseHandle(hEvent);
        } else {
            WaitForSingleObject(obj.hFinished, 20);
        }
    }
    return true;
}

// Waits until the host has cleaned the job up: it closes its per-job event.
// After the end the host waits for that event once more: it is set, as
// nothing is left to announce, so that the host need not wait in vain.
bool WaitJobEnd(const JOBOBJECTS &obj, Clock::time_point until)
{
    while (Clock::now() < until) {
        HANDLE h = OpenEventA(EVENT_ALL_ACCESS, FALSE, (HOST_PREFIX_EVENT + obj.id).c_str());
        if (h == NULL)
            return true;
        SetEvent(h);
        CloseHandle(h);
        WaitForSingleObject(obj.hFinished, 20);
    }
    return false;
}

BOOL PrintJob(const RENDER9XJOB &job, const BYTE *pb, size_t cb, size_t *pPos,
              RENDER9XRESULT *pResult)
{
    auto until = Clock::now() + std::chrono::milliseconds(job.dwTimeoutMs);
    JOBOBJECTS obj;
    if (!ReserveJob(&obj, &pResult->error))
        return FALSE;
    RENDER9XFILES files;
    size_t iSent = 0;
    BOOL bOk = Render9xCutJob(pb, cb, pPos, obj.id, &files, &pResult->error) &&
               Render9xWriteJobFile(job, obj.id, &files, &pResult->error);
    pResult->jobId = obj.id;
    if (bOk) {
        pResult->cJobs++;
        pResult->cPages += files.cPages;
        memcpy(obj.pb, files.jobFile.c_str(), files.jobFile.size() + 1);
        obj.cbPath = files.jobFile.size() + 1;
        obj.pb[obj.cbPath] = 0;
        bOk = AnnounceJob(job, &obj, pResult) &&
              SendFiles(obj, files, until, &iSent, &pResult->error);
        // A job taken is waited for to its end, also one that failed.
        if (obj.hMutex != NULL && !WaitJobEnd(obj, until) && bOk) {
            pResult->error = "job " + obj.id + " did not end in time";
            bOk = FALSE;
        }
        pResult->cFiles += (int)iSent;
        if (obj.hBanner != NULL && WaitForSingleObject(obj.hBanner, 0) == WAIT_OBJECT_0)
            pResult->bBanner = true;
    }
    // What the host did not take is this side's to delete.
    Render9xDeleteFiles(files, iSent);
    if (!files.jobFile.empty())
        DeleteFileA(files.jobFile.c_str());
    CloseJob(&obj);
    return bOk;
}

} // namespace

BOOL ZVRender9xPrint(const RENDER9XJOB &job, const std::string &journalHostPath,
                     RENDER9XRESULT *pResult)
{
    *pResult = RENDER9XRESULT();
    int fd = open(journalHostPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size <= 0) {
        if (fd >= 0)
            close(fd);
        pResult->error = "nothing to print in " + journalHostPath;
        return FALSE;
    }
    size_t cb = (size_t)st.st_size;
    void *pv = mmap(nullptr, cb, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (pv == MAP_FAILED) {
        pResult->error = "cannot read " + journalHostPath;
        return FALSE;
    }
    const BYTE *pb = (const BYTE *)pv;
    size_t pos = 0;
    BOOL bOk = TRUE;
    while (bOk && pos < cb)
        bOk = PrintJob(job, pb, cb, &pos, pResult);
    munmap(pv, cb);
    return bOk;
}
