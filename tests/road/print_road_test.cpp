// The whole print road through the print command: the sample document
// becomes a VOLTRA stream that the strict reader accepts on every model.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jnl_reader.h"
#include "print_run.h"
#include "voltra_reader.h"

namespace fs = std::filesystem;
using namespace zvroadtest;

namespace {

class PrintRoad : public WorkFolderTest
{
  protected:
    std::string Output() const { return ReadFile(m_work / "out.prn"); }
    std::vector<std::string> Args(std::vector<std::string> extra, const std::string &document) const
    {
        std::vector<std::string> args = {"-r", (m_work / "root").string(), "-o",
                                         (m_work / "out.prn").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(document);
        return args;
    }
};

} // namespace

// Every model prints the sample as a stream the strict reader accepts, and
// each of the generator's slots that the sample reaches leaves its kind of
// command in it.
TEST_F(PrintRoad, TheSampleBecomesAStrictVoltraStreamOnEveryModel)
{
    // Per slot, groups of terminators: each group needs one of its members,
    // plain or packed.
    struct Slot
    {
        const char *name;
        std::vector<std::vector<std::string>> groups;
    } slots[] = {
        {"document end (1)", {{"rhE"}}},
        {"path begin and end (6, 7)", {{"bgpG"}, {"enpG"}, {"drpG"}}},
        {"points (13)", {{"mvpG"}, {"lnpG", "lG"}, {"bzpG"}}},
        {"block transfers (14)", {{"rG", "rrpG"}}},
        {"clip (17)", {{"caE", "capG"}}},
        {"pen (18)", {{"lwG"}, {"lpG"}}},
        {"brush (19)", {{"spE"}, {"sp{E"}, {"ccE"}}},
        {"mix (21)", {{"wfE"}}},
        {"device-font text (8, 9)", {{"mcF"}, {"hmF"}, {"wmF"}}},
        {"glyphs (10, 11)", {{"db{I"}, {"dbI"}, {"bcI"}}},
        {"images (14)", {{"srI", "scrI"}, {"u{I", "r{I", "cr{I", "cu{I"}, {"erI", "ecrI"}}},
    };
    for (const char *model :
         {"ZV Desk 1200", "ZV Office 5500C", "ZV Desk 1200J", "ZV Office 6600C"}) {
        SCOPED_TRACE(model);
        RunResult run = RunPrint(Args({"-m", model}, ZV_SOURCE_DIR "/examples/sample.zvd"), m_work);
        ASSERT_EQ(run.status, 0) << run.err;
        zvvoltra::Result result = zvvoltra::Read(Output(), true);
        ASSERT_TRUE(result.ok) << result.error << " at " << result.errorOffset;
        EXPECT_EQ(result.pages, 8u);
        ASSERT_FALSE(result.items.empty());
        // The job-language bracket opens and closes the stream.
        EXPECT_EQ(result.items.front().kind, zvvoltra::Kind::Zjl);
        EXPECT_EQ(result.items.back().kind, zvvoltra::Kind::Zjl);
        // The page setup (paper size) comes before the first page ends.
        bool paper = false;
        for (const zvvoltra::Item &item : result.items) {
            if (item.kind == zvvoltra::Kind::FormFeed)
                break;
            paper = paper || (item.kind == zvvoltra::Kind::Command && item.terminator == "psE");
        }
        EXPECT_TRUE(paper);
        std::set<std::string> seen;
        size_t cPacked = 0, cText = 0;
        for (const zvvoltra::Item &item : result.items) {
            if (item.kind == zvvoltra::Kind::Command || item.kind == zvvoltra::Kind::Packed)
                seen.insert(item.terminator);
            cPacked += item.kind == zvvoltra::Kind::Packed;
            cText += item.kind == zvvoltra::Kind::Text;
        }
        // The device-font line travels as text.
        EXPECT_GE(cText, 1u);
        for (const Slot &slot : slots)
            for (const std::vector<std::string> &group : slot.groups) {
                bool found = false;
                for (const std::string &t : group)
                    found = found || seen.count(t) != 0;
                EXPECT_TRUE(found) << slot.name << ": none of " << group.front() << "...";
            }
        // Only the model that allows packed vector commands declares and sends them.
        bool bPackedModel = std::string(model) == "ZV Office 6600C";
        EXPECT_EQ(seen.count("ec{E") != 0, bPackedModel);
        EXPECT_EQ(cPacked != 0, bPackedModel);
    }
}

// The sample's Japanese page on the Japanese model: under the Japanese system
// code page its device fonts include the double-byte font, and the page's
// device-font lines reach the printer as double-byte text; under any other
// code page the model has no such font and the same lines come as glyphs.
TEST_F(PrintRoad, TheJapanesePagePrintsInTheDoubleByteDeviceFontWhereTheModelHasIt)
{
    for (int cp : {932, 1252}) {
        SCOPED_TRACE(cp);
        fs::remove_all(m_work / "root");
        fs::create_directories(m_work / "root");
        std::ofstream(m_work / "root" / "machine.conf") << "SystemCodePage=" << cp << "\n";
        RunResult run =
            RunPrint(Args({"-m", "ZV Desk 1200J"}, ZV_SOURCE_DIR "/examples/sample.zvd"), m_work);
        ASSERT_EQ(run.status, 0) << run.err;
        zvvoltra::Result result = zvvoltra::Read(Output(), true);
        ASSERT_TRUE(result.ok) << result.error << " at " << result.errorOffset;
        ASSERT_EQ(result.pages, 8u);
        // Page 6: its text items and glyph downloads.
        size_t page = 1, cEven = 0, cText = 0, cGlyphs = 0;
        for (const zvvoltra::Item &item : result.items) {
            if (item.kind == zvvoltra::Kind::FormFeed)
                page++;
            if (page != 6)
                continue;
            if (item.kind == zvvoltra::Kind::Text) {
                cText++;
                cEven += item.data.size() % 2 == 0;
            }
            cGlyphs += item.kind == zvvoltra::Kind::Command && item.terminator == "db{I";
        }
        if (cp == 932) {
            // The three device-font lines, two bytes a character.
            EXPECT_EQ(cText, 3u);
            EXPECT_EQ(cEven, cText);
        } else {
            EXPECT_EQ(cText, 0u);
            EXPECT_GE(cGlyphs, 40u);
        }
    }
}

// Device-font text of the Japanese model under the Japanese code page: a kanji
// and a hiragana reach the printer as their JIS X 0208 codes (Shift-JIS 0x889F
// and 0x82A0), and a Latin letter as its single byte.
TEST_F(PrintRoad, JapaneseDeviceTextReachesThePrinterAsItsJisCodes)
{
    fs::create_directories(m_work / "root");
    std::ofstream(m_work / "root" / "machine.conf") << "SystemCodePage=932\n";
    std::ofstream(m_work / "kanji.zvd") << "document Kanji\n"
                                           "page\n"
                                           "  font Droid Sans Fallback 60 device=1\n"
                                           "  text 300 400 \u4E9C\u3042A\n"
                                           "end-page\n"
                                           "end-document\n";
    RunResult run =
        RunPrint(Args({"-m", "ZV Desk 1200J"}, (m_work / "kanji.zvd").string()), m_work);
    ASSERT_EQ(run.status, 0) << run.err;
    zvvoltra::Result result = zvvoltra::Read(Output(), true);
    ASSERT_TRUE(result.ok) << result.error << " at " << result.errorOffset;
    std::vector<uint8_t> text;
    for (const zvvoltra::Item &item : result.items)
        if (item.kind == zvvoltra::Kind::Text)
            text.insert(text.end(), item.data.begin(), item.data.end());
    // The font's selection data travels as text too; the characters end it.
    const std::vector<uint8_t> codes = {0x30, 0x21, 0x24, 0x22, 'A'};
    ASSERT_GE(text.size(), codes.size());
    EXPECT_EQ(std::vector<uint8_t>(text.end() - (ptrdiff_t)codes.size(), text.end()), codes);
}

// The colour model's stream of the sample stays within a small factor of the
// monochrome model's: fills reach it as paths, not as a rectangle per band.
TEST_F(PrintRoad, TheColourStreamStaysNearTheMonochromeOne)
{
    std::map<std::string, size_t> size;
    for (const char *model : {"ZV Desk 1200", "ZV Office 5500C"}) {
        RunResult run = RunPrint(Args({"-m", model}, ZV_SOURCE_DIR "/examples/sample.zvd"), m_work);
        ASSERT_EQ(run.status, 0) << run.err;
        size[model] = Output().size();
    }
    EXPECT_LE(size["ZV Office 5500C"], 2 * size["ZV Desk 1200"])
        << size["ZV Office 5500C"] << " bytes against " << size["ZV Desk 1200"];
}

// Mixes, raster operations, the transform and pattern brushes of every depth
// reach the journal stream as their own records.
TEST_F(PrintRoad, TheFourthPageReachesTheJournal)
{
    RunResult run =
        RunPrint(Args({"-m", "ZV Office 5500C"}, ZV_SOURCE_DIR "/examples/sample.zvd"), m_work);
    ASSERT_EQ(run.status, 0) << run.err;
    // The machine has one printer, so its spool folder holds one spool file.
    std::filesystem::path spoolFile;
    for (const auto &entry :
         std::filesystem::directory_iterator(m_work / "root" / "spooler" / "spool"))
        if (entry.path().extension() == ".spl")
            spoolFile = entry.path();
    ASSERT_FALSE(spoolFile.empty());
    std::ifstream in(spoolFile, std::ios::binary);
    std::string spool((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(spool.empty());
    std::vector<std::string> records;
    const BYTE *pb = (const BYTE *)spool.data();
    for (size_t pos = 0; pos < spool.size();) {
        DWORD cb = ZVJnlRecordSize(pb + pos, (DWORD)(spool.size() - pos));
        ASSERT_NE(cb, 0u) << "at " << pos;
        records.push_back(ZVJnlDescribeRecord(pb + pos, cb));
        pos += cb;
    }
    auto count = [&](const std::string &start) {
        size_t n = 0;
        for (const std::string &r : records)
            n += r.rfind(start, 0) == 0;
        return n;
    };
    EXPECT_EQ(count("SETROP2MIX mix=0707"), 1u); // xorpen
    EXPECT_EQ(count("SETROP2MIX mix=0909"), 1u); // maskpen
    EXPECT_EQ(count("SETROP2MIX mix=0B0D"), 1u); // copypen over, nop under
    EXPECT_GE(count("BITBLT rop=5A5A"), 1u);
    EXPECT_GE(count("BITBLT rop=5555"), 1u);
    // One pattern of each depth, and the 8-bit one again under the transform.
    std::set<std::string> patterns;
    for (const std::string &r : records)
        if (r.rfind("SETBRUSH pattern", 0) == 0)
            patterns.insert(r);
    EXPECT_GE(patterns.size(), 6u);
    // The 6-pixel pen under a scale of 2 is 12 pixels wide on the device.
    EXPECT_GE(count("SETPEN style=10 joincap=20 miter=10 width=12"), 1u);
}

// Two documents of one file are two spool jobs, each with its own job
// bracket and all its pages, as an application's two documents would be.
TEST_F(PrintRoad, EachDocumentIsAJobOfItsOwn)
{
    fs::path two = m_work / "two.zvd";
    std::ofstream(two) << "document One\npage\npen black 0\nline 0 0 100 100\nend-page\n"
                          "end-document\n"
                          "document Two\npage\nbrush solid red\nrect 0 0 50 50\nend-page\n"
                          "page\nline 0 0 10 10\nend-page\nend-document\n";
    fs::path one = m_work / "one.zvd";
    std::ofstream(one) << "document One\npage\npen black 0\nline 0 0 100 100\nend-page\n"
                          "end-document\n";
    auto jobs = [&](const fs::path &document, size_t *pcPages) {
        RunResult run = RunPrint(Args({}, document.string()), m_work);
        EXPECT_EQ(run.status, 0) << run.err;
        zvvoltra::Result result = zvvoltra::Read(Output(), true);
        EXPECT_TRUE(result.ok) << result.error << " at " << result.errorOffset;
        size_t n = 0;
        for (const zvvoltra::Item &item : result.items)
            n += item.kind == zvvoltra::Kind::Zjl && item.text.rfind("@ZJL EOJ", 0) == 0;
        *pcPages = result.pages;
        return n;
    };
    size_t cPagesOne = 0, cPagesTwo = 0;
    size_t cEndsOne = jobs(one, &cPagesOne);
    size_t cEndsTwo = jobs(two, &cPagesTwo);
    ASSERT_GT(cEndsOne, 0u);
    EXPECT_EQ(cEndsTwo, 2 * cEndsOne);
    EXPECT_EQ(cPagesOne, 1u);
    EXPECT_EQ(cPagesTwo, 3u);
}

TEST_F(PrintRoad, OptionsReachThePrinterStream)
{
    for (const char *model : {"ZV Office 5500C", "ZV Desk 1200J", "ZV Office 6600C"}) {
        SCOPED_TRACE(model);
        RunResult run = RunPrint(Args({"-m", model, "--orientation", "landscape", "--copies", "2"},
                                      ZV_SOURCE_DIR "/examples/sample.zvd"),
                                 m_work);
        ASSERT_EQ(run.status, 0) << run.err;
        zvvoltra::Result result = zvvoltra::Read(Output(), true);
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_GE(result.pages, 3u);
    }
}

TEST_F(PrintRoad, FailuresNameTheFileAndTheCause)
{
    fs::path bad = m_work / "bad.zvd";
    std::ofstream(bad) << "document x\npage\nline 1 2 three 4\nend-page\nend-document\n";
    struct Case
    {
        const char *name;
        std::vector<std::string> args;
        std::string expect;
    } cases[] = {
        {"unparsable document", Args({}, bad.string()), "bad.zvd:3:"},
        {"missing document", Args({}, (m_work / "none.zvd").string()), "cannot read"},
        {"unknown model", Args({"-m", "ZV Nothing"}, ZV_SOURCE_DIR "/examples/sample.zvd"),
         "ZV Nothing"},
        {"bad option", Args({"--copies", "0"}, ZV_SOURCE_DIR "/examples/sample.zvd"), "usage"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunResult run = RunPrint(c.args, m_work);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find(c.expect), std::string::npos) << run.err;
    }
}

// A machine root that exists is the machine: it is used as it is, its
// printer is installed anew only for another model, and nothing in it that
// the print command did not make goes away.
TEST_F(PrintRoad, AnExistingRootIsKept)
{
    fs::path root = m_work / "root";
    fs::create_directories(root / "mine");
    std::ofstream(root / "mine" / "notes.txt") << "the user's own";
    std::ofstream(root / "top.txt") << "also the user's";
    const char *sample = ZV_SOURCE_DIR "/examples/sample.zvd";

    std::string first;
    for (const char *model : {"ZV Desk 1200", "ZV Desk 1200", "ZV Office 5500C", "ZV Desk 1200"}) {
        SCOPED_TRACE(model);
        RunResult run = RunPrint(Args({"-m", model}, sample), m_work);
        ASSERT_EQ(run.status, 0) << run.err;
        if (std::string(model) == "ZV Desk 1200") {
            if (first.empty())
                first = WithoutJobId(Output());
            EXPECT_EQ(WithoutJobId(Output()), first); // the printer's files hold one job each
        }
    }
    EXPECT_EQ(ReadFile(root / "mine" / "notes.txt"), "the user's own");
    EXPECT_EQ(ReadFile(root / "top.txt"), "also the user's");
}

// A kept machine runs the driver as it is built now: a module of an earlier
// build (here a damaged copy) in the machine's driver folder is replaced.
TEST_F(PrintRoad, AKeptRootRunsTheDriverAsBuilt)
{
    const char *sample = ZV_SOURCE_DIR "/examples/sample.zvd";
    RunResult run = RunPrint(Args({}, sample), m_work);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string first = WithoutJobId(Output());
    fs::path installed;
    for (const auto &entry : fs::recursive_directory_iterator(m_work / "root"))
        if (entry.path().filename() == "zvpagegen.so")
            installed = entry.path();
    ASSERT_FALSE(installed.empty());
    std::ofstream(installed, std::ios::trunc) << "an earlier build";
    run = RunPrint(Args({}, sample), m_work);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(WithoutJobId(Output()), first);
}
