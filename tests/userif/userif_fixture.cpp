// The interface tests' printer and module.
#include "userif_fixture.h"

#include <malloc.h>

#include <cstring>

#include "driver_printer.h"
#include "tag_library.h"
#include "taglib.h"
#include "win/loader.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

size_t LiveHeapBytes()
{
    return mallinfo2().uordblks;
}

void UiTest::TearDown()
{
    if (m_hModule)
        FreeLibrary(m_hModule);
    m_hModule = NULL;
    if (m_hPrinter)
        ClosePrinter(m_hPrinter);
    m_hPrinter = NULL;
    ZvPlatformTest::TearDown();
}

bool UiTest::InstallModel(const char *pszModel, const std::string &port)
{
    zvplat::PrinterSetup setup = DriverPrinterSetup(UI_PRINTER, pszModel);
    setup.uiDll = UI_MODULE;
    setup.port = port;
    if (!zvplat::InstallPrinter(setup))
        return false;
    PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ALL_ACCESS};
    return OpenPrinterA((LPSTR)UI_PRINTER, &m_hPrinter, &defaults) != FALSE;
}

HMODULE UiTest::Module()
{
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
    ASSERT_EQ(SetPrinterDataA(m_hPrinter, (LPSTR)pszValue, REG_BINARY, (LPBYTE)pv, cb),
              (DWORD)ERROR_SUCCESS);
}

std::vector<BYTE> UiTest::PrinterData(const char *pszValue)
{
    DWORD dwType = 0, cbNeeded = 0;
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
    EXPECT_GE(lib.pfnSubInsert(hTag, rec.data(), pszName, (LONG)rec.size(), TAGCAT_USERPAPER), 0);
    lib.pfnCloseTag(hTag);
    ZVFreeTagLibrary(&lib);
}
