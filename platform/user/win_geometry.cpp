// Window rectangles, moving and sizing, coordinate mapping, hit testing,
// screen metrics and the rectangle helpers.
#include <algorithm>

#include "user/win_object.h"
#include "base/entry.h"

using zvui::Find;
using zvui::FindValid;

namespace {

// The screen of the headless machine.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// A child's rectangle is relative to its parent's client area, a top-level one is already on the
// screen. With the parent's client origin at (103, 121), a child at (10, 10) lands at (113, 131).
RECT screenRect(const zvui::Window &w)
{
    RECT r = w.rect;
    if (auto p = Find(w.parent)) {
        POINT o = zvui::ClientOrigin(*p);
        r.left += o.x;
        r.right += o.x;
        r.top += o.y;
        r.bottom += o.y;
    }
    return r;
}

bool contains(const RECT &r, POINT pt)
{
    // Left and top edges are inside, right and bottom outside, so neighbours that share an edge
    // never both take a point, and an empty rectangle takes none.
    return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

// The deepest visible window under a screen point, children last-created first.
HWND deepest(HWND hwnd, POINT pt)
{
    auto w = Find(hwnd);
    if (w == nullptr)
        return NULL;
    // Later children paint over earlier ones, so going backwards meets the topmost first.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        auto c = Find(*it);
        if (c == nullptr || !(c->style & WS_VISIBLE))
            continue;
        // Group boxes do not take the point: the controls inside them do.
        if (c->cls->name == u"BUTTON" && (c->style & BS_TYPEMASK) == BS_GROUPBOX)
            continue;
        if (contains(screenRect(*c), pt))
            return deepest(*it, pt);
    }
    return hwnd;
}

} // namespace

ZVAPI BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        auto w = zvui::FindForBuffer(hWnd, lpRect != NULL);
        if (w == nullptr)
            return FALSE;
        *lpRect = screenRect(*w);
        return TRUE;
    });
}

ZVAPI BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        auto w = zvui::FindForBuffer(hWnd, lpRect != NULL);
        if (w == nullptr)
            return FALSE;
        RECT in = zvui::FrameInsets(*w);
        lpRect->left = lpRect->top = 0;
        // A window smaller than its frame gets an empty client area, not a negative one: width 4
        // with insets of 3 and 3 gives 0.
        lpRect->right = std::max<LONG>(0, w->rect.right - w->rect.left - in.left - in.right);
        lpRect->bottom = std::max<LONG>(0, w->rect.bottom - w->rect.top - in.top - in.bottom);
        return TRUE;
    });
}

ZVAPI BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        // Goes through SetWindowPos, so the same size clamping and messages apply. The z-order is
        // left alone and the repaint flag is ignored.
        return SetWindowPos(hWnd, NULL, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    });
}

