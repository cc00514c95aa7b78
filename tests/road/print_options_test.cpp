// The print command's options by name (-O NAME=VALUE) end to end: the pages
// reach the printer stream in the order the despooler's ordering gives for
// pages per sheet, booklets, reverse order and both sides; values a model
// does not take and unknown names are refused with what they should be; and
// --list-options lists each model's values.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devmode.h"
#include "taglib.h"
#include "print_run.h"
#include "voltra_reader.h"
#include "win/loader.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace fs = std::filesystem;
using namespace zvroadtest;

namespace {

const char *const kDesk = "ZV Desk 1200";      // one side only
const char *const kOffice = "ZV Office 5500C"; // a duplex unit: booklets
const char *const kModels[] = {"ZV Desk 1200", "ZV Office 5500C", "ZV Desk 1200J",
                               "ZV Office 6600C"};

class PrintOptions : public WorkFolderTest
{
  protected:
    void SetUp() override
    {
        WorkFolderTest::SetUp();
        // Pages that say which they are: a line of the printer's own font
        // travels as text, so each page's number can be read off the stream.
        std::ofstream doc(Document(5));
        doc << "document Numbered\n";
        for (int i = 1; i <= 5; i++)
            doc << "page\n  font DejaVu Sans Mono 60 device=1\n  text 300 400 PAGE" << i
                << "\nend-page\n";
        doc << "end-document\n";
    }
    fs::path Document(int cPages) const
    {
        return m_work / ("pages" + std::to_string(cPages) + ".zvd");
    }
    RunResult Print(const char *model, const std::vector<std::string> &options)
    {
        std::vector<std::string> args = {
            "-r", (m_work / "root").string(), "-o", (m_work / "out.prn").string(), "-m", model};
        for (const std::string &o : options)
            args.insert(args.end(), {"-O", o});
        args.push_back(Document(5).string());
        return RunPrint(args, m_work);
    }
    RunResult List(const char *model)
    {
        return RunPrint({"--list-options", "-r", (m_work / "root").string(), "-m", model}, m_work);
    }
    // The listing goes to the standard output: kept with the error output.
    std::string ListText(const char *model, int *pStatus)
    {
        RunResult run =
            Finish(StartPrint({"--list-options", "-r", (m_work / "root").string(), "-m", model},
                              m_work / "list.txt", 0, true));
        *pStatus = run.status;
        return run.err;
    }
};

// The page on each sheet side of the stream, in order: its number, 0 for a
// blank page that completes a sheet. Empty when the stream is not strict.
std::vector<int> PageOrder(const std::string &stream, bool *pDuplex)
{
    zvvoltra::Result r = zvvoltra::Read(stream, true);
    EXPECT_TRUE(r.ok) << r.error << " at " << r.errorOffset;
    std::vector<int> order;
    // A page's text may come in several runs, with position moves between
    // characters where the printer's widths and the engine's positions part.
    std::string pageText;
    *pDuplex = false;
    for (const zvvoltra::Item &item : r.items) {
        if (item.kind == zvvoltra::Kind::Text)
            pageText.append(item.data.begin(), item.data.end());
        if (item.kind == zvvoltra::Kind::FormFeed) {
            size_t at = pageText.find("PAGE");
            order.push_back(at == std::string::npos ? 0 : std::atoi(pageText.c_str() + at + 4));
            pageText.clear();
        }
        *pDuplex = *pDuplex || (item.kind == zvvoltra::Kind::Command && item.terminator == "dpsE");
    }
    return r.ok ? order : std::vector<int>();
}

// The despooler's ordering, told independently: pages go in sheets of
// (pages a side) x (sides); a booklet pads its pages to a multiple of four
// and takes them in saddle-stitch order, inner sheet first, bound on the
// left (order 0) or the right (order 1); reverse order turns the sheets
// round and keeps the pages of each sheet in their order.
std::vector<int> Expected(int cPages, int up, int booklet, bool reverse, bool duplex)
{
    std::vector<std::vector<int>> sheets;
    if (booklet != 0) {
        int all = (cPages + 3) / 4 * 4;
        auto page = [&](int n) { return n <= cPages ? n : 0; };
        for (int j = all / 4 - 1; j >= 0; j--) {
            int L = all, F = 0;
            if (booklet == 1)
                sheets.push_back({page(L - 2 * j - 1), page(F + 2 * j + 2), page(F + 2 * j + 1),
                                  page(L - 2 * j)});
            else
                sheets.push_back({page(F + 2 * j + 2), page(L - 2 * j - 1), page(L - 2 * j),
                                  page(F + 2 * j + 1)});
        }
    } else {
        int per = up * (duplex ? 2 : 1);
        for (int first = 1; first <= cPages; first += per) {
            std::vector<int> sheet;
            for (int i = 0; i < per; i++)
                sheet.push_back(first + i <= cPages ? first + i : 0);
            sheets.push_back(sheet);
        }
    }
    if (reverse)
        std::reverse(sheets.begin(), sheets.end());
    std::vector<int> order;
    for (const std::vector<int> &s : sheets)
        order.insert(order.end(), s.begin(), s.end());
    return order;
}

std::string Show(const std::vector<int> &v)
{
    std::string s;
    for (int i : v)
        s += (s.empty() ? "" : " ") + std::to_string(i);
    return s;
}

struct OrderCase
{
    const char *model;
    std::vector<std::string> options;
    int up, booklet;
    bool reverse, duplex;
};

void CheckOrder(const OrderCase &c, const RunResult &run, const std::string &stream)
{
    ASSERT_EQ(run.status, 0) << run.err;
    bool bDuplex = false;
    std::vector<int> order = PageOrder(stream, &bDuplex);
    EXPECT_EQ(Show(order), Show(Expected(5, c.up, c.booklet, c.reverse, c.duplex)));
    EXPECT_EQ(bDuplex, c.duplex);
}

} // namespace

