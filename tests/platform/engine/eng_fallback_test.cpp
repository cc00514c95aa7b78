// The engine's own drawing on real bitmaps (exact pixels), its punting to a
// device surface through DrvCopyBits, and the fill fallback when the driver
// refuses a fill.
#include <gtest/gtest.h>

#include "fake_device.h"

namespace {

class Bitmap32
{
  public:
    Bitmap32(LONG cx, LONG cy, ULONG fill) { h = MakeBitmap32(cx, cy, fill, &pso); }
    ~Bitmap32() { EngDeleteSurface(h); }
    ULONG At(LONG x, LONG y) const { return Pixel32(pso, x, y); }
    HSURF h = nullptr;
    SURFOBJ *pso = nullptr;
};

PATHOBJ *Polygon(std::initializer_list<POINTL> pts)
{
    PATHOBJ *ppo = EngCreatePath();
    auto it = pts.begin();
    PATHOBJ_bMoveTo(ppo, POINTFIX{it->x * 16, it->y * 16});
    for (++it; it != pts.end(); ++it) {
        POINTFIX p = {it->x * 16, it->y * 16};
        PATHOBJ_bPolyLineTo(ppo, &p, 1);
    }
    PATHOBJ_bCloseFigure(ppo);
    return ppo;
}

} // namespace

TEST(EngFallback, BitBltRop4Table)
{
    // Destination 0x00F0F0, source 0x0F0F0F, brush 0x3355AA.
    struct Case
    {
        ROP4 rop4;
        ULONG expected;
    } cases[] = {
        {0xCCCC, 0x0F0F0F},
        {0xF0F0, 0x3355AA},
        {0xAAAA, 0x00F0F0},
        {0xC0C0, 0x0F0F0F & 0x3355AA},
        {0xEEEE, 0x0F0F0F | 0x00F0F0},
        {0xEAEA, (0x0F0F0F & 0x3355AA) | 0x00F0F0},
        {0x5555, ~0x00F0F0u & 0xFFFFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.rop4));
        Bitmap32 dst(8, 8, 0x00F0F0), src(8, 8, 0x0F0F0F);
        BRUSHOBJ *pbo = zvplat::CreateSolidBrushObj(0x3355AA, dst.pso);
        RECTL r = {2, 2, 5, 5};
        POINTL ptl = {0, 0};
        ASSERT_TRUE(
            EngBitBlt(dst.pso, src.pso, NULL, NULL, NULL, &r, &ptl, NULL, pbo, NULL, c.rop4));
        EXPECT_EQ(dst.At(2, 2), c.expected);
        EXPECT_EQ(dst.At(4, 4), c.expected);
        EXPECT_EQ(dst.At(5, 5), 0x00F0F0u); // right and bottom edges are outside
        EXPECT_EQ(dst.At(1, 2), 0x00F0F0u);
        zvplat::DeleteEngineBrush(pbo);
    }
}

