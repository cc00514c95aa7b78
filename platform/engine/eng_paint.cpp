// The engine's own path drawing (EngStrokePath, EngFillPath,
// EngStrokeAndFillPath, EngLineTo) and its dispatch of drawing calls between
// the driver's hooked entries and these fallbacks.
#include <algorithm>
#include <cmath>

#include "engine/eng_objects.h"
#include "zvplat/engine_objects.h"
#include "base/entry.h"

using namespace zvplat::eng;

namespace {

constexpr uint64_t kMaxPixels = 64u << 20;

bool CheckMix(MIX mix, BYTE &fore, BYTE &back)
{
    fore = (BYTE)(mix & 0xFF);
    back = (BYTE)((mix >> 8) & 0xFF);
    if (back == 0)
        back = fore;
    if (fore < R2_BLACK || fore > R2_WHITE || back < R2_BLACK || back > R2_WHITE || mix > 0xFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// The pixel box a path can touch, grown by pad pixels, within the surface and
// the clip bounds. false when nothing is left, or (bLimit) when the box is
// larger than the engine draws in one piece.
bool PathArea(PATHOBJ *ppo, SURFOBJ *pso, CLIPOBJ *pco, LONG pad, RECTL &area, bool bLimit = true)
{
    RECTFX b;
    PATHOBJ_vGetBounds(ppo, &b);
    RECTL r = {(LONG)std::floor(b.xLeft / 16.0) - pad, (LONG)std::floor(b.yTop / 16.0) - pad,
               (LONG)std::ceil(b.xRight / 16.0) + pad + 1,
               (LONG)std::ceil(b.yBottom / 16.0) + pad + 1};
    if (!Intersect(r, SurfaceRect(pso), area))
        return false;
    if (pco != NULL && pco->iDComplexity != DC_TRIVIAL) {
        RECTL c;
        if (!Intersect(area, Normalized(pco->rclBounds), c))
            return false;
        area = c;
    }
    return !bLimit ||
           (uint64_t)(area.right - area.left) * (uint64_t)(area.bottom - area.top) <= kMaxPixels;
}

LONG StrokePad(const LINEATTRS *pla, XFORMOBJ *pxo)
{
    if (pla == NULL || !(pla->fl & LA_GEOMETRIC))
        return std::max<LONG>(2, pla ? pla->elWidth.l : 1);
    FLOATOBJ_XFORM m = {1, 0, 0, 1, 0, 0};
    if (pxo != NULL && XformOf(pxo) != nullptr)
        XFORMOBJ_iGetFloatObjXform(pxo, &m);
    double w = pla->elWidth.e * std::hypot((double)m.eM11, (double)m.eM12);
    double miter = std::max(1.0f, pla->eMiterLimit);
    double pad = std::min(w * miter + 2, 1e6);
    return (LONG)pad + 1;
}

// Paints the covered pixels with the brush under the mix.
BOOL PaintMask(SURFOBJ *pso, CLIPOBJ *pco, const Mask &mask, BRUSHOBJ *pbo, POINTL *pptlBrushOrg,
               MIX mix)
{
    BYTE fore, back;
    BrushPaint paint;
    if (!CheckMix(mix, fore, back) || !BrushPaintOf(pbo, pptlBrushOrg, paint))
        return FALSE;
    std::vector<RECTL> rects = VisibleRects(pco, mask.area);
    if (rects.empty())
        return TRUE;
    RECTL bounds = BoundsOf(rects);
    Target trg;
    if (!trg.Open(pso, bounds))
        return FALSE;
    Bits &tb = trg.Pixels();
    ULONG vmask = tb.ValueMask();
    for (const RECTL &r : rects)
        for (LONG y = r.top; y < r.bottom; y++)
            for (LONG x = r.left; x < r.right; x++) {
                if (!mask.At(x, y))
                    continue;
                bool bFore;
                ULONG p = paint.At(x, y, bFore);
                tb.Set(x, y, Rop2(bFore ? fore : back, p, tb.Get(x, y)) & vmask);
            }
    if (!trg.IsDevice())
        return TRUE;
    // Only the painted pixels go back to the device: the rest of the box is
    // what the read-back gave, which need not be what the device holds.
    std::vector<RECTL> painted;
    AppendOverlaps(MaskRects(mask), rects, painted);
    if (painted.empty())
        return TRUE;
    CLIPOBJ *pcoPainted = zvplat::CreateRegionClipObj(painted);
    if (pcoPainted == nullptr)
        return FALSE;
    BOOL bOk = trg.Commit(pcoPainted) ? TRUE : FALSE;
    zvplat::DeleteEngineClip(pcoPainted);
    return bOk;
}

Path *CheckedPath(SURFOBJ *pso, PATHOBJ *ppo)
{
    Path *path = PathOf(ppo);
    if (pso == NULL || path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return path;
}

// The ROP4 that paints a brush as the mix's foreground ROP2 does. Without a
// mask a ROP4 holds one code, so a different background ROP2 (a hatch's
// background) is not kept.
ROP4 RopOfMix(MIX mix)
{
    BYTE t = (BYTE)(((mix & 0xFF) - 1) & 0x0F), r = 0;
    for (int i = 0; i < 8; i++) {
        int p = (i >> 2) & 1, d = i & 1;
        if ((t >> ((p << 1) | d)) & 1)
            r |= (BYTE)(1 << i);
    }
    return (ROP4)((r << 8) | r);
}

// The path of a fill; nullptr with last error set when the surface or the
// path is missing or the fill mode is neither alternate nor winding.
Path *CheckedFillPath(SURFOBJ *pso, PATHOBJ *ppo, FLONG flOptions)
{
    Path *path = CheckedPath(pso, ppo);
    if (path == nullptr)
        return nullptr;
    if (flOptions != FP_ALTERNATEMODE && flOptions != FP_WINDINGMODE) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    return path;
}

} // namespace

ZVAPI BOOL APIENTRY EngFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo,
                                POINTL *pptlBrushOrg, MIX mix, FLONG flOptions) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        Path *path = CheckedFillPath(pso, ppo, flOptions);
        if (path == nullptr)
            return FALSE;
        RECTL area;
        if (path->figures.empty() || !PathArea(ppo, pso, pco, 1, area))
            return TRUE;
        Mask mask;
        if (!RasterFill(*path, flOptions, area, mask)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        return PaintMask(pso, pco, mask, pbo, pptlBrushOrg, mix);
    });
}

