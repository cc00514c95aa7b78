// The tag library found by module key and bound by name, and the tag data
// behaviour its callers rely on.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "driver_printer.h"
#include "platform_fixture.h"
#include "tag_library.h"
#include "win/spooler.h"
#include "zvplat/machine.h"

namespace {

class TagLibrary : public ZvPlatformTest
{
  protected:
    // The order matters: the printer must exist before it is opened, and the library is found
    // through the open handle. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ZvPlatformTest::SetUp();
        ASSERT_TRUE(InstallDriverPrinter("ZV Tags"));
        ASSERT_TRUE(OpenPrinterA((LPSTR) "ZV Tags", &m_hPrinter, NULL));
        ASSERT_TRUE(ZVLoadTagLibrary(m_hPrinter, &m_lib));
    }
    // Releases in reverse order. After a SetUp that stopped early it works on the initial values
    // of the members, which is why both have initialisers.
    void TearDown() override
    {
        ZVFreeTagLibrary(&m_lib);
        ClosePrinter(m_hPrinter);
        ZvPlatformTest::TearDown();
    }
    HANDLE m_hPrinter = nullptr;
    TAGLIBRARY m_lib{}; // the printer's tag library, bound by SetUp
};

} // namespace

TEST_F(TagLibrary, UserPapersRoundTripThroughTheTagData)
{
    HANDLE hTag = nullptr;
    ASSERT_NE(m_lib.pfnOpenTag(&hTag, "ZV Tags", 0), 0);
    // With a null buffer the call only returns the number of entries, here 0 because nothing has
    // been inserted in this category.
    EXPECT_EQ(m_lib.pfnGetSubID(hTag, nullptr, TAGCAT_USERPAPER), 0);

    // Two records of equal length but different bytes, so a mix-up of the ids shows in the
    // comparison below.
    const BYTE paperA[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const BYTE paperB[12] = {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    LONG idA = m_lib.pfnSubInsert(hTag, paperA, "Postcard", 12, TAGCAT_USERPAPER);
    LONG idB = m_lib.pfnSubInsert(hTag, paperB, "Label", 12, TAGCAT_USERPAPER);
    ASSERT_GT(idA, 0);
    ASSERT_GT(idB, idA);

    // Count first, fetch second: the fetching call is given no capacity, so the array must already
    // have room for the count, here two WORDs.
    ASSERT_EQ(m_lib.pfnGetSubID(hTag, nullptr, TAGCAT_USERPAPER), 2);
    WORD ids[2] = {};
    m_lib.pfnGetSubID(hTag, ids, TAGCAT_USERPAPER);
    EXPECT_EQ(ids[0], idA);
    EXPECT_EQ(ids[1], idB);

    CHAR name[TAG_NAME_MAX];
    // The success value depends on the category: a user paper answers TAG_USERENTRY, while the
    // watermark in the next test answers TAG_OK.
    EXPECT_EQ(m_lib.pfnGetSubName(hTag, idB, name, TAGCAT_USERPAPER), TAG_USERENTRY);
    EXPECT_STREQ(name, "Label");
    BYTE got[12];
    EXPECT_EQ(m_lib.pfnGetSubstance(hTag, idA, got, 12, TAGCAT_USERPAPER), TAG_OK);
    EXPECT_EQ(memcmp(got, paperA, 12), 0);
    EXPECT_EQ(m_lib.pfnGetIDFromName(hTag, "Postcard", TAGCAT_USERPAPER), idA);
    EXPECT_EQ(m_lib.pfnGetIDFromName(hTag, "Nothing", TAGCAT_USERPAPER), -1);

    // Deleting removes just this entry: the count drops from 2 to 1, and asking for the deleted
    // id's name gives a negative result.
    EXPECT_EQ(m_lib.pfnSubDelete(hTag, idA, TAGCAT_USERPAPER), TAG_OK);
    EXPECT_EQ(m_lib.pfnGetSubID(hTag, nullptr, TAGCAT_USERPAPER), 1);
    EXPECT_LT(m_lib.pfnGetSubName(hTag, idA, name, TAGCAT_USERPAPER), 0);
    m_lib.pfnCloseTag(hTag);
}

TEST_F(TagLibrary, AShortChangeKeepsTheRestOfAWatermarkRecord)
{
    HANDLE hTag = nullptr;
    ASSERT_NE(m_lib.pfnOpenTag(&hTag, "ZV Tags", 1), 0);
    // The fill values tell old bytes from new: 0x5A marks the stored record and 0x11 the change.
    std::vector<BYTE> record(756, 0x5A);
    LONG id = m_lib.pfnSubInsert(hTag, record.data(), "Draft", 756, TAGCAT_WATERMARK);
    ASSERT_GT(id, 0);
    std::vector<BYTE> head(288, 0x11);
    EXPECT_EQ(m_lib.pfnSubChange(hTag, id, head.data(), 288, TAGCAT_WATERMARK), TAG_OK);
    std::vector<BYTE> got(756);
    ASSERT_EQ(m_lib.pfnGetSubstance(hTag, id, got.data(), 756, TAGCAT_WATERMARK), TAG_OK);
    // The boundary of the change: 288 bytes replace offsets 0 to 287, so 288 is the first offset
    // that keeps its old value.
    EXPECT_EQ(got[287], 0x11);
    EXPECT_EQ(got[288], 0x5A);
    // Names of category 1 answer ok; asking for more bytes than stored fails.
    CHAR name[TAG_NAME_MAX];
    EXPECT_EQ(m_lib.pfnGetSubName(hTag, id, name, TAGCAT_WATERMARK), TAG_OK);
    std::vector<BYTE> tooMuch(800);
    EXPECT_EQ(m_lib.pfnGetSubstance(hTag, id, tooMuch.data(), 800, TAGCAT_WATERMARK), 0);
    m_lib.pfnCloseTag(hTag);
}

TEST_F(TagLibrary, APrinterNameCannotLeaveTheTagData)
{
    HANDLE hTag = nullptr;
    // A name with parent steps is accepted rather than refused, so the test has to look at where
    // the record ends up on disk.
    ASSERT_NE(m_lib.pfnOpenTag(&hTag, "..\\..\\escape", 0), 0);
    BYTE rec[12] = {};
    ASSERT_GT(m_lib.pfnSubInsert(hTag, rec, "x", 12, TAGCAT_USERPAPER), 0);
    m_lib.pfnCloseTag(hTag);
    // The record lies in a folder directly below the tag data.
    int records = 0;
    // Walks the whole root, not just the tag data, so a record that landed elsewhere below the
    // root is found and fails the path check.
    for (auto &entry : std::filesystem::recursive_directory_iterator(m_root)) {
        if (entry.path().extension() != ".rec")
            continue;
        records++;
        // Three parent steps go from the file to its folder, to the folder above, and to tagdata,
        // so the record must lie exactly two folder levels down.
        EXPECT_EQ(entry.path().parent_path().parent_path().parent_path(),
                  std::filesystem::path(m_root) / "tagdata");
    }
    // Also fails when the record was written outside the root, because the walk would then count
    // 0.
    EXPECT_EQ(records, 1);
}

TEST_F(TagLibrary, FailuresReachTheCaller)
{
    // A second binding next to the fixture's m_lib, so the failures below leave the fixture's own
    // copy alone.
    TAGLIBRARY lib;
    ASSERT_TRUE(ZVLoadTagLibrary(m_hPrinter, &lib));
    HANDLE hTag = nullptr;
    // An injected failure hits one call: the first open returns 0, and the same call right after
    // it succeeds without any reset.
    zvplat::InjectFailure("ZVTAGOpenTag", ERROR_ACCESS_DENIED);
    EXPECT_EQ(lib.pfnOpenTag(&hTag, "ZV Tags", 0), 0);
    ASSERT_NE(lib.pfnOpenTag(&hTag, "ZV Tags", 0), 0);
    zvplat::InjectFailure("ZVTAGSubInsert", ERROR_DISK_FULL);
    BYTE rec[12] = {};
    // A failed insert gives -1, unlike a failed open, which gives 0.
    EXPECT_EQ(lib.pfnSubInsert(hTag, rec, "x", 12, TAGCAT_USERPAPER), -1);
    lib.pfnCloseTag(hTag);
    ZVFreeTagLibrary(&lib);

    // A library that lacks the entries is not bound at all.
    std::string dataFile = InstalledDriverFile("zvdrv.ini");
    // The data file is replaced as a whole, so the load has no other module name to find.
    std::filesystem::remove(dataFile);
    std::ofstream(dataFile)
        << "[User Mode Printer Driver Information]\r\nTagFileModule=zvnoenable.so\r\n";
    EXPECT_FALSE(ZVLoadTagLibrary(m_hPrinter, &lib));
    // A refused library leaves no module handle behind for the caller to free.
    EXPECT_EQ(lib.hModule, nullptr);
    std::filesystem::remove(dataFile);
    // Now the TagFileModule key itself is absent, which must fail like a module without the
    // entries.
    std::ofstream(dataFile)
        << "[User Mode Printer Driver Information]\r\nOutputModule=zvumout.so\r\n";
    EXPECT_FALSE(ZVLoadTagLibrary(m_hPrinter, &lib));
}
