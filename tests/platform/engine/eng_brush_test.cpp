// Brush realisation through the driver, translations and transforms.
#include <gtest/gtest.h>

#include "fake_device.h"
#include "platform_fixture.h"

namespace {

// Ties the bitmap to a scope, so a failing ASSERT that returns early from the test still deletes
// the surface. The null initialisers run before the constructor body, so MakeBitmap32 stores into
// pso after it has been cleared.
struct Bitmap32Fill
{
    Bitmap32Fill(LONG cx, LONG cy, ULONG fill) { h = MakeBitmap32(cx, cy, fill, &pso); }
    ~Bitmap32Fill() { EngDeleteSurface(h); }
    HSURF h = nullptr;
    SURFOBJ *pso = nullptr;
};

} // namespace

// The first BRUSHOBJ_pvGetRbrush calls the driver and leaves the result in pvRbrush; the second
// must return that same pointer. The brush's own counter and the device's call log are checked
// separately, so a repeated realisation shows in either.
TEST(EngBrush, AHatchIsRealisedOnceThroughTheDriverAndKept)
{
    FakeDevice dev(0);
    BRUSHOBJ *pbo = zvplat::CreateHatchBrushObj(HS_CROSS, 0x00FF00, 0xFFFFFF, dev.pso);
    ASSERT_NE(pbo, nullptr);
    EXPECT_EQ(pbo->iSolidColor, BR_NOT_SOLID);
    void *pv = BRUSHOBJ_pvGetRbrush(pbo);
    ASSERT_NE(pv, nullptr);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(pbo), pv);
    EXPECT_EQ(pbo->pvRbrush, pv);
    EXPECT_EQ(zvplat::BrushRealizeCalls(pbo), 1u);
    ASSERT_EQ(FakeDevice::calls.size(), 1u);
    // The hatch index, its 8x8 bitmap and the {background, foreground} translation.
    EXPECT_EQ(FakeDevice::calls[0], "RealizeBrush 4 pattern=yes xlate=2");
    // The realised block is laid out by the fake driver; its second ULONG is expected to hold the
    // hatch's foreground colour.
    EXPECT_EQ(((ULONG *)pv)[1], 0x00FF00u);
    zvplat::DeleteEngineBrush(pbo);
}

