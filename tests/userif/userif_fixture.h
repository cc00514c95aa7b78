// A machine with one printer of a model on the built driver folder, opened
// the way the interface DLL's callers open it, and the built module of this
// test program's build (zvprops4 for U28, zvprops7 for U34) loaded.
#pragma once

#include <string>
#include <vector>

#include "platform_fixture.h"
#include "script_fixture.h"
#include "printui.h"
#include "uidata.h"
#include "zvplat/spooler.h"
#include "zvplat/ui.h"

#define UI_PRINTER "UI Printer"
#define UI_DESK    "ZV Desk 1200"
#define UI_OFFICE  "ZV Office 5500C"

#if defined(ZV_PROPS7)
#define UI_MODULE "zvprops7.so"
#else
#define UI_MODULE "zvprops4.so"
#endif

class UiTest : public ZvPlatformTest
{
  protected:
    void TearDown() override;

    // Installs UI_PRINTER and opens it; false on failure.
    bool InstallModel(const char *pszModel = UI_DESK, const std::string &port = "");
    // Closes the printer and removes it from the machine; false when the
    // machine had no such printer.
    bool RemoveModel();
    // Removes the printer when one is open and installs the model in its place.
    bool ReinstallModel(const char *pszModel);
    // The built interface module, loaded once per test.
    HMODULE Module();
    FARPROC Entry(const char *pszName);
    void PutPrinterData(const char *pszValue, const void *pv, DWORD cb);
    // The raw bytes of a printer data value, empty when it is missing.
    std::vector<BYTE> PrinterData(const char *pszValue);
    // Inserts a user paper into the printer's tag data (category 3).
    void AddUserPaper(const char *pszName, SHORT sWidth, SHORT sLength, LONG lUnit);

    HANDLE m_hPrinter = NULL;
    HMODULE m_hModule = NULL;
};

// A file's bytes; empty when it cannot be read.
std::string FileBytes(const std::string &path);
// What a stand-in program logged at path, and the log removed: waits for the
// file (up to 100 looks msPoll apart; none when msPoll is 0), then msSettle
// for any records that follow.
std::string TakeStandInLog(const std::string &path, int msPoll, int msSettle);
// The command file text in a monitor stand-in's log (after its
// "file=... nul=1" line); "<no file>" when it has none.
std::string MonitorCommandText(const std::string &log);

// Each test starts and ends on an empty dialog script and empty logs.
class UiScriptTest : public ScriptedTest<UiTest>
{
  protected:
    static bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != 0; }
    static bool Shown(HWND dlg, int id) { return IsWindowVisible(GetDlgItem(dlg, id)) != 0; }
    static bool Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
    // The text of a dialog's control.
    static std::u16string Text(HWND dlg, int id);
    // Moves a trackbar of the active dialog as a user drags it.
    static zvplat::ui::Action MoveTrackbar(int id, int pos);
};

// A dialog's UI data record of the installed printer, and the hidden window
// that owns the dialog; both freed after the test.
class UiDlgTest : public UiScriptTest
{
  protected:
    void TearDown() override;

    // Installs the model and fills its record in the mode (UIMODE_*); false on failure.
    bool OpenRecord(const char *pszModel, WORD wMode);
    // Makes m_hParent, a hidden popup window; false on failure.
    bool MakeParent();
    // Runs a dialog of the record's UI module on the record, owned by
    // m_hParent (none before MakeParent); the dialog's result.
    INT_PTR RunDialog(WORD wDialog, DLGPROC pfn);
    // Frees the record and the window.
    void FreeRecord();
    // Frees the record and the window and removes the printer, for a test
    // that opens another record next.
    void CloseRecord();

    PUIDATA m_p = NULL;
    HWND m_hParent = NULL;
};

// The property sheet tests: the property sheet library installed on the
// machine, and the document sheet run through the built module.
class UiSheetTest : public UiScriptTest
{
  protected:
    void SetUp() override;

    // DrvDocumentProperties on the printer, handing the caller's device mode
    // back into *pOut; -99 when the module has no such entry.
    LONG DocumentProperties(DRIVERDEVMODE *pOut, DWORD fMode = DM_IN_PROMPT | DM_OUT_BUFFER);
    // The settings library finds nothing to repair in a device mode handed back.
    void ExpectValid(const DRIVERDEVMODE &out);
};

// Clicks the OK button of the active sheet or dialog, wherever the focus is.
zvplat::ui::Action OkButton();
// The record of the sheet shown, through its current page's user word.
PUIDATA PageRecord(HWND sheet);
// A string of the record's UI resource module, as its message boxes show it.
std::u16string UiString(PUIDATA p, UINT id);
// The texts of the message boxes shown so far, in order.
std::vector<std::u16string> BoxTexts();

// Bytes of live heap blocks of the process (the C library's count).
size_t LiveHeapBytes();
