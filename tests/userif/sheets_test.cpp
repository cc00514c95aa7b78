// The document and device property sheets through the built interface module
// and the property sheet library: pages per sheet, the device mode handed back
// only when every opened page applied, the device property record written on
// OK, tool tips, help, and a drawn page against a stored picture.
#include <cairo.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "install.h"
#include "packed_values.h"
#include "uires.h"
#include "frame.h"
#include "userif.h"
#include "userif_fixture.h"
#include "win/prsht.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"
#include "zvplat/ui_script.h"

namespace fs = std::filesystem;
namespace ui = zvplat::ui;

namespace {

class SheetTest : public UiSheetTest
{
  protected:
    void SetUp() override
    {
        UiSheetTest::SetUp();
        m_windows = ui::WindowCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(ui::WindowCount(), m_windows) << "a window was left behind";
        UiSheetTest::TearDown();
    }

    // Runs the document sheet through DrvDocumentProperties with the script.
    LONG DocumentSheet(ui::Script &s, DRIVERDEVMODE *pOut,
                       DWORD fMode = DM_IN_PROMPT | DM_OUT_BUFFER)
    {
        s.Start();
        return DocumentProperties(pOut, fMode);
    }

    BOOL DeviceSheet(ui::Script &s)
    {
        auto pfn = (PFN_PrinterProperties)Entry("PrinterProperties");
        EXPECT_NE(pfn, nullptr);
        s.Start();
        return pfn ? pfn(NULL, m_hPrinter) : FALSE;
    }

    size_t m_windows = 0;
};

std::vector<std::u16string> TabCaptions(HWND sheet)
{
    std::vector<std::u16string> out;
    HWND tab = GetDlgItem(sheet, IDC_PSTAB);
    int n = (int)SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        WCHAR buf[64] = {};
        TCITEMW it{};
        it.mask = TCIF_TEXT;
        it.pszText = buf;
        it.cchTextMax = 64;
        SendMessageW(tab, TCM_GETITEMW, (WPARAM)i, (LPARAM)&it);
        out.push_back(buf);
    }
    return out;
}

TEST_F(SheetTest, DocumentSheetHandsBackTheChangedDeviceModeValidated)
{
    ASSERT_TRUE(InstallModel());
    std::vector<std::u16string> tabs;
    ui::Script s;
    s.Page(u"Layout");
    s.Start();
    ui::Push(ui::RunAction("change", [&](HWND sheet) {
        tabs = TabCaptions(sheet);
        PUIDATA p = PageRecord(sheet);
        ASSERT_NE(p, nullptr);
        // Only the pages opened so far have cleared their bits.
        EXPECT_EQ(p->dwDocApplyBits,
                  (DWORD)(UI_DOCAPPLY_ALL & ~(DOCAPPLY_BASIC | DOCAPPLY_LAYOUT)));
        p->pDevmode->dm.dmCopies = 3;
        p->pDevmode->dm.dmOrientation = DMORIENT_LANDSCAPE;
    }));
    ui::Script ok;
    ok.Ok();
    DRIVERDEVMODE out{};
    ok.Start();
    EXPECT_EQ(DocumentProperties(&out), IDOK);
    EXPECT_EQ(tabs, (std::vector<std::u16string>{u"Basic", u"Layout", u"Decoration", u"Environment",
                                                 u"Utility"}));
    // Pages never opened keep their preset bits: the device mode came back.
    ASSERT_TRUE(IsMyDevmode(&out.dm));
    EXPECT_EQ(out.dm.dmCopies, 3);
    EXPECT_EQ(out.dm.dmOrientation, DMORIENT_LANDSCAPE);
    // The settings library finds nothing to repair in it.
    DRIVERDEVMODE checked{};
    ASSERT_TRUE(ZVCheckDevmode(m_hPrinter, &out.dm, &checked));
    EXPECT_EQ(memcmp(&checked, &out, sizeof(out)), 0);
}

TEST_F(SheetTest, CancelledDocumentSheetLeavesTheCallersDeviceModeAlone)
{
    ASSERT_TRUE(InstallModel());
    ui::Script s;
    s.Page(u"Decoration").Cancel();
    DRIVERDEVMODE out{};
    EXPECT_EQ(DocumentSheet(s, &out), IDCANCEL);
    EXPECT_EQ(out.dm.dmSize, 0);
    // A script that ends inside the sheet cancels it as well.
    ui::Script empty;
    EXPECT_EQ(DocumentSheet(empty, &out), IDCANCEL);
    EXPECT_EQ(ui::CancelledLoops(), 1);
}

