// The journal module's records, written through a capturing output module
// and read back with the stream reader.
#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jnl_module.h"
#include "jnl_reader.h"
#include "jnl_test_pdev.h"
#include "jnlpdev.h"
#include "outputops.h"
#include "zvplat/engine_objects.h"

// Calls the module's drawing and state functions directly and compares the records they emit,
// turned into text lines, with exact expected listings. SetUp builds a PDEV whose output lands in
// a byte vector, opens a page and empties the vector; a test then draws and calls Listing, which
// decodes the bytes and clears them for the next check. What has been written on the open page
// decides whether a later call repeats a pen, brush, mix or clip record, so the order of calls
// within a test matters. Tests outside the fixture check the function table and the device setup.
extern "C" ULONG ZvEnable(ZVPFN *apfnTable);

namespace {

struct Capture
{
    std::vector<BYTE> bytes;
};

// An engine colour (blue in the low byte) for red, green and blue.
ULONG EngineColor(BYTE r, BYTE g, BYTE b)
{
    // Blue (0, 0, 255) gives 0x0000FF here, while the listings show it as FF0000: the records hold
    // the colour with red in the low byte.
    return (ULONG)b | ((ULONG)g << 8) | ((ULONG)r << 16);
}

class JournalRecords : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The PDEV writes through the address of m_capture.bytes, so the fixture must keep that
        // vector in place until TearDown has run.
        m_pdev = JnlTestPDev(m_memory, DRVMODE_JOURNAL, &m_capture.bytes);
        memset(&m_so, 0, sizeof(m_so));
        m_so.dhpdev = (DHPDEV)m_pdev;
        m_so.iType = STYPE_DEVICE;
        // The drawing tests need an open page, because the current pen, brush, mix and clip are
        // state of the page.
        ASSERT_TRUE(JnlStartPage(&m_so));
        // Drops the STARTPAGE record, so that a test's first listing begins with what the test
        // itself caused.
        m_capture.bytes.clear();
    }
    void TearDown() override { JnlEndPageState(m_pdev); }

    // The records written since the last call, one line each.
    std::string Listing()
    {
        std::string out;
        DWORD bad = 0;
        // An EXPECT is used because the fatal ASSERT macros need a function returning void, and
        // this one returns the text.
        EXPECT_TRUE(
            ZVJnlListStream(m_capture.bytes.data(), (DWORD)m_capture.bytes.size(), 0, &out, &bad))
            << "bad record at " << bad;
        // Emptying the vector makes the next call list new records only. A test that needs the raw
        // bytes or their size must look at them before calling Listing.
        m_capture.bytes.clear();
        // Offsets make the expectations hard to read: drop them.
        std::string lines;
        size_t pos = 0;
        while (pos < out.size()) {
            size_t end = out.find('\n', pos);
            // The reader puts ten characters of offset before the record text. A 24-character line
            // such as the one for "ENDPAGE text=0" keeps its last 14. This relies on lines of at
            // least ten characters that end in a newline.
            lines += out.substr(pos + 10, end - pos - 10) + "\n";
            pos = end + 1;
        }
        return lines;
    }

    JNLPDEV *Jnl() { return ZVJnlPDev(m_pdev); }

    std::vector<BYTE> m_memory;
    PDEV *m_pdev = nullptr;
    SURFOBJ m_so;
    Capture m_capture;
};

// Apart from the colour all fields are zero, so a brush made with BR_NOT_SOLID has no realised
// brush behind it until a test sets pvRbrush.
BRUSHOBJ Solid(ULONG iColor)
{
    BRUSHOBJ bo;
    memset(&bo, 0, sizeof(bo));
    bo.iSolidColor = iColor;
    return bo;
}

} // namespace

TEST(JournalEnable, ZvEnableFillsItsRowsAndNothingElse)
{
    ZVPFN table[KM_TABLE_SIZE];
    // A non-null marker shows a row that was overwritten with null as well as one that was filled.
    // It must be an address that ZvEnable does not put in the table itself.
    ZVPFN marker = (ZVPFN)&JnlTestWrite;
    for (ZVPFN &pfn : table)
        pfn = marker;
    // The return value is the size of the module's own part of the device memory, not a success
    // flag.
    EXPECT_EQ(ZvEnable(table), (ULONG)sizeof(JNLPDEV));
    int filled = 0;
    for (int i = 0; i < KM_TABLE_SIZE; i++)
        filled += table[i] != marker;
    EXPECT_EQ(filled, 18);
    EXPECT_EQ(table[IDX_STARTBANDING], marker);
    EXPECT_EQ(table[IDX_NEXTBAND], marker);
    EXPECT_EQ(table[IDX_DITHERCOLOR], marker);
    // This row stays untouched only in the build linked into the test; the user-mode library
    // tested at the end fills it, which makes 19 rows there.
    EXPECT_EQ(table[IDX_STRETCHBLTROP], marker);
}

