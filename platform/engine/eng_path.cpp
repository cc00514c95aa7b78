// Path objects: building (move, lines, Béziers, close), the batch
// enumeration drivers read them with, and the bounds.
#include <algorithm>
#include <climits>

#include "engine/eng_objects.h"
#include "base/entry.h"

namespace zvplat::eng {

namespace {
// Maps the address of the po inside a Path back to the Path itself. NewPath enters the pair and
// EngDeletePath takes it out.
Table<Path> g_paths;
// 1 << 22 is 4,194,304 points for a whole path, with the start points of figures counted in.
constexpr size_t kMaxPathPoints = 1u << 22; // keeps a runaway builder from eating memory
} // namespace

Path *PathOf(const PATHOBJ *ppo)
{
    return g_paths.Find(ppo);
}

Path *NewPath()
{
    // The table entry goes in before the pointer is handed out, so PathOf can find the path from
    // the first call on.
    auto *path = new Path;
    g_paths.Add(&path->po, path);
    return path;
}

static size_t PointCount(const Path &path)
{
    size_t c = 0;
    for (const Figure &f : path.figures) {
        // The start point is held outside the runs, so it is counted here: a start and one run of
        // 3 points make 4.
        c++;
        for (const PathRun &r : f.runs)
            c += r.pts.size();
    }
    return c;
}

// Appends points to the open figure; Béziers come in threes.
static bool AddPoints(Path *path, const POINTFIX *ppt, ULONG c, bool bBezier)
{
    if (!path->bOpenFigure || path->figures.empty()) {
        // Lines without a move start where the last figure ended, or at 0,0.
        Figure f;
        if (!path->figures.empty()) {
            // A closed figure hands on its start, because closing draws back to it. An open one
            // hands on its last point, or its start if it has no runs.
            const Figure &last = path->figures.back();
            // Taking pts.back() relies on no run being empty. PolyTo keeps a count of 0 away from
            // this function and AddRect passes 3.
            f.start = last.runs.empty() ? last.start : last.runs.back().pts.back();
            if (last.bClosed)
                f.start = last.start;
        }
        path->figures.push_back(f);
        path->bOpenFigure = true;
    }
    // Tested before the insert, so a refused call adds none of its points. PolyTo turns the false
    // into ERROR_NOT_ENOUGH_MEMORY.
    if (PointCount(*path) + c > kMaxPathPoints)
        return false;
    Figure &f = path->figures.back();
    // Neighbouring calls of one kind share a run, which sets the batches of PATHOBJ_bEnum: 2 line
    // points, 3 line points and 3 Bézier points become two runs, of 5 and 3.
    if (f.runs.empty() || f.runs.back().bBezier != bBezier)
        f.runs.push_back(PathRun{bBezier, {}});
    f.runs.back().pts.insert(f.runs.back().pts.end(), ppt, ppt + c);
    // Counts segments, not points: 6 Bézier points add 2, while 6 line points add 6.
    path->po.cCurves += bBezier ? c / 3 : c;
    if (bBezier)
        path->po.fl |= PO_BEZIERS;
    return true;
}

void AddRect(Path *path, const RECTL &r)
{
    // Pixel coordinates become 28.4 fixed point, 16 units to the pixel. The rectangle (0,0)-(10,5)
    // starts at (0,0) and gets the points (160,0), (160,80) and (0,80).
    POINTFIX start = {r.left * 16, r.top * 16};
    path->figures.push_back(Figure{start, {}, false});
    path->bOpenFigure = true;
    POINTFIX pts[3] = {
        {r.right * 16, r.top * 16}, {r.right * 16, r.bottom * 16}, {r.left * 16, r.bottom * 16}};
    AddPoints(path, pts, 3, false);
    // The fourth edge, back to the start, is not stored as a point; it exists through bClosed
    // alone.
    path->figures.back().bClosed = true;
    path->bOpenFigure = false;
}

} // namespace zvplat::eng

using namespace zvplat::eng;

ZVAPI PATHOBJ *APIENTRY EngCreatePath(void) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> PATHOBJ * { return &NewPath()->po; });
}

ZVAPI void APIENTRY EngDeletePath(PATHOBJ *ppo) noexcept
{
    // The entry leaves the table before the memory is freed, so a later lookup of the old address
    // does not lead to a freed path.
    delete g_paths.Remove(ppo);
}

ZVAPI BOOL APIENTRY PATHOBJ_bMoveTo(PATHOBJ *ppo, POINTFIX ptfx) noexcept
{
    Path *path = PathOf(ppo);
    if (path == nullptr) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        // A move after a move replaces the lone start point.
        if (path->bOpenFigure && !path->figures.empty() && path->figures.back().runs.empty())
            path->figures.back().start = ptfx;
        else
            path->figures.push_back(Figure{ptfx, {}, false});
        // Also set after a close, so that following lines join this figure rather than start
        // another one in AddPoints.
        path->bOpenFigure = true;
        return TRUE;
    });
}