TEST(EngFallback, MaskedBitBltAndHatchIntoBitmaps)
{
    // 1-bpp mask with its left column set: foreground ROP3 (source) there,
    // background ROP3 (destination kept) elsewhere.
    HSURF hMask = EngCreateBitmap(SIZEL{8, 8}, 0, BMF_1BPP, BMF_TOPDOWN, NULL);
    SURFOBJ *psoMask = EngLockSurface(hMask);
    for (int y = 0; y < 8; y++)
        ((BYTE *)psoMask->pvScan0)[y * psoMask->lDelta] = 0x80;
    Bitmap32 dst(8, 8, 0xFFFFFF), src(8, 8, 0x112233);
    RECTL r = {0, 0, 4, 4};
    POINTL ptl = {0, 0};
    ASSERT_TRUE(
        EngBitBlt(dst.pso, src.pso, psoMask, NULL, NULL, &r, &ptl, &ptl, NULL, NULL, 0xAACC));
    EXPECT_EQ(dst.At(0, 1), 0x112233u);
    EXPECT_EQ(dst.At(1, 1), 0xFFFFFFu);
    // Without a mask a two-part ROP4 is refused.
    SetLastError(0);
    EXPECT_FALSE(EngBitBlt(dst.pso, src.pso, NULL, NULL, NULL, &r, &ptl, NULL, NULL, NULL, 0xAACC));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EngDeleteSurface(hMask);

    // A horizontal hatch painted with ROP4 0xF0F0 from origin (0, 0): row 3
    // is the line, the rest background.
    Bitmap32 hatch(8, 8, 0);
    BRUSHOBJ *pbo = zvplat::CreateHatchBrushObj(HS_HORIZONTAL, 0x0000FF, 0xFFFFFF, hatch.pso);
    RECTL all = {0, 0, 8, 8};
    POINTL org = {0, 0};
    ASSERT_TRUE(EngBitBlt(hatch.pso, NULL, NULL, NULL, NULL, &all, NULL, NULL, pbo, &org, 0xF0F0));
    EXPECT_EQ(hatch.At(5, 3), 0x0000FFu);
    EXPECT_EQ(hatch.At(5, 2), 0xFFFFFFu);
    zvplat::DeleteEngineBrush(pbo);
}

TEST(EngFallback, StretchMirrorsAndFormatsRoundTrip)
{
    // A 2x1 source (left red, right blue) stretched mirrored onto 4x1.
    Bitmap32 src(2, 1, 0), dst(4, 1, 0);
    ((ULONG *)src.pso->pvScan0)[0] = 0xFF0000;
    ((ULONG *)src.pso->pvScan0)[1] = 0x0000FF;
    RECTL rd = {4, 0, 0, 1}, rs = {0, 0, 2, 1};
    ASSERT_TRUE(EngStretchBlt(dst.pso, src.pso, NULL, NULL, NULL, NULL, NULL, &rd, &rs, NULL,
                              COLORONCOLOR));
    EXPECT_EQ(dst.At(0, 0), 0x0000FFu);
    EXPECT_EQ(dst.At(1, 0), 0x0000FFu);
    EXPECT_EQ(dst.At(3, 0), 0xFF0000u);
    SetLastError(0);
    EXPECT_FALSE(EngStretchBlt(dst.pso, src.pso, NULL, NULL, NULL, NULL, NULL, &rd, &rs, NULL, 9));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CALL_NOT_IMPLEMENTED);

    // Copies between formats keep raw values (a bottom-up 24-bpp bitmap and
    // a 4-bpp one with odd pixels).
    HSURF h24 = EngCreateBitmap(SIZEL{3, 2}, 0, BMF_24BPP, 0, NULL);
    SURFOBJ *pso24 = EngLockSurface(h24);
    ASSERT_LT(pso24->lDelta, 0);
    EXPECT_EQ(pso24->lDelta, -12);
    RECTL one = {1, 1, 2, 2};
    ASSERT_TRUE(EngEraseSurface(pso24, &one, 0xABCDEF));
    EXPECT_EQ(((BYTE *)pso24->pvBits)[3], 0xEF); // bottom row first in memory, blue byte first
    HSURF h4 = EngCreateBitmap(SIZEL{3, 2}, 0, BMF_4BPP, BMF_TOPDOWN, NULL);
    SURFOBJ *pso4 = EngLockSurface(h4);
    ASSERT_TRUE(EngEraseSurface(pso4, &one, 0x7));
    EXPECT_EQ(((BYTE *)pso4->pvScan0)[pso4->lDelta], 0x07);
    EngDeleteSurface(h24);
    EngDeleteSurface(h4);
}