TEST_F(JournalRecords, EmptyPagesWriteOnlyTheirBrackets)
{
    // Closes the page that SetUp opened, whose STARTPAGE was already dropped; hence the listing
    // starts with ENDPAGE.
    ASSERT_TRUE(JnlSendPage(&m_so));
    ASSERT_TRUE(JnlStartPage(&m_so));
    ASSERT_TRUE(JnlSendPage(&m_so));
    EXPECT_EQ(Listing(), "ENDPAGE text=0\nSTARTPAGE\nENDPAGE text=0\n");
    // Leaves a page open again, so TearDown meets the same state as after the other tests.
    ASSERT_TRUE(JnlStartPage(&m_so));
    m_capture.bytes.clear();
}

TEST_F(JournalRecords, LinesChooseTheirFormAtTheSixteenBitLimits)
{
    BRUSHOBJ black = Solid(0);
    // The short form ends at 32767; at 32768 bit 80 of the flags appears and marks the wide form.
    // The value -32768 would fit a signed 16-bit number but is expected in the wide form too, so a
    // plain cast-and-compare test in the writer would break the third row.
    struct Case
    {
        LONG x2;
        const char *points;
    } cases[] = {
        {32767, "POINTS flags=04 kind=18 count=2 0,0 32767,5\n"},
        {32768, "POINTS flags=84 kind=18 count=2 0,0 32768,5\n"},
        {-32768, "POINTS flags=84 kind=18 count=2 0,0 -32768,5\n"},
    };
    // The first line also writes the pen: a one-pixel cosmetic black pen
    // differs from the page's implicit pen, whose miter limit is 10.
    ASSERT_TRUE(JnlLineTo(&m_so, nullptr, &black, 0, 0, 1, 1, nullptr, 0x0D0D));
    EXPECT_EQ(Listing(), "SETPEN style=00 joincap=00 miter=0 width=1 color=000000\n"
                         "POINTS flags=04 kind=18 count=2 0,0 1,1\n");
    // The pen is current by now, so these listings hold the POINTS record alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x2);
        ASSERT_TRUE(JnlLineTo(&m_so, nullptr, &black, 0, 0, c.x2, 5, nullptr, 0x0D0D));
        EXPECT_EQ(Listing(), c.points);
    }
}