TEST_F(SheetTest, DeviceSheetWritesTheDevicePropertyRecordOnOk)
{
    struct Case
    {
        const char *pszModel;
        std::vector<std::u16string> tabs;
    } cases[] = {
        {UI_DESK, {u"Equipment", u"Font substitution", u"Utility"}},
        {UI_OFFICE, {u"Paper sources", u"Equipment", u"Font substitution", u"Utility"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszModel);
        ASSERT_TRUE(ReinstallModel(c.pszModel));
        EXPECT_TRUE(PrinterData(ZV_DEVPROP_VALUE).empty());
        std::vector<std::u16string> tabs;
        DWORD dwMarked = 0;
        ui::Push(ui::RunAction("look", [&](HWND sheet) {
            tabs = TabCaptions(sheet);
            PUIDATA p = PageRecord(sheet);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->wSheetKind, UISHEET_DEVICE);
            p->pDevProp->dwMailboxFlags = dwMarked = 0x5A5A;
        }));
        ui::Script s;
        s.Page(u"Utility").Ok();
        EXPECT_TRUE(DeviceSheet(s));
        EXPECT_EQ(tabs, c.tabs);
        std::vector<BYTE> stored = PrinterData(ZV_DEVPROP_VALUE);
        ASSERT_EQ(stored.size(), (size_t)ZV_DEVPROP_SIZE);
        DEVICEPROPERTY dp;
        memcpy(&dp, stored.data(), sizeof(dp));
        EXPECT_EQ(Val(dp.dwMailboxFlags), dwMarked);
    }
}

TEST_F(SheetTest, DeviceSheetCancelledWritesNothingAndFails)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    ui::Script s;
    s.Page(u"Equipment").Cancel();
    EXPECT_FALSE(DeviceSheet(s));
    EXPECT_TRUE(PrinterData(ZV_DEVPROP_VALUE).empty());
}

TEST_F(SheetTest, ToolTipsAndHelpOfAPage)
{
    ASSERT_TRUE(InstallModel());
    std::u16string tip, tipStatic;
    DWORD firstHelpId = 0;
    ui::Push(ui::RunAction("tips", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        HWND tooltip = FindWindowW(TOOLTIPS_CLASSW, NULL);
        ASSERT_NE(tooltip, nullptr);
        tip = ui::TipText(tooltip, GetDlgItem(page, 10101));
        tipStatic = ui::TipText(tooltip, GetDlgItem(page, 10102)); // a label: no tool
        ui::Help(GetDlgItem(page, 10101));
        // The table lives in the UI resource module: read it while the sheet has it.
        std::vector<ui::HelpCall> calls = ui::HelpCalls();
        ASSERT_EQ(calls.size(), 1u);
        const DWORD *pTable = (const DWORD *)calls[0].data;
        ASSERT_NE(pTable, nullptr);
        firstHelpId = pTable[0];
        ui::Click(GetDlgItem(page, 10005));
    }));
    ui::Script s;
    s.Page(u"Utility").Cancel();
    DRIVERDEVMODE out{};
    EXPECT_EQ(DocumentSheet(s, &out), IDCANCEL);
    EXPECT_EQ(tip, u"Basic settings, item 1");
    EXPECT_EQ(tipStatic, u"");
    std::vector<ui::HelpCall> help = ui::HelpCalls();
    ASSERT_EQ(help.size(), 3u);
    EXPECT_EQ(help[0].command, (UINT)HELP_WM_HELP);
    EXPECT_EQ(firstHelpId, 1000u); // the basic page's table starts with its dialog id
    EXPECT_EQ(help[1].command, (UINT)HELP_CONTEXT);
    EXPECT_EQ(help[1].data, 1000u);
    // The last page to go ends help.
    EXPECT_EQ(help[2].command, (UINT)HELP_QUIT);
    EXPECT_FALSE(help[0].path.empty());
    EXPECT_EQ(cHelpInit, 0);
}