TEST(EngFallback, CreateBitmapArgumentsTable)
{
    BYTE rle[4] = {0, 1, 0, 1};
    struct Case
    {
        const char *name;
        LONG cx, cy, lWidth;
        ULONG iFormat;
        FLONG fl;
        void *pv;
        bool ok;
        DWORD err;
    } cases[] = {
        {"rows rounded to 4", 3, 3, 0, BMF_1BPP, 0, nullptr, true, 0},
        {"row too short", 10, 2, 2, BMF_8BPP, 0, nullptr, false, ERROR_INVALID_PARAMETER},
        {"unknown format", 4, 4, 0, 99, 0, nullptr, false, ERROR_INVALID_PARAMETER},
        {"empty", 0, 4, 0, BMF_8BPP, 0, nullptr, false, ERROR_INVALID_PARAMETER},
        {"unknown flag", 4, 4, 0, BMF_8BPP, 0x100, nullptr, false, ERROR_CALL_NOT_IMPLEMENTED},
        {"RLE with its bits", 2, 2, 4, BMF_8RLE, 0, rle, true, 0},
        {"RLE without bits", 2, 2, 4, BMF_4RLE, 0, nullptr, false, ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        HSURF h = EngCreateBitmap(SIZEL{c.cx, c.cy}, c.lWidth, c.iFormat, c.fl, c.pv);
        EXPECT_EQ(h != nullptr, c.ok);
        if (!c.ok) {
            EXPECT_EQ(GetLastError(), c.err);
        }
        if (h) {
            SURFOBJ *pso = EngLockSurface(h);
            EXPECT_EQ(pso->iType, STYPE_BITMAP);
            if (c.iFormat == BMF_1BPP) {
                EXPECT_EQ(pso->cjBits, 12u);
            }
            // Drawing on encoded bits is not offered.
            RECTL r = {0, 0, 1, 1};
            if (c.iFormat == BMF_8RLE) {
                EXPECT_FALSE(EngEraseSurface(pso, &r, 0));
                EXPECT_EQ(GetLastError(), (DWORD)ERROR_CALL_NOT_IMPLEMENTED);
            }
            EXPECT_TRUE(EngDeleteSurface(h));
        }
    }
}

TEST(EngFallback, FillModesAndStrokesOnABitmap)
{
    // A five-point star: its middle is inside under winding, outside under alternate.
    for (FLONG mode : {FP_ALTERNATEMODE, FP_WINDINGMODE}) {
        SCOPED_TRACE(mode);
        Bitmap32 bmp(100, 100, 0xFFFFFF);
        BRUSHOBJ *pbo = zvplat::CreateSolidBrushObj(0x000000, bmp.pso);
        PATHOBJ *ppo = Polygon({{50, 5}, {80, 95}, {5, 35}, {95, 35}, {20, 95}});
        ASSERT_TRUE(EngFillPath(bmp.pso, ppo, NULL, pbo, NULL, 0x0D0D, mode));
        EXPECT_EQ(bmp.At(50, 55), mode == FP_WINDINGMODE ? 0u : 0xFFFFFFu);
        EXPECT_EQ(bmp.At(50, 20), 0u); // a point of the star
        EXPECT_EQ(bmp.At(2, 2), 0xFFFFFFu);
        EngDeletePath(ppo);
        zvplat::DeleteEngineBrush(pbo);
    }
    // A cosmetic line lights the pixels it names; a wide geometric one its width.
    Bitmap32 bmp(40, 40, 0xFFFFFF);
    BRUSHOBJ *pbo = zvplat::CreateSolidBrushObj(0xFF0000, bmp.pso);
    ASSERT_TRUE(EngLineTo(bmp.pso, NULL, pbo, 5, 10, 30, 10, NULL, 0x0D0D));
    EXPECT_EQ(bmp.At(5, 10), 0xFF0000u);
    EXPECT_EQ(bmp.At(29, 10), 0xFF0000u);
    EXPECT_EQ(bmp.At(15, 9), 0xFFFFFFu);
    EXPECT_EQ(bmp.At(15, 11), 0xFFFFFFu);
    PATHOBJ *ppo = EngCreatePath();
    POINTFIX end = {30 * 16, 25 * 16};
    PATHOBJ_bMoveTo(ppo, POINTFIX{10 * 16, 25 * 16});
    PATHOBJ_bPolyLineTo(ppo, &end, 1);
    LINEATTRS la = {};
    la.fl = LA_GEOMETRIC;
    la.iEndCap = ENDCAP_BUTT;
    la.elWidth.e = 7;
    ASSERT_TRUE(EngStrokePath(bmp.pso, ppo, NULL, NULL, pbo, NULL, &la, 0x0D0D));
    EXPECT_EQ(bmp.At(20, 22), 0xFF0000u);
    EXPECT_EQ(bmp.At(20, 28), 0xFF0000u);
    EXPECT_EQ(bmp.At(20, 30), 0xFFFFFFu);
    EXPECT_EQ(bmp.At(8, 25), 0xFFFFFFu); // flat end
    // An XOR mix over the red stroke clears it to black; outside it leaves white.
    ASSERT_TRUE(EngStrokePath(bmp.pso, ppo, NULL, NULL, pbo, NULL, &la, 0x0707));
    EXPECT_EQ(bmp.At(20, 25), 0u);
    EXPECT_EQ(bmp.At(20, 35), 0xFFFFFFu);
    EngDeletePath(ppo);
    zvplat::DeleteEngineBrush(pbo);
}

TEST(EngFallback, DrawingOnADeviceSurfaceGoesThroughDrvCopyBits)
{
    FakeDevice dev(0); // hooks nothing: the engine draws
    BRUSHOBJ *pbo = zvplat::CreateSolidBrushObj(0x00FF00, dev.pso);
    CLIPOBJ *pco = zvplat::CreateRegionClipObj({{10, 10, 20, 20}});
    RECTL r = {0, 0, 30, 30};
    ASSERT_TRUE(
        zvplat::EngineBitBlt(dev.pso, NULL, NULL, pco, NULL, &r, NULL, NULL, pbo, NULL, 0xF0F0));
    ASSERT_EQ(FakeDevice::calls.size(), 2u);
    EXPECT_EQ(FakeDevice::calls[0], "CopyBits from-device 0,0,10,10");
    EXPECT_EQ(FakeDevice::calls[1], "CopyBits to-device 10,10,20,20");
    EXPECT_EQ(Pixel32(dev.psoBacking, 10, 10), 0x00FF00u);
    EXPECT_EQ(Pixel32(dev.psoBacking, 19, 19), 0x00FF00u);
    EXPECT_EQ(Pixel32(dev.psoBacking, 20, 20), 0xFFFFFFu);
    EXPECT_EQ(Pixel32(dev.psoBacking, 5, 5), 0xFFFFFFu);
    zvplat::DeleteEngineClip(pco);
    zvplat::DeleteEngineBrush(pbo);
}

// A refused fill reaches the driver as the graphics engine sends it: one
// DrvBitBlt over the fill's bounds with the fill's region as the clip, never
// one call per span.
TEST(EngFallback, ARefusedFillIsOneBitBltClippedToItsRegion)
{
    FakeDevice dev(HOOK_BITBLT | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_STROKEPATH |
                   HOOK_COPYBITS);
    FakeDevice::bFillPathResult = FALSE;
    BRUSHOBJ *pbo = zvplat::CreateSolidBrushObj(0x0000FF, dev.pso);
    BRUSHOBJ *pboPen = zvplat::CreateSolidBrushObj(0, dev.pso);
    // An L shape: a region of two rectangles.
    PATHOBJ *ppo = Polygon({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}});
    ASSERT_TRUE(zvplat::EngineFillPath(dev.pso, ppo, NULL, pbo, NULL, 0x0D0D, FP_WINDINGMODE));
    std::vector<std::string> expected = {"FillPath 2", "BitBlt F0F0 0,0,10,10 complex"};
    EXPECT_EQ(FakeDevice::calls, expected);
    ASSERT_EQ(FakeDevice::blitClipRects.size(), 2u);
    EXPECT_EQ(fake::Rect(&FakeDevice::blitClipRects[0]), "0,0,10,4");
    EXPECT_EQ(fake::Rect(&FakeDevice::blitClipRects[1]), "0,4,4,10");
    EXPECT_EQ(Pixel32(dev.psoBacking, 3, 9), 0x0000FFu);
    EXPECT_EQ(Pixel32(dev.psoBacking, 5, 5), 0xFFFFFFu);

    // Stroke and fill: the fill as one blit, then the outline as a stroke.
    FakeDevice::calls.clear();
    ASSERT_TRUE(zvplat::EngineStrokeAndFillPath(dev.pso, ppo, NULL, NULL, pboPen, NULL, pbo, NULL,
                                                0x0D0D, FP_ALTERNATEMODE));
    expected = {"StrokeAndFillPath", "BitBlt F0F0 0,0,10,10 complex", "StrokePath"};
    EXPECT_EQ(FakeDevice::calls, expected);

    // Under a caller's clip the region is the covered part of the clip: a
    // rectangle clip that leaves one rectangle gives a rectangle clip.
    FakeDevice::calls.clear();
    CLIPOBJ *pco = zvplat::CreateRegionClipObj({RECTL{0, 5, 3, 9}, RECTL{6, 0, 9, 3}});
    ASSERT_TRUE(zvplat::EngineFillPath(dev.pso, ppo, pco, pbo, NULL, 0x0D0D, FP_ALTERNATEMODE));
    expected = {"FillPath 1", "BitBlt F0F0 0,0,9,9 complex"};
    EXPECT_EQ(FakeDevice::calls, expected);
    ASSERT_EQ(FakeDevice::blitClipRects.size(), 2u);
    EXPECT_EQ(fake::Rect(&FakeDevice::blitClipRects[0]), "6,0,9,3");
    EXPECT_EQ(fake::Rect(&FakeDevice::blitClipRects[1]), "0,5,3,9");
    zvplat::DeleteEngineClip(pco);
    FakeDevice::calls.clear();
    pco = zvplat::CreateRegionClipObj({RECTL{1, 1, 3, 3}});
    ASSERT_TRUE(zvplat::EngineFillPath(dev.pso, ppo, pco, pbo, NULL, 0x0D0D, FP_ALTERNATEMODE));
    expected = {"FillPath 1", "BitBlt F0F0 1,1,3,3 clipped"};
    EXPECT_EQ(FakeDevice::calls, expected);
    zvplat::DeleteEngineClip(pco);

    // A fill the driver takes is not drawn again.
    FakeDevice::bFillPathResult = TRUE;
    FakeDevice::calls.clear();
    ASSERT_TRUE(zvplat::EngineFillPath(dev.pso, ppo, NULL, pbo, NULL, 0x0D0D, FP_ALTERNATEMODE));
    EXPECT_EQ(FakeDevice::calls, std::vector<std::string>{"FillPath 1"});
    EngDeletePath(ppo);
    zvplat::DeleteEngineBrush(pbo);
    zvplat::DeleteEngineBrush(pboPen);
}

