// Regions given as rows (point kind 5): traced into outlines that are filled
// as one path, or drawn row by row as horizontal segments.
#include "pagegen.h"

// One row of a region record: edges in pairs, the same for every dot row
// from top to bottom - 1.
struct REGIONROW
{
    LONG lTop, lBottom;
    DWORD cPairs;
    const BYTE *pbEdges; // cPairs x (left, right) as i16
};

// Reads the row at *pdwOff of a region record and moves past it; FALSE when
// the record ends or the row does not hold together.
static BOOL NextRow(const BYTE *pRecord, DWORD cbRecord, DWORD *pdwOff, REGIONROW *pRow)
{
    DWORD off = *pdwOff;
    if (off > cbRecord || cbRecord - off < 8)
        return FALSE;
    LONG n = (SHORT)LeGet16(pRecord + off);
    if (n < 0 || (n & 1) != 0 || cbRecord - off < 8 + 2 * (DWORD)n)
        return FALSE;
    pRow->lTop = (SHORT)LeGet16(pRecord + off + 2);
    pRow->lBottom = (SHORT)LeGet16(pRecord + off + 4);
    pRow->cPairs = (DWORD)n / 2;
    pRow->pbEdges = pRecord + off + 6;
    if (pRow->lBottom < pRow->lTop || (SHORT)LeGet16(pRecord + off + 6 + 2 * n) != n)
        return FALSE;
    *pdwOff = off + 8 + 2 * (DWORD)n;
    return TRUE;
}

static DWORD RowCount(const BYTE *pRecord)
{
    return JnlRead<JNLPOINTSHEAD>(pRecord).cPoints;
}

static void Pair(const REGIONROW *pRow, DWORD i, LONG *pl, LONG *pr)
{
    *pl = (SHORT)LeGet16(pRow->pbEdges + 4 * i);
    *pr = (SHORT)LeGet16(pRow->pbEdges + 4 * i + 2);
}

void DsplRegionSpans(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord)
{
    LONG a = pc->pState->wEdgeAdjust;
    BOOL fRec = DsplRecording(pc);
    DRAWOUT o;
    DrawOpen(&o, pc, TRUE);
    DWORD off = sizeof(JNLPOINTSHEAD), cRows = RowCount(pRecord);
    REGIONROW row;
    for (DWORD iRow = 0; iRow < cRows && NextRow(pRecord, cbRecord, &off, &row); iRow++) {
        for (LONG y = row.lTop; y < row.lBottom; y++) {
            for (DWORD i = 0; i < row.cPairs; i++) {
                LONG xl, xr;
                Pair(&row, i, &xl, &xr);
                DrawSpan(&o, xl, xr, y, a, fRec);
            }
        }
    }
}

// ---- Tracing ---------------------------------------------------------------------------

// A run: the pairs of consecutive dot rows, one pair each, from y0 down.
struct RUN
{
    SHORT *ps; // left, right per dot row
    DWORD cMax;
    DWORD m;
    LONG y0;
    LONG lLastBottom; // bottom of the row added last
};

// Writes the closed outline of a run: a move to its start, the list of its
// points and the close.
static void WriteRun(PDSPLCONTEXT pc, const RUN *pr)
{
    LONG a = pc->pState->wEdgeAdjust;
    BOOL fRec = DsplRecording(pc);
    DWORD m = pr->m;
    const SHORT *ps = pr->ps;
    LONG y0 = pr->y0;
    // A single dot row counts as two equal ones.
    LONG l0 = ps[0], r0 = ps[1];
    LONG l1 = m >= 2 ? ps[2] : l0, r1 = m >= 2 ? ps[3] : r0;
    LONG lLast = ps[2 * (m - 1)], rLast = ps[2 * (m - 1) + 1];

    LONG xStart = r0 - a, yStart = y0;
    DrawMoveTo(pc, xStart, yStart);
    DRAWOUT o;
    DrawOpen(&o, pc, TRUE);

    // The points go out as they are made: relative to the point before (the
    // first to the start), or absolute in recording mode.
    LONG xPrev = xStart, yPrev = yStart;
    auto Point = [&](LONG x, LONG y) {
        DrawNum(&o, fRec ? x : x - xPrev);
        DrawNum(&o, fRec ? y : y - yPrev);
        xPrev = x;
        yPrev = y;
    };
    auto LeftVertex = [&](DWORD j) {
        return ps[2 * (j + 1)] - ps[2 * j] != ps[2 * j] - ps[2 * (j - 1)];
    };
    auto RightVertex = [&](DWORD j) {
        return ps[2 * (j + 1) + 1] - ps[2 * j + 1] != ps[2 * j + 1] - ps[2 * (j - 1) + 1];
    };
    DWORD cPoints = 3;
    if (m >= 3) {
        cPoints = 4;
        for (DWORD j = 1; j + 1 < m; j++)
            cPoints += (LeftVertex(j) ? 1 : 0) + (RightVertex(j) ? 1 : 0);
    }
    // The outline list takes the space form of every other piece-built point list.
    DrawBegin(&o, TRUE);
    DrawNum(&o, fRec ? 0 : 1);
    DrawNum(&o, (LONG)cPoints);
    if (m < 3) {
        LONG d = a == 0 ? 2 : 1;
        Point(l0, y0);
        Point(l1, y0 + d);
        Point(r1 - a, y0 + d);
    } else {
        Point(l0, y0);
        for (DWORD j = 1; j + 1 < m; j++)
            if (LeftVertex(j))
                Point(ps[2 * j], y0 + (LONG)j);
        LONG yEnd = y0 + (LONG)m - a;
        Point(lLast, yEnd);
        Point(rLast - a, yEnd);
        Point(rLast - a, yEnd - 1);
        for (DWORD j = m - 2; j >= 1; j--)
            if (RightVertex(j))
                Point(ps[2 * j + 1] - a, y0 + (LONG)j);
    }
    DrawEnd(&o, "lnpG");
    DrawBegin(&o, FALSE);
    DrawEnd(&o, "clpG");
}

