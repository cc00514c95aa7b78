// The pages' shared rules as tables: zoom clamping, resolution names, path
// comparison, square roots, duplex papers, the colour print path, long
// papers, staple warnings, paper select codes, and dialog centring.
#include <cstring>
#include <string>

#include "page_helpers.h"
#include "paper_rules.h"
#include "userif.h"
#include "win/files.h"
#include "zvplat/ui.h"
#include "userif_fixture.h"

namespace {

// The smaller factor wins before the clamp: 250 and 300 give 250, which is cut to 200, while 40
// and 300 give 40, which is raised to 50. A zeroed record therefore still yields a usable ratio of
// 50.
TEST(PageRules, ZoomRatioIsTheSmallerClampedTo50To200)
{
    struct Case
    {
        WORD x, y, want;
    } cases[] = {{40, 300, 50}, {100, 150, 100}, {250, 300, 200}, {60, 80, 60}, {0, 0, 50}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x * 1000 + c.y);
        DRIVEREXTRA ex{};
        ex.wZoomX = c.x;
        ex.wZoomY = c.y;
        EXPECT_EQ(ZVCheckZoomRatio(&ex), c.want);
    }
}

// The base is halved once for each shift step and the result picks the name: 600 with shift 1 is
// 300 and gives 1060, and 1200 with shift 2 is also 300. Key 1 moves to the 1070 row. A resolution
// outside the set, such as 400, a key of 2 or a negative shift gives 0.
TEST(PageRules, ResolutionNamesFromShiftKeyAndBase)
{
    struct Case
    {
        int shift, key, base;
        WORD want;
    } cases[] = {{0, 0, 300, 1060}, {0, 1, 300, 1070},  {1, 0, 600, 1060},
                 {0, 1, 600, 1071}, {0, 0, 1200, 1062}, {2, 1, 1200, 1070},
                 {0, 0, 400, 0},    {0, 2, 600, 0},     {-1, 0, 600, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base * 100 + c.shift * 10 + c.key);
        EXPECT_EQ(GetResStringFromSft(c.shift, c.key, c.base), c.want);
    }
}

TEST(PageRules, SmallHelpers)
{
    EXPECT_EQ(ZVPathCmp("C:\\Drv\\a.DLL", "c:\\drv\\A.dll"), 0);
    // The result only tells equal from different: a string that is a prefix of the other gives 1,
    // not a negative order value.
    EXPECT_EQ(ZVPathCmp("ab", "abc"), 1);
    EXPECT_EQ(ZVPathCmp("\xe4", "\xc4"), 1) << "only A-Z fold";
    EXPECT_EQ(GetSQRT(3, 12), 6u);
    // The root of the product is rounded down: 2 * 3 = 6 has a root of about 2.45, which gives 2.
    EXPECT_EQ(GetSQRT(2, 3), 2u);
    EXPECT_EQ(GetSQRT(0, 5), 0u);
    // The product of the two largest values does not fit in 32 bits, so this case fails if the
    // multiplication is done in a DWORD.
    EXPECT_EQ(GetSQRT(0xFFFFFFFF, 0xFFFFFFFF), 0xFFFFFFFFu);
    for (SHORT s : {20, 27, 28, 37, 43, 256, 517})
        EXPECT_FALSE(ZVIsDuplexPaper(s)) << s;
    for (SHORT s : {9, 1, 1000})
        EXPECT_TRUE(ZVIsDuplexPaper(s)) << s;
}

