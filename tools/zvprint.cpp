// The print command: installs a printer on the built driver folder in a
// machine of its own, drives the graphics DLL as the graphics engine would for
// a document, and copies what reached the printer's port into a file.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "win/engine.h"
#include "zvplat/engine_session.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace fs = std::filesystem;

namespace {

const char kPrinter[] = "ZV Sample";

int Usage()
{
    fprintf(stderr, "usage: zvprint [-d driver-folder] [-r machine-root] -o output\n");
    return 2;
}

int Fail(const char *what)
{
    fprintf(stderr, "zvprint: %s (error %u)\n", what, (unsigned)GetLastError());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    std::string driverFolder = ZV_DRIVER_DIR;
    std::string root;
    std::string output;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if ((arg == "-d" || arg == "-r" || arg == "-o") && i + 1 < argc) {
            std::string value = argv[++i];
            (arg == "-d" ? driverFolder : arg == "-r" ? root : output) = value;
        } else {
            return Usage();
        }
    }
    if (output.empty())
        return Usage();
    if (root.empty())
        root = (fs::path(output).parent_path() / "zvprint-root").string();

    // A fresh machine each run, so the port holds this document only.
    std::error_code ec;
    fs::remove_all(root, ec);
    zvplat::SetRootFolder(fs::absolute(root).string());
    zvplat::PrinterSetup setup;
    setup.printerName = kPrinter;
    setup.driverName = "ZV Sample";
    setup.driverHostFolder = driverFolder;
    setup.dataFile = "zvdrv.ini";
    setup.graphicsDll = "zvgraph3.so";
    if (!zvplat::InstallPrinter(setup))
        return Fail("cannot install the printer");

    zvplat::EngineSession session;
    if (!session.Open(kPrinter))
        return Fail("cannot load the printer's graphics DLL");
    if (!session.EnableDevice(nullptr))
        return Fail("device setup failed");

    // One page with two rectangles.
    SURFOBJ *pso = session.Surface();
    RECTL rcl1 = {100, 100, 600, 300};
    RECTL rcl2 = {100, 400, 600, 450};
    auto pfnBitBlt = session.Fn<PFN_DrvBitBlt>(INDEX_DrvBitBlt);
    bool ok = session.StartDoc(u"sample", 1) && session.StartPage() &&
              pfnBitBlt(pso, nullptr, nullptr, nullptr, nullptr, &rcl1, nullptr, nullptr, nullptr, nullptr, 0xF0F0) &&
              pfnBitBlt(pso, nullptr, nullptr, nullptr, nullptr, &rcl2, nullptr, nullptr, nullptr, nullptr, 0xF0F0) &&
              session.SendPage() && session.EndDoc();
    session.DisableDevice();
    if (!ok)
        return Fail("printing the document failed");

    fs::copy_file(zvplat::HostPath(zvplat::PrinterPortPath(kPrinter)), output, fs::copy_options::overwrite_existing,
                  ec);
    if (ec) {
        fprintf(stderr, "zvprint: cannot write %s: %s\n", output.c_str(), ec.message().c_str());
        return 1;
    }
    printf("zvprint: printer stream written to %s\n", output.c_str());
    return 0;
}
