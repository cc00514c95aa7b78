// The UI resource modules: strings in both languages, the tool-tip text table
// and the help tables, in both keys' modules.
#include <cstring>

#include "uires.h"
#include "userif_fixture.h"
#include "win/loader.h"
#include "win/resources.h"
#include "zvplat/machine.h"

namespace {

std::vector<DWORD> Pairs(HMODULE h, WORD wType, WORD wId)
{
    HRSRC hr = FindResourceW(h, MAKEINTRESOURCEW(wId), MAKEINTRESOURCEW(wType));
    if (hr == NULL)
        return {};
    DWORD cb = SizeofResource(h, hr);
    const BYTE *pb = (const BYTE *)LockResource(LoadResource(h, hr));
    std::vector<DWORD> v(cb / 4);
    if (pb)
        memcpy(v.data(), pb, v.size() * 4);
    return v;
}

std::u16string String(HMODULE h, UINT id)
{
    WCHAR sz[256] = {0};
    int n = LoadStringW(h, id, sz, 256);
    return std::u16string(sz, n > 0 ? n : 0);
}

} // namespace

TEST_F(UiTest, UiResourceModulesHoldStringsAndTables)
{
    ASSERT_TRUE(InstallModel()); // copies the built modules into the machine's driver folder
    for (const char *pszFile : {"zvuires.rsc", "zvuireshe.rsc"}) {
        SCOPED_TRACE(pszFile);
        HMODULE h = LoadLibraryExA((std::string(ZV_DRIVER_FOLDER) + pszFile).c_str(), NULL,
                                   LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(h, nullptr);
        zvplat::SetUserDefaultLanguage(0x0409);
        EXPECT_EQ(String(h, 1029), u"On");
        EXPECT_EQ(String(h, 11029), u"On");
        EXPECT_FALSE(String(h, UISTR_CAPTION).empty());
        zvplat::SetUserDefaultLanguage(0x0411);
        EXPECT_EQ(String(h, 11029), u"オン");
        EXPECT_EQ(String(h, 1029), u"On");

        // Tool tips: pairs in their ranges, each string there in both copies,
        // ending with a zero pair; 10505 and 11304 are chosen in code.
        std::vector<DWORD> tips = Pairs(h, RES_UI_TOOLTIPS, RESID_UI_TOOLTIPS);
        ASSERT_GE(tips.size(), 4u);
        EXPECT_EQ(tips[tips.size() - 2], 0u);
        EXPECT_EQ(tips[tips.size() - 1], 0u);
        for (size_t i = 0; i + 2 < tips.size(); i += 2) {
            EXPECT_GE(tips[i], 10003u);
            EXPECT_LE(tips[i], 17412u);
            EXPECT_NE(tips[i], 10505u);
            EXPECT_NE(tips[i], 11304u);
            EXPECT_GE(tips[i + 1], (DWORD)UISTR_TOOLTIP_FIRST);
            EXPECT_LE(tips[i + 1], (DWORD)UISTR_TOOLTIP_LAST);
            EXPECT_FALSE(String(h, tips[i + 1]).empty());
            EXPECT_FALSE(String(h, tips[i + 1] + 10000).empty());
        }
        for (UINT id : {7081u, 7082u, 7261u, 7262u})
            EXPECT_FALSE(String(h, id + 10000).empty());

        // Help tables: the dialog first, every topic the id itself.
        for (WORD wTable = 1; wTable <= HELPIDS_TABLES; wTable++) {
            std::vector<DWORD> help = Pairs(h, RES_UI_HELPIDS, wTable);
            ASSERT_GE(help.size(), 4u) << wTable;
            EXPECT_GE(help[0], 1000u);
            EXPECT_LT(help[0], 1300u);
            for (size_t i = 0; i + 2 < help.size(); i += 2)
                EXPECT_EQ(help[i], help[i + 1]);
            EXPECT_EQ(help[help.size() - 2], 0u);
        }
        FreeLibrary(h);
    }
}

// Every bitmap the pages draw is a 4-bit device-independent bitmap of its
// list's size.
TEST_F(UiTest, UiResourceBitmapsHaveTheirSizes)
{
    ASSERT_TRUE(InstallModel());
    HMODULE h = LoadLibraryExA(ZV_DRIVER_FOLDER "zvuires.rsc", NULL, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(h, nullptr);
    const struct
    {
        WORD wFirst, cCount;
        LONG cx, cy;
    } ranges[] = {{30000, 6, 64, 64},
                  {30100, 72, 88, 88},
                  {30200, 4, 85, 26},
                  {30300, 4, 64, 64},
                  {30400, 7, 64, 64}};
    for (const auto &r : ranges) {
        for (WORD i = 0; i < r.cCount; i++) {
            SCOPED_TRACE(r.wFirst + i);
            HRSRC hr = FindResourceW(h, MAKEINTRESOURCEW(r.wFirst + i), MAKEINTRESOURCEW(2));
            ASSERT_NE(hr, nullptr);
            DWORD cb = SizeofResource(h, hr);
            const BYTE *pb = (const BYTE *)LockResource(LoadResource(h, hr));
            ASSERT_NE(pb, nullptr);
            ASSERT_GE(cb, 40u + 64u);
            LONG cx, cy;
            WORD wBits;
            memcpy(&cx, pb + 4, 4);
            memcpy(&cy, pb + 8, 4);
            memcpy(&wBits, pb + 14, 2);
            EXPECT_EQ(cx, r.cx);
            EXPECT_EQ(cy, r.cy);
            EXPECT_EQ(wBits, 4);
            EXPECT_EQ(cb, 40u + 64u + (DWORD)((cx * 4 + 31) / 32 * 4 * cy));
        }
    }
    FreeLibrary(h);
}

// The strings the document pages, the paper checks and the equipment lists
// load: each in English at its id and in both languages at id + 10000, in
// both keys' modules, so that no question of theirs counts as no.
TEST_F(UiTest, UiResourceModulesHoldThePagesMessagesAndListStrings)
{
    ASSERT_TRUE(InstallModel());
    std::vector<UINT> ids = {7, 258, 1003, 1015, 9006};
    for (UINT id = 9023; id <= 9062; id++)
        if (id != 9025 && id != 9026 && id != 9028 && id != 9030 && id != 9037 && id != 9039 &&
            id != 9044)
            ids.push_back(id);
    for (UINT id : {9502, 9503, 9504, 9505, 9506, 9509, 9510, 9511, 9514, 9515})
        ids.push_back(id);
    for (const char *pszFile : {"zvuires.rsc", "zvuireshe.rsc"}) {
        SCOPED_TRACE(pszFile);
        HMODULE h = LoadLibraryExA((std::string(ZV_DRIVER_FOLDER) + pszFile).c_str(), NULL,
                                   LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(h, nullptr);
        for (LANGID lang : {0x0409, 0x0411}) {
            zvplat::SetUserDefaultLanguage(lang);
            for (UINT id : ids) {
                EXPECT_FALSE(String(h, id).empty()) << id;
                EXPECT_FALSE(String(h, id + 10000).empty()) << id + 10000;
            }
        }
        EXPECT_NE(String(h, 11003), String(h, 1003)); // Japanese under a Japanese user
        FreeLibrary(h);
    }
}
