// The edit class: text with a limit for typing, password character,
// selection, read-only state. Every change of the text, a program's
// WM_SETTEXT included, sends EN_UPDATE then EN_CHANGE before returning, and a
// focus change sends EN_SETFOCUS or EN_KILLFOCUS.
#include <algorithm>

#include "user/ctl_state.h"
#include "user/win_object.h"

namespace zvui {
namespace {

// Tells the parent about a new text. WM_SETTEXT and EM_REPLACESEL first store the text, the
// selection and the modified flag and call this last, so a parent that queries the edit from
// inside the notification sees the finished state. The text lives in the window, the rest in
// EditState. The EM_ messages read or set these fields, and the style bits for password and
// read-only follow their messages.
void changed(HWND hwnd)
{
    NotifyParent(hwnd, EN_UPDATE);
    NotifyParent(hwnd, EN_CHANGE);
}

LRESULT editProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto w = Find(hwnd);
    auto *s = StateOf<EditState>(hwnd);
    if (w == nullptr || s == nullptr)
        return 0;
    switch (msg) {
    case WM_CREATE:
        if (w->style & ES_PASSWORD)
            s->password = u'*';
        return 0;
    case WM_SETTEXT:
        w->text = WideOf((LPCWSTR)lParam);
        // A text set by the program counts as unmodified and puts the caret at the start. The
        // typing limit is not applied to it.
        s->selStart = s->selEnd = 0;
        s->modified = false;
        changed(hwnd);
        return TRUE;
    case EM_SETSEL: {
        LONG len = (LONG)w->text.size();
        LONG a = (LONG)(INT_PTR)wParam, b = (LONG)lParam;
        // A negative start removes the selection by collapsing it onto its end.
        if (a < 0) {
            s->selStart = s->selEnd = s->selEnd;
            return 0;
        }
        // A negative or too large end means the end of the text, so 0 and -1 select the whole of
        // it. The smaller value is then stored as the start: 3 and 1 in a text of five characters
        // give 1 to 3.
        if (b < 0 || b > len)
            b = len;
        a = std::min(a, len);
        s->selStart = (DWORD)std::min(a, b);
        s->selEnd = (DWORD)std::max(a, b);
        return 0;
    }
    case EM_GETSEL:
        if (wParam)
            *(DWORD *)wParam = s->selStart;
        if (lParam)
            *(DWORD *)lParam = s->selEnd;
        // The packed result has 16 bits for each position, so larger ones are cut to 0xFFFF. The
        // two pointers receive the full values.
        return MAKELRESULT(std::min<DWORD>(s->selStart, 0xFFFF),
                           std::min<DWORD>(s->selEnd, 0xFFFF));
    case EM_REPLACESEL: {
        std::u16string add = WideOf((LPCWSTR)lParam);
        std::u16string t = w->text;
        // Clamps to the current length, so that erase and insert stay within the text.
        size_t a = std::min<size_t>(s->selStart, t.size()),
               b = std::min<size_t>(s->selEnd, t.size());
        t.erase(a, b - a);
        // The room is counted after the selection is gone. With limit 5, "hello" and 1 to 3
        // selected, "hlo" remains and leaves room for 2, so "XYZ" goes in as "XY", giving "hXYlo"
        // with the caret at 3. A text already over the limit leaves no room.
        size_t room = t.size() < s->limit ? s->limit - t.size() : 0;
        if (add.size() > room)
            add.resize(room);
        t.insert(a, add);
        w->text = t;
        s->selStart = s->selEnd = (DWORD)(a + add.size());
        s->modified = true;
        changed(hwnd);
        return 0;
    }
    // Zero asks for the largest limit, not for an edit that takes nothing.
    case EM_LIMITTEXT: s->limit = wParam == 0 ? 0x7FFFFFFE : (size_t)wParam; return 0;
    case EM_GETLIMITTEXT: return (LRESULT)s->limit;
    case EM_SETPASSWORDCHAR:
        s->password = (WCHAR)wParam;
        w->style = s->password ? (w->style | ES_PASSWORD) : (w->style & ~ES_PASSWORD);
        return 0;
    case EM_GETPASSWORDCHAR: return s->password;
    case EM_SETREADONLY:
        w->style = wParam ? (w->style | ES_READONLY) : (w->style & ~ES_READONLY);
        return TRUE;
    case EM_GETMODIFY: return s->modified;
    case EM_SETMODIFY: s->modified = wParam != 0; return 0;
    // One more than the number of line feeds, so an empty text has one line.
    case EM_GETLINECOUNT: return 1 + (LRESULT)std::count(w->text.begin(), w->text.end(), u'\n');
    case WM_SETFOCUS:
        // Gaining the focus selects the whole text, before the parent hears of it.
        s->selStart = 0;
        s->selEnd = (DWORD)w->text.size();
        NotifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS: NotifyParent(hwnd, EN_KILLFOCUS); return 0;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterEditClass()
{
    RegisterSystemClass(u"EDIT", editProc);
}

} // namespace zvui
