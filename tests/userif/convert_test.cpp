// Device-mode conversion, the document-properties entries and the document
// events, called through the built module's exports.
#include <cstring>

#include "settings.h"
#include "userif_fixture.h"
#include "win/files.h"
#include "win/registry.h"

namespace {

// Exercises the conversion, document-properties and document-event exports through pointers looked
// up by name in the built module. SetUp installs the model and keeps m_validated, the device mode
// the driver itself prepares for the printer; tests use it as known buffer content and compare
// against it byte for byte. ForeignDevmode supplies a public-only input with landscape as its
// single field, so a landscape result shows that the input was merged. Cutting its dmSize to 40
// gives the input that the failure tests expect to be refused.
DEVMODEW ForeignDevmode()
{
    DEVMODEW dm;
    memset(&dm, 0, sizeof(dm));
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmDriverVersion = 0x0501;
    // The size covers the public structure and dmDriverExtra stays 0, so there is no private part
    // to take over.
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmFields = DM_ORIENTATION;
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    return dm;
}

} // namespace

class ConvertTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(InstallModel());
        m_pfnConvert = (PFN_DrvConvertDevMode)Entry("DrvConvertDevMode");
        m_pfnDocProps = (PFN_DrvDocumentProperties)Entry("DrvDocumentProperties");
        ASSERT_NE(m_pfnConvert, nullptr);
        ASSERT_NE(m_pfnDocProps, nullptr);
        PUIDATA p = FillUiData(m_hPrinter, NULL, UIMODE_DEVMODE, NULL);
        ASSERT_NE(p, nullptr);
        // Copied by value, because the block from FillUiData is released on the next line.
        m_validated = *p->pDevmode;
        FreeUiData(p);
    }

    PFN_DrvConvertDevMode m_pfnConvert = NULL;
    PFN_DrvDocumentProperties m_pfnDocProps = NULL;
    DRIVERDEVMODE m_validated{};
};

// A buffer too small for the whole record is refused with the needed size,
// on every path, and nothing is written into it.
TEST_F(ConvertTest, ShortOutputIsRefusedWithTheNeededSize)
{
    DEVMODEW in = ForeignDevmode();
    for (DWORD fMode : {(DWORD)CDM_CONVERT, (DWORD)CDM_CONVERT351, (DWORD)CDM_DRIVER_DEFAULT}) {
        SCOPED_TRACE(fMode);
        BYTE abOut[ZV_DEVMODE_SIZE];
        memset(abOut, 0xA5, sizeof(abOut));
        // Room for the public part alone; cb goes in with this size and must come back as the size
        // of the whole record.
        LONG cb = sizeof(DEVMODEW);
        SetLastError(0);
        EXPECT_FALSE(m_pfnConvert((LPWSTR)u"" UI_PRINTER, &in, (DEVMODEW *)abOut, &cb, fMode));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(cb, ZV_DEVMODE_SIZE);
        for (BYTE b : abOut)
            ASSERT_EQ(b, 0xA5);
    }
}

TEST_F(ConvertTest, DefaultPathsGiveTheModelDefault)
{
    DRIVERDEVMODE def{};
    HANDLE hRes = ZVLoadResDLL(m_hPrinter);
    ASSERT_NE(hRes, nullptr);
    // The expected record is read straight from the resource library by printer id, so it does not
    // depend on the entry being tested.
    ASSERT_TRUE(ZVGetDefDevmode(hRes, ZVGetPrinterID(hRes, UI_DESK), &def));
    ZVFreeResDLL(hRes);
    DEVMODEW in = ForeignDevmode();
    for (DWORD fMode : {(DWORD)CDM_CONVERT351, (DWORD)CDM_DRIVER_DEFAULT}) {
        DRIVERDEVMODE out{};
        LONG cb = ZV_DEVMODE_SIZE;
        EXPECT_TRUE(m_pfnConvert((LPWSTR)u"" UI_PRINTER, &in, &out.dm, &cb, fMode));
        EXPECT_EQ(memcmp(&out, &def, sizeof(def)), 0) << "not a conversion of the input";
    }
    DRIVERDEVMODE out{};
    LONG cb = ZV_DEVMODE_SIZE;
    EXPECT_FALSE(m_pfnConvert((LPWSTR)u"No Such Printer", NULL, &out.dm, &cb, CDM_DRIVER_DEFAULT));
}

