// Point records: figures drawn at once with the stored pen and brush, and
// paths, whose segments are gathered between begin-path and end-path and
// then painted or kept as the clip.
#include "pagegen.h"
#include "zvlasterr.h"

#define MIX_DEFAULT JNL_MIX_DEFAULT
#define MIX_NOTHING 0x0B0B
#define PF_FIGURE   0x01 // path flags: the next segment starts a figure

// ---- The record's points -----------------------------------------------------------

struct POINTS
{
    const BYTE *pb;
    DWORD c;
    BOOL fLong;
};

static LONG Coord(const POINTS *pp, DWORD i, int iAxis)
{
    if (pp->fLong)
        return (LONG)LeGet32(pp->pb + 8 * i + 4 * iAxis);
    return (SHORT)LeGet16(pp->pb + 4 * i + 2 * iAxis);
}
static LONG X(const POINTS *pp, DWORD i)
{
    return Coord(pp, i, 0);
}
static LONG Y(const POINTS *pp, DWORD i)
{
    return Coord(pp, i, 1);
}

// Several polygons: the point count of each (i32) after the head, then all
// their points (i16).
struct POLYGONS
{
    DWORD cPolygons;
    const BYTE *pbCounts;
    POINTS pts; // all the points
};

static DWORD PolygonCount(const POLYGONS *ppg, DWORD i)
{
    return LeGet32(ppg->pbCounts + 4 * i);
}

// FALSE when the counts and the points do not fill the record.
static BOOL PolygonsOf(const BYTE *pRecord, DWORD cbRecord, POLYGONS *ppg)
{
    const DWORD cbHead = sizeof(JNLPOINTSHEAD);
    if (cbRecord < cbHead)
        return FALSE;
    ppg->cPolygons = JnlRead<JNLPOINTSHEAD>(pRecord).cPoints;
    if (ppg->cPolygons > (cbRecord - cbHead) / 4)
        return FALSE;
    ppg->pbCounts = pRecord + cbHead;
    ULONGLONG cPoints = 0;
    for (DWORD i = 0; i < ppg->cPolygons; i++)
        cPoints += PolygonCount(ppg, i);
    DWORD cbPoints = cbRecord - cbHead - 4 * ppg->cPolygons;
    if (cPoints * 4 != cbPoints)
        return FALSE;
    ppg->pts.pb = ppg->pbCounts + 4 * ppg->cPolygons;
    ppg->pts.c = (DWORD)cPoints;
    ppg->pts.fLong = FALSE;
    return TRUE;
}

// Right and bottom less the adjustment, unless that leaves a one-dot rectangle.
static void AdjustCorner(LONG a, LONG l, LONG t, LONG *pr, LONG *pb)
{
    if (*pr - a == l && *pb - a == t)
        return;
    *pr -= a;
    *pb -= a;
}

// The four points are the corners of an axis-parallel rectangle in order.
static BOOL IsRectangle(const LONG ax[4], const LONG ay[4])
{
    return (ay[0] == ay[1] && ax[1] == ax[2] && ay[2] == ay[3] && ax[3] == ax[0]) ||
           (ax[0] == ax[1] && ay[1] == ay[2] && ax[2] == ax[3] && ay[3] == ay[0]);
}

// Takes the adjustment off the larger x and the larger y of the corners.
static void AdjustCorners(LONG a, LONG ax[4], LONG ay[4])
{
    LONG xMax = ax[0], yMax = ay[0];
    for (int i = 1; i < 4; i++) {
        if (ax[i] > xMax)
            xMax = ax[i];
        if (ay[i] > yMax)
            yMax = ay[i];
    }
    for (int i = 0; i < 4; i++) {
        if (ax[i] == xMax)
            ax[i] -= a;
        if (ay[i] == yMax)
            ay[i] -= a;
    }
}

struct ELLIPSE
{
    LONG cx, cy, rx, ry;
};

static ELLIPSE EllipseOf(LONG l, LONG t, LONG r, LONG b)
{
    ELLIPSE e;
    e.cx = l + (r - l) / 2;
    e.cy = t + (b - t) / 2;
    e.rx = (r > l ? r - l : l - r) / 2;
    e.ry = (b > t ? b - t : t - b) / 2;
    return e;
}

// ---- Direct figures ------------------------------------------------------------------

// The step from one coordinate to the next. Far-apart coordinates of a
// damaged record wrap around 32 bits, as the printer's own sums would.
static LONG Step(LONG l, LONG lPrev)
{
    return (LONG)((DWORD)l - (DWORD)lPrev);
}

// A point list: relative to the point before (the first to (0, 0)), or
// absolute in recording mode.
static void PointList(DRAWOUT *po, const LONG *ax, const LONG *ay, DWORD c, LONG x0, LONG y0)
{
    BOOL fAbsolute = DsplRecording(po->pc);
    LONG xPrev = x0, yPrev = y0;
    for (DWORD i = 0; i < c; i++) {
        DrawNum(po, fAbsolute ? ax[i] : Step(ax[i], xPrev));
        DrawNum(po, fAbsolute ? ay[i] : Step(ay[i], yPrev));
        xPrev = ax[i];
        yPrev = ay[i];
    }
}

