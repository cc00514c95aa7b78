// The up-down class: a range that may run either way, a position, and a buddy
// window whose text shows the position (UDS_SETBUDDYINT). An arrow click asks
// the parent with UDN_DELTAPOS (a nonzero answer refuses the step), moves
// the position, writes the buddy (which sends its own EN_CHANGE), and sends
// WM_VSCROLL (WM_HSCROLL when horizontal) with SB_THUMBPOSITION, then
// SB_ENDSCROLL.
#include <algorithm>
#include <string>

#include "comctl/cc_state.h"
#include "zvplat/ui.h"

namespace zvcc {
namespace {

int lo(const UpDownState &s)
{
    return std::min(s.min, s.max);
}
int hi(const UpDownState &s)
{
    return std::max(s.min, s.max);
}

void writeBuddy(HWND hwnd, const UpDownState &s)
{
    auto w = zvui::Find(hwnd);
    if (w == nullptr || !(w->style & UDS_SETBUDDYINT) || zvui::Find(s.buddy) == nullptr)
        return;
    std::string v = std::to_string(s.pos);
    if (!(w->style & UDS_NOTHOUSANDS) && (s.pos >= 1000 || s.pos <= -1000)) {
        std::string digits = v.substr(v[0] == '-' ? 1 : 0), out;
        for (size_t i = 0; i < digits.size(); i++) {
            if (i && (digits.size() - i) % 3 == 0)
                out += ',';
            out += digits[i];
        }
        v = (s.pos < 0 ? "-" : "") + out;
    }
    std::u16string t(v.begin(), v.end());
    SetWindowTextW(s.buddy, t.c_str());
}

// The buddy's number when it holds one (separators allowed); false otherwise.
bool readBuddy(const UpDownState &s, int *value)
{
    if (zvui::Find(s.buddy) == nullptr)
        return false;
    WCHAR buf[32] = {};
    GetWindowTextW(s.buddy, buf, 32);
    std::u16string t = buf;
    t.erase(std::remove(t.begin(), t.end(), u','), t.end());
    if (t.empty())
        return false;
    size_t i = t[0] == u'-' ? 1 : 0;
    if (i == t.size())
        return false;
    long v = 0;
    for (; i < t.size(); i++) {
        if (t[i] < u'0' || t[i] > u'9' || v > 100000000)
            return false;
        v = v * 10 + (t[i] - u'0');
    }
    *value = (int)(t[0] == u'-' ? -v : v);
    return true;
}

LRESULT updownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto w = zvui::Find(hwnd);
    auto *s = zvui::StateOf<UpDownState>(hwnd);
    if (w == nullptr || s == nullptr)
        return 0;
    switch (msg) {
    case WM_CREATE:
        if ((w->style & UDS_AUTOBUDDY) && w->parent) {
            HWND prev = GetWindow(hwnd, GW_HWNDPREV);
            s->buddy = prev;
        }
        return 0;
    case UDM_SETRANGE:
        s->max = (SHORT)LOWORD(lParam);
        s->min = (SHORT)HIWORD(lParam);
        s->pos = std::max(lo(*s), std::min(s->pos, hi(*s)));
        return 0;
    case UDM_SETRANGE32:
        s->min = (int)wParam;
        s->max = (int)lParam;
        s->pos = std::max(lo(*s), std::min(s->pos, hi(*s)));
        return 0;
    case UDM_GETRANGE: return MAKELRESULT((WORD)s->max, (WORD)s->min);
    case UDM_GETRANGE32:
        if (wParam)
            *(int *)wParam = s->min;
        if (lParam)
            *(int *)lParam = s->max;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int old = s->pos;
        int v = msg == UDM_SETPOS ? (SHORT)LOWORD(lParam) : (int)lParam;
        s->pos = std::max(lo(*s), std::min(v, hi(*s)));
        writeBuddy(hwnd, *s);
        return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
        // With a number buddy, the buddy's text is the position.
        bool bad = false;
        if ((w->style & UDS_SETBUDDYINT) && s->buddy) {
            int v = 0;
            if (readBuddy(*s, &v) && v >= lo(*s) && v <= hi(*s))
                s->pos = v;
            else
                bad = true;
        }
        if (msg == UDM_GETPOS32) {
            if (lParam)
                *(BOOL *)lParam = bad;
            return s->pos;
        }
        return MAKELRESULT((WORD)s->pos, bad ? 1 : 0);
    }
    case UDM_SETBUDDY: {
        HWND old = s->buddy;
        s->buddy = (HWND)wParam;
        return (LRESULT)old;
    }
    case UDM_GETBUDDY: return (LRESULT)s->buddy;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterUpDownClass()
{
    zvui::RegisterSystemClass(UPDOWN_CLASSW, updownProc);
}

} // namespace zvcc

void zvplat::ui::Spin(HWND updown, int delta)
{
    auto w = zvui::Find(updown);
    if (w == nullptr || w->cls->name != zvui::Upper(UPDOWN_CLASSW) || !IsWindowEnabled(updown) ||
        delta == 0)
        return;
    auto *s = zvui::StateOf<zvcc::UpDownState>(updown);
    SendMessageW(updown, UDM_GETPOS32, 0, 0); // takes up what was typed in the buddy
    // The up arrow moves towards the range's max, whichever way the range runs.
    int step = s->max >= s->min ? delta : -delta;
    NMUPDOWN nm{{updown, (UINT_PTR)w->id, UDN_DELTAPOS}, s->pos, step};
    if (w->parent && SendMessageW(w->parent, WM_NOTIFY, w->id, (LPARAM)&nm))
        return;
    if (zvui::Find(updown) == nullptr)
        return;
    int v = s->pos + nm.iDelta;
    int lo = std::min(s->min, s->max), hi = std::max(s->min, s->max);
    if (v < lo || v > hi) {
        if (!(w->style & UDS_WRAP))
            v = std::max(lo, std::min(v, hi));
        else
            v = v < lo ? hi : lo;
    }
    s->pos = v;
    SendMessageW(updown, UDM_SETPOS32, 0, v);
    if (w->parent) {
        UINT msg = (w->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
        SendMessageW(w->parent, msg, MAKEWPARAM(SB_THUMBPOSITION, v), (LPARAM)updown);
        SendMessageW(w->parent, msg, MAKEWPARAM(SB_ENDSCROLL, v), (LPARAM)updown);
    }
}
