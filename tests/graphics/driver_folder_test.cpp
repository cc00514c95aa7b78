// A printer installed on the built driver folder: the engine loads the
// graphics DLL, which loads its modules by key, and a drawing call reaches the
// page module's slot and, through the output module, the spool file.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "compress.h"
#include "driver_printer.h"
#include "graphics.h"
#include "modelinfo.h"
#include "platform_fixture.h"
#include "resource_types.h"
#include "win/engine.h"
#include "win/loader.h"
#include "zvplat/engine_session.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace {

class DriverFolder : public ZvPlatformTest
{
  protected:
    void SetUp() override
    {
        ZvPlatformTest::SetUp();
        ASSERT_TRUE(InstallDriverPrinter("ZV Test"));
    }

    // Writes the installed driver's data file anew (the installed file may be
    // a link to the build's, so it is replaced, not written through).
    void ReplaceDataFile(const char *text)
    {
        std::string dataFile = InstalledDriverFile("zvdrv.ini");
        std::filesystem::remove(dataFile);
        std::ofstream(dataFile) << text;
    }
};

} // namespace

// The kernel section with the test page module in the journal's place.
#define KERNEL_SECTION                                                                             \
    "[Kernel Mode Printer Driver Information]\r\nResourceModule=zvres.rsc\r\n"                     \
    "CompressModule=zvpack3.so\r\n"

TEST_F(DriverFolder, ADrawingCallReachesThePageModuleAndThePort)
{
    ReplaceDataFile(KERNEL_SECTION "JournalModule=zvtestpage.so\r\nOutputModule=zvkmout.so\r\n");
    zvplat::EngineSession session;
    ASSERT_TRUE(session.Open("ZV Test"));
    ASSERT_TRUE(session.EnableDevice(nullptr));
    RECTL rcl = {10, 20, 110, 220};
    EXPECT_TRUE(session.StartDoc(u"doc", 7));
    EXPECT_TRUE(session.StartPage());
    EXPECT_TRUE(session.Fn<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(session.Surface(), nullptr, nullptr,
                                                           nullptr, nullptr, &rcl, nullptr, nullptr,
                                                           nullptr, nullptr, 0xF0F0));
    EXPECT_TRUE(session.SendPage());
    EXPECT_TRUE(session.EndDoc());
    session.DisableDevice();

    EXPECT_EQ(ReadTestPageLog(),
              "ZvEnable\nEnablePDEV\nEnableSurface\nStartDoc 7\nStartPage\n"
              "BitBlt F0F0 10,20,110,220\nSendPage\nEndDoc\nDisableSurface\nDisablePDEV\n");
    // The graphics DLL's StartDoc record comes first, then what the page module wrote.
    std::string spool = ReadSpool("ZV Test");
    ASSERT_EQ(spool.size(), 1316u + 51u);
    EXPECT_EQ(spool.substr(0, 4), std::string("\x11\0\0\0", 4));
    EXPECT_STREQ(spool.c_str() + 4 + 0x38, (std::string(ZV_DRIVER_FOLDER) + "zvdrv.ini").c_str());
    EXPECT_EQ(spool.substr(1316), "STARTDOC\nBitBlt F0F0 10,20,110,220\nSENDPAGE\nENDDOC\n");
}

TEST_F(DriverFolder, AModuleWithoutZvEnableLeavesDeviceSetupFailing)
{
    // The data file of the installed driver now names a page module that
    // exports no ZvEnable.
    ReplaceDataFile(KERNEL_SECTION "JournalModule=zvnoenable.so\r\nOutputModule=zvkmout.so\r\n");
    zvplat::EngineSession session;
    ASSERT_TRUE(session.Open("ZV Test"));
    EXPECT_FALSE(session.EnableDevice(nullptr));
    EXPECT_EQ(session.PDev(), nullptr);
}