TEST_F(JournalRecords, StateRecordsAreWrittenOnlyWhenTheyChange)
{
    // Without colour mode the blue brush would be turned into a grey and the FF0000 below would
    // not appear.
    m_pdev->dwDriverMode |= DRVMODE_COLOR;
    BRUSHOBJ black = Solid(0);
    BRUSHOBJ blue = Solid(EngineColor(0, 0, 255));
    RECTL rcl = {1, 2, 3, 4};
    // The implicit black brush and mix 0x0D0D are current: nothing to write.
    ASSERT_TRUE(JnlBitBlt(&m_so, nullptr, nullptr, nullptr, nullptr, &rcl, nullptr, nullptr, &black,
                          nullptr, 0xF0F0));
    // The rectangle goes out as given, left, top, right, bottom, with no state record before it.
    EXPECT_EQ(Listing(), "BITBLT rop=F0F0 dst=(1,2,3,4)\n");
    ASSERT_TRUE(JnlBitBlt(&m_so, nullptr, nullptr, nullptr, nullptr, &rcl, nullptr, nullptr, &blue,
                          nullptr, 0xF0F0));
    ASSERT_TRUE(JnlBitBlt(&m_so, nullptr, nullptr, nullptr, nullptr, &rcl, nullptr, nullptr, &blue,
                          nullptr, 0xF0F0));
    // Two blits with the same blue brush give one SETBRUSH: the second call finds the brush
    // current and writes only its BITBLT.
    EXPECT_EQ(Listing(), "SETBRUSH solid color=FF0000\nBITBLT rop=F0F0 dst=(1,2,3,4)\nBITBLT "
                         "rop=F0F0 dst=(1,2,3,4)\n");
    // A ROP without the pattern writes no brush; a new mix is written once.
    ASSERT_TRUE(JnlBitBlt(&m_so, nullptr, nullptr, nullptr, nullptr, &rcl, nullptr, nullptr, &black,
                          nullptr, 0x0000));
    // The brush of a line supplies the colour of its pen, so blue leads to a SETPEN here although
    // blue is already the current brush.
    ASSERT_TRUE(JnlLineTo(&m_so, nullptr, &blue, 0, 0, 9, 9, nullptr, 0x0606));
    ASSERT_TRUE(JnlLineTo(&m_so, nullptr, &blue, 0, 0, 9, 9, nullptr, 0x0606));
    // Black differs from the current blue brush, yet the blit with rop 0000 brings no SETBRUSH.
    // Pen and mix precede the first POINTS because a record is drawn with the state written before
    // it; the second line needs neither.
    EXPECT_EQ(Listing(), "BITBLT rop=0000 dst=(1,2,3,4)\n"
                         "SETPEN style=00 joincap=00 miter=0 width=1 color=FF0000\n"
                         "SETROP2MIX mix=0606\n"
                         "POINTS flags=04 kind=18 count=2 0,0 9,9\n"
                         "POINTS flags=04 kind=18 count=2 0,0 9,9\n");
}

TEST_F(JournalRecords, MonochromeColoursBecomeGrey)
{
    // Pure red: (38 x 255) >> 7 = 75 in all three bytes.
    BRUSHOBJ red = Solid(EngineColor(255, 0, 0));
    RECTL rcl = {0, 0, 8, 8};
    ASSERT_TRUE(JnlBitBlt(&m_so, nullptr, nullptr, nullptr, nullptr, &rcl, nullptr, nullptr, &red,
                          nullptr, 0xF0F0));
    EXPECT_EQ(Listing(), "SETBRUSH solid color=4B4B4B\nBITBLT rop=F0F0 dst=(0,0,8,8)\n");
    // The same engine brush now converts to 0000FF instead of 4B4B4B. It must be written again, so
    // the comparison with the last brush has to see the converted colour and not just the
    // engine's.
    m_pdev->dwDriverMode |= DRVMODE_COLOR;
    ASSERT_TRUE(JnlBitBlt(&m_so, nullptr, nullptr, nullptr, nullptr, &rcl, nullptr, nullptr, &red,
                          nullptr, 0xF0F0));
    EXPECT_EQ(Listing(), "SETBRUSH solid color=0000FF\nBITBLT rop=F0F0 dst=(0,0,8,8)\n");
}

TEST_F(JournalRecords, RectangleClipsAreWrittenOnceAndResetOnce)
{
    BRUSHOBJ black = Solid(0);
    CLIPOBJ clip;
    memset(&clip, 0, sizeof(clip));
    clip.iDComplexity = DC_RECT;
    // Left 50 and right 10 are swapped, as are top 60 and bottom 20, which gives (10,20,50,60) in
    // the record.
    clip.rclBounds = {50, 60, 10, 20}; // written normalised
    CLIPOBJ trivial;
    memset(&trivial, 0, sizeof(trivial));
    trivial.iDComplexity = DC_TRIVIAL;
    RECTL rcl = {0, 0, 1, 1};
    // Repeating both clips covers the two changes and the two cases without one: set, keep, reset,
    // keep.
    for (CLIPOBJ *pco : {&clip, &clip, &trivial, &trivial})
        ASSERT_TRUE(JnlBitBlt(&m_so, nullptr, nullptr, pco, nullptr, &rcl, nullptr, nullptr, &black,
                              nullptr, 0xF0F0));
    EXPECT_EQ(
        Listing(),
        "SETCLIP rect=(10,20,50,60)\nBITBLT rop=F0F0 dst=(0,0,1,1)\nBITBLT rop=F0F0 dst=(0,0,1,1)\n"
        "RESETCLIP\nBITBLT rop=F0F0 dst=(0,0,1,1)\nBITBLT rop=F0F0 dst=(0,0,1,1)\n");
}

