// The print command: prints a document (the player's page description)
// through the whole Windows NT 4.0 road (or, with --road w2k, the Windows
// 2000 road: the user-mode graphics DLL drives the despooler in this
// process; with --road 9x, the Windows 95/98 road: the rendering side hands
// the job to the despool host) in a machine of its own. The engine
// stand-in plays the document into the graphics DLL and the journal module;
// the kernel output module spools the journal stream; the spooler side feeds
// it to the despooler, whose replay runs the job-control module and the page
// command generator; the VOLTRA stream that reaches the printer's port is
// copied into the output file.
//
// The machine root is kept from run to run: the printer is installed when it
// is missing, and nothing the command did not make is removed. Print commands
// on one root take turns (a lock held for the job), so each prints its own job
// whole through the printer's one spool file and port. The output appears
// under its name only when the whole job is in it.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devmode.h"
#include "modulekey.h"
#include "printui.h"
#include "settings.h"
#include "render9x.h"
#include "preview.h"
#include "print_options.h"
#include "road.h"
#include "tool_printer.h"
#include "win/engine.h"
#include "win/loader.h"
#include "win/spooler.h"
#include "zvplat/docplayer.h"
#include "zvplat/engine_session.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"
#include "zvplat/spoolside.h"
#include "win/files.h"
#include "win/spooler.h"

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
    int collate = -1;    // 0 off, 1 on, -1 = default
    int resolution = 0;  // dots per inch, 0 = default
    bool w2k = false;    // --road w2k: the Windows 2000 road
    bool w9x = false;    // --road 9x: the Windows 95/98 road
    std::string preview; // folder for the pages' pictures, "" = none

    // -O NAME=VALUE, set through the printer interface DLL's data interface;
    // --list-options lists the model's options and prints nothing.
    std::vector<ZVPrintOption> printOptions;
    bool listOptions = false;
};

int Usage()
{
    fprintf(stderr,
            "usage: zvprint [options] -o output document.zvd\n"
            "       zvprint --list-options [-m MODEL] [-r FOLDER]\n"
            "  -O NAME=VALUE    a print option by name (repeatable), e.g. -O number-up=2\n"
            "  --list-options   every print option with the values the model takes\n"
            "  -m MODEL         printer model (driver name), default \"ZV Desk 1200\"\n"
            "  -p PRINTER       printer name, default \"ZV Sample\"\n"
            "  --paper ID       paper (form id, 9 = A4)\n"
            "  --orientation portrait|landscape\n"
            "  --copies N       --collate on|off     --resolution DPI\n"
            "  --road nt4|w2k|9x  Windows NT 4.0 road (spooled, default), Windows 2000\n"
            "                   road (the user-mode graphics DLL drives the despooler) or\n"
            "                   Windows 95/98 road (the despool host despools the job files)\n"
            "  -d FOLDER        driver folder, default the build's\n"
            "  -r FOLDER        machine root (kept), default <output folder>/zvprint-root\n");
    return 2;
}

int Fail(const std::string &what)
{
    fprintf(stderr, "zvprint: %s\n", what.c_str());
    return 1;
}

// A Windows error with what it means, for the errors a print can meet.
std::string ErrorText(DWORD dwError)
{
    const char *what = dwError == ERROR_DISK_FULL       ? ": the disk is full"
                       : dwError == ERROR_WRITE_FAULT   ? ": a write failed"
                       : dwError == ERROR_ACCESS_DENIED ? ": access denied"
                                                        : "";
    return "error " + std::to_string(dwError) + what;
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

// The position of the value among the words an option takes; false for another.
bool ParseChoice(const char *s, std::initializer_list<const char *> words, int *pIndex)
{
    int i = 0;
    for (const char *w : words) {
        if (strcmp(s, w) == 0) {
            *pIndex = i;
            return true;
        }
        i++;
    }
    return false;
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
        else if (arg == "-O" && value) {
            std::string error;
            if (!ZVParsePrintOption(take(), &o->printOptions, &error)) {
                fprintf(stderr, "zvprint: %s\n", error.c_str());
                return false;
            }
        } else if (arg == "--list-options")
            o->listOptions = true;
        else if (arg == "--paper" && value) {
            if (!ParseInt(take(), 1, 32767, &o->paper))
                return false;
        } else if (arg == "--orientation" && value) {
            int i = 0;
            if (!ParseChoice(take(), {"portrait", "landscape"}, &i))
                return false;
            o->orientation = i + 1;
        } else if (arg == "--copies" && value) {
            if (!ParseInt(take(), 1, 9999, &o->copies))
                return false;
        } else if (arg == "--collate" && value) {
            if (!ParseChoice(take(), {"off", "on"}, &o->collate))
                return false;
        } else if (arg == "--resolution" && value) {
            if (!ParseInt(take(), 72, 4800, &o->resolution))
                return false;
        } else if (arg == "--road" && value) {
            int i = 0;
            if (!ParseChoice(take(), {"nt4", "w2k", "9x"}, &i))
                return false;
            o->w2k = i == 1;
            o->w9x = i == 2;
        } else if (!arg.empty() && arg[0] != '-' && o->document.empty()) {
            o->document = arg;
        } else {
            return false;
        }
    }
    return o->listOptions || (!o->output.empty() && !o->document.empty());
}

