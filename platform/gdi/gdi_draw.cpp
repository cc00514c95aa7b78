// Fills, frames, edges, lines, shapes and single pixels. Rectangles are
// filled pixel by pixel (exact); lines and curves go through cairo without
// antialiasing, so the pictures keep the hard edges of the classic look.
#include <algorithm>
#include <cairo.h>

#include "gdi/gdi_objects.h"

namespace zvgdi {

// Takes canvas coordinates, so a pattern is anchored to the canvas and lines up across
// neighbouring fills.
uint32_t BrushPixel(const Brush *b, int x, int y);

namespace {

// Fills logical rectangle r (right and bottom excluded) with a brush or a colour.
void fill(Dc &dc, RECT r, const Brush *brush, uint32_t rgb, bool invert = false)
{
    // Takes its own lock, so a caller must not hold one on the same memory DC: the outer copy
    // would be written back over this fill.
    CanvasLock lock(dc);
    Canvas &c = lock.Get();
    if (c.data == nullptr)
        return;
    RECT clip = ClipOf(dc, c);
    // From here on r is in canvas pixels, like the clip. An empty or reversed rectangle makes the
    // loops below run zero times.
    OffsetRectBy(r, dc.origin);
    int x0 = std::max(r.left, clip.left), x1 = std::min(r.right, clip.right);
    int y0 = std::max(r.top, clip.top), y1 = std::min(r.bottom, clip.bottom);
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            uint32_t &d = c.data[(size_t)y * c.stride + x];
            // Inverting twice gives the pixel back: 0x123456 becomes 0xEDCBA9 and then 0x123456
            // again. The brush and colour are not looked at.
            if (invert)
                d = ~d & 0xFFFFFF;
            else
                d = brush ? BrushPixel(brush, x, y) : rgb;
        }
}

// A frame w pixels wide just inside logical rectangle r: top, bottom, left
// and right edges, with a brush or a colour as fill() takes them.
void frame(Dc &dc, const RECT &r, int w, const Brush *brush, uint32_t rgb)
{
    // The four strips overlap at the corners. That does no harm with a plain colour or brush, but
    // would cancel out if the strips were inverted.
    fill(dc, RECT{r.left, r.top, r.right, r.top + w}, brush, rgb);
    fill(dc, RECT{r.left, r.bottom - w, r.right, r.bottom}, brush, rgb);
    fill(dc, RECT{r.left, r.top, r.left + w, r.bottom}, brush, rgb);
    fill(dc, RECT{r.right - w, r.top, r.right, r.bottom}, brush, rgb);
}

void setSource(cairo_t *cr, COLORREF c)
{
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Null both for a missing pen and for the null pen, so callers need one test to know whether to
// outline.
std::shared_ptr<Pen> penOf(const Dc &dc)
{
    auto p = As<Pen>(dc.pen);
    return p && p->style != PS_NULL ? p : nullptr;
}

std::shared_ptr<Brush> brushOf(const Dc &dc)
{
    auto b = As<Brush>(dc.brush);
    return b && b->style != BS_NULL ? b : nullptr;
}

// Half a pixel in the direction d points (none where d is 0).
double halfStep(double d)
{
    return d > 0 ? 0.5 : d < 0 ? -0.5 : 0;
}

// The pen width is in the units of the current transformation, so any scaling has to be undone
// before this call. A fresh context has no dashes, so a solid pen needs no reset.
void strokeSetup(cairo_t *cr, const Pen &p)
{
    setSource(cr, p.color);
    cairo_set_line_width(cr, p.width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    double dash[2] = {3, 3};
    if (p.style == PS_DOT)
        dash[0] = dash[1] = 1;
    if (p.style == PS_DASH || p.style == PS_DOT)
        cairo_set_dash(cr, dash, 2, 0);
}

// The current path filled with the device context's brush and outlined with
// its pen, either of them left out when none is selected; the path is spent.
void fillAndOutline(cairo_t *cr, const Dc &dc)
{
    // The brush goes first so that the outline lies on top, and the path is preserved because the
    // stroke still needs it.
    if (auto b = brushOf(dc)) {
        setSource(cr, b->color);
        cairo_fill_preserve(cr);
    }
    if (auto p = penOf(dc)) {
        strokeSetup(cr, *p);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
}

} // namespace

void OffsetRectBy(RECT &r, POINT o)
{
    r.left += o.x;
    r.right += o.x;
    r.top += o.y;
    r.bottom += o.y;
}

void FillSolid(Dc &dc, const RECT &r, COLORREF color)
{
    // A COLORREF has red in its low byte, canvas pixels have it in the high one; ToRgb() changes
    // the order.
    fill(dc, r, nullptr, ToRgb(color));
}

} // namespace zvgdi

using namespace zvgdi;

ZVAPI int WINAPI FillRect(HDC hDC, const RECT *lprc, HBRUSH hbr) noexcept
{
    return DcEntry(__func__, 0, hDC, [&](Dc &dc) -> int {
        // A system colour index plus one stands for that colour's brush.
        if ((ULONG_PTR)hbr > 0 && (ULONG_PTR)hbr <= 25)
            hbr = GetSysColorBrush((int)(ULONG_PTR)hbr - 1);
        // After the replacement above, a value of 6 has become the brush of system colour 5,
        // COLOR_WINDOW.
        auto b = As<Brush>(hbr);
        if (lprc == NULL || b == nullptr)
            return 0;
        // The null brush counts as success but paints nothing.
        if (b->style != BS_NULL)
            fill(dc, *lprc, b.get(), 0);
        return 1;
    });
}

ZVAPI int WINAPI FrameRect(HDC hDC, const RECT *lprc, HBRUSH hbr) noexcept
{
    return DcEntry(__func__, 0, hDC, [&](Dc &dc) -> int {
        auto b = As<Brush>(hbr);
        if (lprc == NULL || b == nullptr)
            return 0;
        const RECT &r = *lprc;
        // Without this test an empty rectangle would still get strips one pixel wide from frame().
        if (r.right <= r.left || r.bottom <= r.top)
            return 1;
        frame(dc, r, 1, b.get(), 0);
        return 1;
    });
}

ZVAPI BOOL WINAPI InvertRect(HDC hDC, const RECT *lprc) noexcept
{
    return DcEntry(__func__, FALSE, hDC, [&](Dc &dc) -> BOOL {
        if (lprc == NULL)
            return FALSE;
        fill(dc, *lprc, nullptr, 0, true);
        return TRUE;
    });
}

// A dotted frame drawn by inverting every other pixel, so a second call removes it.
ZVAPI BOOL WINAPI DrawFocusRect(HDC hDC, const RECT *lprc) noexcept
{
    return DcEntry(__func__, FALSE, hDC, [&](Dc &dc) -> BOOL {
        if (lprc == NULL)
            return FALSE;
        // Each pixel must be inverted exactly once, since a second inversion in the same call
        // would wipe the dot out. The guards and loop bounds below see to that. A 5 by 5 rectangle
        // at the origin gets x = 0, 2, 4 in its top and bottom rows and only y = 2 on its sides.
        const RECT &r = *lprc;
        for (LONG x = r.left; x < r.right; x += 2) {
            fill(dc, RECT{x, r.top, x + 1, r.top + 1}, nullptr, 0, true);
            // In a rectangle one row high the top and bottom rows are the same.
            if (r.bottom - 1 > r.top)
                fill(dc, RECT{x, r.bottom - 1, x + 1, r.bottom}, nullptr, 0, true);
        }
        // The corners belong to the loop above, so the sides start two rows down and stop short of
        // the bottom row.
        for (LONG y = r.top + 2; y < r.bottom - 1; y += 2) {
            fill(dc, RECT{r.left, y, r.left + 1, y + 1}, nullptr, 0, true);
            if (r.right - 1 > r.left)
                fill(dc, RECT{r.right - 1, y, r.right, y + 1}, nullptr, 0, true);
        }
        return TRUE;
    });
}

// The classic 3D edges: an outer and an inner line, each raised (light top
// and left) or sunken (dark top and left).
ZVAPI BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags) noexcept
{
    return DcEntry(__func__, FALSE, hdc, [&](Dc &dc) -> BOOL {
        if (qrc == NULL)
            return FALSE;
        // Works on a copy that shrinks with each line; the caller's rectangle is not changed.
        RECT r = *qrc;
        auto line = [&](COLORREF tl, COLORREF br) {
            if (grfFlags & BF_TOP)
                FillSolid(dc, RECT{r.left, r.top, r.right, r.top + 1}, tl);
            if (grfFlags & BF_LEFT)
                FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
            // Drawn after the top and left, so the top right and bottom left corners take the
            // bottom-right colour.
            if (grfFlags & BF_BOTTOM)
                FillSolid(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
            if (grfFlags & BF_RIGHT)
                FillSolid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
            // Moves the next line one pixel inwards. When no outer edge is asked for this has not
            // run yet, and the inner edge lies on the rectangle itself.
            InflateRectBy(r, -1);
        };
        COLORREF light = GetSysColor(COLOR_3DLIGHT), hi = GetSysColor(COLOR_BTNHIGHLIGHT),
                 shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
        // EDGE_RAISED sets both raised bits: light over dark outside, then highlight over shadow
        // inside. If raised and sunken are both given for one line, raised wins.
        if (edge & BDR_RAISEDOUTER)
            line(light, dark);
        else if (edge & BDR_SUNKENOUTER)
            line(shadow, hi);
        if (edge & BDR_RAISEDINNER)
            line(hi, shadow);
        else if (edge & BDR_SUNKENINNER)
            line(dark, light);
        return TRUE;
    });
}

ZVAPI BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) noexcept
{
    return DcEntry(__func__, FALSE, hdc, [&](Dc &dc) -> BOOL {
        // Leaves a one-pixel border for the pen. A 10 by 10 rectangle at the origin is filled from
        // 1 to 8, and a pen one pixel wide covers 0 and 9; with no pen the last branch fills 0 to
        // 9.
        if (auto b = brushOf(dc))
            fill(dc, RECT{left + 1, top + 1, right - 1, bottom - 1}, b.get(), 0);
        if (auto p = penOf(dc)) {
            frame(dc, RECT{left, top, right, bottom}, p->width, nullptr, ToRgb(p->color));
        } else if (auto b = brushOf(dc))
            fill(dc, RECT{left, top, right, bottom}, b.get(), 0);
        return TRUE;
    });
}

ZVAPI BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) noexcept
{
    return DcEntry(__func__, FALSE, hdc, [&](Dc &dc) -> BOOL {
        CanvasLock lock(dc);
        cairo_t *cr = lock.Cairo();
        if (cr == nullptr)
            return FALSE;
        double w = right - left, h = bottom - top;
        if (w <= 0 || h <= 0)
            return TRUE;
        // A unit circle is stretched to the box: from 10 to 30 across, the centre is 20 and the
        // radius 10. The path keeps its shape after the restore, while the pen is then stroked
        // unscaled and has the same width all round.
        cairo_save(cr);
        cairo_translate(cr, left + w / 2, top + h / 2);
        cairo_scale(cr, w / 2, h / 2);
        cairo_arc(cr, 0, 0, 1, 0, 6.283185307179586);
        cairo_restore(cr);
        fillAndOutline(cr, dc);
        return TRUE;
    });
}