TEST_F(JournalRecords, StyledPensCarryTheirArray)
{
    BRUSHOBJ black = Solid(0);
    // The lengths are a union of integer and float. A cosmetic pen, which this is because fl stays
    // zero, uses the integer member; the geometric pens below use the float one.
    FLOAT_LONG styles[3];
    styles[0].l = 4;
    styles[1].l = 2;
    styles[2].l = 1;
    LINEATTRS la;
    memset(&la, 0, sizeof(la));
    la.elWidth.l = 1;
    la.cstyle = 3;
    la.pstyle = styles;
    // Calling the pen function directly leaves the SETPEN record alone in the capture, so its size
    // can be checked.
    ASSERT_TRUE(SendSetPen(m_pdev, &la, nullptr, &black));
    // An odd array goes out twice: six entries.
    ASSERT_EQ(m_capture.bytes.size(), 20u + 6 * 4);
    EXPECT_EQ(Listing(), "SETPEN style=07 joincap=00 miter=0 width=1 color=000000 entries=6\n");
    // The alternate style writes no array, even with the styled bits set.
    la.fl = LA_ALTERNATE;
    ASSERT_TRUE(SendSetPen(m_pdev, &la, nullptr, &black));
    // Bit 08 joins the 07 of the styled pen, and the entries are gone although cstyle and pstyle
    // are still set.
    EXPECT_EQ(Listing(), "SETPEN style=0F joincap=00 miter=0 width=1 color=000000\n");
    // The same pen again writes nothing.
    ASSERT_TRUE(SendSetPen(m_pdev, &la, nullptr, &black));
    EXPECT_EQ(Listing(), "");
}

