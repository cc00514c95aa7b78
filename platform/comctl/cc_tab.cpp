// The tab control: a row of headers over a raised body. A program's
// TCM_SETCURSEL sends nothing; a click on a header asks the parent with
// TCN_SELCHANGING (nonzero keeps the selection) and tells it TCN_SELCHANGE.
#include <algorithm>

#include "comctl/cc_state.h"
#include "win/prsht.h"

namespace zvcc {
namespace {

// Answers the TCM_ messages and paints the control from one TabState, which holds the titles and
// the selected index. headerRects lays the headers out afresh for both a click and a paint, so the
// place a user hits agrees with what is drawn. A program changes the selection silently, while a
// click first asks the parent and then reports to it. The index cur is -1 while there are no tabs
// and otherwise lies inside titles.
constexpr int kHeaderHeight = 20;

// Checks the class before asking for the state, because the state of another kind of window is not
// a TabState.
TabState *tabOf(HWND hwnd)
{
    auto w = zvui::Find(hwnd);
    if (w == nullptr || w->cls->name != zvui::Upper(WC_TABCONTROLW))
        return nullptr;
    return zvui::StateOf<TabState>(hwnd);
}

// The header rectangles, measured with the control's font.
std::vector<RECT> headerRects(HWND hwnd, const TabState &s)
{
    std::vector<RECT> out;
    HDC dc = GetDC(hwnd);
    auto w = zvui::Find(hwnd);
    // The text must be measured with the font PaintTab draws with, or titles would not fit their
    // headers.
    HGDIOBJ old = w && w->font ? SelectObject(dc, w->font) : NULL;
    int x = 2;
    for (const std::u16string &t : s.titles) {
        SIZE sz{};
        GetTextExtentPoint32W(dc, t.c_str(), (int)t.size(), &sz);
        // A header is the text width plus 12, but at least 40. Widths of 20 and 50 give 40 and 62,
        // so the rectangles run from 2 to 42 and from 42 to 104.
        int cx = std::max<int>(40, sz.cx + 12);
        out.push_back(RECT{x, 2, x + cx, kHeaderHeight});
        x += cx;
    }
    if (old)
        SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return out;
}

NMHDR header(HWND hwnd, UINT code)
{
    NMHDR h{};
    h.hwndFrom = hwnd;
    h.idFrom = (UINT_PTR)GetDlgCtrlID(hwnd);
    h.code = code;
    return h;
}

LRESULT tabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto *s = zvui::StateOf<TabState>(hwnd);
    if (s == nullptr)
        return 0;
    switch (msg) {
    case TCM_GETITEMCOUNT: return (LRESULT)s->titles.size();
    case TCM_INSERTITEMW: {
        auto *it = (const TCITEMW *)lParam;
        // An index past the end appends.
        size_t at = std::min((size_t)wParam, s->titles.size());
        s->titles.insert(s->titles.begin() + (long)at,
                         it && (it->mask & TCIF_TEXT) ? zvui::WideOf(it->pszText) : u"");
        // A tab put at or before the selected one pushes it right, so the same tab stays selected.
        // The first tab in an empty control becomes the selected one.
        if (s->cur >= (int)at)
            s->cur++;
        if (s->cur < 0)
            s->cur = 0;
        return (LRESULT)at;
    }
    case TCM_DELETEITEM:
        if (wParam >= s->titles.size())
            return FALSE;
        s->titles.erase(s->titles.begin() + (long)wParam);
        if (s->cur >= (int)s->titles.size())
            s->cur = (int)s->titles.size() - 1;
        return TRUE;
    case TCM_GETITEMW: {
        auto *it = (TCITEMW *)lParam;
        if (it == nullptr || wParam >= s->titles.size())
            return FALSE;
        if ((it->mask & TCIF_TEXT) && it->pszText && it->cchTextMax > 0) {
            const std::u16string &t = s->titles[wParam];
            // One place is kept for the terminator: with cchTextMax 5, "General" comes back as
            // "Gene".
            size_t n = std::min(t.size(), (size_t)it->cchTextMax - 1);
            std::copy(t.begin(), t.begin() + (long)n, it->pszText);
            it->pszText[n] = 0;
        }
        return TRUE;
    }
    case TCM_GETCURSEL: return s->cur;
    case TCM_SETCURSEL: {
        int old = s->cur;
        if (wParam >= s->titles.size())
            return -1;
        s->cur = (int)wParam;
        return old;
    }
    case TCM_ADJUSTRECT: {
        auto *r = (RECT *)lParam;
        if (r == nullptr)
            return 0;
        // With wParam FALSE, a window rectangle 0,0,200,100 becomes the display area 4,24,196,96.
        // TRUE applies the same offsets the other way.
        int d = wParam ? -1 : 1; // TRUE: display area to window rectangle
        r->left += 4 * d;
        r->right -= 4 * d;
        r->top += (kHeaderHeight + 4) * d;
        r->bottom -= 4 * d;
        return 0;
    }
    case WM_LBUTTONDOWN: {
        // The casts to SHORT keep negative coordinates negative.
        POINT pt{(SHORT)LOWORD(lParam), (SHORT)HIWORD(lParam)};
        std::vector<RECT> rects = headerRects(hwnd, *s);
        for (size_t i = 0; i < rects.size(); i++) {
            if (!PtInRect(&rects[i], pt) || (int)i == s->cur)
                continue;
            HWND parent = GetParent(hwnd);
            NMHDR h = header(hwnd, TCN_SELCHANGING);
            if (SendMessageW(parent, WM_NOTIFY, h.idFrom, (LPARAM)&h))
                return 0;
            // Set between the two notifications, so a parent that asks for the selection sees the
            // old tab during TCN_SELCHANGING and the new one during TCN_SELCHANGE.
            s->cur = (int)i;
            h = header(hwnd, TCN_SELCHANGE);
            SendMessageW(parent, WM_NOTIFY, h.idFrom, (LPARAM)&h);
            return 0;
        }
        return 0;
    }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterTabClass()
{
    zvui::RegisterSystemClass(WC_TABCONTROLW, tabProc);
}

// Headers left to right, the selected one raised and joined to the body.
bool PaintTab(HWND hwnd, HDC dc, RECT r)
{
    TabState *s = tabOf(hwnd);
    if (s == nullptr)
        return false;
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &r, face);
    RECT body{r.left, r.top + kHeaderHeight, r.right, r.bottom};
    DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
    auto w = zvui::Find(hwnd);
    HGDIOBJ old = w && w->font ? SelectObject(dc, w->font) : NULL;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor((w && (w->style & WS_DISABLED)) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    std::vector<RECT> rects = headerRects(hwnd, *s);
    for (size_t i = 0; i < rects.size(); i++) {
        RECT h = rects[i];
        bool selected = (int)i == s->cur;
        // The selected header grows by 2 on both sides, at the top and at the bottom. Its bottom
        // edge moves from 20 to 22 and so covers the body's upper edge.
        if (selected)
            InflateRect(&h, 2, 0), h.top -= 2, h.bottom += 2;
        FillRect(dc, &h, face);
        DrawEdge(dc, &h, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        RECT t = h;
        // The text keeps the unraised bottom, so it is not centred over the part that reaches into
        // the body.
        t.bottom = rects[i].bottom;
        DrawTextW(dc, s->titles[i].c_str(), (int)s->titles[i].size(), &t,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (old)
        SelectObject(dc, old);
    return true;
}

} // namespace zvcc
