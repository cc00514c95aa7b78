// The interface tests' printer and module.
#include "userif_fixture.h"

#include <malloc.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "driver_printer.h"
#include "install.h"
#include "settings.h"
#include "userif.h"
#include "tag_library.h"
#include "taglib.h"
#include "win/loader.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"
#include "zvplat/ui_script.h"
#include "win/comctl.h"

// A file that cannot be opened leaves the stream failed, so the first iterator already equals the
// end one and the result is empty. Callers cannot tell a missing file from an empty one.
std::string FileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TakeStandInLog(const std::string &path, int msPoll, int msSettle)
{
    // With msPoll 50 this waits at most 100 * 50 ms = 5 seconds, and a file that never comes
    // simply yields an empty string below.
    for (int i = 0; i < 100 && msPoll > 0 && !std::filesystem::exists(path); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(msPoll));
    // The file can exist before its writer has finished, so the pause comes between seeing it and
    // reading it.
    std::this_thread::sleep_for(std::chrono::milliseconds(msSettle));
    std::string s = FileBytes(path);
    // Removing the log makes the next call wait for the records of the next start instead of
    // reading these again.
    std::filesystem::remove(path);
    return s;
}

std::string MonitorCommandText(const std::string &log)
{
    size_t i = log.find("nul=1\n");
    // The 6 is the length of "nul=1\n". Everything after the first such line is returned, so a log
    // holding two starts gives the later records as well.
    return i == std::string::npos ? "<no file>" : log.substr(i + 6);
}

size_t LiveHeapBytes()
{
    return mallinfo2().uordblks;
}

// What the test opened is released before the base class takes its part down, the reverse order of
// the set-up.
void UiTest::TearDown()
{
    Release(m_hModule, FreeLibrary);
    Release(m_hPrinter, ClosePrinter);
    ZvPlatformTest::TearDown();
}

bool UiTest::InstallModel(const char *pszModel, const std::string &port)
{
    // The printer's name is the same for each model; only the driver behind it changes. A test
    // that wants a second model therefore goes through ReinstallModel, which also closes the old
    // handle before m_hPrinter is overwritten.
    zvplat::PrinterSetup setup = DriverPrinterSetup(UI_PRINTER, pszModel);
    setup.uiDll = UI_MODULE;
    setup.port = port;
    if (!zvplat::InstallPrinter(setup))
        return false;
    // Full access is asked for because the tests write printer data through this handle, which a
    // handle opened for plain use may not do.
    PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ALL_ACCESS};
    return OpenPrinterA((LPSTR)UI_PRINTER, &m_hPrinter, &defaults) != FALSE;
}

bool UiTest::RemoveModel()
{
    Release(m_hPrinter, ClosePrinter);
    return zvplat::RemovePrinter(UI_PRINTER);
}

bool UiTest::ReinstallModel(const char *pszModel)
{
    if (m_hPrinter)
        RemoveModel();
    return InstallModel(pszModel);
}

HMODULE UiTest::Module()
{
    // Loaded on first use. A failed load leaves NULL here, so the next call tries again and Entry
    // answers NULL.
    if (m_hModule == NULL)
        m_hModule = LoadLibraryA(ZV_DRIVER_FOLDER UI_MODULE);
    return m_hModule;
}

FARPROC UiTest::Entry(const char *pszName)
{
    HMODULE h = Module();
    return h ? GetProcAddress(h, pszName) : NULL;
}

void UiTest::PutPrinterData(const char *pszValue, const void *pv, DWORD cb)
{
    // A failed ASSERT returns from this helper only; the calling test goes on with the failure
    // recorded.
    ASSERT_EQ(SetPrinterDataA(m_hPrinter, (LPSTR)pszValue, REG_BINARY, (LPBYTE)pv, cb),
              (DWORD)ERROR_SUCCESS);
}

std::vector<BYTE> UiTest::PrinterData(const char *pszValue)
{
    DWORD dwType = 0, cbNeeded = 0;
    // The first call passes no buffer and only learns the size; the second fetches the bytes. A
    // size of 0 or a failed second call both end as an empty vector.
    GetPrinterDataA(m_hPrinter, (LPSTR)pszValue, &dwType, NULL, 0, &cbNeeded);
    std::vector<BYTE> v(cbNeeded);
    if (cbNeeded == 0 || GetPrinterDataA(m_hPrinter, (LPSTR)pszValue, &dwType, v.data(), cbNeeded,
                                         &cbNeeded) != ERROR_SUCCESS)
        v.clear();
    return v;
}

