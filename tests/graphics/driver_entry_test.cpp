// The engine-facing entries: the enable answer, the PDEV check and the
// forwarding of each entry to the page module's slot.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ddi.h"
#include "graphics.h"
#include "outputops.h"

namespace {

// Shared by the fakes below and cleared by the fixture's SetUp. Without that clearing, calls
// logged by one test would show up in the next one's comparison.
std::vector<std::string> g_calls; // entries the fake page module received

// The rop4 goes into the log in decimal, so a call with 0xCCCC is recorded as "BitBlt 52428".
BOOL FakeBitBlt(SURFOBJ *, SURFOBJ *, SURFOBJ *, CLIPOBJ *, XLATEOBJ *, RECTL *, POINTL *, POINTL *,
                BRUSHOBJ *, POINTL *, ROP4 rop4)
{
    g_calls.push_back("BitBlt " + std::to_string(rop4));
    return TRUE;
}
BOOL FakeCopyBits(SURFOBJ *, SURFOBJ *, CLIPOBJ *, XLATEOBJ *, RECTL *, POINTL *)
{
    g_calls.push_back("CopyBits");
    return TRUE;
}
BOOL FakeTextOut(SURFOBJ *, STROBJ *, FONTOBJ *, CLIPOBJ *, RECTL *, RECTL *, BRUSHOBJ *,
                 BRUSHOBJ *, POINTL *, MIX)
{
    g_calls.push_back("TextOut");
    return TRUE;
}
BOOL FakeLineTo(SURFOBJ *, CLIPOBJ *, BRUSHOBJ *, LONG, LONG, LONG, LONG, RECTL *, MIX)
{
    g_calls.push_back("LineTo");
    return TRUE;
}
BOOL FakeStartPage(SURFOBJ *)
{
    g_calls.push_back("StartPage");
    return TRUE;
}
// The return value 7 differs from the 0 that DrvDitherColor gives when it does not forward, so a
// test can tell the two apart from the result alone.
ULONG FakeDither(DHPDEV, ULONG, ULONG, ULONG *)
{
    g_calls.push_back("DitherColor");
    return 7;
}

class DriverEntry : public ::testing::Test
{
  protected:
    // Builds a journal-mode device with a valid signature. Zeroing the whole PDEV first matters:
    // each slot entry not filled here stays null, and the tests for empty entries, banding,
    // StartDoc and EnableSurface depend on that.
    void SetUp() override
    {
        g_calls.clear();
        memset(&m_pdev, 0, sizeof(m_pdev));
        m_pdev.dwSignature = PDEV_SIGNATURE;
        m_pdev.dwDriverMode = DRVMODE_JOURNAL;
        // Entries are stored as plain ZVPFN, so the casts hide any mismatch from the compiler. A
        // fake must keep exactly the parameter list its entry is called with.
        ZVPFN *journal = m_pdev.aModules[KMSLOT_JOURNAL].apfn;
        journal[IDX_BITBLT] = (ZVPFN)FakeBitBlt;
        journal[IDX_COPYBITS] = (ZVPFN)FakeCopyBits;
        journal[IDX_TEXTOUT] = (ZVPFN)FakeTextOut;
        journal[IDX_LINETO] = (ZVPFN)FakeLineTo;
        journal[IDX_STARTPAGE] = (ZVPFN)FakeStartPage;
        // This is the sole entry in the image page slot, so switching the mode to
        // DRVMODE_IMAGEPAGE makes DrvStartPage meet a null entry.
        m_pdev.aModules[KMSLOT_IMAGEPAGE].apfn[IDX_DITHERCOLOR] = (ZVPFN)FakeDither;

        memset(&m_device, 0, sizeof(m_device));
        // The surface points at m_pdev rather than holding a copy, so a test can change the
        // signature or mode later and the next call through m_device sees it. The bitmap surface
        // keeps a null dhpdev.
        m_device.dhpdev = (DHPDEV)&m_pdev;
        m_device.iType = STYPE_DEVICE;
        memset(&m_bitmap, 0, sizeof(m_bitmap));
        m_bitmap.iType = STYPE_BITMAP;
        // Some tests expect the last error to still be 0 after a call, so a value left by an
        // earlier test must not remain.
        SetLastError(0);
    }

