// The spooler's jobs: adding and removing them (machine control) and their
// records through GetJob, levels 1 and 2.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "spl_pack.h"
#include "spl_store.h"
#include "base/entry.h"
#include "base/shared_file.h"
#include "win/spooler.h"
#include "win/spooljob.h"
#include "win/threads.h"
#include "zvplat/machine.h"
#include "zvplat/spoolside.h"

namespace fs = std::filesystem;
using namespace zvplat::spooler;

namespace {

std::string jobsFolder()
{
    return zvplat::RootFolder() + "/spooler/jobs";
}
// The id is the file name, so job 7 lives in 7.conf. The presence of that file is what marks an id
// as taken when AddSpoolJob looks for a free one.
std::string jobPath(DWORD id)
{
    return jobsFolder() + "/" + std::to_string(id) + ".conf";
}

// A missing key reads as an empty string. The lookup uses find because operator[] would add the
// key and cannot be called on a const map.
std::string field(const Conf &conf, const char *key)
{
    auto it = conf.find(key);
    return it == conf.end() ? std::string() : it->second;
}

// Missing or non-numeric text gives 0, and digits are read up to the first other character, so
// "12x" gives 12.
DWORD number(const Conf &conf, const char *key)
{
    return (DWORD)std::strtoul(field(conf, key).c_str(), nullptr, 10);
}

// Adds the stored lines to *conf, a later duplicate key replacing an earlier one. False means only
// that the file could not be read; an empty file still returns true, with nothing added.
bool readJob(DWORD id, Conf *conf)
{
    std::vector<BYTE> bytes;
    if (!ReadBytes(jobPath(id), &bytes))
        return false;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(in, line)) {
        // Only the first '=' splits the line, so "Document=a=b" gives the key Document and the
        // text a=b. Lines without '=' are skipped.
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            (*conf)[line.substr(0, eq)] = UnescapeText(line.substr(eq + 1));
    }
    return true;
}

// Fills the members that both levels share. Each string is packed in call order, so the counting
// pass and the writing pass must make the same calls. While counting, the packer returns null
// pointers, and only its running size matters.
template <typename INFO, typename Conv>
void fillCommon(INFO &info, DWORD id, const Conf &conf, Packer &pack, Conv conv)
{
    auto str = [&](const char *key) { return pack.String(conv(field(conf, key))); };
    info.JobId = id;
    info.pPrinterName = str("Printer");
    info.pMachineName = str("Machine");
    info.pUserName = str("User");
    info.pDocument = str("Document");
    info.pDatatype = pack.String(conv("RAW"));
    info.pStatus = NULL;
    info.Status = JOB_STATUS_SPOOLING;
    info.Priority = number(conf, "Priority");
    info.Position = 1;
    info.TotalPages = number(conf, "TotalPages");
    info.PagesPrinted = 0;
    // The eight words follow the member order of SYSTEMTIME (day of week before day), as
    // AddSpoolJob writes them, so they can be copied over it whole. Words that cannot be parsed
    // stay 0.
    WORD w[8] = {};
    std::sscanf(field(conf, "Submitted").c_str(), "%hu %hu %hu %hu %hu %hu %hu %hu", &w[0], &w[1],
                &w[2], &w[3], &w[4], &w[5], &w[6], &w[7]);
    std::memcpy(&info.Submitted, w, sizeof w);
}

