// Stroke, fill, stroke-and-fill and line handlers. With split clips on, a
// complex clip is broken into one call per clip rectangle.
#include <cstring>

#include "jnl_module.h"
#include "split_clip.h"

BOOL JnlStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                   POINTL *pptlBrushOrg, LINEATTRS *pla, MIX mix)
{
    PDEV *pPDev = JnlSurfacePDev(pso);
    if (pPDev == NULL || ppo == NULL)
        return FALSE;
    if (NeedsSplit(pPDev, pco))
        return SplitClip(pco, [&](CLIPOBJ *prc) {
            return JnlStrokePath(pso, ppo, prc, pxo, pbo, pptlBrushOrg, pla, mix);
        });
    SendClip(pPDev, pco);
    POINTFIX ptfx1 = {0, 0}, ptfx2 = {0, 0};
    if (CheckPathCount(ppo, &ptfx1, &ptfx2) == 2) {
        POINTL ptl1 = {ptfx1.x >> 4, ptfx1.y >> 4};
        POINTL ptl2 = {ptfx2.x >> 4, ptfx2.y >> 4};
        return SendLine(pPDev, pbo, ptl1, ptl2, pla, pxo, mix);
    }
    SendBeginPath(pPDev, ppo, mix, FALSE);
    SendOutput(pPDev, ppo);
    return SendEndPath(pPDev, FP_ALTERNATEMODE, pbo, pxo, pla, NULL);
}

BOOL JnlFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL * /*pptlBrushOrg*/,
                 MIX mix, FLONG flOptions)
{
    PDEV *pPDev = JnlSurfacePDev(pso);
    if (pPDev == NULL || ppo == NULL)
        return FALSE;
    // With split clips the engine draws fills by other calls.
    if (ZVJnlPDev(pPDev)->dwFlags & JNLF_SPLITCLIP)
        return FALSE;
    SendClip(pPDev, pco);
    SendBeginPath(pPDev, ppo, mix, FALSE);
    SendOutput(pPDev, ppo);
    return SendEndPath(pPDev, flOptions, NULL, NULL, NULL, pbo);
}

BOOL JnlStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                          BRUSHOBJ *pboStroke, LINEATTRS *pla, BRUSHOBJ *pboFill,
                          POINTL * /*pptlBrushOrg*/, MIX mixFill, FLONG flOptions)
{
    PDEV *pPDev = JnlSurfacePDev(pso);
    if (pPDev == NULL || ppo == NULL)
        return FALSE;
    if (ZVJnlPDev(pPDev)->dwFlags & JNLF_SPLITCLIP)
        return FALSE;
    // One EndPath cannot carry a pattern pen beside a fill brush: the engine
    // then fills and strokes in two calls, so the outline is not lost.
    if (pboStroke != NULL && pboStroke->iSolidColor == BR_NOT_SOLID && pboFill != NULL)
        return FALSE;
    SendClip(pPDev, pco);
    SendBeginPath(pPDev, ppo, mixFill, FALSE);
    SendOutput(pPDev, ppo);
    return SendEndPath(pPDev, flOptions, pboStroke, pxo, pla, pboFill);
}

BOOL JnlLineTo(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2, LONG y2,
               RECTL *prclBounds, MIX mix)
{
    PDEV *pPDev = JnlSurfacePDev(pso);
    if (pPDev == NULL)
        return FALSE;
    if (NeedsSplit(pPDev, pco))
        return SplitClip(pco, [&](CLIPOBJ *prc) {
            return JnlLineTo(pso, prc, pbo, x1, y1, x2, y2, prclBounds, mix);
        });
    SendClip(pPDev, pco);
    POINTL ptl1 = {x1, y1}, ptl2 = {x2, y2};
    return SendLine(pPDev, pbo, ptl1, ptl2, NULL, NULL, mix);
}
