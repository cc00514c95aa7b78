// The engine's own block transfers: EngBitBlt with any ROP4, EngCopyBits,
// EngStretchBlt (nearest pixel, mirroring) and EngEraseSurface, on bitmaps,
// and on device surfaces through the driver's DrvCopyBits.
#include <algorithm>
#include <functional>

#include "engine/eng_objects.h"
#include "zvplat/engine_objects.h"
#include "base/entry.h"

using namespace zvplat::eng;

namespace {

// Equals 67,108,864 pixels. The limit is tested against the bounding box of the area to draw, and
// an area of exactly this size still passes.
constexpr uint64_t kMaxPixels = 64u << 20; // the largest area one call composes

// One job lives on the stack for one call and owns none of the surfaces. The entry point must
// complete it before RunBlt reads it: SetupRop fills the two ROP bytes and the paint, and the
// caller sets rclSrcArea, map and the mask shift.
struct BltJob
{
    // The surfaces, clip and colour translation of a call, and its target
    // rectangle in order.
    BltJob(SURFOBJ *psoT, SURFOBJ *psoS, SURFOBJ *psoM, CLIPOBJ *pcoIn, XLATEOBJ *pxloIn,
           const RECTL &rcl)
        : psoTrg(psoT), psoSrc(psoS), psoMask(psoM), pco(pcoIn), pxlo(pxloIn),
          rclTrg(Normalized(rcl))
    {}
    SURFOBJ *psoTrg = nullptr;
    SURFOBJ *psoSrc = nullptr;
    SURFOBJ *psoMask = nullptr;
    CLIPOBJ *pco = nullptr;
    XLATEOBJ *pxlo = nullptr;
    RECTL rclTrg = {};
    // Must be in order. RunBlt clips it to the source surface and copies only that part, so a map
    // result outside it leaves the target pixel alone.
    RECTL rclSrcArea = {}; // source pixels the mapping may reach
    BrushPaint paint;
    // True when either ROP byte uses the pattern. When false, paint is not read and the pattern
    // operand is 0.
    bool bPattern = false;
    BYTE rop3Fore = 0xCC; // mask bit 1, or no mask
    BYTE rop3Back = 0xCC; // mask bit 0
    POINTL ptlMaskShift =
        {}; // mask coordinate = source coordinate + shift (or target - rclTrg.topleft)
    // When true the mask is looked up at the mapped source pixel, so it stretches and mirrors with
    // the picture, and map runs even for a ROP that uses no source.
    bool bMaskFollowsSource = false;
    // Target pixel -> source pixel.
    std::function<void(LONG, LONG, LONG &, LONG &)> map;
};

// Needs an ordered rectangle, because a negative side would turn into a huge unsigned number. The
// product is formed in 64 bits, where two large sides fit.
uint64_t Area(const RECTL &r)
{
    return uint64_t(r.right - r.left) * uint64_t(r.bottom - r.top);
}

// Clips first, then copies the source, checks the mask, and only then opens the target and
// combines pixel by pixel. An empty target or clip counts as success, while a failure sets the
// last error and returns FALSE before any target pixel is composed.
BOOL RunBlt(BltJob &job)
{
    RECTL rclVisible;
    if (!Intersect(job.rclTrg, SurfaceRect(job.psoTrg), rclVisible))
        return TRUE;
    std::vector<RECTL> rects = VisibleRects(job.pco, rclVisible);
    if (rects.empty())
        return TRUE;
    // The target is opened once over this box, so the size limit applies to the box and not to the
    // sum of the rectangles. Two single pixels in opposite corners of a 10000 x 10000 surface span
    // 100,000,000 pixels and are refused.
    RECTL bounds = BoundsOf(rects);
    if (Area(bounds) > kMaxPixels) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }

