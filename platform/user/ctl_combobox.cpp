// The combo box class: a drop-down list (with or without its own edit) of
// items with texts and data, owner-drawn when asked. CB_SETCURSEL sends
// nothing; a user's choice (zvplat/ui.h) sends CBN_SELCHANGE.
#include <cstring>

#include "user/ctl_state.h"
#include "user/win_object.h"

namespace zvui {
namespace {

// Keeps a combo box's rows in the ListState inside its ComboState and answers the CB_ messages on
// them, leaving insertion and searching to the helpers it shares with the list box. The window's
// own text doubles as the selection field, so a message that selects a row copies that row's text
// into it. Creation first asks the parent of an owner-drawn box for the heights. A message with no
// case here goes on to DefWindowProcW.
bool ownerDraw(DWORD style)
{
    return (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}

// Runs from WM_CREATE. Each struct goes out carrying the current height, so a parent that leaves
// itemHeight alone keeps the defaults of 15 for the field and 13 for the rows. CB_SETITEMHEIGHT
// can change both later.
void measure(Window &w, ComboState &s)
{
    if (!ownerDraw(w.style) || w.parent == nullptr)
        return;
    // The selection field (item -1), then the list's rows.
    MEASUREITEMSTRUCT field{ODT_COMBOBOX,      w.id, (UINT)-1, (UINT)(w.rect.right - w.rect.left),
                            s.selectionHeight, 0};
    SendMessageW(w.parent, WM_MEASUREITEM, w.id, (LPARAM)&field);
    s.selectionHeight = field.itemHeight;
    MEASUREITEMSTRUCT row{ODT_COMBOBOX,      w.id, 0, (UINT)(w.rect.right - w.rect.left),
                          s.list.itemHeight, 0};
    SendMessageW(w.parent, WM_MEASUREITEM, w.id, (LPARAM)&row);
    s.list.itemHeight = row.itemHeight;
}

LRESULT comboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto w = Find(hwnd);
    auto *c = StateOf<ComboState>(hwnd);
    if (w == nullptr || c == nullptr)
        return 0;
    ListState &s = c->list;
    // The count is taken before the message acts, so a case that adds or removes rows must read
    // items.size() again for its result, as CB_DELETESTRING does.
    int n = (int)s.items.size();
    bool strings = ListHasStrings(w->style, true);
    bool dropList = (w->style & 3) == CBS_DROPDOWNLIST;
    // The index is compared as a signed number, so a wParam of -1 is refused instead of passing as
    // a huge unsigned value.
    auto valid = [&](WPARAM i) { return (INT_PTR)i >= 0 && (INT_PTR)i < n; };
    switch (msg) {
    case WM_CREATE: measure(*w, *c); return 0;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        // Without strings lParam is no pointer to text but the item's data, so the text stays
        // empty and ListInsert gets lParam as data.
        std::u16string text = strings ? WideOf((LPCWSTR)lParam) : u"";
        // CB_INSERTSTRING goes exactly where the caller says, even in a CBS_SORT box.
        bool sorted = msg == CB_ADDSTRING && (w->style & CBS_SORT) && strings;
        int at = msg == CB_ADDSTRING ? -1 : (int)(INT_PTR)wParam;
        return ListInsert(s, at, text, strings ? 0 : lParam, sorted);
    }
    case CB_DELETESTRING:
        if (!valid(wParam))
            return CB_ERR;
        s.items.erase(s.items.begin() + (INT_PTR)wParam);
        // The selection stays on the same item: with row 4 selected, deleting row 2 makes it 3,
        // and deleting row 4 itself leaves none.
        if (s.cur == (int)wParam)
            s.cur = -1;
        else if (s.cur > (int)wParam)
            s.cur--;
        return (LRESULT)s.items.size();
    case CB_RESETCONTENT:
        s.items.clear();
        s.cur = -1;
        // Text in a box with an edit may have been typed, so it outlives the list. A drop-down
        // list has no text apart from its items.
        if (dropList)
            w->text.clear();
        return CB_OKAY;
    case CB_GETCOUNT: return n;
    case CB_SETCURSEL:
        // An index of -1 is the normal way to deselect, yet it returns CB_ERR like a bad index. In
        // a box with an edit, -1 clears the text while an index past the end keeps it.
        if (!valid(wParam)) {
            s.cur = -1;
            if (dropList || (INT_PTR)wParam == -1)
                w->text.clear();
            return CB_ERR;
        }
        s.cur = (int)wParam;
        w->text = s.items[wParam].text;
        return s.cur;
    case CB_GETCURSEL: return s.cur;
    case CB_GETLBTEXT:
        if (!valid(wParam) || lParam == 0)
            return CB_ERR;
        // The caller's buffer receives the item's data here, sizeof(LPARAM) bytes, the same size
        // CB_GETLBTEXTLEN reports for such a box.
        if (!strings) {
            std::memcpy((void *)lParam, &s.items[wParam].data, sizeof(LPARAM));
            return sizeof(LPARAM);
        }
        // Copies the terminator too, so the buffer needs room for one character more than the
        // returned length.
        std::memcpy((void *)lParam, s.items[wParam].text.c_str(),
                    (s.items[wParam].text.size() + 1) * sizeof(WCHAR));
        return (LRESULT)s.items[wParam].text.size();
    case CB_GETLBTEXTLEN:
        if (!valid(wParam))
            return CB_ERR;
        return strings ? (LRESULT)s.items[wParam].text.size() : (LRESULT)sizeof(LPARAM);
    case CB_GETITEMDATA: return valid(wParam) ? s.items[wParam].data : CB_ERR;
    case CB_SETITEMDATA:
        if (!valid(wParam))
            return CB_ERR;
        s.items[wParam].data = lParam;
        return TRUE;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        if (!strings)
            return CB_ERR;
        return ListFind(s, (int)(INT_PTR)wParam, WideOf((LPCWSTR)lParam),
                        msg == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
        // Matches a prefix, starting after row wParam. When nothing matches, the selection and the
        // text stay as they were.
        int i =
            strings ? ListFind(s, (int)(INT_PTR)wParam, WideOf((LPCWSTR)lParam), false) : CB_ERR;
        if (i >= 0) {
            s.cur = i;
            w->text = s.items[(size_t)i].text;
        }
        return i;
    }
    case CB_LIMITTEXT: c->limit = (size_t)wParam; return TRUE;
    case CB_SETITEMHEIGHT:
        // Index -1 means the selection field; any other value sets the one height shared by the
        // rows.
        if ((INT_PTR)wParam == -1)
            c->selectionHeight = LOWORD(lParam);
        else
            s.itemHeight = LOWORD(lParam);
        return 0;
    case CB_GETITEMHEIGHT: return (INT_PTR)wParam == -1 ? c->selectionHeight : s.itemHeight;
    case CB_SHOWDROPDOWN: c->dropped = wParam != 0; return TRUE;
    case CB_GETDROPPEDSTATE: return c->dropped;
    case WM_SETTEXT:
        if (dropList) {
            // The text of a drop-down list is its selected item's.
            int i = ListFind(s, -1, WideOf((LPCWSTR)lParam), true);
            // A text that matches no item is refused, and both selection and text stay unchanged.
            if (i < 0)
                return CB_ERR;
            s.cur = i;
        }
        w->text = WideOf((LPCWSTR)lParam);
        return TRUE;
    case WM_SETREDRAW: return 0;
    case WM_SETFOCUS: NotifyParent(hwnd, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: NotifyParent(hwnd, CBN_KILLFOCUS); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterComboBoxClass()
{
    RegisterSystemClass(u"COMBOBOX", comboProc);
}

} // namespace zvui
