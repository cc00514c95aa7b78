// FillUiData in mode 4 and FreeUiData, as every device-context creation runs
// them (document events 1 and 3), on a printer whose spooler holds 60 or 255
// forms and whose tag data holds 20 user papers. Reports the time per record
// and the heap allocations per record (every malloc, calloc, realloc and
// operator new of the process, counted here).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver_printer.h"
#include "tag_library.h"
#include "taglib.h"
#include "uidata.h"
#include "win/spooler.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

// Allocation counting: this program's own malloc family, in front of the C
// library's, so that the platform's and the driver's allocations are seen.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
namespace {
std::atomic<uint64_t> g_cAllocs{0};
}
extern "C" void *malloc(size_t cb)
{
    g_cAllocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(cb);
}
extern "C" void *calloc(size_t n, size_t cb)
{
    g_cAllocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, cb);
}
extern "C" void *realloc(void *p, size_t cb)
{
    g_cAllocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, cb);
}
#define ZV_COUNTING_ALLOCS 1
#endif

namespace {

constexpr int kUserPapers = 20;

// A machine of its own per form count, with the printer installed and the
// spooler's form database and the tag data filled.
HANDLE SetupPrinter(int cForms)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "zvbench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr)
        return NULL;
    zvplat::SetRootFolder(tmpl);
    // Forms of 0.001 mm, all inside the model's limits, none a model paper.
    std::filesystem::path db = std::filesystem::path(tmpl) / "spooler" / "forms.db";
    std::filesystem::create_directories(db.parent_path());
    {
        std::ofstream out(db, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < cForms; i++) {
            long cx = 100000 + 700L * i, cy = 150000 + 500L * i;
            out << 1 << '\t' << cx << '\t' << cy << "\t0\t0\t" << cx << '\t' << cy << "\t1\t"
                << "Bench Form " << i << '\n';
        }
    }
    zvplat::PrinterSetup setup = DriverPrinterSetup("Bench Printer");
    setup.graphicsDll = "zvres.rsc";
    if (!zvplat::InstallPrinter(setup))
        return NULL;
    HANDLE hPrinter = NULL;
    PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ALL_ACCESS};
    if (!OpenPrinterA((LPSTR) "Bench Printer", &hPrinter, &defaults))
        return NULL;
    TAGLIBRARY lib;
    if (!ZVLoadTagLibrary(hPrinter, &lib))
        return NULL;
    HANDLE hTag = NULL;
    if (lib.pfnOpenTag(&hTag, "Bench Printer", 1) == 0)
        return NULL;
    for (int i = 0; i < kUserPapers; i++) {
        std::array<BYTE, 12> rec =
            UserPaperTagRecord((SHORT)(1000 + 10 * i), (SHORT)(1500 + 10 * i), 1);
        std::string name = "User Paper " + std::to_string(i);
        lib.pfnSubInsert(hTag, rec.data(), name.c_str(), (LONG)rec.size(), TAGCAT_USERPAPER);
    }
    lib.pfnCloseTag(hTag);
    ZVFreeTagLibrary(&lib);
    return hPrinter;
}

void BM_FillUiDataMode4(benchmark::State &state)
{
    int cForms = (int)state.range(0);
    HANDLE hPrinter = SetupPrinter(cForms);
    if (hPrinter == NULL) {
        state.SkipWithError("printer setup failed");
        return;
    }
    // The first record adds the model's papers to the spooler.
    PUIDATA pFirst = FillUiData(hPrinter, NULL, UIMODE_DEVMODE, NULL);
    if (pFirst == NULL) {
        state.SkipWithError("FillUiData failed");
        return;
    }
    int cEntries = pFirst->pFormBase->cEntries;
    FreeUiData(pFirst);
#ifdef ZV_COUNTING_ALLOCS
    uint64_t cStart = g_cAllocs.load();
#endif
    for (auto _ : state) {
        PUIDATA p = FillUiData(hPrinter, NULL, UIMODE_DEVMODE, NULL);
        benchmark::DoNotOptimize(p);
        FreeUiData(p);
    }
#ifdef ZV_COUNTING_ALLOCS
    state.counters["allocs"] =
        benchmark::Counter((double)(g_cAllocs.load() - cStart), benchmark::Counter::kAvgIterations);
#endif
    state.counters["formbase"] = cEntries;
    ClosePrinter(hPrinter);
    std::error_code ec;
    std::filesystem::remove_all(zvplat::RootFolder(), ec);
}

} // namespace

BENCHMARK(BM_FillUiDataMode4)->Arg(60)->Arg(255)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
