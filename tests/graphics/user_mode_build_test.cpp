// The two builds of the graphics DLL side by side, and the user-mode build
// driving a recording despooler: the engine table, the module slots, the
// despooler's job across documents, pages, aborts and resets, and what is
// refused.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver_printer.h"
#include "kernelmodule.h"
#include "pdev.h"
#include "platform_fixture.h"
#include "win/loader.h"
#include "win/spooler.h"
#include "zvplat/engine_session.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

#ifndef ED_ABORTDOC
#define ED_ABORTDOC 1
#endif

namespace {

typedef BOOL (*PFN_QueryInfo)(DWORD, PVOID, DWORD, PDWORD);

std::string ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class UserModeBuild : public ZvPlatformTest
{
  protected:
    // A printer whose graphics DLL is the named build.
    void Install(const std::string &name, const std::string &dll)
    {
        zvplat::PrinterSetup setup = DriverPrinterSetup(name);
        setup.graphicsDll = dll;
        ASSERT_TRUE(zvplat::InstallPrinter(setup)) << GetLastError();
    }
    // The machine's data file with one user-section key set to another file.
    void SetUserKey(const std::string &key, const std::string &value)
    {
        std::string path = InstalledDriverFile("zvdrv.ini");
        std::string text = ReadText(path);
        size_t at = text.find("\n" + key + "=");
        ASSERT_NE(at, std::string::npos);
        size_t end = text.find('\n', at + 1);
        text.replace(at + 1, end - at - 1, key + "=" + value);
        std::remove(path.c_str()); // a link to the build's file: never written through
        std::ofstream(path) << text;
    }
    void Control(const std::string &text) { std::ofstream(m_root + "/splrec.ctl") << text; }
    std::vector<std::string> SplLog() const { return Lines(ReadText(m_root + "/splrec.log")); }
    // A user-mode printer on the recording despooler.
    void RecordingPrinter()
    {
        Install("ZV W2K", "zvgraph7.so");
        SetUserKey("UMDModule", "zvsplrec.so");
    }
    bool Open(zvplat::EngineSession &s)
    {
        return s.Open("ZV W2K", DDI_DRIVER_VERSION_NT5) && s.EnableDevice(nullptr);
    }
    static PDEV *PDevOf(zvplat::EngineSession &s) { return (PDEV *)s.PDev(); }
    static BOOL EndDoc(zvplat::EngineSession &s, FLONG fl)
    {
        auto pfn = s.Fn<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
        return pfn(s.Surface(), fl);
    }
};

// Both builds as one table: the engine rows, the user-mode query, and the
// slots that device and surface setup fill.
TEST_F(UserModeBuild, EngineTableAndSlotsOfBothBuilds)
{
    const ULONG aiKernelRows[] = {0,  1,  2,  3,  4,  7,  12, 13, 31, 14, 15, 16, 18,
                                  19, 20, 23, 24, 32, 33, 34, 35, 37, 57, 58, 53};
    struct Build
    {
        const char *dll;
        ULONG iEngine;
        ULONG cRows;
        bool bUserMode;
    } builds[] = {
        {"zvgraph3.so", DDI_DRIVER_VERSION_NT4, 25, false},
        {"zvgraph7.so", DDI_DRIVER_VERSION_NT5, 26, true},
    };
    Install("ZV NT4", "zvgraph3.so");
    Install("ZV W2K", "zvgraph7.so");
    for (const Build &b : builds) {
        SCOPED_TRACE(b.dll);
        HMODULE h = LoadLibraryA((std::string(ZV_DRIVER_FOLDER) + b.dll).c_str());
        ASSERT_NE(h, nullptr);
        auto pfnEnable = (PFN_DrvEnableDriver)GetProcAddress(h, "DrvEnableDriver");
        ASSERT_NE(pfnEnable, nullptr);
        DRVENABLEDATA ded = {};
        ASSERT_TRUE(pfnEnable(b.iEngine, sizeof(ded), &ded));
        ASSERT_EQ(ded.c, b.cRows);
        for (ULONG i = 0; i < 25; i++)
            EXPECT_EQ(ded.pdrvfn[i].iFunc, aiKernelRows[i]) << "row " << i;
        if (b.bUserMode) {
            EXPECT_EQ(ded.pdrvfn[25].iFunc, (ULONG)INDEX_DrvStretchBltROP);
        }

        auto pfnQuery = (PFN_QueryInfo)GetProcAddress(h, "DrvQueryDriverInfo");
        EXPECT_EQ(pfnQuery != nullptr, b.bUserMode);
        if (pfnQuery != nullptr) {
            DWORD dw = 0, cbNeeded = 0;
            EXPECT_FALSE(pfnQuery(1, &dw, 3, &cbNeeded));
            EXPECT_EQ(cbNeeded, 4u);
            EXPECT_TRUE(pfnQuery(1, &dw, 4, &cbNeeded));
            EXPECT_EQ(dw, 1u);
            EXPECT_FALSE(pfnQuery(2, &dw, 4, &cbNeeded));
        }
        FreeLibrary(h);
    }

    // The slots: the user-mode build binds the despooler's seven entries
    // into its eighth slot; the kernel build leaves that slot empty.
    struct Printer
    {
        const char *name;
        ULONG iEngine;
        bool bDespooler;
    } printers[] = {{"ZV NT4", DDI_DRIVER_VERSION_NT4, false},
                    {"ZV W2K", DDI_DRIVER_VERSION_NT5, true}};
    for (const Printer &p : printers) {
        SCOPED_TRACE(p.name);
        zvplat::EngineSession s;
        ASSERT_TRUE(s.Open(p.name, p.iEngine)) << GetLastError();
        ASSERT_TRUE(s.EnableDevice(nullptr));
        PDEV *pPDev = PDevOf(s);
        for (int iSlot : {KMSLOT_RESOURCE, KMSLOT_OUTPUT, KMSLOT_COMPRESS, KMSLOT_JOURNAL})
            EXPECT_NE(pPDev->aModules[iSlot].hModule, nullptr) << "slot " << iSlot;
        const KERNELMODULE &spl = pPDev->aModules[KMSLOT_DESPOOLER];
        EXPECT_EQ(spl.hModule != nullptr, p.bDespooler);
        for (int i = 0; i < IDX_SPL_COUNT; i++)
            EXPECT_EQ(spl.apfn[i] != nullptr, p.bDespooler) << "despooler row " << i;
        // Both leading handles of the user-mode PDEV hold the engine device.
        if (p.bDespooler) {
            EXPECT_EQ(pPDev->hOwnModule, (HANDLE)s.Device());
        }
        // The journal's stretch with ROP is hooked in the user-mode build only.
        EXPECT_EQ((s.Hooks() & HOOK_STRETCHBLTROP) != 0, p.bDespooler);
    }
    // A kernel-mode DLL is no user-mode driver for the Windows 2000 engine.
    zvplat::EngineSession kernel;
    EXPECT_FALSE(kernel.Open("ZV NT4", DDI_DRIVER_VERSION_NT5));
}

// The despooler's job follows the documents: a new job per document (an
// ended one closed first), page brackets around each page's commit, a
// reset carrying the open job over, an abort closing it, and the close of
// whatever is left when the surface goes.
TEST_F(UserModeBuild, TheDespoolerJobFollowsDocumentsPagesResetsAndAborts)
{
    RecordingPrinter();
    zvplat::EngineSession s;
    ASSERT_TRUE(Open(s));
    PDEV *pPDev = PDevOf(s);
    ASSERT_TRUE(s.StartDoc(u"One", 7));
    EXPECT_NE(pPDev->hSplJob, nullptr);
    // A second start on the open document is refused before any job starts.
    EXPECT_FALSE(s.StartDoc(u"Again", 8));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(s.StartPage());
    ASSERT_TRUE(s.SendPage());
    ASSERT_TRUE(s.EndDoc());
    // The next document on the same surface: the ended job is closed first.
    ASSERT_TRUE(s.StartDoc(u"Two", 9));
    ASSERT_TRUE(s.StartPage());
    ASSERT_TRUE(s.SendPage());
    // A reset within the document: the job goes on on the new PDEV.
    ASSERT_TRUE(s.ResetDevice(nullptr));
    ASSERT_TRUE(s.StartDoc(u"", 9));
    ASSERT_TRUE(s.StartPage());
    ASSERT_TRUE(s.SendPage());
    // An abort ends the job at once.
    ASSERT_TRUE(EndDoc(s, ED_ABORTDOC));
    EXPECT_EQ(PDevOf(s)->hSplJob, nullptr);
    ASSERT_TRUE(s.StartDoc(u"Three", 10));
    ASSERT_TRUE(s.EndDoc());
    // A reset between documents: the ended job is not continued.
    ASSERT_TRUE(s.ResetDevice(nullptr));
    ASSERT_TRUE(s.StartDoc(u"Four", 11));
    s.DisableDevice();

    std::vector<std::string> calls;
    for (const std::string &line : SplLog())
        if (line.rfind("write", 0) != 0)
            calls.push_back(line);
    const std::vector<std::string> expected = {
        "startdoc 1 id=7",  "startpage 1", "endpage 1",        "enddoc 1",    "close 1",
        "startdoc 2 id=9",  "startpage 2", "endpage 2",        "startpage 2", "endpage 2",
        "abort 2",          "close 2",     "startdoc 3 id=10", "enddoc 3",    "close 3",
        "startdoc 4 id=11", "close 4",
    };
    EXPECT_EQ(calls, expected);
    // The journal stream reached the despooler: each document's StartDoc
    // record (1316 bytes) was written to its own job.
    std::vector<std::string> log = SplLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "write 1 1316"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "write 3 1316"), log.end());
}

