// The resource module: copies of typed resources, finding a model, the paper
// table, strings under the two-language rule and the substitution table.
#include <cstring>
#include <filesystem>
#include <functional>

#include "internal.h"
#include "res_writer.h"
#include "settings_fixture.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

// Builds small resource containers by hand, loads them and checks what the resource calls return,
// so that a test can control each size, count and gap. Tests on SettingsTest use the real models
// from Setup instead, and some change the language, the stored printer data or the module file
// before calling. Handles from LoadContainer go back through FreeContainer, and copies from
// ZVGetResource through ZVFreeResource.
class ResourceFile : public SettingsTest
{
  protected:
    // Writes a container at a Windows path and loads it.
    HANDLE Write(const zvres::ContainerWriter &w, const char *pszName = "fixture.rsc")
    {
        std::string win = std::string("C:\\fixtures\\") + pszName;
        std::string host = zvplat::HostPath(win);
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        w.WriteFile(host);
        // The file must be complete before this load. The caller owns the handle and releases it
        // with FreeContainer.
        HANDLE h = LoadContainer(win);
        EXPECT_NE(h, nullptr);
        return h;
    }
    // Makes a model record of just the head, with all other fields zero. Only the low byte of the
    // id is written, which is enough for the ids 10 to 12 used here.
    static std::vector<uint8_t> Model(int id, const char *name)
    {
        std::vector<uint8_t> b(MI_HEAD_SIZE, 0);
        b[MI_MODELID] = (uint8_t)id;
        strcpy((char *)&b[MI_NAME], name);
        return b;
    }
};

TEST_F(ResourceFile, DefaultsResourceMustHoldBothRecords)
{
    zvres::ContainerWriter w;
    // The limit lies between these two sizes: 1776 bytes are refused and 1777 accepted. The fill
    // values differ so that a copy shows which resource it came from.
    w.AddRaw(RES_DEFAULTS, 1, std::vector<uint8_t>(1776, 1));
    w.AddRaw(RES_DEFAULTS, 2, std::vector<uint8_t>(1777, 2));
    w.AddRaw(RES_FONTLIST, 3, std::vector<uint8_t>());
    w.AddRaw(RES_FONTLIST, 4, std::vector<uint8_t>(3, 4));
    HANDLE h = Write(w);
    EXPECT_EQ(ZVGetResource(h, 1, RES_DEFAULTS), nullptr);
    BYTE *p = (BYTE *)ZVGetResource(h, 2, RES_DEFAULTS);
    ASSERT_NE(p, nullptr);
    // Offset 1776 is the last byte of the resource, so this shows that the copy is complete.
    EXPECT_EQ(p[1776], 2);
    ZVFreeResource(p);
    EXPECT_EQ(ZVGetResource(h, 3, RES_FONTLIST), nullptr); // size 0
    EXPECT_EQ(ZVGetResource(h, 5, RES_FONTLIST), nullptr); // missing
    p = (BYTE *)ZVGetResource(h, 4, RES_FONTLIST);
    ASSERT_NE(p, nullptr);
    ZVFreeResource(p);
    DRIVERDEVMODE dm;
    // The fill pattern shows whether a failed call wrote to the caller's record: resource 1 is too
    // short, so 0x33 must still be there afterwards.
    memset(&dm, 0x33, sizeof dm);
    EXPECT_FALSE(ZVGetDefDevmode(h, 1, &dm));
    EXPECT_EQ(((BYTE *)&dm)[0], 0x33); // untouched
    EXPECT_TRUE(ZVGetDefDevmode(h, 2, &dm));
    FreeContainer(h);
    EXPECT_EQ(ZVGetResource(NULL, 2, RES_DEFAULTS), nullptr);
}