// A refused fill larger than the engine rasterises in one piece (a page at a
// high resolution) is still drawn, not dropped.
TEST(EngFallback, ARefusedFillOfAWholeLargePageIsDrawn)
{
    const LONG cx = 12000, cy = 6000; // 72 million pixels
    FakeDevice dev(HOOK_BITBLT | HOOK_FILLPATH, cx, cy);
    FakeDevice::bFillPathResult = FALSE;
    FakeDevice::bPaintBlits = false;
    BRUSHOBJ *pbo = zvplat::CreateSolidBrushObj(0, dev.pso);
    PATHOBJ *ppo = Polygon({{0, 0}, {cx, 0}, {cx, cy}, {0, cy}});
    ASSERT_TRUE(zvplat::EngineFillPath(dev.pso, ppo, NULL, pbo, NULL, 0x0D0D, FP_ALTERNATEMODE));
    std::vector<std::string> expected = {"FillPath 1", "BitBlt F0F0 0,0,12000,6000 clipped"};
    EXPECT_EQ(FakeDevice::calls, expected);
    EngDeletePath(ppo);
    zvplat::DeleteEngineBrush(pbo);
}

// HALFTONE onto the device: one write of a 1-bpp dithered picture, no read-back;
// black stays black, white white, mid grey becomes half the dots.
TEST(EngFallback, HalftoneOntoTheDeviceDeliversOneBitPerPixel)
{
    FakeDevice dev(HOOK_COPYBITS);
    Bitmap32 src(24, 8, 0xFFFFFF);
    RECTL black = {0, 0, 8, 8}, grey = {8, 0, 16, 8};
    EngEraseSurface(src.pso, &black, 0x000000);
    EngEraseSurface(src.pso, &grey, 0x808080);
    RECTL rd = {0, 0, 24, 8}, rs = {0, 0, 24, 8};
    ASSERT_TRUE(
        EngStretchBlt(dev.pso, src.pso, NULL, NULL, NULL, NULL, NULL, &rd, &rs, NULL, HALFTONE));
    EXPECT_EQ(FakeDevice::calls, std::vector<std::string>{"CopyBits to-device 0,0,24,8"});
    int cWhite = 0;
    for (LONG y = 0; y < 8; y++)
        for (LONG x = 0; x < 8; x++) {
            EXPECT_EQ(Pixel32(dev.psoBacking, x, y), 0u);
            EXPECT_EQ(Pixel32(dev.psoBacking, 16 + x, y), 0xFFFFFFu);
            cWhite += Pixel32(dev.psoBacking, 8 + x, y) == 0xFFFFFF;
        }
    EXPECT_EQ(cWhite, 32);
}

