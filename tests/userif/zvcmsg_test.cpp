// The message program started and closed by its window, and the probe of
// the status-monitor library.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "settings.h"
#include "zvcmsg.h"
#include "userif_fixture.h"
#include "win/spooler.h"
#include "win/user.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;

namespace {

// Drives the message and status-monitor calls through small files in the test's root folder. The
// number in dispmsg.user sets when the simulated user closes the window, dispmsg.log shows what
// was started, and in the derived fixture statusmon.answer steers the monitor library. SetUp
// installs the model first, because the programs and libraries are looked up in its driver folder,
// and fills a record that holds nothing but the printer handle.
class MessageTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(InstallModel());
        memset(&m_rec, 0, sizeof m_rec);
        m_rec.hPrinter = m_hPrinter;
    }
    void TearDown() override
    {
        // A message left open is closed, so that no program outlives its test.
        while (DeleteZVCMsg())
            ;
        UiTest::TearDown();
    }

    // Host path of a file in the machine's driver folder.
    static std::string DriverFile(const char *pszName)
    {
        return zvplat::HostPath(std::string(ZV_DRIVER_FOLDER) + pszName);
    }

    void UserClosesAfter(int ms) { std::ofstream(m_root + "/dispmsg.user") << ms; }

    std::string Log()
    {
        std::ifstream in(m_root + "/dispmsg.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static HWND Window() { return FindWindowA(NULL, ZVCMSG_WINDOW); }

    UIDATA m_rec;
};

TEST_F(MessageTest, ModeOneReturnsWithTheWindowShownAndDeleteClosesIt)
{
    // With 0 the window is not closed by the user: it stays up until DeleteZVCMsg closes it, which
    // the checks below rely on.
    UserClosesAfter(0);
    EXPECT_FALSE(DeleteZVCMsg()); // nothing to close yet
    ASSERT_TRUE(ShowZVCMsg(&m_rec, 501, 1));
    EXPECT_NE(Window(), (HWND)NULL);
    // The message number is the third tab-separated field and the mode the fourth. Comparing the
    // whole log also proves that the program was started once only.
    EXPECT_EQ(Log(), "ZVMSGBX\tZORVA_PrinterDriver\t501\t1\tzvdrv.ini\n");
    EXPECT_TRUE(DeleteZVCMsg());
    EXPECT_EQ(Window(), (HWND)NULL);
    EXPECT_FALSE(DeleteZVCMsg());
}

TEST_F(MessageTest, ModeZeroReturnsOnlyAfterTheUserClosedIt)
{
    UserClosesAfter(800);
    // The clock starts before the call, so a return without waiting for the user shows up as less
    // than 800 ms.
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(ShowZVCMsg(&m_rec, 502, 0));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));
    EXPECT_EQ(Window(), (HWND)NULL);
    EXPECT_EQ(Log(), "ZVMSGBX\tZORVA_PrinterDriver\t502\t0\tzvdrv.ini\n");
}

TEST_F(MessageTest, MissingProgramIsReportedByFalse)
{
    fs::remove(DriverFile("zvdispmsg"));
    EXPECT_FALSE(ShowZVCMsg(&m_rec, 501, 1));
    EXPECT_FALSE(ShowZVCMsg(NULL, 501, 1));
}

class MonitorTest : public MessageTest
{
  protected:
    void Answer(const char *pszWord) { std::ofstream(m_root + "/statusmon.answer") << pszWord; }
};

TEST_F(MonitorTest, PresentMonitorHandsOverItsBlock)
{
    // 7 is neither of the two answers, so a 1 afterwards must have been written by the call.
    DWORD dwPresent = 7;
    PBYTE pBlock = NULL;
    ASSERT_TRUE(IsExistStatusMonitor(m_hPrinter, NULL, 0, &dwPresent, &pBlock, NULL));
    EXPECT_EQ(dwPresent, 1u);
    ASSERT_NE(pBlock, nullptr);
    // The block begins with an array of string pointers, read here by index.
    LPSTR *apsz = (LPSTR *)pBlock;
    EXPECT_STREQ(apsz[0], "ZVMON:" UI_PRINTER); // the printer's own name was asked for
    EXPECT_STREQ(apsz[7], "DOVER.DLL");
    // The block belongs to the caller once its address was handed over.
    ZVMemFree(pBlock);
    // Without a block address the block is freed; a given name is used.
    dwPresent = 0;
    EXPECT_TRUE(IsExistStatusMonitor(m_hPrinter, "Other", 0, &dwPresent, NULL, NULL));
    EXPECT_EQ(dwPresent, 1u);
}

TEST_F(MonitorTest, AnswersThatDoNotGiveTheBlock)
{
    struct Case
    {
        const char *what;
        std::function<void()> setup;
        BOOL result;
    };
    // The setups add up, since nothing is reset between cases: the answer word and the replaced
    // library stay in place for the cases after them.
    const Case cases[] = {
        {"size but failed read", [&] { Answer("failread"); }, TRUE},
        {"no size", [&] { Answer("nosize"); }, FALSE},
        {"entry missing",
         [&] {
             fs::copy_file(std::string(ZV_DRIVER_DIR) + "/DOVER.DLL", DriverFile("Z_QMON32.DLL"),
                           fs::copy_options::overwrite_existing);
         },
         FALSE},
        {"library missing", [&] { fs::remove(DriverFile("Z_QMON32.DLL")); }, FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.setup();
        DWORD dwPresent = 7;
        // A non-null start value that must not be used as an address; it proves that the call
        // itself clears the pointer.
        PBYTE pBlock = (PBYTE)1;
        // The first case returns TRUE with no monitor reported and no block, so the result alone
        // does not say that a block is there.
        EXPECT_EQ(IsExistStatusMonitor(m_hPrinter, NULL, 0, &dwPresent, &pBlock, NULL), c.result);
        EXPECT_EQ(dwPresent, 0u);
        EXPECT_EQ(pBlock, nullptr);
    }
    // Even a refused call without a printer clears the flag; without a place for the flag the call
    // just fails.
    DWORD dwPresent = 7;
    EXPECT_FALSE(IsExistStatusMonitor(NULL, NULL, 0, &dwPresent, NULL, NULL));
    EXPECT_EQ(dwPresent, 0u);
    EXPECT_FALSE(IsExistStatusMonitor(m_hPrinter, NULL, 0, NULL, NULL, NULL));
}

} // namespace
