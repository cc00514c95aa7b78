// The watermark tests' machine and records.
#include "wm_fixture.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "le.h"
#include "driver_printer.h"
#include "win/loader.h"
#include "win/spooler.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

// Gives each watermark test a printer with open tag data, and builds the records and BMP bytes the
// tests feed in. SetUp opens the printer, loads the tag and resource libraries and fills m_ui with
// the library's entry points. Seed, Stored and SubIds go through that library with m_ui.hTag, so
// they work only between SetUp and TearDown. SeedStandardMarks joins the record builders with Seed
// and writes the selected mark into the block that m_ui points to.
typedef LONG (*PFN_SEED)(HANDLE, LONG, LPCVOID, LPCSTR, LONG, LONG);

// The action is queued, not run, so whatever fn captures by reference must still be alive when the
// script reaches it.
void WmScriptTest::Do(const char *what, std::function<void(HWND)> fn)
{
    zvplat::ui::Push(zvplat::ui::RunAction(what, std::move(fn)));
}

void WmTest::SetUp()
{
    ZvPlatformTest::SetUp();
    ASSERT_TRUE(InstallDriverPrinter(WM_PRINTER));
    ASSERT_TRUE(OpenPrinterA((LPSTR)WM_PRINTER, &m_hPrinter, NULL));
    m_hTagLib = LoadLibraryA(ZV_DRIVER_FOLDER "zvtaglib.so");
    ASSERT_NE(m_hTagLib, nullptr);
    m_hUiRes = LoadLibraryA(ZV_DRIVER_FOLDER "zvuires.rsc");
    ASSERT_NE(m_hUiRes, nullptr);
    // Fields not set below stay zero, among them hStampResource, which a stamp test expects to be
    // null.
    memset(&m_ui, 0, sizeof m_ui);
    memset(&m_dm, 0, sizeof m_dm);
    memset(m_abBlock, 0, sizeof m_abBlock);
    memset(m_wszHelp, 0, sizeof m_wszHelp);
    // Portrait A4 in tenths of a millimetre.
    m_dm.dm.dmOrientation = 1;
    m_dm.dm.dmPaperWidth = 2100;
    m_dm.dm.dmPaperLength = 2970;
    m_ui.hUIResource = m_hUiRes;
    m_ui.pDevmode = &m_dm;
    m_ui.hPrinter = m_hPrinter;
    m_ui.dwLangFlag = 0;
    m_ui.pWatermark = m_abBlock;
    m_ui.pfnGetSubID = (PFN_ZVTAGGetSubID)GetProcAddress(m_hTagLib, "ZVTAGGetSubID");
    m_ui.pfnGetSubName = (PFN_ZVTAGGetSubName)GetProcAddress(m_hTagLib, "ZVTAGGetSubName");
    m_ui.pfnGetSubstance = (PFN_ZVTAGGetSubstance)GetProcAddress(m_hTagLib, "ZVTAGGetSubstance");
    m_ui.pfnSubChange = (PFN_ZVTAGSubChange)GetProcAddress(m_hTagLib, "ZVTAGSubChange");
    m_ui.pfnSubDelete = (PFN_ZVTAGSubDelete)GetProcAddress(m_hTagLib, "ZVTAGSubDelete");
    m_ui.pfnSubInsert = (PFN_ZVTAGSubInsert)GetProcAddress(m_hTagLib, "ZVTAGSubInsert");
    m_ui.pfnOpenTag = (PFN_ZVTAGOpenTag)GetProcAddress(m_hTagLib, "ZVTAGOpenTag");
    m_ui.pfnCloseTag = (PFN_ZVTAGCloseTag)GetProcAddress(m_hTagLib, "ZVTAGCloseTag");
    ASSERT_NE(m_ui.pfnOpenTag, nullptr);
    ASSERT_EQ(m_ui.pfnOpenTag(&m_ui.hTag, WM_PRINTER, 0), 1);
}