// For the solid brush the logged index is the colour with the top bit set: 0x80000000 + 0x002334
// is 2147492660. A pattern that is not a stock hatch arrives as 6, the first value after the hatch
// styles. The call is logged even when the driver refuses, so the third row still expects one
// entry.
TEST(EngBrush, RealisationCasesTable)
{
    struct Case
    {
        const char *name;
        int kind; // 0 solid, 1 pattern
        BOOL bDriverResult;
        bool bRealised;
        const char *call;
    } cases[] = {
        {"solid asks for a dithered colour", 0, TRUE, true,
         "RealizeBrush 2147492660 pattern=no xlate=0"},
        {"pattern", 1, TRUE, true, "RealizeBrush 6 pattern=yes xlate=2"},
        {"refused pattern", 1, FALSE, false, "RealizeBrush 6 pattern=yes xlate=2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeDevice dev(0);
        // The flag is static, so each row sets it for itself and does not depend on the row
        // before.
        FakeDevice::bRealizeResult = c.bDriverResult;
        // 0xAA is 10101010 and 0x55 is 01010101, so the alternating rows make an 8x8 checkerboard.
        const BYTE rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
        BRUSHOBJ *pbo = c.kind == 0 ? zvplat::CreateSolidBrushObj(0x002334, dev.pso)
                                    : zvplat::CreatePatternBrushObj(rows, 0, 0xFFFFFF, dev.pso);
        ASSERT_NE(pbo, nullptr);
        EXPECT_EQ(BRUSHOBJ_pvGetRbrush(pbo) != nullptr, c.bRealised);
        // A refused brush is not asked for again.
        EXPECT_EQ(BRUSHOBJ_pvGetRbrush(pbo) != nullptr, c.bRealised);
        ASSERT_EQ(FakeDevice::calls.size(), 1u);
        EXPECT_EQ(FakeDevice::calls[0], c.call);
        zvplat::DeleteEngineBrush(pbo);
    }
}

// A pattern of each depth reaches DrvRealizeBrush as a bitmap of that format
// whose translation gives the picture's colours back, and the engine paints
// the picture itself where it draws.
TEST(EngBrush, ImagePatternsOfEveryDepth)
{
    // Pixels run left to right, then down: index 1 is (1,0) and index 2 is (0,1). Each channel is
    // either zero or full, so a format with fewer bits per channel can still give the colour back
    // exactly.
    const std::vector<ULONG> picture = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    const std::vector<ULONG> twoColours = {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000};
    for (ULONG iFormat : {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP}) {
        SCOPED_TRACE(iFormat);
        FakeDevice dev(0);
        const std::vector<ULONG> &pixels = iFormat == BMF_1BPP ? twoColours : picture;
        BRUSHOBJ *pbo = zvplat::CreateImageBrushObj(2, 2, pixels, iFormat, dev.pso);
        ASSERT_NE(pbo, nullptr);
        EXPECT_EQ(pbo->iSolidColor, BR_NOT_SOLID);
        ASSERT_NE(BRUSHOBJ_pvGetRbrush(pbo), nullptr);
        EXPECT_EQ(FakeDevice::patternFormat, iFormat);
        EXPECT_EQ(FakeDevice::patternPixel1, pixels[1]);

        // The starting colour is in neither picture, so a pixel the blit leaves alone cannot pass
        // for a painted one.
        Bitmap32Fill target(4, 4, 0x123456);
        RECTL all = {0, 0, 4, 4};
        // 0xF0F0 copies the pattern and reads no source, which is why the source surface, its
        // point and the translation can be NULL.
        ASSERT_TRUE(
            EngBitBlt(target.pso, NULL, NULL, NULL, NULL, &all, NULL, NULL, pbo, NULL, 0xF0F0));
        EXPECT_EQ(Pixel32(target.pso, 1, 0), pixels[1]);
        // Pixel (2,3) wraps to (2 mod 2, 3 mod 2) = (0,1) in the 2x2 picture, which is index 1 * 2
        // + 0 = 2.
        EXPECT_EQ(Pixel32(target.pso, 2, 3), pixels[2]); // the picture repeats
        zvplat::DeleteEngineBrush(pbo);
    }
    // More colours than a 1-bit bitmap holds, or a size the engine does not take.
    FakeDevice dev(0);
    EXPECT_EQ(zvplat::CreateImageBrushObj(2, 2, picture, BMF_1BPP, dev.pso), nullptr);
    EXPECT_EQ(zvplat::CreateImageBrushObj(3, 2, picture, BMF_24BPP, dev.pso), nullptr);
    // Size and pixels are the ones accepted in the loop above, so it is the run-length format
    // alone that is refused.
    EXPECT_EQ(zvplat::CreateImageBrushObj(2, 2, picture, BMF_8RLE, dev.pso), nullptr);
}

TEST(EngBrush, ADriverBuiltBrushIsNeverRealised)
{
    FakeDevice dev(0);
    // A bare structure on the stack, with no engine state behind it. Both calls must notice that
    // and return null without reaching the driver, although a device exists.
    BRUSHOBJ own = {0x123456, nullptr, 0};
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&own), nullptr);
    EXPECT_EQ(BRUSHOBJ_pvAllocRbrush(&own, 16), nullptr);
    EXPECT_TRUE(FakeDevice::calls.empty());
}

