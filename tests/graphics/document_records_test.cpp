// The records the graphics DLL writes itself: StartDoc with JOBSETTINGS, the
// pass-through marker, and the escapes.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ddi.h"
#include "graphics.h"
#include "jobsettings.h"
#include "outputops.h"

namespace {

// Checks the bytes and return values that the DrvStartDoc, DrvEndDoc, DrvResetPDEV and DrvEscape
// entry points produce, with no real spooler or output module behind them. The fixture fills a
// PDEV by hand and puts capture functions in its output slots, so what the driver writes piles up
// in one buffer owned by the test. Tests call an entry point through the surface, then compare the
// buffer, the commit count and the PDEV flags. The buffer grows across calls, so a test that looks
// at a later record clears it first.
struct Capture
{
    std::vector<BYTE> bytes;
    int commits = 0;
    bool failWrites = false;
};

// Appends each write to the buffer, so several writes read back as one run of bytes. With
// failWrites set it fails before storing anything.
BOOL CaptureWrite(PVOID pContext, LPCVOID pData, DWORD cbData)
{
    auto *cap = static_cast<Capture *>(pContext);
    if (cap->failWrites)
        return FALSE;
    const BYTE *p = static_cast<const BYTE *>(pData);
    cap->bytes.insert(cap->bytes.end(), p, p + cbData);
    return TRUE;
}

BOOL CaptureCommit(PVOID pContext)
{
    static_cast<Capture *>(pContext)->commits++;
    return TRUE;
}

// The page module's side of StartDoc and EndDoc only succeeds here and writes nothing, so the
// captured bytes don't come from it.
BOOL PageStartDoc(SURFOBJ *, LPWSTR, DWORD)
{
    return TRUE;
}
BOOL PageEndDoc(SURFOBJ *, FLONG)
{
    return TRUE;
}

class DocumentRecords : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        memset(&m_pdev, 0, sizeof(m_pdev));
        m_pdev.dwSignature = PDEV_SIGNATURE;
        m_pdev.dwDriverMode = DRVMODE_JOURNAL;
        // The driver calls the output module through this table and hands back pOutputContext as
        // the first argument, which is why that field must point at m_capture.
        m_pdev.aModules[KMSLOT_OUTPUT].apfn[OUTIDX_WRITE] = (ZVPFN)CaptureWrite;
        m_pdev.aModules[KMSLOT_OUTPUT].apfn[OUTIDX_COMMIT] = (ZVPFN)CaptureCommit;
        m_pdev.aModules[KMSLOT_JOURNAL].apfn[IDX_STARTDOC] = (ZVPFN)PageStartDoc;
        m_pdev.aModules[KMSLOT_JOURNAL].apfn[IDX_ENDDOC] = (ZVPFN)PageEndDoc;
        m_pdev.pOutputContext = &m_capture;
        m_pdev.dwModelId = 3;
        // The printable area is the page less a margin on both sides: 4960 - 2 x 100 = 4760 and
        // 7016 - 2 x 102 = 6812.
        m_pdev.lPrintableWidth = 4760;
        m_pdev.lPrintableLength = 6812;
        m_pdev.lPageWidth = 4960;
        m_pdev.lPageLength = 7016;
        m_pdev.lMarginX = 100;
        m_pdev.lMarginY = 102;
        m_pdev.lZoomX = m_pdev.lZoomY = 1000;
        m_pdev.dwOrientation = 1;
        m_pdev.dwPaper = 9;
        m_pdev.dwPaperSource = 7;
        m_pdev.lMaxCopies = 99;
        // Differs from dmCopies on purpose, so a test can tell which of the two reaches the
        // record.
        m_pdev.lCopies = 1;
        m_pdev.dm.dm.dmCopies = 2;
        m_pdev.dm.dm.dmColor = 1;
        m_pdev.dm.dm.dmPaperWidth = 2100;
        m_pdev.dm.dm.dmPaperLength = 2970;
        m_pdev.dm.ex.wPrivSize = 672;
        m_pdev.dm.ex.sImageMode = 1;
        m_pdev.dm.ex.sPrintMode = 5;
        strcpy(m_pdev.szDataFile, "C:\\DRV\\zvdrv.ini");
        strcpy(m_pdev.szPrinterName, "ZV Office");
        memset(&m_so, 0, sizeof(m_so));
        m_so.dhpdev = (DHPDEV)&m_pdev;
        m_so.iType = STYPE_DEVICE;
    }

    // Points straight into the buffer without a size check. The pointer goes stale once more bytes
    // are captured.
    const STARTDOCRECORD *Record(size_t offset = 0)
    {
        return reinterpret_cast<const STARTDOCRECORD *>(m_capture.bytes.data() + offset);
    }

    PDEV m_pdev;
    SURFOBJ m_so;
    Capture m_capture;
};

} // namespace