void WmTest::TearDown()
{
    // The tag handle goes first, because pfnCloseTag points into the library that is freed further
    // down.
    if (m_ui.hTag)
        m_ui.pfnCloseTag(m_ui.hTag);
    if (m_hUiRes)
        FreeLibrary(m_hUiRes);
    if (m_hTagLib)
        FreeLibrary(m_hTagLib);
    if (m_hPrinter)
        ClosePrinter(m_hPrinter);
    ZvPlatformTest::TearDown();
}

void WmTest::Seed(WORD wId, const WATERMARKTAGRECORD &rec, const char *pszName)
{
    // Looked up by name on each call, since SetUp stores no pointer for it. A failed ASSERT here
    // returns from Seed alone; the calling test is marked as failed but runs on.
    auto pfn = (PFN_SEED)GetProcAddress(m_hTagLib, "ZVTAGSeedRecord");
    ASSERT_NE(pfn, nullptr);
    // The copy lets the id inside the record agree with the sub-id it is stored under, whatever
    // the caller left in rec.
    WATERMARKTAGRECORD r = rec;
    r.wId = wId;
    ASSERT_EQ(pfn(m_ui.hTag, wId, &r, pszName, sizeof r, TAGCAT_WATERMARK), TAG_OK);
}

WATERMARKTAGRECORD WmTest::Stored(WORD wId)
{
    WATERMARKTAGRECORD rec;
    // The result of the call below is not looked at, so this clearing is what yields the zeros for
    // a missing record.
    memset(&rec, 0, sizeof rec);
    m_ui.pfnGetSubstance(m_ui.hTag, wId, &rec, sizeof rec, TAGCAT_WATERMARK);
    return rec;
}

std::vector<WORD> WmTest::SubIds()
{
    // Asked twice: without a buffer for the count, then again to fill a list of that size. A count
    // of zero or less gives an empty list.
    LONG n = m_ui.pfnGetSubID(m_ui.hTag, NULL, TAGCAT_WATERMARK);
    std::vector<WORD> ids((size_t)(n > 0 ? n : 0));
    if (n > 0)
        m_ui.pfnGetSubID(m_ui.hTag, ids.data(), TAGCAT_WATERMARK);
    return ids;
}

void WmTest::SeedStandardMarks(WORD wSelected)
{
    // Colours have red in the lowest byte, so 0x0000FF is red.
    WATERMARKTAGRECORD def = TextRecord(WMF_PREDEFINED | WMF_TEXT, "", 0x0000FF, -30);
    def.wSize = 40;
    def.wDensity = 30;
    def.sPosition = 0;
    Seed(0, def, "Defaults");
    Seed(1, TextRecord(WMF_PREDEFINED | WMF_TEXT, "CONFIDENTIAL", 0x0000FF, -30), "Confidential");
    WATERMARKTAGRECORD logo = BitmapRecord(WMF_PREDEFINED | WMF_RESBITMAP, "");
    // For a resource bitmap the image field holds a 16-bit id, low byte first, in place of a file
    // name.
    LePut16(logo.szImage, 7);
    Seed(2, logo, "Logo");
    LePut16(m_abBlock, wSelected);
}

std::string WmTest::Host(const std::string &winPath)
{
    return zvplat::HostPath(winPath);
}

