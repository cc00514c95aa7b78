// The classic look of the common controls: a trackbar's channel, ticks and
// thumb, and an up-down control's two arrow buttons.
#include <algorithm>

#include "comctl/cc_state.h"

namespace zvcc {

// Draws trackbars and up-down controls from filled rectangles and system edges. PaintCommonControl
// looks the window up, compares its upper-cased class name, and maps the control's state to pixels
// inside the given rectangle; classes it does not draw itself go on to PaintTab. The result tells
// whether the class was handled, so false means nothing was painted. The device context stays the
// caller's.
bool PaintTab(HWND hwnd, HDC dc, RECT r);

namespace {

void fill(HDC dc, RECT r, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Builds a triangle from three one-pixel strips, each two pixels longer than the one nearer the
// tip. Pointing up with cx 20 and cy 10, row 9 covers x 20, row 10 covers 19 to 21 and row 11
// covers 18 to 22.
void arrow(HDC dc, RECT r, bool up, bool horizontal, COLORREF c)
{
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < 3; i++) {
        if (horizontal) {
            int x = up ? cx - 1 + i : cx + 1 - i;
            fill(dc, RECT{x, cy - i, x + 1, cy + i + 1}, c);
        } else {
            int y = up ? cy - 1 + i : cy + 1 - i;
            fill(dc, RECT{cx - i, y, cx + i + 1, y + 1}, c);
        }
    }
}

} // namespace

bool PaintCommonControl(HWND hwnd, HDC dc, RECT r)
{
    auto w = zvui::Find(hwnd);
    if (w == nullptr)
        return false;
    bool disabled = (w->style & WS_DISABLED) != 0;
    if (w->cls->name == zvui::Upper(TRACKBAR_CLASSW)) {
        auto *s = zvui::StateOf<TrackbarState>(hwnd);
        bool vert = (w->style & TBS_VERT) != 0;
        fill(dc, r, GetSysColor(COLOR_BTNFACE));
        int len = vert ? r.bottom - r.top : r.right - r.left;
        int margin = 8;
        // An empty or inverted range counts as 1, which keeps the divisions below from dividing by
        // zero.
        int span = std::max(1, s->max - s->min);
        int track = std::max(1, len - 2 * margin);
        // The product is widened to 64 bits, as a large range times the track can exceed an int.
        // With len 216 the track is 200, so position 25 of 0 to 100 gives 8 + 200 * 25 / 100 = 58.
        int at = margin + (int)((int64_t)track * (s->pos - s->min) / span);
        RECT channel = vert ? RECT{r.left + 8, r.top + margin, r.left + 12, r.bottom - margin}
                            : RECT{r.left + margin, r.top + 8, r.right - margin, r.top + 12};
        DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
        if ((w->style & TBS_AUTOTICKS) && !(w->style & TBS_NOTICKS))
            for (int v = s->min; v <= s->max; v += std::max(1, s->ticFreq)) {
                int t = margin + (int)((int64_t)track * (v - s->min) / span);
                RECT tick = vert ? RECT{r.left + 22, r.top + t, r.left + 25, r.top + t + 1}
                                 : RECT{r.left + t, r.top + 22, r.left + t + 1, r.top + 25};
                fill(dc, tick, GetSysColor(COLOR_BTNTEXT));
            }
        // Eleven pixels along the track, centred on the position: at 58 it covers 53 to 63.
        RECT thumb = vert ? RECT{r.left + 2, r.top + at - 5, r.left + 20, r.top + at + 6}
                          : RECT{r.left + at - 5, r.top + 2, r.left + at + 6, r.top + 20};
        fill(dc, thumb, GetSysColor(COLOR_BTNFACE));
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
        return true;
    }
    if (w->cls->name == zvui::Upper(UPDOWN_CLASSW)) {
        bool horizontal = (w->style & UDS_HORZ) != 0;
        RECT a = r, b = r;
        if (horizontal)
            a.right = b.left = (r.left + r.right) / 2;
        else
            a.bottom = b.top = (r.top + r.bottom) / 2;
        COLORREF ink = disabled ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT);
        for (RECT *e : {&a, &b}) {
            fill(dc, *e, GetSysColor(COLOR_BTNFACE));
            DrawEdge(dc, e, EDGE_RAISED, BF_RECT);
        }
        // Up (or left) first.
        arrow(dc, a, true, horizontal, ink);
        arrow(dc, b, false, horizontal, ink);
        return true;
    }
    if (PaintTab(hwnd, dc, r))
        return true;
    return w->cls->name == zvui::Upper(TOOLTIPS_CLASSW); // shown only when asked
}

} // namespace zvcc
