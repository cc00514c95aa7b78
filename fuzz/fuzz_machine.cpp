// The fuzz targets' machine: made once, on the driver folder the build assembled.
#include "fuzz_machine.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "driver_printer.h"
#include "win/files.h"
#include "win/spooler.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace fs = std::filesystem;

namespace zvfuzz {

namespace {

std::string s_root;

void RemoveRoot()
{
    std::error_code ec;
    fs::remove_all(s_root, ec);
}

} // namespace

void Machine()
{
    if (!s_root.empty())
        return;
    std::string pattern = (fs::temp_directory_path() / "zvfuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        perror("zvfuzz: mkdtemp");
        abort();
    }
    s_root = pattern;
    atexit(RemoveRoot);
    zvplat::SetRootFolder(s_root);
    if (!InstallDriverPrinter(FUZZ_PRINTER, FUZZ_MODEL)) {
        fprintf(stderr, "zvfuzz: cannot install a printer on %s\n", ZV_DRIVER_DIR);
        abort();
    }
    // libFuzzer keeps the coverage counters of every module it has seen; a
    // module unloaded by FreeLibrary would take them with it. The driver's
    // modules are loaded from the machine's own copies, and each copy is held
    // loaded for the life of the process instead.
    for (const auto &entry : fs::directory_iterator(ZV_DRIVER_DIR))
        if (entry.path().extension() == ".so") {
            std::string copy =
                zvplat::HostPath(std::string(ZV_DRIVER_FOLDER) + entry.path().filename().string());
            dlopen(copy.c_str(), RTLD_NOW | RTLD_NODELETE);
        }
}

void WriteHostFile(const std::string &hostPath, const uint8_t *p, size_t n)
{
    std::error_code ec;
    fs::remove(hostPath, ec); // never write through a link into the driver folder
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(p), (std::streamsize)n);
}

void WriteFuzzFile(const char *pszFile, const uint8_t *p, size_t n)
{
    static const bool s_folder = CreateDirectoryA("C:\\FUZZ", NULL);
    (void)s_folder;
    WriteHostFile(zvplat::HostPath(pszFile), p, n);
}

HANDLE Printer()
{
    static HANDLE s_hPrinter = [] {
        HANDLE h = NULL;
        PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ALL_ACCESS};
        OpenPrinterA((LPSTR)FUZZ_PRINTER, &h, &defaults);
        return h;
    }();
    return s_hPrinter;
}

std::string DataFile()
{
    return std::string(ZV_DRIVER_FOLDER) + "zvdrv.ini";
}

zvplat::DespoolResult PlayJob(const std::vector<zvplat::SpoolStep> &steps, size_t chunk)
{
    zvplat::SpoolJobRecord job;
    job.printerName = FUZZ_PRINTER;
    job.document = "fuzz";
    DWORD dwJob = zvplat::AddSpoolJob(job);
    zvplat::DespoolOptions options;
    options.chunkSize = chunk < 1 ? 1 : chunk;
    zvplat::DespoolResult result = zvplat::PlaySpooledJob(
        std::string(ZV_DRIVER_FOLDER) + "zvspool4.so", FUZZ_PRINTER, dwJob, steps, options);
    zvplat::RemoveSpoolJob(dwJob);
    // The port collects every job's output: start each input on an empty one.
    std::string port = zvplat::HostPath(zvplat::PrinterPortPath(FUZZ_PRINTER));
    std::error_code ec;
    if (getenv("ZVFUZZ_VERBOSE") != nullptr) // what became of the job, for corpus work
        fprintf(stderr, "zvfuzz: job %s%s at step %zu of %zu, %zu writes, %ju bytes out\n",
                result.started ? "started" : "not started", result.failed ? ", failed" : "",
                result.failedStep, steps.size(), result.writeCalls,
                (uintmax_t)fs::file_size(port, ec));
    fs::remove(port, ec);
    return result;
}

} // namespace zvfuzz
