// The scroll bar class: range, page and position, clamped as Windows does
// (the position stays within min .. max - page + 1).
#include <algorithm>

#include "user/ctl_state.h"
#include "user/win_object.h"

namespace zvui {
namespace {

// Limits a position to what the range and the page allow. The messages that set the position, the
// range or the page change ScrollState and then pass the position through here, so the stored one
// fits the new values. With max 100 and a page of 10 the highest position is 91; without a page it
// is 100. If the page is larger than the range, the result is min.
int clampPos(const ScrollState &s, int pos)
{
    int hi = s.max - (s.page ? (int)s.page - 1 : 0);
    return std::max(s.min, std::min(pos, std::max(s.min, hi)));
}

LRESULT scrollProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto *s = StateOf<ScrollState>(hwnd);
    if (s == nullptr)
        return 0;
    switch (msg) {
    case SBM_SETPOS: {
        // Returns the position from before the change, as the two range messages also do.
        int old = s->pos;
        s->pos = clampPos(*s, (int)wParam);
        return old;
    }
    case SBM_GETPOS: return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        int old = s->pos;
        s->min = (int)wParam;
        s->max = (int)lParam;
        // A narrower range may leave the old position outside, so it is clamped again.
        s->pos = clampPos(*s, s->pos);
        return old;
    }
    case SBM_GETRANGE:
        if (wParam)
            *(int *)wParam = s->min;
        if (lParam)
            *(int *)lParam = s->max;
        return 0;
    case SBM_SETSCROLLINFO: {
        auto *si = (const SCROLLINFO *)lParam;
        if (si == nullptr)
            return s->pos;
        // Range, page, position is a needed order: the page is cut to the new range, and the final
        // clamp uses both.
        if (si->fMask & SIF_RANGE) {
            s->min = si->nMin;
            s->max = si->nMax;
        }
        // The page holds at most as many units as the range: 50 on 0 to 9 becomes 10, which leaves
        // 0 as the one position. A range with max below min gives page 0.
        if (si->fMask & SIF_PAGE)
            s->page = std::min<UINT>(si->nPage, (UINT)std::max(0, s->max - s->min + 1));
        if (si->fMask & SIF_POS)
            s->pos = si->nPos;
        // Runs whatever the mask says, since a new range or page alone can push the old position
        // out.
        s->pos = clampPos(*s, s->pos);
        return s->pos;
    }
    case SBM_GETSCROLLINFO: {
        auto *si = (SCROLLINFO *)lParam;
        if (si == nullptr)
            return FALSE;
        if (si->fMask & SIF_RANGE) {
            si->nMin = s->min;
            si->nMax = s->max;
        }
        if (si->fMask & SIF_PAGE)
            si->nPage = s->page;
        if (si->fMask & SIF_POS)
            si->nPos = s->pos;
        // No separate drag position is kept, so the tracking position is the current one.
        if (si->fMask & SIF_TRACKPOS)
            si->nTrackPos = s->pos;
        return TRUE;
    }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterScrollBarClass()
{
    RegisterSystemClass(u"SCROLLBAR", scrollProc);
}

} // namespace zvui
