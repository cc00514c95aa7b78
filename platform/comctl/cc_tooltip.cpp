// The tooltip class: tools added and removed, relayed mouse messages kept,
// and a tool's text asked of its owner with TTN_GETDISPINFOW when shown.
#include <algorithm>

#include "comctl/cc_state.h"
#include "win/resources.h"
#include "zvplat/ui.h"

namespace zvcc {
namespace {

// Holds a list of tools for a tooltip window and works out the text a tool would show, without
// displaying anything itself. tooltipProc maintains the list, where a tool is identified by its
// owner window and id together. TipText finds the tool for a window and takes its text from the
// stored entry, a string resource or the owner's answer to TTN_GETDISPINFOW. Relayed messages are
// collected in the same state and handed out as a copy by RelayedMessages.
bool sameTool(const TOOLINFOW &a, const TOOLINFOW &b)
{
    return a.hwnd == b.hwnd && a.uId == b.uId;
}

LRESULT tooltipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto *s = zvui::StateOf<TooltipState>(hwnd);
    if (s == nullptr)
        return 0;
    switch (msg) {
    case TTM_ADDTOOLW: {
        auto *ti = (const TOOLINFOW *)lParam;
        if (ti == nullptr)
            return FALSE;
        Tool t;
        t.info = *ti;
        // Only a real string is copied. The callback marker and resource ids are not readable
        // pointers, so for them the copy stays empty.
        if (ti->lpszText != LPSTR_TEXTCALLBACKW && ti->lpszText && !IS_INTRESOURCE(ti->lpszText))
            t.text = ti->lpszText;
        // Adding a known tool again replaces it and moves it to the end, so the list holds no
        // duplicates. The order matters because TipText takes the first match.
        s->tools.erase(std::remove_if(s->tools.begin(), s->tools.end(),
                                      [&](const Tool &o) { return sameTool(o.info, *ti); }),
                       s->tools.end());
        s->tools.push_back(t);
        return TRUE;
    }
    case TTM_DELTOOLW: {
        auto *ti = (const TOOLINFOW *)lParam;
        if (ti)
            s->tools.erase(std::remove_if(s->tools.begin(), s->tools.end(),
                                          [&](const Tool &o) { return sameTool(o.info, *ti); }),
                           s->tools.end());
        return 0;
    }
    case TTM_UPDATETIPTEXTW: {
        auto *ti = (const TOOLINFOW *)lParam;
        for (Tool &t : s->tools)
            if (ti && sameTool(t.info, *ti)) {
                t.info.lpszText = ti->lpszText;
                t.info.hinst = ti->hinst;
                t.text = ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACKW &&
                                 !IS_INTRESOURCE(ti->lpszText)
                             ? ti->lpszText
                             : u"";
            }
        return 0;
    }
    case TTM_GETTOOLCOUNT: return (LRESULT)s->tools.size();
    case TTM_RELAYEVENT:
        if (lParam)
            s->relayed.push_back(*(const MSG *)lParam);
        return 0;
    case TTM_ACTIVATE: s->active = wParam != 0; return 0;
    case TTM_SETDELAYTIME:
    case TTM_SETMAXTIPWIDTH: return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::u16string resolve(HINSTANCE hinst, LPCWSTR text, const std::u16string &copy)
{
    // Null must be caught here, since IS_INTRESOURCE is also true for it.
    if (text == nullptr || text == LPSTR_TEXTCALLBACKW)
        return copy;
    if (IS_INTRESOURCE(text)) {
        LPCWSTR p = nullptr;
        // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself in p.
        // That text need not be terminated, so the returned length sets its end.
        int n = LoadStringW(hinst, LOWORD(text), (LPWSTR)&p, 0);
        return n > 0 && p ? std::u16string(p, (size_t)n) : u"";
    }
    return text;
}

} // namespace

void RegisterTooltipClass()
{
    zvui::RegisterSystemClass(TOOLTIPS_CLASSW, tooltipProc);
}

// The tooltip state of a tooltip window; nullptr for any other window (whose
// own state must not be replaced).
TooltipState *tooltipOf(HWND hwnd)
{
    auto w = zvui::Find(hwnd);
    if (w == nullptr || w->cls->name != zvui::Upper(TOOLTIPS_CLASSW))
        return nullptr;
    return zvui::StateOf<TooltipState>(hwnd);
}

} // namespace zvcc

std::u16string zvplat::ui::TipText(HWND tooltip, HWND tool)
{
    auto *s = zvcc::tooltipOf(tooltip);
    if (s == nullptr || !s->active)
        return u"";
    for (const zvcc::Tool &t : s->tools) {
        // With TTF_IDISHWND the tool is the window in uId; otherwise it is the owner window.
        bool match =
            (t.info.uFlags & TTF_IDISHWND) ? (HWND)t.info.uId == tool : t.info.hwnd == tool;
        if (!match)
            continue;
        if (t.info.lpszText != LPSTR_TEXTCALLBACKW)
            return zvcc::resolve(t.info.hinst, t.info.lpszText, t.text);
        NMTTDISPINFOW di{};
        di.hdr.hwndFrom = tooltip;
        di.hdr.idFrom = t.info.uId;
        di.hdr.code = TTN_GETDISPINFOW;
        di.uFlags = t.info.uFlags;
        di.lParam = t.info.lParam;
        SendMessageW(t.info.hwnd, WM_NOTIFY, (WPARAM)t.info.uId, (LPARAM)&di);
        // The owner may fill szText or point lpszText elsewhere. As di starts zeroed, an owner
        // that does not answer gives an empty text.
        if (di.lpszText == nullptr || di.lpszText == di.szText) {
            di.szText[79] = 0;
            return di.szText;
        }
        return zvcc::resolve(di.hinst, di.lpszText, u"");
    }
    return u"";
}

std::vector<MSG> zvplat::ui::RelayedMessages(HWND tooltip)
{
    auto *s = zvcc::tooltipOf(tooltip);
    return s ? s->relayed : std::vector<MSG>{};
}
