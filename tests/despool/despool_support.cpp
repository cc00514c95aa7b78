// Building spooled jobs and reading the stand-ins' records.
#include "despool_support.h"

#include <chrono>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "driver_printer.h"
#include "modelinfo.h"
#include "pageheader.h"
#include "res_writer.h"
#include "resource_types.h"
#include "win/files.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace fs = std::filesystem;

// Turns hand-written job descriptions into lists of spool steps, plays them through the despooler
// and reads back what the run left on disk. The builder calls append to one step list and return
// the stream, so a job is written as a chain in the order it will be played. The fixture's SetUp
// has to run before any job is played: it installs the printer and writes the resource module and
// the data file. Settings blocks carry the path of that data file, which ties a job to the module
// names written there. Results come from log files under m_root, the port's file and the temporary
// folder.
std::string JobStream::s_dataFile = std::string(ZV_DRIVER_FOLDER) + "zvdsp.ini";

JOBSETTINGS JobStream::DefaultSettings()
{
    JOBSETTINGS js;
    // Fields not set below stay zero, and an edit callback starts from that state.
    memset(&js, 0, sizeof js);
    js.wModelId = TEST_MODEL;
    js.dwSurfaceWidth = 4800;
    js.dwSurfaceLength = 6800;
    js.dwPrintableWidth = 4700;
    js.dwPrintableLength = 6700;
    js.dwGlyphCache = 2000;
    js.wOrientation = 1;
    js.wPaper = 9;
    js.sCopies = 1;
    js.wSource = 1;
    js.wColor = 1;
    strcpy(js.szDataFile, s_dataFile.c_str());
    strcpy(js.szDocument, "Report");
    strcpy(js.szPrinter, TEST_PRINTER);
    js.ex.wPrivSize = 672;
    js.ex.sImageMode = 1;
    js.ex.sResX = 600;
    js.ex.sResY = 600;
    js.ex.sOutputTray = 1;
    return js;
}

std::vector<BYTE> SettingsFileBytes(const std::function<void(JOBSETTINGS &)> &edit)
{
    JOBSETTINGS js = JobStream::DefaultSettings();
    if (edit)
        edit(js);
    // The signature slot is left zero; the Windows 95/98 test finds ZV_FILE_SIGNATURE there after
    // handing the file to DrvSplSetDevmode.
    std::vector<BYTE> bytes(ZV_SIGNATURE_SIZE + sizeof js, 0);
    memcpy(bytes.data() + ZV_SIGNATURE_SIZE, &js, sizeof js);
    return bytes;
}