TEST(EngSurface, AssociationAndHandles)
{
    FakeDevice dev(0);
    HSURF h = EngCreateDeviceSurface(NULL, SIZEL{10, 10}, BMF_24BPP);
    ASSERT_NE(h, nullptr);
    struct Case
    {
        const char *name;
        HDEV hdev;
        FLONG flHooks;
        BOOL bOk;
        DWORD err;
    } cases[] = {
        {"known device", dev.hdev, HOOK_BITBLT | HOOK_COPYBITS, TRUE, 0},
        {"unknown hook bit", dev.hdev, 0x00040000, FALSE, ERROR_CALL_NOT_IMPLEMENTED},
        {"device without a driver", reinterpret_cast<HDEV>(&dev), HOOK_BITBLT, FALSE,
         ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_EQ(EngAssociateSurface(h, c.hdev, c.flHooks), c.bOk);
        if (!c.bOk) {
            EXPECT_EQ(GetLastError(), c.err);
        }
    }
    SURFOBJ *pso = EngLockSurface(h);
    ASSERT_NE(pso, nullptr);
    EXPECT_EQ(pso->iType, STYPE_DEVICE);
    EXPECT_EQ(pso->hdev, dev.hdev);
    EXPECT_EQ(pso->dhpdev, reinterpret_cast<DHPDEV>(&dev));
    EXPECT_EQ(zvplat::SurfaceHooks(pso), (FLONG)(HOOK_BITBLT | HOOK_COPYBITS));
    EXPECT_TRUE(EngDeleteSurface(h));
    EXPECT_EQ(EngLockSurface(h), nullptr);
    EXPECT_FALSE(EngDeleteSurface(h));
}

// Encoded bitmaps are sources only: decoded when read, bottom row first; data
// that ends before the bitmap does is refused.
TEST(EngSurface, RleSourcesAreDecoded)
{
    struct Case
    {
        const char *name;
        ULONG iFormat;
        std::vector<BYTE> bits;
        bool ok;
        BYTE top[2], bottom[2];
    } cases[] = {
        {"8-bit runs and an absolute run",
         BMF_8RLE,
         {2, 5, 0, 0, 0, 3, 7, 8, 9, 0, 0, 1},
         true,
         {7, 8},
         {5, 5}},
        {"4-bit runs alternate nibbles",
         BMF_4RLE,
         {2, 0x12, 0, 0, 1, 0x30, 0, 1},
         true,
         {3, 0},
         {1, 2}},
        {"delta skips pixels", BMF_8RLE, {1, 4, 0, 2, 0, 1, 1, 6, 0, 1}, true, {0, 6}, {4, 0}},
        {"truncated", BMF_8RLE, {2, 5, 0, 0, 0, 3, 7}, false, {}, {}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        HSURF hRle = EngCreateBitmap(SIZEL{2, 2}, (LONG)c.bits.size(), c.iFormat, 0, c.bits.data());
        ASSERT_NE(hRle, nullptr);
        HSURF hOut = EngCreateBitmap(SIZEL{2, 2}, 0, BMF_8BPP, BMF_TOPDOWN, NULL);
        SURFOBJ *psoOut = EngLockSurface(hOut);
        RECTL r = {0, 0, 2, 2};
        POINTL ptl = {0, 0};
        SetLastError(0);
        EXPECT_EQ(EngCopyBits(psoOut, EngLockSurface(hRle), NULL, NULL, &r, &ptl), (BOOL)c.ok);
        if (c.ok) {
            const BYTE *pb = (const BYTE *)psoOut->pvScan0;
            EXPECT_EQ(pb[0], c.top[0]);
            EXPECT_EQ(pb[1], c.top[1]);
            EXPECT_EQ(pb[psoOut->lDelta], c.bottom[0]);
            EXPECT_EQ(pb[psoOut->lDelta + 1], c.bottom[1]);
        } else {
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);
        }
        EngDeleteSurface(hOut);
        EngDeleteSurface(hRle);
    }
}

// A stroke the engine draws on the device writes back only its own pixels:
// the rest of its box keeps what the device had, though the read-back said white.
TEST(EngFallback, AnEngineStrokeOnTheDeviceWritesOnlyItsPixels)
{
    FakeDevice dev(HOOK_COPYBITS);
    FakeDevice::bReadBackWhite = true;
    RECTL rcl = {0, 0, 64, 64};
    EngEraseSurface(dev.psoBacking, &rcl, 0x00FF00); // what the device "printed" before
    BRUSHOBJ *pbo = zvplat::CreateSolidBrushObj(0xFF0000, dev.pso);
    ASSERT_TRUE(zvplat::EngineLineTo(dev.pso, NULL, pbo, 10, 10, 40, 40, NULL, 0x0D0D));
    EXPECT_EQ(Pixel32(dev.psoBacking, 20, 20), 0xFF0000u);
    EXPECT_EQ(Pixel32(dev.psoBacking, 30, 12), 0x00FF00u);
    ASSERT_EQ(FakeDevice::calls.size(), 2u);
    EXPECT_EQ(FakeDevice::calls[0].rfind("CopyBits from-device", 0), 0u);
    EXPECT_EQ(FakeDevice::calls[1].rfind("CopyBits to-device", 0), 0u);
    zvplat::DeleteEngineBrush(pbo);
}

TEST(EngFallback, StretchWithARopCombinesSourceBrushAndTarget)
{
    // A 1x1 source stretched onto 2x2, combined with the target by its ROP.
    Bitmap32 src(1, 1, 0x00FF00), dst(2, 2, 0x0000FF);
    RECTL rd = {0, 0, 2, 2}, rs = {0, 0, 1, 1};
    ASSERT_TRUE(EngStretchBltROP(dst.pso, src.pso, NULL, NULL, NULL, NULL, NULL, &rd, &rs, NULL,
                                 COLORONCOLOR, NULL,
                                 0xEEEE)); // source OR destination
    EXPECT_EQ(dst.At(0, 0), 0x00FFFFu);
    EXPECT_EQ(dst.At(1, 1), 0x00FFFFu);
    ASSERT_TRUE(EngStretchBltROP(dst.pso, src.pso, NULL, NULL, NULL, NULL, NULL, &rd, &rs, NULL,
                                 COLORONCOLOR, NULL,
                                 0x6666)); // source XOR destination
    EXPECT_EQ(dst.At(1, 0), 0x0000FFu);
}
