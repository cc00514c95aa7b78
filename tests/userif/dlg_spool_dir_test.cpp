// The spool folder and PC settings dialog driven as a user drives it: where
// it starts (the stored TempFilePath value, or the system temporary folder
// for a missing or unusable one), the drive list, browsing the folder tree,
// the path it leaves in the record, and the PC settings with OK and Cancel.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "devprop.h"
#include "packed_values.h"
#include "modelinfo.h"
#include "device_dialogs.h"
#include "settings_dialogs.h"
#include "userif_fixture.h"
#include "win/files.h"
#include "win/gdi.h"
#include "win/registry.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"

namespace ui = zvplat::ui;

namespace {

const char kKeyBase[] = "SOFTWARE\\ZORVA\\PRINTER\\";

class SpoolDirDlgTest : public UiDlgTest
{
  protected:
    bool Open(const char *pszModel, WORD wSheetKind)
    {
        m_model = pszModel;
        if (!OpenRecord(pszModel, UIMODE_DEVICE))
            return false;
        m_p->wSheetKind = wSheetKind;
        return MakeParent();
    }
    void StoreValue(const char *pszValue, DWORD dwType = REG_SZ)
    {
        HKEY hKey = NULL;
        std::string key = std::string(kKeyBase) + m_model;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                                  &hKey, NULL),
                  ERROR_SUCCESS);
        RegSetValueExA(hKey, "TempFilePath", 0, dwType, (const BYTE *)pszValue,
                       (DWORD)strlen(pszValue) + 1);
        RegCloseKey(hKey);
    }
    std::string StoredValue()
    {
        HKEY hKey = NULL;
        std::string key = std::string(kKeyBase) + m_model;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
            return "<none>";
        CHAR sz[MAX_PATH + 1] = {0};
        DWORD cb = MAX_PATH, dwType = 0;
        LONG l = RegQueryValueExA(hKey, "TempFilePath", NULL, &dwType, (LPBYTE)sz, &cb);
        RegCloseKey(hKey);
        return l == ERROR_SUCCESS ? std::string(sz) : "<none>";
    }
    static void MakeFolder(const std::string &winPath)
    {
        std::filesystem::create_directories(zvplat::HostPath(winPath));
    }
    static std::string SystemTemp()
    {
        CHAR sz[MAX_PATH];
        DWORD cch = GetTempPathA(MAX_PATH, sz);
        std::string s(sz, cch);
        if (s.size() > 3 && s.back() == '\\')
            s.pop_back();
        std::transform(s.begin(), s.end(), s.begin(), [](char c) { return (char)tolower(c); });
        return s;
    }
    INT_PTR Run() { return RunDialog(ZVDialogId(m_p, IDD_SPOOLDIR), fnSpoolDirDlg); }
    static std::string ListItem(HWND dlg, int id, int i, bool bCombo)
    {
        WCHAR sz[MAX_PATH] = {0};
        SendDlgItemMessageW(dlg, id, bCombo ? CB_GETLBTEXT : LB_GETTEXT, (WPARAM)i, (LPARAM)sz);
        std::string s;
        for (size_t k = 0; sz[k] != 0; k++)
            s += (char)sz[k];
        return s;
    }
    static std::vector<std::string> Items(HWND dlg, int id, bool bCombo)
    {
        int n = (int)SendDlgItemMessageW(dlg, id, bCombo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        std::vector<std::string> v;
        for (int i = 0; i < n; i++)
            v.push_back(ListItem(dlg, id, i, bCombo));
        return v;
    }
    static std::string PathText(HWND dlg)
    {
        WCHAR sz[MAX_PATH] = {0};
        GetDlgItemTextW(dlg, 16604, sz, MAX_PATH);
        std::string s;
        for (size_t k = 0; sz[k] != 0; k++)
            s += (char)sz[k];
        return s;
    }
    static ui::Action DoubleClick(int row)
    {
        return ui::RunAction("double-click", [row](HWND dlg) {
            HWND h = GetDlgItem(dlg, 16605);
            SendMessageW(h, LB_SETCURSEL, (WPARAM)row, 0);
            SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(16605, LBN_DBLCLK), (LPARAM)h);
        });
    }
    static bool Shown(HWND dlg, int id)
    {
        HWND h = GetDlgItem(dlg, id);
        return h != NULL && (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) != 0;
    }
    std::string m_model;
};

} // namespace

