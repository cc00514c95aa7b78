// The print command: prints a document (the player's page description)
// through the whole Windows NT 4.0 road in a machine of its own. The engine
// stand-in plays the document into the graphics DLL and the journal module;
// the kernel output module spools the journal stream; the spooler side feeds
// it to the despooler, whose replay runs the job-control module and the page
// command generator; the VOLTRA stream that reaches the printer's port is
// copied into the output file.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "include/devmode.h"
#include "include/settings.h"
#include "tools/preview/preview.h"
#include "tools/road/road.h"
#include "win/engine.h"
#include "zvplat/docplayer.h"
#include "zvplat/engine_session.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"
#include "zvplat/spoolside.h"

namespace fs = std::filesystem;

namespace {

struct Options
{
    std::string driverFolder = ZV_DRIVER_DIR;
    std::string root;
    std::string output;
    std::string document;
    std::string printer = "ZV Sample";
    std::string model = "ZV Desk 1200";
    int paper = 0;       // form id, 0 = the model's default
    int orientation = 0; // 1 portrait, 2 landscape, 0 = default
    int copies = 0;
    int collate = -1;   // 0 off, 1 on, -1 = default
    int resolution = 0; // dots per inch, 0 = default

    std::string preview; // folder for the pages' pictures, "" = none
};

int Usage()
{
    fprintf(stderr, "usage: zvprint [options] -o output document.zvd\n"
                    "  -m MODEL         printer model (driver name), default \"ZV Desk 1200\"\n"
                    "  -p PRINTER       printer name, default \"ZV Sample\"\n"
                    "  --paper ID       paper (form id, 9 = A4)\n"
                    "  --orientation portrait|landscape\n"
                    "  --copies N       --collate on|off     --resolution DPI\n"
                    "  -d FOLDER        driver folder, default the build's\n"
                    "  -r FOLDER        machine root, default <output folder>/zvprint-root\n");
    return 2;
}

int Fail(const std::string &what)
{
    fprintf(stderr, "zvprint: %s\n", what.c_str());
    return 1;
}

bool ParseInt(const char *s, int lo, int hi, int *out)
{
    char *end = nullptr;
    long v = strtol(s, &end, 10);
    if (end == s || *end != '\0' || v < lo || v > hi)
        return false;
    *out = (int)v;
    return true;
}

bool ParseArgs(int argc, char **argv, Options *o)
{
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto take = [&]() {
            i++;
            return value;
        };
        if (arg == "-d" && value)
            o->driverFolder = take();
        else if (arg == "-r" && value)
            o->root = take();
        else if (arg == "-o" && value)
            o->output = take();
        else if (arg == "-m" && value)
            o->model = take();
        else if (arg == "-p" && value)
            o->printer = take();
        else if (arg == "--preview" && value)
            o->preview = take();
        else if (arg == "--paper" && value) {
            if (!ParseInt(take(), 1, 32767, &o->paper))
                return false;
        } else if (arg == "--orientation" && value) {
            std::string v = take();
            if (v != "portrait" && v != "landscape")
                return false;
            o->orientation = v == "portrait" ? 1 : 2;
        } else if (arg == "--copies" && value) {
            if (!ParseInt(take(), 1, 9999, &o->copies))
                return false;
        } else if (arg == "--collate" && value) {
            std::string v = take();
            if (v != "on" && v != "off")
                return false;
            o->collate = v == "on";
        } else if (arg == "--resolution" && value) {
            if (!ParseInt(take(), 72, 4800, &o->resolution))
                return false;
        } else if (!arg.empty() && arg[0] != '-' && o->document.empty()) {
            o->document = arg;
        } else {
            return false;
        }
    }
    return !o->output.empty() && !o->document.empty();
}

std::string ReadWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The model's default device mode with the options applied; the driver
// validates it, so an option the model cannot print is repaired.
bool JobDevmode(const Options &o, DRIVERDEVMODE *pdm)
{
    std::string dataFile = std::string(ZV_DRIVER_FOLDER) + "zvdrv.ini";
    HANDLE hRes = ZVLoadResDLL(dataFile.c_str());
    if (hRes == NULL)
        return false;
    int iModel = ZVGetPrinterID(hRes, o.model.c_str());
    bool ok = iModel > 0 && ZVGetDefDevmode(hRes, iModel, pdm);
    ZVFreeResDLL(hRes);
    if (!ok)
        return false;
    if (o.paper)
        pdm->dm.dmPaperSize = (SHORT)o.paper;
    if (o.orientation)
        pdm->dm.dmOrientation = (SHORT)o.orientation;
    if (o.copies)
        pdm->dm.dmCopies = (SHORT)o.copies;
    if (o.collate >= 0)
        pdm->dm.dmCollate = (SHORT)o.collate;
    if (o.resolution)
        pdm->ex.sResX = pdm->ex.sResY = (SHORT)o.resolution;
    return true;
}

} // namespace