// Line or Bezier points (whole curves of three) appended to the current
// figure, behind the wall of the entry named pszEntry.
static BOOL PolyTo(const char *pszEntry, PATHOBJ *ppo, POINTFIX *pptfx, ULONG cptfx,
                   bool bBezier) noexcept
{
    Path *path = PathOf(ppo);
    // A Bézier count must be a multiple of 3, as the figure already holds the first point of the
    // curve. A null pointer passes if the count is 0.
    if (path == nullptr || (bBezier && cptfx % 3 != 0) || (pptfx == NULL && cptfx != 0)) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return zvplat::Entry(pszEntry, FALSE, [&]() -> BOOL {
        // A count of 0 succeeds and changes nothing; letting it through would leave an empty run,
        // which AddPoints cannot take a last point from.
        if (cptfx != 0 && !AddPoints(path, pptfx, cptfx, bBezier)) {
            EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        return TRUE;
    });
}

ZVAPI BOOL APIENTRY PATHOBJ_bPolyLineTo(PATHOBJ *ppo, POINTFIX *pptfx, ULONG cptfx) noexcept
{
    return PolyTo(__func__, ppo, pptfx, cptfx, false);
}

ZVAPI BOOL APIENTRY PATHOBJ_bPolyBezierTo(PATHOBJ *ppo, POINTFIX *pptfx, ULONG cptfx) noexcept
{
    return PolyTo(__func__, ppo, pptfx, cptfx, true);
}

ZVAPI BOOL APIENTRY PATHOBJ_bCloseFigure(PATHOBJ *ppo) noexcept
{
    Path *path = PathOf(ppo);
    // Needs an open figure, so a second close in a row fails. A figure that is a lone start point
    // can be closed.
    if (path == nullptr || !path->bOpenFigure || path->figures.empty()) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    path->figures.back().bClosed = true;
    path->bOpenFigure = false;
    return TRUE;
}

ZVAPI void APIENTRY PATHOBJ_vEnumStart(PATHOBJ *ppo) noexcept
{
    if (Path *path = PathOf(ppo)) {
        // The position is kept in the path, so two enumerations of one path cannot run side by
        // side.
        path->iFigure = 0;
        path->iRun = 0;
    }
}

// One batch per run of lines or Béziers; the first batch of a subpath carries
// its start point. TRUE while more batches follow. The points stay valid until
// the next call.
ZVAPI BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ *ppo, PATHDATA *ppd) noexcept
{
    Path *path = PathOf(ppo);
    if (path == nullptr || ppd == NULL) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        if (ppd) {
            ppd->flags = 0;
            ppd->count = 0;
            ppd->pptfx = NULL;
        }
        return FALSE;
    }
    ppd->flags = 0;
    ppd->count = 0;
    ppd->pptfx = NULL;
    // Past the last figure the caller gets FALSE with the count of 0 set above, and the position
    // stays where it is.
    if (path->iFigure >= path->figures.size())
        return FALSE;
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        const Figure &f = path->figures[path->iFigure];
        path->batch.clear();
        if (path->iRun == 0) {
            ppd->flags |= PD_BEGINSUBPATH | PD_RESETSTYLE;
            // The start point is put in front of the first run, so a first batch of one Bézier
            // curve has 4 points and a later one has 3.
            path->batch.push_back(f.start);
        }
        if (path->iRun < f.runs.size()) {
            const PathRun &r = f.runs[path->iRun];
            if (r.bBezier)
                ppd->flags |= PD_BEZIERS;
            path->batch.insert(path->batch.end(), r.pts.begin(), r.pts.end());
        }
        // A figure without runs also ends here: its one batch is the start point alone, with both
        // the begin and the end flag.
        path->iRun++;
        if (path->iRun >= f.runs.size()) {
            ppd->flags |= PD_ENDSUBPATH;
            if (f.bClosed)
                ppd->flags |= PD_CLOSEFIGURE;
            path->iFigure++;
            path->iRun = 0;
        }
        ppd->count = (ULONG)path->batch.size();
        ppd->pptfx = path->batch.data();
        // The last batch returns FALSE but still carries points, so a caller must use the data
        // before it tests the result.
        return path->iFigure < path->figures.size();
    });
}

// The bounds of every point, control points included; all 0 for an empty path.
ZVAPI void APIENTRY PATHOBJ_vGetBounds(PATHOBJ *ppo, PRECTFX prectfx) noexcept
{
    if (prectfx == NULL)
        return;
    *prectfx = RECTFX{0, 0, 0, 0};
    Path *path = PathOf(ppo);
    if (path == nullptr) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    // The first point replaces the zeros. Otherwise a path from (160,160) to (320,320) would get
    // bounds reaching back to 0,0.
    bool bFirst = true;
    auto add = [&](const POINTFIX &p) {
        if (bFirst) {
            *prectfx = RECTFX{p.x, p.y, p.x, p.y};
            bFirst = false;
            return;
        }
        prectfx->xLeft = std::min(prectfx->xLeft, p.x);
        prectfx->yTop = std::min(prectfx->yTop, p.y);
        prectfx->xRight = std::max(prectfx->xRight, p.x);
        prectfx->yBottom = std::max(prectfx->yBottom, p.y);
    };
    for (const Figure &f : path->figures) {
        add(f.start);
        for (const PathRun &r : f.runs)
            for (const POINTFIX &p : r.pts)
                add(p);
    }
}