static void PointListOf(DRAWOUT *po, const POINTS *pp, DWORD iFirst, DWORD iEnd, LONG x0, LONG y0)
{
    BOOL fAbsolute = DsplRecording(po->pc);
    LONG xPrev = x0, yPrev = y0;
    for (DWORD i = iFirst; i < iEnd; i++) {
        LONG x = X(pp, i), y = Y(pp, i);
        DrawNum(po, fAbsolute ? x : Step(x, xPrev));
        DrawNum(po, fAbsolute ? y : Step(y, yPrev));
        xPrev = x;
        yPrev = y;
    }
}

// The four points of a record, when they are the corners of an
// axis-parallel rectangle, with its far edges adjusted.
static BOOL RectangleCorners(const POINTS *pp, LONG a, LONG ax[4], LONG ay[4])
{
    for (DWORD i = 0; i < 4; i++) {
        ax[i] = X(pp, i);
        ay[i] = Y(pp, i);
    }
    if (!IsRectangle(ax, ay))
        return FALSE;
    AdjustCorners(a, ax, ay);
    return TRUE;
}

static void Arc(PDSPLCONTEXT pc, const POINTS *pp, LONG *pl, int cExtra, LPCSTR pszMnemonic,
                BOOL fPacked, BOOL fPath)
{
    ELLIPSE e = EllipseOf(X(pp, 0), Y(pp, 0), X(pp, 1), Y(pp, 1));
    DRAWOUT o;
    DrawOpen(&o, pc, fPacked);
    DrawBegin(&o, FALSE);
    if (fPath)
        DrawNum(&o, 0);
    LONG al[8] = {
        e.cx, e.cy, e.rx, e.ry, X(pp, 2) - e.cx, Y(pp, 2) - e.cy, X(pp, 3) - e.cx, Y(pp, 3) - e.cy};
    for (LONG l : al)
        DrawNum(&o, l);
    for (int i = 0; i < cExtra; i++)
        DrawNum(&o, pl[i]);
    DrawEnd(&o, pszMnemonic);
}

// "GS P;c1;...;cP;points pG": every polygon's count, then all their points in one list.
static void Polygons(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord)
{
    POLYGONS pg;
    if (!PolygonsOf(pRecord, cbRecord, &pg) || pg.pts.c == 0)
        return;
    DRAWOUT o;
    DrawOpen(&o, pc, TRUE);
    DrawBegin(&o, TRUE);
    DrawNum(&o, (LONG)pg.cPolygons);
    for (DWORD i = 0; i < pg.cPolygons; i++)
        DrawNum(&o, (LONG)PolygonCount(&pg, i));
    PointListOf(&o, &pg.pts, 0, pg.pts.c, 0, 0);
    DrawEnd(&o, "pG");
}

