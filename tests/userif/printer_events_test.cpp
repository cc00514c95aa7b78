// Printer events and the driver upgrade: the device property record and the
// despooler's name reach the printer's data only when missing, a connection's
// provider key learns the name, and bad calls fail cleanly.
#include <cstring>
#include <string>

#include "userif_fixture.h"
#include "win/registry.h"

namespace {

#if defined(ZV_PROPS7)
const char *const kUmd = "zvspool4.so"; // the 2000 build names the NT 4.0 despooler
#else
const char *const kUmd = "zvspool7.so";
#endif

typedef BOOL (*PFN_DrvUpgradePrinter)(DWORD, LPBYTE);
typedef BOOL (*PFN_DrvPrinterEvent)(LPWSTR, int, DWORD, LPARAM);

TEST_F(UiTest, UpgradeFillsOnlyWhatIsMissing)
{
    ASSERT_TRUE(InstallModel());
    auto pfn = (PFN_DrvUpgradePrinter)Entry("DrvUpgradePrinter");
    ASSERT_NE(pfn, nullptr);
    LPWSTR pszName = (LPWSTR)u"" UI_PRINTER;
    LPWSTR aInfo[2] = {pszName, NULL};
    struct Case
    {
        size_t cbStored; // 0: none
        bool bWrites;
    } cases[] = {{0, true}, {884, true}, {886, true}, {ZV_DEVPROP_SIZE, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cbStored);
        DeletePrinterDataA(m_hPrinter, (LPSTR) "SPLUserModePrinterDriver");
        DeletePrinterDataA(m_hPrinter, (LPSTR)ZV_DEVPROP_VALUE);
        std::vector<BYTE> stored(c.cbStored, 0xAB);
        if (c.cbStored)
            PutPrinterData(ZV_DEVPROP_VALUE, stored.data(), (DWORD)stored.size());
        EXPECT_TRUE(pfn(1, (LPBYTE)aInfo));
        std::vector<BYTE> dp = PrinterData(ZV_DEVPROP_VALUE);
        std::vector<BYTE> umd = PrinterData("SPLUserModePrinterDriver");
        if (c.bWrites) {
            ASSERT_EQ(dp.size(), (size_t)ZV_DEVPROP_SIZE);
            EXPECT_NE(dp[0], 0xAB) << "the model default replaced the odd record";
            EXPECT_EQ(std::string((const char *)umd.data(), umd.size()), std::string(kUmd) + '\0');
        } else {
            EXPECT_EQ(dp, stored);
            EXPECT_TRUE(umd.empty()) << "nothing at all is written";
        }
    }
    SetLastError(0);
    EXPECT_FALSE(pfn(2, (LPBYTE)aInfo));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(pfn(1, NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST_F(UiTest, PrinterEventsInitialiseAndTellTheConnection)
{
    ASSERT_TRUE(InstallModel());
    auto pfn = (PFN_DrvPrinterEvent)Entry("DrvPrinterEvent");
    ASSERT_NE(pfn, nullptr);
    LPWSTR pszName = (LPWSTR)u"" UI_PRINTER;
    EXPECT_TRUE(pfn(pszName, 3, 0, 0));
    EXPECT_EQ(PrinterData(ZV_DEVPROP_VALUE).size(), (size_t)ZV_DEVPROP_SIZE);
    // Other events, and a printer that cannot be opened, change nothing and succeed.
    DeletePrinterDataA(m_hPrinter, (LPSTR)ZV_DEVPROP_VALUE);
    EXPECT_TRUE(pfn(pszName, 2, 0, 0));
    EXPECT_TRUE(pfn((LPWSTR)u"No Such Printer", 3, 0, 0));
    EXPECT_TRUE(PrinterData(ZV_DEVPROP_VALUE).empty());

    // A connection: the provider key of the server's queue gets the despooler's name.
    const char *pszKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Providers\\LanMan Print "
                         "Services\\Servers\\srv\\Printers\\q\\PrinterDriverData";
    HKEY hKey = NULL;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, pszKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hKey, NULL),
        ERROR_SUCCESS);
    RegCloseKey(hKey);
    zvplat::PrinterSetup setup;
    setup.printerName = "q";
    setup.serverName = "\\\\srv";
    setup.driverName = UI_DESK;
    setup.driverHostFolder = ZV_DRIVER_DIR;
    setup.dataFile = "zvdrv.ini";
    setup.graphicsDll = "zvgraph3.so";
    setup.uiDll = UI_MODULE;
    ASSERT_TRUE(zvplat::InstallPrinter(setup));
    EXPECT_TRUE(pfn((LPWSTR)u"q", 1, 0, 0));
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, pszKey, 0, KEY_READ, &hKey), ERROR_SUCCESS);
    CHAR szValue[64] = {0};
    DWORD dwType = 0, cb = sizeof(szValue);
    EXPECT_EQ(
        RegQueryValueExA(hKey, "SPLUserModePrinterDriver", NULL, &dwType, (LPBYTE)szValue, &cb),
        ERROR_SUCCESS);
    RegCloseKey(hKey);
    EXPECT_EQ(dwType, (DWORD)REG_SZ);
    EXPECT_STREQ(szValue, "zvspool7.so"); // the connection always names the current despooler
}

} // namespace