TEST(SpoolDirPaths, RowsJoinWithOneBackslashAndTheRootKeepsIt)
{
    struct Case
    {
        std::vector<const char *> rows;
        const char *path;
    };
    const Case cases[] = {
        {{"c:\\"}, "c:\\"},
        {{"c:\\", "windows"}, "c:\\windows"},
        {{"c:\\", "windows", "temp"}, "c:\\windows\\temp"},
        {{"c:\\", "a b", "x.y"}, "c:\\a b\\x.y"},
    };
    for (const Case &c : cases) {
        CHAR sz[MAX_PATH];
        ASSERT_TRUE(ZVJoinPathRows(c.rows.data(), (int)c.rows.size() - 1, sz, sizeof sz));
        EXPECT_STREQ(sz, c.path);
    }
    // A path that does not fit is not cut: a cut path would name another folder.
    const char *apszRows[] = {"c:\\", "spool", "jobs"};
    CHAR sz[14] = "unchanged";
    EXPECT_FALSE(ZVJoinPathRows(apszRows, 2, sz, 13));
    EXPECT_STREQ(sz, "unchanged");
    EXPECT_TRUE(ZVJoinPathRows(apszRows, 2, sz, sizeof sz));
    EXPECT_STREQ(sz, "c:\\spool\\jobs");
}

// Without a stored value the dialog starts in the system temporary folder;
// only fixed drives are offered; OK leaves the folder in the record and
// writes nothing itself.
TEST_F(SpoolDirDlgTest, StartsInSystemTempAndOffersOnlyFixedDrives)
{
    for (const char *pszModel : {UI_DESK, UI_OFFICE}) {
        SCOPED_TRACE(pszModel);
        ASSERT_TRUE(Open(pszModel, UISHEET_DEVICE));
        MakeFolder("E:\\");
        zvplat::SetDriveType('d', DRIVE_CDROM);
        std::string temp = SystemTemp();
        ui::Push(ui::RunAction("start", [temp](HWND dlg) {
            EXPECT_EQ(PathText(dlg), temp);
            std::vector<std::string> drives = Items(dlg, 16603, true);
            EXPECT_EQ(drives, (std::vector<std::string>{"c:  ", "e:  "}));
            EXPECT_EQ(SendDlgItemMessageW(dlg, 16603, CB_GETCURSEL, 0, 0), 0);
            EXPECT_EQ(ListItem(dlg, 16605, 0, false), "c:\\");
        }));
        ui::Push(ui::ChooseAction(16603, 1));
        ui::Push(ui::RunAction("drive e", [](HWND dlg) {
            EXPECT_EQ(ListItem(dlg, 16605, 0, false), "e:\\");
            EXPECT_EQ(SendDlgItemMessageW(dlg, 16605, LB_GETCOUNT, 0, 0), 1);
            EXPECT_EQ(PathText(dlg), "e:\\");
        }));
        ui::Push(ui::ChooseAction(16603, 0));
        ui::Push(ui::OkAction());
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(ui::CancelledLoops(), 0);
        EXPECT_EQ(std::string(m_p->szSpoolDir), "c:\\");
        EXPECT_EQ(StoredValue(), "<none>");
        CloseRecord();
    }
}

