// Paths and lines, forwarded to the page module.
#include "ddi.h"
#include "graphics.h"

// Hands the engine's stroke, fill, stroke-and-fill and line calls on to the function found for the
// surface. The four exports take the same path: MIX_NOP is answered with TRUE at once, otherwise
// ZVSurfaceEntry looks the function up by its index and that function's answer becomes the result.
// No state is kept here, and the arguments pass through unchanged.
#define MIX_NOP 0x0B0B // both ROP2 codes keep the destination

ZVEXPORT BOOL APIENTRY DrvStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                     BRUSHOBJ *pbo, POINTL *pptlBrushOrg, LINEATTRS *plineattrs,
                                     MIX mix)
{
    // Tested before the lookup, so this mix succeeds even for a surface that has no stroke entry.
    if (mix == MIX_NOP)
        return TRUE;
    PFN_DrvStrokePath pfn = ZVSurfaceEntry<PFN_DrvStrokePath>(pso, IDX_STROKEPATH);
    if (pfn == NULL)
        return FALSE;
    return pfn(pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
}

ZVEXPORT BOOL APIENTRY DrvFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo,
                                   POINTL *pptlBrushOrg, MIX mix, FLONG flOptions)
{
    if (mix == MIX_NOP)
        return TRUE;
    // The index and the function type must name the same entry, because the call below is made
    // through that type.
    PFN_DrvFillPath pfn = ZVSurfaceEntry<PFN_DrvFillPath>(pso, IDX_FILLPATH);
    if (pfn == NULL)
        return FALSE;
    return pfn(pso, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
}

ZVEXPORT BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                            BRUSHOBJ *pboStroke, LINEATTRS *plineattrs,
                                            BRUSHOBJ *pboFill, POINTL *pptlBrushOrg, MIX mixFill,
                                            FLONG flOptions)
{
    if (mixFill == MIX_NOP)
        return TRUE;
    PFN_DrvStrokeAndFillPath pfn =
        ZVSurfaceEntry<PFN_DrvStrokeAndFillPath>(pso, IDX_STROKEANDFILLPATH);
    if (pfn == NULL)
        return FALSE;
    return pfn(pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill,
               flOptions);
}

ZVEXPORT BOOL APIENTRY DrvLineTo(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1,
                                 LONG x2, LONG y2, RECTL *prclBounds, MIX mix)
{
    if (mix == MIX_NOP)
        return TRUE;
    PFN_DrvLineTo pfn = ZVSurfaceEntry<PFN_DrvLineTo>(pso, IDX_LINETO);
    if (pfn == NULL)
        return FALSE;
    return pfn(pso, pco, pbo, x1, y1, x2, y2, prclBounds, mix);
}