// fTrace: a region is traced into outlines rather than drawn row by row.
static void DirectFigure(PDSPLCONTEXT pc, WORD wKind, const POINTS *pp, const BYTE *pRecord,
                         DWORD cbRecord, BOOL fTrace)
{
    LONG a = pc->pState->wEdgeAdjust;
    BOOL fRec = DsplRecording(pc);
    DRAWOUT o;
    switch (wKind) {
    case JNL_KIND_BEZIER:
        if (pp->c < 2)
            return;
        DrawOpen(&o, pc, TRUE);
        DrawBegin(&o, TRUE);
        DrawNum(&o, 1);
        DrawNum(&o, 0);
        DrawNum(&o, 1);
        // The point count goes before the first point in the short form only.
        if (!pp->fLong)
            DrawNum(&o, (LONG)pp->c);
        DrawNum(&o, X(pp, 0));
        DrawNum(&o, Y(pp, 0));
        DrawNum(&o, 3);
        DrawNum(&o, (LONG)pp->c - 1);
        PointListOf(&o, pp, 1, pp->c, X(pp, 0), Y(pp, 0));
        DrawEnd(&o, "bG");
        return;
    case JNL_KIND_ARC: {
        if (pp->c < 4)
            return;
        LONG l0 = 0;
        Arc(pc, pp, &l0, 1, "eavG", FALSE, FALSE);
        return;
    }
    case JNL_KIND_CHORD:
    case JNL_KIND_PIE: {
        if (pp->c < 4)
            return;
        LONG al[2] = {0, wKind == JNL_KIND_PIE ? 1 : 0};
        Arc(pc, pp, al, 2, "efvG", FALSE, FALSE);
        return;
    }
    case JNL_KIND_SPANS: {
        if (pp->c < 2)
            return;
        LONG y = Y(pp, 0);
        DrawOpen(&o, pc, TRUE);
        for (DWORD i = 1; i < pp->c; i++) {
            LONG xl = X(pp, i), xr = Y(pp, i);
            DrawSpan(&o, xl, xr, y, a, fRec);
        }
        return;
    }
    case JNL_KIND_RECTANGLES:
        DrawOpen(&o, pc, TRUE);
        for (DWORD i = 0; i + 1 < pp->c; i += 2) {
            LONG l = X(pp, i), t = Y(pp, i), r = X(pp, i + 1), b = Y(pp, i + 1);
            AdjustCorner(a, l, t, &r, &b);
            DrawBegin(&o, FALSE);
            DrawNum(&o, l);
            DrawNum(&o, t);
            DrawNum(&o, r);
            DrawNum(&o, b);
            DrawNum(&o, 0);
            DrawEnd(&o, "rG");
        }
        return;
    case JNL_KIND_ELLIPSE: {
        if (pp->c < 2)
            return;
        ELLIPSE e = EllipseOf(X(pp, 0), Y(pp, 0), X(pp, 1), Y(pp, 1));
        DrawOpen(&o, pc, FALSE);
        DrawBegin(&o, FALSE);
        DrawNum(&o, e.cx);
        DrawNum(&o, e.cy);
        DrawNum(&o, e.rx);
        DrawNum(&o, e.ry);
        DrawNum(&o, 0);
        DrawEnd(&o, "eG");
        return;
    }
    case JNL_KIND_POLYLINE:
        if (pp->c == 0)
            return;
        DrawOpen(&o, pc, TRUE);
        DrawBegin(&o, TRUE);
        PointListOf(&o, pp, 0, pp->c, 0, 0);
        DrawEnd(&o, "lG");
        return;
    case JNL_KIND_POLYGON_ALT:
    case JNL_KIND_POLYGON: {
        if (pp->c == 0)
            return;
        // A repeated last point is left out of the count and of the list.
        DWORD c = pp->c;
        if (c > 1 && X(pp, c - 1) == X(pp, 0) && Y(pp, c - 1) == Y(pp, 0))
            c--;
        LONG ax[4], ay[4];
        BOOL fRectangle = c == 4 && RectangleCorners(pp, a, ax, ay);
        DrawOpen(&o, pc, TRUE);
        DrawBegin(&o, TRUE);
        DrawNum(&o, 1);
        DrawNum(&o, (LONG)c);
        if (fRectangle)
            PointList(&o, ax, ay, 4, 0, 0);
        else
            PointListOf(&o, pp, 0, c, 0, 0);
        DrawEnd(&o, "pG");
        return;
    }
    case JNL_KIND_ROUNDRECT: {
        if (pp->c < 3)
            return;
        LONG l = X(pp, 0), t = Y(pp, 0), r = X(pp, 1), b = Y(pp, 1);
        LONG cw = X(pp, 2), ch = Y(pp, 2);
        LONG lRadius = (cw < ch ? cw : ch) / 2;
        LONG w = r > l ? r - l : l - r, h = b > t ? b - t : t - b;
        LONG lHalf = (w < h ? w : h) / 2;
        if (lRadius > lHalf)
            lRadius = lHalf;
        if (lRadius < 0)
            lRadius = 0;
        AdjustCorner(a, l, t, &r, &b);
        DrawOpen(&o, pc, TRUE);
        DrawBegin(&o, FALSE);
        DrawNum(&o, l);
        DrawNum(&o, t);
        DrawNum(&o, r);
        DrawNum(&o, b);
        DrawNum(&o, lRadius);
        DrawEnd(&o, "rG");
        return;
    }
    case JNL_KIND_REGION:
        if (fTrace)
            DsplRegionOutlines(pc, pRecord, cbRecord);
        else
            DsplRegionSpans(pc, pRecord, cbRecord);
        return;
    case JNL_KIND_POLYGONS_ALT:
    case JNL_KIND_POLYGONS: Polygons(pc, pRecord, cbRecord); return;
    default: return;
    }
}

// ---- Painting ----------------------------------------------------------------------

static WORD CurrentMix(const DSPLSTATE *ps)
{
    const BYTE *pMix = ps->apBlocks[DSPL_BLOCK_MIX];
    if (pMix == NULL || ps->acbBlocks[DSPL_BLOCK_MIX] < sizeof(JNLSETROP2MIX))
        return MIX_DEFAULT;
    return JnlRead<JNLSETROP2MIX>(pMix).wMix;
}

// The raster operation of the mix: the foreground code for both halves, or
// the codes as recorded.
static DWORD MixRop(WORD wMix, BOOL fForegroundOnly)
{
    if (fForegroundOnly)
        wMix = (WORD)((wMix & 0xFF) | ((wMix & 0xFF) << 8));
    return DsplRop2ToRop3(wMix);
}

// The kind byte of a brush record and the style byte of a pen record.
static BYTE BrushKind(const BYTE *pBrush)
{
    return pBrush[offsetof(JNLSETBRUSH, bKind)];
}
static BYTE PenStyle(const BYTE *pPen)
{
    return pPen[offsetof(JNLSETPEN, bStyle)];
}

static BOOL SolidOrPattern(const BYTE *pBrush)
{
    return pBrush != NULL &&
           (BrushKind(pBrush) == JNL_BRUSH_SOLID || BrushKind(pBrush) == JNL_BRUSH_PATTERN);
}

static BOOL PenSolidStyle(const BYTE *pPen)
{
    BYTE b = PenStyle(pPen) & DSPL_PEN_NIBBLE;
    return (PenStyle(pPen) & JNL_PEN_ALTERNATE) == 0 && (b == 0 || b == 6);
}

// One pass of a figure: the pen, the brush and the mix it is painted with.
struct PASS
{
    const BYTE *pPen;
    DWORD cbPen;
    const BYTE *pBrush;
    DWORD cbBrush;
    WORD wMix;
    BOOL fBackground; // the background pass of a hatch fill
};

struct PASSES
{
    PASS a[2];
    int c;
    JNLSETPEN pen;     // the solid pass under a dashed pen
    JNLSETBRUSH brush; // the background pass of a hatch fill
};