// Browsing from a stored folder: ancestors, subfolders, the root with its
// backslash, entering a subfolder and going back up; the chosen folder is
// what OK leaves, and the stored value is untouched.
TEST_F(SpoolDirDlgTest, BrowsesTheTreeAndLeavesTheChosenFolder)
{
    ASSERT_TRUE(Open(UI_DESK, UISHEET_DEVICE));
    MakeFolder("C:\\Spool\\Jobs\\Beta");
    MakeFolder("C:\\Spool\\Jobs\\alpha");
    StoreValue("C:\\Spool\\Jobs\\");
    ui::Push(ui::RunAction("start", [](HWND dlg) {
        EXPECT_EQ(Items(dlg, 16605, false),
                  (std::vector<std::string>{"c:\\", "spool", "jobs", "alpha", "Beta"}));
        EXPECT_EQ(SendDlgItemMessageW(dlg, 16605, LB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(PathText(dlg), "c:\\spool\\jobs");
    }));
    ui::Push(ui::ChooseAction(16605, 0));
    ui::Push(ui::RunAction("root", [](HWND dlg) { EXPECT_EQ(PathText(dlg), "c:\\"); }));
    ui::Push(ui::ChooseAction(16605, 4));
    ui::Push(ui::RunAction("subfolder",
                           [](HWND dlg) { EXPECT_EQ(PathText(dlg), "c:\\spool\\jobs\\Beta"); }));
    ui::Push(DoubleClick(4));
    ui::Push(ui::RunAction("entered", [](HWND dlg) {
        EXPECT_EQ(Items(dlg, 16605, false),
                  (std::vector<std::string>{"c:\\", "spool", "jobs", "beta"}));
    }));
    ui::Push(DoubleClick(1));
    ui::Push(ui::RunAction("up", [](HWND dlg) {
        EXPECT_EQ(Items(dlg, 16605, false), (std::vector<std::string>{"c:\\", "spool", "Jobs"}));
        EXPECT_EQ(PathText(dlg), "c:\\spool");
    }));
    ui::Push(ui::OkAction());
    EXPECT_EQ(Run(), 1);
    EXPECT_STREQ(m_p->szSpoolDir, "c:\\spool");
    EXPECT_EQ(StoredValue(), "C:\\Spool\\Jobs\\");
}

// A stored value that leaves the drive's root, names a file, is not a
// drive-letter path, is too short or not a string is not taken: the dialog
// starts in the system temporary folder.
TEST_F(SpoolDirDlgTest, UnusableStoredValuesGiveTheSystemTemp)
{
    ASSERT_TRUE(Open(UI_DESK, UISHEET_DEVICE));
    MakeFolder("C:\\Spool");
    std::filesystem::path file = zvplat::HostPath("C:\\Spool\\job.tmp");
    {
        std::FILE *f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    struct Case
    {
        const char *value;
        DWORD type;
    };
    const Case cases[] = {
        {"C:\\..\\..\\..\\etc", REG_SZ},
        {"C:\\Spool\\..\\..", REG_SZ},
        {"C:\\Spool\\job.tmp", REG_SZ},
        {"Spool\\Jobs", REG_SZ},
        {"C", REG_SZ},
        {"C:\\Spool", REG_BINARY},
        {"C:\\Missing", REG_SZ},
    };
    std::string temp = SystemTemp();
    for (const Case &c : cases) {
        StoreValue(c.value, c.type);
        m_p->szSpoolDir[0] = 0;
        ui::Push(ui::OkAction());
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(std::string(m_p->szSpoolDir), temp) << c.value;
    }
}

// PC settings on the device sheet: the header boxes enable each other, the
// reserve-job box sets its bit; Cancel puts both fields back and keeps the
// folder chosen before the dialog.
TEST_F(SpoolDirDlgTest, PcSettingsAndCancel)
{
    ASSERT_TRUE(Open(UI_OFFICE, UISHEET_DEVICE));
    MakeFolder("C:\\Spool\\Jobs");
    strcpy(m_p->szSpoolDir, "c:\\spool");
    m_p->pDevProp->dwPrinterSettings = 0;
    m_p->pDevProp->dwHeaderItems = 0x1234;
    PUIDATA p = m_p;
    ui::Push(ui::RunAction("start", [](HWND dlg) {
        EXPECT_TRUE(Shown(dlg, 16607));
        EXPECT_FALSE(Enabled(dlg, 16609));
        EXPECT_FALSE(Enabled(dlg, 16610));
        EXPECT_TRUE(Enabled(dlg, 16611));
    }));
    ui::Push(ui::ClickAction(16608));
    ui::Push(ui::RunAction("header fixed", [](HWND dlg) {
        EXPECT_TRUE(Enabled(dlg, 16609));
        EXPECT_FALSE(Enabled(dlg, 16610));
    }));
    ui::Push(ui::ClickAction(16609));
    ui::Push(ui::ClickAction(16611));
    ui::Push(ui::RunAction("all on", [p](HWND dlg) {
        EXPECT_TRUE(Enabled(dlg, 16610));
        EXPECT_EQ(+p->pDevProp->dwPrinterSettings,
                  (DWORD)(DPS_HEADER_PRINTER | DPS_HEADER_ON | DPS_NO_RESERVE));
    }));
    // The header dialog edits the device's header items; not confirmed, they
    // are put back.
    ui::Push(ui::ClickAction(16610));
    ui::Push(ui::RunAction("header dialog", [](HWND dlg) {
        EXPECT_NE(GetDlgItem(dlg, 17206), (HWND)NULL);
        EXPECT_EQ(SendDlgItemMessageW(dlg, 17206, CB_GETCURSEL, 0, 0), 4);
    }));
    ui::Push(ui::ChooseAction(17206, 0));
    ui::Push(ui::RunAction("item changed",
                           [p](HWND) { EXPECT_EQ(+p->pDevProp->dwHeaderItems, 0x1230u); }));
    ui::Push(ui::CancelAction());
    ui::Push(ui::RunAction("items back", [p](HWND dlg) {
        EXPECT_EQ(+p->pDevProp->dwHeaderItems, 0x1234u);
        EXPECT_NE(GetDlgItem(dlg, 16605), (HWND)NULL) << "back in the spool folder dialog";
    }));
    ui::Push(ui::ChooseAction(16605, 2));
    ui::Push(ui::ClickAction(10005));
    ui::Push(ui::CancelAction());
    EXPECT_EQ(Run(), 1);
    auto calls = ui::HelpCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].data, 1217u);
    EXPECT_EQ(+m_p->pDevProp->dwPrinterSettings, 0u);
    EXPECT_EQ(+m_p->pDevProp->dwHeaderItems, 0x1234u);
    EXPECT_STREQ(m_p->szSpoolDir, "c:\\spool");
    EXPECT_EQ(StoredValue(), "<none>");

    // OK keeps the settings, and the header items the header dialog's OK set.
    ui::Push(ui::ClickAction(16611));
    ui::Push(ui::ClickAction(16608));
    ui::Push(ui::ClickAction(16609));
    ui::Push(ui::ClickAction(16610));
    ui::Push(ui::ChooseAction(17206, 5));
    ui::Push(ui::OkAction());
    ui::Push(ui::OkAction());
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(+m_p->pDevProp->dwPrinterSettings,
              (DWORD)(DPS_NO_RESERVE | DPS_HEADER_PRINTER | DPS_HEADER_ON));
    EXPECT_EQ(+m_p->pDevProp->dwHeaderItems, 0x1235u);
}

// Which controls exist and may be used, by sheet kind and model.
TEST_F(SpoolDirDlgTest, ControlsBySheetKindAndModel)
{
    ASSERT_TRUE(Open(UI_OFFICE, UISHEET_DOCUMENT));
    ui::Push(ui::RunAction("document sheet", [](HWND dlg) {
        for (int id : {16607, 16608, 16609, 16610, 16611})
            EXPECT_FALSE(Shown(dlg, id)) << id;
        EXPECT_FALSE(Enabled(dlg, 16603));
        EXPECT_FALSE(Enabled(dlg, 16605));
        EXPECT_TRUE(Shown(dlg, 16605)) << "the folder is shown";
    }));
    ui::Push(ui::OkAction());
    EXPECT_EQ(Run(), 1);
    m_p->wSheetKind = UISHEET_DEVICE_NOCHG;
    ui::Push(ui::RunAction("no right to change", [](HWND dlg) {
        for (int id : {16607, 16608, 16611}) {
            EXPECT_TRUE(Shown(dlg, id)) << id;
            EXPECT_FALSE(Enabled(dlg, id)) << id;
        }
    }));
    ui::Push(ui::OkAction());
    EXPECT_EQ(Run(), 1);
    // A model without header and reserve-job settings has none of their boxes.
    m_p->pModelInfo[MI_CAPS81] &= (BYTE) ~(MI81_HEADER | MI81_RESERVE);
    m_p->wSheetKind = UISHEET_DEVICE;
    ui::Push(ui::RunAction("no PC settings", [](HWND dlg) {
        for (int id : {16608, 16609, 16610, 16611})
            EXPECT_EQ(GetDlgItem(dlg, id), (HWND)NULL) << id;
    }));
    ui::Push(ui::OkAction());
    EXPECT_EQ(Run(), 1);
}

// The owner-drawn rows: the picture's pure blue ground takes the row's
// background, its other pixels are copied, and the text stands right of it.
TEST_F(SpoolDirDlgTest, RowsAreDrawnWithTransparentPictures)
{
    ASSERT_TRUE(Open(UI_DESK, UISHEET_DEVICE));
    ui::Push(ui::RunAction("draw row 0", [](HWND dlg) {
        HDC hdcScreen = GetDC(dlg);
        HDC hdc = CreateCompatibleDC(hdcScreen);
        HBITMAP hbm = CreateCompatibleBitmap(hdcScreen, 200, 20);
        HGDIOBJ hOld = SelectObject(hdc, hbm);
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_LISTBOX;
        dis.CtlID = 16605;
        dis.itemID = 0;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = 0;
        dis.hwndItem = GetDlgItem(dlg, 16605);
        dis.hDC = hdc;
        SetRect(&dis.rcItem, 0, 0, 200, 20);
        dis.itemData = (ULONG_PTR)SendDlgItemMessageW(dlg, 16605, LB_GETITEMDATA, 0, 0);
        SendMessageW(dlg, WM_DRAWITEM, 16605, (LPARAM)&dis);
        COLORREF crBack = GetSysColor(COLOR_WINDOW);
        // Row 0 has depth 0: the picture starts 4 pixels in, its ground at
        // (4, top) and the folder's yellow inside.
        int yTop = (20 - 16) / 2;
        EXPECT_EQ(GetPixel(hdc, 4, yTop), crBack);
        EXPECT_EQ(GetPixel(hdc, 4 + 7, yTop + 8), (COLORREF)RGB(255, 255, 0));
        EXPECT_NE(GetPixel(hdc, 4, yTop), (COLORREF)0xFF0000);
        SelectObject(hdc, hOld);
        DeleteObject(hbm);
        DeleteDC(hdc);
        ReleaseDC(dlg, hdcScreen);
    }));
    ui::Push(ui::OkAction());
    EXPECT_EQ(Run(), 1);
}