TEST_F(ResourceFile, ModelLookupTellsNoMatchFromAMissingRecord)
{
    struct Case
    {
        const char *what;
        bool range, missing;
        const char *name;
        // A positive result is the model's id. 0 means that every record in the range was read and
        // none matched, while -1 means that this could not be established, because the range or a
        // record is missing. With record 11 missing, "A" is still found at 10, but "C" gives -1.
        int expected;
    } cases[] = {
        {"match", true, false, "B", 12},
        {"no match", true, false, "C", 0},
        {"case matters", true, false, "b", 0},
        {"record missing, match", true, true, "A", 10},
        {"record missing, no match", true, true, "C", -1},
        {"no range", false, false, "A", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zvres::ContainerWriter w;
        // Two little-endian words, 10 and 12, give the first and last model id to search.
        if (c.range)
            w.AddRaw(RES_MODELRANGE, RESID_MODELRANGE, {10, 0, 12, 0});
        w.AddRaw(RES_MODELINFO, 10, Model(10, "A"));
        if (!c.missing)
            w.AddRaw(RES_MODELINFO, 11, Model(11, "A2"));
        w.AddRaw(RES_MODELINFO, 12, Model(12, "B"));
        // Each mix of range and missing record has its own file name, so rows share a file only
        // when its contents are the same.
        HANDLE h = Write(w, c.range ? (c.missing ? "m.rsc" : "r.rsc") : "n.rsc");
        EXPECT_EQ(ZVGetPrinterID(h, c.name), c.expected);
        FreeContainer(h);
    }
}

TEST_F(ResourceFile, SubstitutionTableIsConvertedExceptOnTheDespoolerSide)
{
    zvres::ContainerWriter w;
    // The layout is a two-byte count followed by rows of 64 bytes, each holding two names of 32
    // bytes. Two rows therefore need 130 bytes.
    std::vector<uint8_t> b(2 + 2 * 64, 0);
    b[0] = 2;
    strcpy((char *)&b[2], "Arial");
    strcpy((char *)&b[2 + 32], "Sans");
    memset(&b[2 + 64], 'x', 64); // names that fill their fields without a NUL
    w.AddRaw(RES_TTSUBST, 7, b);
    // The count claims 5 rows, but a single byte follows. A build that converts the table has to
    // refuse it, or it would read past the end.
    w.AddRaw(RES_TTSUBST, 8, {5, 0, 'A'}); // shorter than its count
    HANDLE h = Write(w);
    void *p = ZVGetResource(h, 7, RES_TTSUBST);
    ASSERT_NE(p, nullptr);
    // This build hands out the stored bytes without converting them, so even the short table comes
    // back. The other builds widen the names to UTF-16 and check the count first.
    if (kZvBuild == ZVKB_S76) {
        EXPECT_EQ(memcmp(p, b.data(), b.size()), 0);
        void *pShort = ZVGetResource(h, 8, RES_TTSUBST); // handed out as it is
        EXPECT_NE(pShort, nullptr);
        ZVFreeResource(pShort);
    } else {
        const TTSUBSTTABLE *t = (const TTSUBSTTABLE *)p;
        EXPECT_EQ(t->cRows, 2);
        EXPECT_EQ(std::u16string(t->aRows[0].szTrueType), u"Arial");
        EXPECT_EQ(std::u16string(t->aRows[0].szDevice), u"Sans");
        // The stored name fills all 32 places, so the converted one keeps 31 characters and uses
        // the last place for the terminator.
        EXPECT_EQ(std::u16string(t->aRows[1].szTrueType), std::u16string(31, u'x'));
        EXPECT_EQ(ZVGetResource(h, 8, RES_TTSUBST), nullptr);
    }
    ZVFreeResource(p);
    FreeContainer(h);
}

TEST_F(SettingsTest, PaperInfoByKind)
{
    ASSERT_TRUE(Setup(DESK));
    // PI_ROW returns the address of the row itself, which then supplies the expected values for
    // the cases below.
    const PAPERINFO *pA4 = (const PAPERINFO *)ZVGetPaperInfo(m_pTable, 9, PI_ROW, 0);
    ASSERT_NE(pA4, nullptr);
    EXPECT_EQ(pA4->sPaperId, 9);
    struct Case
    {
        SHORT id;
        int kind, res;
        // Sizes are packed with the width in the high word and the length in the low word, in
        // tenths of a millimetre: A4 is 2100 by 2970. The printable area is stored for 600 dpi, so
        // 1200 doubles each side and 300 halves it, before packing. The code kinds return a
        // pointer into the table, cast to an integer. An unknown kind, or a paper that the table
        // lacks, gives 0.
        ULONG_PTR expected;
    } cases[] = {
        {9, PI_SIZE, 0, (2100u << 16) | 2970u},
        {9, PI_NAMEID, 0, 1009},
        {9, PI_PRINTABLE, 600, ((ULONG_PTR)pA4->wPrnWidth << 16) | pA4->wPrnLength},
        {9, PI_PRINTABLE, 1200, ((ULONG_PTR)pA4->wPrnWidth * 2 << 16) | (pA4->wPrnLength * 2u)},
        {9, PI_PRINTABLE, 300, ((ULONG_PTR)(pA4->wPrnWidth / 2) << 16) | (pA4->wPrnLength / 2u)},
        {9, PI_CODE1, 0, (ULONG_PTR)pA4->szCode1},
        {9, PI_CODE2, 0, (ULONG_PTR)pA4->szCode2},
        {9, PI_DATANUMBER, 0, 1},
        {9, 7, 0, 0},
        {9, -1, 0, 0},
        {2, PI_SIZE, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " res " + std::to_string(c.res));
        EXPECT_EQ(ZVGetPaperInfo(m_pTable, c.id, c.kind, c.res), c.expected);
    }
    EXPECT_STREQ((const char *)ZVGetPaperInfo(m_pTable, 9, PI_CODE2, 0), "A4");
    EXPECT_EQ(ZVGetPaperInfo(NULL, 9, PI_SIZE, 0), 0u);
}

// The language rule: whether strings come from id + 10000 (the model's own
// language) or from the base ids.
TEST_F(SettingsTest, TwoLanguageRuleOfTheBuild)
{
    struct Case
    {
        WORD model;
        LANGID user;
        UINT codePage;
        // In these rows the user builds go by the user's language for a Japanese model (1041,
        // which is 0x0411), while the Chinese and Korean models give TRUE even for user 0x0409.
        // The kernel builds go by the code page alone: 932 suits 1041, 936 suits 0x0804, 950 suits
        // 0x0404 and 949 suits 0x0412. Model 1033 gives FALSE there with either code page.
        BOOL userRule, kernelRule; // IsMotherLang in the user and in the kernel builds
    } cases[] = {
        {1033, 0x0409, 1252, TRUE, FALSE}, {1041, 0x0409, 1252, FALSE, FALSE},
        {1041, 0x0411, 1252, TRUE, FALSE}, {1041, 0x0411, 932, TRUE, TRUE},
        {1041, 0x0409, 932, FALSE, TRUE},  {1033, 0x0409, 932, TRUE, FALSE},
        {0x0804, 0x0409, 936, TRUE, TRUE}, {0x0404, 0x0409, 936, TRUE, FALSE},
        {0x0404, 0x0409, 950, TRUE, TRUE}, {0x0412, 0x0409, 949, TRUE, TRUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("model " + std::to_string(c.model) + " user " + std::to_string(c.user) +
                     " cp " + std::to_string(c.codePage));
        // Both settings are made for each row, because they belong to the simulated machine and
        // would otherwise carry over from the row before.
        zvplat::SetUserDefaultLanguage(c.user);
        zvplat::SetSystemCodePage(c.codePage);
        EXPECT_EQ(IsMotherLang(c.model), kZvKernel ? c.kernelRule : c.userRule);
    }
}

TEST_F(SettingsTest, StringsComeFromTheCopyTheRuleChooses)
{
    ASSERT_TRUE(Setup(DESKJ));
    struct Case
    {
        LANGID user;
        UINT codePage;
        const char *userText, *kernelText; // string 20 of the Japanese model
    } cases[] = {
        {0x0409, 1252, "Custom Size", "Custom Size"},
        {0x0411, 1252, "User Defined Size", "Custom Size"},
        {0x0411, 932, "User Defined Size", "User Defined Size"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.userText);
        zvplat::SetUserDefaultLanguage(c.user);
        zvplat::SetSystemCodePage(c.codePage);
        WCHAR sz[32];
        // ZVBaseIds turns the language rule into the last argument. TRUE reads string 20, "Custom
        // Size", and FALSE reads string 10020, "User Defined Size".
        EXPECT_GT(ZVLoadString(m_hRes, STRID_USER_SIZE, sz, 32, ZVBaseIds(m_pmi)), 0);
        EXPECT_EQ(zvplat::Utf16ToUtf8(sz), kZvKernel ? c.kernelText : c.userText);
    }
    // Cut to the buffer, always terminated; no buffer, no characters.
    WCHAR sz[5];
    // Five places hold four characters and the terminator, and the result does not count the
    // terminator.
    EXPECT_EQ(ZVLoadString(m_hRes, STRID_USER_SIZE, sz, 5, FALSE), 4);
    EXPECT_EQ(std::u16string(sz), u"User");
    EXPECT_EQ(ZVLoadString(m_hRes, STRID_USER_SIZE, NULL, 5, FALSE), 0);
    EXPECT_EQ(ZVLoadString(m_hRes, STRID_USER_SIZE, sz, 0, FALSE), 0);
    EXPECT_EQ(ZVLoadString(m_hRes, 999, sz, 5, FALSE), 0);
    // A paper by its localised name.
    EXPECT_EQ(ZVGetPaperID(m_hRes, m_pTable, u"B5 (JIS)", FALSE), 13);
    // The whole name has to match, so the beginning of a paper's name finds nothing and gives 0.
    EXPECT_EQ(ZVGetPaperID(m_hRes, m_pTable, u"B5", FALSE), 0);
}

TEST_F(SettingsTest, MissingResourceModule)
{
    ASSERT_TRUE(Setup(DESK));
    ZVFreeResDLL(m_hRes);
    // The handle is cleared so that the fixture does not keep one that has already been released.
    m_hRes = NULL;
    std::filesystem::remove(zvplat::HostPath(ZV_DRIVER_FOLDER "zvres.rsc"));
#if defined(ZV_KERNEL_MODE)
    // Each build finds the module through a different argument: the engine device, the data file's
    // path or the printer handle. With the file removed, all three forms must return null.
    EXPECT_EQ(ZVLoadResDLL(m_hdev), nullptr);
#elif defined(ZV_DESPOOLER_SIDE)
    EXPECT_EQ(ZVLoadResDLL(ZV_DRIVER_FOLDER "zvdrv.ini"), nullptr);
    EXPECT_EQ(ZVLoadResDLL((LPCSTR)NULL), nullptr);
#else
    EXPECT_EQ(ZVLoadResDLL(m_hPrinter), nullptr);
#endif
    EXPECT_EQ(ZVGetPrinterID(NULL, DESK), -1);
    DRIVERDEVMODE dm = m_def;
    // The 0 is a marker: without a resource module, validation has to return FALSE and leave the
    // record as it was.
    dm.dm.dmCopies = 0;
    EXPECT_FALSE(ZVValidateDevMode(NULL, m_pmi, &dm, &m_prop, m_hPrinter, m_pfb, m_pTable));
    EXPECT_EQ(dm.dm.dmCopies, 0); // nothing changed
}

TEST_F(SettingsTest, SubstitutionTableFromPrinterDataOrTheModel)
{
    ASSERT_TRUE(Setup(OFFICE));
    WORD wId = MIWord(m_pmi, MI_TTSUBSTID);
    TTSUBSTROW rows[2] = {};
    // The sizes are in bytes and include the terminator: "Arial" needs 6 characters of 2 bytes,
    // and "Sans" needs 5.
    memcpy(rows[0].szTrueType, u"Arial", 12);
    memcpy(rows[0].szDevice, u"Sans", 10);
    struct Case
    {
        const char *what;
        int countSize; // bytes of the stored count, 0 = none
        DWORD count;
        // A row takes 128 bytes, so a count of 2 agrees with 256 bytes but not with 200. A size of
        // 0 stores a value without bytes, which differs from -1, where no value exists: beside a
        // count of 0, the first gives the saved empty table and the second the model's table.
        int rowBytes; // bytes of the stored rows, -1 = none
        // When a nonzero count disagrees with the rows, the result is no table at all; the model's
        // table does not step in.
        bool table, fromPrinter;
    } cases[] = {
        {"no stored count: the model's table", 0, 0, -1, true, false},
        {"count of 0 without rows: the model's table", 4, 0, -1, true, false},
        {"count of 0 beside empty rows: the empty table saved", 4, 0, 0, true, true},
        {"count of 0 beside rows: the model's table", 4, 0, 128, true, false},
        {"empty rows without a count: the model's table", 0, 0, 0, true, false},
        {"count of 2 bytes: the model's table", 2, 1, -1, true, false},
        {"count and rows agree", 4, 2, 256, true, true},
        {"rows shorter than the count: no table", 4, 2, 200, false, false},
        {"rows longer than the count: no table", 4, 1, 256, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both values are deleted first, because a row that stores only one of them, or neither,
        // would otherwise see those of the row before.
        DeletePrinterDataA(m_hPrinter, (LPSTR)ZV_TTS_COUNT_VALUE);
        DeletePrinterDataA(m_hPrinter, (LPSTR)ZV_TTS_TABLE_VALUE);
        if (c.countSize)
            PutPrinterData(ZV_TTS_COUNT_VALUE, &c.count, c.countSize);
        DWORD cbRows = c.rowBytes > 0 ? (DWORD)c.rowBytes : 0;
        // At least one byte is allocated, so data() gives a usable pointer even when the stored
        // value is empty.
        std::vector<BYTE> stored(cbRows ? cbRows : 1, 0);
        memcpy(stored.data(), rows, cbRows < sizeof rows ? cbRows : sizeof rows);
        if (c.rowBytes >= 0)
            PutPrinterData(ZV_TTS_TABLE_VALUE, stored.data(), cbRows);
        PTTSUBSTTABLE p = NULL;
        ZVLoadTTSubstTable(m_hPrinter, m_hRes, wId, &p);
        ASSERT_EQ(p != nullptr, c.table);
        if (p == nullptr)
            continue;
        if (c.fromPrinter) {
            EXPECT_EQ(p->cRows, c.count);
            // An empty table has no first row to look at.
            if (c.count != 0) {
                EXPECT_EQ(std::u16string(p->aRows[0].szDevice), u"Sans");
            }
        } else {
            EXPECT_EQ(p->cRows, 4); // the Office model's table
            EXPECT_EQ(std::u16string(p->aRows[1].szTrueType), u"Arial Narrow");
        }
        // The caller owns the table and frees it the same way whether it came from printer data or
        // from the model.
        ZVMemFree(p);
    }
}

TEST_F(ResourceFile, StringBlocksAreWalkedToTheirEntry)
{
    zvres::ContainerWriter w;
    // A block holds 16 strings, and string id n is entry n % 16 of block n / 16 + 1. Entry 15 is
    // reached only by stepping over the 15 entries before it, each by its own length.
    w.AddString(15, "fifteen"); // last entry of block 1
    w.AddString(16, "sixteen"); // first entry of block 2
    // FALSE adds 10000 to the id, so asking for 15 reads this string.
    w.AddString(10015, "second fifteen");
    HANDLE h = Write(w);
    WCHAR sz[32];
    EXPECT_EQ(ZVLoadString(h, 15, sz, 32, TRUE), 7);
    EXPECT_EQ(std::u16string(sz), u"fifteen");
    EXPECT_EQ(ZVLoadString(h, 15, sz, 32, FALSE), 14);
    EXPECT_EQ(std::u16string(sz), u"second fifteen");
    EXPECT_EQ(ZVLoadString(h, 16, sz, 4, TRUE), 3);
    EXPECT_EQ(std::u16string(sz), u"six");
    // Block 1 exists because of string 15, but its entry 14 is empty, which counts as no string.
    EXPECT_EQ(ZVLoadString(h, 14, sz, 32, TRUE), 0);
    // 60000 + 10000 is 70000, more than a 16-bit id can hold; cut to 16 bits it would become 4464
    // and name another string.
    EXPECT_EQ(ZVLoadString(h, 60000, sz, 32, FALSE), 0); // past the last id
    FreeContainer(h);
}

// A model record or paper table whose counts or offsets reach past the
// resource's own bytes is refused whole: no reader gets a copy to walk.
TEST_F(SettingsTest, DamagedModelRecordsAndPaperTablesAreRefused)
{
    ASSERT_TRUE(Setup(OFFICE));
    DWORD cbModel = 0, cbTable = 0;
    const BYTE *pModel =
        (const BYTE *)ZVFindResourceData(m_hRes, (WORD)m_iModel, RES_MODELINFO, &cbModel);
    const BYTE *pTable =
        (const BYTE *)ZVFindResourceData(m_hRes, RESID_PAPERTABLE, RES_PAPERTABLE, &cbTable);
    ASSERT_NE(pModel, nullptr);
    ASSERT_NE(pTable, nullptr);
    // The intact bytes are kept here, and each row damages a copy of its own.
    const std::vector<uint8_t> model(pModel, pModel + cbModel), table(pTable, pTable + cbTable);
    // The rows below write into the first option group and the first destination group, so the
    // model must have at least one of each for those offsets to point at real data.
    ASSERT_GT(MIWord(pModel, MI_OPTGROUP_COUNT), 0);
    ASSERT_GT(MIWord(pModel, MI_DEST1_COUNT), 0);
    const WORD cb = (WORD)cbModel;
    const WORD offSources = MIWord(pModel, MI_SOURCE_OFF);
    const WORD offGroup = MIWord(pModel, MI_OPTGROUP_OFF);
    const WORD offDest = MIWord(pModel, MI_DEST1_OFF);
    // memcpy writes the word because the offset need not be aligned for a WORD.
    auto Put = [](std::vector<uint8_t> *pb, size_t off, WORD w) { memcpy(&(*pb)[off], &w, 2); };

    struct Case
    {
        const char *what;
        WORD type;
        // Most damages change a single count, length or offset and leave the size alone. An offset
        // such as cb - 6 still lies inside the record, but the data it should lead to no longer
        // fits. The two intact rows show that a refusal comes from the damage and not from the way
        // the container is rebuilt.
        std::function<void(std::vector<uint8_t> *)> damage;
        bool refused;
    } cases[] = {
        {"intact model", RES_MODELINFO, [](auto *) {}, false},
        {"shorter than the head", RES_MODELINFO, [](auto *p) { p->resize(MI_HEAD_SIZE - 1); },
         true},
        {"paper rows past the end", RES_MODELINFO,
         [&](auto *p) {
             // Paper rows take 8 bytes, and this is the smallest count that does not fit: with 100
             // bytes left, 12 rows fit and 13 would need 104.
             Put(p, MI_PAPER_COUNT, (WORD)((cb - MIWord(pModel, MI_PAPER_OFF)) / 8 + 1));
         },
         true},
        {"size limits at the end", RES_MODELINFO, [&](auto *p) { Put(p, MI_LIMITS_OFF, cb - 6); },
         true},
        {"position limits past the end", RES_MODELINFO,
         [&](auto *p) { Put(p, MI_POSLIMITS_OFF, 0xFFF0); }, true},
        {"source header at the end", RES_MODELINFO, [&](auto *p) { Put(p, MI_SOURCE_OFF, cb - 4); },
         true},
        {"source rows past the end", RES_MODELINFO,
         [&](auto *p) { Put(p, offSources + 6, cb - 8); }, true},
        {"resolution shifts past the end", RES_MODELINFO,
         [&](auto *p) { Put(p, MI_RES_OFF, cb - 1); }, true},
        {"memory values past the end", RES_MODELINFO,
         [&](auto *p) { Put(p, MI_MEMORY_COUNT, 0x4000); }, true},
        {"form memory levels past the end", RES_MODELINFO,
         [&](auto *p) { Put(p, MI_FORMMEM_COUNT, 0x8000); }, true},
        {"option group longer than the record", RES_MODELINFO,
         [&](auto *p) { Put(p, offGroup + 4, 0x7FFF); }, true},
        {"option group rows past the end", RES_MODELINFO,
         [&](auto *p) { Put(p, offGroup + 6, cb - 8); }, true},
        {"more option groups than the record holds", RES_MODELINFO,
         [&](auto *p) { Put(p, MI_OPTGROUP_COUNT, 0xFFFF); }, true},
        {"destination group longer than the record", RES_MODELINFO,
         [&](auto *p) { Put(p, offDest + 4, 0x7FFF); }, true},
        {"intact paper table", RES_PAPERTABLE, [](auto *) {}, false},
        {"one paper row more than the table holds", RES_PAPERTABLE,
         [&](auto *p) { Put(p, 0, (WORD)((cbTable - PAPERTABLE_HEAD) / sizeof(PAPERINFO) + 1)); },
         true},
        {"paper table without its head", RES_PAPERTABLE, [](auto *p) { p->resize(5); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = c.type == RES_MODELINFO ? model : table;
        c.damage(&b);
        WORD wId = c.type == RES_MODELINFO ? (WORD)m_iModel : (WORD)RESID_PAPERTABLE;
        zvres::ContainerWriter w;
        // The container holds only this resource, under its usual type and id.
        w.AddRaw(c.type, wId, b);
        std::string host = zvplat::HostPath("C:\\fixtures\\damaged.rsc");
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        w.WriteFile(host);
        HANDLE h = LoadContainer("C:\\fixtures\\damaged.rsc");
        ASSERT_NE(h, nullptr);
        // The error code is cleared so that one left by an earlier row cannot pass for this row's
        // result.
        SetLastError(0);
        PVOID pv = ZVGetResource(h, wId, c.type);
        EXPECT_EQ(pv == nullptr, c.refused);
        if (c.refused) {
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);
        }
        ZVFreeResource(pv);
        // The container is released before the next row writes the same file again.
        FreeContainer(h);
    }
}