// An end of one pair lies within the other, ends included.
static BOOL Within(LONG v, LONG l, LONG r)
{
    return l <= r ? (v >= l && v <= r) : (v >= r && v <= l);
}
static BOOL Overlap(LONG l1, LONG r1, LONG l2, LONG r2)
{
    return Within(l1, l2, r2) || Within(r1, l2, r2) || Within(l2, l1, r1) || Within(r2, l1, r1);
}

void DsplRegionOutlines(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord)
{
    PDSPLSTATE ps = pc->pState;
    DWORD cRows = RowCount(pRecord);
    // The work buffer holds a pair for every dot row of the region.
    ULONGLONG cDotRows = 0;
    DWORD cMaxPairs = 0, off = sizeof(JNLPOINTSHEAD);
    REGIONROW row;
    for (DWORD iRow = 0; iRow < cRows && NextRow(pRecord, cbRecord, &off, &row); iRow++) {
        cDotRows += (ULONGLONG)(row.lBottom - row.lTop);
        if (row.cPairs > cMaxPairs)
            cMaxPairs = row.cPairs;
    }
    if (cDotRows < 2)
        cDotRows = 2;
    if (cDotRows > 0x0FFFFFFF)
        return;
    RUN run;
    run.cMax = (DWORD)cDotRows;
    run.ps = (SHORT *)HeapAlloc(ps->hHeap, 0, (SIZE_T)run.cMax * 2 * sizeof(SHORT));
    if (run.ps == NULL)
        return;

    // Painted as a path, the region is clipped by the rectangle clip in force
    // only once that rectangle is the clip path.
    DsplClipRectangleToPath(pc);
    DRAWOUT o;
    DrawOpen(&o, pc, TRUE);
    DrawBegin(&o, FALSE);
    DrawNum(&o, 0);
    DrawEnd(&o, "bgpG");
    for (DWORD i = 0; i < cMaxPairs; i++) {
        run.m = 0;
        off = sizeof(JNLPOINTSHEAD);
        for (DWORD iRow = 0; iRow < cRows && NextRow(pRecord, cbRecord, &off, &row); iRow++) {
            // A row without an i-th pair, or without dot rows, adds nothing.
            if (row.cPairs <= i || row.lBottom == row.lTop)
                continue;
            LONG l, r;
            Pair(&row, i, &l, &r);
            if (run.m != 0 &&
                (row.lTop != run.lLastBottom ||
                 !Overlap(l, r, run.ps[2 * (run.m - 1)], run.ps[2 * (run.m - 1) + 1]))) {
                WriteRun(pc, &run);
                run.m = 0;
            }
            if (run.m == 0)
                run.y0 = row.lTop;
            for (LONG y = row.lTop; y < row.lBottom && run.m < run.cMax; y++) {
                run.ps[2 * run.m] = (SHORT)l;
                run.ps[2 * run.m + 1] = (SHORT)r;
                run.m++;
            }
            run.lLastBottom = row.lBottom;
        }
        if (run.m != 0)
            WriteRun(pc, &run);
    }
    HeapFree(ps->hHeap, 0, run.ps);
    DrawOpen(&o, pc, TRUE);
    DrawBegin(&o, FALSE);
    DrawEnd(&o, "enpG");
    VtClipMode(pc, 2);
    DrawOpen(&o, pc, TRUE);
    DrawBegin(&o, FALSE);
    DrawNum(&o, 0);
    DrawNum(&o, ps->wEdgeAdjust == 0 ? 1 : 2);
    DrawEnd(&o, "drpG");
}