// The usage with the preview's option.
static int UsageWithPreview()
{
    int rc = Usage();
    fprintf(stderr, "  --preview DIR    also the pages as PNG pictures (100 dpi) in DIR\n");
    return rc;
}

int main(int argc, char **argv)
{
    Options o;
    if (!ParseArgs(argc, argv, &o))
        return UsageWithPreview();
    auto t0 = std::chrono::steady_clock::now();

    // The document is read and checked before any machine is touched.
    std::ifstream in(o.document, std::ios::binary);
    if (!in)
        return Fail("cannot read " + o.document);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    zvplat::DocParseResult parsed =
        zvplat::ParseDocument(text, fs::path(o.document).parent_path().string());
    if (!parsed.ok)
        return Fail(o.document + ":" + std::to_string(parsed.line) + ": " + parsed.message);
    if (o.root.empty())
        o.root = (fs::path(o.output).parent_path() / "zvprint-root").string();

    // A fresh machine each run, so port and spool hold this document only.
    std::error_code ec;
    fs::remove_all(o.root, ec);
    zvplat::SetRootFolder(fs::absolute(o.root).string());
    zvplat::PrinterSetup setup;
    setup.printerName = o.printer;
    setup.driverName = o.model;
    setup.driverHostFolder = o.driverFolder;
    setup.dataFile = "zvdrv.ini";
    setup.graphicsDll = "zvgraph3.so";
    if (!zvplat::InstallPrinter(setup))
        return Fail("cannot install printer \"" + o.printer + "\" on " + o.driverFolder +
                    " (error " + std::to_string(GetLastError()) + ")");
    DRIVERDEVMODE dm;
    memset(&dm, 0, sizeof(dm));
    if (!JobDevmode(o, &dm))
        return Fail("no model \"" + o.model + "\" in the driver's resource module");

    // 1. The document through the graphics DLL and the journal module into the spool file.
    {
        zvplat::EngineSession session;
        if (!session.Open(o.printer))
            return Fail("cannot load the printer's graphics DLL (error " +
                        std::to_string(GetLastError()) + ")");
        if (!session.EnableDevice(&dm.dm))
            return Fail("device setup failed for model \"" + o.model + "\"");
        std::string error;
        bool ok = zvplat::PlayDocument(session, parsed.commands, 1, &error);
        session.DisableDevice();
        if (!ok)
            return Fail(o.document + ": " + error);
    }

    // 2. Each spooled job (one per document) into the despooler; its replay
    // writes the printer stream.
    std::vector<ZVRoadJob> jobs;
    int cPages = 0;
    std::string spool = ReadWhole(zvplat::PrinterSpoolHostPath(o.printer));
    if (spool.empty() || !ZVRoadSpoolJobs(spool, &jobs, isatty(STDERR_FILENO)))
        return Fail("the spooled journal stream is malformed");
    for (const ZVRoadJob &spooled : jobs) {
        zvplat::SpoolJobRecord job;
        job.printerName = o.printer;
        job.document = o.document;
        job.totalPages = (DWORD)spooled.cPages;
        DWORD dwJob = zvplat::AddSpoolJob(job);
        if (dwJob == 0)
            return Fail("the spooler refused the job");
        zvplat::DespoolResult result = zvplat::PlaySpooledJob(
            std::string(ZV_DRIVER_FOLDER) + "zvspool4.so", o.printer, dwJob, spooled.steps);
        zvplat::RemoveSpoolJob(dwJob);
        if (!result.started || result.failed)
            return Fail("despooling failed at step " + std::to_string(result.failedStep));
        cPages += spooled.cPages;
    }
    std::string messages = ZVRoadDriverMessages();
    if (!messages.empty())
        return Fail(o.document + ": " + messages);

    // 3. The printer stream.
    std::string port = ReadWhole(zvplat::HostPath(zvplat::PrinterPortPath(o.printer)));
    if (port.empty())
        return Fail("nothing reached the printer's port");
    std::ofstream out(o.output, std::ios::binary | std::ios::trunc);
    out.write(port.data(), (std::streamsize)port.size());
    if (!out)
        return Fail("cannot write " + o.output);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("zvprint: %d page%s, %zu bytes of VOLTRA in %s, %.2f s\n", cPages,
           cPages == 1 ? "" : "s", port.size(), o.output.c_str(), seconds);
    // The pages as pictures, from the stream as written.
    size_t cPictures = 0;
    std::string previewError;
    if (!o.preview.empty() &&
        !zvpreview::WritePages(reinterpret_cast<const uint8_t *>(port.data()), port.size(), {},
                               o.preview, fs::path(o.output).stem().string(), &cPictures,
                               &previewError))
        return Fail("preview: " + previewError);
    return 0;
}
