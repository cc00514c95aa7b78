// The compression interface: work-area sizes, argument checks of both compress entries,
// row addressing, and the output-size rules of every method.
#include "test_images.h"

#include <gtest/gtest.h>

namespace {

// Drives the size queries and both compress entries from tables of arguments. Queried sizes are
// compared with the published ones, bad calls must return 0 and leave the output alone, the
// context in the work area is inspected after a good call, and each method is run with a range of
// output sizes. kGrowth is what CompressContext takes beyond the 48 bytes counted in the published
// sizes, for instance through wider pointers, so one table serves 32-bit and 64-bit builds.
const DWORD kGrowth = (DWORD)(sizeof(CompressContext) - 48);

// cbPublished includes the 48-byte header, so a value of 48 means that the method needs nothing
// beyond the context itself.
struct SizeCase
{
    WORD wMethod;
    DWORD cx, bpp;
    DWORD cbPublished; // the 32-bit size; 0 = not offered
    bool fBitsQuery;   // offered by ZVGetCompressBitsBufferSize too
};

// The rest depends on the row: method 3 takes 65 - 48 = 17 bytes for a row of 1 byte and 144 - 48
// = 96 for a row of 80 bytes.
const SizeCase kSizeCases[] = {
    {3, 1, 1, 65, true},      {3, 640, 1, 144, true},  {4, 9, 1, 70, true},
    {4, 640, 1, 226, true},   {5, 24, 1, 86, true},    {5, 10, 4, 90, true},
    {5, 100, 8, 280, true},   {10, 77, 8, 830, true},  {11, 5, 8, 926, true},
    {20, 9, 24, 848, true},   {21, 9, 32, 1014, true}, {22, 9, 24, 1306, true},
    {30, 9, 24, 48, false},   {240, 9, 8, 48, false},  {241, 9, 8, 48, false},
    {242, 9, 32, 48, false},  {0, 9, 8, 0, false},     {1, 9, 8, 0, false},
    {6, 9, 8, 0, false},      {12, 9, 8, 0, false},    {243, 9, 8, 0, false},
    {0xFFFF, 9, 8, 0, false},
};

TEST(CompressInterface, WorkAreaSizesFollowTheMethodAndIncludeTheRealHeader)
{
    EXPECT_GE(sizeof(CompressContext), 48u);
    for (const SizeCase &c : kSizeCases) {
        SCOPED_TRACE(testing::Message() << "method " << c.wMethod << " width " << c.cx);
        BITMAPINFOHEADER bmi = {};
        bmi.biWidth = (LONG)c.cx;
        bmi.biHeight = -3;
        bmi.biBitCount = (WORD)c.bpp;
        DWORD dwMethod = ZVCOMP_MAKEWORD(c.wMethod, 0);
        // A method that is not offered must give plain 0, so the growth is added only to a
        // published size.
        DWORD cbExpected = c.cbPublished ? c.cbPublished + kGrowth : 0;
        // x, y, height and flags do not change the size.
        EXPECT_EQ(ZVGetCompressBufferSize(dwMethod, 0, 0, c.cx, 3, &bmi), cbExpected);
        EXPECT_EQ(ZVGetCompressBufferSize(dwMethod, 7, 9, c.cx, 99, &bmi), cbExpected);
        // The rectangle reaches outside the source here, as x is 5 with the full width and 1000
        // rows are asked of 3. The query must answer all the same: it does not check the rectangle
        // against the bitmap.
        EXPECT_EQ(
            ZVGetCompressBitsBufferSize(dwMethod, 5, 5, c.cx, 1000, (LONG)c.cx, 3, c.bpp, 0xFF),
            c.fBitsQuery ? cbExpected : 0);
    }
    EXPECT_EQ(ZVGetCompressBufferSize(ZVCOMP_MAKEWORD(3, 0), 0, 0, 8, 1, NULL), 0u);
    // A size that does not fit a DWORD is not offered.
    EXPECT_EQ(ZVGetCompressBitsBufferSize(ZVCOMP_MAKEWORD(5, 0), 0, 0, 0xFFFFFFFF, 1, -1, 1, 32, 0),
              0u);
}

struct RejectCase
{
    const char *name;
    DWORD dwMethod, x, y, cx, cy;
    LONG lWidth, lHeight; // header (ZVCompressImage) or source size (ZVCompressBitsImage)
    WORD bpp;
    bool fNoWork;
};

// The wrapping rows aim at 32-bit sums: 0xFFFFFFF8 + 16 is 8 and 0xFFFFFFFF + 2 is 1, both of
// which would pass a plain comparison with the source size. The last digit of ZVCOMP_MAKEWORD is
// the quality in the rows that name one.
const RejectCase kRejectCases[] = {
    {"past the width", ZVCOMP_MAKEWORD(3, 0), 1, 0, 32, 4, 32, 4, 1, false},
    {"past the height", ZVCOMP_MAKEWORD(3, 0), 0, 1, 32, 4, 32, 4, 1, false},
    {"x wraps", ZVCOMP_MAKEWORD(3, 0), 0xFFFFFFF8u, 0, 16, 4, 32, 4, 1, false},
    {"y wraps", ZVCOMP_MAKEWORD(3, 0), 0, 0xFFFFFFFFu, 16, 2, 32, 4, 1, false},
    {"zero width", ZVCOMP_MAKEWORD(3, 0), 0, 0, 0, 4, 32, 4, 1, false},
    {"zero height", ZVCOMP_MAKEWORD(3, 0), 0, 0, 32, 0, 32, 4, 1, false},
    {"zero source width", ZVCOMP_MAKEWORD(3, 0), 0, 0, 32, 4, 0, 4, 1, false},
    {"zero source height", ZVCOMP_MAKEWORD(3, 0), 0, 0, 32, 4, 32, 0, 1, false},
    {"no work area", ZVCOMP_MAKEWORD(3, 0), 0, 0, 32, 4, 32, 4, 1, true},
    {"unknown method", ZVCOMP_MAKEWORD(7, 0), 0, 0, 32, 4, 32, 4, 8, false},
    {"method 3 at 8 bpp", ZVCOMP_MAKEWORD(3, 0), 0, 0, 32, 4, 32, 4, 8, false},
    {"method 4 at 4 bpp", ZVCOMP_MAKEWORD(4, 0), 0, 0, 32, 4, 32, 4, 4, false},
    {"method 5 at 24 bpp", ZVCOMP_MAKEWORD(5, 0), 0, 0, 32, 4, 32, 4, 24, false},
    {"method 5 rows of 2 bytes", ZVCOMP_MAKEWORD(5, 0), 0, 0, 16, 4, 32, 4, 1, false},
    {"method 10 at 4 bpp", ZVCOMP_MAKEWORD(10, 0), 0, 0, 32, 4, 32, 4, 4, false},
    {"method 11 at 24 bpp", ZVCOMP_MAKEWORD(11, 0), 0, 0, 32, 4, 32, 4, 24, false},
    {"method 11 quality 2", ZVCOMP_MAKEWORD(11, 2), 0, 0, 32, 4, 32, 4, 8, false},
    {"method 20 at 16 bpp", ZVCOMP_MAKEWORD(20, 0), 0, 0, 32, 4, 32, 4, 16, false},
    {"method 21 at 16 bpp", ZVCOMP_MAKEWORD(21, 0), 0, 0, 32, 4, 32, 4, 16, false},
    {"method 22 at 16 bpp", ZVCOMP_MAKEWORD(22, 0), 0, 0, 32, 4, 32, 4, 16, false},
    {"method 22 quality 3", ZVCOMP_MAKEWORD(22, 3), 0, 0, 32, 4, 32, 4, 24, false},
};

// Gives every case to both entries in turn. They share one output buffer, compared after the
// second call, so a write by either of them shows up.
TEST(CompressInterface, BadArgumentsReturnZeroAndLeaveTheOutputAlone)
{
    // Holds 4 rows of 32 * 4 bytes, the stride passed below, which has room for 32 pixels at each
    // depth in the table, plus some slack.
    Bytes bits(32 * 4 * 4 + 64, 0x5A);
    for (const RejectCase &c : kRejectCases) {
        SCOPED_TRACE(c.name);
        Bytes work(4096, 0), out(256, 0xEE);
        BITMAPINFOHEADER bmi = {};
        bmi.biSize = 44;
        bmi.biWidth = c.lWidth;
        bmi.biHeight = c.lHeight;
        bmi.biBitCount = c.bpp;
        PVOID pWork = c.fNoWork ? NULL : work.data();
        EXPECT_EQ(ZVCompressImage(c.dwMethod, c.x, c.y, c.cx, c.cy, &bmi, 0, bits.data(),
                                  out.data(), (DWORD)out.size(), pWork),
                  0u);
        EXPECT_EQ(ZVCompressBitsImage(c.dwMethod, c.x, c.y, c.cx, c.cy, c.lWidth, c.lHeight, c.bpp,
                                      0, bits.data(), 32 * 4, out.data(), (DWORD)out.size(), pWork),
                  0u);
        EXPECT_EQ(out, Bytes(256, 0xEE));
    }
}

// Passes a valid rectangle to the bits entry for the four methods it does not offer. The final
// check is of the other kind: there the image entry itself refuses method 240 because of the
// bitmap's depth.
TEST(CompressInterface, MethodsOfferedOnlyByTheImageEntryAreRefusedByTheBitsEntry)
{
    Image img = MakeImage(Pattern::Gradient, 16, 4, 8);
    for (DWORD m : {30u, 240u, 241u, 242u}) {
        SCOPED_TRACE(m);
        Bytes work(4096), out(4096);
        EXPECT_EQ(ZVCompressBitsImage(ZVCOMP_MAKEWORD(m, 0), 0, 0, 16, 4, 16, 4, 8, 0,
                                      img.bits.data(), img.stride, out.data(), (DWORD)out.size(),
                                      work.data()),
                  0u);
    }
    // Method 240 on a 1-bit bitmap.
    Image mono = MakeImage(Pattern::Text, 64, 8, 1, 0, 1, true);
    EXPECT_EQ(CompressDib(ZVCOMP_MAKEWORD(240, 0), mono, {0, 0, 64, 8}, 0, true).cb, 0u);
}

// Compresses a rectangle of a bottom-up bitmap and then reads the CompressContext that the call
// leaves at the start of the work area. The call must succeed first, or the fields would say
// nothing.
TEST(CompressInterface, HeaderHoldsTheRectangleAsTheMethodSawIt)
{
    Image img = MakeImage(Pattern::Text, 100, 20, 4, 0, 1, true);
    BITMAPINFOHEADER bmi = {};
    bmi.biWidth = 100;
    bmi.biHeight = 20; // bottom-up
    bmi.biBitCount = 4;
    DWORD cbWork = ZVGetCompressBufferSize(ZVCOMP_MAKEWORD(5, 0x8000), 3, 2, 50, 10, &bmi);
    Bytes work(cbWork), out(4096);
    ASSERT_NE(ZVCompressImage(ZVCOMP_MAKEWORD(5, 0x8000), 3, 2, 50, 10, &bmi, 0, img.bits.data(),
                              out.data(), (DWORD)out.size(), work.data()),
              0u);
    const CompressContext *pcc = (const CompressContext *)work.data();
    EXPECT_EQ(pcc->wMethod, 5);
    EXPECT_EQ(pcc->wParam, 0);             // the invert bit is moved out of the parameter
    EXPECT_EQ(pcc->dwColorOrder, 0x8000u); // ... into the colour order
    EXPECT_EQ(pcc->cx, 50u);
    EXPECT_EQ(pcc->cy, 10u);
    EXPECT_EQ(pcc->wBpp, 4);
    EXPECT_EQ(pcc->wBitPos, 4);         // (3 × 4) mod 8
    EXPECT_EQ(pcc->lStep, -img.stride); // bottom-up: upwards in memory
    EXPECT_EQ(pcc->fMirror, 0u);
    // y counts rows in memory order, so the rectangle covers memory rows 2 to 11, and its top row
    // in a bottom-up bitmap is 2 + 10 - 1 = 11. The 1 is the whole byte in the 3 * 4 = 12 bits to
    // the left; the other 4 bits are in wBitPos.
    EXPECT_EQ(pcc->pbFirst, img.bits.data() + 11 * img.stride + 1);
}

// Every method, for every output size from 0 to one past its result: either 0 or the same
// bytes, and never a byte written past the size given or past the queried work area.
struct FitCase
{
    WORD wMethod, wParam;
    uint32_t bpp, cx, cy;
    Pattern p;
    bool fDib;     // 30, 240, 241, 242 are offered by ZVCompressImage only
    int iExactFit; // 1 = accepted, 0 = refused, -1 = either
};

// An output of exactly the result's size is treated differently by method: 3, 4 and 240 must
// accept it, 20, 21 and 22 must refuse it, and for the others the test demands neither.
const FitCase kFitCases[] = {
    {3, 0, 1, 37, 5, Pattern::Random, false, 1},    {4, 0, 1, 37, 5, Pattern::Text, false, 1},
    {5, 0, 8, 7, 5, Pattern::Random, false, -1},    {5, 0, 1, 29, 4, Pattern::Halftone, false, -1},
    {10, 0, 8, 9, 5, Pattern::Gradient, false, -1}, {11, 1, 8, 9, 9, Pattern::Random, false, -1},
    {20, 0, 24, 6, 5, Pattern::Gradient, false, 0}, {20, 0, 32, 6, 5, Pattern::Random, false, 0},
    {21, 0, 24, 6, 5, Pattern::Random, false, 0},   {22, 2, 32, 9, 9, Pattern::Gradient, false, 0},
    {240, 0, 8, 13, 3, Pattern::Stripes, true, 1},  {240, 0, 4, 13, 3, Pattern::Random, true, 1},
    {241, 0, 8, 2, 6, Pattern::Random, true, -1},   {241, 0, 8, 4, 6, Pattern::Random, true, -1},
    {241, 0, 8, 11, 4, Pattern::Text, true, -1},    {30, 0, 24, 3, 4, Pattern::Random, true, -1},
    {242, 0, 32, 5, 3, Pattern::Random, true, -1},
};

// Takes one complete result per case as the reference and repeats the call with growing output
// sizes. The guards are checked on every run, including those that return 0, because a refusal
// halfway may already have written something.
TEST(CompressInterface, NoMethodWritesPastTheOutputSizeOrTheWorkArea)
{
    for (const FitCase &c : kFitCases) {
        SCOPED_TRACE(testing::Message()
                     << "method " << c.wMethod << " bpp " << c.bpp << " width " << c.cx);
        Image img = MakeImage(c.p, c.cx, c.cy, c.bpp, 0, 7, c.fDib);
        Rect rc = {0, 0, c.cx, c.cy};
        DWORD dwMethod = ZVCOMP_MAKEWORD(c.wMethod, c.wParam);
        // Both helpers take the output size last. run(0) has to deliver the complete result, so 0
        // does not act as an empty buffer here and the loop starts at 1.
        auto run = [&](size_t cbOut) {
            return c.fDib ? CompressDib(dwMethod, img, rc, 0, false, cbOut)
                          : CompressBits(dwMethod, img, rc, 0, false, false, cbOut);
        };
        CompressResult full = run(0);
        // A failed reference must stop the test, since full.cb - 1 further down would go below 0.
        ASSERT_NE(full.cb, 0u);
        ASSERT_TRUE(full.fGuardsOk);
        for (size_t cbOut = 1; cbOut <= full.cb + 1; cbOut++) {
            CompressResult r = run(cbOut);
            ASSERT_TRUE(r.fGuardsOk) << "output size " << cbOut;
            // Refusal is accepted at any size in this loop, but a shortened result is not: a
            // nonzero return must match the reference in length and in every byte.
            if (r.cb != 0) {
                ASSERT_EQ(r.cb, full.cb) << "output size " << cbOut;
                ASSERT_EQ(r.out, full.out);
            }
        }
        // One byte too few has to be refused by every method.
        EXPECT_EQ(run(full.cb - 1).cb, 0u);
        // Methods 241, 30 and 242 also ask for a row's worst case before each row.
        if (!c.fDib || c.wMethod == 240) {
            EXPECT_EQ(run(full.cb + 1).cb, full.cb);
        }
        if (c.iExactFit >= 0) {
            EXPECT_EQ(run(full.cb).cb, c.iExactFit ? full.cb : 0u);
        }
    }
}

} // namespace