// The tip texts by control: the table's string, or for the two monitor
// buttons the string of the model's status-monitor generation; the second
// copy of the strings when the model speaks the user's language.
TEST_F(SheetTest, ToolTipTextsFollowTheTableAndTheMonitorGeneration)
{
    ASSERT_TRUE(InstallModel());
    PUIDATA p = FillUiData(m_hPrinter, NULL, UIMODE_DEVICE, NULL);
    ASSERT_NE(p, nullptr);
    HWND parent =
        CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    struct Case
    {
        int iControl;
        WORD wGeneration;
        DWORD dwLangFlag;
        UINT uString; // 0: no text
    } cases[] = {
        {10101, 1, 1, 17003}, {10101, 1, 0, 7003},  {10505, 1, 1, 0},
        {10505, 2, 1, 17081}, {10505, 3, 1, 17082}, {11304, 2, 1, 17261},
        {11304, 3, 0, 7262},  {11304, 4, 1, 0},     {10102, 1, 1, 0}, // a label is in no table
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.iControl * 100 + c.wGeneration * 10 + (int)c.dwLangFlag);
        HWND control = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD, 0, 0, 5, 5, parent,
                                       (HMENU)(UINT_PTR)c.iControl, NULL, NULL);
        p->pModelInfo[MI_STATUSMON_GEN] = (BYTE)c.wGeneration;
        p->pModelInfo[MI_STATUSMON_GEN + 1] = 0;
        p->dwLangFlag = c.dwLangFlag;
        NMTTDISPINFOW di{};
        di.hdr.idFrom = (UINT_PTR)control;
        di.hdr.code = TTN_GETDISPINFOW;
        TTWMNotify(p, &di);
        if (c.uString == 0) {
            EXPECT_EQ(di.lpszText, di.szText);
            EXPECT_EQ(di.szText[0], 0);
        } else {
            EXPECT_EQ(di.hinst, p->hUIResource);
            EXPECT_EQ((UINT)(ULONG_PTR)di.lpszText, c.uString);
        }
        DestroyWindow(control);
    }
    DestroyWindow(parent);
    FreeUiData(p);
}

// The page's message hook relays the mouse messages of its controls to its
// tooltip, and nothing else.
TEST_F(SheetTest, MouseMessagesOfThePageReachItsTooltip)
{
    ASSERT_TRUE(InstallModel());
    HWND tooltip = NULL, combo = NULL;
    ui::Push(ui::RunAction("post", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        tooltip = FindWindowW(TOOLTIPS_CLASSW, NULL);
        combo = GetDlgItem(page, 10101);
        PostMessageW(combo, WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
        PostMessageW(combo, WM_KEYDOWN, 'A', 0);
        PostMessageW(combo, WM_RBUTTONUP, 0, 0);
        PostMessageW(GetDlgItem(sheet, IDOK), WM_LBUTTONDOWN, 0, 0); // not the page's
    }));
    std::vector<MSG> relayed;
    ui::Push(ui::RunAction("look", [&](HWND) { relayed = ui::RelayedMessages(tooltip); }));
    ui::Script s;
    s.Cancel();
    DRIVERDEVMODE out{};
    EXPECT_EQ(DocumentSheet(s, &out), IDCANCEL);
    ASSERT_EQ(relayed.size(), 2u);
    EXPECT_EQ(relayed[0].message, (UINT)WM_MOUSEMOVE);
    EXPECT_EQ(relayed[0].hwnd, combo);
    EXPECT_EQ(relayed[1].message, (UINT)WM_RBUTTONUP);
}

TEST_F(SheetTest, SheetsWithoutTheirResourcesFailCleanly)
{
    ASSERT_TRUE(InstallModel());
    // The UI resource module is gone from the driver folder.
    std::string rsc = zvplat::HostPath(ZV_DRIVER_FOLDER "zvuires.rsc");
    ASSERT_TRUE(fs::remove(rsc));
    ui::Script s;
    DRIVERDEVMODE out{};
    EXPECT_LT(DocumentSheet(s, &out), 0);
    EXPECT_EQ(out.dm.dmSize, 0);
    SetLastError(0);
    EXPECT_FALSE(DeviceSheet(s));
    EXPECT_TRUE(PrinterData(ZV_DEVPROP_VALUE).empty());
    // A UI resource module too short to be one.
    {
        std::ofstream(rsc, std::ios::binary) << "ZV";
    }
    EXPECT_LT(DocumentSheet(s, &out), 0);
    EXPECT_EQ(ui::CancelledLoops(), 0) << "no sheet was shown";
}

// One line per control of a page: id, class, rectangle in the page, shown and
// enabled, text.
std::string ControlListing(HWND page)
{
    std::string out;
    for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        WCHAR cls[64] = {}, text[128] = {};
        GetClassNameW(c, cls, 64);
        GetWindowTextW(c, text, 128);
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(HWND_DESKTOP, page, (LPPOINT)&r, 2);
        char line[400];
        snprintf(line, sizeof(line), "%d %s %ld,%ld %ldx%ld %s%s %s\n", GetDlgCtrlID(c),
                 zvplat::Utf16ToUtf8(cls).c_str(), (long)r.left, (long)r.top,
                 (long)(r.right - r.left), (long)(r.bottom - r.top),
                 (GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE) ? "shown" : "hidden",
                 IsWindowEnabled(c) ? "" : " disabled", zvplat::Utf16ToUtf8(text).c_str());
        out += line;
    }
    return out;
}