// The passes of a figure with this pen and brush: a hatch fill and a
// dashed pen under the default mix are painted over a solid pass.
static void MakePasses(PASSES *pps, const BYTE *pPen, DWORD cbPen, const BYTE *pBrush,
                       DWORD cbBrush, BOOL fFill, WORD wMix)
{
    pps->c = 1;
    PASS &p = pps->a[0];
    p.pPen = pPen;
    p.cbPen = cbPen;
    p.pBrush = pBrush;
    p.cbBrush = cbBrush;
    p.wMix = wMix;
    p.fBackground = FALSE;
    if (wMix != MIX_DEFAULT)
        return;
    if (fFill && pBrush != NULL && BrushKind(pBrush) == JNL_BRUSH_HATCH) {
        // A solid brush of the hatch's background colour.
        DWORD dwBack = JnlRead<JNLSETBRUSH>(pBrush).dwBack;
        pps->brush = {JNL_SETBRUSH, 0, JNL_BRUSH_SOLID, 0, dwBack, 0};
        pps->a[1] = p;
        pps->a[1].wMix = (WORD)((wMix & 0xFF) | (11 << 8));
        p.pPen = NULL;
        p.cbPen = 0;
        p.pBrush = (const BYTE *)&pps->brush;
        p.cbBrush = sizeof pps->brush;
        p.fBackground = TRUE;
        pps->c = 2;
        return;
    }
    BYTE bNibble = pPen != NULL ? (PenStyle(pPen) & DSPL_PEN_NIBBLE) : 0;
    if (pPen != NULL && (PenStyle(pPen) & JNL_PEN_ALTERNATE) == 0 && bNibble >= 1 && bNibble <= 4) {
        // The same pen unstyled, in the colour of the record's last word.
        pps->pen = JnlRead<JNLSETPEN>(pPen);
        pps->pen.bStyle &= JNL_PEN_GEOMETRIC;
        pps->pen.dwColor = pps->pen.dwLast;
        pps->a[1] = p;
        p.pPen = (const BYTE *)&pps->pen;
        p.cbPen = sizeof pps->pen;
        pps->c = 2;
    }
}

static void Block(const DSPLSTATE *ps, int i, const BYTE **pp, DWORD *pcb)
{
    *pp = ps->apBlocks[i];
    *pcb = *pp != NULL ? ps->acbBlocks[i] : 0;
}

static void ClearPosition(PDSPLSTATE ps)
{
    ps->lPosX = DSPL_NOPOS_X;
    ps->lPosY = DSPL_NOPOS_Y;
}

static BOOL PenSolid(const BYTE *pPen)
{
    return pPen != NULL && (PenStyle(pPen) & DSPL_PEN_NIBBLE) == 0;
}

// The selected pen and brush records, each only when the record draws with
// it (fPen, fBrush); NULL and 0 otherwise.
static void SelectedBlocks(PDSPLSTATE ps, BOOL fPen, BOOL fBrush, const BYTE **ppPen, DWORD *pcbPen,
                           const BYTE **ppBrush, DWORD *pcbBrush)
{
    *ppPen = *ppBrush = NULL;
    *pcbPen = *pcbBrush = 0;
    if (fPen)
        Block(ps, DSPL_BLOCK_PEN, ppPen, pcbPen);
    if (fBrush)
        Block(ps, DSPL_BLOCK_BRUSH, ppBrush, pcbBrush);
}