TEST(PageRules, ColourPrintPathTurnsOffWhatItCannotCarry)
{
    // Path 0 loses merge, watermark, font bit 0x01 and the overlay. Path 2 with mode 1 keeps its
    // layout and loses only the font bit and the overlay. The last two rows must come through
    // unchanged.
    struct Case
    {
        SHORT path, mode;
        WORD layoutAfter, fontAfter;
        SHORT overlayAfter;
    } cases[] = {
        {0, 0, LAYOUT_FIT, 0x02, 0},
        {2, 1, LAYOUT_FIT | LAYOUT_MERGE | LAYOUT_WATERMARK, 0x02, 0},
        {2, 0, LAYOUT_FIT | LAYOUT_MERGE | LAYOUT_WATERMARK, 0x03, 3},
        {1, 1, LAYOUT_FIT | LAYOUT_MERGE | LAYOUT_WATERMARK, 0x03, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path * 10 + c.mode);
        DRIVERDEVMODE dm{};
        dm.ex.sColorPrintPath = c.path;
        dm.ex.sPrintMode = c.mode;
        dm.ex.wLayout = LAYOUT_FIT | LAYOUT_MERGE | LAYOUT_WATERMARK;
        dm.ex.wFontFlags = 0x03;
        dm.ex.sOverlayMode = 3;
        // The return value is TRUE whether or not something was switched off, so only the fields
        // below show what happened.
        EXPECT_TRUE(ValidatePrnMode(&dm));
        EXPECT_EQ(dm.ex.wLayout, c.layoutAfter);
        EXPECT_EQ(dm.ex.wFontFlags, c.fontAfter);
        EXPECT_EQ(dm.ex.sOverlayMode, c.overlayAfter);
    }
    EXPECT_FALSE(ValidatePrnMode(NULL));
}

class RecordTest : public UiDlgTest
{
  protected:
    void SetUp() override
    {
        UiDlgTest::SetUp();
        // A fatal failure here keeps the test body from running, so the tests can use m_p without
        // checking it.
        ASSERT_TRUE(OpenRecord(UI_DESK, UIMODE_DEVMODE));
    }
};

TEST_F(RecordTest, LongPapersNeedTheModelAndALengthOverItsLimit)
{
    PMODELINFO pmi = m_p->pModelInfo;
    // The limits block lies inside the model data at an offset stored there. Bytes 12 and 13 hold
    // the length limit, low byte first, in tenths of a millimetre: 4000 is 0x0FA0, stored as A0
    // 0F.
    PMODELINFO pLimits = pmi + MIWord(pmi, MI_LIMITS_OFF);
    pLimits[12] = (BYTE)(4000 & 0xFF); // 400 mm
    pLimits[13] = (BYTE)(4000 >> 8);
    // A copy, so the cases leave the record's own device mode alone.
    DRIVERDEVMODE dm = *m_p->pDevmode;
    dm.ex.wLayout &= (WORD)~LAYOUT_FIT;
    struct Case
    {
        bool modelBit;
        SHORT paper;
        // Unit 1 counts tenths of a millimetre and unit 0 hundredths of an inch: 1500 in unit 0 is
        // 15 inches or 381 mm, below the limit. The length must exceed the limit, as exactly 4000
        // is not long.
        SHORT unit;
        WORD length;
        bool want;
    } cases[] = {
        {false, 256, 1, 5000, false}, // the model allows none
        {true, 9, 1, 5000, false},    // a model paper is never long
        {true, 256, 1, 5000, true},   {true, 256, 1, 4000, false},
        {true, 256, 0, 1600, true}, // 16 inch = 406.4 mm
        {true, 256, 0, 1500, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paper * 100000 + c.unit * 10000 + c.length);
        // Only bit 0x10 changes. The last case leaves it set, and the user paper checks after the
        // loop depend on that.
        pmi[MI_CAPS78] = (BYTE)(c.modelBit ? pmi[MI_CAPS78] | 0x10 : pmi[MI_CAPS78] & ~0x10);
        dm.dm.dmPaperSize = c.paper;
        dm.ex.sUserUnit = c.unit;
        dm.ex.wUserLength = c.length;
        EXPECT_EQ(IsLongPaper(m_p, &dm) != FALSE, c.want);
    }
    // A user paper's length comes from its form base entry.
    FORMBASEENTRY &e = m_p->pFormBase->aEntry[0];
    // The device mode still holds the last case's 15 inches, which is under the limit, so a TRUE
    // below can only come from this entry's 450 mm.
    e.wFormId = 1000;
    e.lLength = 4500;
    dm.dm.dmPaperSize = 1000;
    EXPECT_TRUE(IsLongPaper(m_p, &dm));
    e.lLength = 3000;
    EXPECT_FALSE(IsLongPaper(m_p, &dm));
}

