// ZVMergeDevmode and ZVValidateDevMode as a device-context creation runs
// them: an application's device mode merged (public members only) into the
// model default, then validated against the model, its options and forms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "driver_printer.h"
#include "settings.h"
#include "zvplat/engine.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace {

// Holds what one model's runs reuse: the open printer, the loaded resources, and the default
// device mode and property that each iteration copies. Nothing here is released, so the pointers
// stay usable for the life of the process.
struct Model
{
    HANDLE hPrinter = NULL;
    HDEV hdev = NULL;
    HANDLE hRes = NULL;
    PMODELINFO pmi = NULL;
    PAPERTABLE *pTable = NULL;
    PFORMBASE pfb = NULL;
    DRIVERDEVMODE dmDefault{};
    DEVICEPROPERTY dp{};
};

// One printer per model on a machine of its own, set up once.
bool SetupModel(const char *pszModel, Model *m)
{
    // The first call makes the folder and sets it as the root; later models install their printers
    // under the same one. mkdtemp overwrites the XXXXXX in place, hence the writable string.
    static std::string s_root;
    if (s_root.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zvbench-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr)
            return false;
        s_root = tmpl;
        zvplat::SetRootFolder(s_root);
    }
    std::string printer = std::string("Bench ") + pszModel;
    zvplat::PrinterSetup setup = DriverPrinterSetup(printer, pszModel);
    setup.graphicsDll = "zvres.rsc";
    if (!zvplat::InstallPrinter(setup))
        return false;
    PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ALL_ACCESS};
    if (!OpenPrinterA(printer.data(), &m->hPrinter, &defaults))
        return false;
#ifdef ZV_KERNEL_MODE
    zvplat::EngineDeviceSetup dev;
    dev.dataFile = zvplat::Utf8ToUtf16(ZV_DRIVER_FOLDER "zvdrv.ini");
    dev.driverName = zvplat::Utf8ToUtf16(pszModel);
    dev.printerName = zvplat::Utf8ToUtf16(printer);
    dev.hPrinter = m->hPrinter;
    m->hdev = zvplat::CreateEngineDevice(dev);
    // This build loads the resources through the device, so the device has to be created first;
    // the other build needs only the printer handle.
    m->hRes = ZVLoadResDLL(m->hdev);
#else
    m->hRes = ZVLoadResDLL(m->hPrinter);
#endif
    // The model's number doubles as the ID of its RES_MODELINFO resource, so a result of 0 or less
    // ends the setup before any lookup.
    int iModel = ZVGetPrinterID(m->hRes, pszModel);
    if (iModel <= 0)
        return false;
    m->pmi = (PMODELINFO)ZVGetResource(m->hRes, (WORD)iModel, RES_MODELINFO);
    m->pTable = (PAPERTABLE *)ZVGetResource(m->hRes, RESID_PAPERTABLE, RES_PAPERTABLE);
    m->pfb = ZVGetFormBase(m->hRes, m->hPrinter, m->pmi);
    // The chain stops at the first failure: the defaults are fetched only when all three pointers
    // were found.
    return m->pmi && m->pTable && m->pfb && ZVGetDefDevmode(m->hRes, iModel, &m->dmDefault) &&
           ZVGetDefProperty(m->hRes, &m->dp, iModel);
}

void BM_MergeAndValidate(benchmark::State &state, const char *pszModel)
{
    // Static, because the library may call this function several times while it settles the
    // iteration count; the setup then isn't repeated.
    static Model s_models[3];
    Model *m = &s_models[state.range(0)];
    if (m->pmi == NULL && !SetupModel(pszModel, m)) {
        state.SkipWithError("model setup failed");
        return;
    }
    // An application's device mode: public part only, some members set.
    DEVMODEW dmApp;
    memset(&dmApp, 0, sizeof dmApp);
    dmApp.dmSpecVersion = DM_SPECVERSION;
    dmApp.dmDriverVersion = ZV_DRIVER_VERSION;
    // Covers the public structure alone; dmDriverExtra stays 0 from the memset, so no private part
    // is announced.
    dmApp.dmSize = sizeof dmApp;
    dmApp.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLOR | DM_DUPLEX;
    dmApp.dmOrientation = DMORIENT_LANDSCAPE;
    dmApp.dmPaperSize = 1;
    dmApp.dmCopies = 3;
    dmApp.dmColor = DMCOLOR_COLOR;
    dmApp.dmDuplex = DMDUP_VERTICAL;
    for (auto _ : state) {
        // Fresh copies keep an iteration from starting with the merged result of the one before.
        // Their cost is part of the measured time.
        DRIVERDEVMODE dm = m->dmDefault;
        DEVICEPROPERTY dp = m->dp;
        ZVMergeDevmode(&dm, &dmApp, TRUE);
        ZVValidateDevMode(m->hRes, m->pmi, &dm, &dp, m->hPrinter, m->pfb, m->pTable);
        benchmark::DoNotOptimize(dm);
    }
}

} // namespace

// The argument is the model's slot in s_models, so it must be unique and below 3; a shared slot
// would measure the model set up first.
BENCHMARK_CAPTURE(BM_MergeAndValidate, Desk1200, "ZV Desk 1200")->Arg(0);
BENCHMARK_CAPTURE(BM_MergeAndValidate, Office5500C, "ZV Office 5500C")->Arg(1);
BENCHMARK_CAPTURE(BM_MergeAndValidate, Desk1200J, "ZV Desk 1200J")->Arg(2);

BENCHMARK_MAIN();
