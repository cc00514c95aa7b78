// Playing a spooled job into a despooler module as the spooler does: the
// DrvSpl* entries in order, each write's bytes in chunks, the remainder of
// a partly consumed chunk passed again.
#include <algorithm>

#include "win/loader.h"
#include "win/time.h"
#include "win/spooler.h"
#include "zvplat/machine.h"
#include "zvplat/spoolside.h"

namespace {

typedef HANDLE (*PFN_StartDoc)(HANDLE, DWORD);
typedef BOOL (*PFN_Write)(HANDLE, LPVOID, DWORD, LPDWORD);
typedef BOOL (*PFN_Page)(HANDLE);
typedef void (*PFN_Job)(HANDLE);

} // namespace

namespace zvplat {

DespoolResult PlaySpooledJob(const std::string &despoolerPath, const std::string &printerName,
                             DWORD jobId, SpoolStepSource &steps, const DespoolOptions &options)
{
    DespoolResult result;
    size_t chunk = std::max<size_t>(options.chunkSize, 1);
    HMODULE hMod = LoadLibraryA(despoolerPath.c_str());
    if (hMod == NULL) {
        result.failed = true;
        return result;
    }
    auto pfnStartDoc = (PFN_StartDoc)GetProcAddress(hMod, "DrvSplStartDoc");
    auto pfnWrite = (PFN_Write)GetProcAddress(hMod, "DrvSplWritePrinter");
    auto pfnStartPage = (PFN_Page)GetProcAddress(hMod, "DrvSplStartPage");
    auto pfnEndPage = (PFN_Page)GetProcAddress(hMod, "DrvSplEndPage");
    auto pfnEndDoc = (PFN_Job)GetProcAddress(hMod, "DrvSplEndDoc");
    auto pfnAbort = (PFN_Job)GetProcAddress(hMod, "DrvSplAbort");
    auto pfnClose = (PFN_Job)GetProcAddress(hMod, "DrvSplClose");
    HANDLE hPrinter = NULL;
    // Opened by its wide name: a name outside the system code page has no ANSI form.
    std::u16string wideName = Utf8ToUtf16(printerName);
    if (!pfnStartDoc || !pfnWrite || !pfnStartPage || !pfnEndPage || !pfnEndDoc || !pfnAbort ||
        !pfnClose || !OpenPrinterW(wideName.data(), &hPrinter, NULL)) {
        result.failed = true;
        FreeLibrary(hMod);
        return result;
    }

    HANDLE hJob = pfnStartDoc(hPrinter, jobId);
    result.started = hJob != NULL;
    if (hJob == NULL) {
        result.failed = true;
        ClosePrinter(hPrinter);
        FreeLibrary(hMod);
        return result;
    }
    // One step at a time: only the step being played is held.
    SpoolStep step;
    for (size_t i = 0; !result.failed; i++) {
        if (!steps.Next(&step)) {
            if (steps.Failed()) {
                result.failed = true;
                result.failedStep = i;
            }
            break;
        }
        bool ok = true;
        if (step.kind == SpoolStep::Pause) {
            Sleep(step.pauseMs);
        } else if (step.kind == SpoolStep::StartPage) {
            ok = pfnStartPage(hJob) != FALSE;
        } else if (step.kind == SpoolStep::EndPage) {
            ok = pfnEndPage(hJob) != FALSE;
        } else {
            size_t off = 0;
            while (ok && off < step.bytes.size()) {
                BYTE *piece = step.bytes.data() + off;
                size_t cbPiece = std::min(chunk, step.bytes.size() - off);
                // The remainder of a chunk goes again until it is consumed.
                size_t used = 0;
                while (ok && used < cbPiece) {
                    DWORD cbDone = 0;
                    result.writeCalls++;
                    ok = pfnWrite(hJob, piece + used, (DWORD)(cbPiece - used), &cbDone) != FALSE;
                    if (ok && (cbDone == 0 || cbDone > cbPiece - used))
                        ok = false; // a despooler that takes nothing would be fed forever
                    used += ok ? cbDone : 0;
                }
                off += cbPiece;
            }
        }
        if (!ok) {
            result.failed = true;
            result.failedStep = i;
        }
    }
    if (result.failed && options.abortOnFailure) {
        pfnAbort(hJob);
        result.aborted = true;
    } else {
        pfnEndDoc(hJob);
    }
    pfnClose(hJob);
    ClosePrinter(hPrinter);
    FreeLibrary(hMod);
    return result;
}

namespace {

// The steps of a vector, copied out one at a time.
class VectorSource : public SpoolStepSource
{
  public:
    explicit VectorSource(const std::vector<SpoolStep> &steps) : m_steps(steps) {}
    bool Next(SpoolStep *pStep) override
    {
        if (m_next >= m_steps.size())
            return false;
        *pStep = m_steps[m_next++];
        return true;
    }

  private:
    const std::vector<SpoolStep> &m_steps;
    size_t m_next = 0;
};

} // namespace

DespoolResult PlaySpooledJob(const std::string &despoolerPath, const std::string &printerName,
                             DWORD jobId, const std::vector<SpoolStep> &steps,
                             const DespoolOptions &options)
{
    VectorSource source(steps);
    return PlaySpooledJob(despoolerPath, printerName, jobId, source, options);
}

} // namespace zvplat
