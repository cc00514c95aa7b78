// Clip objects: trivial, one rectangle, or a region of rectangles (from a
// list or from a path), with the rectangle enumeration and the clip's path.
#include <algorithm>
#include <atomic>
#include <cairo.h>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>

#include "engine/eng_objects.h"
#include "zvplat/engine_objects.h"
#include "base/entry.h"

namespace zvplat::eng {

namespace {

Table<Clip> g_clips;
std::atomic<ULONG> g_ulClipUniq{0};

using Intervals = std::vector<std::pair<LONG, LONG>>;

// Rows of x intervals, each for a band [y0, y1), become rectangles; equal
// neighbouring bands are merged first.
void EmitBands(std::vector<std::pair<std::pair<LONG, LONG>, Intervals>> &bands,
               std::vector<RECTL> &out)
{
    std::vector<std::pair<std::pair<LONG, LONG>, Intervals>> merged;
    for (auto &b : bands) {
        if (b.second.empty())
            continue;
        if (!merged.empty() && merged.back().first.second == b.first.first &&
            merged.back().second == b.second)
            merged.back().first.second = b.first.second;
        else
            merged.push_back(b);
    }
    for (auto &b : merged)
        for (auto &iv : b.second)
            out.push_back(RECTL{iv.first, b.first.first, iv.second, b.first.second});
}

Intervals Union(Intervals iv)
{
    std::sort(iv.begin(), iv.end());
    Intervals out;
    for (auto &i : iv) {
        if (!out.empty() && i.first <= out.back().second)
            out.back().second = std::max(out.back().second, i.second);
        else
            out.push_back(i);
    }
    return out;
}

std::vector<RECTL> RegionOf(const std::vector<RECTL> &in)
{
    std::vector<RECTL> rects;
    std::vector<LONG> ys;
    for (const RECTL &r0 : in) {
        RECTL r = Normalized(r0);
        if (r.left < r.right && r.top < r.bottom) {
            rects.push_back(r);
            ys.push_back(r.top);
            ys.push_back(r.bottom);
        }
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<std::pair<std::pair<LONG, LONG>, Intervals>> bands;
    for (size_t i = 0; i + 1 < ys.size(); i++) {
        Intervals iv;
        for (const RECTL &r : rects)
            if (r.top <= ys[i] && r.bottom >= ys[i + 1])
                iv.push_back({r.left, r.right});
        bands.push_back({{ys[i], ys[i + 1]}, Union(iv)});
    }
    std::vector<RECTL> out;
    EmitBands(bands, out);
    return out;
}

RECTL BoundsOf(const std::vector<RECTL> &rects)
{
    RECTL b = rects.front();
    for (const RECTL &r : rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

Clip *NewClip()
{
    auto *c = new Clip;
    g_clips.Add(&c->co, c);
    return c;
}

// A clip over a non-empty region: one rectangle is a DC_RECT clip, more a DC_COMPLEX one.
Clip *NewRegionClip(std::vector<RECTL> region)
{
    Clip *c = NewClip();
    c->rects = std::move(region);
    c->co.rclBounds = BoundsOf(c->rects);
    c->co.iDComplexity = c->rects.size() == 1 ? DC_RECT : DC_COMPLEX;
    c->co.iFComplexity = c->co.iDComplexity;
    c->co.iUniq = NewClipUniq();
    return c;
}

// Builds the region row by row: a row's intervals that equal the row above
// extend its band, anything else ends it, as EmitBands would merge them.
class BandBuilder
{
  public:
    explicit BandBuilder(std::vector<RECTL> &out) : m_out(out) {}
    void Row(LONG y, Intervals &iv)
    {
        if (m_bOpen && m_y1 == y && iv == m_iv) {
            m_y1 = y + 1;
            return;
        }
        Flush();
        if (iv.empty())
            return;
        m_iv.swap(iv);
        m_y0 = y;
        m_y1 = y + 1;
        m_bOpen = true;
    }
    void Flush()
    {
        if (m_bOpen)
            for (auto &i : m_iv)
                m_out.push_back(RECTL{i.first, m_y0, i.second, m_y1});
        m_bOpen = false;
    }

  private:
    std::vector<RECTL> &m_out;
    Intervals m_iv;
    LONG m_y0 = 0, m_y1 = 0;
    bool m_bOpen = false;
};

// The same figures as the rasteriser's: every figure filled as closed.
void TraceFigures(cairo_t *cr, const Path &path)
{
    for (const Figure &f : path.figures) {
        cairo_move_to(cr, f.start.x / 16.0, f.start.y / 16.0);
        for (const PathRun &r : f.runs) {
            if (r.bBezier) {
                for (size_t i = 0; i + 2 < r.pts.size(); i += 3)
                    cairo_curve_to(cr, r.pts[i].x / 16.0, r.pts[i].y / 16.0, r.pts[i + 1].x / 16.0,
                                   r.pts[i + 1].y / 16.0, r.pts[i + 2].x / 16.0,
                                   r.pts[i + 2].y / 16.0);
            } else {
                for (const POINTFIX &p : r.pts)
                    cairo_line_to(cr, p.x / 16.0, p.y / 16.0);
            }
        }
        if (f.bClosed)
            cairo_close_path(cr);
    }
}

// The region of pixels whose centres lie inside the path, within area: the
// path is filled without antialiasing on an A8 surface over the area (the
// same coverage as the engine's fills), and the surface is read row by row,
// eight pixels at a time where they are all out or all in. false when cairo
// fails.
bool PathRegion(const Path &path, FLONG flFillMode, const RECTL &area, std::vector<RECTL> &out)
{
    LONG cx = area.right - area.left, cy = area.bottom - area.top;
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, cx, cy);
    cairo_t *cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_translate(cr, -area.left, -area.top);
    cairo_set_fill_rule(cr, flFillMode == FP_WINDINGMODE ? CAIRO_FILL_RULE_WINDING
                                                         : CAIRO_FILL_RULE_EVEN_ODD);
    TraceFigures(cr, path);
    cairo_fill(cr);
    cairo_surface_flush(surface);
    bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        const unsigned char *data = cairo_image_surface_get_data(surface);
        size_t stride = (size_t)cairo_image_surface_get_stride(surface);
        BandBuilder bands(out);
        Intervals iv;
        for (LONG y = 0; y < cy; y++) {
            const unsigned char *row = data + size_t(y) * stride;
            iv.clear();
            LONG x = 0, x0 = -1; // x0: start of the open interval, -1 for none
            while (x < cx) {
                if (x + 8 <= cx) {
                    uint64_t w;
                    memcpy(&w, row + x, 8);
                    if (w == 0 && x0 < 0) {
                        x += 8;
                        continue;
                    }
                    if (w == ~uint64_t(0) && x0 >= 0) {
                        x += 8;
                        continue;
                    }
                }
                bool bIn = row[x] >= 128;
                if (bIn && x0 < 0)
                    x0 = x;
                else if (!bIn && x0 >= 0) {
                    iv.push_back({area.left + x0, area.left + x});
                    x0 = -1;
                }
                x++;
            }
            if (x0 >= 0)
                iv.push_back({area.left + x0, area.left + cx});
            bands.Row(area.top + y, iv);
        }
        bands.Flush();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return ok;
}

bool SameFigures(const std::vector<Figure> &a, const std::vector<Figure> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++) {
        const Figure &fa = a[i], &fb = b[i];
        if (fa.start.x != fb.start.x || fa.start.y != fb.start.y || fa.bClosed != fb.bClosed ||
            fa.runs.size() != fb.runs.size())
            return false;
        for (size_t j = 0; j < fa.runs.size(); j++) {
            const PathRun &ra = fa.runs[j], &rb = fb.runs[j];
            if (ra.bBezier != rb.bBezier || ra.pts.size() != rb.pts.size() ||
                (!ra.pts.empty() &&
                 memcmp(ra.pts.data(), rb.pts.data(), ra.pts.size() * sizeof(POINTFIX)) != 0))
                return false;
        }
    }
    return true;
}

// Regions of the last path clips: a document sets the same clip page after
// page, and the region of an unchanged path, fill mode and area is the same.
struct RegionCacheEntry
{
    std::vector<Figure> figures;
    FLONG flFillMode;
    RECTL area;
    std::vector<RECTL> region;
};
constexpr size_t kRegionCacheEntries = 8;
std::mutex g_regionCacheLock;
std::deque<RegionCacheEntry> g_regionCache; // most recently used first

bool CachedRegion(const Path &path, FLONG flFillMode, const RECTL &area, std::vector<RECTL> &out)
{
    std::lock_guard<std::mutex> lock(g_regionCacheLock);
    for (auto it = g_regionCache.begin(); it != g_regionCache.end(); ++it)
        if (it->flFillMode == flFillMode && it->area.left == area.left &&
            it->area.top == area.top && it->area.right == area.right &&
            it->area.bottom == area.bottom && SameFigures(it->figures, path.figures)) {
            out = it->region;
            if (it != g_regionCache.begin()) {
                RegionCacheEntry e = std::move(*it);
                g_regionCache.erase(it);
                g_regionCache.push_front(std::move(e));
            }
            return true;
        }
    return false;
}

void CacheRegion(const Path &path, FLONG flFillMode, const RECTL &area,
                 const std::vector<RECTL> &region)
{
    RegionCacheEntry e{path.figures, flFillMode, area, region};
    std::lock_guard<std::mutex> lock(g_regionCacheLock);
    g_regionCache.push_front(std::move(e));
    if (g_regionCache.size() > kRegionCacheEntries)
        g_regionCache.pop_back();
}

} // namespace

Clip *ClipOf(const CLIPOBJ *pco)
{
    return g_clips.Find(pco);
}
ULONG NewClipUniq()
{
    return ++g_ulClipUniq;
}

std::vector<RECTL> MaskRects(const Mask &mask)
{
    std::vector<RECTL> out;
    BandBuilder bands(out);
    Intervals iv;
    LONG cx = mask.area.right - mask.area.left;
    for (LONG y = mask.area.top; y < mask.area.bottom; y++) {
        iv.clear();
        const BYTE *row = mask.cov.data() + size_t(y - mask.area.top) * size_t(cx);
        for (LONG x = 0; x < cx;) {
            if (!row[x]) {
                // Runs of pixels that are out are skipped eight at a time.
                uint64_t w = 0;
                while (x + 8 <= cx && (memcpy(&w, row + x, 8), w == 0))
                    x += 8;
                if (x < cx && !row[x])
                    x++;
                continue;
            }
            LONG x0 = x;
            while (x < cx && row[x])
                x++;
            iv.push_back({mask.area.left + x0, mask.area.left + x});
        }
        bands.Row(y, iv);
    }
    bands.Flush();
    return out;
}

std::vector<RECTL> VisibleRects(CLIPOBJ *pco, const RECTL &rclLimit)
{
    std::vector<RECTL> out;
    RECTL r;
    if (pco == NULL || pco->iDComplexity == DC_TRIVIAL) {
        if (Intersect(rclLimit, rclLimit, r))
            out.push_back(r);
        return out;
    }
    Clip *c = ClipOf(pco);
    if (pco->iDComplexity == DC_COMPLEX && c != nullptr) {
        for (const RECTL &cr : c->rects)
            if (Intersect(cr, rclLimit, r))
                out.push_back(r);
        return out;
    }
    // A rectangle clip, or a complex clip the engine did not make: its bounds.
    if (Intersect(Normalized(pco->rclBounds), rclLimit, r))
        out.push_back(r);
    return out;
}

} // namespace zvplat::eng

using namespace zvplat::eng;

namespace zvplat {

CLIPOBJ *CreateTrivialClipObj(const RECTL &rclBounds)
{
    try {
        Clip *c = NewClip();
        c->co.iDComplexity = DC_TRIVIAL;
        c->co.iFComplexity = DC_TRIVIAL;
        c->co.rclBounds = rclBounds;
        c->co.iUniq = NewClipUniq();
        c->rects.push_back(rclBounds);
        return &c->co;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

CLIPOBJ *CreateRegionClipObj(const std::vector<RECTL> &rects)
{
    try {
        std::vector<RECTL> region = RegionOf(rects);
        if (region.empty()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        Clip *c = NewRegionClip(std::move(region));
        return &c->co;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

CLIPOBJ *CreateRegionClipObj(const std::vector<RECTL> &rects, PATHOBJ *ppoOutline, FLONG flFillMode)
{
    CLIPOBJ *pco = CreateRegionClipObj(rects);
    Path *src = PathOf(ppoOutline);
    if (pco == nullptr || src == nullptr)
        return pco;
    try {
        Clip *c = ClipOf(pco);
        c->path = std::make_unique<Path>();
        c->path->figures = src->figures;
        c->path->po = src->po;
        c->flFillMode = flFillMode;
        return pco;
    } catch (...) {
        DeleteEngineClip(pco);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

CLIPOBJ *CreatePathClipObj(PATHOBJ *ppo, FLONG flFillMode, const RECTL &rclLimit)
{
    try {
        Path *src = PathOf(ppo);
        // Only the path's own box within the limit is rasterised.
        RECTFX b;
        PATHOBJ_vGetBounds(ppo, &b);
        RECTL box = {(b.xLeft >> 4) - 1, (b.yTop >> 4) - 1, (b.xRight >> 4) + 2,
                     (b.yBottom >> 4) + 2},
              area;
        if (src == nullptr || (flFillMode != FP_ALTERNATEMODE && flFillMode != FP_WINDINGMODE)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        if (!Intersect(box, rclLimit, area)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        std::vector<RECTL> region;
        if (!CachedRegion(*src, flFillMode, area, region)) {
            if (!PathRegion(*src, flFillMode, area, region)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
            CacheRegion(*src, flFillMode, area, region);
        }
        if (region.empty()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        Clip *c = NewRegionClip(std::move(region));
        c->path = std::make_unique<Path>();
        c->path->figures = src->figures;
        c->path->po = src->po;
        c->flFillMode = flFillMode;
        return &c->co;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

void DeleteEngineClip(CLIPOBJ *pco)
{
    delete g_clips.Remove(pco);
}

} // namespace zvplat

// Starts a rectangle enumeration in the given order. Answers the number of
// rectangles, or 0xFFFFFFFF when there are more than cLimit (0: no limit).
ZVAPI ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ *pco, BOOL /*bAll*/, ULONG iType, ULONG iDirection,
                                        ULONG cLimit) noexcept
{
    Clip *c = ClipOf(pco);
    if (pco == NULL || c == nullptr) {
        // Only the engine's clips carry a rectangle list.
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return DDI_ERROR;
    }
    if (iType != CT_RECTANGLES || iDirection > CD_ANY) {
        EngSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return DDI_ERROR;
    }
    return zvplat::Entry(__func__, DDI_ERROR, [&]() -> ULONG {
        c->order = c->rects;
        // The list is kept top-down, left to right (CD_RIGHTDOWN, also CD_ANY).
        bool bUp = iDirection == CD_RIGHTUP || iDirection == CD_LEFTUP;
        bool bLeft = iDirection == CD_LEFTDOWN || iDirection == CD_LEFTUP;
        if (bUp || bLeft)
            std::stable_sort(c->order.begin(), c->order.end(), [&](const RECTL &a, const RECTL &b) {
                if (a.top != b.top)
                    return bUp ? a.top > b.top : a.top < b.top;
                return bLeft ? a.left > b.left : a.left < b.left;
            });
        c->next = 0;
        ULONG n = (ULONG)c->order.size();
        return (cLimit != 0 && n > cLimit) ? DDI_ERROR : n;
    });
}

// Fills an ENUMRECTS of cj bytes with as many rectangles as fit; TRUE while
// more remain.
ZVAPI BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ *pco, ULONG cj, ULONG *pul) noexcept
{
    Clip *c = ClipOf(pco);
    if (c == nullptr || pul == NULL || cj < sizeof(ULONG) + sizeof(RECTL)) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        if (pul != NULL && cj >= sizeof(ULONG))
            *pul = 0;
        return FALSE;
    }
    auto *per = reinterpret_cast<ENUMRECTS *>(pul);
    size_t room = (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
    size_t left = c->order.size() - std::min(c->next, c->order.size());
    size_t n = std::min(room, left);
    for (size_t i = 0; i < n; i++)
        per->arcl[i] = c->order[c->next + i];
    per->c = (ULONG)n;
    c->next += n;
    return c->next < c->order.size();
}

// The clip as a path: its own outline when it came from one, else its
// rectangles. The caller frees it with EngDeletePath.
ZVAPI PATHOBJ *APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ *pco) noexcept
{
    if (pco == NULL) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    return zvplat::Entry(__func__, NULL, [&]() -> PATHOBJ * {
        Clip *c = ClipOf(pco);
        Path *path = NewPath();
        if (c != nullptr && c->path) {
            path->figures = c->path->figures;
            path->po.fl = c->path->po.fl;
            path->po.cCurves = c->path->po.cCurves;
        } else if (c != nullptr) {
            for (const RECTL &r : c->rects)
                AddRect(path, r);
        } else {
            AddRect(path, Normalized(pco->rclBounds));
        }
        return &path->po;
    });
}
