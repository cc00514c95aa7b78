// Recording job-control module stand-in: every call is appended with its
// arguments to <root>/jobcon.log, one line each; it writes nothing to the
// output. What it answers is read from
// <root>/jobcon.ctl (name=value lines, read at every call):
//   open=0          ordinal 1 answers 0 (the open fails)
//   settings=0      ordinal 5 answers 0 (the despooler opens anew)
//   stop_at=N       the N-th page call after an open answers 0 (job stopped)
//   delay_ms=M      every page call takes M milliseconds
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

#include "despooljob.h"
#include "standin.h"
#include "win/files.h"
#include "win/loader.h"

namespace {

// Handles are plain numbers cast to HANDLE and point to no memory. The count starts at 1 because 0
// would look like the NULL of a failed open.
std::atomic<long> g_nextHandle{1};
// One count for the whole module, not one per handle: a successful open sets it back to 0,
// whichever handles are still in use.
std::atomic<long> g_pages{0};

long ControlNumber(const char *key, long fallback)
{
    return zvstandin::ControlNumber("jobcon.ctl", key, fallback);
}

void Log(const std::string &line)
{
    zvstandin::AppendLog("jobcon.log", line);
}

std::string Settings(const JOBSETTINGS *pjs)
{
    // A NULL pointer is logged as such, so the entry points can pass on what they were given
    // unchecked.
    if (pjs == NULL)
        return " settings=NULL";
    std::ostringstream s;
    // The panel value is logged in hex, so 16 shows as 10. The document name is bounded by its
    // array, since it may fill it without a NUL.
    s << " copies=" << pjs->sCopies << " orient=" << pjs->wOrientation << " paper=" << pjs->wPaper
      << " panel=" << std::hex << pjs->ex.wPaperFlags << std::dec
      << " doc=" << std::string(pjs->szDocument, strnlen(pjs->szDocument, sizeof pjs->szDocument));
    return s.str();
}

// What the page file holds: its header's signature and settings name, and
// the bytes after the header.
std::string PageFile(LPCSTR pszPath)
{
    HANDLE h = CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return " header=missing";
    PAGEHEADER ph;
    DWORD cbRead = 0;
    // A file shorter than the header counts as having none; ph is then not fully set and must not
    // be read.
    bool bHeader = ReadFile(h, &ph, sizeof ph, &cbRead, NULL) && cbRead == sizeof ph;
    DWORD cbSize = GetFileSize(h, NULL);
    // A hash of the page's records, so that tests can compare page files.
    uint32_t hash = 2166136261u;
    BYTE buf[4096];
    // Reading goes on where the header ended, so differences in the header leave the hash
    // unchanged. The product wraps at 32 bits. Without any data the start value is logged,
    // 811c9dc5 in hex.
    while (bHeader && ReadFile(h, buf, sizeof buf, &cbRead, NULL) && cbRead > 0)
        for (DWORD i = 0; i < cbRead; i++)
            hash = (hash ^ buf[i]) * 16777619u;
    CloseHandle(h);
    std::ostringstream s;
    // bHeader is tested first to keep memcmp off an unfilled ph. "bad" stands for a short file as
    // well as a wrong signature; only the latter is followed by the fields below.
    s << " header="
      << (bHeader && memcmp(ph.achSignature, ZV_FILE_SIGNATURE, ZV_SIGNATURE_SIZE) == 0 ? "ok"
                                                                                        : "bad");
    if (bHeader)
        s << " wm=" << ph.dwWatermark << " flags=" << ph.dwFlags
          << " data=" << (cbSize >= sizeof ph ? cbSize - (DWORD)sizeof ph : 0)
          << " hash=" << std::hex << hash << std::dec << " image="
          << std::string((const char *)ph.abWatermark + 8,
                         strnlen((const char *)ph.abWatermark + 8, 260))
          << " settings="
          << std::string(ph.szSettingsFile, strnlen(ph.szSettingsFile, 40)).substr(0, 3);
    return s.str();
}

} // namespace