// A file's bytes, read in one go; false when it cannot be read.
bool ReadWhole(const std::string &path, std::string *pText)
{
    pText->clear();
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && st.st_size > 0)
        pText->reserve((size_t)st.st_size);
    char buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        pText->append(buf, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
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

// Print commands on one machine root take turns: the lock is held until the
// command ends (or the descriptor returned is closed), and the system drops
// it with the process. -1 when the lock cannot be taken.
int LockRoot(const std::string &root, std::string *pError)
{
    std::string path = root + "/zvprint.lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    int rc = fd < 0 ? -1 : 0;
    while (fd >= 0 && (rc = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {}
    if (rc != 0) {
        *pError = "cannot lock the machine root " + root + ": " + strerror(errno);
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd; // the descriptor stays open: it holds the lock
}

// The driver name of an installed printer; "" when it cannot be read.
std::string InstalledDriver(const std::string &printer)
{
    std::string name = zvplat::Utf8ToAnsi(printer);
    HANDLE hPrinter = NULL;
    if (!OpenPrinterA(name.data(), &hPrinter, NULL))
        return "";
    DWORD cb = 0;
    GetPrinterA(hPrinter, 2, NULL, 0, &cb);
    std::vector<BYTE> buffer(cb ? cb : 1);
    std::string driver;
    if (cb && GetPrinterA(hPrinter, 2, buffer.data(), cb, &cb)) {
        const PRINTER_INFO_2A *pInfo = (const PRINTER_INFO_2A *)buffer.data();
        driver = pInfo->pDriverName ? zvplat::AnsiToUtf8(pInfo->pDriverName) : "";
    }
    ClosePrinter(hPrinter);
    return driver;
}

// The graphics DLL of a road.
const char *GraphicsDll(const Options &o)
{
    return o.w2k ? "zvgraph7.so" : "zvgraph3.so";
}

// Whether an installed printer's graphics DLL is the named one.
bool InstalledGraphicsDll(const std::string &printer, const std::string &dll)
{
    std::string name = zvplat::Utf8ToAnsi(printer);
    HANDLE hPrinter = NULL;
    if (!OpenPrinterA(name.data(), &hPrinter, NULL))
        return false;
    DWORD cb = 0;
    GetPrinterDriverA(hPrinter, NULL, 2, NULL, 0, &cb);
    std::vector<BYTE> buffer(cb ? cb : 1);
    bool same = false;
    if (cb && GetPrinterDriverA(hPrinter, NULL, 2, buffer.data(), cb, &cb)) {
        const DRIVER_INFO_2A *pInfo = (const DRIVER_INFO_2A *)buffer.data();
        std::string path = pInfo->pDriverPath ? pInfo->pDriverPath : "";
        same = path.size() >= dll.size() &&
               strcasecmp(path.c_str() + path.size() - dll.size(), dll.c_str()) == 0;
    }
    ClosePrinter(hPrinter);
    return same;
}

// Once the spooler has made the job of the application's start document,
// the printer interface DLL hears of it as GDI tells it, with document event
// 13 and the job's id: it starts the printer's status monitor for the job
// when the model has one. Nothing here fails the print.
void DocumentStarted(const std::string &printer, DWORD dwJob)
{
    std::string name = zvplat::Utf8ToAnsi(printer);
    HANDLE hPrinter = NULL;
    PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ACCESS_USE};
    if (dwJob == 0 || !OpenPrinterA(name.data(), &hPrinter, &defaults))
        return;
    CHAR szPath[MAX_PATH] = {0};
    HMODULE hModule = ZVGetModuleName(hPrinter, MK_USERIF, szPath) ? LoadLibraryA(szPath) : NULL;
    auto pfn =
        hModule ? (PFN_DrvDocumentEvent)GetProcAddress(hModule, "DrvDocumentEvent") : nullptr;
    if (pfn != nullptr)
        pfn(hPrinter, NULL, DOCUMENTEVENT_STARTDOCPOST, sizeof dwJob, &dwJob, 0, NULL);
    if (hModule != NULL)
        FreeLibrary(hModule);
    ClosePrinter(hPrinter);
}

// Whether the machine's driver files are those of the driver folder. Files
// that are not links are taken as they are.
bool DriverFilesFrom(const std::string &driverFolder)
{
    std::error_code ec;
    fs::path link = zvplat::HostPath(std::string(ZV_DRIVER_FOLDER) + "zvdrv.ini");
    fs::path target = fs::read_symlink(link, ec);
    if (ec)
        return fs::exists(link, ec);
    return fs::equivalent(target.parent_path(), driverFolder, ec);
}

// The job's printer: the machine's own when it has one of that name with the
// job's model and driver, else installed (anew).
bool EnsurePrinter(const Options &o, std::string *pError)
{
    std::string port = zvplat::PrinterPortPath(o.printer);
    if (!port.empty()) {
        if (InstalledDriver(o.printer) == o.model && DriverFilesFrom(o.driverFolder) &&
            InstalledGraphicsDll(o.printer, GraphicsDll(o))) {
            // A kept machine runs the driver as built now, not an earlier build.
            if (!zvplat::UpdateDriverFiles(o.driverFolder)) {
                *pError = "cannot update the driver files from " + o.driverFolder + " (" +
                          ErrorText(GetLastError()) + ")";
                return false;
            }
            std::error_code ec;
            fs::create_directories(fs::path(zvplat::HostPath(port)).parent_path(), ec);
            return true;
        }
        if (!zvplat::RemovePrinter(o.printer)) {
            *pError =
                "cannot replace printer \"" + o.printer + "\" (" + ErrorText(GetLastError()) + ")";
            return false;
        }
    }
    if (!zvplat::InstallPrinter(
            ToolPrinterSetup(o.printer, o.model, o.driverFolder, GraphicsDll(o)))) {
        *pError = "cannot install printer \"" + o.printer + "\" on " + o.driverFolder + " (" +
                  ErrorText(GetLastError()) + ")";
        return false;
    }
    return true;
}

// Empties a file of the printer (its spool file, its port) for the next job.
bool Empty(const std::string &path, std::string *pError)
{
    if (path.empty())
        return true;
    if (truncate(path.c_str(), 0) == 0 || errno == ENOENT)
        return true;
    *pError = "cannot empty " + path + ": " + strerror(errno);
    return false;
}

size_t CountLines(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    size_t c = 0;
    std::string line;
    while (std::getline(in, line))
        c++;
    return c;
}

// The driver's messages of this job: those logged after the first cSeen lines.
std::string JobMessages(const std::string &log, size_t cSeen)
{
    std::error_code ec;
    if (!fs::exists(log, ec))
        return "";
    std::string all = ZVRoadDriverMessages(), out;
    size_t pos = 0;
    for (size_t i = 0; pos != std::string::npos; i++) {
        size_t next = all.find("; ", pos);
        std::string one = all.substr(pos, next == std::string::npos ? next : next - pos);
        if (i >= cSeen && !one.empty())
            out += (out.empty() ? "" : "; ") + one;
        pos = next == std::string::npos ? next : next + 2;
    }
    return out;
}

// The spooler's record of the document's job of cPages pages.
static zvplat::SpoolJobRecord JobRecord(const Options &o, int cPages)
{
    zvplat::SpoolJobRecord job;
    job.printerName = o.printer;
    job.document = o.document;
    job.totalPages = (DWORD)cPages;
    return job;
}

// The message programs the despooler starts are not waited for by it. Each
// inherits the write end of this pipe; once every one has ended, reading
// sees the end, and the messages of the job are all logged.
struct MessageWait
{
    int fd[2] = {-1, -1};
    bool Open()
    {
        if (pipe2(fd, O_CLOEXEC) != 0)
            return false;
        return fcntl(fd[1], F_SETFD, 0) == 0;
    }
    void Wait(int timeoutMs)
    {
        if (fd[1] >= 0)
            close(fd[1]);
        fd[1] = -1;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (fd[0] >= 0) {
            int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                           until - std::chrono::steady_clock::now())
                           .count();
            struct pollfd p = {fd[0], POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) == 0)
                break;
            char c;
            ssize_t n = read(fd[0], &c, 1);
            if (n == 0 || (n < 0 && errno != EINTR))
                break;
        }
    }
    ~MessageWait()
    {
        for (int f : fd)
            if (f >= 0)
                close(f);
    }
};

// Copies the printer's port file into the output, block by block, under a
// temporary name beside it that is renamed into place, so that the name holds
// a whole job or what it held before. The bytes copied go to *pcb.
bool WriteOutput(const std::string &output, const std::string &portPath, size_t *pcb,
                 std::string *pError)
{
    *pcb = 0;
    int in = open(portPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *pError = errno == ENOENT
                      ? "nothing reached the printer's port"
                      : "cannot read the printer's port " + portPath + ": " + strerror(errno);
        return false;
    }
    std::string tmp = output + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        *pError = "cannot write " + output + ": " + strerror(errno);
        close(in);
        return false;
    }
    mode_t mask = umask(0);
    umask(mask);
    int err = fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    int errIn = 0;
    std::vector<char> buf(1 << 16);
    while (err == 0 && errIn == 0) {
        ssize_t got = read(in, buf.data(), buf.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            errIn = errno;
        if (got <= 0)
            break;
        for (size_t done = 0; err == 0 && done < (size_t)got;) {
            ssize_t n = write(fd, buf.data() + done, (size_t)got - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                err = n < 0 ? errno : ENOSPC;
            else
                done += (size_t)n;
        }
        if (err == 0)
            *pcb += (size_t)got;
    }
    close(in);
    if (err == 0 && errIn == 0 && fsync(fd) != 0)
        err = errno;
    if (close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && errIn == 0 && *pcb == 0)
        errIn = -1;
    if (err == 0 && errIn == 0 && rename(tmp.c_str(), output.c_str()) != 0)
        err = errno;
    if (err != 0 || errIn != 0) {
        unlink(tmp.c_str());
        *pError = errIn == -1 ? "nothing reached the printer's port"
                  : errIn != 0
                      ? "cannot read the printer's port " + portPath + ": " + strerror(errIn)
                      : "cannot write " + output + ": " + strerror(err);
        return false;
    }
    return true;
}

// The spooled job despooled in a thread of its own while the document is
// being played into the spool file. Cancelled and ended with the command.
class OverlappedJob
{
  public:
    ~OverlappedJob()
    {
        if (m_thread.joinable()) {
            m_tail.Finish(true);
            m_thread.join();
        }
        if (m_dwJob != 0)
            zvplat::RemoveSpoolJob(m_dwJob);
    }
    // false when the job cannot be made: it is then despooled afterwards.
    bool Start(const zvplat::SpoolJobRecord &job, const std::string &spoolPath,
               const std::string &printer)
    {
        // The file the reader follows is there before the writer opens it.
        int fd = open(spoolPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0)
            close(fd);
        m_dwJob = zvplat::AddSpoolJob(job);
        if (m_dwJob == 0)
            return false;
        DocumentStarted(printer, m_dwJob);
        m_bWait = m_wait.Open();
        m_reader = std::make_unique<ZVRoadSpoolReader>(spoolPath, &m_tail);
        m_thread = std::thread([this, printer]() {
            // The spooler hands a job on once its spooling has begun: the
            // despooler starts with the job's first step written.
            m_reader->Ready();
            m_result = zvplat::PlaySpooledJob(std::string(ZV_DRIVER_FOLDER) + "zvspool4.so",
                                              printer, m_dwJob, *m_reader);
        });
        return true;
    }
    // The document is spooled whole: the despooling finishes and is waited for.
    void End()
    {
        if (!m_thread.joinable())
            return;
        m_tail.Finish(false);
        m_thread.join();
        zvplat::RemoveSpoolJob(m_dwJob);
        m_dwJob = 0;
        if (m_bWait)
            m_wait.Wait(10000);
    }
    // Whether the despooler took the whole stream as one job.
    bool Printed() const
    {
        return m_reader && !m_thread.joinable() && !m_reader->Failed() && m_result.started &&
               !m_result.failed;
    }

  private:
    DWORD m_dwJob = 0;
    ZVRoadSpoolTail m_tail;
    std::unique_ptr<ZVRoadSpoolReader> m_reader;
    zvplat::DespoolResult m_result;
    std::thread m_thread;
    MessageWait m_wait;
    bool m_bWait = false;
};

} // namespace

// The printer stream that reached the port: written to the output whole,
// summed up, and previewed when asked.
int Finish(const Options &o, const std::string &portPath, int cPages,
           std::chrono::steady_clock::time_point t0)
{
    std::string error;
    size_t cbPort = 0;
    if (!WriteOutput(o.output, portPath, &cbPort, &error))
        return Fail(error);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("zvprint: %d page%s, %zu bytes of VOLTRA in %s, %.2f s\n", cPages,
           cPages == 1 ? "" : "s", cbPort, o.output.c_str(), seconds);
    if (o.preview.empty())
        return 0;
    std::string port;
    size_t cPictures = 0;
    if (!ReadWhole(o.output, &port) ||
        !zvpreview::WritePages(reinterpret_cast<const uint8_t *>(port.data()), port.size(), {},
                               o.preview, fs::path(o.output).stem().string(), &cPictures, &error))
        return Fail("preview: " + (error.empty() ? "cannot read " + o.output : error));
    return 0;
}

// The machine a print runs on: its root folder made and locked (the lock's
// descriptor is the result, -1 with *pError on a failure), the printer
// installed when it is not, and the job's device mode for the model.
static int OpenMachine(const Options &o, std::string *pRoot, DRIVERDEVMODE *pdm,
                       std::string *pError)
{
    std::error_code ec;
    *pRoot = fs::absolute(o.root).string();
    fs::create_directories(*pRoot, ec);
    if (!fs::is_directory(*pRoot, ec)) {
        *pError = "cannot make the machine root " + *pRoot;
        return -1;
    }
    int fdLock = LockRoot(*pRoot, pError);
    if (fdLock < 0)
        return -1;
    zvplat::SetRootFolder(*pRoot);
    if (!EnsurePrinter(o, pError))
        return -1;
    memset(pdm, 0, sizeof(*pdm));
    if (!JobDevmode(o, pdm)) {
        *pError = "no model \"" + o.model + "\" in the driver's resource module";
        return -1;
    }
    return fdLock;
}

// The Windows 95/98 road. The document is played through the graphics DLL
// and the journal module into the printer's spool file, taking turns with
// the machine's other print commands (the lock is held for the printer's
// set-up and the spooling only); the journal stream, copied aside, goes to
// the rendering side's stand-in, which hands it as job files to the despool
// host (started when none runs). The host's despooler writes the printer
// stream into an output file of this job, so that print commands on one
// root despool their jobs side by side, each its own.
// Plays the document through the printer's graphics DLL, loaded as the
// engine of iEngineVersion loads it, as job dwJob. "" when it played, else
// what failed.
static std::string PlayThroughDriver(const Options &o, DRIVERDEVMODE *pdm,
                                     const std::string &baseFolder, DWORD dwJob,
                                     ULONG iEngineVersion)
{
    zvplat::EngineSession session;
    if (!session.Open(o.printer, iEngineVersion))
        return "cannot load the printer's graphics DLL (" + ErrorText(GetLastError()) + ")";
    if (!session.EnableDevice(&pdm->dm))
        return "device setup failed for model \"" + o.model + "\"";
    std::string error;
    bool ok = zvplat::PlayDocumentFile(session, o.document, baseFolder, dwJob, &error);
    session.DisableDevice();
    return ok ? std::string() : o.document + ": " + error;
}

static int PrintRoad9x(const Options &o, std::chrono::steady_clock::time_point t0)
{
    std::error_code ec;
    std::string root, error;
    DRIVERDEVMODE dm;
    int fdLock = OpenMachine(o, &root, &dm, &error);
    if (fdLock < 0)
        return Fail(error);
    std::string spoolPath = zvplat::PrinterSpoolHostPath(o.printer);
    if (!Empty(spoolPath, &error))
        return Fail(error);
    error = PlayThroughDriver(o, &dm, fs::path(o.document).parent_path().string(), 1,
                              DDI_DRIVER_VERSION_NT4);
    if (!error.empty())
        return Fail(error);
    std::string tag = std::to_string(getpid());
    std::string journal = root + "/zvprint-9x-" + tag + ".jnl";
    fs::copy_file(spoolPath, journal, fs::copy_options::overwrite_existing, ec);
    if (ec)
        return Fail("cannot copy the journal stream to " + journal + ": " + ec.message());
    std::string outputFolder = "C:\\ZVPRINT";
    std::string output = outputFolder + "\\9X" + tag + ".PRN";
    CreateDirectoryA(outputFolder.c_str(), NULL);
    std::string log = root + "/dispmsg.log";
    size_t cSeen = CountLines(log);
    close(fdLock);

    RENDER9XJOB job;
    job.printer = zvplat::Utf8ToAnsi(o.printer);
    job.document = zvplat::Utf8ToAnsi(fs::path(o.document).filename().string());
    job.output = output;
    RENDER9XRESULT result;
    BOOL bOk = ZVRender9xPrint(job, journal, &result);
    fs::remove(journal, ec);
    // The message programs the host and its despooler start are not waited
    // for: they are given a moment to log.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string messages = JobMessages(log, cSeen);
    std::string outputHost = zvplat::HostPath(output);
    if (!bOk) {
        fs::remove(outputHost, ec);
        return Fail(result.error + (messages.empty() ? "" : "; " + messages));
    }
    if (!messages.empty()) {
        fs::remove(outputHost, ec);
        return Fail(o.document + ": " + messages);
    }
    // A job that failed leaves its output file empty.
    if (fs::file_size(outputHost, ec) == 0 || ec) {
        fs::remove(outputHost, ec);
        return Fail("the job despooled nothing into its output file " + output);
    }
    int rc = Finish(o, outputHost, result.cPages, t0);
    fs::remove(outputHost, ec);
    return rc;
}

// The usage with the preview's option.
static int UsageWithPreview()
{
    int rc = Usage();
    fprintf(stderr, "  --preview DIR    also the pages as PNG pictures (100 dpi) in DIR\n");
    return rc;
}

// --list-options: the printer installed for the model on the machine, and
// the options its printer interface DLL's data interface answers.
static int ListOptions(Options &o)
{
    if (o.root.empty())
        o.root = (fs::path(o.output).parent_path() / "zvprint-root").string();
    std::string root, error, listing;
    DRIVERDEVMODE dm;
    if (OpenMachine(o, &root, &dm, &error) < 0)
        return Fail(error);
    if (!ZVListPrintOptions(o.printer, dm, &listing, &error))
        return Fail(error);
    fputs(listing.c_str(), stdout);
    return 0;
}

int main(int argc, char **argv)
{
    Options o;
    if (!ParseArgs(argc, argv, &o))
        return UsageWithPreview();
    if (o.listOptions)
        return ListOptions(o);
    auto t0 = std::chrono::steady_clock::now();
    // A file-size limit makes writes fail with their error, to be reported.
    signal(SIGXFSZ, SIG_IGN);

    // The document is read and checked before any machine is touched.
    // Checked whole here, played as it is parsed below: neither the text nor
    // the commands are kept, the file is read a block at a time.
    std::string baseFolder = fs::path(o.document).parent_path().string();
    zvplat::DocParseResult parsed = zvplat::CheckDocumentFile(o.document, baseFolder);
    if (!parsed.ok && parsed.line == 0)
        return Fail("cannot read " + o.document);
    if (!parsed.ok)
        return Fail(o.document + ":" + std::to_string(parsed.line) + ": " + parsed.message);
    if (o.root.empty())
        o.root = (fs::path(o.output).parent_path() / "zvprint-root").string();
    if (o.w9x)
        return PrintRoad9x(o, t0);

    // The machine: kept from run to run, one job on it at a time.
    std::error_code ec;
    std::string root, error;
    DRIVERDEVMODE dm;
    if (OpenMachine(o, &root, &dm, &error) < 0)
        return Fail(error);
    if (!ZVApplyPrintOptions(o.printer, o.printOptions, &dm, &error))
        return Fail(error);
    // The printer's spool file and port hold this job only.
    std::string spoolPath = zvplat::PrinterSpoolHostPath(o.printer);
    std::string portPath = zvplat::HostPath(zvplat::PrinterPortPath(o.printer));
    if (!Empty(spoolPath, &error) || !Empty(portPath, &error))
        return Fail(error);
    std::string log = root + "/dispmsg.log";
    size_t cSeen = CountLines(log);

    if (o.w2k) {
        // The Windows 2000 road: the job is the spooler's from the start; the
        // graphics DLL hands the journal stream to the despooler in this
        // process, whose replay writes the printer stream.
        zvplat::SpoolJobRecord job = JobRecord(o, parsed.pages);
        DWORD dwJob = zvplat::AddSpoolJob(job);
        if (dwJob == 0)
            return Fail("the spooler refused the job (" + ErrorText(GetLastError()) + ")");
        // Before the wait for the despooler's message programs opens: the
        // status monitor started here is no message program to wait for.
        DocumentStarted(o.printer, dwJob);
        MessageWait wait;
        bool bWait = wait.Open();
        error = PlayThroughDriver(o, &dm, baseFolder, dwJob, DDI_DRIVER_VERSION_NT5);
        bool ok = error.empty();
        zvplat::RemoveSpoolJob(dwJob);
        if (bWait)
            wait.Wait(10000);
        std::string messages = JobMessages(log, cSeen);
        if (!ok)
            return Fail(error + (messages.empty() ? "" : "; " + messages));
        if (!messages.empty())
            return Fail(o.document + ": " + messages);
        return Finish(o, portPath, (int)job.totalPages, t0);
    }

    // 1. The document through the graphics DLL and the journal module into
    // the spool file, and at the same time the spooled job into the
    // despooler, page by page as it is written (as the spooler hands a job
    // on while it is being spooled); its replay writes the printer stream.
    // The job record needs the job's pages before the stream is whole: the
    // document's count is taken, and when the spooled stream turns out to be
    // other than one job of that many pages, it is despooled again below.
    OverlappedJob overlap;
    {
        overlap.Start(JobRecord(o, parsed.pages), spoolPath, o.printer);
        error = PlayThroughDriver(o, &dm, baseFolder, 1, DDI_DRIVER_VERSION_NT4);
        if (!error.empty())
            return Fail(error);
        overlap.End();
    }

    // 2. The spool file checked and cut into jobs (one per document) in one
    // pass. Unless the overlapped despooling printed it whole, each job is
    // read from it page by page into the despooler.
    std::vector<ZVRoadJobSpan> jobs;
    int cPages = 0;
    ZVRoadScan scan = ZVRoadScanSpoolFile(spoolPath, &jobs, isatty(STDERR_FILENO));
    if (scan == ZVROAD_SCAN_EMPTY)
        return Fail("nothing was spooled for printer \"" + o.printer + "\"");
    if (scan != ZVROAD_SCAN_OK)
        return Fail("the spooled journal stream is malformed");
    if (overlap.Printed() && jobs.size() == 1 && jobs[0].cPages == parsed.pages) {
        std::string messages = JobMessages(log, cSeen);
        if (!messages.empty())
            return Fail(o.document + ": " + messages);
        return Finish(o, portPath, jobs[0].cPages, t0);
    }
    // Despooled again from the start: what the first pass wrote and raised is not this job's.
    cSeen = CountLines(log);
    if (!Empty(portPath, &error))
        return Fail(error);
    std::string messages;
    for (const ZVRoadJobSpan &spooled : jobs) {
        DWORD dwJob = zvplat::AddSpoolJob(JobRecord(o, spooled.cPages));
        if (dwJob == 0)
            return Fail("the spooler refused the job (" + ErrorText(GetLastError()) + ")");
        MessageWait wait;
        bool bWait = wait.Open();
        ZVRoadSpoolReader steps(spoolPath, spooled);
        zvplat::DespoolResult result = zvplat::PlaySpooledJob(
            std::string(ZV_DRIVER_FOLDER) + "zvspool4.so", o.printer, dwJob, steps);
        DWORD dwError = GetLastError();
        zvplat::RemoveSpoolJob(dwJob);
        if (bWait)
            wait.Wait(10000);
        messages = JobMessages(log, cSeen);
        if (steps.Failed())
            return Fail("the spool file could not be read again at step " +
                        std::to_string(result.failedStep));
        if (!result.started || result.failed)
            return Fail("despooling failed at step " + std::to_string(result.failedStep) + " (" +
                        ErrorText(dwError) + ")" + (messages.empty() ? "" : "; " + messages));
        if (!messages.empty())
            break;
        cPages += spooled.cPages;
    }
    if (!messages.empty())
        return Fail(o.document + ": " + messages);

    // 3. The printer stream.
    return Finish(o, portPath, cPages, t0);
}
