// Both builds of the interface module export the same 23 entries under the
// same ordinals; the entries that need the property-sheet host or the
// window system refuse as a missing facility does.
#include "settings.h"
#include "userif_fixture.h"
#include "win/loader.h"

TEST_F(UiTest, BothBuildsExportTheSameOrdinals)
{
    ASSERT_TRUE(InstallModel()); // copies the built modules into the machine's driver folder
    const struct
    {
        WORD wOrdinal;
        const char *pszName;
    } exports[] = {
        {1, "DevQueryPrintEx"},
        {2, "DllInitialize"},
        {3, "DrvAdvancedDocumentProperties"},
        {4, "DrvConvertDevMode"},
        {5, "DrvDeviceCapabilities"},
        {6, "DrvDevicePropertySheets"},
        {7, "DrvDocumentEvent"},
        {8, "DrvDocumentProperties"},
        {9, "DrvDocumentPropertySheets"},
        {10, "DrvPrinterEvent"},
        {11, "DrvUpgradePrinter"},
        {12, "ZVDD_GetCmdLevel"},
        {13, "ZVDD_GetData"},
        {14, "ZVDD_GetDrivInfo"},
        {15, "ZVDD_GetOrgDevMode"},
        {16, "ZVDD_GetRange"},
        {17, "ZVDD_SetData"},
        {18, "ZVFormDrvSupportCapabilities"},
        {19, "ZVFormFitMagnification"},
        {20, "ZVFormHelpFile"},
        {21, "ZVFormPrinterSpec"},
        {22, "ZVFormService"},
        {23, "PrinterProperties"},
    };
    for (const char *pszModule : {"zvprops4.so", "zvprops7.so"}) {
        SCOPED_TRACE(pszModule);
        HMODULE h = LoadLibraryA((std::string(ZV_DRIVER_FOLDER) + pszModule).c_str());
        ASSERT_NE(h, nullptr);
        for (const auto &e : exports) {
            FARPROC pfnByName = GetProcAddress(h, e.pszName);
            EXPECT_NE(pfnByName, nullptr) << e.pszName;
            EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCEA(e.wOrdinal)), pfnByName) << e.pszName;
        }
        EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCEA(24)), nullptr);
        FreeLibrary(h);
    }
}

TEST_F(UiTest, SheetEntriesRefuseBadSheetInformation)
{
    ASSERT_TRUE(InstallModel());
    auto pfnDevSheets = (PFN_DrvPropertySheets)Entry("DrvDevicePropertySheets");
    auto pfnDocSheets = (PFN_DrvPropertySheets)Entry("DrvDocumentPropertySheets");
    auto pfnProps = (PFN_PrinterProperties)Entry("PrinterProperties");
    ASSERT_TRUE(pfnDevSheets && pfnDocSheets && pfnProps);
    // Sheet information without its header: nothing to build a sheet for.
    PROPSHEETUI_INFO abSheetInfo[1] = {};
    DEVICEPROPERTYHEADER dev = {DEVICEPROPERTYHEADER_SIZE, 0, m_hPrinter, NULL};
    SetLastError(0);
    EXPECT_EQ(pfnDevSheets(NULL, (LPARAM)&dev), -1);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_EQ(pfnDevSheets(abSheetInfo, (LPARAM)&dev), -1);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_EQ(pfnDocSheets(abSheetInfo, 0), -1);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    // Without the property sheet library the device sheet cannot be shown: no success.
    SetLastError(0);
    EXPECT_FALSE(pfnProps(NULL, m_hPrinter));
    EXPECT_NE(GetLastError(), (DWORD)0);

    // Without sheet information the document sheet answers as the
    // document-properties call does.
    DRIVERDEVMODE out{};
    DOCUMENTPROPERTYHEADER doc = {
        DOCUMENTPROPERTYHEADER_SIZE, 0, m_hPrinter, NULL, NULL, &out.dm, 0, DM_OUT_BUFFER};
    EXPECT_EQ(pfnDocSheets(NULL, (LPARAM)&doc), 1);
    EXPECT_EQ(doc.cbOut, (DWORD)ZV_DEVMODE_SIZE);
    EXPECT_TRUE(IsMyDevmode(&out.dm));
}
