// The print command: installs a printer on the built driver folder in a
// machine of its own, plays a document file through the graphics DLL as the
// graphics engine would for an application's drawing, and copies what
// reached the printer's port into a file.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "win/engine.h"
#include "zvplat/docplayer.h"
#include "zvplat/engine_session.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace fs = std::filesystem;

namespace {

const char kPrinter[] = "ZV Sample";

int Usage()
{
    fprintf(stderr, "usage: zvprint [-d driver-folder] [-r machine-root] -o output document\n");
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
    std::string document;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if ((arg == "-d" || arg == "-r" || arg == "-o") && i + 1 < argc) {
            std::string value = argv[++i];
            (arg == "-d" ? driverFolder : arg == "-r" ? root : output) = value;
        } else if (!arg.empty() && arg[0] != '-' && document.empty()) {
            document = arg;
        } else {
            return Usage();
        }
    }
    if (output.empty() || document.empty())
        return Usage();

    // The document is read and checked before any machine is touched.
    std::ifstream in(document, std::ios::binary);
    if (!in) {
        fprintf(stderr, "zvprint: cannot read %s\n", document.c_str());
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    zvplat::DocParseResult parsed = zvplat::ParseDocument(text);
    if (!parsed.ok) {
        fprintf(stderr, "zvprint: %s:%d: %s\n", document.c_str(), parsed.line, parsed.message.c_str());
        return 1;
    }
    if (root.empty())
        root = (fs::path(output).parent_path() / "zvprint-root").string();

    // A fresh machine each run, so the port holds this document only.
    std::error_code ec;
    fs::remove_all(root, ec);
    zvplat::SetRootFolder(fs::absolute(root).string());
    zvplat::PrinterSetup setup;
    setup.printerName = kPrinter;
    setup.driverName = "ZV Desk 1200"; // a model of the resource module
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

    std::string error;
    bool ok = zvplat::PlayDocument(session, parsed.commands, 1, &error);
    session.DisableDevice();
    if (!ok) {
        fprintf(stderr, "zvprint: %s: %s\n", document.c_str(), error.c_str());
        return 1;
    }

    fs::copy_file(zvplat::HostPath(zvplat::PrinterPortPath(kPrinter)), output, fs::copy_options::overwrite_existing,
                  ec);
    if (ec) {
        fprintf(stderr, "zvprint: cannot write %s: %s\n", output.c_str(), ec.message().c_str());
        return 1;
    }
    printf("zvprint: printer stream written to %s\n", output.c_str());
    return 0;
}
