// The font substitution page driven as a user drives it, over a fixed list
// of system faces: the printer fonts of every model, the rows built from the
// stored table, the user's choices written to the printer data on OK only,
// the default table, the option fonts the equipment dialog adds, and the
// read-only view.
#include "devsheet_fixture.h"
#include "resource_types.h"
#include "page_subst.h"
#include "zvplat/gdi.h"

namespace ui = zvplat::ui;
namespace gdi = zvplat::gdi;

namespace {

const char16_t kNone[] = u"(No substitution)";

class SubstPageTest : public DevSheetTest
{
  protected:
    void TearDown() override
    {
        gdi::SetFontFamilies({});
        DevSheetTest::TearDown();
    }
    static void ToSubst()
    {
        ui::Script go;
        go.Page(u"Font substitution");
        go.Start();
    }
    // The stored table: false when its count is missing.
    bool StoredTable(std::vector<std::pair<std::u16string, std::u16string>> *pRows)
    {
        DWORD dwType = 0, dwCount = 0, cb = 0;
        if (GetPrinterDataA(m_hPrinter, (LPSTR)ZV_TTS_COUNT_VALUE, &dwType, (LPBYTE)&dwCount,
                            sizeof dwCount, &cb) != ERROR_SUCCESS)
            return false;
        EXPECT_EQ(dwType, (DWORD)REG_DWORD);
        std::vector<BYTE> rows = PrinterData(ZV_TTS_TABLE_VALUE);
        EXPECT_EQ(rows.size(), dwCount * sizeof(TTSUBSTROW));
        pRows->clear();
        for (size_t i = 0; i + sizeof(TTSUBSTROW) <= rows.size(); i += sizeof(TTSUBSTROW)) {
            TTSUBSTROW r;
            memcpy(&r, rows.data() + i, sizeof(r));
            pRows->push_back({r.szTrueType, r.szDevice});
        }
        return true;
    }
    void PutTable(const std::vector<std::pair<std::u16string, std::u16string>> &rows)
    {
        DWORD dwCount = (DWORD)rows.size();
        ASSERT_EQ(SetPrinterDataA(m_hPrinter, (LPSTR)ZV_TTS_COUNT_VALUE, REG_DWORD,
                                  (LPBYTE)&dwCount, sizeof dwCount),
                  (DWORD)ERROR_SUCCESS);
        std::vector<TTSUBSTROW> v(rows.size());
        memset(v.data(), 0, v.size() * sizeof(TTSUBSTROW));
        for (size_t i = 0; i < rows.size(); i++) {
            memcpy(v[i].szTrueType, rows[i].first.data(), rows[i].first.size() * 2);
            memcpy(v[i].szDevice, rows[i].second.data(), rows[i].second.size() * 2);
        }
        PutPrinterData(ZV_TTS_TABLE_VALUE, v.data(), (DWORD)(v.size() * sizeof(TTSUBSTROW)));
    }
};

using Rows = std::vector<std::pair<std::u16string, std::u16string>>;
using Lines = std::vector<std::u16string>;

// Every model's printer fonts (the language-only fonts left out for a model
// of another language, the installed option fonts added) and the rows the
// stored table gives; OK writes the table the rows describe.
TEST_F(SubstPageTest, EveryModelsFontsAndRows)
{
    struct Case
    {
        const char *pszModel;
        Lines fonts;
        Lines rows;
        Rows written;
    } cases[] = {
        {UI_DESK,
         {kNone, u"Roman", u"Sans", u"Mono"},
         {u"MS Mincho\t(No substitution)", u"Arial\tSans"},
         {{u"Arial", u"Sans"}}},
        {"ZV Desk 1200J",
         {kNone, u"Roman", u"Sans", u"Mono"},
         {u"MS Mincho\t(No substitution)", u"Arial\t(No substitution)"},
         {}},
        {UI_OFFICE,
         {kNone, u"Roman", u"Sans", u"Mono", u"Roman Wide", u"Sans Narrow"},
         {u"MS Mincho\t(No substitution)", u"Arial\tSans"},
         {{u"Arial", u"Sans"}}},
        {"ZV Office 6600C",
         {kNone, u"Roman", u"Sans", u"Mono", u"Roman Wide", u"Sans Narrow", u"Script",
          u"Barcode 39", u"OCR-B"},
         {u"MS Mincho\t(No substitution)", u"Arial\tSans"},
         {{u"Arial", u"Sans"}}},
    };
    gdi::SetFontFamilies({{u"MS Mincho"}, {u"Arial"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszModel);
        Reinstall(c.pszModel);
        Lines fonts, rows;
        ToSubst();
        ui::Push(ui::RunAction("look", [&](HWND sheet) {
            HWND page = ui::Script::CurrentPage(sheet);
            fonts = ComboLines(GetDlgItem(page, 11205));
            rows = ListLines(GetDlgItem(page, 11201));
            EXPECT_EQ(ItemText(page, 11203), u"MS Mincho");
        }));
        ui::Script s;
        s.Ok();
        EXPECT_TRUE(DeviceSheet(s));
        EXPECT_EQ(fonts, c.fonts);
        EXPECT_EQ(rows, c.rows);
        Rows written;
        ASSERT_TRUE(StoredTable(&written));
        EXPECT_EQ(written, c.written);
    }
}

// Faces are taken once, TrueType only, without vertical faces; a face the
// printer has itself shows that font and cannot be redirected; the user's
// choices become the table in list order, rows without a font left out.
TEST_F(SubstPageTest, ChoicesAreWrittenOnOk)
{
    gdi::SetFontFamilies({{u"Arial"},
                          {u"Arial"},
                          {u"@MS Gothic"},
                          {u"Courier New"},
                          {u"Fixedsys", false},
                          {u"Sans"},
                          {u"Times New Roman"},
                          {u"Verdana"}});
    ASSERT_TRUE(InstallModel(UI_DESK));
    Lines rows, after;
    bool bSansLocked = false;
    ToSubst();
    ui::Push(ui::RunAction("start", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        rows = ListLines(GetDlgItem(page, 11201));
        EXPECT_EQ(ComboText(GetDlgItem(page, 11205)), u"Sans");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 11205)));
    }));
    ui::Push(ui::ChooseAction(11201, 2));
    ui::Push(ui::RunAction("sans", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        bSansLocked = !IsWindowEnabled(GetDlgItem(page, 11205));
        EXPECT_EQ(ItemText(page, 11203), u"Sans");
    }));
    ui::Push(ui::ChooseAction(11201, 3));
    ui::Push(ui::ChooseAction(11205, u"Mono"));
    ui::Push(ui::ChooseAction(11201, 4));
    ui::Push(ui::ChooseAction(11205, u"Roman"));
    ui::Push(ui::ChooseAction(11201, 1));
    ui::Push(ui::ChooseAction(11205, 0));
    ui::Push(ui::RunAction("after", [&](HWND sheet) {
        after = ListLines(GetDlgItem(ui::Script::CurrentPage(sheet), 11201));
    }));
    ui::Script s;
    s.Ok();
    EXPECT_TRUE(DeviceSheet(s));
    EXPECT_EQ(rows, (Lines{u"Arial\tSans", u"Courier New\tMono", u"Sans\tSans",
                           u"Times New Roman\tRoman", u"Verdana\t(No substitution)"}));
    EXPECT_TRUE(bSansLocked);
    EXPECT_EQ(after, (Lines{u"Arial\tSans", u"Courier New\t(No substitution)", u"Sans\tSans",
                            u"Times New Roman\tMono", u"Verdana\tRoman"}));
    Rows written;
    ASSERT_TRUE(StoredTable(&written));
    EXPECT_EQ(written, (Rows{{u"Arial", u"Sans"},
                             {u"Sans", u"Sans"},
                             {u"Times New Roman", u"Mono"},
                             {u"Verdana", u"Roman"}}));
}

