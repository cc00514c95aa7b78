// The print command under a file-size limit: a job whose stream cannot be
// written whole fails and names the cause; its output name holds a whole job
// or nothing, no temporary file stays beside it, and the machine's registry
// is as it was.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "print_run.h"
#include "win/registry.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;
using namespace zvroadtest;

namespace {

// Every file below a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path &folder)
{
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto &e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file())
            files[fs::relative(e.path(), folder).string()] = ReadFile(e.path());
    return files;
}

// Names in the work folder that begin with the output's name.
std::vector<std::string> OutputFiles(const fs::path &work)
{
    std::vector<std::string> names;
    for (auto &e : fs::directory_iterator(work))
        if (e.path().filename().string().rfind("out.prn", 0) == 0)
            names.push_back(e.path().filename().string());
    return names;
}

class PrintDiskFull : public WorkFolderTest
{
  protected:
    // The sample without its barcode page, whose glyphs make the spool file
    // larger than the printer's stream: the limits below are measured on the
    // stream. Its pictures are copied beside it.
    void SetUp() override
    {
        WorkFolderTest::SetUp();
        std::string text = ReadFile(ZV_SOURCE_DIR "/examples/sample.zvd");
        size_t cut = text.rfind("\npage\n");
        ASSERT_NE(cut, std::string::npos);
        std::ofstream(m_work / "sample.zvd") << text.substr(0, cut + 1) << "end-document\n";
        for (const auto &e : fs::directory_iterator(ZV_SOURCE_DIR "/examples"))
            if (e.path().extension() == ".png")
                fs::copy_file(e.path(), m_work / e.path().filename());
    }
    std::vector<std::string> Args() const
    {
        return {"-r", (m_work / "root").string(), "-o", (m_work / "out.prn").string(),
                (m_work / "sample.zvd").string()};
    }
};

// Values the despooler reads at every job: its clean-up day and the capture switch.
void FillRegistry(const fs::path &root)
{
    zvplat::SetRootFolder(root.string());
    for (const char *key :
         {"SOFTWARE\\ZORVA\\PRINTER\\ZV Desk 1200", "SOFTWARE\\ZORVA\\PRINTER\\ZVCLUE"}) {
        HKEY hKey = NULL;
        ASSERT_EQ(
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hKey, NULL),
            ERROR_SUCCESS);
        SYSTEMTIME st = {};
        st.wYear = 2001;
        st.wMonth = 1;
        st.wDay = 1;
        DWORD dwSwitch = 0;
        EXPECT_EQ(
            RegSetValueExA(hKey, "LastEraseTime", 0, REG_BINARY, (const BYTE *)&st, sizeof st),
            ERROR_SUCCESS);
        EXPECT_EQ(
            RegSetValueExA(hKey, "ZVCLUE", 0, REG_DWORD, (const BYTE *)&dwSwitch, sizeof dwSwitch),
            ERROR_SUCCESS);
        RegCloseKey(hKey);
    }
}

TEST_F(PrintDiskFull, AShortJobFailsAndLeavesNoOutput)
{
    FillRegistry(m_work / "root");
    RunResult whole = RunPrint(Args(), m_work);
    ASSERT_EQ(whole.status, 0) << whole.err;
    std::string good = ReadFile(m_work / "out.prn");
    ASSERT_GT(good.size(), 2000u);
    auto registry = Snapshot(m_work / "root" / "registry");
    ASSERT_FALSE(registry.empty());

    // Limits that stop the job in the spool file, at the printer's port, and
    // one byte before the port has the whole stream.
    std::vector<rlim_t> limits = {1200, 2000, (rlim_t)good.size() * 3 / 4, (rlim_t)good.size() - 1};
    for (bool bEarlierOutput : {false, true}) {
        for (rlim_t limit : limits) {
            SCOPED_TRACE(std::to_string(limit) + (bEarlierOutput ? " over an output" : ""));
            fs::remove(m_work / "out.prn");
            if (bEarlierOutput)
                std::ofstream(m_work / "out.prn") << "an earlier job";
            RunResult run = RunPrint(Args(), m_work, limit);
            EXPECT_NE(run.status, 0);
            EXPECT_TRUE(run.err.find("disk is full") != std::string::npos ||
                        run.err.find("File too large") != std::string::npos)
                << run.err;
            if (bEarlierOutput) {
                EXPECT_EQ(ReadFile(m_work / "out.prn"), "an earlier job");
                EXPECT_EQ(OutputFiles(m_work), std::vector<std::string>{"out.prn"});
            } else {
                EXPECT_TRUE(OutputFiles(m_work).empty());
            }
            EXPECT_EQ(Snapshot(m_work / "root" / "registry"), registry);
        }
    }

    // A message that cannot be logged still reaches the user.
    fs::path log = m_work / "root" / "dispmsg.log";
    fs::remove(log);
    fs::create_directory(log);
    RunResult unlogged = RunPrint(Args(), m_work, good.size() - 1);
    EXPECT_NE(unlogged.status, 0);
    EXPECT_NE(unlogged.err.find("ZVMSGBX\tZORVA/PrinterDriver\t505"), std::string::npos)
        << unlogged.err;
    fs::remove(log);

    // The machine prints as before.
    RunResult again = RunPrint(Args(), m_work);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(WithoutJobId(ReadFile(m_work / "out.prn")), WithoutJobId(good));
}

} // namespace