// Converts twice into an output that already holds a valid record. The first source is a copy of
// m_validated, so the versions agree and its staple position 4 must arrive. The foreign source
// brings no private part: its landscape setting is taken, while the output's private part must
// stay as it was.
TEST_F(ConvertTest, ConvertMovesPrivatePartOnlyBetweenEqualVersions)
{
    DRIVERDEVMODE src = m_validated;
    src.dm.dmCopies = 3;
    src.dm.dmFields &= ~(DWORD)DM_COPIES;
    src.ex.sStaplePos = 4;
    DRIVERDEVMODE out = m_validated;
    LONG cb = ZV_DEVMODE_SIZE;
    ASSERT_TRUE(m_pfnConvert((LPWSTR)u"" UI_PRINTER, &src.dm, &out.dm, &cb, CDM_CONVERT));
    EXPECT_EQ(out.ex.sStaplePos, 4);

    DEVMODEW foreign = ForeignDevmode();
    // Puts the private part back; the staple position 4 left by the first conversion would
    // otherwise fail the comparison below.
    out = m_validated;
    ASSERT_TRUE(m_pfnConvert((LPWSTR)u"" UI_PRINTER, &foreign, &out.dm, &cb, CDM_CONVERT));
    EXPECT_EQ(out.dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(memcmp(&out.ex, &m_validated.ex, sizeof(out.ex)), 0);
}

TEST_F(ConvertTest, BadArgumentsAreInvalidParameters)
{
    DRIVERDEVMODE out = m_validated;
    DEVMODEW shortIn = ForeignDevmode();
    shortIn.dmSize = 40;
    LONG cb = ZV_DEVMODE_SIZE;
    // The rows are, in order: no input for a conversion, an input whose dmSize is too short, no
    // size pointer, and a mode number that is none of the three CDM values used above. The last
    // error is cleared before each call, so an old code cannot satisfy the check.
    struct Case
    {
        DEVMODEW *pIn;
        DEVMODEW *pOut;
        LONG *pcb;
        DWORD fMode;
    } cases[] = {
        {NULL, &out.dm, &cb, CDM_CONVERT},
        {&shortIn, &out.dm, &cb, CDM_CONVERT},
        {&shortIn, &out.dm, NULL, CDM_DRIVER_DEFAULT},
        {&shortIn, &out.dm, &cb, 3},
    };
    for (const Case &c : cases) {
        SetLastError(0);
        EXPECT_FALSE(m_pfnConvert((LPWSTR)u"" UI_PRINTER, c.pIn, c.pOut, c.pcb, c.fMode));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(memcmp(&out, &m_validated, sizeof(out)), 0);
}

TEST_F(ConvertTest, DocumentPropertiesWithoutUserInterface)
{
    DRIVERDEVMODE out{};
    // Mode 0, like a missing output buffer in the next call, makes this a size query, answered
    // with the byte count instead of IDOK.
    EXPECT_EQ(m_pfnDocProps(NULL, m_hPrinter, NULL, &out.dm, NULL, 0), ZV_DEVMODE_SIZE);
    EXPECT_EQ(m_pfnDocProps(NULL, m_hPrinter, NULL, NULL, NULL, DM_OUT_BUFFER), ZV_DEVMODE_SIZE);

    DEVMODEW foreign = ForeignDevmode();
    EXPECT_EQ(
        m_pfnDocProps(NULL, m_hPrinter, NULL, &out.dm, &foreign, DM_IN_BUFFER | DM_OUT_BUFFER),
        IDOK);
    EXPECT_TRUE(IsMyDevmode(&out.dm));
    EXPECT_EQ(out.dm.dmOrientation, DMORIENT_LANDSCAPE);

    // Without DM_IN_BUFFER the input is not looked at.
    EXPECT_EQ(m_pfnDocProps(NULL, m_hPrinter, NULL, &out.dm, &foreign, DM_OUT_BUFFER), IDOK);
    // The previous conversion left landscape in out, so equality with m_validated also shows that
    // the record was rewritten and not merged into.
    EXPECT_EQ(memcmp(&out, &m_validated, sizeof(out)), 0);
}

// A short input device mode fails the call with -1; neither the output nor
// the printer's data is written.
TEST_F(ConvertTest, ShortDevmodeFailsWithoutWriting)
{
    std::vector<BYTE> propBefore = PrinterData(ZV_DEVPROP_VALUE);
    DEVMODEW shortIn = ForeignDevmode();
    shortIn.dmSize = 40;
    BYTE abOut[ZV_DEVMODE_SIZE];
    memset(abOut, 0x5A, sizeof(abOut));
    EXPECT_EQ(m_pfnDocProps(NULL, m_hPrinter, NULL, (DEVMODEW *)abOut, &shortIn,
                            DM_IN_BUFFER | DM_OUT_BUFFER),
              -1);
    for (BYTE b : abOut)
        ASSERT_EQ(b, 0x5A);
    EXPECT_EQ(PrinterData(ZV_DEVPROP_VALUE), propBefore);
}

// The sheet needs the property-sheet host: without it the prompt fails.
TEST_F(ConvertTest, PromptWithoutPropertySheetHostFails)
{
    // InstallCompstui is not called here, so neither entry has a host for its sheet.
    // DrvDocumentProperties reports that as -1 and DrvAdvancedDocumentProperties as FALSE, and the
    // output keeps its old content.
    DRIVERDEVMODE out = m_validated;
    EXPECT_EQ(m_pfnDocProps(NULL, m_hPrinter, NULL, &out.dm, NULL, DM_IN_PROMPT | DM_OUT_BUFFER),
              -1);
    auto pfnAdvanced = (PFN_DrvAdvancedDocumentProperties)Entry("DrvAdvancedDocumentProperties");
    ASSERT_NE(pfnAdvanced, nullptr);
    // Without an output pointer this is a size query, answered although no sheet could be shown.
    EXPECT_EQ(pfnAdvanced(NULL, m_hPrinter, NULL, NULL, NULL), ZV_DEVMODE_SIZE);
    EXPECT_EQ(pfnAdvanced(NULL, m_hPrinter, NULL, &out.dm, NULL), FALSE);
    EXPECT_EQ(memcmp(&out, &m_validated, sizeof(out)), 0);
}

// The driver hands out the device mode at CREATEDCPRE by storing its address in the caller's
// pointer, and frees it when that pointer comes back at CREATEDCPOST. The block must therefore not
// be read after the second call.
TEST_F(ConvertTest, CreateDcEventsHandOutAndFreeACheckedDevmode)
{
    auto pfnEvent = (PFN_DrvDocumentEvent)Entry("DrvDocumentEvent");
    ASSERT_NE(pfnEvent, nullptr);
    DEVMODEW foreign = ForeignDevmode();
    DOCEVENT_CREATEDCPRE create = {NULL, NULL, &foreign, FALSE};
    PDRIVERDEVMODE pBlock = NULL;
    ASSERT_EQ(pfnEvent(m_hPrinter, NULL, DOCUMENTEVENT_CREATEDCPRE, sizeof(create), &create,
                       sizeof(pBlock), &pBlock),
              DOCUMENTEVENT_SUCCESS);
    ASSERT_NE(pBlock, nullptr);
    EXPECT_TRUE(IsMyDevmode(&pBlock->dm));
    EXPECT_EQ(pBlock->dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(
        pfnEvent(m_hPrinter, NULL, DOCUMENTEVENT_CREATEDCPOST, sizeof(pBlock), &pBlock, 0, NULL),
        DOCUMENTEVENT_SUCCESS);

    // A refused input leaves the pointer null, so there is no block to give back and no matching
    // post event.
    foreign.dmSize = 40;
    pBlock = NULL;
    EXPECT_EQ(pfnEvent(m_hPrinter, NULL, DOCUMENTEVENT_RESETDCPRE, sizeof(foreign), &foreign,
                       sizeof(pBlock), &pBlock),
              DOCUMENTEVENT_FAILURE);
    EXPECT_EQ(pBlock, nullptr);
    for (int iEsc : {6, 8, 9, 11})
        EXPECT_EQ(pfnEvent(m_hPrinter, NULL, iEsc, 0, NULL, 0, NULL), DOCUMENTEVENT_SUCCESS);
}

// Start document: zvprops4 makes sure the despooler's temporary folder is
// registered for the driver; a value of one character or more stays.
TEST_F(ConvertTest, StartDocumentRegistersTheTemporaryFolder)
{
    auto pfnEvent = (PFN_DrvDocumentEvent)Entry("DrvDocumentEvent");
    ASSERT_NE(pfnEvent, nullptr);
    const char *pszKey = "SOFTWARE\\ZORVA\\PRINTER\\" UI_DESK;
    // Gives an empty string for a missing key, a missing value and an empty value alike; the
    // checks below do not need to tell them apart.
    auto read = [&]() {
        HKEY hKey = NULL;
        std::string value;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, pszKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
            CHAR sz[300] = {0};
            // One byte of the zeroed buffer is held back, so the text is terminated even if the
            // stored value is not.
            DWORD dwType = 0, cb = sizeof(sz) - 1;
            if (RegQueryValueExA(hKey, "TempFilePath", NULL, &dwType, (LPBYTE)sz, &cb) ==
                ERROR_SUCCESS)
                value = sz;
            RegCloseKey(hKey);
        }
        return value;
    };
    auto write = [&](const char *psz) {
        HKEY hKey = NULL;
        ASSERT_EQ(
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, pszKey, 0, NULL, 0, KEY_WRITE, NULL, &hKey, NULL),
            ERROR_SUCCESS);
        RegSetValueExA(hKey, "TempFilePath", 0, REG_SZ, (const BYTE *)psz, (DWORD)strlen(psz) + 1);
        RegCloseKey(hKey);
    };
    CHAR szTemp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, szTemp), 0u);
#if defined(ZV_PROPS7)
    // The ZV_PROPS7 build registers no folder at start document, so the value stays empty there.
    const std::string expected = "";
#else
    const std::string expected = szTemp;
#endif
    EXPECT_EQ(pfnEvent(m_hPrinter, NULL, DOCUMENTEVENT_STARTDOC, 0, NULL, 0, NULL),
              DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(read(), expected);
    // An empty value counts as not registered, so the next start document event has to fill it in
    // again.
    write("");
    pfnEvent(m_hPrinter, NULL, DOCUMENTEVENT_STARTDOC, 0, NULL, 0, NULL);
    EXPECT_EQ(read(), expected.empty() ? "" : expected);
    write("D");
    pfnEvent(m_hPrinter, NULL, DOCUMENTEVENT_STARTDOC, 0, NULL, 0, NULL);
    EXPECT_EQ(read(), "D");
}