static void PaintFigure(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord, const POINTS *pp)
{
    PDSPLSTATE ps = pc->pState;
    JNLPOINTSHEAD head = JnlRead<JNLPOINTSHEAD>(pRecord);
    BYTE bFlags = head.bFlags;
    WORD wKind = head.wKind;
    const BYTE *pPen, *pBrush;
    DWORD cbPen, cbBrush;
    SelectedBlocks(ps, (bFlags & JNL_PTS_SOLIDPEN) != 0,
                   (bFlags & (JNL_PTS_RECTANGLES | JNL_PTS_PATTERNPEN)) != 0, &pPen, &cbPen,
                   &pBrush, &cbBrush);
    WORD wMix = CurrentMix(ps);
    BOOL fFill = (bFlags & JNL_PTS_RECTANGLES) != 0;
    // A region with a brush or a solid pen is filled as traced outlines, a
    // path painted under the clip; with a styled pen alone it is drawn row by row.
    BOOL fTrace = wKind == JNL_KIND_REGION && (pBrush != NULL || PenSolid(pPen));
    PASSES passes;
    MakePasses(&passes, pPen, cbPen, pBrush, cbBrush, fFill, wMix);
    DsplSendClip(pc, TRUE);
    BOOL fLineKind =
        wKind == JNL_KIND_SPANS || wKind == JNL_KIND_RUNOPEN || wKind == JNL_KIND_RUNCLOSE;
    for (int i = 0; i < passes.c; i++) {
        const PASS &p = passes.a[i];
        BOOL fPen = FALSE, fBrush = FALSE;
        const BYTE *pPenUsed = NULL, *pBrushUsed = NULL;
        JNLSETBRUSH penBrush = {JNL_SETBRUSH, 0, JNL_BRUSH_SOLID, 0, 0, 0};
        JNLSETPEN brushPen = {JNL_SETPEN, 0, 0, 0, 0, 1, 0, 0};
        if (fTrace && p.pPen != NULL) {
            // The outlines are filled: the pen's colour becomes a solid brush.
            penBrush.dwColor = JnlRead<JNLSETPEN>(p.pPen).dwColor;
            fBrush = DsplSelectBrush(pc, (const BYTE *)&penBrush, sizeof penBrush, DSPL_CK_FILL,
                                     DSPL_CK_FILL);
            pBrushUsed = (const BYTE *)&penBrush;
        } else if (p.pPen != NULL && DsplSelectPen(pc, p.pPen, p.cbPen)) {
            fPen = TRUE;
            pPenUsed = p.pPen;
        }
        if (fLineKind && fFill && p.pBrush != NULL) {
            // Spans and brush runs are drawn as width-1 lines in the brush colour.
            JNLSETBRUSH brush = JnlRead<JNLSETBRUSH>(p.pBrush);
            brushPen.bStyle = brush.bKind == 1 ? DSPL_PEN_NONE : 0; // kind 1: no pen
            brushPen.dwColor = brush.dwColor;
            fPen = DsplSelectPen(pc, (const BYTE *)&brushPen, sizeof brushPen);
            pPenUsed = fPen ? (const BYTE *)&brushPen : NULL;
        } else if (p.pBrush != NULL &&
                   DsplSelectBrush(pc, p.pBrush, p.cbBrush, DSPL_CK_FILL, DSPL_CK_FILL)) {
            fBrush = TRUE;
            pBrushUsed = p.pBrush;
        }
        if (wKind == JNL_KIND_RUNOPEN && fFill)
            ps->dwStateFlags |= DSPL_SF_BRUSHRUN;
        if (wKind == JNL_KIND_RUNCLOSE)
            ps->dwStateFlags &= ~(DWORD)DSPL_SF_BRUSHRUN;
        if (fPen && fBrush)
            VtDrawMode(pc, 2);
        else if (fPen || (fBrush && (bFlags & JNL_PTS_PATTERNPEN)))
            VtDrawMode(pc, 0);
        else if (fBrush)
            VtDrawMode(pc, 1);
        else if ((ps->dwStateFlags & DSPL_SF_BRUSHRUN) == 0) {
            VtPacked(pc, FALSE);
            pc->pOps->pfnFlush(pc->pOps);
            continue;
        }
        VtImageRotation(pc,
                        wKind == JNL_KIND_POLYGON_ALT || wKind == JNL_KIND_POLYGONS_ALT ? 1 : 0);
        BOOL fForeground = (ps->dwStateFlags & DSPL_SF_BRUSHRUN) != 0 ||
                           SolidOrPattern(fBrush ? pBrushUsed : NULL) ||
                           (!fBrush && fPen && PenSolidStyle(pPenUsed));
        DWORD dwRop = MixRop(p.wMix, fForeground);
        VtWriteFunction(pc, DSPL_WF_FILL, dwRop);
        VtWriteFunction(pc, DSPL_WF_PEN, dwRop);
        if (p.wMix != MIX_NOTHING)
            DirectFigure(pc, wKind, pp, pRecord, cbRecord, fTrace);
        // A solid pen filled the outlines as a brush: the brush goes back.
        if (fTrace && p.pPen != NULL && p.pBrush == NULL) {
            const BYTE *pStored;
            DWORD cbStored;
            Block(ps, DSPL_BLOCK_BRUSH, &pStored, &cbStored);
            if (pStored != NULL)
                DsplSelectBrush(pc, pStored, cbStored, DSPL_CK_FILL, DSPL_CK_FILL);
        }
    }
    ClearPosition(ps);
}

// ---- Paths -------------------------------------------------------------------------

// Starts a figure at (x, y) when one is due; gives the current point.
static BOOL FigureStart(PDSPLCONTEXT pc, BYTE bFlags, LONG x, LONG y, LONG *px, LONG *py)
{
    PDSPLSTATE ps = pc->pState;
    if ((ps->dwPathFlags & PF_FIGURE) || (bFlags & JNL_PTS_STARTFIGURE)) {
        DrawMoveTo(pc, x, y);
        ps->dwPathFlags &= ~(DWORD)PF_FIGURE;
        *px = x;
        *py = y;
        return TRUE;
    }
    *px = ps->alLastPoint[DSPL_X];
    *py = ps->alLastPoint[DSPL_Y];
    return FALSE;
}

static void SetLastPoint(PDSPLSTATE ps, LONG x, LONG y)
{
    ps->alLastPoint[DSPL_X] = x;
    ps->alLastPoint[DSPL_Y] = y;
}

// "GS 1;n;points<mnemonic>": the points from iFirst relative to the current point.
static void SegmentList(PDSPLCONTEXT pc, const LONG *ax, const LONG *ay, DWORD c, LONG x0, LONG y0,
                        LPCSTR pszMnemonic)
{
    DRAWOUT o;
    DrawOpen(&o, pc, TRUE);
    DrawBegin(&o, TRUE);
    DrawNum(&o, DsplRecording(pc) ? 0 : 1);
    DrawNum(&o, (LONG)c);
    PointList(&o, ax, ay, c, x0, y0);
    DrawEnd(&o, pszMnemonic);
}