// What the despooler answers at page boundaries is the page's answer.
TEST_F(UserModeBuild, APageFailsWhenTheDespoolerRefusesItsBracket)
{
    RecordingPrinter();
    zvplat::EngineSession s;
    ASSERT_TRUE(Open(s));
    ASSERT_TRUE(s.StartDoc(u"Doc", 1));
    Control("startpage=0\n");
    EXPECT_FALSE(s.StartPage());
    Control("endpage=0\n");
    ASSERT_TRUE(s.StartPage());
    EXPECT_FALSE(s.SendPage());
    Control("");
    ASSERT_TRUE(s.EndDoc());
}

BOOL LastBand(SURFOBJ *, POINTL *pptl)
{
    pptl->x = pptl->y = -1;
    return TRUE;
}

// The band that the image page module reports as the last, (-1, -1), ends
// the page as DrvSendPage does, the despooler's page end included.
TEST_F(UserModeBuild, TheLastBandEndsThePage)
{
    RecordingPrinter();
    zvplat::EngineSession s;
    ASSERT_TRUE(Open(s));
    PDevOf(s)->aModules[KMSLOT_IMAGEPAGE].apfn[IDX_NEXTBAND] = (ZVPFN)LastBand;
    ASSERT_TRUE(s.StartDoc(u"Bands", 4));
    ASSERT_TRUE(s.StartPage());
    POINTL ptl = {0, 0};
    auto pfnNextBand = s.Fn<PFN_DrvNextBand>(INDEX_DrvNextBand);
    EXPECT_TRUE(pfnNextBand(s.Surface(), &ptl));
    std::vector<std::string> log = SplLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "endpage 1"), log.end());
    PDevOf(s)->aModules[KMSLOT_IMAGEPAGE].apfn[IDX_NEXTBAND] = NULL;
    ASSERT_TRUE(s.EndDoc());
}

