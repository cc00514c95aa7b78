// Machine controls of the spooler's despooling side: the jobs the spooler
// knows (read back through GetJob), and playing a spooled job into a
// despooler module through its DrvSpl* entries, as the spooler does. Not a
// Windows interface.
//
// Jobs live under <root>/spooler/jobs/<id>.conf (name=value lines, '%' and
// control characters of a value as %XX). Ids are taken under a lock that
// every process of the machine honours, so no two jobs share one.
#pragma once

#include <string>
#include <vector>

#include "win/base.h"
#include "win/time.h"

namespace zvplat {

struct SpoolJobRecord
{
    std::string printerName; // UTF-8, an installed printer
    std::string machineName; // "" = the job names no machine
    std::string userName;
    std::string document;
    std::string driverName; // "" = the printer's driver
    DWORD priority = 1;
    DWORD totalPages = 0;
    SYSTEMTIME submitted = {}; // UTC; all zero = now
};

// Adds a job of an installed printer; its id (above 0), or 0 with last error
// ERROR_INVALID_PRINTER_NAME.
DWORD AddSpoolJob(const SpoolJobRecord &job);
bool RemoveSpoolJob(DWORD jobId);

// One step of a spooled job, in the order the spooler delivers them. A
// write's bytes are one commit of the writer: they reach the despooler in
// chunks of at most the chunk size, never joined with the next write's.
// Pause waits pauseMs between two calls, as a slow writer would.
struct SpoolStep
{
    enum Kind
    {
        Write,
        StartPage,
        EndPage,
        Pause
    } kind = Write;
    std::vector<BYTE> bytes;
    DWORD pauseMs = 0;
};

struct DespoolResult
{
    bool started = false;  // DrvSplStartDoc gave a job
    bool failed = false;   // an entry answered FALSE, or consumed nothing of a write
    size_t failedStep = 0; // the step that failed
    size_t writeCalls = 0; // DrvSplWritePrinter calls made
    bool aborted = false;  // DrvSplAbort was called (after a failure)
};

struct DespoolOptions
{
    size_t chunkSize = 4096;    // at least 1
    bool abortOnFailure = true; // after a failed step: DrvSplAbort and DrvSplClose, no DrvSplEndDoc
};

// The steps of a spooled job handed over as they come, so that the job need
// not be held whole: Next fills *pStep with the next one and answers true,
// or answers false at the end of the job or when the steps cannot be read
// (Failed then says so).
class SpoolStepSource
{
  public:
    virtual ~SpoolStepSource() = default;
    virtual bool Next(SpoolStep *pStep) = 0;
    virtual bool Failed() const { return false; }
};

// Loads the despooler module (Windows path), opens the printer, calls
// DrvSplStartDoc(printer, jobId), plays the steps, then DrvSplEndDoc (unless
// a failure aborted the job) and DrvSplClose, and frees the module. The
// remainder of a write that the despooler did not consume is passed again.
// A source that fails to read fails the job at the step it could not give.
DespoolResult PlaySpooledJob(const std::string &despoolerPath, const std::string &printerName,
                             DWORD jobId, SpoolStepSource &steps,
                             const DespoolOptions &options = {});
DespoolResult PlaySpooledJob(const std::string &despoolerPath, const std::string &printerName,
                             DWORD jobId, const std::vector<SpoolStep> &steps,
                             const DespoolOptions &options = {});

} // namespace zvplat