// The same for the record's points iFirst up to iEnd.
static void PointsSegments(PDSPLCONTEXT pc, const POINTS *pp, DWORD iFirst, DWORD iEnd, LONG x0,
                           LONG y0, LPCSTR pszMnemonic)
{
    DRAWOUT o;
    DrawOpen(&o, pc, TRUE);
    DrawBegin(&o, TRUE);
    DrawNum(&o, DsplRecording(pc) ? 0 : 1);
    DrawNum(&o, (LONG)(iEnd - iFirst));
    PointListOf(&o, pp, iFirst, iEnd, x0, y0);
    DrawEnd(&o, pszMnemonic);
}

static void RoundRectSegment(PDSPLCONTEXT pc, LONG l, LONG t, LONG r, LONG b, LONG rx, LONG ry)
{
    DRAWOUT o;
    DrawOpen(&o, pc, TRUE);
    DrawBegin(&o, FALSE);
    LONG al[7] = {0, l, t, r, b, rx, ry};
    for (LONG v : al)
        DrawNum(&o, v);
    DrawEnd(&o, "rrpG");
}

// Each polygon is a figure of its own, drawn as a point list: the first
// starts a figure as any point list does, the others always do, after the
// one before is closed when the record's figures end closed.
static void PolygonSegments(PDSPLCONTEXT pc, BYTE bFlags, const BYTE *pRecord, DWORD cbRecord)
{
    PDSPLSTATE ps = pc->pState;
    POLYGONS pg;
    if (!PolygonsOf(pRecord, cbRecord, &pg))
        return;
    const POINTS *pp = &pg.pts;
    BOOL fClosed =
        (bFlags & (JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED)) == (JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED);
    BOOL fFirst = TRUE;
    DWORD iPoint = 0;
    for (DWORD k = 0; k < pg.cPolygons; k++) {
        DWORD c = PolygonCount(&pg, k);
        if (c == 0)
            continue;
        if (!fFirst) {
            if (fClosed) {
                DRAWOUT o;
                DrawOpen(&o, pc, TRUE);
                DrawBegin(&o, FALSE);
                DrawEnd(&o, "clpG");
            }
            ps->dwPathFlags |= PF_FIGURE;
        }
        fFirst = FALSE;
        LONG x, y;
        DWORD iFirst =
            iPoint + (FigureStart(pc, bFlags, X(pp, iPoint), Y(pp, iPoint), &x, &y) ? 1 : 0);
        DWORD iEnd = iPoint + c;
        if (iEnd > iFirst)
            PointsSegments(pc, pp, iFirst, iEnd, x, y, "lnpG");
        SetLastPoint(ps, X(pp, iEnd - 1), Y(pp, iEnd - 1));
        iPoint = iEnd;
    }
}

// The segments of a record inside a path; FALSE for kinds that add none.
static BOOL PathSegments(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord, const POINTS *pp)
{
    JNLPOINTSHEAD head = JnlRead<JNLPOINTSHEAD>(pRecord);
    BYTE bFlags = head.bFlags;
    WORD wKind = head.wKind;
    PDSPLSTATE ps = pc->pState;
    LONG a = ps->wEdgeAdjust;
    LONG x, y;
    switch (wKind) {
    case JNL_KIND_PATHCLOSE: return TRUE;
    case JNL_KIND_BEZIER:
    case JNL_KIND_POLYLINE:
    case JNL_KIND_POLYGON_ALT:
    case JNL_KIND_POLYGON: {
        DWORD c = pp->c;
        if (c == 0)
            return TRUE;
        LPCSTR pszMnemonic = wKind == JNL_KIND_BEZIER ? "bzpG" : "lnpG";
        LONG ax[4], ay[4];
        if (wKind != JNL_KIND_BEZIER && c == 4 && (bFlags & JNL_PTS_STARTFIGURE) &&
            (wKind != JNL_KIND_POLYLINE || a == 1) && RectangleCorners(pp, a, ax, ay)) {
            // The figure moves to the adjusted first corner; the list carries all four corners.
            FigureStart(pc, bFlags, X(pp, 0), Y(pp, 0), &x, &y);
            DrawMoveTo(pc, ax[0], ay[0]);
            SegmentList(pc, ax, ay, 4, ax[0], ay[0], pszMnemonic);
            SetLastPoint(ps, ax[3], ay[3]);
            return TRUE;
        }
        // A record that starts a figure begins with the point moved to; one that
        // continues a figure holds segment points only.
        DWORD iFirst = FigureStart(pc, bFlags, X(pp, 0), Y(pp, 0), &x, &y) ? 1 : 0;
        if (c > iFirst)
            PointsSegments(pc, pp, iFirst, c, x, y, pszMnemonic);
        SetLastPoint(ps, X(pp, c - 1), Y(pp, c - 1));
        return TRUE;
    }
    case JNL_KIND_RECTANGLES:
        if (pp->c < 2)
            return TRUE;
        FigureStart(pc, bFlags, X(pp, 0), Y(pp, 0), &x, &y);
        for (DWORD i = 0; i + 1 < pp->c; i += 2) {
            LONG l = X(pp, i), t = Y(pp, i), r = X(pp, i + 1), b = Y(pp, i + 1);
            AdjustCorner(a, l, t, &r, &b);
            RoundRectSegment(pc, l, t, r, b, 0, 0);
            SetLastPoint(ps, X(pp, i + 1), Y(pp, i + 1));
        }
        return TRUE;
    case JNL_KIND_ARC:
    case JNL_KIND_CHORD:
    case JNL_KIND_PIE: {
        if (pp->c < 4)
            return TRUE;
        FigureStart(pc, bFlags, X(pp, 2), Y(pp, 2), &x, &y);
        if (wKind == JNL_KIND_ARC) {
            LONG l0 = 0;
            Arc(pc, pp, &l0, 1, "eavpG", TRUE, TRUE);
        } else {
            LONG al[2] = {0, wKind == JNL_KIND_PIE ? 1 : 0};
            Arc(pc, pp, al, 2, "efvpG", TRUE, TRUE);
        }
        SetLastPoint(ps, X(pp, 3), Y(pp, 3));
        return TRUE;
    }
    case JNL_KIND_ELLIPSE: {
        if (pp->c < 2)
            return TRUE;
        ELLIPSE e = EllipseOf(X(pp, 0), Y(pp, 0), X(pp, 1), Y(pp, 1));
        LONG l = X(pp, 0);
        FigureStart(pc, bFlags, l, e.cy, &x, &y);
        DRAWOUT o;
        DrawOpen(&o, pc, TRUE);
        DrawBegin(&o, FALSE);
        LONG al[10] = {0, e.cx, e.cy, e.rx, e.ry, e.rx, 0, e.rx, 0, 0};
        for (LONG v : al)
            DrawNum(&o, v);
        DrawEnd(&o, "eavpG");
        SetLastPoint(ps, l, e.cy);
        return TRUE;
    }
    case JNL_KIND_ROUNDRECT: {
        if (pp->c < 3)
            return TRUE;
        LONG l = X(pp, 0), t = Y(pp, 0), r = X(pp, 1), b = Y(pp, 1);
        FigureStart(pc, bFlags, l, t, &x, &y);
        AdjustCorner(a, l, t, &r, &b);
        RoundRectSegment(pc, l, t, r, b, X(pp, 2) / 2, Y(pp, 2) / 2);
        SetLastPoint(ps, X(pp, 1), Y(pp, 1));
        return TRUE;
    }
    case JNL_KIND_POLYGONS_ALT:
    case JNL_KIND_POLYGONS: PolygonSegments(pc, bFlags, pRecord, cbRecord); return TRUE;
    default: return FALSE;
    }
}