ZVAPI BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) noexcept
{
    return DcEntry(__func__, FALSE, hdc,
                   [&](Dc &dc) -> BOOL { return MovePoint(dc.pos, x, y, lppt); });
}

ZVAPI BOOL WINAPI Polyline(HDC hdc, const POINT *apt, int cpt) noexcept
{
    return DcEntry(__func__, FALSE, hdc, [&](Dc &dc) -> BOOL {
        if (apt == NULL || cpt < 2)
            return FALSE;
        auto p = penOf(dc);
        // Having no pen is not an error; there is just nothing to draw.
        if (p == nullptr)
            return TRUE;
        CanvasLock lock(dc);
        cairo_t *cr = lock.Cairo();
        if (cr == nullptr)
            return FALSE;
        strokeSetup(cr, *p);
        // Replaces the square cap from strokeSetup(), which would lengthen each segment by half
        // the pen width and paint the end point that has to stay out.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        // Pixel centres, and the last point left out, as Windows draws lines.
        for (int i = 0; i + 1 < cpt; i++) {
            double x0 = apt[i].x + 0.5, y0 = apt[i].y + 0.5, x1 = apt[i + 1].x + 0.5,
                   y1 = apt[i + 1].y + 0.5;
            double dx = x1 - x0, dy = y1 - y0;
            // The squared length, used only to skip segments whose two points coincide.
            double len = dx * dx + dy * dy;
            if (len == 0)
                continue;
            // Both ends move back half a pixel against the direction of travel. From (2,5) to
            // (6,5) the stroke runs from x = 2 to 6 and covers pixels 2 to 5; drawn backwards it
            // runs from 7 to 3 and covers 6 to 3.
            cairo_move_to(cr, x0 - halfStep(dx), y0 - halfStep(dy));
            cairo_line_to(cr, x1 - halfStep(dx), y1 - halfStep(dy));
        }
        cairo_stroke(cr);
        return TRUE;
    });
}

