// A machine with one printer of a model on the built driver folder, opened
// the way the interface DLL's callers open it, and the built module of this
// test program's build (zvprops4 for U28, zvprops7 for U34) loaded.
#pragma once

#include <string>
#include <vector>

#include "platform_fixture.h"
#include "printui.h"
#include "uidata.h"
#include "zvplat/spooler.h"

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

// Bytes of live heap blocks of the process (the C library's count).
size_t LiveHeapBytes();