BOOL DsplBeginPath(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord)
{
    if (!DsplUsable(pc) || !DsplCheckRecord(pRecord, cbRecord, JNL_BEGINPATH, JNL_BEGINPATH))
        return FALSE;
    PDSPLSTATE ps = pc->pState;
    if (ps->dwPathDepth == 0) {
        ps->adwPathValues[DSPL_PATH_PAINT] = 0;
        DRAWOUT o;
        DrawOpen(&o, pc, TRUE);
        DrawBegin(&o, FALSE);
        DrawNum(&o, 0);
        DrawEnd(&o, "bgpG");
    }
    ps->dwPathDepth++;
    ps->dwPathFlags |= PF_FIGURE;
    ClearPosition(ps);
    return TRUE;
}

// The rectangle clip in force made a clip path, so that a path can be painted under it.
void DsplClipRectangleToPath(PDSPLCONTEXT pc)
{
    PDSPLSTATE ps = pc->pState;
    const LONG *al = ps->alClip;
    if (ps->dwClipMode == 2 || (al[0] == 0 && al[1] == 0 && al[2] == 0 && al[3] == 0))
        return;
    LONG r = al[2], b = al[3];
    AdjustCorner(ps->wEdgeAdjust, al[0], al[1], &r, &b);
    DRAWOUT o;
    DrawOpen(&o, pc, TRUE);
    DrawBegin(&o, FALSE);
    DrawNum(&o, 1);
    DrawEnd(&o, "bgpG");
    DrawMoveTo(pc, al[0], al[1]);
    RoundRectSegment(pc, al[0], al[1], r, b, 0, 0);
    DrawOpen(&o, pc, TRUE);
    DrawBegin(&o, FALSE);
    DrawEnd(&o, "clpG");
    DrawBegin(&o, FALSE);
    DrawEnd(&o, "enpG");
    VtClipMode(pc, 2);
    DrawOpen(&o, pc, TRUE);
    DrawBegin(&o, FALSE);
    DrawNum(&o, 1);
    DrawNum(&o, 2);
    DrawEnd(&o, "capG");
    ps->dwClipFromPath = 1;
    ps->dwStateFlags &= ~(DWORD)DSPL_SF_NOCLIP;
}