ZVAPI BOOL WINAPI LineTo(HDC hdc, int x, int y) noexcept
{
    return DcEntry(__func__, FALSE, hdc, [&](Dc &dc) -> BOOL {
        POINT pts[2] = {dc.pos, POINT{x, y}};
        // The position moves on even if the drawing fails; the old one is already kept in pts. No
        // lock is held here, as Polyline takes its own.
        dc.pos = pts[1];
        return Polyline(hdc, pts, 2);
    });
}

ZVAPI BOOL WINAPI Polygon(HDC hdc, const POINT *apt, int cpt) noexcept
{
    return DcEntry(__func__, FALSE, hdc, [&](Dc &dc) -> BOOL {
        if (apt == NULL || cpt < 2)
            return FALSE;
        CanvasLock lock(dc);
        cairo_t *cr = lock.Cairo();
        if (cr == nullptr)
            return FALSE;
        // Vertices lie on pixel centres, so a one-pixel outline falls on whole pixels rather than
        // between two.
        cairo_move_to(cr, apt[0].x + 0.5, apt[0].y + 0.5);
        for (int i = 1; i < cpt; i++)
            cairo_line_to(cr, apt[i].x + 0.5, apt[i].y + 0.5);
        cairo_close_path(cr);
        fillAndOutline(cr, dc);
        return TRUE;
    });
}

