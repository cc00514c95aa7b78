// Path, line and rectangle records: BeginPath, one point list per batch of
// the path, and EndPath saying how to paint it.
#include <cstring>

#include "jnl_module.h"

// Device pixels from 28.4 fixed point: an arithmetic shift right by 4.
static LONG FixToPixel(FIX fx)
{
    // The shift rounds down, not toward zero: 24 (1.5) gives 1, and -24 (-1.5) gives -2.
    return fx >> 4;
}

// Hands each batch of the path's points to fn, from the first.
template <class F>
static void ForEachBatch(PATHOBJ *ppo, F fn)
{
    // Restarting the enumeration lets the same path be walked more than once, for instance counted
    // first and sent later.
    PATHOBJ_vEnumStart(ppo);
    BOOL bMore;
    do {
        PATHDATA pd;
        // Zeroed so that an enumeration that fills in nothing leaves a count of 0, which both
        // callbacks pass over.
        memset(&pd, 0, sizeof(pd));
        bMore = PATHOBJ_bEnum(ppo, &pd);
        // Called before bMore is tested, because the engine returns FALSE together with the last
        // batch, which still holds points.
        fn(pd);
    } while (bMore);
}

static void PathBounds(PATHOBJ *ppo, RECTL *prcl)
{
    RECTFX rcfx;
    memset(&rcfx, 0, sizeof(rcfx));
    PATHOBJ_vGetBounds(ppo, &rcfx);
    prcl->left = FixToPixel(rcfx.xLeft);
    prcl->top = FixToPixel(rcfx.yTop);
    prcl->right = FixToPixel(rcfx.xRight);
    prcl->bottom = FixToPixel(rcfx.yBottom);
}

BOOL SendBeginPath(PDEV *pPDev, PATHOBJ *ppo, MIX mix, BOOL bClipPath)
{
    // The mix is a record of its own, so it must be out before the BeginPath header and the
    // rectangle that belongs to it.
    SendSetRop2Mix(pPDev, mix);
    RECTL rcl;
    PathBounds(ppo, &rcl);
    // Bounds that are zero in all four pixel edges are left out; the flag in the header tells a
    // reader whether a rectangle follows.
    BOOL bBounds = rcl.left || rcl.top || rcl.right || rcl.bottom;
    // Tied to bBounds so the long flag is never set on a record without coordinates.
    BOOL bLong = bBounds && JnlRectNeedsLong(&rcl);
    const JNLHEAD head = {JNL_BEGINPATH,
                          (BYTE)((bBounds ? JNL_PATH_BOUNDS : 0) | (bClipPath ? JNL_PATH_CLIP : 0) |
                                 (bLong ? JNL_FLAG_LONG : 0)),
                          0};
    BOOL bOk = JnlWrite(pPDev, &head, sizeof(head));
    if (bBounds)
        bOk = JnlWriteRect(pPDev, &rcl, bLong) && bOk;
    return bOk;
}

// The long form follows the whole path's bounds in device pixels, so every
// batch of one path takes the same form.
BOOL SendOutput(PDEV *pPDev, PATHOBJ *ppo)
{
    RECTL rcl;
    PathBounds(ppo, &rcl);
    BOOL bLong = JnlRectNeedsLong(&rcl);
    BOOL bOk = TRUE;
    ForEachBatch(ppo, [&](const PATHDATA &pd) {
        // An empty batch writes no record at all, not even a header.
        if (pd.count == 0 || pd.pptfx == NULL)
            return;
        JNLPOINTSHEAD head;
        head.bType = JNL_POINTS;
        // The start and end flags come from the batch, not the path. A figure spread over three
        // batches has the start flag on the first, the end flag on the last and neither on the
        // middle one.
        head.bFlags = (BYTE)(((pd.flags & PD_BEGINSUBPATH) ? JNL_PTS_STARTFIGURE : 0) |
                             ((pd.flags & PD_ENDSUBPATH) ? JNL_PTS_ENDFIGURE : 0) |
                             ((pd.flags & PD_CLOSEFIGURE) ? JNL_PTS_CLOSED : 0) |
                             (bLong ? JNL_FLAG_LONG : 0));
        head.wKind = (pd.flags & PD_BEZIERS) ? JNL_KIND_BEZIER : JNL_KIND_POLYLINE;
        // Counts the whole batch, since the blocks written below share this one header.
        head.cPoints = pd.count;
        bOk = JnlWrite(pPDev, &head, sizeof(head));
        POINTL aptl[64];
        for (ULONG i = 0; i < pd.count; i += 64) {
            // Converts through a fixed stack buffer of 64 points: a batch of 150 goes out as 64,
            // 64 and 22.
            ULONG n = pd.count - i < 64 ? pd.count - i : 64;
            for (ULONG k = 0; k < n; k++) {
                aptl[k].x = FixToPixel(pd.pptfx[i + k].x);
                aptl[k].y = FixToPixel(pd.pptfx[i + k].y);
            }
            bOk = JnlWritePoints(pPDev, aptl, n, bLong);
        }
    });
    return bOk;
}