TEST(EngXlate, KindsAndPalettes)
{
    ULONG colors[2] = {0x000000, 0xFFFFFF};
    HPALETTE hpalMono = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
    HPALETTE hpalBgr = EngCreatePalette(PAL_BGR, 0, NULL, 0, 0, 0);
    HPALETTE hpal555 = EngCreatePalette(PAL_BITFIELDS, 0, NULL, 0x7C00, 0x03E0, 0x001F);
    ASSERT_TRUE(hpalMono && hpalBgr && hpal555);
    EXPECT_EQ(EngCreatePalette(0x40, 0, NULL, 0, 0, 0), nullptr);

    XLATEOBJ *pxloTable = zvplat::CreatePaletteXlateObj(hpalMono, hpalBgr);
    ASSERT_NE(pxloTable, nullptr);
    EXPECT_EQ(pxloTable->flXlate, (FLONG)XO_TABLE);
    EXPECT_EQ(pxloTable->iSrcType, PAL_INDEXED);
    EXPECT_EQ(XLATEOBJ_iXlate(pxloTable, 1), 0xFFFFFFu);
    // The table has two entries, so index 7 is out of range and gives 0 instead of reading past
    // the end.
    EXPECT_EQ(XLATEOBJ_iXlate(pxloTable, 7), 0u);
    ULONG pal[4] = {};
    // The return value is the number of entries copied: four are asked for, the palette has two.
    EXPECT_EQ(XLATEOBJ_cGetPalette(pxloTable, XO_SRCPALETTE, 4, pal), 2u);
    EXPECT_EQ(pal[1], 0xFFFFFFu);

    XLATEOBJ *pxlo16 = zvplat::CreatePaletteXlateObj(hpal555, hpalBgr);
    ASSERT_NE(pxlo16, nullptr);
    // A bitfield source gets neither flag, so a caller cannot index a table or skip the
    // translation and has to convert each pixel.
    EXPECT_EQ(pxlo16->flXlate & (XO_TRIVIAL | XO_TABLE), 0u);
    EXPECT_EQ(XLATEOBJ_iXlate(pxlo16, 0x7FFF), 0xFFFFFFu);
    // Red is 31 of 31 here and must come out as 0xFF, not as 31 << 3 = 0xF8.
    EXPECT_EQ(XLATEOBJ_iXlate(pxlo16, 0x7C00), 0xFF0000u);
    EXPECT_EQ(XLATEOBJ_cGetPalette(pxlo16, XO_SRCBITFIELDS, 3, pal), 3u);
    EXPECT_EQ(pal[0], 0x7C00u);
    EXPECT_EQ(XLATEOBJ_cGetPalette(pxlo16, 9, 3, pal), 0u);

    XLATEOBJ *pxloSame = zvplat::CreatePaletteXlateObj(hpalBgr, hpalBgr);
    EXPECT_EQ(pxloSame->flXlate, (FLONG)XO_TRIVIAL);
    EXPECT_EQ(XLATEOBJ_iXlate(pxloSame, 0x123456), 0x123456u);

    zvplat::DeleteEngineXlate(pxloTable);
    zvplat::DeleteEngineXlate(pxlo16);
    zvplat::DeleteEngineXlate(pxloSame);
    EXPECT_TRUE(EngDeletePalette(hpalMono));
    EXPECT_TRUE(EngDeletePalette(hpalBgr));
    EXPECT_TRUE(EngDeletePalette(hpal555));
    // The handle died with the call above, so a second delete must report failure.
    EXPECT_FALSE(EngDeletePalette(hpal555));
}

TEST(EngXform, FloatMatrixAndPoints)
{
    // The matrix maps x to 2x + 10 and y to 3y + 20, so (5, -2) becomes (20, 14). XF_LTOFX gives
    // the result in sixteenths: x = 1 becomes 12, stored as 192.
    XFORMOBJ *pxo = zvplat::CreateXformObj(FLOATOBJ_XFORM{2, 0, 0, 3, 10, 20});
    FLOATOBJ_XFORM m;
    EXPECT_EQ(XFORMOBJ_iGetFloatObjXform(pxo, &m), (ULONG)GX_SCALE);
    EXPECT_EQ(m.eM22, 3.0f);
    POINTL in[2] = {{1, 1}, {5, -2}}, out[2];
    ASSERT_TRUE(XFORMOBJ_bApplyXform(pxo, XF_LTOL, 2, in, out));
    EXPECT_EQ(out[1].x, 20);
    EXPECT_EQ(out[1].y, 14);
    ASSERT_TRUE(XFORMOBJ_bApplyXform(pxo, XF_LTOFX, 1, in, out));
    EXPECT_EQ(out[0].x, 12 * 16);
    ASSERT_TRUE(XFORMOBJ_bApplyXform(pxo, XF_INV_LTOL, 1, &out[1], out));
    // Cleared first so that the error read below can only come from the call with the unknown
    // mode.
    SetLastError(0);
    EXPECT_FALSE(XFORMOBJ_bApplyXform(pxo, 7, 1, in, out));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CALL_NOT_IMPLEMENTED);
    zvplat::DeleteEngineXform(pxo);
}