// Nothing is written on Cancel, nor on OK when the rows describe the stored
// table; a stored font the model does not offer is shown as none and is
// dropped at the next write; no font for any row writes an empty table.
TEST_F(SubstPageTest, WhatIsWrittenAndWhatIsNot)
{
    gdi::SetFontFamilies({{u"Arial"}, {u"Times New Roman"}, {u"Courier New"}});
    ASSERT_TRUE(InstallModel(UI_DESK));
    Rows written;
    {
        ui::Script s;
        s.Page(u"Font substitution").Select(11201, 1).Select(11205, u"Mono").Cancel();
        EXPECT_FALSE(DeviceSheet(s));
        EXPECT_FALSE(StoredTable(&written));
    }
    {
        ui::Script s;
        s.Page(u"Font substitution").Ok();
        EXPECT_TRUE(DeviceSheet(s));
        EXPECT_FALSE(StoredTable(&written)) << "the rows are the model's table";
    }
    PutTable({{u"Arial", u"Helvetica"}, {u"Courier New", u"Mono"}});
    {
        Lines rows;
        ToSubst();
        ui::Push(ui::RunAction("look", [&](HWND sheet) {
            rows = ListLines(GetDlgItem(ui::Script::CurrentPage(sheet), 11201));
        }));
        ui::Script s;
        s.Select(11201, 2).Select(11205, u"Roman").Ok();
        EXPECT_TRUE(DeviceSheet(s));
        EXPECT_EQ(rows, (Lines{u"Arial\t(No substitution)", u"Times New Roman\t(No substitution)",
                               u"Courier New\tMono"}));
        ASSERT_TRUE(StoredTable(&written));
        EXPECT_EQ(written, (Rows{{u"Courier New", u"Roman"}}));
    }
    {
        ui::Script s;
        s.Page(u"Font substitution").Select(11201, 2).Select(11205, 0).Ok();
        EXPECT_TRUE(DeviceSheet(s));
        ASSERT_TRUE(StoredTable(&written));
        EXPECT_TRUE(written.empty());
    }
}