    PDEV m_pdev;
    SURFOBJ m_device;
    SURFOBJ m_bitmap;
};

} // namespace

TEST(DrvEnableDriver, RefusesOldEnginesAndShortAnswers)
{
    // Each refused row breaks one condition: a version one below 0x20000, a buffer too small for
    // the structure, or no record at all. The last row shows that a newer version and a larger
    // size are accepted.
    struct Case
    {
        ULONG version;
        ULONG cj;
        bool withRecord;
        BOOL result;
    } cases[] = {
        {0x1FFFF, sizeof(DRVENABLEDATA), true, FALSE},
        {0x20000, 11, true, FALSE},
        {0x20000, 12, true, FALSE}, // 12 bytes hold no 64-bit table pointer
        {0x20000, sizeof(DRVENABLEDATA), false, FALSE},
        {0x20000, sizeof(DRVENABLEDATA), true, TRUE},
        {0x30000, 64, true, TRUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.cj));
        DRVENABLEDATA ded;
        memset(&ded, 0, sizeof(ded));
        SetLastError(0);
        EXPECT_EQ(DrvEnableDriver(c.version, c.cj, c.withRecord ? &ded : nullptr), c.result);
        if (!c.result) {
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
        }
    }
}

TEST(DrvEnableDriver, AnswersTheTwentyFiveEntriesInOrder)
{
    DRVENABLEDATA ded;
    // ASSERT rather than EXPECT, because the checks below follow ded.pdrvfn, which is not filled
    // in when the call fails.
    ASSERT_TRUE(DrvEnableDriver(0x20000, sizeof(ded), &ded));
    EXPECT_EQ(ded.iDriverVersion, 0x20000u);
    // The order is not ascending: 31 stands between 13 and 14, and 53 comes last. A table sorted
    // by index would fail here.
    const ULONG order[] = {0,  1,  2,  3,  4,  7,  12, 13, 31, 14, 15, 16, 18,
                           19, 20, 23, 24, 32, 33, 34, 35, 37, 57, 58, 53};
    // Stops the test on a different count, since the loop is bounded by ded.c and would otherwise
    // read past the end of order.
    ASSERT_EQ(ded.c, sizeof(order) / sizeof(order[0]));
    for (ULONG i = 0; i < ded.c; i++) {
        EXPECT_EQ(ded.pdrvfn[i].iFunc, order[i]) << "row " << i;
        EXPECT_NE(ded.pdrvfn[i].pfn, nullptr);
    }
    // Row 12 carries index 18, the thirteenth value in the list above, which is the bit-block
    // entry.
    EXPECT_EQ(ded.pdrvfn[12].pfn, (PFN)DrvBitBlt);
}

TEST_F(DriverEntry, ShortCircuitsNeedNoDevice)
{
    // A zeroed surface has a null dhpdev, so success here means the entry answered before looking
    // at the device. Rop 0xAAAA keeps the destination and mix 0x0B0B is a no-op pen in both
    // halves, so there is nothing to draw.
    SURFOBJ broken;
    memset(&broken, 0, sizeof(broken));
    RECTL rcl = {0, 0, 1, 1};
    EXPECT_TRUE(DrvBitBlt(&broken, nullptr, nullptr, nullptr, nullptr, &rcl, nullptr, nullptr,
                          nullptr, nullptr, 0xAAAA));
    EXPECT_TRUE(DrvLineTo(&broken, nullptr, nullptr, 0, 0, 1, 1, &rcl, 0x0B0B));
    EXPECT_TRUE(
        DrvStrokePath(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0B0B));
    EXPECT_TRUE(DrvTextOut(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, 0x0B0B));
    EXPECT_EQ(DrvGetGlyphMode(nullptr, nullptr), (ULONG)FM_GLYPHBITS);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(GetLastError(), 0u);
}