std::vector<BYTE> PageFileBytes(const std::vector<BYTE> &data)
{
    std::vector<BYTE> bytes(PAGEHEADER_SIZE, 0);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

JobStream &JobStream::Settings(BYTE bType, const std::function<void(JOBSETTINGS &)> &edit)
{
    STARTDOCRECORD rec;
    // The record is spooled as raw bytes, so fields of the head other than bType must have a fixed
    // value.
    memset(&rec, 0, sizeof rec);
    rec.head.bType = bType;
    rec.js = DefaultSettings();
    if (edit)
        edit(rec.js);
    const BYTE *pb = (const BYTE *)&rec;
    return Raw(zvplat::SpoolStep::Write, std::vector<BYTE>(pb, pb + sizeof rec));
}

JobStream &JobStream::Page(const std::vector<BYTE> &data)
{
    Raw(zvplat::SpoolStep::StartPage);
    Raw(zvplat::SpoolStep::Write, data);
    return Raw(zvplat::SpoolStep::EndPage);
}

JobStream &JobStream::PassThroughPage(const std::vector<BYTE> &raw, const std::vector<BYTE> &after)
{
    PASSTHROUGHMARKER m;
    memset(&m, 0, sizeof m);
    m.bType = JNL_PASSTHROUGH;
    // The length covers raw only. With 10 bytes in raw and 4 in after, it says 10 while the write
    // below carries 14, so the last 4 lie beyond the declared data.
    m.dwLength = (DWORD)raw.size();
    memcpy(m.szMaker, PASSTHROUGH_MAKER, sizeof PASSTHROUGH_MAKER);
    const BYTE *pb = (const BYTE *)&m;
    Raw(zvplat::SpoolStep::StartPage);
    Raw(zvplat::SpoolStep::Write, std::vector<BYTE>(pb, pb + sizeof m));
    std::vector<BYTE> all = raw;
    all.insert(all.end(), after.begin(), after.end());
    if (!all.empty())
        Raw(zvplat::SpoolStep::Write, all);
    return Raw(zvplat::SpoolStep::EndPage);
}

// Steps are stored as given, with no check of their order, so a test can also build a sequence
// that Page would not produce.
JobStream &JobStream::Raw(zvplat::SpoolStep::Kind kind, const std::vector<BYTE> &bytes)
{
    zvplat::SpoolStep step;
    step.kind = kind;
    step.bytes = bytes;
    m_steps.push_back(step);
    return *this;
}

JobStream &JobStream::Pause(DWORD ms)
{
    zvplat::SpoolStep step;
    step.kind = zvplat::SpoolStep::Pause;
    step.pauseMs = ms;
    m_steps.push_back(step);
    return *this;
}

std::vector<BYTE> PageData(int iPage, size_t cb)
{
    // cb must be at least 1, because the first byte is set whatever the size.
    std::vector<BYTE> data(cb);
    // The sum stays between 0x30 and 0xF7, so the cast loses nothing. For page 1, byte 1 is 0x30 +
    // (7 + 13) % 200 = 0x44; on page 2 the same byte is 0x4B, which tells pages apart.
    for (size_t i = 0; i < cb; i++)
        data[i] = (BYTE)(0x30 + (iPage * 7 + i * 13) % 200);
    data[0] = 0x21; // some journal record type byte, never 23
    return data;
}

std::vector<BYTE> Bytes(const std::string &s)
{
    return std::vector<BYTE>(s.begin(), s.end());
}

void DespoolTest::SetUp()
{
    ZvPlatformTest::SetUp();
    zvplat::PrinterSetup setup = DriverPrinterSetup(TEST_PRINTER, "ZV Sample");
    setup.graphicsDll = "zvspool4.so";
    setup.port = m_port;
    ASSERT_TRUE(zvplat::InstallPrinter(setup)) << GetLastError();
    CreateDirectoryA("C:\\PORTS", NULL);

    // The resource module: a model record the generator and forms read.
    zvres::ContainerWriter writer;
    // Only the model id and the two base resolutions are filled in; 600 matches sResX and sResY in
    // DefaultSettings.
    std::vector<uint8_t> model(MI_HEAD_SIZE, 0);
    WORD w = TEST_MODEL;
    memcpy(model.data() + MI_MODELID, &w, 2);
    w = 600;
    memcpy(model.data() + MI_BASERES_X, &w, 2);
    memcpy(model.data() + MI_BASERES_Y, &w, 2);
    writer.AddRaw(RES_MODELINFO, TEST_MODEL, model);
    writer.WriteFile(zvplat::HostPath(std::string(ZV_DRIVER_FOLDER) + "zvdsptst.rsc"));
    WriteDataFile();
}

// Overrides are applied before the omit list, so a key named in both is left out. An override may
// also add a key that has no default, as the Windows 95/98 fixture does with OutputModule95. Each
// call starts again from the defaults and replaces the whole file.
void DespoolTest::WriteDataFile(const std::vector<std::string> &omit,
                                const std::map<std::string, std::string> &override)
{
    std::map<std::string, std::string> keys = {
        {"SplResourceModule", "zvdsptst.rsc"}, {"OutputModule", "zvumout.so"},
        {"JobConModule", "zvjobrec.so"},       {"ZjlGenModule", "zvzjlgen.so"},
        {"Form3Module", "zvform3.so"},         {"DispMsgModule", "zvdispmsg"}};
    for (auto &o : override)
        keys[o.first] = o.second;
    std::string text = "[User Mode Printer Driver Information]\n";
    for (auto &k : keys)
        if (std::find(omit.begin(), omit.end(), k.first) == omit.end())
            text += k.first + "=" + k.second + "\n";
    std::string host = zvplat::HostPath(JobStream::s_dataFile);
    fs::remove(host); // the installed data file is a link to the build's: never write through it
    std::ofstream(host) << text;
}

void DespoolTest::Control(const std::string &file, const std::string &text)
{
    // Opening truncates the file, so an empty text clears earlier settings. The temporary stream
    // closes at the end of the statement, before a job can be played.
    std::ofstream(m_root + "/" + file) << text;
}

zvplat::DespoolResult DespoolTest::Play(const JobStream &job, size_t chunk, DWORD jobId)
{
    zvplat::DespoolOptions options;
    options.chunkSize = chunk;
    return zvplat::PlaySpooledJob(std::string(ZV_DRIVER_FOLDER) + "zvspool4.so", TEST_PRINTER,
                                  jobId, job.Steps(), options);
}

std::vector<std::string> DespoolTest::Log(const std::string &name) const
{
    std::vector<std::string> lines;
    // A log that was never created gives an empty list, the same as one with no lines.
    std::ifstream in(m_root + "/" + name);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::vector<std::string> DespoolTest::Messages(size_t expected, int waitMs) const
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::vector<std::string> lines = Log("dispmsg.log");
    // Messages may arrive after the job calls return, so the log is polled. On a timeout the lines
    // found so far are returned, and the caller has to check their number.
    while (lines.size() < expected && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lines = Log("dispmsg.log");
    }
    // With nothing expected the loop above ends at once, so a fixed wait gives an unwanted message
    // time to show up.
    if (expected == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(200)), lines = Log("dispmsg.log");
    return lines;
}

std::vector<std::string> DespoolTest::JobFilesLeft() const
{
    char szTemp[MAX_PATH];
    GetTempPathA(MAX_PATH, szTemp);
    std::vector<std::string> left;
    std::error_code ec;
    // With the error code passed in, a folder that cannot be opened yields an empty list instead
    // of an exception.
    for (auto &e : fs::directory_iterator(zvplat::HostPath(szTemp), ec)) {
        std::string name = e.path().filename().string();
        if (name.rfind("DSP", 0) == 0)
            left.push_back(name);
    }
    return left;
}

std::string DespoolTest::Port() const
{
    // A missing port file reads as an empty string, which tests take as nothing printed.
    std::ifstream in(zvplat::HostPath(m_port), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

DWORD DespoolTest::AddJob(const std::string &machine, const std::string &document)
{
    zvplat::SpoolJobRecord rec;
    rec.printerName = TEST_PRINTER;
    rec.machineName = machine;
    rec.userName = "alice";
    rec.document = document;
    // The user name and page count are fixed here, and the GetJob tests compare against both.
    rec.totalPages = 3;
    return zvplat::AddSpoolJob(rec);
}

std::vector<std::string> LinesStarting(const std::vector<std::string> &lines,
                                       const std::string &word)
{
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start of the line.
    for (auto &l : lines)
        if (l.rfind(word, 0) == 0)
            out.push_back(l);
    return out;
}