TEST_F(PrintOptions, PagesReachTheStreamInTheDespoolersOrder)
{
    const OrderCase cases[] = {
        {kDesk, {}, 1, 0, false, false},
        {kDesk, {"outputorder=reverse"}, 1, 0, true, false},
        {kDesk, {"outputorder=normal"}, 1, 0, false, false},
        {kOffice, {"number-up=2"}, 2, 0, false, false},
        {kOffice, {"number-up=4"}, 4, 0, false, false},
        {kOffice, {"number-up=2", "outputorder=reverse"}, 2, 0, true, false},
        {kOffice, {"number-up=4", "outputorder=reverse"}, 4, 0, true, false},
        {kOffice, {"number-up=2", "number-up=1"}, 1, 0, false, false}, // the later one counts
        {kOffice, {"booklet=on"}, 2, 1, false, true},
        {kOffice, {"booklet=left", "outputorder=reverse"}, 2, 1, true, true},
        {kOffice, {"booklet=right"}, 2, 2, false, true},
        {kOffice, {"booklet=right", "outputorder=reverse"}, 2, 2, true, true},
        {kOffice, {"sides=one-sided", "outputorder=reverse"}, 1, 0, true, false},
        {kDesk, {"sides=one-sided"}, 1, 0, false, false},
    };
    for (const OrderCase &c : cases) {
        std::string what = c.model;
        for (const std::string &o : c.options)
            what += " " + o;
        SCOPED_TRACE(what);
        RunResult run = Print(c.model, c.options);
        CheckOrder(c, run, ReadFile(m_work / "out.prn"));
    }
}

// Both sides without a booklet: two pages a sheet, the duplex command sent.
TEST_F(PrintOptions, TwoSidedPrintsSheetsOfTwoPages)
{
    const OrderCase cases[] = {
        {kOffice, {"sides=two-sided-long-edge"}, 1, 0, false, true},
        {kOffice, {"sides=two-sided-short-edge", "outputorder=reverse"}, 1, 0, true, true},
        {kOffice,
         {"sides=two-sided-long-edge", "number-up=2", "outputorder=reverse"},
         2,
         0,
         true,
         true},
        {kOffice, {"booklet=on", "sides=two-sided-long-edge"}, 2, 1, false, true},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.options.front());
        RunResult run = Print(c.model, c.options);
        CheckOrder(c, run, ReadFile(m_work / "out.prn"));
    }
}