TEST_F(DriverEntry, BadDevicesAreRefusedWithInvalidParameter)
{
    // Each row spoils one field and keeps the other valid, so a refusal can be traced to the
    // signature or to the mode.
    struct Case
    {
        const char *name;
        DWORD signature;
        DWORD mode;
    } cases[] = {
        {"signature", 0xCCCD, DRVMODE_JOURNAL},
        {"mode 0", PDEV_SIGNATURE, 0},
        {"mode 4", PDEV_SIGNATURE, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_pdev.dwSignature = c.signature;
        m_pdev.dwDriverMode = c.mode;
        RECTL rcl = {0, 0, 1, 1};
        SetLastError(0);
        EXPECT_FALSE(DrvBitBlt(&m_device, nullptr, nullptr, nullptr, nullptr, &rcl, nullptr,
                               nullptr, nullptr, nullptr, 0xCCCC));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
        SetLastError(0);
        EXPECT_FALSE(DrvStartPage(&m_device));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
        SetLastError(0);
        // This entry takes the PDEV handle directly instead of a surface, so it covers the same
        // check by a second route.
        EXPECT_EQ(DrvEnableSurface((DHPDEV)&m_pdev), nullptr);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    }
    EXPECT_FALSE(DrvStartPage(nullptr));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(DriverEntry, CallsReachThePageSlotOfTheDriverMode)
{
    RECTL rcl = {0, 0, 8, 8};
    EXPECT_TRUE(DrvBitBlt(&m_device, nullptr, nullptr, nullptr, nullptr, &rcl, nullptr, nullptr,
                          nullptr, nullptr, 0xCCCC));
    EXPECT_TRUE(DrvLineTo(&m_device, nullptr, nullptr, 0, 0, 5, 5, &rcl, 0x0D0D));
    EXPECT_TRUE(DrvStartPage(&m_device));
    // Comparing the whole vector checks the order and the number of calls as well as the names.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"BitBlt 52428", "LineTo", "StartPage"}));

    // In image page mode the same call goes to the other slot, which is empty here.
    m_pdev.dwDriverMode = DRVMODE_IMAGEPAGE;
    SetLastError(0);
    EXPECT_FALSE(DrvStartPage(&m_device));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST_F(DriverEntry, EmptyEntriesFailWithoutACall)
{
    // A journal device has no banding entries; the image page slot is empty.
    POINTL ptl = {0, 0};
    SetLastError(0);
    EXPECT_FALSE(DrvStartBanding(&m_device, &ptl));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_FALSE(DrvNextBand(&m_device, &ptl));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    SetLastError(0);
    // Mix 0x0D0D is a plain copy pen, so the no-op shortcut does not apply and the call gets as
    // far as the empty slot entry.
    EXPECT_FALSE(
        DrvStrokePath(&m_device, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(DriverEntry, CopyBitsNeedsOneDeviceAndOneBitmap)
{
    // The copy shares the dhpdev of m_device, so the "two devices" row is refused for its pairing
    // and not for a bad PDEV.
    SURFOBJ otherDevice = m_device;
    SURFOBJ otherBitmap = m_bitmap;
    struct Case
    {
        const char *name;
        SURFOBJ *dst;
        SURFOBJ *src;
        BOOL result;
    } cases[] = {
        {"bitmap to device", &m_device, &m_bitmap, TRUE},
        {"device to bitmap", &m_bitmap, &m_device, TRUE},
        {"two bitmaps", &m_bitmap, &otherBitmap, FALSE},
        {"two devices", &m_device, &otherDevice, FALSE},
        {"no source", &m_device, nullptr, FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so the count below is 1 for a forwarded copy and 0 for a refused
        // one.
        g_calls.clear();
        SetLastError(0);
        EXPECT_EQ(DrvCopyBits(c.dst, c.src, nullptr, nullptr, nullptr, nullptr), c.result);
        EXPECT_EQ(g_calls.size(), c.result ? 1u : 0u);
        if (!c.result) {
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
        }
    }
}

TEST_F(DriverEntry, DitherColorOnlyInImagePageMode)
{
    ULONG ul = 0;
    EXPECT_EQ(DrvDitherColor((DHPDEV)&m_pdev, 0, 0x808080, &ul), 0u); // journal mode: solid colour
    EXPECT_EQ(GetLastError(), 0u);
    m_pdev.dwDriverMode = DRVMODE_IMAGEPAGE;
    EXPECT_EQ(DrvDitherColor((DHPDEV)&m_pdev, 0, 0x808080, &ul), 7u);
    // A bad signature yields 0 with the last error untouched, unlike the surface entries, which
    // set ERROR_INVALID_PARAMETER.
    m_pdev.dwSignature = 0;
    EXPECT_EQ(DrvDitherColor((DHPDEV)&m_pdev, 0, 0x808080, &ul), 0u);
    EXPECT_EQ(GetLastError(), 0u);
}

TEST_F(DriverEntry, TextOutChecksItsObjectsAndDeviceFonts)
{
    STROBJ str;
    memset(&str, 0, sizeof(str));
    FONTOBJ font;
    memset(&font, 0, sizeof(font));
    CLIPOBJ clip;
    memset(&clip, 0, sizeof(clip));

    // The font type is still zero, so no device-font check applies yet. This call and the next
    // differ just in the clip object, which shows that a null clip is what gets refused.
    EXPECT_FALSE(DrvTextOut(&m_device, &str, &font, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, 0x0D0D));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(DrvTextOut(&m_device, &str, &font, &clip, nullptr, nullptr, nullptr, nullptr,
                           nullptr, 0x0D0D));

    // Faces count from 1 to cDevFonts, so with 3 fonts faces 1 and 3 pass while 0 and 4 fail. The
    // first row uses the valid face 1, so its failure comes from the missing mode flag.
    struct Case
    {
        const char *name;
        DWORD mode;
        ULONG face;
        BOOL result;
    } cases[] = {
        {"device font without device-font mode", DRVMODE_JOURNAL, 1, FALSE},
        {"face 0", DRVMODE_JOURNAL | DRVMODE_DEVICEFONTS, 0, FALSE},
        {"face 1", DRVMODE_JOURNAL | DRVMODE_DEVICEFONTS, 1, TRUE},
        {"face 3 of 3", DRVMODE_JOURNAL | DRVMODE_DEVICEFONTS, 3, TRUE},
        {"face 4 of 3", DRVMODE_JOURNAL | DRVMODE_DEVICEFONTS, 4, FALSE},
    };
    font.flFontType = FO_TYPE_DEVICE;
    m_pdev.cDevFonts = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_pdev.dwDriverMode = c.mode;
        font.iFace = c.face;
        SetLastError(0);
        EXPECT_EQ(DrvTextOut(&m_device, &str, &font, &clip, nullptr, nullptr, nullptr, nullptr,
                             nullptr, 0x0D0D),
                  c.result);
        if (!c.result) {
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
        }
    }
}

TEST_F(DriverEntry, ResetMarksTheNewDevice)
{
    PDEV fresh;
    memset(&fresh, 0, sizeof(fresh));
    fresh.dwSignature = PDEV_SIGNATURE;
    fresh.dwDriverMode = DRVMODE_JOURNAL;
    // The new device starts with no flags, so the result must combine the open-document flag taken
    // from the old device with the reset mark.
    m_pdev.dwFlags = PDEVF_DOCOPEN;
    EXPECT_TRUE(DrvResetPDEV((DHPDEV)&m_pdev, (DHPDEV)&fresh));
    EXPECT_EQ(fresh.dwFlags, (DWORD)(PDEVF_DOCOPEN | PDEVF_RESETREPLACED));
    fresh.dwSignature = 1;
    EXPECT_FALSE(DrvResetPDEV((DHPDEV)&m_pdev, (DHPDEV)&fresh));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST_F(DriverEntry, InitKernelModuleRefusesBadTypes)
{
    // A valid tail size is passed with types 0 and 8, which leaves the type as the reason for the
    // refusal.
    ULONG tail = 5;
    EXPECT_EQ(InitKernelModule(&m_pdev, 0, &tail), 0);
    EXPECT_EQ(InitKernelModule(&m_pdev, 8, &tail), 0);
    EXPECT_EQ(InitKernelModule(&m_pdev, KMTYPE_JOURNAL, nullptr),
              0); // page modules need the tail size
    EXPECT_EQ(InitKernelModule(nullptr, KMTYPE_OUTPUT, nullptr), 0);
}

namespace {

// Kept apart from g_calls so that output traffic can be compared without the page module's entries
// mixed in.
std::vector<std::string> g_output; // calls the fake output module received
int g_context;

// Hands back a non-null context, so finding pOutputContext null afterwards proves that it was
// reset and not merely left unset.
LONG FakeOpen(OUTPUTPARAM *, PVOID *ppContext)
{
    g_output.push_back("open");
    *ppContext = &g_context;
    return 1;
}
BOOL FakeClose(PVOID)
{
    g_output.push_back("close");
    return TRUE;
}
BOOL FakeWrite(PVOID, LPCVOID, DWORD)
{
    g_output.push_back("write");
    return TRUE;
}
BOOL FakeCommit(PVOID)
{
    g_output.push_back("commit");
    return TRUE;
}
// Stands for an entry that exists but fails, as opposed to one that is missing.
HSURF NoSurface(PDEV *)
{
    g_calls.push_back("EnableSurface");
    return NULL;
}

} // namespace

// A device whose page module cannot make a surface or start a document is
// left as it was: the output closed again, no record and no open document.
TEST_F(DriverEntry, FailedSetUpStepsLeaveNothingHalfOpen)
{
    ZVPFN *out = m_pdev.aModules[KMSLOT_OUTPUT].apfn;
    out[OUTIDX_OPEN] = (ZVPFN)FakeOpen;
    out[OUTIDX_CLOSE] = (ZVPFN)FakeClose;
    out[OUTIDX_WRITE] = (ZVPFN)FakeWrite;
    out[OUTIDX_COMMIT] = (ZVPFN)FakeCommit;
    struct Case
    {
        const char *what;
        ZVPFN pfnSurface;
    } cases[] = {
        {"no surface entry", nullptr},
        {"the entry fails", (ZVPFN)NoSurface},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_output.clear();
        m_pdev.aModules[KMSLOT_JOURNAL].apfn[IDX_ENABLESURFACE] = c.pfnSurface;
        EXPECT_EQ(DrvEnableSurface((DHPDEV)&m_pdev), nullptr);
        // The output is opened before the surface is attempted, so both kinds of failure must be
        // followed by a close.
        EXPECT_EQ(g_output, (std::vector<std::string>{"open", "close"}));
        EXPECT_EQ(m_pdev.pOutputContext, nullptr);
    }

    // An open output and a journal slot without its StartDoc entry.
    m_pdev.pOutputContext = &g_context;
    g_output.clear();
    // The context was set by hand, so no open is expected. An empty log shows that the missing
    // entry is noticed before any StartDoc record is written.
    EXPECT_FALSE(DrvStartDoc(&m_device, nullptr, 1));
    EXPECT_TRUE(g_output.empty());
    EXPECT_EQ(m_pdev.dwFlags & PDEVF_DOCOPEN, 0u);
}
