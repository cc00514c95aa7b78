// Block transfers: rectangle fills with the brush, black and white fills,
// and images (draw_image.cpp).
#include "pagegen.h"

#define ROP4_SPECIAL   0xEAEA // sent with the operation 238
#define ROP_SPECIAL    238
#define ROP4_PATCOPY   0xF0F0
#define ROP_HATCH_OVER 160 // the hatch painted over its background
#define ROP_DEST       170 // the destination left as it is

// The sixteen operations without the source term.
static BOOL UsesSource(DWORD r)
{
    return ((r >> 2) & 0x33) != (r & 0x33);
}
static BOOL UsesPattern(DWORD r)
{
    return (r >> 4) != (r & 0x0F);
}

void DsplFillRectangle(PDSPLCONTEXT pc, LONG l, LONG t, LONG r, LONG b)
{
    PDSPLSTATE ps = pc->pState;
    LONG a = ps->wEdgeAdjust;
    if (!(r - a == l && b - a == t)) {
        r -= a;
        b -= a;
    }
    DRAWOUT o;
    DrawOpen(&o, pc, TRUE);
    if (ps->dwClipMode == 2) {
        // Under a path clip the rectangle is filled as a path of its own.
        DrawBegin(&o, FALSE);
        DrawNum(&o, 3);
        DrawEnd(&o, "bgpG");
        DrawBegin(&o, FALSE);
        LONG al[7] = {0, l, t, r, b, 0, 0};
        for (LONG v : al)
            DrawNum(&o, v);
        DrawEnd(&o, "rrpG");
        DrawBegin(&o, FALSE);
        DrawEnd(&o, "enpG");
        DrawBegin(&o, FALSE);
        DrawNum(&o, 3);
        DrawNum(&o, 1);
        DrawEnd(&o, "drpG");
        return;
    }
    DrawBegin(&o, FALSE);
    LONG al[5] = {l, t, r, b, 0};
    for (LONG v : al)
        DrawNum(&o, v);
    DrawEnd(&o, "rG");
}

static BOOL Blt(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord)
{
    PDSPLSTATE ps = pc->pState;
    JNLBITBLTHEAD head = JnlRead<JNLBITBLTHEAD>(pRecord);
    BOOL fLong = head.bType == JNL_BITBLT_L;
    BOOL fSource = (head.bFlags & JNL_BLT_SOURCE) != 0;
    WORD wRop4 = head.wRop4;
    DWORD r = wRop4 & 0xFF;
    DWORD dwRopSent = wRop4 == ROP4_SPECIAL ? ROP_SPECIAL : r;
    JNLRECTL rclDst = DsplRecordRect(pRecord + sizeof(JNLBITBLTHEAD), fLong);
    LONG l = rclDst.left, t = rclDst.top, rr = rclDst.right, b = rclDst.bottom;

    const BYTE *pBrush = NULL;
    DWORD cbBrush = 0;
    if (UsesPattern(r) && ps->apBlocks[DSPL_BLOCK_BRUSH] != NULL) {
        pBrush = ps->apBlocks[DSPL_BLOCK_BRUSH];
        cbBrush = ps->acbBlocks[DSPL_BLOCK_BRUSH];
        if (!DsplSelectBrush(pc, pBrush, cbBrush, fSource ? DSPL_CK_FORE : DSPL_CK_FILL,
                             UsesSource(r) ? DSPL_CK_FORE : DSPL_CK_FILL))
            pBrush = NULL;
    }
    VtWriteFunction(pc, fSource ? DSPL_WF_IMAGE : DSPL_WF_FILL, dwRopSent);
    if (fSource)
        DsplImageOutput(pc, pRecord, cbRecord, fLong);
    else if (pBrush != NULL) {
        VtDrawMode(pc, 1);
        JNLSETBRUSH brush = JnlRead<JNLSETBRUSH>(pBrush);
        if (brush.bKind == JNL_BRUSH_HATCH && wRop4 == ROP4_PATCOPY) {
            // The hatch's background colour first, as a solid fill.
            const JNLSETBRUSH solid = {JNL_SETBRUSH, 0, JNL_BRUSH_SOLID, 0, brush.dwBack, 0};
            DsplSelectBrush(pc, (const BYTE *)&solid, sizeof solid, DSPL_CK_FILL, DSPL_CK_FILL);
            DsplFillRectangle(pc, l, t, rr, b);
            DsplSelectBrush(pc, pBrush, cbBrush, DSPL_CK_FILL, DSPL_CK_FILL);
            VtWriteFunction(pc, DSPL_WF_FILL, ROP_HATCH_OVER);
        } else
            VtWriteFunction(pc, DSPL_WF_FILL, dwRopSent);
        DsplFillRectangle(pc, l, t, rr, b);
    } else if (!UsesPattern(r) && !UsesSource(r) && r != ROP_DEST) {
        // Operations on the destination alone: black, white and the
        // inversion (85) are fills whose write function does the work; the
        // black and white ones also carry their colour as the fill grey.
        if (r == 0 || r == 255) {
            VtPatternSelect(pc, DSPL_CK_FILL, 0, DSPL_PATTERN_SOLID);
            VtGrey(pc, DSPL_CK_FILL, r == 0 ? 255 : 0);
        }
        VtDrawMode(pc, 1);
        DsplFillRectangle(pc, l, t, rr, b);
    }
    ps->lPosX = DSPL_NOPOS_X;
    ps->lPosY = DSPL_NOPOS_Y;
    return TRUE;
}

BOOL DsplBitBlt(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord)
{
    if (!DsplUsable(pc) || !DsplCheckRecord(pRecord, cbRecord, JNL_BITBLT, JNL_BITBLT))
        return FALSE;
    return Blt(pc, pRecord, cbRecord);
}

BOOL DsplBitBltLong(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord)
{
    if (!DsplUsable(pc) || !DsplCheckRecord(pRecord, cbRecord, JNL_BITBLT_L, JNL_BITBLT_L))
        return FALSE;
    return Blt(pc, pRecord, cbRecord);
}