ZVAPI BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                               UINT uFlags) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        auto w = FindValid(hWnd);
        if (w == nullptr)
            return FALSE;
        // Worked out on a copy, so the old rectangle is still there to compare with below.
        RECT r = w->rect;
        if (!(uFlags & SWP_NOMOVE)) {
            // Shifts all four edges, so the size is kept: (10, 10, 60, 30) moved to (20, 15)
            // becomes (20, 15, 70, 35).
            OffsetRect(&r, X - r.left, Y - r.top);
        }
        if (!(uFlags & SWP_NOSIZE)) {
            // Measured from the left and top just set, so the move must come first. Negative sizes
            // count as 0.
            r.right = r.left + std::max(0, cx);
            r.bottom = r.top + std::max(0, cy);
        }
        bool moved = r.left != w->rect.left || r.top != w->rect.top;
        bool sized = (r.right - r.left) != (w->rect.right - w->rect.left) ||
                     (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
        // Stored before any message goes out, so handlers that ask for the geometry get the new
        // one.
        w->rect = r;
        if (!(uFlags & SWP_NOZORDER) && w->parent) {
            // Reorders among the siblings: HWND_TOP paints last, HWND_BOTTOM first.
            auto p = Find(w->parent);
            auto &sib = p->children;
            // Taken out before it is put back, so the window stays in the list once.
            sib.erase(std::remove(sib.begin(), sib.end(), hWnd), sib.end());
            if (hWndInsertAfter == HWND_BOTTOM)
                sib.insert(sib.begin(), hWnd);
            else if (hWndInsertAfter == HWND_TOP || hWndInsertAfter == HWND_TOPMOST ||
                     hWndInsertAfter == HWND_NOTOPMOST)
                sib.push_back(hWnd);
            else {
                auto it = std::find(sib.begin(), sib.end(), hWndInsertAfter);
                sib.insert(it == sib.end() ? sib.end() : it + 1, hWnd);
            }
        }
        if (uFlags & SWP_SHOWWINDOW)
            ShowWindow(hWnd, SW_SHOWNA);
        if (uFlags & SWP_HIDEWINDOW)
            ShowWindow(hWnd, SW_HIDE);
        // Sent on a real change only: setting the same position and size again sends neither
        // message.
        if (moved)
            SendMessageW(hWnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
        if (sized) {
            RECT c;
            // WM_SIZE carries the client size, so the frame has to be taken off the window size
            // first.
            GetClientRect(hWnd, &c);
            SendMessageW(hWnd, WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
        }
        return TRUE;
    });
}

namespace {

// Moves a point by a window's client origin: sign 1 from client to screen
// coordinates, -1 back.
BOOL shiftByClientOrigin(HWND hWnd, LPPOINT lpPoint, int sign)
{
    auto w = Find(hWnd);
    // A null point is refused like an unknown window, so both conversions return FALSE without
    // writing.
    if (w == nullptr || lpPoint == NULL)
        return FALSE;
    POINT o = zvui::ClientOrigin(*w);
    lpPoint->x += sign * o.x;
    lpPoint->y += sign * o.y;
    return TRUE;
}

} // namespace

ZVAPI BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] { return shiftByClientOrigin(hWnd, lpPoint, 1); });
}

ZVAPI BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] { return shiftByClientOrigin(hWnd, lpPoint, -1); });
}

ZVAPI int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints,
                                 UINT cPoints) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        // A NULL window stands for the screen, whose origin stays (0, 0).
        POINT from{0, 0}, to{0, 0};
        if (hWndFrom && !ClientToScreen(hWndFrom, &from))
            return 0;
        if (hWndTo && !ClientToScreen(hWndTo, &to))
            return 0;
        // With client origins (100, 50) and (30, 20) the shift is (70, 30), so the point (5, 5)
        // maps to (75, 35).
        LONG dx = from.x - to.x, dy = from.y - to.y;
        for (UINT i = 0; lpPoints && i < cPoints; i++) {
            lpPoints[i].x += dx;
            lpPoints[i].y += dy;
        }
        // A result of 0 is also right when both origins coincide, so the last error is cleared to
        // mark it as success.
        SetLastError(NO_ERROR);
        // Horizontal shift in the low word, vertical in the high one, each as 16 bits: -5 is
        // stored as 0xFFFB.
        return MAKELONG((WORD)(SHORT)dx, (WORD)(SHORT)dy);
    });
}

ZVAPI HWND WINAPI WindowFromPoint(POINT Point) noexcept
{
    return zvplat::QuietEntry(__func__, NULL, [&]() -> HWND {
        std::vector<HWND> tops = zvui::TopLevelWindows();
        // Tried from the back of the list, as deepest does with children. A top-level rectangle is
        // already in screen coordinates and needs no conversion.
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            auto w = Find(*it);
            if (w && (w->style & WS_VISIBLE) && contains(w->rect, Point))
                return deepest(*it, Point);
        }
        return NULL;
    });
}