TEST_F(RecordTest, StapleWarningsBySidePaperAndPosition)
{
    DRIVERDEVMODE dm = *m_p->pDevmode;
    dm.ex.wLayout &= (WORD) ~(LAYOUT_FIT | LAYOUT_MERGE);
    dm.ex.wPaperFlags |= PAPERF_STAPLE;
    // The device mode names form 77 throughout. The rule finds this entry by its form id and
    // judges the paper by the entry's wPaperId, which is what the cases vary.
    FORMBASEENTRY &e = m_p->pFormBase->aEntry[0];
    e.wFormId = 77;
    dm.dm.dmPaperSize = 77;
    struct Case
    {
        SHORT orientation;
        bool twoUp;
        WORD paper;
        SHORT pos;
        bool want;
    } cases[] = {
        // Portrait binds on side 1: small papers warn at 3 and 4, others at 1.
        {DMORIENT_PORTRAIT, false, 5, 3, true},
        {DMORIENT_PORTRAIT, false, 5, 1, false},
        {DMORIENT_PORTRAIT, false, 9, 1, true},
        {DMORIENT_PORTRAIT, false, 9, 4, false},
        // Landscape binds on side 2: the other way round.
        {DMORIENT_LANDSCAPE, false, 5, 1, true},
        {DMORIENT_LANDSCAPE, false, 9, 3, true},
        {DMORIENT_LANDSCAPE, false, 9, 1, false},
        // Two pages per sheet exchange the sides.
        {DMORIENT_PORTRAIT, true, 9, 3, true},
        {DMORIENT_LANDSCAPE, true, 9, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.orientation * 1000 + c.twoUp * 100 + c.paper * 10 + c.pos);
        dm.dm.dmOrientation = c.orientation;
        // Two-up needs both the layout bit and a merge kind, so they are set and cleared together.
        // Portrait two-up on paper 9 then behaves as side 2 and warns at position 3, like the
        // plain landscape row.
        dm.ex.wLayout = c.twoUp ? LAYOUT_MERGE : 0;
        dm.ex.sMergeKind = c.twoUp ? 1 : 0;
        e.wPaperId = c.paper;
        dm.ex.sStaplePos = c.pos;
        EXPECT_EQ(ZVStapleWarningCheck(NULL, m_p, &dm) != FALSE, c.want);
    }
    // The last case, which warned, is still in place, so the staple flag alone makes the
    // difference here.
    dm.ex.wPaperFlags &= (WORD)~PAPERF_STAPLE;
    EXPECT_FALSE(ZVStapleWarningCheck(NULL, m_p, &dm));
}

TEST_F(RecordTest, PaperSelectCodesAreCutToTheirLengths)
{
    const PAPERTABLE *ppt = m_p->pPaperTable;
    ASSERT_GT(ppt->cRows, 0u);
    const PAPERINFO &row = ppt->aRows[0];
    CHAR szBuf[16];
    // A value no code can have, which shows that the call overwrites it.
    DWORD cch = 99;
    ASSERT_TRUE(ZVGetPaperSelectCommand(row.sPaperId, ppt, szBuf, &cch, TRUE));
    // The code may fill its field without a NUL, so the length is bounded at 7 and the expected
    // string is built from pointer and count.
    EXPECT_EQ(cch, (DWORD)strnlen(row.szCode1, 7));
    EXPECT_EQ(std::string(szBuf), std::string(row.szCode1, cch));
    ASSERT_TRUE(ZVGetPaperSelectCommand(row.sPaperId, ppt, szBuf, &cch, FALSE));
    EXPECT_LE(cch, 5u);
    EXPECT_FALSE(ZVGetPaperSelectCommand(-5, ppt, szBuf, &cch, TRUE));
    EXPECT_EQ(TrayIdToNamestringId(m_p->pModelInfo, -123), 0);
    // The model's own default source must have a name, whereas the unknown tray above yields 0.
    EXPECT_NE(TrayIdToNamestringId(m_p->pModelInfo, MIShort(m_p->pModelInfo, MI_DEFSOURCE)), 0);
}

