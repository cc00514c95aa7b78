// Device-font text through the whole print command: the printer is asked for
// the size the document gives, on both roads.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "print_run.h"
#include "voltra_reader.h"

namespace fs = std::filesystem;
using namespace zvroadtest;

namespace {

class PrintDeviceFont : public WorkFolderTest
{
  protected:
    // The stream's font height and width commands, in order.
    std::vector<std::string> Sizes(const std::string &road, const std::string &model,
                                   const fs::path &doc, std::string *pStream)
    {
        fs::path out = m_work / (road + ".prn");
        RunResult run =
            RunPrint({"--road", road, "-m", model, "-r", (m_work / ("root-" + road)).string(), "-o",
                      out.string(), doc.string()},
                     m_work);
        EXPECT_EQ(run.status, 0) << road << ": " << run.err;
        *pStream = ReadFile(out);
        zvvoltra::Result result = zvvoltra::Read(*pStream, true);
        EXPECT_TRUE(result.ok) << result.error << " at " << result.errorOffset;
        std::vector<std::string> sizes;
        for (const zvvoltra::Item &item : result.items)
            if (item.kind == zvvoltra::Kind::Command &&
                (item.terminator == "hmF" || item.terminator == "wmF") && !item.params.empty())
                sizes.push_back(item.terminator + "=" + item.params[0]);
        return sizes;
    }
};

} // namespace

// The same device font at two sizes: the printer gets each size as the em
// height, and a character width in proportion (the Roman face's average width
// is 450 thousandths of the em), on both roads and as the same stream.
TEST_F(PrintDeviceFont, DeviceFontTextAsksThePrinterForTheDocumentsSize)
{
    fs::path doc = m_work / "sizes.zvd";
    std::ofstream(doc) << "document Sizes\n"
                          "page\n"
                          "  font DejaVu Sans 40 device=1\n"
                          "  text 300 400 Hello\n"
                          "  font DejaVu Sans 90 device=1\n"
                          "  text 300 800 Hello\n"
                          "end-page\n"
                          "end-document\n";
    std::string nt4, w2k;
    std::vector<std::string> sizesNt4 = Sizes("nt4", "ZV Desk 1200", doc, &nt4);
    std::vector<std::string> sizesW2k = Sizes("w2k", "ZV Desk 1200", doc, &w2k);
    const std::vector<std::string> want = {"wmF=18", "hmF=40", "wmF=41", "hmF=90"};
    EXPECT_EQ(sizesNt4, want);
    EXPECT_EQ(sizesW2k, want);
    EXPECT_EQ(nt4.size(), w2k.size());
}