// The default button lists the model's default table: 1026 for a model
// whose table id is 1 or 1026, else 1027, which these models lack (empty).
TEST_F(SubstPageTest, DefaultButtonReadsTheModelsDefaultTable)
{
    gdi::SetFontFamilies({{u"Arial"}, {u"Courier New"}, {u"Times New Roman"}});
    struct Case
    {
        WORD wSubstId;
        Lines rows;
    } cases[] = {
        {1, {u"Arial\tSans", u"Courier New\t(No substitution)", u"Times New Roman\tRoman"}},
        {1026, {u"Arial\tSans", u"Courier New\t(No substitution)", u"Times New Roman\tRoman"}},
        {1101,
         {u"Arial\t(No substitution)", u"Courier New\t(No substitution)",
          u"Times New Roman\t(No substitution)"}},
    };
    ASSERT_TRUE(InstallModel(UI_DESK));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wSubstId);
        Lines rows;
        ToSubst();
        ui::Push(ui::RunAction("model", [&](HWND sheet) {
            PUIDATA p = PageRecord(sheet);
            ASSERT_NE(p, nullptr);
            LePut16(p->pModelInfo + MI_TTSUBSTID, c.wSubstId);
        }));
        ui::Push(ui::ClickAction(10004));
        ui::Push(ui::RunAction("look", [&](HWND sheet) {
            rows = ListLines(GetDlgItem(ui::Script::CurrentPage(sheet), 11201));
        }));
        ui::Script s;
        s.Cancel();
        EXPECT_FALSE(DeviceSheet(s));
        EXPECT_EQ(rows, c.rows);
    }
}

// Without the right to change settings no row can be redirected and the
// default button is off.
TEST_F(SubstPageTest, NoPermissionLocksTheFonts)
{
    gdi::SetFontFamilies({{u"Arial"}, {u"Verdana"}});
    ASSERT_TRUE(InstallModel(UI_DESK));
    std::vector<bool> enabled;
    ToSubst();
    ui::Push(ui::RunAction("look", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        enabled.push_back(IsWindowEnabled(GetDlgItem(page, 11205)) != 0);
        enabled.push_back(IsWindowEnabled(GetDlgItem(page, 10004)) != 0);
        ui::Choose(GetDlgItem(page, 11201), 1);
        enabled.push_back(IsWindowEnabled(GetDlgItem(page, 11205)) != 0);
    }));
    ui::Script s;
    s.Cancel();
    EXPECT_FALSE(DeviceSheet(s, DPS_NOPERMISSION));
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false}));
}

// An option font installed in the equipment dialog becomes a printer font
// when the page is shown again, and a face of that name now prints with it.
TEST_F(SubstPageTest, OptionFontsFromTheEquipmentDialogJoinThePrinterFonts)
{
    gdi::SetFontFamilies({{u"Arial"}, {u"Script"}});
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    Lines before, fonts, rows;
    ToSubst();
    ui::Push(ui::RunAction("before", [&](HWND sheet) {
        before = ListLines(GetDlgItem(ui::Script::CurrentPage(sheet), 11201));
    }));
    ui::Script go;
    go.Page(u"Equipment").Click(11103).Select(15406, 1).Ok().Page(u"Font substitution");
    go.Start();
    ui::Push(ui::RunAction("after", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        fonts = ComboLines(GetDlgItem(page, 11205));
        rows = ListLines(GetDlgItem(page, 11201));
    }));
    ui::Script s;
    s.Ok();
    EXPECT_TRUE(DeviceSheet(s));
    EXPECT_EQ(before, (Lines{u"Arial\tSans", u"Script\t(No substitution)"}));
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(fonts.back(), u"Script");
    EXPECT_EQ(rows, (Lines{u"Arial\tSans", u"Script\tScript"}));
    Rows written;
    ASSERT_TRUE(StoredTable(&written));
    EXPECT_EQ(written, (Rows{{u"Arial", u"Sans"}, {u"Script", u"Script"}}));
    DEVICEPROPERTY dp;
    ASSERT_TRUE(Stored(&dp));
    EXPECT_EQ(+dp.wFontCount, 1);
}

TEST_F(SubstPageTest, ReadOnlyViewOfTheStoredTable)
{
    gdi::SetFontFamilies({{u"Arial"}, {u"Courier New"}});
    ASSERT_TRUE(InstallModel(UI_DESK));
    PUIDATA p = FillUiData(m_hPrinter, NULL, UIMODE_DEVICE, NULL);
    ASSERT_NE(p, nullptr);
    Lines rows;
    bool bFontsShown = true;
    ui::Push(ui::RunAction("look", [&](HWND dlg) {
        rows = ListLines(GetDlgItem(dlg, 16301));
        bFontsShown = IsWindowVisible(GetDlgItem(dlg, 16302)) != 0;
    }));
    ui::Push(ui::OkAction());
    WORD wId = p->dwLangFlag ? IDD_SHOWSUBST : (WORD)(IDD_SHOWSUBST + 1000);
    EXPECT_EQ(
        DialogBoxParamW(p->hUIResource, MAKEINTRESOURCEW(wId), NULL, fnShowSubstDlg, (LPARAM)p), 1);
    EXPECT_EQ(rows, (Lines{u"Arial\tSans", u"Courier New\tMono"}));
    EXPECT_FALSE(bFontsShown);
    EXPECT_EQ(cHelpInit, 0);
    FreeUiData(p);
}

} // namespace