ZVAPI BOOL APIENTRY EngStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                  BRUSHOBJ *pbo, POINTL *pptlBrushOrg, LINEATTRS *plineattrs,
                                  MIX mix) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        Path *path = CheckedPath(pso, ppo);
        if (path == nullptr)
            return FALSE;
        if (plineattrs &&
            (plineattrs->fl & ~(FLONG)(LA_GEOMETRIC | LA_ALTERNATE | LA_STARTGAP | LA_STYLED))) {
            SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return FALSE;
        }
        RECTL area;
        if (path->figures.empty() || !PathArea(ppo, pso, pco, StrokePad(plineattrs, pxo), area))
            return TRUE;
        Mask mask;
        if (!RasterStroke(*path, plineattrs, pxo, area, mask)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        return PaintMask(pso, pco, mask, pbo, pptlBrushOrg, mix);
    });
}

ZVAPI BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                         BRUSHOBJ *pboStroke, LINEATTRS *plineattrs,
                                         BRUSHOBJ *pboFill, POINTL *pptlBrushOrg, MIX mixFill,
                                         FLONG flOptions) noexcept
{
    // The outline takes the fill's foreground mix.
    MIX mixStroke = (mixFill & 0xFF) | ((mixFill & 0xFF) << 8);
    return EngFillPath(pso, ppo, pco, pboFill, pptlBrushOrg, mixFill, flOptions) &&
           EngStrokePath(pso, ppo, pco, pxo, pboStroke, pptlBrushOrg, plineattrs, mixStroke);
}

ZVAPI BOOL APIENTRY EngLineTo(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2,
                              LONG y2, RECTL * /*prclBounds*/, MIX mix) noexcept
{
    PATHOBJ *ppo = EngCreatePath();
    if (ppo == NULL)
        return FALSE;
    POINTFIX end = {x2 * 16, y2 * 16};
    BOOL bOk = PATHOBJ_bMoveTo(ppo, POINTFIX{x1 * 16, y1 * 16}) &&
               PATHOBJ_bPolyLineTo(ppo, &end, 1) &&
               EngStrokePath(pso, ppo, pco, NULL, pbo, NULL, NULL, mix);
    EngDeletePath(ppo);
    return bOk;
}

namespace zvplat {

template <typename T>
static T HookedEntry(SURFOBJ *pso, FLONG flHook, ULONG iFunc)
{
    if (!(SurfaceHooks(pso) & flHook))
        return nullptr;
    return reinterpret_cast<T>(DriverEntryFor(pso, iFunc));
}

BOOL EngineBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                  RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo,
                  POINTL *pptlBrush, ROP4 rop4)
{
    if (auto pfn = HookedEntry<PFN_DrvBitBlt>(psoTrg, HOOK_BITBLT, INDEX_DrvBitBlt))
        return pfn(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush,
                   rop4);
    return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush,
                     rop4);
}

