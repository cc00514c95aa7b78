// The settings tests' printer, resource module and model records.
#include "settings_fixture.h"

#include <filesystem>
#include <fstream>

#include "driver_printer.h"
#include "win/loader.h"
#include "zvplat/engine.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

// Gives a settings test an installed printer, a loaded resource module and the model's records,
// and releases them afterwards. Setup installs and opens the printer, then hands over to Reload,
// which finds the model in the module and fills the members that tests pass to the library. Reload
// can be called again later, because it frees the old records before loading new ones. The fixture
// owns all these handles and records until TearDown.
std::u16string W(const char *psz)
{
    return zvplat::Utf8ToUtf16(psz);
}

void SettingsTest::TearDown()
{
    // The records and the module go first, while the printer handle and the device they were
    // loaded through still exist.
    FreeAll();
    if (m_hPrinter)
        ClosePrinter(m_hPrinter);
    m_hPrinter = NULL;
    if (m_hdev)
        zvplat::DeleteEngineDevice(m_hdev);
    m_hdev = NULL;
    ZvPlatformTest::TearDown();
}

void SettingsTest::FreeAll()
{
    ZVMemFree(m_pfb);
    ZVFreeResource(m_pTable);
    ZVFreeResource(m_pmi);
    ZVFreeResDLL(m_hRes);
    // Cleared pointers let Reload and TearDown both call this without freeing a record twice.
    m_pfb = NULL;
    m_pTable = NULL;
    m_pmi = NULL;
    m_hRes = NULL;
}

bool SettingsTest::Setup(const char *pszModel, const std::string &serverName, DWORD dwAttributes)
{
    zvplat::PrinterSetup setup = DriverPrinterSetup(TEST_PRINTER, pszModel);
    // Any file of the driver folder: these tests load no graphics DLL.
    setup.graphicsDll = "zvres.rsc";
    setup.serverName = serverName;
    setup.attributes = dwAttributes;
    if (!zvplat::InstallPrinter(setup))
        return false;
    PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ALL_ACCESS};
    if (!OpenPrinterA((LPSTR)TEST_PRINTER, &m_hPrinter, &defaults))
        return false;
#if defined(ZV_KERNEL_MODE)
    zvplat::EngineDeviceSetup dev;
    dev.dataFile = W(ZV_DRIVER_FOLDER "zvdrv.ini");
    dev.driverName = W(pszModel);
    dev.printerName = W(TEST_PRINTER);
    dev.hPrinter = m_hPrinter;
    m_hdev = zvplat::CreateEngineDevice(dev);
#endif
    // A failed assertion inside Reload only leaves Reload. FreeAll has set m_pfb to NULL by then,
    // so the test below still reports the failure.
    Reload();
    return m_pfb != NULL;
}

void SettingsTest::Reload()
{
    CHAR szModel[64] = {0};
    // The name must be copied out before FreeAll releases m_pmi. On the first call there is no
    // record yet, so the spooler's driver name is used.
    if (m_pmi)
        memcpy(szModel, m_pmi + MI_NAME, MI_NAME_SIZE);
    else {
        DWORD cb = 0;
        WCHAR wsz[64];
        if (ZVGetSplData(m_hPrinter, wsz, SPL_DRIVERNAME, &cb))
            strcpy(szModel, zvplat::Utf16ToUtf8(wsz).c_str());
    }
    FreeAll();
#if defined(ZV_KERNEL_MODE)
    m_hRes = ZVLoadResDLL(m_hdev);
#elif defined(ZV_DESPOOLER_SIDE)
    m_hRes = ZVLoadResDLL(ZV_DRIVER_FOLDER "zvdrv.ini");
#else
    m_hRes = ZVLoadResDLL(m_hPrinter);
#endif
    ASSERT_NE(m_hRes, nullptr);
    m_iModel = ZVGetPrinterID(m_hRes, szModel);
    ASSERT_GT(m_iModel, 0) << szModel;
    m_pmi = (PMODELINFO)ZVGetResource(m_hRes, (WORD)m_iModel, RES_MODELINFO);
    m_pTable = (PAPERTABLE *)ZVGetResource(m_hRes, RESID_PAPERTABLE, RES_PAPERTABLE);
    ASSERT_NE(m_pmi, nullptr);
    ASSERT_NE(m_pTable, nullptr);
    ASSERT_TRUE(ZVGetDefDevmode(m_hRes, m_iModel, &m_def));
    ASSERT_TRUE(ZVGetDefProperty(m_hRes, &m_prop, m_iModel));
    m_pfb = ZVGetFormBase(m_hRes, m_hPrinter, m_pmi);
}

void SettingsTest::PutPrinterData(const char *pszValue, const void *pv, DWORD cb)
{
    ASSERT_EQ(SetPrinterDataA(m_hPrinter, (LPSTR)pszValue, REG_BINARY, (LPBYTE)pv, cb),
              (DWORD)ERROR_SUCCESS);
}

void SettingsTest::WriteForms(const std::vector<FormDef> &forms)
{
    std::filesystem::path p = std::filesystem::path(zvplat::RootFolder()) / "spooler" / "forms.db";
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    // A form X of 100 by 200 mm becomes the tab-separated fields 1, 100000, 200000, 0, 0, 100000,
    // 200000, 1, X.
    for (const FormDef &f : forms)
        out << 1 << '\t' << f.cx << '\t' << f.cy << "\t0\t0\t" << f.cx << '\t' << f.cy << "\t1\t"
            << f.name << '\n';
}

HANDLE SettingsTest::LoadContainer(const std::string &winPath)
{
#if defined(ZV_KERNEL_MODE)
    std::u16string w = W(winPath.c_str());
    return EngLoadModule(w.data());
#else
    return LoadLibraryExA(winPath.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
#endif
}

void SettingsTest::FreeContainer(HANDLE h)
{
    ZVFreeResDLL(h);
}

DRIVERDEVMODE SettingsTest::Validated(const DRIVERDEVMODE &dm)
{
    DRIVERDEVMODE out = dm;
    // Validation can change the property record as well, so it gets a copy. m_pfb is shared, and a
    // user size written there stays after the call.
    DEVICEPROPERTY prop = m_prop;
    ZVValidateDevMode(m_hRes, m_pmi, &out, &prop, m_hPrinter, m_pfb, m_pTable);
    return out;
}