ZVAPI HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point) noexcept
{
    return zvplat::QuietEntry(__func__, NULL, [&]() -> HWND {
        auto w = Find(hWndParent);
        if (w == nullptr)
            return NULL;
        RECT client;
        GetClientRect(hWndParent, &client);
        // Outside the client area gives NULL, while inside it but on no child gives the parent.
        // Grandchildren are not searched.
        if (!contains(client, Point))
            return NULL;
        // Point is in the parent's client coordinates; any child, hidden too.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            auto c = Find(*it);
            if (c && contains(c->rect, Point))
                return *it;
        }
        return hWndParent;
    });
}

ZVAPI int WINAPI GetSystemMetrics(int nIndex) noexcept
{
    switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return kScreenWidth;
    case SM_CYSCREEN: return kScreenHeight;
    // The screen less one caption: 768 - 18 = 750.
    case SM_CYFULLSCREEN: return kScreenHeight - 18;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 18;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    }
    // An index not listed gives 0, with nothing to tell it from a metric that is 0.
    return 0;
}

// Painting is on demand (WritePng paints the whole tree), so invalidation has
// nothing to record.
ZVAPI BOOL WINAPI InvalidateRect(HWND hWnd, const RECT *, BOOL) noexcept
{
    // NULL is accepted as a request for all windows; otherwise the result just says whether the
    // window exists.
    return zvplat::Entry(__func__, FALSE,
                         [&]() -> BOOL { return hWnd == NULL || Find(hWnd) != nullptr; });
}

ZVAPI BOOL WINAPI UpdateWindow(HWND hWnd) noexcept
{
    // There is no pending paint to carry out, so the call just reports whether the window exists.
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL { return Find(hWnd) != nullptr; });
}

ZVAPI BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) noexcept
{
    if (lprc == NULL)
        return FALSE;
    *lprc = RECT{xLeft, yTop, xRight, yBottom};
    return TRUE;
}

ZVAPI BOOL WINAPI SetRectEmpty(LPRECT lprc) noexcept
{
    return SetRect(lprc, 0, 0, 0, 0);
}

ZVAPI BOOL WINAPI IsRectEmpty(const RECT *lprc) noexcept
{
    // Null, zero width or height, and edges in reverse order all count as empty.
    return lprc == NULL || lprc->right <= lprc->left || lprc->bottom <= lprc->top;
}

ZVAPI BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy) noexcept
{
    if (lprc == NULL)
        return FALSE;
    lprc->left += dx;
    lprc->right += dx;
    lprc->top += dy;
    lprc->bottom += dy;
    return TRUE;
}

ZVAPI BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy) noexcept
{
    if (lprc == NULL)
        return FALSE;
    // Each side moves, so the width grows by twice dx: (10, 10, 20, 20) by 2 and 3 becomes (8, 7,
    // 22, 23). Negative amounts shrink it.
    lprc->left -= dx;
    lprc->right += dx;
    lprc->top -= dy;
    lprc->bottom += dy;
    return TRUE;
}

ZVAPI BOOL WINAPI PtInRect(const RECT *lprc, POINT pt) noexcept
{
    return lprc != NULL && contains(*lprc, pt);
}

ZVAPI BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT *a, const RECT *b) noexcept
{
    if (lprcDst == NULL || a == NULL || b == NULL)
        return FALSE;
    // Built in a local, so the destination may be one of the sources. (0, 0, 10, 10) and (5, 5,
    // 20, 20) give (5, 5, 10, 10).
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // Rectangles that merely touch meet in zero width or height and count as not intersecting. The
    // destination is then zeroed, so it holds no stale edges.
    if (IsRectEmpty(&r)) {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    *lprcDst = r;
    return TRUE;
}

ZVAPI BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT *lprcSrc) noexcept
{
    // A null on either side leaves the destination as it was.
    if (lprcDst == NULL || lprcSrc == NULL)
        return FALSE;
    *lprcDst = *lprcSrc;
    return TRUE;
}