BOOL EngineStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                      POINTL *pptlBrushOrg, LINEATTRS *pla, MIX mix)
{
    if (auto pfn = HookedEntry<PFN_DrvStrokePath>(pso, HOOK_STROKEPATH, INDEX_DrvStrokePath))
        return pfn(pso, ppo, pco, pxo, pbo, pptlBrushOrg, pla, mix);
    return EngStrokePath(pso, ppo, pco, pxo, pbo, pptlBrushOrg, pla, mix);
}

// A refused fill, drawn as the graphics engine draws it: the covered area
// within the caller's clip becomes a region, and one DrvBitBlt (or engine
// blit) over the region's bounds paints it with the brush, the region as the
// clip. A driver sees one call and may enumerate the region or take its path.
static BOOL FillByRegion(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo,
                         POINTL *pptlBrushOrg, MIX mix, FLONG flOptions)
{
    try {
        Path *path = CheckedFillPath(pso, ppo, flOptions);
        if (path == nullptr)
            return FALSE;
        BYTE fore, back;
        if (!CheckMix(mix, fore, back))
            return FALSE;
        RECTL area;
        if (path->figures.empty() || !PathArea(ppo, pso, pco, 1, area, false))
            return TRUE;
        // A large area (a page at a high resolution) is rasterised in bands,
        // so that no fill is too large to be drawn.
        std::vector<RECTL> visible = VisibleRects(pco, area);
        std::vector<RECTL> covered;
        LONG cx = area.right - area.left;
        LONG cyBand = (LONG)std::max<uint64_t>(1, kMaxPixels / 4 / (uint64_t)cx);
        for (LONG top = area.top; top < area.bottom; top += cyBand) {
            RECTL band = {area.left, top, area.right, std::min(area.bottom, top + cyBand)};
            Mask mask;
            if (!RasterFill(*path, flOptions, band, mask)) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return FALSE;
            }
            AppendOverlaps(MaskRects(mask), visible, covered);
        }
        if (covered.empty())
            return TRUE;
        // The region keeps the path as its outline when nothing else cut it
        // and the outline reads the same under either fill mode's reading of
        // a clip path (alternate); otherwise its outline is its rectangles.
        bool bOutline =
            (pco == NULL || pco->iDComplexity == DC_TRIVIAL) && flOptions == FP_ALTERNATEMODE;
        CLIPOBJ *pcoFill =
            bOutline ? CreateRegionClipObj(covered, ppo, flOptions) : CreateRegionClipObj(covered);
        if (pcoFill == NULL)
            return FALSE;
        RECTL bounds = pcoFill->rclBounds;
        BOOL bOk = EngineBitBlt(pso, NULL, NULL, pcoFill, NULL, &bounds, NULL, NULL, pbo,
                                pptlBrushOrg, RopOfMix(mix));
        DeleteEngineClip(pcoFill);
        return bOk;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

BOOL EngineFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg,
                    MIX mix, FLONG flOptions)
{
    if (auto pfn = HookedEntry<PFN_DrvFillPath>(pso, HOOK_FILLPATH, INDEX_DrvFillPath)) {
        if (pfn(pso, ppo, pco, pbo, pptlBrushOrg, mix, flOptions))
            return TRUE;
        return FillByRegion(pso, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
    }
    return EngFillPath(pso, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
}

BOOL EngineStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                             BRUSHOBJ *pboStroke, LINEATTRS *pla, BRUSHOBJ *pboFill,
                             POINTL *pptlBrushOrg, MIX mixFill, FLONG flOptions)
{
    auto pfn = HookedEntry<PFN_DrvStrokeAndFillPath>(pso, HOOK_STROKEANDFILLPATH,
                                                     INDEX_DrvStrokeAndFillPath);
    if (pfn == nullptr)
        return EngStrokeAndFillPath(pso, ppo, pco, pxo, pboStroke, pla, pboFill, pptlBrushOrg,
                                    mixFill, flOptions);
    if (pfn(pso, ppo, pco, pxo, pboStroke, pla, pboFill, pptlBrushOrg, mixFill, flOptions))
        return TRUE;
    MIX mixStroke = (mixFill & 0xFF) | ((mixFill & 0xFF) << 8);
    return FillByRegion(pso, ppo, pco, pboFill, pptlBrushOrg, mixFill, flOptions) &&
           EngineStrokePath(pso, ppo, pco, pxo, pboStroke, pptlBrushOrg, pla, mixStroke);
}

BOOL EngineLineTo(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                  RECTL *prclBounds, MIX mix)
{
    if (auto pfn = HookedEntry<PFN_DrvLineTo>(pso, HOOK_LINETO, INDEX_DrvLineTo))
        return pfn(pso, pco, pbo, x1, y1, x2, y2, prclBounds, mix);
    return EngLineTo(pso, pco, pbo, x1, y1, x2, y2, prclBounds, mix);
}

} // namespace zvplat