// A despooler that cannot be bound, that answers a short table, or that
// refuses the job; a failing output: refused, with nothing left loaded and
// no job left open.
TEST_F(UserModeBuild, BadDespoolersAndFailingOutputAreRefusedWithNothingLeft)
{
    struct Case
    {
        const char *name;
        const char *module;
        const char *control;
    } cases[] = {
        {"no ZvEnable", "zvnoenable.so", ""},
        {"no such file", "zvmissing.so", ""},
        {"short table", "zvsplrec.so", "short=1\n"},
        {"enable answers 0", "zvsplrec.so", "enable=0\n"},
    };
    RecordingPrinter();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUserKey("UMDModule", c.module);
        Control(c.control);
        zvplat::EngineSession s;
        ASSERT_TRUE(s.Open("ZV W2K", DDI_DRIVER_VERSION_NT5));
        SetLastError(0);
        EXPECT_FALSE(s.EnableDevice(nullptr));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
        PDEV *pPDev = PDevOf(s);
        ASSERT_NE(pPDev, nullptr);
        EXPECT_EQ(pPDev->aModules[KMSLOT_DESPOOLER].hModule, nullptr);
        EXPECT_EQ(GetModuleHandleA(c.module), nullptr);
    }

    // The job refused, or its first record not taken: the document does not
    // start, and a job that was started is closed again.
    SetUserKey("UMDModule", "zvsplrec.so");
    for (const char *control : {"startdoc=0\n", "write=0\n"}) {
        SCOPED_TRACE(control);
        Control("");
        std::remove((m_root + "/splrec.log").c_str());
        zvplat::EngineSession s;
        ASSERT_TRUE(Open(s));
        Control(control);
        EXPECT_FALSE(s.StartDoc(u"Doc", 3));
        EXPECT_EQ(PDevOf(s)->hSplJob, nullptr);
        EXPECT_EQ(PDevOf(s)->dwFlags & PDEVF_DOCOPEN, 0u);
        Control("");
        s.DisableDevice();
        std::vector<std::string> log = SplLog();
        long cStarted = 0, cClosed = 0;
        for (const std::string &line : log) {
            cStarted +=
                line.rfind("startdoc ", 0) == 0 && line.find("refused") == std::string::npos;
            cClosed += line.rfind("close ", 0) == 0;
        }
        EXPECT_EQ(cStarted, cClosed);
    }
}

} // namespace