// Settings of the device mode reach the stream's setup: the orientation and
// upside-down turn (poE), the resolution (drE) and the copies (job language).
TEST_F(PrintOptions, SettingsReachTheStreamSetup)
{
    struct Case
    {
        std::vector<std::string> options;
        const char *terminator; // a command that must be there, with its parameters
        const char *params;
    } cases[] = {
        {{}, "poE", "0"},
        {{"orientation=landscape"}, "poE", "1"},
        {{"upside-down=true"}, "poE", "2"},
        {{"printer-resolution=300dpi"}, "drE", "2;300;300"},
        {{"resolution=600x600dpi"}, "drE", "2;600;600"},
        // The paper table's size code and the model's paper kind texts.
        {{}, "psE", "A4"},
        {{"media=Letter"}, "psE", "LT"},
        {{}, "ptE", "PLN"},
        {{"paper-kind=2"}, "ptE", "THK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.empty() ? "defaults" : c.options.front());
        RunResult run = Print(kOffice, c.options);
        ASSERT_EQ(run.status, 0) << run.err;
        zvvoltra::Result r = zvvoltra::Read(ReadFile(m_work / "out.prn"), true);
        ASSERT_TRUE(r.ok) << r.error;
        std::string seen;
        for (const zvvoltra::Item &item : r.items) {
            if (item.kind != zvvoltra::Kind::Command || item.terminator != c.terminator)
                continue;
            std::string p;
            for (const std::string &s : item.params)
                p += (p.empty() ? "" : ";") + s;
            seen += p + " ";
        }
        EXPECT_NE(seen.find(std::string(c.params) + " "), std::string::npos) << seen;
    }
    RunResult run = Print(kOffice, {"copies=3", "collate=false"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadFile(m_work / "out.prn").find("COPIES=3"), std::string::npos);
}

// A value the model does not take is refused with the option's name and the
// values it takes; an unknown name is refused naming it; nothing is printed.
TEST_F(PrintOptions, RefusalsNameTheOptionAndWhatItTakes)
{
    struct Case
    {
        const char *model;
        std::vector<std::string> options;
        std::vector<std::string> expect;
    } cases[] = {
        {kDesk, {"colour=red"}, {"unknown option \"colour\""}},
        {kDesk, {"sides"}, {"NAME=VALUE", "\"sides\""}},
        {kDesk, {"=2"}, {"NAME=VALUE"}},
        {kDesk, {"sides=two-sided-long-edge"}, {"sides=two-sided-long-edge", "sides=one-sided"}},
        {kDesk, {"booklet=on"}, {"booklet=on", "takes booklet=off"}},
        {kOffice, {"booklet=both"}, {"booklet=both", "booklet=off, left, right"}},
        {kDesk, {"media=A3"}, {"media=A3", "media=A4, Letter", "Custom.WxHmm"}},
        {kDesk, {"media=Custom.80x150mm"}, {"media=Custom.80x150mm", "width 90..216 mm"}},
        {kOffice, {"copies=0"}, {"copies=0", "copies=1..999"}},
        {kOffice, {"copies=many"}, {"copies=many", "copies=1..999"}},
        {kOffice, {"number-up=3"}, {"number-up=3", "number-up=1, 2, 4"}},
        // The data interface takes it; the model's device mode check would drop it.
        {kDesk, {"number-up=4"}, {"number-up=4", "takes number-up=1\n"}},
        {kOffice, {"outputorder=backwards"}, {"outputorder=backwards", "normal, reverse"}},
        {kOffice, {"printer-resolution=1200dpi"}, {"printer-resolution=1200dpi", "600dpi, 300dpi"}},
        {kDesk, {"staple=1"}, {"staple=1", "does not offer staple"}},
        {kDesk, {"paper-kind=4"}, {"paper-kind=4", "does not offer paper-kind"}},
        {kOffice, {"output-bin=6"}, {"output-bin=6", "output-bin=1, 2"}},
        {kOffice, {"booklet=on", "sides=one-sided"}, {"sides=one-sided", "booklet"}},
        {kOffice, {"number-up=2", "number-up-layout=4"}, {"number-up=2 number-up-layout=4"}},
        {kOffice, {"booklet=on", "number-up=4"}, {"number-up=4 booklet=on"}},
        {kOffice, {"watermark=No such mark"}, {"watermark=No such mark", "watermark takes none"}},
        {kOffice, {"print-position=500,0"}, {"print-position=500,0", "X -100..100"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.front());
        fs::remove(m_work / "out.prn");
        RunResult run = Print(c.model, c.options);
        EXPECT_NE(run.status, 0);
        for (const std::string &e : c.expect)
            EXPECT_NE(run.err.find(e), std::string::npos) << e << " not in: " << run.err;
        EXPECT_FALSE(fs::exists(m_work / "out.prn"));
    }
}

// The listing of each model: every option, each with the values of that
// model; and every value listed for the options below prints.
TEST_F(PrintOptions, TheListingGivesEachModelsValues)
{
    const char *const names[] = {"media",
                                 "orientation",
                                 "media-source",
                                 "media-type",
                                 "paper-kind",
                                 "copies",
                                 "collate",
                                 "printer-collate",
                                 "outputorder",
                                 "printer-resolution",
                                 "zoom",
                                 "number-up",
                                 "number-up-layout",
                                 "page-border",
                                 "booklet",
                                 "sides",
                                 "output-bin",
                                 "staple",
                                 "watermark",
                                 "overlay",
                                 "upside-down",
                                 "truetype-substitution",
                                 "shift",
                                 "print-mode",
                                 "form-memory",
                                 "print-position"};
    // Per model, lines that must be in its listing.
    std::map<std::string, std::vector<std::string>> facts = {
        {kDesk,
         {"booklet  off\n", "sides  one-sided\n", "staple  not offered", "number-up  1\n",
          "number-up-layout  not offered", "media-type  not offered"}},
        {kOffice,
         {"booklet  off, left, right\n", "number-up  1, 2, 4\n",
          "media-type  1, 1000, 1002, 1001, 2\n", "media  A4, Letter, Legal, Executive, A3,"}},
    };
    const char *const tried[] = {
        "media",     "media-source",     "outputorder", "printer-resolution",
        "number-up", "number-up-layout", "booklet",     "output-bin",
        "collate",   "upside-down",      "print-mode"};
    for (const char *model : kModels) {
        SCOPED_TRACE(model);
        int status = -1;
        std::string text = ListText(model, &status);
        ASSERT_EQ(status, 0) << text;
        EXPECT_NE(text.find(std::string("\"") + model + "\""), std::string::npos);
        // name -> values, spaces between name and values squeezed to two.
        std::map<std::string, std::string> values;
        std::istringstream in(text);
        std::string squeezed;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("  ", 0) != 0 || line.rfind("    ", 0) == 0)
                continue;
            size_t end = line.find(' ', 2);
            size_t at = line.find_first_not_of(' ', line.find("  ", end));
            std::string name = line.substr(2, end - 2);
            values[name] = line.substr(at);
            squeezed += name + "  " + values[name] + "\n";
        }
        for (const char *name : names)
            EXPECT_EQ(values.count(name), 1u) << name;
        for (const std::string &fact : facts[model])
            EXPECT_NE(squeezed.find(fact), std::string::npos) << fact << "\n" << squeezed;
        for (const char *name : tried) {
            std::string list = values[name];
            if (list == "not offered by this model")
                continue;
            std::istringstream items(list);
            for (std::string v; std::getline(items, v, ',');) {
                v = v.substr(v.find_first_not_of(' '));
                if (v.find(' ') != std::string::npos)
                    continue; // a range in words, such as Custom.WxHmm (...)
                std::string option = std::string(name) + "=" + v;
                SCOPED_TRACE(option);
                RunResult run = Print(model, {option});
                EXPECT_EQ(run.status, 0) << run.err;
            }
        }
    }
    // No model: the listing names the cause.
    RunResult run = List("ZV Nothing");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("ZV Nothing"), std::string::npos) << run.err;
}

