// The trackbar class: range, position clamped to it, page and line sizes and
// tick frequency. A program's TBM_SETPOS sends nothing; a user's move sends
// WM_HSCROLL (WM_VSCROLL when vertical) to the parent with the code and the
// trackbar's handle.
#include <algorithm>

#include "comctl/cc_state.h"
#include "zvplat/ui.h"

namespace zvcc {
namespace {

// Keeps a trackbar's range, position and step sizes, and plays a user's moves on it. trackbarProc
// serves the program's messages, while Slide and Step stand for dragging and for line, page and
// end moves. Both store the clamped position first and then tell the parent through notify, so a
// parent that reads TBM_GETPOS in its handler gets the new value.
int clampTo(const TrackbarState &s, int v)
{
    return std::max(s.min, std::min(v, s.max));
}

LRESULT trackbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto *s = zvui::StateOf<TrackbarState>(hwnd);
    if (s == nullptr)
        return 0;
    switch (msg) {
    case TBM_GETPOS: return s->pos;
    case TBM_GETRANGEMIN: return s->min;
    case TBM_GETRANGEMAX: return s->max;
    case TBM_SETPOS: s->pos = clampTo(*s, (int)lParam); return 0;
    case TBM_SETRANGE:
        // The range arrives as two signed 16-bit halves, the minimum in the low one: 0xFFF6 is
        // read as -10.
        s->min = (SHORT)LOWORD(lParam);
        s->max = (SHORT)HIWORD(lParam);
        // A position outside the new range moves to its nearer end: 80 becomes 50 when the range
        // shrinks to 0 to 50.
        s->pos = clampTo(*s, s->pos);
        return 0;
    case TBM_SETRANGEMIN:
        s->min = (int)lParam;
        s->pos = clampTo(*s, s->pos);
        return 0;
    case TBM_SETRANGEMAX:
        s->max = (int)lParam;
        s->pos = clampTo(*s, s->pos);
        return 0;
    case TBM_SETTICFREQ: s->ticFreq = std::max(1, (int)wParam); return 0;
    case TBM_CLEARTICS: return 0;
    case TBM_SETPAGESIZE: {
        int old = s->page;
        s->page = (int)lParam;
        return old;
    }
    case TBM_GETPAGESIZE: return s->page;
    case TBM_SETLINESIZE: {
        int old = s->line;
        s->line = (int)lParam;
        return old;
    }
    case TBM_GETLINESIZE: return s->line;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void notify(HWND hwnd, int code, int pos)
{
    auto w = zvui::Find(hwnd);
    if (w == nullptr || w->parent == nullptr)
        return;
    UINT msg = (w->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    // Only the two thumb codes carry the position, and just its low 16 bits: 70000 arrives as
    // 4464. A parent with a larger range has to ask with TBM_GETPOS.
    WPARAM wp =
        (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? MAKEWPARAM(code, pos) : (WPARAM)code;
    SendMessageW(w->parent, msg, wp, (LPARAM)hwnd);
}

} // namespace

void RegisterTrackbarClass()
{
    zvui::RegisterSystemClass(TRACKBAR_CLASSW, trackbarProc);
}

} // namespace zvcc

void zvplat::ui::Slide(HWND trackbar, int pos)
{
    auto w = zvui::Find(trackbar);
    if (w == nullptr || w->cls->name != zvui::Upper(TRACKBAR_CLASSW) || !IsWindowEnabled(trackbar))
        return;
    auto *s = zvui::StateOf<zvcc::TrackbarState>(trackbar);
    SetFocus(trackbar);
    s->pos = zvcc::clampTo(*s, pos);
    // One call plays a whole drag: tracking, release, then the end of the move.
    zvcc::notify(trackbar, TB_THUMBTRACK, s->pos);
    zvcc::notify(trackbar, TB_THUMBPOSITION, s->pos);
    zvcc::notify(trackbar, TB_ENDTRACK, s->pos);
}

void zvplat::ui::Step(HWND trackbar, int code)
{
    auto w = zvui::Find(trackbar);
    if (w == nullptr || w->cls->name != zvui::Upper(TRACKBAR_CLASSW) || !IsWindowEnabled(trackbar))
        return;
    auto *s = zvui::StateOf<zvcc::TrackbarState>(trackbar);
    int v = s->pos;
    switch (code) {
    // Up means towards the minimum.
    case TB_LINEUP: v -= s->line; break;
    case TB_LINEDOWN: v += s->line; break;
    case TB_PAGEUP: v -= s->page; break;
    case TB_PAGEDOWN: v += s->page; break;
    case TB_TOP: v = s->min; break;
    case TB_BOTTOM: v = s->max; break;
    // An unknown code leaves before the focus or the position changes.
    default: return;
    }
    SetFocus(trackbar);
    s->pos = zvcc::clampTo(*s, v);
    // The parent is told even when clamping left the position where it was.
    zvcc::notify(trackbar, code, s->pos);
    zvcc::notify(trackbar, TB_ENDTRACK, s->pos);
}