// A picture of the basic page against the stored one: the same size, and
// nearly every pixel close (fonts differ a little between builds).
TEST_F(SheetTest, BasicPageLooksAsStored)
{
    ASSERT_TRUE(InstallModel());
    std::string shot = m_root + "/basic.png";
    ui::Script s;
    s.shotFolder = m_root;
    std::string layout;
    s.onPageShown = [&](HWND, HWND page, const std::u16string &) { layout = ControlListing(page); };
    s.Shot("basic.png").Cancel();
    DRIVERDEVMODE out{};
    EXPECT_EQ(DocumentSheet(s, &out), IDCANCEL);
    ASSERT_TRUE(s.Failures().empty());
    // The structure exactly: every control's id, class, place, state and text.
    const std::string storedLayout = std::string(ZV_TEST_DATA) + "/basic_page.txt";
    if (const char *update = getenv("ZV_UPDATE_PICTURES"); update && *update == '1')
        std::ofstream(storedLayout) << layout;
    std::ifstream in(storedLayout);
    std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(layout, expected);
    const std::string stored = std::string(ZV_TEST_DATA) + "/basic_page.png";
    // ZV_UPDATE_PICTURES=1 stores the new picture (after a deliberate change of the look).
    if (const char *update = getenv("ZV_UPDATE_PICTURES"); update && *update == '1')
        fs::copy_file(shot, stored, fs::copy_options::overwrite_existing);
    cairo_surface_t *a = cairo_image_surface_create_from_png(shot.c_str());
    cairo_surface_t *b = cairo_image_surface_create_from_png(stored.c_str());
    ASSERT_EQ(cairo_surface_status(a), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_surface_status(b), CAIRO_STATUS_SUCCESS) << stored;
    int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    EXPECT_EQ(w, cairo_image_surface_get_width(b));
    EXPECT_EQ(h, cairo_image_surface_get_height(b));
    if (w == cairo_image_surface_get_width(b) && h == cairo_image_surface_get_height(b)) {
        long differ = 0;
        for (int y = 0; y < h; y++) {
            const uint32_t *ra = (const uint32_t *)(cairo_image_surface_get_data(a) +
                                                    (size_t)y * cairo_image_surface_get_stride(a));
            const uint32_t *rb = (const uint32_t *)(cairo_image_surface_get_data(b) +
                                                    (size_t)y * cairo_image_surface_get_stride(b));
            for (int x = 0; x < w; x++) {
                int d = 0;
                for (int sh = 0; sh < 24; sh += 8)
                    d = std::max(
                        d, std::abs((int)((ra[x] >> sh) & 0xFF) - (int)((rb[x] >> sh) & 0xFF)));
                differ += d > 64;
            }
        }
        EXPECT_LT(differ, (long)w * h / 25) << "more than 4% of the pixels differ";
    }
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
}

TEST_F(SheetTest, BackupsPutTheSettingsAsideAndBringThemBack)
{
    ASSERT_TRUE(InstallModel());
    PUIDATA p = FillUiData(m_hPrinter, NULL, UIMODE_DEVMODE, NULL);
    ASSERT_NE(p, nullptr);
    PDRIVERDEVMODE pdmOriginal = p->pDevmode;
    PFORMBASE pfbOriginal = p->pFormBase;
    WORD cForms = pfbOriginal->cEntries;
    for (BOOL bAccept : {FALSE, TRUE}) {
        SCOPED_TRACE(bAccept);
        PDRIVERDEVMODE pdm = NULL;
        PFORMBASE pfb = NULL;
        ASSERT_TRUE(BackupPrivateData(p, &pdm, &pfb));
        EXPECT_FALSE(BackupPrivateData(p, &pdm, &pfb)) << "one backup at a time";
        EXPECT_EQ(p->pDevmode, pdm);
        EXPECT_NE(pdm, pdmOriginal);
        pdm->dm.dmCopies = 7;
        pfb->cEntries = (WORD)(cForms - 1); // the dialog dropped a form
        ASSERT_TRUE(RestorePrivateData(p, &pdm, &pfb, bAccept));
        EXPECT_EQ(pdm, pdmOriginal);
        EXPECT_EQ(p->pSavedDevmode, nullptr);
        EXPECT_EQ(p->pSavedFormBase, nullptr);
        EXPECT_EQ(pdmOriginal->dm.dmCopies == 7, bAccept);
        EXPECT_EQ(p->pFormBase->cEntries, bAccept ? cForms - 1 : cForms);
    }
    BYTE abBlock[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(BackupDlgData(p, abBlock, sizeof(abBlock)));
    abBlock[0] = 9;
    EXPECT_TRUE(RestoreDlgData(p, abBlock, sizeof(abBlock), TRUE));
    EXPECT_EQ(abBlock[0], 1);
    EXPECT_EQ(p->pDlgBackup, nullptr);
    // A record freed in the middle of a backup frees both sets.
    ASSERT_TRUE(BackupPrivateData(p, NULL, NULL));
    FreeUiData(p);
}

} // namespace