TEST_F(DriverFolder, AMissingKeyOrModuleFileFailsDeviceSetup)
{
    struct Case
    {
        const char *name;
        const char *text;
    } cases[] = {
        {"no journal key", KERNEL_SECTION "OutputModule=zvkmout.so\r\n"},
        {"no output key", KERNEL_SECTION "JournalModule=zvtestpage.so\r\n"},
        {"no resource key",
         "[Kernel Mode Printer Driver Information]\r\nJournalModule=zvtestpage.so\r\n"
         "CompressModule=zvpack3.so\r\nOutputModule=zvkmout.so\r\n"},
        {"file missing", KERNEL_SECTION "JournalModule=gone.so\r\nOutputModule=zvkmout.so\r\n"},
        {"not a module", KERNEL_SECTION "JournalModule=zvdrv.ini\r\nOutputModule=zvkmout.so\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReplaceDataFile(c.text);
        zvplat::EngineSession session;
        ASSERT_TRUE(session.Open("ZV Test"));
        EXPECT_FALSE(session.EnableDevice(nullptr));
    }
}

TEST_F(DriverFolder, TheCompressionModuleBindsByItsKernelKey)
{
    zvplat::EngineSession session;
    ASSERT_TRUE(session.Open("ZV Test"));
    PDEV pdev;
    memset(&pdev, 0, sizeof(pdev));
    pdev.dwSignature = PDEV_SIGNATURE;
    pdev.hdev = session.Device();
    ASSERT_EQ(InitKernelModule(&pdev, KMTYPE_COMPRESS, nullptr), 1);
    const KERNELMODULE &slot = pdev.aModules[KMSLOT_COMPRESS];
    ASSERT_NE(slot.apfn[KMCOMPRESS_BUFFERSIZE], nullptr);
    ASSERT_NE(slot.apfn[KMCOMPRESS_IMAGE], nullptr);
    // Method 3 on a 64x8 one-bit image needs a work area.
    BITMAPINFOHEADER bmi;
    memset(&bmi, 0, sizeof(bmi));
    bmi.biSize = sizeof(bmi);
    bmi.biWidth = 64;
    bmi.biHeight = 8;
    bmi.biPlanes = 1;
    bmi.biBitCount = 1;
    auto pfnSize = (PFN_ZVGetCompressBufferSize)slot.apfn[KMCOMPRESS_BUFFERSIZE];
    EXPECT_GT(pfnSize(MAKELONG(0, 3), 0, 0, 64, 8, &bmi), 0u);
    FreeKernelModules(&pdev);
    EXPECT_EQ(pdev.aModules[KMSLOT_COMPRESS].hModule, nullptr);
}

// A resource module whose model record or paper table reaches past its own
// bytes fails device setup with ERROR_INVALID_DATA; the intact copy works.
TEST_F(DriverFolder, ADamagedResourceModuleFailsDeviceSetup)
{
    std::ifstream in(InstalledDriverFile("zvres.rsc"), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(good.empty());
    // The model record and the paper table as the container holds them.
    HMODULE hRes = LoadLibraryExA((std::string(ZV_DRIVER_FOLDER) + "zvres.rsc").c_str(), NULL,
                                  LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(hRes, nullptr);
    auto Bytes = [&](WORD wId, WORD wType) {
        HRSRC h = FindResourceW(hRes, MAKEINTRESOURCEW(wId), MAKEINTRESOURCEW(wType));
        const char *pb = h ? (const char *)LockResource(LoadResource(hRes, h)) : nullptr;
        return pb ? std::string(pb, SizeofResource(hRes, h)) : std::string();
    };
    // The installed printer's model, found by name in the model range.
    std::string model;
    const std::string range = Bytes(RESID_MODELRANGE, RES_MODELRANGE);
    ASSERT_GE(range.size(), 4u);
    for (WORD id = MIWord((PCMODELINFO)range.data(), 0);
         id <= MIWord((PCMODELINFO)range.data(), 2) && model.empty(); id++) {
        std::string b = Bytes(id, RES_MODELINFO);
        if (b.size() > MI_NAME && strcmp(b.c_str() + MI_NAME, "ZV Desk 1200") == 0)
            model = b;
    }
    const std::string table = Bytes(RESID_PAPERTABLE, RES_PAPERTABLE);
    FreeLibrary(hRes);
    ASSERT_FALSE(table.empty());

    struct Case
    {
        const char *what;
        const std::string *record;
        size_t offCount;
    } cases[] = {
        {"paper rows of the model past its end", &model, MI_PAPER_COUNT},
        {"paper table rows past its end", &table, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.record->empty());
        size_t at = good.find(*c.record);
        ASSERT_NE(at, std::string::npos);
        std::string bad = good;
        bad[at + c.offCount] = bad[at + c.offCount + 1] = '\x7F';
        std::filesystem::remove(InstalledDriverFile("zvbad.rsc"));
        std::ofstream(InstalledDriverFile("zvbad.rsc"), std::ios::binary) << bad;
        ReplaceDataFile("[Kernel Mode Printer Driver Information]\r\nResourceModule=zvbad.rsc\r\n"
                        "CompressModule=zvpack3.so\r\nJournalModule=zvtestpage.so\r\n"
                        "OutputModule=zvkmout.so\r\n");
        zvplat::EngineSession session;
        ASSERT_TRUE(session.Open("ZV Test"));
        SetLastError(0);
        EXPECT_FALSE(session.EnableDevice(nullptr));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);
    }
    ReplaceDataFile(KERNEL_SECTION "JournalModule=zvtestpage.so\r\nOutputModule=zvkmout.so\r\n");
    zvplat::EngineSession session;
    ASSERT_TRUE(session.Open("ZV Test"));
    EXPECT_TRUE(session.EnableDevice(nullptr));
}

// A user size beyond the model's limits: the page comes from the clamped size
// (the Desk 1200 takes 90 x 148 mm to 216 x 356 mm), in dots and in the
// device mode the job carries.
TEST_F(DriverFolder, AUserSizeOutsideTheLimitsGivesTheClampedPage)
{
    struct Case
    {
        SHORT sWidth, sLength;
        LONG lPageWidth, lPageLength;
        SHORT sClampedWidth, sClampedLength;
    } cases[] = {
        {500, 9000, 2126, 8409, 900, 3560}, // 50 x 900 mm
        {1500, 2000, 3543, 4724, 1500, 2000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.sWidth) + " x " + std::to_string(c.sLength));
        DEVMODEW dm;
        memset(&dm, 0, sizeof(dm));
        dm.dmSpecVersion = 0x0401;
        dm.dmDriverVersion = 0x0300;
        dm.dmSize = sizeof(dm);
        dm.dmFields = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
        dm.dmPaperSize = 256;
        dm.dmPaperWidth = c.sWidth;
        dm.dmPaperLength = c.sLength;
        zvplat::EngineSession session;
        ASSERT_TRUE(session.Open("ZV Test"));
        ASSERT_TRUE(session.EnableDevice(&dm));
        const PDEV *pPDev = (const PDEV *)session.PDev();
        EXPECT_EQ(pPDev->lPageWidth, c.lPageWidth);
        EXPECT_EQ(pPDev->lPageLength, c.lPageLength);
        EXPECT_EQ(pPDev->dm.dm.dmPaperWidth, c.sClampedWidth);
        EXPECT_EQ(pPDev->dm.dm.dmPaperLength, c.sClampedLength);
        session.DisableDevice();
    }
}