TEST_F(DocumentRecords, StartDocWritesTheJobSettings)
{
    std::u16string name(80, u'd');
    ASSERT_TRUE(DrvStartDoc(&m_so, name.data(), 5));
    ASSERT_EQ(m_capture.bytes.size(), 1316u);
    EXPECT_EQ(m_capture.commits, 1);
    const BYTE head[4] = {17, 0, 0, 0};
    EXPECT_EQ(memcmp(m_capture.bytes.data(), head, 4), 0);
    const JOBSETTINGS &js = Record()->js;
    EXPECT_EQ(js.wModelId, 3);
    EXPECT_EQ(js.dwSurfaceWidth, 4760u);
    EXPECT_EQ(js.dwPrintableWidth, 4960u - 200u); // no fit or zoom: page less the margins
    EXPECT_EQ(js.dwPrintableLength, 7016u - 204u);
    EXPECT_EQ(js.dwGlyphCache, 2000u);
    EXPECT_EQ(js.wPaper, 9);
    EXPECT_EQ(js.sCopies, 2); // dmCopies, whatever SETCOPYCOUNT said
    EXPECT_EQ(js.wSource, 7);
    EXPECT_STREQ(js.szDataFile, "C:\\DRV\\zvdrv.ini");
    EXPECT_STREQ(js.szPrinter, "ZV Office");
    EXPECT_EQ(std::string(js.szDocument), std::string(63, 'd')); // cut to 63
    // The private part carries the paper's size in 0.1 mm.
    EXPECT_EQ(js.ex.sUserUnit, 1);
    EXPECT_EQ(js.ex.wUserWidth, 2100);
    EXPECT_EQ(js.ex.wUserLength, 2970);
    EXPECT_EQ(js.ex.sImageMode, 1);
    EXPECT_EQ(js.ex.wPrivSize, 672);

    // A second StartDoc on the same PDEV is refused.
    EXPECT_FALSE(DrvStartDoc(&m_so, nullptr, 6));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    // The size is unchanged, so the refusal comes before anything is written.
    EXPECT_EQ(m_capture.bytes.size(), 1316u);
}

TEST_F(DocumentRecords, AReplacingPDevContinuesWithRecord18)
{
    // The copy is made before the flag is set, so only the old PDEV has an open document when the
    // reset hands over to m_pdev.
    PDEV old = m_pdev;
    old.dwFlags = PDEVF_DOCOPEN;
    ASSERT_TRUE(DrvResetPDEV((DHPDEV)&old, (DHPDEV)&m_pdev));
    ASSERT_TRUE(DrvStartDoc(&m_so, (LPWSTR)u"next", 1));
    ASSERT_EQ(m_capture.bytes.size(), 1316u);
    EXPECT_EQ(m_capture.bytes[0], 18);
    EXPECT_STREQ(Record()->js.szDocument, ""); // no name in a continued document
    EXPECT_FALSE(m_pdev.dwFlags & PDEVF_RESETREPLACED);
    EXPECT_TRUE(m_pdev.dwFlags & PDEVF_DOCOPEN);
    EXPECT_TRUE(DrvEndDoc(&m_so, 0));
    EXPECT_FALSE(m_pdev.dwFlags & PDEVF_DOCOPEN);
}

TEST_F(DocumentRecords, ImagePageModeCarriesImageMode2)
{
    m_pdev.dwDriverMode = DRVMODE_IMAGEPAGE;
    m_pdev.dwFlags |= PDEVF_MODEL79_04CLEAR;
    ASSERT_TRUE(DrvStartDoc(&m_so, nullptr, 1));
    // The fixture's devmode holds image mode 1 and print mode 5, so 2 and 0 can't be plain copies
    // of it.
    EXPECT_EQ(Record()->js.ex.sImageMode, 2);
    EXPECT_EQ(Record()->js.ex.sPrintMode, 0);
}

TEST_F(DocumentRecords, AFailedWriteLeavesNoDocumentOpen)
{
    m_capture.failWrites = true;
    EXPECT_FALSE(DrvStartDoc(&m_so, nullptr, 1));
    EXPECT_FALSE(m_pdev.dwFlags & PDEVF_DOCOPEN);
}