template <typename INFO1, typename INFO2, typename Conv>
BOOL getJob(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded,
            Conv conv)
{
    PrinterHandle h;
    if (!BeginQuery(hPrinter, &h, pcbNeeded))
        return FALSE;
    if (Level != 1 && Level != 2) {
        // Level is unsigned, so 0 and 3 report "not implemented", while 4 and above are invalid
        // levels.
        SetLastError(Level <= 3 ? ERROR_CALL_NOT_IMPLEMENTED : ERROR_INVALID_LEVEL);
        return FALSE;
    }
    Conf conf;
    // A job is visible only through a handle of its own printer: the folder of the stored printer
    // name must equal the handle's folder. An unknown id and another printer's job give the same
    // error.
    if (JobId == 0 || !readJob(JobId, &conf) || PrinterFolder(field(conf, "Printer")) != h.folder) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Conf printer;
    ReadConf(h.folder, &printer);
    // The driver name stored with the job wins; the printer's own is used only when the job has
    // none.
    if (field(conf, "Driver").empty())
        conf["Driver"] = field(printer, "DriverName");

    // Deliver runs this once with a null buffer to count and again to write. Both runs read the
    // same conf, so the sizes agree. The record is built on the stack and copied last, because its
    // pointers are known only after the strings are packed.
    auto layout = [&](BYTE *pBuf) -> size_t {
        if (Level == 1) {
            INFO1 info;
            std::memset(&info, 0, sizeof info);
            Packer pack(pBuf, sizeof info);
            fillCommon(info, JobId, conf, pack, conv);
            if (pBuf)
                std::memcpy(pBuf, &info, sizeof info);
            return pack.Used();
        }
        INFO2 info;
        std::memset(&info, 0, sizeof info);
        Packer pack(pBuf, sizeof info);
        fillCommon(info, JobId, conf, pack, conv);
        info.pNotifyName = pack.String(conv(field(conf, "User")));
        info.pPrintProcessor = pack.String(conv("WinPrint"));
        info.pParameters = pack.String(conv(""));
        info.pDriverName = pack.String(conv(field(conf, "Driver")));
        if (pBuf)
            std::memcpy(pBuf, &info, sizeof info);
        return pack.Used();
    };
    return Deliver(layout, pJob, cbBuf, pcbNeeded);
}

} // namespace

namespace zvplat {

// Returns the new job's id, or 0 with last error set. Ids start at 2, so 0 can never be mistaken
// for a job. The printer must already be installed.
DWORD AddSpoolJob(const SpoolJobRecord &job)
{
    try {
        std::string folder = PrinterFolder(job.printerName);
        Conf printer;
        if (folder.empty() || !ReadConf(folder, &printer)) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return 0;
        }
        std::error_code ec;
        fs::create_directories(jobsFolder(), ec);
        SYSTEMTIME st = job.submitted;
        // A zero year means that the caller gave no time; the current UTC time is stored instead.
        if (st.wYear == 0)
            GetSystemTime(&st);
        char submitted[64];
        std::snprintf(submitted, sizeof submitted, "%u %u %u %u %u %u %u %u", st.wYear, st.wMonth,
                      st.wDayOfWeek, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
        Conf conf{{"Printer", job.printerName},
                  {"Machine", job.machineName},
                  {"User", job.userName},
                  {"Document", job.document},
                  {"Driver", job.driverName},
                  {"Priority", std::to_string(job.priority)},
                  {"TotalPages", std::to_string(job.totalPages)},
                  {"Submitted", submitted}};
        // Values are escaped: a line break in a document name stays in the name.
        std::string text = FormatConf(conf);
        // Ids count up from 2 within a root; the first free one is taken. The
        // look and the write are one step under the lock of the jobs folder,
        // so two processes never take one id.
        zvplat::MachineLock lock(jobsFolder());
        // Without the lock the search below must not run, since another process could choose the
        // same free id.
        if (lock.Error() != ERROR_SUCCESS) {
            SetLastError(lock.Error());
            return 0;
        }
        // Gaps are filled first: with 2.conf and 4.conf present, the next job gets 3. An id can
        // therefore come back after RemoveSpoolJob. When 2 to 99999 are all taken, the call fails.
        for (DWORD id = 2; id < 100000; id++) {
            std::string path = jobPath(id);
            if (fs::exists(path, ec))
                continue;
            if (!WriteBytes(path, (const BYTE *)text.data(), text.size()))
                return 0; // last error set by the write
            return id;
        }
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

// Returns true only when a file was deleted. An unknown id gives false, and no last error is set
// here.
bool RemoveSpoolJob(DWORD jobId)
{
    std::error_code ec;
    return fs::remove(jobPath(jobId), ec);
}

} // namespace zvplat

// Strings are converted before they are counted, so the size reported here can differ from the one
// GetJobW reports for the same job.
ZVAPI BOOL WINAPI GetJobA(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                          LPDWORD pcbNeeded) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        return getJob<JOB_INFO_1A, JOB_INFO_2A>(hPrinter, JobId, Level, pJob, cbBuf, pcbNeeded,
                                                zvplat::Utf8ToAnsi);
    });
}

ZVAPI BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                          LPDWORD pcbNeeded) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        return getJob<JOB_INFO_1W, JOB_INFO_2W>(hPrinter, JobId, Level, pJob, cbBuf, pcbNeeded,
                                                zvplat::Utf8ToUtf16);
    });
}
