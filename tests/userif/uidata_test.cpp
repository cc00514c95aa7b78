// The UI data record: what each mode builds, the release of a record that a
// failure left half-filled, and the printer data and device modes it reads.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "settings.h"
#include "userif.h"
#include "userif_fixture.h"
#include "zvplat/machine.h"

namespace {

bool AllZero(const void *pv, size_t cb)
{
    const BYTE *pb = (const BYTE *)pv;
    for (size_t i = 0; i < cb; i++)
        if (pb[i] != 0)
            return false;
    return true;
}

} // namespace

TEST_F(UiTest, EachModeLoadsWhatItNeeds)
{
    ASSERT_TRUE(InstallModel());
    struct Case
    {
        WORD wMode;
        bool bUiResource, bTagAndForms, bDevmode;
    } cases[] = {
        {UIMODE_DEVICE, true, false, false},
        {UIMODE_DOCUMENT, true, true, true},
        {UIMODE_ADVANCEDDOC, true, true, true},
        {UIMODE_DEVMODE, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wMode);
        PUIDATA p = FillUiData(m_hPrinter, NULL, c.wMode, NULL);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->wMode, c.wMode);
        EXPECT_EQ(p->hPrinter, m_hPrinter);
        EXPECT_NE(p->hResource, nullptr);
        EXPECT_NE(p->pModelInfo, nullptr);
        EXPECT_NE(p->pFormBase, nullptr);
        EXPECT_NE(p->pPaperTable, nullptr);
        EXPECT_NE(p->pDevProp, nullptr);
        EXPECT_NE(p->pSubstTable, nullptr);
        EXPECT_NE(p->pszHelpFile, nullptr);
        EXPECT_EQ(p->dwFlags & (UIF_CREATED | UIF_USERDATA), (DWORD)(UIF_CREATED | UIF_USERDATA));
        EXPECT_EQ(p->hUIResource != NULL, c.bUiResource);
        EXPECT_EQ(p->hTagLib != NULL, c.bTagAndForms);
        EXPECT_EQ(p->hTag != NULL, c.bTagAndForms);
        EXPECT_EQ(p->pfnMergeDat != NULL, c.bTagAndForms);
        EXPECT_EQ(p->hFormModule != NULL, c.bTagAndForms);
        EXPECT_EQ(p->pfnSetFormConfirm != NULL, c.bTagAndForms);
        if (c.bDevmode) {
            EXPECT_TRUE(IsMyDevmode(&p->pDevmode->dm));
        } else {
            EXPECT_TRUE(AllZero(p->pDevmode, ZV_DEVMODE_SIZE));
        }
        FreeUiData(p);
    }
    EXPECT_EQ(FillUiData(m_hPrinter, NULL, 5, NULL), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

// A failure of any platform call at any point leaves no block, module or
// heap behind: the half-filled record is released, and nothing twice.
TEST_F(UiTest, FailureHalfWayReleasesEverythingOnce)
{
    ASSERT_TRUE(InstallModel());
    // The first fill adds the model's forms to the spooler and warms the
    // platform's caches; the count is taken after it.
    PUIDATA pWarm = FillUiData(m_hPrinter, NULL, UIMODE_DOCUMENT, NULL);
    ASSERT_NE(pWarm, nullptr);
    FreeUiData(pWarm);
    const char *apszFunctions[] = {
        "HeapCreate",     "HeapAlloc",   "GlobalAlloc",     "LoadLibraryA",  "LoadLibraryExA",
        "GetProcAddress", "GetPrinterW", "GetPrinterDataA", "FindResourceW", "LoadResource"};
    // One sweep fails the function's first, second, ... call until the record
    // is built fifteen times in a row. The platform's own tables grow now and
    // then as handles and modules come and go; a leak grows the heap in every
    // sweep. So one of three sweeps must leave the live heap as it found it.
    auto sweep = [&](const char *pszFunction, WORD wMode) {
        int cFailed = 0, cInRow = 0;
        for (int iSkip = 0; iSkip < 400 && cInRow < 15; iSkip++) {
            zvplat::InjectFailure(pszFunction, ERROR_NOT_ENOUGH_MEMORY, 1, iSkip);
            PUIDATA p = FillUiData(m_hPrinter, NULL, wMode, NULL);
            zvplat::ClearInjectedFailures();
            if (p == NULL) {
                cFailed++;
                cInRow = 0;
            } else {
                cInRow++;
                FreeUiData(p);
            }
        }
        return cFailed;
    };
    int cFailedTotal = 0;
    for (WORD wMode : {UIMODE_DEVMODE, UIMODE_DOCUMENT, UIMODE_DEVICE}) {
        for (const char *pszFunction : apszFunctions) {
            SCOPED_TRACE(std::string(pszFunction) + " mode " + std::to_string(wMode));
            int cFailed = sweep(pszFunction, wMode);
            cFailedTotal += cFailed;
            if (strcmp(pszFunction, "HeapCreate") == 0) {
                EXPECT_EQ(cFailed, 1);
            }
            size_t cbLeast = SIZE_MAX;
            for (int i = 0; i < 3 && cbLeast != 0; i++) {
                size_t cbBefore = LiveHeapBytes();
                sweep(pszFunction, wMode);
                size_t cbAfter = LiveHeapBytes();
                cbLeast = std::min(cbLeast, cbAfter > cbBefore ? cbAfter - cbBefore : 0);
            }
            EXPECT_EQ(cbLeast, 0u);
        }
    }
    EXPECT_GT(cFailedTotal, 100);
}

TEST_F(UiTest, SubstitutionTableFromPrinterDataOrModel)
{
    ASSERT_TRUE(InstallModel());
    PUIDATA pDefault = FillUiData(m_hPrinter, NULL, UIMODE_DEVMODE, NULL);
    ASSERT_NE(pDefault, nullptr);
    WORD cDefault = pDefault->cSubstRows;
    FreeUiData(pDefault);
    ASSERT_GT(cDefault, 1);

    TTSUBSTROW row;
    memset(&row, 0, sizeof(row));
    memcpy(row.szTrueType, u"Arial", 12);
    memcpy(row.szDevice, u"Helvetica", 20);
    struct Case
    {
        DWORD dwCount;
        DWORD cbCount; // bytes of the stored count
        DWORD cRowsStored;
        WORD cExpected; // 0: the model's table
    } cases[] = {
        {1, 4, 1, 1}, {0, 4, 1, 0}, // a count of 0 selects the model's table
        {1, 2, 1, 0},               // a count of another size too
        {2, 4, 1, 0},               // a table shorter than its count: as if missing
        {1, 4, 2, 0},               // longer
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dwCount);
        PutPrinterData(ZV_TTS_COUNT_VALUE, &c.dwCount, c.cbCount);
        std::vector<TTSUBSTROW> rows(c.cRowsStored, row);
        PutPrinterData(ZV_TTS_TABLE_VALUE, rows.data(), (DWORD)(rows.size() * sizeof(row)));
        PUIDATA p = FillUiData(m_hPrinter, NULL, UIMODE_DEVMODE, NULL);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->cSubstRows, c.cExpected ? c.cExpected : cDefault);
        if (c.cExpected) {
            EXPECT_EQ(memcmp(p->pSubstTable->aRows, &row, sizeof(row)), 0);
        }
        FreeUiData(p);
    }
}

