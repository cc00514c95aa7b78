// The sample's barcode page through the whole print road: printed by the
// print command in the models' barcode fonts, the printer's stream pictured
// by the page preview at the device resolution, and every symbol on the
// picture decoded by a real barcode reader (zbarimg, Debian's zbar-tools) to
// what the page's "# reads" lines say: all 26 types upright and symbols turned
// a quarter round either way and half round.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "print_run.h"

namespace fs = std::filesystem;
using namespace zvroadtest;

namespace {

bool HaveZbar()
{
    return system("command -v zbarimg >/dev/null 2>&1") == 0;
}

std::string Quoted(const fs::path &p)
{
    return "'" + p.string() + "'";
}

// The page (from 1) that holds the document's "# reads" lines, and those lines.
int ReadsPage(const std::string &document, std::vector<std::string> *pReads)
{
    std::istringstream in(document);
    std::string line;
    int page = 0, found = 0;
    while (std::getline(in, line)) {
        size_t a = line.find_first_not_of(" \t");
        if (a == std::string::npos)
            continue;
        line = line.substr(a);
        if (line == "page")
            page++;
        else if (line.compare(0, 8, "# reads ") == 0) {
            pReads->push_back(line.substr(8));
            found = page;
        }
    }
    return found;
}

std::vector<std::string> Decode(const fs::path &picture)
{
    std::vector<std::string> out;
    std::string cmd = "zbarimg -q -Supca.enable -Supce.enable " + Quoted(picture) + " 2>/dev/null";
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof(buf), pipe)) {
            std::string s = buf;
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
                s.pop_back();
            if (!s.empty())
                out.push_back(s);
        }
        pclose(pipe);
    }
    return out;
}

class PrintBarcode : public WorkFolderTest
{};

} // namespace

TEST_F(PrintBarcode, EverySymbolOfTheSamplesBarcodePageReadsBack)
{
    if (!HaveZbar())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    const fs::path sample = fs::path(ZV_SOURCE_DIR) / "examples" / "sample.zvd";
    std::vector<std::string> expected;
    int page = ReadsPage(ReadFile(sample), &expected);
    ASSERT_GT(page, 0);
    ASSERT_GE(expected.size(), 39u);

    RunResult run = RunPrint({"-r", (m_work / "root").string(), "-o", (m_work / "out.prn").string(),
                              "--resolution", "600", sample.string()},
                             m_work);
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path preview = fs::path(ZV_ZVPRINT).parent_path() / "zvpreview";
    std::string cmd = Quoted(preview) + " --dpi 600 -o " + Quoted(m_work / "pages") + " " +
                      Quoted(m_work / "out.prn") + " >/dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    fs::path picture = m_work / "pages" / ("out-" + std::to_string(page) + ".png");
    ASSERT_TRUE(fs::exists(picture)) << picture;

    std::vector<std::string> read = Decode(picture);
    std::sort(expected.begin(), expected.end());
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, expected);
}