// Pen and brush records go out before the EndPath header, so they are in force when it paints.
// SendClip passes no brushes and so gets the fill mode alone.
BOOL SendEndPath(PDEV *pPDev, FLONG flFillMode, BRUSHOBJ *pboStroke, XFORMOBJ *pxo, LINEATTRS *pla,
                 BRUSHOBJ *pboFill)
{
    BYTE bFlags = 0;
    if (flFillMode == FP_ALTERNATEMODE)
        bFlags |= JNL_END_ALTERNATE;
    else if (flFillMode == FP_WINDINGMODE)
        bFlags |= JNL_END_WINDING;
    if (pboStroke != NULL) {
        // A pattern brush has no solid colour, so the stroke flag stays off and SendSetPen writes
        // the pen with colour 0.
        if (pboStroke->iSolidColor != BR_NOT_SOLID)
            bFlags |= JNL_END_STROKE;
        SendSetPen(pPDev, pla, pxo, pboStroke);
    }
    if (pboFill != NULL) {
        bFlags |= JNL_END_FILL;
        SendSetBrush(pPDev, pboFill);
    } else if (pboStroke != NULL && pboStroke->iSolidColor == BR_NOT_SOLID) {
        // The pen record supplies the width and style of the stroke, the brush record its pattern.
        // This branch is reached only without a fill, whose brush is sent instead.
        bFlags |= JNL_END_PATTERNSTROKE;
        SendSetBrush(pPDev, pboStroke);
    }
    const JNLHEAD head = {JNL_ENDPATH, bFlags, 0};
    return JnlWrite(pPDev, &head, sizeof(head));
}

BOOL SendLine(PDEV *pPDev, BRUSHOBJ *pbo, POINTL ptlStart, POINTL ptlEnd, LINEATTRS *pla,
              XFORMOBJ *pxo, MIX mix)
{
    BYTE bFlags = 0;
    // Without a brush no pen record is written and neither pen flag is set.
    if (pbo != NULL) {
        SendSetPen(pPDev, pla, pxo, pbo);
        if (pbo->iSolidColor != BR_NOT_SOLID) {
            bFlags = JNL_PTS_SOLIDPEN;
        } else {
            SendSetBrush(pPDev, pbo);
            bFlags = JNL_PTS_PATTERNPEN;
        }
    }
    SendSetRop2Mix(pPDev, mix);
    POINTL aptl[2] = {ptlStart, ptlEnd};
    // One coordinate outside the short range puts both end points in the long form, as the header
    // has a single flag for them.
    BOOL bLong = JnlNeedsLong(ptlStart.x) || JnlNeedsLong(ptlStart.y) || JnlNeedsLong(ptlEnd.x) ||
                 JnlNeedsLong(ptlEnd.y);
    JNLPOINTSHEAD head = {JNL_POINTS, (BYTE)(bFlags | (bLong ? JNL_FLAG_LONG : 0)),
                          JNL_KIND_POLYLINE, 2};
    return JnlWrite(pPDev, &head, sizeof(head)) && JnlWritePoints(pPDev, aptl, 2, bLong);
}

// The list has no count of its own: a rectangle with four zero edges ends it and is not counted.
// {0,0,5,5},{0,0,0,0} gives 1, and NULL gives 0.
DWORD GetExtraRects(const RECTL *prcl)
{
    DWORD c = 0;
    if (prcl == NULL)
        return 0;
    while (prcl[c].left || prcl[c].top || prcl[c].right || prcl[c].bottom)
        c++;
    return c;
}

// Text opaque and extra rectangles, blank areas of barcodes: the brush, the
// mix, then the rectangles as corner pairs.
BOOL SendRects(PDEV *pPDev, BRUSHOBJ *pbo, const RECTL *prcl, BOOL bSingle, MIX mix)
{
    SendSetBrush(pPDev, pbo);
    SendSetRop2Mix(pPDev, mix);
    // A single rectangle has no terminator after it, so it must not go through GetExtraRects.
    DWORD cRects = bSingle ? (prcl ? 1 : 0) : GetExtraRects(prcl);
    BOOL bLong = FALSE;
    // One rectangle that needs it switches the whole record to the long form.
    for (DWORD i = 0; i < cRects; i++)
        bLong = bLong || JnlRectNeedsLong(&prcl[i]);
    // Each rectangle counts as two points, so 3 rectangles give 6. With none, the header is still
    // written, with a count of 0.
    JNLPOINTSHEAD head = {JNL_POINTS, (BYTE)(JNL_PTS_RECTANGLES | (bLong ? JNL_FLAG_LONG : 0)),
                          JNL_KIND_RECTANGLES, cRects * 2};
    BOOL bOk = JnlWrite(pPDev, &head, sizeof(head));
    for (DWORD i = 0; i < cRects && bOk; i++)
        bOk = JnlWriteRect(pPDev, &prcl[i], bLong);
    return bOk;
}

// Counts the path's points; for exactly two, gives both.
DWORD CheckPathCount(PATHOBJ *ppo, POINTFIX *pptfxFirst, POINTFIX *pptfxSecond)
{
    DWORD c = 0;
    ForEachBatch(ppo, [&](const PATHDATA &pd) {
        // c runs on across batches, so the second point is found even when it opens a later batch.
        for (ULONG i = 0; i < pd.count && pd.pptfx != NULL; i++, c++) {
            // Either pointer may be NULL when just the count is wanted. Longer paths also fill in
            // their first two points, so the caller must test for a result of 2.
            if (c == 0 && pptfxFirst)
                *pptfxFirst = pd.pptfx[i];
            else if (c == 1 && pptfxSecond)
                *pptfxSecond = pd.pptfx[i];
        }
    });
    return c;
}