TEST_F(RecordTest, DialogsAreCentredButNeverAboveOrLeftOfTheScreen)
{
    HWND parent =
        CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 100, 100, 400, 300, NULL, NULL, NULL, NULL);
    HWND small =
        CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 200, 100, parent, NULL, NULL, NULL);
    HWND large =
        CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 800, 700, parent, NULL, NULL, NULL);
    // The parent's centre is (300, 250), so a 200 by 100 window lands at (200, 200). The 800 by
    // 700 one would land at (-100, -100), and both coordinates are raised to 0.
    ZVDlgSetCenter(small);
    RECT r;
    GetWindowRect(small, &r);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right - r.left, 200);
    // The window was created without WS_VISIBLE, so centring also shows it.
    EXPECT_TRUE(IsWindowVisible(small));
    ZVDlgSetCenter(large);
    GetWindowRect(large, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    // The owner goes last, because destroying it first would take its owned windows along and
    // leave their handles stale.
    DestroyWindow(large);
    DestroyWindow(small);
    DestroyWindow(parent);
}

} // namespace

namespace {

TEST_F(RecordTest, ModulesFilesAndMessages)
{
    // The path is allocated for the caller, who releases it with ZVMemFree, as with the other
    // strings fetched in this test.
    LPSTR pszDriver = GetDriverPath(m_hPrinter, m_p->pModelInfo);
    ASSERT_NE(pszDriver, nullptr);
    EXPECT_EQ(std::string(pszDriver), ZV_DRIVER_FOLDER "zvprops4.so"); // the UserIFModule key
    ZVMemFree(pszDriver);
    LPSTR pszMsg = GetDispMsgPath(m_hPrinter);
    ASSERT_NE(pszMsg, nullptr);
    EXPECT_EQ(std::string(pszMsg), ZV_DRIVER_FOLDER "zvdispmsg");
    ZVMemFree(pszMsg);
    // The flag selects the character type of the returned buffer, FALSE for ANSI and TRUE for
    // UTF-16, hence the casts.
    LPSTR pszFolder = (LPSTR)ZVGetDriverDirectory(m_hPrinter, FALSE);
    LPWSTR pszFolderW = (LPWSTR)ZVGetDriverDirectory(m_hPrinter, TRUE);
    ASSERT_TRUE(pszFolder && pszFolderW);
    EXPECT_EQ(std::string(pszFolder), ZV_DRIVER_FOLDER);
    // The empty u"" literal turns the joined narrow literal into UTF-16.
    EXPECT_EQ(std::u16string(pszFolderW), u"" ZV_DRIVER_FOLDER);
    ZVMemFree(pszFolder);
    ZVMemFree(pszFolderW);
    LPSTR pszName = NULL;
    ASSERT_TRUE(GetModuleDatName(m_hPrinter, &pszName));
    EXPECT_EQ(std::string(pszName), "zvdrv.ini");
    ZVMemFree(pszName);
    ASSERT_TRUE(GetUserFriendlyName(m_hPrinter, &pszName));
    EXPECT_EQ(std::string(pszName), UI_PRINTER);
    ZVMemFree(pszName);
    CHAR szTemp[MAX_PATH];
    HANDLE hFile = NULL;
    // The call hands back both the path and an open handle, so the caller must close the file and
    // delete it.
    ASSERT_TRUE(ZVGetTempFile(szTemp, "ZVT", &hFile));
    DWORD cbWritten = 0;
    EXPECT_TRUE(WriteFile(hFile, "x", 1, &cbWritten, NULL));
    CloseHandle(hFile);
    EXPECT_NE(GetFileAttributesA(szTemp), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(std::string(szTemp).find("ZVT"), std::string::npos);
    DeleteFileA(szTemp);
    EXPECT_FALSE(ExecuteCmd(NULL, SW_SHOW));

    // Message boxes take both strings from the UI resource module.
    m_p->hUIResource = GetUIResource(m_hPrinter, m_p->pModelInfo);
    ASSERT_NE(m_p->hUIResource, nullptr);
    // Cleared so that the count below covers just the two calls that follow. The second one finds
    // no text and returns -1 without showing a box, which leaves one entry.
    zvplat::ui::ClearLogs();
    EXPECT_EQ(ThrowMessage(NULL, m_p, TRUE, 9000, 9063, MB_OK), IDOK);
    EXPECT_EQ(ThrowMessage(NULL, m_p, TRUE, 9000, 4242, MB_OK), -1) << "a text that is not there";
    std::vector<zvplat::ui::MessageBoxCall> boxes = zvplat::ui::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Printer Properties");
    EXPECT_EQ(boxes[0].text, u"The password must have exactly 4 digits.");
}

TEST_F(RecordTest, PaperSizesAgainstTheModel)
{
    PCMODELINFO pmi = m_p->pModelInfo;
    PCMODELINFO pLimits = pmi + MIWord(pmi, MI_LIMITS_OFF);
    // The model's limits are in dots at the base resolution and are turned into tenths of a
    // millimetre, rounded down: 7016 dots at 600 per inch would give 2970.
    LONG lMaxW = (LONG)MIWord(pLimits, 4) * 254 / MIWord(pmi, MI_BASERES_X);
    LONG lMaxL = (LONG)MIWord(pLimits, 6) * 254 / MIWord(pmi, MI_BASERES_Y);
    // A paper exactly at both limits still fits; one tenth of a millimetre more in either
    // direction does not.
    EXPECT_FALSE(ZVIsOverSizePaper(lMaxW, lMaxL, pmi));
    EXPECT_TRUE(ZVIsOverSizePaper(lMaxW + 1, lMaxL, pmi));
    EXPECT_TRUE(ZVIsOverSizePaper(lMaxW, lMaxL + 1, pmi));

    // The output paper's size becomes the second user size, in its entry's unit.
    FORMBASEENTRY &e = m_p->pFormBase->aEntry[0];
    m_p->pDevmode->ex.sOutputPaper = (SHORT)e.wFormId;
    e.lWidth = 2540;
    e.lLength = 1270;
    e.wFlags = FBF_USER_MM;
    ASSERT_TRUE(ZVSetwFreeSizePhy(m_p, m_p->pFormBase));
    EXPECT_EQ(m_p->pDevmode->ex.sUserUnit2, 1);
    EXPECT_EQ(m_p->pDevmode->ex.wUserWidth2, 2540);
    // Without the millimetre flag the size is converted to hundredths of an inch: 2540 * 100 / 254
    // = 1000. The entry itself stays in tenths of a millimetre either way.
    e.wFlags = 0;
    ASSERT_TRUE(ZVSetwFreeSizePhy(m_p, m_p->pFormBase));
    EXPECT_EQ(m_p->pDevmode->ex.sUserUnit2, 0);
    EXPECT_EQ(m_p->pDevmode->ex.wUserWidth2, 1000); // 10 inch
    EXPECT_EQ(m_p->pDevmode->ex.wUserLength2, 500);
    // No form has this id, so there is no size to take and the call fails.
    m_p->pDevmode->ex.sOutputPaper = -7;
    EXPECT_FALSE(ZVSetwFreeSizePhy(m_p, m_p->pFormBase));

    DEVICEPROPERTY dp{};
    EXPECT_EQ(GetEquipMultibinID(pmi, &dp), 0) << "no units installed";
    EXPECT_EQ(SetStampmark(0, m_p), -1) << "no tag library in a device-mode record";
}

TEST_F(RecordTest, ControlsShownOrHiddenTogetherWithTheirState)
{
    HWND dlg = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
    HWND c = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, dlg, (HMENU)42,
                             NULL, NULL);
    ZVDlgDispWindow(dlg, 42, FALSE);
    EXPECT_FALSE(IsWindowEnabled(c));
    // The style bit is read directly because the parent is never shown, and IsWindowVisible would
    // report FALSE for the child in both states.
    EXPECT_EQ(GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE, 0);
    ZVDlgDispWindow(dlg, 42, TRUE);
    EXPECT_TRUE(IsWindowEnabled(c));
    EXPECT_NE(GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE, 0);
    ZVDlgDispWindow(dlg, 43, TRUE); // no such control: nothing happens
    DestroyWindow(dlg);
}

} // namespace
