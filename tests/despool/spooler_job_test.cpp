// The spooler's job records (GetJob) that the despooler reads.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "despool/despool_support.h"
#include "win/spooler.h"
#include "win/spooljob.h"
#include "zvplat/machine.h"

namespace {

// Stores jobs through AddJob and checks what GetJobW and GetJobA give back for them. Records are
// fetched in two calls, first without a buffer to learn the size, then with one of that size. The
// strings are reached through pointers in the returned record, so the buffer must stay alive while
// they are compared.
TEST_F(DespoolTest, GetJobLevels)
{
    DWORD id = AddJob("\\\\CLIENT", "Report");
    ASSERT_NE(id, 0u);
    HANDLE hPrinter = NULL;
    char name[] = TEST_PRINTER;
    ASSERT_TRUE(OpenPrinterA(name, &hPrinter, NULL));

    DWORD cbNeeded = 0;
    EXPECT_FALSE(GetJobW(hPrinter, id, 2, NULL, 0, &cbNeeded));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    // Strictly greater, because the strings need room beyond the fixed structure.
    ASSERT_GT(cbNeeded, sizeof(JOB_INFO_2W));
    std::vector<BYTE> buf(cbNeeded);
    ASSERT_TRUE(GetJobW(hPrinter, id, 2, buf.data(), cbNeeded, &cbNeeded));
    const JOB_INFO_2W *pji = (const JOB_INFO_2W *)buf.data();
    EXPECT_EQ(pji->JobId, id);
    EXPECT_EQ(std::u16string(pji->pDocument), u"Report");
    EXPECT_EQ(std::u16string(pji->pMachineName), u"\\\\CLIENT");
    EXPECT_EQ(std::u16string(pji->pDriverName), u"ZV Sample");
    EXPECT_EQ(pji->TotalPages, 3u);
    EXPECT_NE(pji->Submitted.wYear, 0);

    cbNeeded = 0;
    // Only the size matters here, so the expected failure is not checked.
    GetJobA(hPrinter, id, 1, NULL, 0, &cbNeeded);
    std::vector<BYTE> buf1(cbNeeded);
    ASSERT_TRUE(GetJobA(hPrinter, id, 1, buf1.data(), cbNeeded, &cbNeeded));
    EXPECT_STREQ(((const JOB_INFO_1A *)buf1.data())->pUserName, "alice");

    struct
    {
        DWORD id, level, error;
    } bad[] = {{id + 100, 2, ERROR_INVALID_PARAMETER},
               {0, 2, ERROR_INVALID_PARAMETER},
               {id, 3, ERROR_CALL_NOT_IMPLEMENTED},
               {id, 99, ERROR_INVALID_LEVEL}};
    for (auto &b : bad) {
        SCOPED_TRACE(b.level);
        // The buffer already held a level 2 record, so its size does not explain a refusal at that
        // level.
        EXPECT_FALSE(GetJobW(hPrinter, b.id, b.level, buf.data(), (DWORD)buf.size(), &cbNeeded));
        EXPECT_EQ(GetLastError(), b.error);
    }
    ClosePrinter(hPrinter);
    // Job, level and buffer are those of the call that succeeded; only the handle has changed.
    EXPECT_FALSE(GetJobW(hPrinter, id, 2, buf.data(), (DWORD)buf.size(), &cbNeeded));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

// A line break in a job's strings cannot add fields to the stored record.
TEST_F(DespoolTest, JobStringsStayInTheirField)
{
    // AddJob stores alice as the user, so reading mallory would mean the second line was taken as
    // a field.
    DWORD id = AddJob("PC", "Doc\nUser=mallory");
    HANDLE hPrinter = NULL;
    char name[] = TEST_PRINTER;
    ASSERT_TRUE(OpenPrinterA(name, &hPrinter, NULL));
    DWORD cbNeeded = 0;
    GetJobA(hPrinter, id, 2, NULL, 0, &cbNeeded);
    std::vector<BYTE> buf(cbNeeded);
    ASSERT_TRUE(GetJobA(hPrinter, id, 2, buf.data(), cbNeeded, &cbNeeded));
    EXPECT_STREQ(((const JOB_INFO_2A *)buf.data())->pUserName, "alice");
    ClosePrinter(hPrinter);
}

} // namespace