void UiTest::AddUserPaper(const char *pszName, SHORT sWidth, SHORT sLength, LONG lUnit)
{
    TAGLIBRARY lib;
    ASSERT_TRUE(ZVLoadTagLibrary(m_hPrinter, &lib));
    HANDLE hTag = NULL;
    ASSERT_NE(lib.pfnOpenTag(&hTag, UI_PRINTER, 1), 0);
    std::array<BYTE, 12> rec = UserPaperTagRecord(sWidth, sLength, lUnit);
    // EXPECT rather than ASSERT, so that the tag is closed and the library freed even when the
    // insert fails.
    EXPECT_GE(lib.pfnSubInsert(hTag, rec.data(), pszName, (LONG)rec.size(), TAGCAT_USERPAPER), 0);
    lib.pfnCloseTag(hTag);
    ZVFreeTagLibrary(&lib);
}

std::u16string UiScriptTest::Text(HWND dlg, int id)
{
    WCHAR sz[300] = {0};
    GetDlgItemTextW(dlg, id, sz, 300);
    return sz;
}

zvplat::ui::Action UiScriptTest::MoveTrackbar(int id, int pos)
{
    // Setting the position by message does not notify the parent, so the WM_HSCROLL that a drag
    // would cause is sent by hand. The id and position are captured by value because the action
    // runs after this function has returned.
    return zvplat::ui::RunAction("move trackbar", [id, pos](HWND dlg) {
        HWND h = GetDlgItem(dlg, id);
        SendMessageW(h, TBM_SETPOS, TRUE, pos);
        SendMessageW(dlg, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, pos), (LPARAM)h);
    });
}

void UiDlgTest::FreeRecord()
{
    Release(m_p, FreeUiData);
    Release(m_hParent, DestroyWindow);
}

void UiDlgTest::TearDown()
{
    // The record was filled from the open printer, so it goes before the base class closes that
    // handle.
    FreeRecord();
    UiScriptTest::TearDown();
}

void UiDlgTest::CloseRecord()
{
    FreeRecord();
    RemoveModel();
}

bool UiDlgTest::OpenRecord(const char *pszModel, WORD wMode)
{
    if (!InstallModel(pszModel))
        return false;
    m_p = FillUiData(m_hPrinter, NULL, wMode, NULL);
    return m_p != NULL;
}

bool UiDlgTest::MakeParent()
{
    m_hParent =
        CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 640, 480, NULL, NULL, NULL, NULL);
    return m_hParent != NULL;
}

INT_PTR UiDlgTest::RunDialog(WORD wDialog, DLGPROC pfn)
{
    // Needs a record from OpenRecord, since the template comes from its resource module. The
    // dialog procedure receives the record as the lParam of WM_INITDIALOG.
    return DialogBoxParamW(m_p->hUIResource, MAKEINTRESOURCEW(wDialog), m_hParent, pfn,
                           (LPARAM)m_p);
}

void UiSheetTest::SetUp()
{
    UiScriptTest::SetUp();
    ASSERT_TRUE(InstallCompstui());
}

LONG UiSheetTest::DocumentProperties(DRIVERDEVMODE *pOut, DWORD fMode)
{
    auto pfn = (PFN_DrvDocumentProperties)Entry("DrvDocumentProperties");
    EXPECT_NE(pfn, nullptr);
    // The empty u"" joined to UI_PRINTER turns the narrow literal into a UTF-16 one.
    return pfn ? pfn(NULL, m_hPrinter, (LPWSTR)u"" UI_PRINTER, &pOut->dm, NULL, fMode) : -99;
}

void UiSheetTest::ExpectValid(const DRIVERDEVMODE &out)
{
    ASSERT_TRUE(IsMyDevmode(&out.dm));
    DRIVERDEVMODE checked{};
    ASSERT_TRUE(ZVCheckDevmode(m_hPrinter, &out.dm, &checked));
    const BYTE *a = (const BYTE *)&checked, *b = (const BYTE *)&out;
    // Comparing byte by byte names the offset of each changed byte, which leads to the field that
    // was repaired.
    for (size_t i = 0; i < sizeof(out); i++)
        EXPECT_EQ(a[i], b[i]) << "the validation changes byte " << i;
}

zvplat::ui::Action OkButton()
{
    return zvplat::ui::RunAction("ok", [](HWND active) {
        SendMessageW(active, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     (LPARAM)GetDlgItem(active, IDOK));
    });
}

PUIDATA PageRecord(HWND sheet)
{
    HWND page = zvplat::ui::Script::CurrentPage(sheet);
    return page ? (PUIDATA)GetWindowLongPtrW(page, DWLP_USER) : nullptr;
}

std::u16string UiString(PUIDATA p, UINT id)
{
    WCHAR sz[261] = {0};
    // The last argument is the reverse of the record's language flag: a nonzero flag passes FALSE,
    // zero passes TRUE.
    ZVLoadString(p->hUIResource, id, sz, 261, p->dwLangFlag ? FALSE : TRUE);
    return sz;
}

std::vector<std::u16string> BoxTexts()
{
    std::vector<std::u16string> v;
    for (const auto &m : zvplat::ui::MessageBoxes())
        v.push_back(m.text);
    return v;
}