TEST_F(DocumentRecords, PassThroughWritesTheMarkerAndTheData)
{
    // The input opens with a 16-bit count, low byte first, and the data follows it.
    BYTE in[2 + 5] = {5, 0, 'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(DrvEscape(&m_so, 19, sizeof(in), in, 0, nullptr), 5u);
    ASSERT_EQ(m_capture.bytes.size(), 16u + 5u);
    const BYTE marker[16] = {23, 0, 0, 0, 5, 0, 0, 0, 'Z', 'O', 'R', 'V', 'A', 0, 0, 0};
    EXPECT_EQ(memcmp(m_capture.bytes.data(), marker, 16), 0);
    EXPECT_EQ(std::string((const char *)m_capture.bytes.data() + 16, 5), "hello");
    EXPECT_EQ(m_capture.commits, 3);

    // Count 0: a marker of length 0 and the answer 0. A count past the input is refused.
    m_capture.bytes.clear();
    BYTE zero[2] = {0, 0};
    EXPECT_EQ(DrvEscape(&m_so, 19, sizeof(zero), zero, 0, nullptr), 0u);
    EXPECT_EQ(m_capture.bytes.size(), 16u);
    m_capture.bytes.clear();
    BYTE lying[2 + 3] = {200, 0, 1, 2, 3};
    // The count claims 200 bytes where 3 follow; the call must fail before even the marker goes
    // out.
    EXPECT_EQ(DrvEscape(&m_so, 19, sizeof(lying), lying, 0, nullptr), 0u);
    EXPECT_TRUE(m_capture.bytes.empty());
}

TEST_F(DocumentRecords, EscapesCheckTheirBuffers)
{
    ULONG query = 17, unknown = 21;
    EXPECT_EQ(DrvEscape(&m_so, 8, 4, &query, 0, nullptr), 1u);
    EXPECT_EQ(DrvEscape(&m_so, 8, 4, &unknown, 0, nullptr), 0u);
    EXPECT_EQ(DrvEscape(&m_so, 8, 3, &query, 0, nullptr), 0u); // too short to hold the number

    LONG size[2] = {};
    // Zoom is in thousandths and set for X only: the width halves to 2480 and the X margin to 50,
    // while the Y values stay whole.
    m_pdev.lZoomX = 500;
    EXPECT_EQ(DrvEscape(&m_so, 12, 0, nullptr, sizeof(size), size), 1u);
    EXPECT_EQ(size[0], 4960 / 2);
    EXPECT_EQ(size[1], 7016);
    EXPECT_EQ(DrvEscape(&m_so, 13, 0, nullptr, 7, size), 0u); // output too small
    EXPECT_EQ(DrvEscape(&m_so, 13, 0, nullptr, sizeof(size), size), 1u);
    EXPECT_EQ(size[0], 50);
    EXPECT_EQ(size[1], 102);

    // The rows depend on their order: 5 is accepted, then 0 and 100 fall outside 1 to lMaxCopies
    // (99) and leave 5 in force. The count comes back in the output buffer, as the return value is
    // 0 even on success.
    struct Copies
    {
        ULONG in;
        LONG expected;
    } copies[] = {{5, 5}, {0, 5}, {100, 5}, {99, 99}};
    for (const Copies &c : copies) {
        SCOPED_TRACE(c.in);
        ULONG out = 0;
        EXPECT_EQ(DrvEscape(&m_so, 17, sizeof(c.in), (PVOID)&c.in, sizeof(out), &out), 0u);
        EXPECT_EQ(out, (ULONG)c.expected);
    }

    char tech[10];
    EXPECT_EQ(DrvEscape(&m_so, 20, 0, nullptr, sizeof(tech), tech), 1u);
    // The buffer starts uninitialised, so the zero padding must come from the driver too.
    EXPECT_EQ(memcmp(tech, "VOLTRA\0\0\0\0", 10), 0);
    EXPECT_EQ(DrvEscape(&m_so, 20, 0, nullptr, 6, tech), 0u);
    EXPECT_EQ(DrvEscape(&m_so, 99, 0, nullptr, 0, nullptr), 0u);

    // A bad device answers 0 with last error 87, also for SETCOPYCOUNT.
    m_pdev.dwSignature = 0;
    for (ULONG esc : {12u, 13u, 17u, 19u}) {
        // Cleared on each pass so an error left by the previous escape can't satisfy the check.
        // For escape 17 the last error is the only sign of failure, since it returns 0 either way.
        SetLastError(0);
        EXPECT_EQ(DrvEscape(&m_so, esc, sizeof(query), &query, sizeof(size), size), 0u);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER) << esc;
    }
}