ZVEXPORT HANDLE ZVJobConOpen(JOBSETTINGS *pSettings, PVOID, OUTPUTOPS *pOps, PVOID, PVOID)
{
    try {
        // A refused open uses up no handle number and leaves the page count as it was.
        if (ControlNumber("open", 1) == 0) {
            Log("open -> 0" + Settings(pSettings));
            return NULL;
        }
        long h = g_nextHandle.fetch_add(1);
        g_pages = 0;
        Log("open -> " + std::to_string(h) + Settings(pSettings) + (pOps ? " ops" : " noops"));
        return (HANDLE)(intptr_t)h;
    } catch (...) {
        return NULL;
    }
}

ZVEXPORT void ZVJobConClose(HANDLE hJob)
{
    // There is nothing to release: the handle is only logged.
    try {
        Log("close " + std::to_string((intptr_t)hJob));
    } catch (...) {}
}

ZVEXPORT PVOID ZVJobConReserved(void)
{
    return NULL;
}

ZVEXPORT BOOL ZVJobConPage(HANDLE hJob, LPCSTR pszPageFile, BOOL bDelete, PVOID, JOBINFO *pInfo)
{
    try {
        // The number is taken before the delay, so pages count in order of arrival. It starts at
        // 1, so the stop_at default of 0 matches no page.
        long n = g_pages.fetch_add(1) + 1;
        long delay = ControlNumber("delay_ms", 0);
        if (delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        std::string name = pszPageFile ? pszPageFile : "NULL";
        // For C:\spool\a.pag the log gets file=a.pag and dir=C:\spool; without a backslash the
        // whole name is the file and dir stays empty.
        size_t slash = name.find_last_of('\\');
        std::ostringstream s;
        s << "page " << (intptr_t)hJob
          << " file=" << (slash == std::string::npos ? name : name.substr(slash + 1))
          << " delete=" << bDelete;
        if (pInfo)
            s << " copy=" << pInfo->dwCopyNumber << " job=" << pInfo->dwJobId
              << " doc=" << pInfo->szDocument << " machine=" << pInfo->szMachine
              << " user=" << pInfo->szUser << " system=" << pInfo->szSystem
              << " reserve=" << pInfo->dwFlags << " password="
              << std::string(pInfo->szReservePassword, strnlen(pInfo->szReservePassword, 8));
        if (pszPageFile)
            s << PageFile(pszPageFile)
              << " dir=" << (slash == std::string::npos ? "" : name.substr(0, slash));
        // Only an exact match stops: with stop_at=3, pages 1 and 2 answer 1, page 3 answers 0, and
        // a fourth call would answer 1 again.
        bool bStop = ControlNumber("stop_at", 0) == n;
        s << (bStop ? " -> 0" : " -> 1");
        Log(s.str());
        return bStop ? FALSE : TRUE;
    } catch (...) {
        // To the caller an exception looks the same as a stopped job.
        return FALSE;
    }
}

ZVEXPORT HANDLE ZVJobConSettings(HANDLE hJob, JOBSETTINGS *pSettings, PVOID, OUTPUTOPS *, PVOID,
                                 PVOID)
{
    try {
        // Success hands back the same handle and leaves g_pages alone, so the stop_at count runs
        // on across a settings change.
        HANDLE hNew = ControlNumber("settings", 1) == 0 ? NULL : hJob;
        Log("settings " + std::to_string((intptr_t)hJob) + " -> " + std::to_string((intptr_t)hNew) +
            Settings(pSettings));
        return hNew;
    } catch (...) {
        return NULL;
    }
}

// Functions are listed by name as text, so renaming one means changing its row too. The zero row
// ends the table.
ZVEXPORT const ZVORDINALEXPORT ZvOrdinalExports[] = {
    {JOBCON_ORDINAL_OPEN, "ZVJobConOpen"},         {JOBCON_ORDINAL_CLOSE, "ZVJobConClose"},
    {JOBCON_ORDINAL_RESERVED, "ZVJobConReserved"}, {JOBCON_ORDINAL_PAGE, "ZVJobConPage"},
    {JOBCON_ORDINAL_SETTINGS, "ZVJobConSettings"}, {0, NULL}};