    // The source is copied first: it may be the target, or a device surface.
    bool bSource = RopUsesSource(job.rop3Fore) || RopUsesSource(job.rop3Back);
    // Holds values already translated to the target's format, so the ROP below combines like with
    // like and each source pixel is translated once, however often a stretch samples it.
    std::vector<ULONG> srcPixels;
    RECTL srcArea = {};
    if (bSource) {
        // A source rectangle wholly off its surface draws nothing and still succeeds.
        if (!Intersect(job.rclSrcArea, SurfaceRect(job.psoSrc), srcArea))
            return TRUE;
        if (Area(srcArea) > kMaxPixels) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        // Scoped to this block, so the source is finished with before the target is opened, even
        // if both are the same surface.
        Target src;
        if (!src.Open(job.psoSrc, srcArea, false))
            return FALSE;
        Bits &sb = src.Pixels();
        srcPixels.resize(size_t(Area(srcArea)));
        size_t i = 0;
        bool bXlate = job.pxlo != NULL && !(job.pxlo->flXlate & XO_TRIVIAL);
        for (LONG y = srcArea.top; y < srcArea.bottom; y++)
            for (LONG x = srcArea.left; x < srcArea.right; x++) {
                ULONG v = sb.Get(x, y);
                // Stored row by row from the top left of srcArea. The lookup in the drawing loop
                // relies on this layout.
                srcPixels[i++] = bXlate ? XLATEOBJ_iXlate(job.pxlo, v) : v;
            }
    }
    Bits maskBits;
    // The mask is read in place and not copied like the source, so it has to be a surface that
    // BitsOf accepts.
    if (job.psoMask != NULL && !BitsOf(job.psoMask, maskBits))
        return FALSE;
    // The mask value picks one of two ROPs, so only one bit per pixel makes sense. The test comes
    // before the target is opened, which leaves the target untouched on failure.
    if (job.psoMask != NULL && maskBits.bpp != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    Target trg;
    if (!trg.Open(job.psoTrg, bounds))
        return FALSE;
    Bits &tb = trg.Pixels();
    // A ROP works on whole ULONGs and can set bits above the pixel's depth. Inverting 0x0F gives
    // 0xFFFFFFF0, which a value mask of 0xFF cuts back to 0xF0.
    ULONG vmask = tb.ValueMask();
    LONG srcCx = srcArea.right - srcArea.left;
    for (const RECTL &r : rects)
        for (LONG y = r.top; y < r.bottom; y++)
            for (LONG x = r.left; x < r.right; x++) {
                LONG sx = x, sy = y;
                ULONG s = 0;
                if (bSource || job.bMaskFollowsSource)
                    job.map(x, y, sx, sy);
                if (bSource) {
                    // The target pixel keeps its value when its source pixel was clipped away,
                    // whichever ROP the mask would have chosen for it.
                    if (sx < srcArea.left || sy < srcArea.top || sx >= srcArea.right ||
                        sy >= srcArea.bottom)
                        continue;
                    // With srcArea starting at (10, 20) and 30 wide, source pixel (12, 21) is at 1
                    // * 30 + 2 = 32.
                    s = srcPixels[size_t(sy - srcArea.top) * size_t(srcCx) +
                                  size_t(sx - srcArea.left)];
                }
                BYTE rop3 = job.rop3Fore;
                if (job.psoMask != NULL) {
                    // The shift was computed for one of the two coordinate systems, source or
                    // target, so it must be paired with the same one here.
                    LONG mx = (job.bMaskFollowsSource ? sx : x) + job.ptlMaskShift.x;
                    LONG my = (job.bMaskFollowsSource ? sy : y) + job.ptlMaskShift.y;
                    // A point outside the mask bitmap counts as bit 0 and takes the background
                    // ROP. Contains has to come first to keep Get within the bitmap.
                    bool bSet = maskBits.Contains(mx, my) && maskBits.Get(mx, my);
                    rop3 = bSet ? job.rop3Fore : job.rop3Back;
                }
                // At reports through this whether the pixel is foreground. The transfer has no use
                // for the answer, so it is reset for each pixel and dropped.
                bool bFore = true;
                ULONG p = job.bPattern ? job.paint.At(x, y, bFore) : 0;
                ULONG d = tb.Get(x, y);
                tb.Set(x, y, Rop3(rop3, p, s, d) & vmask);
            }
    return trg.Commit(job.pco) ? TRUE : FALSE;
}

// Splits the ROP4 and resolves the brush. job.psoMask must already be set, since it decides
// whether two different halves are allowed. For 0xAACC the foreground is 0xCC (copy the source)
// and the background is 0xAA (keep the target).
bool SetupRop(BltJob &job, ROP4 rop4, SURFOBJ *psoSrc, bool bHaveSrcPoint, BRUSHOBJ *pbo,
              POINTL *pptlBrush)
{
    job.rop3Fore = (BYTE)(rop4 & 0xFF);
    job.rop3Back = (BYTE)((rop4 >> 8) & 0xFF);
    if (job.psoMask == NULL && job.rop3Fore != job.rop3Back) {
        SetLastError(ERROR_INVALID_PARAMETER); // a two-part ROP4 needs a mask
        return false;
    }
    if (rop4 > 0xFFFF) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    bool bSource = RopUsesSource(job.rop3Fore) || RopUsesSource(job.rop3Back);
    // Either half using the source is enough to require it, because the mask picks the half only
    // pixel by pixel, during the drawing.
    if (bSource && (psoSrc == NULL || !bHaveSrcPoint)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    job.bPattern = RopUsesPattern(job.rop3Fore) || RopUsesPattern(job.rop3Back);
    // The brush is looked at only when a half needs it, so a plain copy may pass NULL.
    // BrushPaintOf sets the last error itself.
    if (job.bPattern && !BrushPaintOf(pbo, pptlBrush, job.paint))
        return false;
    return true;
}

// Threshold matrix of the ordered dither: 64 levels over an 8x8 cell.
const BYTE s_abBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

// HALFTONE onto a device surface: the stretched picture is dithered into a
// 1-bpp bitmap (the device's halftone format) and handed to the driver's
// DrvCopyBits with a {black, white} translation. Nothing is read back.
BOOL HalftoneToDevice(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                      POINTL *pptlHTOrg, const RECTL &d, const RECTL &s)
{
    // The ordered copies serve the arithmetic. The raw d and s are still needed below, since the
    // signs of their extents decide the mirroring.
    RECTL nd = Normalized(d), ns = Normalized(s), visible;
    if (!Intersect(nd, SurfaceRect(psoDest), visible))
        return TRUE;
    std::vector<RECTL> rects = VisibleRects(pco, visible);
    if (rects.empty())
        return TRUE;
    // The work bitmap covers the bounding box of the visible rectangles. Gaps between them are
    // left to the driver, which gets the same clip.
    RECTL area = rects.front();
    for (const RECTL &r : rects) {
        area.left = std::min(area.left, r.left), area.top = std::min(area.top, r.top);
        area.right = std::max(area.right, r.right), area.bottom = std::max(area.bottom, r.bottom);
    }
    RECTL srcArea;
    // The area is tested first, and srcArea is valid only once Intersect has run. Unlike in
    // RunBlt, a source rectangle wholly off its surface is an error here.
    if (Area(area) > kMaxPixels || !Intersect(ns, SurfaceRect(psoSrc), srcArea)) {
        SetLastError(Area(area) > kMaxPixels ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Looked up before anything is created, so a driver without this entry needs no cleanup.
    auto pfnCopy = reinterpret_cast<PFN_DrvCopyBits>(DriverEntryFor(psoDest, INDEX_DrvCopyBits));
    if (pfnCopy == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Target src;
    if (!src.Open(psoSrc, srcArea, false))
        return FALSE;
    SIZEL sizl = {area.right - area.left, area.bottom - area.top};
    HSURF hsurf = EngCreateBitmap(sizl, 0, BMF_1BPP, BMF_TOPDOWN, NULL);
    SURFOBJ *psoWork = hsurf ? EngLockSurface(hsurf) : NULL;
    // Index 0 is black and index 1 white, matching the bits set by the dither loop.
    XLATEOBJ *pxloMono = zvplat::CreateTableXlateObj({0x000000, 0xFFFFFF}, PAL_INDEXED, PAL_BGR);
    BOOL bOk = FALSE;
    if (psoWork != NULL && pxloMono != nullptr) {
        Bits wb;
        BitsOf(psoWork, wb);
        // Lets the loop write with target coordinates: pixel (area.left, area.top) lands at (0, 0)
        // of the bitmap.
        wb.origin = POINTL{area.left, area.top};
        LONG dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left,
             sh = s.bottom - s.top;
        // Only rectangles running opposite ways mirror; two reversed ones cancel out. A target
        // from 100 to 0 against a source from 0 to 50 is mirrored in x.
        bool bMirrorX = (dw < 0) != (sw < 0), bMirrorY = (dh < 0) != (sh < 0);
        LONG adw = nd.right - nd.left, adh = nd.bottom - nd.top, asw = ns.right - ns.left,
             ash = ns.bottom - ns.top;
        POINTL org = pptlHTOrg ? *pptlHTOrg : POINTL{0, 0};
        bool bXlate = pxlo != NULL && !(pxlo->flXlate & XO_TRIVIAL);
        for (LONG y = area.top; y < area.bottom; y++)
            for (LONG x = area.left; x < area.right; x++) {
                // 64 bits wide, since the products with the source size below can exceed 32 bits.
                int64_t ix = x - nd.left, iy = y - nd.top;
                if (bMirrorX)
                    ix = adw - 1 - ix;
                if (bMirrorY)
                    iy = adh - 1 - iy;
                // Samples at the centre of the target pixel, in whole numbers. Going from 2 source
                // pixels to 4, offsets 0 to 3 give 2/8, 6/8, 10/8 and 14/8, so 0, 0, 1, 1. As 2 *
                // ix + 1 is less than 2 * adw, the result stays below asw.
                LONG sx = ns.left + (LONG)((2 * ix + 1) * asw / (2 * (int64_t)adw));
                LONG sy = ns.top + (LONG)((2 * iy + 1) * ash / (2 * (int64_t)adh));
                // Sampled points off the source surface are drawn white.
                ULONG v = 0xFFFFFF;
                if (src.Pixels().Contains(sx, sy)) {
                    v = src.Pixels().Get(sx, sy);
                    if (bXlate)
                        v = XLATEOBJ_iXlate(pxlo, v);
                }
                // Device colour form: blue low, red high.
                ULONG lum = ((v >> 16 & 0xFF) * 30 + (v >> 8 & 0xFF) * 59 + (v & 0xFF) * 11) / 100;
                // Levels run from 2 to 254, so brightness 0 gives solid black and 255 solid white;
                // 128 beats the 32 levels up to 126 and sets half the cell. The double remainder
                // keeps the index within 0 to 7 left of or above the origin: -3 becomes 5.
                ULONG level =
                    s_abBayer[((y - org.y) % 8 + 8) % 8][((x - org.x) % 8 + 8) % 8] * 4 + 2;
                wb.Set(x, y, lum > level ? 1 : 0);
            }
        // The bitmap holds just this area, so its own (0, 0) goes to the area's top left corner.
        RECTL rclDst = area;
        POINTL ptlSrc = {0, 0};
        bOk = pfnCopy(psoDest, psoWork, pco, pxloMono, &rclDst, &ptlSrc);
    }
    if (pxloMono)
        zvplat::DeleteEngineXlate(pxloMono);
    if (hsurf)
        EngDeleteSurface(hsurf);
    return bOk;
}

} // namespace

ZVAPI BOOL APIENTRY EngBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                              XLATEOBJ *pxlo, RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask,
                              BRUSHOBJ *pbo, POINTL *pptlBrush, ROP4 rop4) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (psoTrg == NULL || prclTrg == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        BltJob job(psoTrg, psoSrc, psoMask, pco, pxlo, *prclTrg);
        if (!SetupRop(job, rop4, psoSrc, pptlSrc != NULL, pbo, pptlBrush))
            return FALSE;
        // A missing source point gets here only if neither ROP half uses the source, as SetupRop
        // refuses the other case. The zeros are then harmless filler.
        POINTL ptlSrc = pptlSrc ? *pptlSrc : POINTL{0, 0};
        LONG dx = ptlSrc.x - job.rclTrg.left, dy = ptlSrc.y - job.rclTrg.top;
        // For a target of (100, 50)-(110, 60) and a source point of (5, 5), dx is -95 and dy is
        // -45, which gives the source area (5, 5)-(15, 15).
        job.rclSrcArea = RECTL{job.rclTrg.left + dx, job.rclTrg.top + dy, job.rclTrg.right + dx,
                               job.rclTrg.bottom + dy};
        job.map = [dx, dy](LONG x, LONG y, LONG &sx, LONG &sy) { sx = x + dx, sy = y + dy; };
        // The mask is aligned with the target rectangle at pptlMask.
        POINTL ptlMask = pptlMask ? *pptlMask : POINTL{0, 0};
        // bMaskFollowsSource stays false, so the shift is applied to target coordinates. With a
        // mask point x of 3 and a target left of 100 it is -97, and target x 100 reads mask x 3.
        job.ptlMaskShift = POINTL{ptlMask.x - job.rclTrg.left, ptlMask.y - job.rclTrg.top};
        return RunBlt(job);
    });
}

ZVAPI BOOL APIENTRY EngCopyBits(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                RECTL *prclDest, POINTL *pptlSrc) noexcept
{
    // Only the source arguments are tested here; EngBitBlt tests the target and its rectangle.
    // Equal ROP halves need no mask, and 0xCC uses no brush.
    if (psoSrc == NULL || pptlSrc == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return EngBitBlt(psoDest, psoSrc, NULL, pco, pxlo, prclDest, pptlSrc, NULL, NULL, NULL, 0xCCCC);
}

// Nearest-pixel stretch; a destination given right to left or bottom to top
// (against the source) mirrors the picture. Mask bits 0 keep the destination.
// HALFTONE onto a device surface delivers a dithered 1-bpp picture through
// DrvCopyBits; onto a bitmap it is drawn as COLORONCOLOR.
namespace {

// A stretch with a ROP: the source sampled onto the destination rectangle
// (mirrored when the two rectangles run opposite ways), combined with the
// brush and the mask as the ROP says.
BOOL StretchWithRop(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                    XLATEOBJ *pxlo, POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                    POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo, ROP4 rop4)
{
    // The two entry points that call this are noexcept, so an exception from a vector or the map
    // function must be stopped here or it would end the process.
    try {
        if (psoDest == NULL || psoSrc == NULL || prclDest == NULL || prclSrc == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (iMode < BLACKONWHITE || iMode > HALFTONE) {
            SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return FALSE;
        }
        RECTL d = *prclDest, s = *prclSrc;
        LONG dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left,
             sh = s.bottom - s.top;
        // An empty side draws nothing and succeeds. It also keeps the divisions by the target size
        // below from dividing by zero.
        if (dw == 0 || dh == 0 || sw == 0 || sh == 0)
            return TRUE;
        // Only an unmasked plain copy can take the dithered route. With a mask or another ROP,
        // HALFTONE samples the nearest pixel like the other modes.
        if (iMode == HALFTONE && psoDest->iType == STYPE_DEVICE && psoMask == NULL &&
            rop4 == 0xCCCC)
            return HalftoneToDevice(psoDest, psoSrc, pco, pxlo, pptlHTOrg, d, s);
        BltJob job(psoDest, psoSrc, psoMask, pco, pxlo, d);
        job.rclSrcArea = Normalized(s);
        POINTL ptlBrush = {0, 0};
        // The source rectangle stands in for the source point. A ROP that uses the pattern fails
        // in BrushPaintOf when pbo is NULL.
        if (!SetupRop(job, rop4, psoSrc, true, pbo, pbo ? &ptlBrush : NULL))
            return FALSE;
        bool bMirrorX = (dw < 0) != (sw < 0), bMirrorY = (dh < 0) != (sh < 0);
        RECTL nd = job.rclTrg, ns = job.rclSrcArea;
        LONG adw = nd.right - nd.left, adh = nd.bottom - nd.top, asw = ns.right - ns.left,
             ash = ns.bottom - ns.top;
        // Captures by value, so the mapping depends on nothing but its own copies. It samples
        // pixel centres as HalftoneToDevice does, after flipping the offset: mirroring 2 source
        // pixels onto 4, offset 0 becomes 3 and takes source pixel 1.
        job.map = [=](LONG x, LONG y, LONG &sx, LONG &sy) {
            int64_t ix = x - nd.left, iy = y - nd.top;
            if (bMirrorX)
                ix = adw - 1 - ix;
            if (bMirrorY)
                iy = adh - 1 - iy;
            sx = ns.left + (LONG)((2 * ix + 1) * asw / (2 * (int64_t)adw));
            sy = ns.top + (LONG)((2 * iy + 1) * ash / (2 * (int64_t)adh));
        };
        job.bMaskFollowsSource = true;
        POINTL ptlMask = pptlMask ? *pptlMask : POINTL{0, 0};
        // pptlMask belongs to the top left of the ordered source rectangle, so the shift starts
        // from source coordinates, as bMaskFollowsSource requires.
        job.ptlMaskShift = POINTL{ptlMask.x - ns.left, ptlMask.y - ns.top};
        return RunBlt(job);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

} // namespace

ZVAPI BOOL APIENTRY EngStretchBlt(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                  XLATEOBJ *pxlo, COLORADJUSTMENT * /*pca*/, POINTL *pptlHTOrg,
                                  RECTL *prclDest, RECTL *prclSrc, POINTL *pptlMask,
                                  ULONG iMode) noexcept
{
    // With a mask, 0xAACC copies where its bit is 1 and keeps the target where it is 0. Without
    // one the halves must match, or SetupRop would refuse the call.
    return StretchWithRop(psoDest, psoSrc, psoMask, pco, pxlo, pptlHTOrg, prclDest, prclSrc,
                          pptlMask, iMode, NULL, psoMask ? 0xAACC : 0xCCCC);
}

ZVAPI BOOL APIENTRY EngStretchBltROP(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask,
                                     CLIPOBJ *pco, XLATEOBJ *pxlo, COLORADJUSTMENT * /*pca*/,
                                     POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                                     POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo,
                                     ROP4 rop4) noexcept
{
    return StretchWithRop(psoDest, psoSrc, psoMask, pco, pxlo, pptlHTOrg, prclDest, prclSrc,
                          pptlMask, iMode, pbo, rop4);
}

// Sets a rectangle of the surface to one raw pixel value.
ZVAPI BOOL APIENTRY EngEraseSurface(SURFOBJ *pso, RECTL *prcl, ULONG iColor) noexcept
{
    // Works on raw values with no translation and no clip. A rectangle in any order is accepted,
    // and one that misses the surface succeeds without drawing.
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (pso == NULL || prcl == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        RECTL r;
        if (!Intersect(Normalized(*prcl), SurfaceRect(pso), r))
            return TRUE;
        if (Area(r) > kMaxPixels) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        Target trg;
        if (!trg.Open(pso, r))
            return FALSE;
        Bits &b = trg.Pixels();
        // Masking trims iColor to the surface's pixel depth, so surplus high bits are dropped.
        for (LONG y = r.top; y < r.bottom; y++)
            for (LONG x = r.left; x < r.right; x++)
                b.Set(x, y, iColor & b.ValueMask());
        return trg.Commit(NULL) ? TRUE : FALSE;
    });
}