// Geometric pens: the width and the style lengths go through the transform
// with their fractions, and a style array is carried whatever the alternate
// bit of the attributes says (only a cosmetic pen is alternate).
TEST_F(JournalRecords, GeometricPensTransformTheirExactLengths)
{
    BRUSHOBJ black = Solid(0);
    FLOATOBJ_XFORM m = {};
    // A scale of four shows where rounding happens: 2.5 x 4 is 10, while rounding first would give
    // 8 or 12. Likewise 1.5 becomes 6 and 1.0 becomes 4.
    m.eM11 = 4;
    m.eM22 = 4;
    XFORMOBJ *pxo = zvplat::CreateXformObj(m);
    FLOAT_LONG styles[3];
    styles[0].e = 2.5f;
    styles[1].e = 1.5f;
    styles[2].e = 1.0f;
    struct Case
    {
        const char *what;
        FLONG fl;
        ULONG cstyle;
        const char *listing;
        // The expected array after scaling. Three lengths are doubled to six entries, two stay
        // two; an empty vector stands for a record without an array.
        std::vector<LONG> entries;
    } cases[] = {
        {"plain",
         LA_GEOMETRIC,
         0,
         "SETPEN style=10 joincap=00 miter=0 width=10 color=000000\n",
         {}},
        {"styled",
         LA_GEOMETRIC,
         3,
         "SETPEN style=17 joincap=00 miter=0 width=10 color=000000 entries=6\n",
         {10, 6, 4, 10, 6, 4}},
        {"styled with the alternate bit",
         LA_GEOMETRIC | LA_ALTERNATE,
         2,
         "SETPEN style=17 joincap=00 miter=0 width=10 color=000000 entries=2\n",
         {10, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LINEATTRS la;
        memset(&la, 0, sizeof(la));
        la.fl = c.fl;
        la.elWidth.e = 2.5f;
        la.cstyle = c.cstyle;
        la.pstyle = c.cstyle ? styles : nullptr;
        ASSERT_TRUE(SendSetPen(m_pdev, &la, pxo, &black));
        // A copy is taken because Listing empties the capture.
        std::vector<BYTE> rec = m_capture.bytes;
        // A pen without an array takes 16 bytes. With one, the entries start at byte 20, so two
        // entries make 28 bytes and six make 44.
        ASSERT_EQ(rec.size(), c.entries.empty() ? 16u : 20u + 4 * c.entries.size());
        for (size_t i = 0; i < c.entries.size(); i++) {
            LONG l;
            // Copied bytewise, since a byte vector is not an array of LONG to be read through a
            // cast pointer.
            memcpy(&l, &rec[20 + 4 * i], 4);
            EXPECT_EQ(l, c.entries[i]) << "entry " << i;
        }
        EXPECT_EQ(Listing(), c.listing);
    }
    zvplat::DeleteEngineXform(pxo);
}

// A realised brush whose copy cannot be made is not written: the call fails
// and the last brush of the page stays what it was.
TEST_F(JournalRecords, ABrushWithoutItsCopyIsNotWritten)
{
    // A pattern record announcing a part too large for any copy.
    BYTE abRealised[16] = {JNL_SETBRUSH, 0, JNL_BRUSH_PATTERN, 0};
    // Just below 2^31, written at byte 12, where the record keeps the length of its part. The call
    // has to fail on this length before it reads the part, because the array ends at 16 bytes.
    const DWORD cbPart = 0x7FFFFFF0;
    memcpy(abRealised + 12, &cbPart, 4);
    BRUSHOBJ bo = Solid(BR_NOT_SOLID);
    bo.pvRbrush = abRealised;
    // The pointer is compared as an address: a failed call must neither replace nor free the
    // remembered brush.
    const BYTE *pbLast = Jnl()->pbLastBrush;
    EXPECT_FALSE(SendSetBrush(m_pdev, &bo));
    EXPECT_TRUE(m_capture.bytes.empty());
    EXPECT_EQ(Jnl()->pbLastBrush, pbLast);
    // A solid brush afterwards is written as usual.
    BRUSHOBJ red = Solid(EngineColor(255, 0, 0));
    // Shows that the failure leaves the brush state usable. Red differs from the page's implicit
    // black, so a record is due.
    EXPECT_TRUE(SendSetBrush(m_pdev, &red));
    EXPECT_EQ(m_capture.bytes.size(), (size_t)JNL_SETBRUSH_SIZE);
}

TEST_F(JournalRecords, FillsGoToTheEngineWhenClipsAreSplit)
{
    // Set after SetUp, so it holds for this test's PDEV only.
    Jnl()->dwFlags |= JNLF_SPLITCLIP;
    BRUSHOBJ black = Solid(0);
    PATHOBJ path;
    memset(&path, 0, sizeof(path));
    // FALSE tells the engine to break the fill down into simpler calls itself. Nothing may have
    // been written by then, or the page would hold part of the shape twice.
    EXPECT_FALSE(JnlFillPath(&m_so, &path, nullptr, &black, nullptr, 0x0D0D, FP_ALTERNATEMODE));
    EXPECT_FALSE(JnlStrokeAndFillPath(&m_so, &path, nullptr, nullptr, &black, nullptr, &black,
                                      nullptr, 0x0D0D, FP_WINDINGMODE));
    EXPECT_TRUE(m_capture.bytes.empty());
}

TEST_F(JournalRecords, APatternPenBesideAFillIsLeftToTheEngine)
{
    BRUSHOBJ pattern = Solid(BR_NOT_SOLID);
    BRUSHOBJ black = Solid(0);
    PATHOBJ path;
    memset(&path, 0, sizeof(path));
    // The pattern is the stroke brush and black is the fill. The clip flag is not touched here, so
    // the refusal has to come from the pen.
    EXPECT_FALSE(JnlStrokeAndFillPath(&m_so, &path, nullptr, nullptr, &pattern, nullptr, &black,
                                      nullptr, 0x0D0D, FP_ALTERNATEMODE));
    EXPECT_TRUE(m_capture.bytes.empty());
}

namespace {

// A path of straight segments through the given pixel points (one figure).
PATHOBJ *Polyline(std::initializer_list<POINTL> points, bool close = false)
{
    // The caller owns the path and frees it with EngDeletePath.
    PATHOBJ *ppo = EngCreatePath();
    bool first = true;
    for (POINTL p : points) {
        // Path coordinates are fixed point with four fraction bits, so pixel 10 is stored as 160.
        POINTFIX fx = {p.x * 16, p.y * 16};
        if (first)
            PATHOBJ_bMoveTo(ppo, fx);
        else
            PATHOBJ_bPolyLineTo(ppo, &fx, 1);
        first = false;
    }
    if (close)
        PATHOBJ_bCloseFigure(ppo);
    return ppo;
}

} // namespace

TEST_F(JournalRecords, PathsBecomeBeginPointsAndEnd)
{
    BRUSHOBJ black = Solid(0);
    PATHOBJ *two = Polyline({{10, 10}, {20, 30}});
    // An open path of two points is written as a plain line, without the BEGINPATH and ENDPATH
    // brackets.
    ASSERT_TRUE(JnlStrokePath(&m_so, two, nullptr, nullptr, &black, nullptr, nullptr, 0x0D0D));
    EXPECT_EQ(Listing(), "SETPEN style=00 joincap=00 miter=0 width=1 color=000000\n"
                         "POINTS flags=04 kind=18 count=2 10,10 20,30\n");
    EngDeletePath(two);

    PATHOBJ *triangle = Polyline({{10, 10}, {20, 30}, {5, 40}}, true);
    ASSERT_TRUE(JnlFillPath(&m_so, triangle, nullptr, &black, nullptr, 0x0D0D, FP_WINDINGMODE));
    // The bounds are the extremes of the three points: x from 5 to 20, y from 10 to 40. Closing
    // the figure adds bit 10 to the POINTS flags, which are 03 for the open path below.
    EXPECT_EQ(Listing(), "BEGINPATH flags=01 bounds=(5,10,20,40)\n"
                         "POINTS flags=13 kind=18 count=3 10,10 20,30 5,40\n"
                         "ENDPATH flags=0A\n");
    EngDeletePath(triangle);

    // Bounds all zero: BeginPath without bounds.
    PATHOBJ *dot = Polyline({{0, 0}, {0, 0}, {0, 0}});
    // The pen from the first stroke is still current after the fill, so no SETPEN appears. ENDPATH
    // carries 05 for a stroke and 0A for the winding fill.
    ASSERT_TRUE(JnlStrokePath(&m_so, dot, nullptr, nullptr, &black, nullptr, nullptr, 0x0D0D));
    EXPECT_EQ(
        Listing(),
        "BEGINPATH flags=00\nPOINTS flags=03 kind=18 count=3 0,0 0,0 0,0\nENDPATH flags=05\n");
    EngDeletePath(dot);
}

TEST_F(JournalRecords, AComplexClipIsRecordedOnceWhileItStays)
{
    BRUSHOBJ black = Solid(0);
    // Two separate rectangles cannot be described by one, which makes the clip complex and forces
    // it through a path.
    CLIPOBJ *first = zvplat::CreateRegionClipObj({{0, 0, 10, 10}, {20, 0, 30, 10}});
    CLIPOBJ *second = zvplat::CreateRegionClipObj({{0, 0, 5, 5}, {8, 8, 12, 12}});
    ASSERT_EQ(first->iDComplexity, DC_COMPLEX);
    ASSERT_TRUE(JnlLineTo(&m_so, first, &black, 0, 0, 1, 1, nullptr, 0x0D0D));
    std::string once = Listing();
    EXPECT_EQ(once.find("BEGINPATH flags=41"), 0u) << once; // the clip path, with the clip bit
    ASSERT_TRUE(JnlLineTo(&m_so, first, &black, 0, 0, 1, 1, nullptr, 0x0D0D));
    // The same clip object again selects the recorded path with a short SETCLIP instead of sending
    // its outline a second time.
    EXPECT_EQ(Listing(), "SETCLIP path\nPOINTS flags=04 kind=18 count=2 0,0 1,1\n");
    ASSERT_TRUE(JnlLineTo(&m_so, second, &black, 0, 0, 1, 1, nullptr, 0x0D0D));
    // Position 0 means the new outline comes before the line it clips.
    EXPECT_EQ(Listing().find("BEGINPATH flags=41"), 0u);
    zvplat::DeleteEngineClip(first);
    zvplat::DeleteEngineClip(second);
}

TEST_F(JournalRecords, SplitClipsDrawOncePerRectangle)
{
    Jnl()->dwFlags |= JNLF_SPLITCLIP;
    BRUSHOBJ black = Solid(0);
    CLIPOBJ *region = zvplat::CreateRegionClipObj({{0, 0, 10, 10}, {20, 20, 30, 30}});
    // The diagonal crosses both rectangles, so neither part can be left out as empty.
    ASSERT_TRUE(JnlLineTo(&m_so, region, &black, 0, 0, 40, 40, nullptr, 0x0D0D));
    std::string listing = Listing();
    // Each rectangle gets its clip and its own line; the pen is written once.
    EXPECT_NE(listing.find("SETCLIP rect=(0,0,10,10)"), std::string::npos) << listing;
    EXPECT_NE(listing.find("SETCLIP rect=(20,20,30,30)"), std::string::npos) << listing;
    size_t lines = 0;
    // Counts the POINTS records, stepping one character past each hit so that the search moves on.
    for (size_t pos = listing.find("POINTS"); pos != std::string::npos;
         pos = listing.find("POINTS", pos + 1))
        lines++;
    EXPECT_EQ(lines, 2u);
    zvplat::DeleteEngineClip(region);
}

TEST(JournalEnablePDev, FlagsFollowTheDeviceAndItsPrintMode)
{
    // Comparing rows shows the rules: print flag 02 drops the clip splitting that the first row
    // has, and flag 40 brings black text in monochrome but not in colour. The square pattern and
    // compression flags appear in the monochrome rows with print mode 0 only.
    struct Case
    {
        const char *name;
        DWORD mode;
        WORD printFlags;
        SHORT printMode;
        DWORD flags;
        ULONG bits;
    } cases[] = {
        {"mono, print mode 0, black text", DRVMODE_JOURNAL, 0x40, 0,
         JNLF_CUTSOURCE | JNLF_SQUAREPATTERN | JNLF_SPLITCLIP | JNLF_COMPRESS | JNLF_BLACKTEXT, 1},
        {"mono, clips whole", DRVMODE_JOURNAL, 0x42, 0,
         JNLF_CUTSOURCE | JNLF_SQUAREPATTERN | JNLF_COMPRESS | JNLF_BLACKTEXT, 1},
        {"mono, print mode 1", DRVMODE_JOURNAL, 0x02, 1, JNLF_CUTSOURCE, 1},
        {"colour", DRVMODE_JOURNAL | DRVMODE_COLOR, 0x40, 0, JNLF_CUTSOURCE | JNLF_SPLITCLIP, 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One zeroed block holds the PDEV followed by room for the module's own part, whose size
        // is the one ZvEnable reports.
        std::vector<BYTE> memory(sizeof(PDEV) + sizeof(JNLPDEV), 0);
        PDEV *pdev = reinterpret_cast<PDEV *>(memory.data());
        pdev->dwDriverMode = c.mode;
        pdev->dm.ex.wGraphicsFlags = c.printFlags;
        pdev->dm.ex.sPrintMode = c.printMode;
        GDIINFO gi;
        memset(&gi, 0, sizeof(gi));
        DEVINFO di;
        memset(&di, 0, sizeof(di));
        ASSERT_TRUE(JnlEnablePDEV(pdev, &pdev->dm, (ULONG *)&gi, &di));
        EXPECT_EQ(ZVJnlPDev(pdev)->dwFlags, c.flags);
        EXPECT_EQ(gi.cBitsPixel, c.bits);
        // The colour count at 24 bits is 0xFFFFFF, one less than 2^24; at one bit it is 2.
        EXPECT_EQ(gi.ulNumColors, c.bits == 24 ? 0xFFFFFFu : 2u);
        EXPECT_NE(di.hpalDefault, nullptr);
        EXPECT_TRUE(di.flGraphicsCaps & GCAPS_DITHERONREALIZE);
        JnlDisablePDEV(pdev);
        // Disabling has to clear the palette handle as well as release it, so that a stale handle
        // is not used later.
        EXPECT_EQ(pdev->hpal, nullptr);
    }
}

TEST(JournalEnable, TheUserModeBuildAddsStretchBltROP)
{
    // zvrecord7 is loaded the way the user-mode graphics DLL loads it.
    void *h = dlopen(ZV_DRIVER_DIR "/zvrecord7.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    auto enable = (ULONG(*)(ZVPFN *))dlsym(h, "ZvEnable");
    ASSERT_NE(enable, nullptr);
    // An empty table serves here, so a filled row is simply one that is not null.
    ZVPFN table[KM_TABLE_SIZE] = {};
    EXPECT_EQ(enable(table), (ULONG)sizeof(JNLPDEV));
    int filled = 0;
    for (ZVPFN pfn : table)
        filled += pfn != nullptr;
    EXPECT_EQ(filled, 19);
    EXPECT_NE(table[IDX_STRETCHBLTROP], nullptr);
    // Unloading comes last because the table's pointers lead into the library.
    dlclose(h);
}