BOOL DsplEndPath(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord)
{
    if (!DsplUsable(pc) || !DsplCheckRecord(pRecord, cbRecord, JNL_ENDPATH, JNL_ENDPATH))
        return FALSE;
    PDSPLSTATE ps = pc->pState;
    // An end without its begin has no path to paint.
    if (ps->dwPathDepth == 0)
        return TRUE;
    if (--ps->dwPathDepth != 0)
        return TRUE;
    BYTE bFlags = pRecord[offsetof(JNLHEAD, bFlags)];
    BOOL fWinding = (bFlags & JNL_END_WINDING) != 0 && (bFlags & JNL_END_ALTERNATE) == 0;
    const BYTE *pPen, *pBrush;
    DWORD cbPen, cbBrush;
    SelectedBlocks(ps, (bFlags & JNL_END_STROKE) != 0,
                   (bFlags & (JNL_END_FILL | JNL_END_PATTERNSTROKE)) != 0, &pPen, &cbPen, &pBrush,
                   &cbBrush);
    WORD wMix = CurrentMix(ps);
    PASSES passes;
    MakePasses(&passes, pPen, cbPen, pBrush, cbBrush, (bFlags & JNL_END_FILL) != 0, wMix);
    // Only the hatch fill is painted in two passes here.
    if (passes.c == 2 && !passes.a[0].fBackground) {
        passes.a[0] = passes.a[1];
        passes.c = 1;
    }
    DRAWOUT o;
    DrawOpen(&o, pc, TRUE);
    DrawBegin(&o, FALSE);
    DrawEnd(&o, "enpG");
    if (wMix != MIX_NOTHING) {
        for (int i = 0; i < passes.c; i++) {
            const PASS &p = passes.a[i];
            BOOL fPen = p.pPen != NULL && DsplSelectPen(pc, p.pPen, p.cbPen);
            BOOL fBrush = p.pBrush != NULL &&
                          DsplSelectBrush(pc, p.pBrush, p.cbBrush, DSPL_CK_FILL, DSPL_CK_FILL);
            if (fPen || fBrush)
                DsplClipRectangleToPath(pc);
            BOOL fFill = fBrush && (bFlags & JNL_END_FILL) != 0;
            BOOL fStroke = fPen || (fBrush && (bFlags & JNL_END_PATTERNSTROKE) != 0);
            DWORD d;
            if (p.fBackground)
                d = fWinding ? 1 : 2;
            else if (fFill && fStroke)
                d = fWinding ? 3 : 4;
            else if (fStroke)
                d = 0;
            else if (fFill)
                d = fWinding ? 1 : 2;
            else {
                // Neither fill nor stroke: the path is the clip to come.
                ps->adwPathValues[DSPL_PATH_FILL] = fWinding ? 1 : 2;
                ps->dwStateFlags &= ~(DWORD)DSPL_SF_PATHCLIP;
                break;
            }
            BOOL fForeground = SolidOrPattern(fBrush ? p.pBrush : NULL) ||
                               (!fBrush && fPen && PenSolidStyle(p.pPen));
            VtWriteFunction(pc, DSPL_WF_FILL, MixRop(p.wMix, fForeground));
            if (fPen)
                VtWriteFunction(pc, DSPL_WF_PEN, MixRop(p.wMix, PenSolidStyle(p.pPen)));
            DrawOpen(&o, pc, TRUE);
            DrawBegin(&o, FALSE);
            DrawNum(&o, (LONG)ps->adwPathValues[DSPL_PATH_PAINT]);
            DrawNum(&o, (LONG)d);
            DrawEnd(&o, "drpG");
        }
    }
    ClearPosition(ps);
    return TRUE;
}

// The kinds drawn as figures of their own. Regions (5) and several polygons
// (16404, 16406) come in layouts of their own, which the journal reader frames.
static BOOL DirectKind(WORD wKind)
{
    switch (wKind) {
    case JNL_KIND_BEZIER:
    case JNL_KIND_ARC:
    case JNL_KIND_SPANS:
    case JNL_KIND_REGION:
    case JNL_KIND_RECTANGLES:
    case JNL_KIND_ELLIPSE:
    case JNL_KIND_POLYLINE:
    case JNL_KIND_POLYGON_ALT:
    case JNL_KIND_POLYGON:
    case JNL_KIND_CHORD:
    case JNL_KIND_PIE:
    case JNL_KIND_ROUNDRECT:
    case JNL_KIND_RUNOPEN:
    case JNL_KIND_RUNCLOSE:
    case JNL_KIND_POLYGONS_ALT:
    case JNL_KIND_POLYGONS: return TRUE;
    default: return FALSE;
    }
}

BOOL DsplDrawPoints(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord)
{
    if (!DsplUsable(pc) || !DsplCheckRecord(pRecord, cbRecord, JNL_POINTS, JNL_POINTS))
        return FALSE;
    PDSPLSTATE ps = pc->pState;
    JNLPOINTSHEAD head = JnlRead<JNLPOINTSHEAD>(pRecord);
    BYTE bFlags = head.bFlags;
    WORD wKind = head.wKind;
    POINTS pts;
    pts.c = head.cPoints;
    pts.pb = pRecord + sizeof(JNLPOINTSHEAD);
    pts.fLong = (bFlags & JNL_FLAG_LONG) != 0;
    if (ps->dwPathDepth == 0) {
        if (DirectKind(wKind))
            PaintFigure(pc, pRecord, cbRecord, &pts);
        return TRUE;
    }
    if (PathSegments(pc, pRecord, cbRecord, &pts) &&
        (bFlags & (JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED)) == (JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED)) {
        DRAWOUT o;
        DrawOpen(&o, pc, TRUE);
        DrawBegin(&o, FALSE);
        DrawEnd(&o, "clpG");
        ps->dwPathFlags |= PF_FIGURE;
    }
    return TRUE;
}