TEST_F(UiTest, LocalPortSetsThePortFlag)
{
    ASSERT_TRUE(InstallModel());
    PUIDATA p = FillUiData(m_hPrinter, NULL, UIMODE_DEVMODE, NULL);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->dwFlags & UIF_NOTFILEPORT, 0u);
    FreeUiData(p);
}

// Another driver's device mode brings only the public fields its mask
// announces; the private part stays the printer's.
TEST_F(UiTest, ForeignDevmodeTakesOnlyAnnouncedPublicFields)
{
    ASSERT_TRUE(InstallModel());
    PUIDATA pBase = FillUiData(m_hPrinter, NULL, UIMODE_DEVMODE, NULL);
    ASSERT_NE(pBase, nullptr);
    DRIVERDEVMODE base = *pBase->pDevmode;
    FreeUiData(pBase);

    DEVMODEW foreign;
    memset(&foreign, 0, sizeof(foreign));
    memcpy(foreign.dmDeviceName, u"Other Printer", 28);
    foreign.dmSpecVersion = DM_SPECVERSION;
    foreign.dmDriverVersion = 0x0501;
    foreign.dmSize = sizeof(DEVMODEW);
    foreign.dmFields = DM_ORIENTATION;
    foreign.dmOrientation = DMORIENT_LANDSCAPE;
    foreign.dmCopies = 7; // not announced
    PUIDATA p = FillUiData(m_hPrinter, &foreign, UIMODE_DEVMODE, NULL);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pDevmode->dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(p->pDevmode->dm.dmCopies, base.dm.dmCopies);
    EXPECT_EQ(memcmp(&p->pDevmode->ex, &base.ex, sizeof(base.ex)), 0);
    FreeUiData(p);

    // A record too short to hold a field mask is refused.
    foreign.dmSize = 40;
    EXPECT_EQ(FillUiData(m_hPrinter, &foreign, UIMODE_DEVMODE, NULL), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

// The tag data's user papers join the form base before its last entry.
TEST_F(UiTest, UserPapersJoinTheFormBase)
{
    ASSERT_TRUE(InstallModel());
    PUIDATA pPlain = FillUiData(m_hPrinter, NULL, UIMODE_DEVMODE, NULL);
    ASSERT_NE(pPlain, nullptr);
    WORD cPlain = pPlain->pFormBase->cEntries;
    FORMBASEENTRY last = pPlain->pFormBase->aEntry[cPlain - 1];
    FreeUiData(pPlain);

    AddUserPaper("Ticket", 1000, 2000, 1); // 0.1 mm
    AddUserPaper("Banner", 850, 3000, 0);  // 0.01 inch
    AddUserPaper("Broken", -5, 100, 1);    // not a size: left out
    PUIDATA p = FillUiData(m_hPrinter, NULL, UIMODE_DEVMODE, NULL);
    ASSERT_NE(p, nullptr);
    const FORMBASE *pfb = p->pFormBase;
    ASSERT_EQ(pfb->cEntries, cPlain + 2);
    const FORMBASEENTRY &ticket = pfb->aEntry[cPlain - 1];
    const FORMBASEENTRY &banner = pfb->aEntry[cPlain];
    EXPECT_GE(ticket.wFormId, 1000);
    EXPECT_EQ(ticket.lWidth, 1000);
    EXPECT_EQ(ticket.lLength, 2000);
    EXPECT_EQ(std::u16string(ticket.szName), u"Ticket");
    EXPECT_NE(ticket.wFlags & FBF_USER_MM, 0);
    EXPECT_EQ(banner.lWidth, (850 * 254 + 50) / 100);
    EXPECT_NE(banner.wFlags & FBF_USER_INCH, 0);
    EXPECT_EQ(pfb->aEntry[cPlain + 1].wFormId, last.wFormId);
    FreeUiData(p);
}

namespace {
int g_cCloses = 0;
LONG CountingClose(HANDLE)
{
    g_cCloses++;
    return TAG_OK;
}
} // namespace

// A record whose tag data was never opened does not close it, even with the
// close entry bound; an opened one is closed once.
TEST(UiDataRelease, ClosesOnlyOpenedTagData)
{
    for (HANDLE hTag : {(HANDLE)NULL, (HANDLE)&g_cCloses}) {
        HANDLE hHeap = HeapCreate(HEAP_NO_SERIALIZE, UI_HEAP_INITIAL, 0);
        ASSERT_NE(hHeap, nullptr);
        PUIDATA p = (PUIDATA)HeapAlloc(hHeap, HEAP_ZERO_MEMORY, sizeof(UIDATA));
        ASSERT_NE(p, nullptr);
        p->hHeap = hHeap;
        p->pfnCloseTag = CountingClose;
        p->hTag = hTag;
        g_cCloses = 0;
        FreeUiData(p);
        EXPECT_EQ(g_cCloses, hTag ? 1 : 0);
    }
}

// A device property record of another size counts as missing: the record
// takes the model default and writes nothing back.
TEST_F(UiTest, StoredPropertyOfAnotherSizeTakesTheDefault)
{
    ASSERT_TRUE(InstallModel());
    PUIDATA pDefault = FillUiData(m_hPrinter, NULL, UIMODE_DEVICE, NULL);
    ASSERT_NE(pDefault, nullptr);
    DEVICEPROPERTY def = *pDefault->pDevProp;
    FreeUiData(pDefault);
    for (DWORD cb : {100u, (DWORD)ZV_DEVPROP_SIZE + 1}) {
        std::vector<BYTE> stored(cb, 0x77);
        PutPrinterData(ZV_DEVPROP_VALUE, stored.data(), cb);
        PUIDATA p = FillUiData(m_hPrinter, NULL, UIMODE_DEVICE, NULL);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(memcmp(p->pDevProp, &def, sizeof(def)), 0);
        FreeUiData(p);
        EXPECT_EQ(PrinterData(ZV_DEVPROP_VALUE), stored);
    }
}

// Without a usable UI resource module the sheet modes fail; the device-mode
// check, which shows nothing, still works.
TEST_F(UiTest, MissingOrShortUiResourceModuleFailsTheSheetModes)
{
    ASSERT_TRUE(InstallModel());
    std::string path = zvplat::HostPath(std::string(ZV_DRIVER_FOLDER) + "zvuires.rsc");
    for (int iCase = 0; iCase < 2; iCase++) {
        SCOPED_TRACE(iCase ? "short" : "missing");
        if (iCase == 0) {
            std::filesystem::remove(path);
        } else {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << "ZVRS";
        }
        for (WORD wMode : {UIMODE_DEVICE, UIMODE_DOCUMENT, UIMODE_ADVANCEDDOC})
            EXPECT_EQ(FillUiData(m_hPrinter, NULL, wMode, NULL), nullptr);
        PUIDATA p = FillUiData(m_hPrinter, NULL, UIMODE_DEVMODE, NULL);
        EXPECT_NE(p, nullptr);
        FreeUiData(p);
    }
}

// The language flag follows the model's language against the user's, and
// picks the help file.
TEST_F(UiTest, LanguageFlagPicksTheHelpFile)
{
    zvplat::SetUserDefaultLanguage(0x0409);
    struct Case
    {
        const char *pszModel;
        DWORD dwLangFlag;
        const char16_t *pszHelp;
    } cases[] = {
        {UI_DESK, 1, u"zvhelp.hlp"},
        {"ZV Desk 1200J", 0, u"zvhelps.hlp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszModel);
        ASSERT_TRUE(InstallModel(c.pszModel));
        PUIDATA p = FillUiData(m_hPrinter, NULL, UIMODE_DEVMODE, NULL);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->dwLangFlag, c.dwLangFlag);
        ASSERT_NE(p->pszHelpFile, nullptr);
        std::u16string help = p->pszHelpFile;
        EXPECT_EQ(help.substr(help.rfind(u'\\') + 1), c.pszHelp);
        FreeUiData(p);
        ASSERT_TRUE(RemoveModel());
    }
}