// An overlay form chosen by name: the data interface registers it with the
// form-overlay module for the job, and the print goes through. (A form that
// no form job has stored has nothing to lay over the pages.)
TEST_F(PrintOptions, OverlayFormByName)
{
    RunResult run = Print(kOffice, {"overlay=Letterhead"});
    ASSERT_EQ(run.status, 0) << run.err;
    zvvoltra::Result r = zvvoltra::Read(ReadFile(m_work / "out.prn"), true);
    EXPECT_TRUE(r.ok) << r.error;
    std::string log = ReadFile(m_work / "root" / "form3.log");
    EXPECT_NE(log.find("register mode=1 kind=1 name=Letterhead"), std::string::npos) << log;
}

// A watermark of the printer's tag data, chosen by its name: the print goes
// through, and the data interface has stored the placing it was given in the
// printer's record. (The stamp itself is drawn by the watermark module, which
// the driver set does not have yet: the stream does not show it.)
TEST_F(PrintOptions, AWatermarkOfThePrinterByName)
{
    ASSERT_EQ(Print(kOffice, {}).status, 0); // the printer, installed on the machine
    zvplat::SetRootFolder((m_work / "root").string());
    HMODULE hTag = LoadLibraryA(ZV_DRIVER_FOLDER "zvtaglib.so");
    ASSERT_NE(hTag, nullptr);
    auto pfnOpen = (LONG(*)(HANDLE *, LPCSTR, LONG))GetProcAddress(hTag, "ZVTAGOpenTag");
    auto pfnClose = (LONG(*)(HANDLE))GetProcAddress(hTag, "ZVTAGCloseTag");
    auto pfnSeed =
        (LONG(*)(HANDLE, LONG, LPCVOID, LPCSTR, LONG, LONG))GetProcAddress(hTag, "ZVTAGSeedRecord");
    auto pfnGet =
        (LONG(*)(HANDLE, LONG, PVOID, LONG, LONG))GetProcAddress(hTag, "ZVTAGGetSubstance");
    ASSERT_TRUE(pfnOpen && pfnClose && pfnSeed && pfnGet);
    HANDLE h = NULL;
    ASSERT_EQ(pfnOpen(&h, "ZV Sample", 0), TAG_OK);
    std::vector<BYTE> record(756, 0);
    WORD wSize = 80; // the record's own size, replaced by the option's
    memcpy(&record[WMB_SIZE], &wSize, sizeof wSize);
    strcpy((char *)&record[WMB_IMAGEFILE], "CONFIDENTIAL"); // what it prints
    EXPECT_EQ(pfnSeed(h, 3, record.data(), "Confidential", (LONG)record.size(), TAGCAT_WATERMARK),
              TAG_OK);
    pfnClose(h);

    RunResult run = Print(kOffice, {"watermark=Confidential"});
    ASSERT_EQ(run.status, 0) << run.err;
    zvvoltra::Result r = zvvoltra::Read(ReadFile(m_work / "out.prn"), true);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.pages, 5u);
    ASSERT_EQ(pfnOpen(&h, "ZV Sample", 0), TAG_OK);
    BYTE ab[WMB_BLOCK_SIZE] = {0};
    EXPECT_EQ(pfnGet(h, 3, ab, sizeof ab, TAGCAT_WATERMARK), TAG_OK);
    pfnClose(h);
    memcpy(&wSize, ab + WMB_SIZE, sizeof wSize);
    EXPECT_EQ(wSize, 50);

    // A name the printer does not have is refused; so is a watermark the
    // driver would not print (nothing to print: no text or picture).
    memset(&record[WMB_IMAGEFILE], 0, 260);
    ASSERT_EQ(pfnOpen(&h, "ZV Sample", 0), TAG_OK);
    EXPECT_EQ(pfnSeed(h, 4, record.data(), "Empty", (LONG)record.size(), TAGCAT_WATERMARK), TAG_OK);
    pfnClose(h);
    run = Print(kOffice, {"watermark=Empty"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("watermark=Empty"), std::string::npos) << run.err;
    run = Print(kOffice, {"watermark=Draft"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("watermark=Draft"), std::string::npos) << run.err;
    FreeLibrary(hTag);
}

// The Windows 2000 road takes the options the same way: its stream is the
// NT 4.0 road's.
TEST_F(PrintOptions, BothRoadsPrintTheOptionsAlike)
{
    for (const std::vector<std::string> &options :
         {std::vector<std::string>{"booklet=on", "outputorder=reverse"},
          std::vector<std::string>{"number-up=4", "media=A5"}}) {
        SCOPED_TRACE(options.front());
        std::string streams[2];
        for (int i = 0; i < 2; i++) {
            std::vector<std::string> args = {"-r",     (m_work / "root").string(),
                                             "-o",     (m_work / "out.prn").string(),
                                             "-m",     kOffice,
                                             "--road", i == 0 ? "nt4" : "w2k"};
            for (const std::string &o : options)
                args.insert(args.end(), {"-O", o});
            args.push_back(Document(5).string());
            RunResult run = RunPrint(args, m_work);
            ASSERT_EQ(run.status, 0) << run.err;
            streams[i] = WithoutJobId(ReadFile(m_work / "out.prn"));
        }
        EXPECT_EQ(streams[0], streams[1]);
        bool bDuplex = false;
        EXPECT_FALSE(PageOrder(streams[1], &bDuplex).empty());
    }
}