ZVAPI COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) noexcept
{
    return DcEntry(__func__, CLR_INVALID, hdc, [&](Dc &dc) -> COLORREF {
        CanvasLock lock(dc);
        Canvas &c = lock.Get();
        RECT clip = ClipOf(dc, c);
        // Moved to canvas coordinates, in which both the clip and the pixel index are expressed.
        x += dc.origin.x;
        y += dc.origin.y;
        if (c.data == nullptr || x < clip.left || y < clip.top || x >= clip.right ||
            y >= clip.bottom)
            return CLR_INVALID;
        c.data[(size_t)y * c.stride + x] = ToRgb(color);
        // The colour as passed in. In a 1-bit bitmap the pixel itself turns black or white when
        // the lock is released.
        return color;
    });
}

ZVAPI COLORREF WINAPI GetPixel(HDC hdc, int x, int y) noexcept
{
    return DcEntry(__func__, CLR_INVALID, hdc, [&](Dc &dc) -> COLORREF {
        CanvasLock lock(dc);
        Canvas &c = lock.Get();
        x += dc.origin.x;
        y += dc.origin.y;
        // Checked against the canvas alone, so a pixel outside the clip can still be read.
        if (c.data == nullptr || x < 0 || y < 0 || x >= c.width || y >= c.height)
            return CLR_INVALID;
        // The top byte of an RGB24 pixel is undefined in cairo, so it is masked off.
        return ToColorref(c.data[(size_t)y * c.stride + x] & 0xFFFFFF);
    });
}