std::vector<BYTE> WmTest::FileBytes(const std::string &winPath)
{
    // A file that cannot be opened reads as an empty list, so callers check the size before they
    // index into it.
    std::ifstream in(Host(winPath), std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

WATERMARKTAGRECORD TextRecord(WORD wFlags, const char *pszText, DWORD dwColor, SHORT sAngle)
{
    WATERMARKTAGRECORD r;
    // Cleared as a whole, because tests compare records with memcmp. The text copied in below must
    // fit its field, terminator included.
    memset(&r, 0, sizeof r);
    r.wFlags = wFlags;
    strcpy(r.szText, pszText);
    r.dwColor = dwColor;
    r.wDensity = 20;
    r.sAngle = sAngle;
    r.wSize = 50;
    r.lf.lfHeight = -200;
    // The escapement is fixed at 30 degrees and does not follow sAngle; a test that needs them to
    // agree has to set both.
    r.lf.lfEscapement = 300;
    r.lf.lfWeight = 400;
    r.lf.lfQuality = 2;
    r.lf.lfOutPrecision = 4;
    strcpy(r.lf.lfFaceName, "DejaVu Sans");
    return r;
}

WATERMARKTAGRECORD BitmapRecord(WORD wFlags, const char *pszImage)
{
    WATERMARKTAGRECORD r;
    memset(&r, 0, sizeof r);
    r.wFlags = wFlags;
    strcpy(r.szImage, pszImage);
    r.wDensity = 20;
    r.wSize = 50;
    r.lf.lfQuality = 1;
    return r;
}

BITMAPINFO TopDown32(LONG cx, LONG cy)
{
    BITMAPINFO bmi;
    memset(&bmi, 0, sizeof bmi);
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    // A negative height makes the rows run from the top down.
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    return bmi;
}

void DropTopBytes(std::vector<uint32_t> *ppx)
{
    for (uint32_t &p : *ppx)
        p &= 0xFFFFFF;
}

std::vector<BYTE> MakeBmp(LONG lWidth, LONG lHeight, WORD wBitCount, DWORD cColors)
{
    // Without a given count the colour table is full: 2 entries at 1 bit, 256 at 8 bits. Above 8
    // bits there is none.
    DWORD cTable = wBitCount <= 8 ? (cColors ? cColors : (1u << wBitCount)) : 0;
    LONG lAbsH = lHeight < 0 ? -lHeight : lHeight;
    // Rows are padded to 4 bytes: 10 pixels at 24 bits need 30 bytes and take (240 + 31) / 32 * 4
    // = 32.
    DWORD cbStride = (DWORD)(((wBitCount * lWidth + 31) / 32) * 4);
    DWORD cbImage = cbStride * (DWORD)lAbsH;
    std::vector<BYTE> b(14 + 40 + 4 * cTable + cbImage, 0);
    b[0] = 'B';
    b[1] = 'M';
    LePut32(&b[2], (uint32_t)b.size());
    LePut32(&b[10], 54 + 4 * cTable);
    LePut32(&b[14], 40);
    LePut32(&b[18], (uint32_t)lWidth);
    // The sign of the height is stored as given, while the image size was computed from lAbsH.
    LePut32(&b[22], (uint32_t)lHeight);
    LePut16(&b[26], 1);
    LePut16(&b[28], wBitCount);
    LePut32(&b[46], cColors);
    for (DWORD i = 0; i < cTable; i++) {
        BYTE v = (BYTE)(i == 0 ? 255 : 0); // entry 0 white, the others black
        b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = v;
    }
    // A dark square in the middle of a light ground.
    for (LONG y = lAbsH / 4; y < lAbsH * 3 / 4; y++)
        for (LONG x = lWidth / 4; x < lWidth * 3 / 4; x++) {
            size_t at = 54 + 4 * cTable + (size_t)y * cbStride;
            if (wBitCount == 1)
                b[at + x / 8] |= (BYTE)(0x80 >> (x % 8));
            else if (wBitCount == 8)
                b[at + x] = 1;
            else if (wBitCount == 24)
                b[at + 3 * x] = b[at + 3 * x + 1] = b[at + 3 * x + 2] = 0x40;
        }
    // Must come after the square: it lightens the pixels that are still 0, and the square's 0x40
    // is how it knows what to leave.
    if (wBitCount == 24)
        for (LONG y = 0; y < lAbsH; y++)
            for (LONG x = 0; x < lWidth; x++) {
                size_t at = 54 + (size_t)y * cbStride + 3 * x;
                if (b[at] == 0)
                    b[at] = b[at + 1] = b[at + 2] = 0xF0;
            }
    return b;
}

void WriteHostFile(const std::string &winPath, const std::vector<BYTE> &bytes)
{
    std::ofstream out(zvplat::HostPath(winPath), std::ios::binary | std::ios::trunc);
    out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}
