// The list box class: items with texts and data, sorted or in order, single
// or multiple selection, tab stops, owner-drawn rows. A program's selection
// calls send nothing; a user's choice (zvplat/ui.h) sends LBN_SELCHANGE when
// the list has LBS_NOTIFY, as on Windows.
#include <algorithm>
#include <cstring>

#include "user/ctl_state.h"
#include "user/win_object.h"

namespace zvui {
namespace {

// Answers the LB_ messages on a ListState, with two ways of selecting that this test tells apart.
// A single-selection list keeps its choice in cur, while a multiple-selection list marks the items
// themselves and uses the caret as its current row. Rows go in through the shared ListInsert and
// are then measured by the parent if the list is owner-drawn. Messages without a case go to
// DefWindowProcW.
bool multi(DWORD style)
{
    return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

// Asks the parent for a row height. WM_CREATE calls it with no item, which sets the common height;
// each insertion calls it again with the new item.
void measure(HWND hwnd, Window &w, ListState &s, int index, ListItem *item)
{
    if (!(w.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || w.parent == nullptr)
        return;
    bool variable = (w.style & LBS_OWNERDRAWVARIABLE) != 0;
    // Rows of a fixed-height list share one height, so the parent is asked once and later
    // insertions stop here.
    if (!variable && s.measured)
        return;
    MEASUREITEMSTRUCT mi{ODT_LISTBOX,
                         w.id,
                         (UINT)(variable ? index : 0),
                         (UINT)(w.rect.right - w.rect.left),
                         s.itemHeight,
                         item ? (ULONG_PTR)item->data : 0};
    SendMessageW(w.parent, WM_MEASUREITEM, w.id, (LPARAM)&mi);
    // Just the item's own height changes here. The call from WM_CREATE has no item and stores the
    // common height, even in a variable-height list.
    if (variable && item)
        item->height = mi.itemHeight;
    else {
        s.itemHeight = mi.itemHeight;
        s.measured = true;
    }
    (void)hwnd;
}

LRESULT listProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto w = Find(hwnd);
    auto *s = StateOf<ListState>(hwnd);
    if (w == nullptr || s == nullptr)
        return 0;
    int n = (int)s->items.size();
    bool strings = ListHasStrings(w->style, false);
    // The signed comparison refuses -1, and n is the count from before the message acts.
    auto valid = [&](WPARAM i) { return (INT_PTR)i >= 0 && (INT_PTR)i < n; };
    switch (msg) {
    case WM_CREATE: measure(hwnd, *w, *s, 0, nullptr); return 0;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        std::u16string text = strings ? WideOf((LPCWSTR)lParam) : u"";
        // Sorting takes LB_ADDSTRING, LBS_SORT and texts to compare. LB_INSERTSTRING keeps the
        // caller's position.
        bool sorted = msg == LB_ADDSTRING && (w->style & LBS_SORT) && strings;
        int at = msg == LB_ADDSTRING ? -1 : (int)(INT_PTR)wParam;
        int i = ListInsert(*s, at, text, strings ? 0 : lParam, sorted);
        // Measuring comes after the insertion because the parent is sent the item's final index
        // and data. A failed insertion has no item to measure.
        if (i >= 0)
            measure(hwnd, *w, *s, i, &s->items[(size_t)i]);
        return i;
    }
    case LB_DELETESTRING: {
        if (!valid(wParam))
            return LB_ERR;
        int i = (int)wParam;
        s->items.erase(s->items.begin() + i);
        // Keeps the selection on the same item, or drops it if that item is the one deleted.
        if (s->cur == i)
            s->cur = -1;
        else if (s->cur > i)
            s->cur--;
        // Keeps the caret inside the shorter list: caret 2 of three rows becomes 1, and removing
        // the last remaining row gives -1.
        if (s->caret >= (int)s->items.size())
            s->caret = (int)s->items.size() - 1;
        return (LRESULT)s->items.size();
    }
    case LB_RESETCONTENT:
        s->items.clear();
        s->cur = s->caret = -1;
        s->top = 0;
        return 0;
    case LB_GETCOUNT: return n;
    case LB_SETCURSEL:
        // One current row has no meaning with multiple selection; LB_SETSEL does that work.
        if (multi(w->style))
            return LB_ERR;
        // An index of -1 clears the selection and still returns LB_ERR, so that result does not
        // mean nothing was done. The caret stays.
        if (!valid(wParam)) {
            s->cur = -1;
            return LB_ERR;
        }
        s->cur = s->caret = (int)wParam;
        return s->cur;
    case LB_GETCURSEL:
        // With multiple selection the current row is the caret's, or 0 before there is a caret.
        if (multi(w->style))
            return s->caret >= 0 ? s->caret : 0;
        return s->cur;
    case LB_SETSEL:
        if (!multi(w->style))
            return LB_ERR;
        // Here wParam is the new state and lParam the row. Row -1 sets all items at once and
        // leaves the caret alone.
        if ((INT_PTR)lParam == -1) {
            for (ListItem &it : s->items)
                it.selected = wParam != 0;
            return 0;
        }
        if (!valid((WPARAM)lParam))
            return LB_ERR;
        s->items[(size_t)lParam].selected = wParam != 0;
        s->caret = (int)lParam;
        return 0;
    case LB_GETSEL:
        if (!valid(wParam))
            return LB_ERR;
        // Multiple selection looks at the item's own flag, single selection compares the row with
        // cur.
        return multi(w->style) ? s->items[wParam].selected : (int)wParam == s->cur;
    case LB_GETSELCOUNT:
        if (!multi(w->style))
            return LB_ERR;
        return std::count_if(s->items.begin(), s->items.end(),
                             [](const ListItem &it) { return it.selected; });
    case LB_GETSELITEMS: {
        if (!multi(w->style))
            return LB_ERR;
        int got = 0;
        int *out = (int *)lParam;
        // wParam is the capacity of the caller's array. Rows come out in ascending order and stop
        // when the array is full; with a null array the result is 0.
        for (int i = 0; i < n && got < (int)wParam && out; i++)
            if (s->items[(size_t)i].selected)
                out[got++] = i;
        return got;
    }
    case LB_GETTEXT:
        if (!valid(wParam) || lParam == 0)
            return LB_ERR;
        // Without strings the text calls hand over the item's data, and LB_GETTEXTLEN reports the
        // matching size.
        if (!strings) {
            std::memcpy((void *)lParam, &s->items[wParam].data, sizeof(LPARAM));
            return sizeof(LPARAM);
        }
        // The terminator is copied as well, so the buffer needs LB_GETTEXTLEN plus one characters.
        std::memcpy((void *)lParam, s->items[wParam].text.c_str(),
                    (s->items[wParam].text.size() + 1) * sizeof(WCHAR));
        return (LRESULT)s->items[wParam].text.size();
    case LB_GETTEXTLEN:
        if (!valid(wParam))
            return LB_ERR;
        return strings ? (LRESULT)s->items[wParam].text.size() : (LRESULT)sizeof(LPARAM);
    case LB_GETITEMDATA: return valid(wParam) ? s->items[wParam].data : LB_ERR;
    case LB_SETITEMDATA:
        if (!valid(wParam))
            return LB_ERR;
        s->items[wParam].data = lParam;
        return TRUE;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        if (!strings)
            return LB_ERR;
        return ListFind(*s, (int)(INT_PTR)wParam, WideOf((LPCWSTR)lParam),
                        msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        if (multi(w->style) || !strings)
            return LB_ERR;
        int i = ListFind(*s, (int)(INT_PTR)wParam, WideOf((LPCWSTR)lParam), false);
        // The caret follows the selection. If no text has the wanted prefix, both stay where they
        // are.
        if (i >= 0)
            s->cur = s->caret = i;
        return i;
    }
    case LB_SETTABSTOPS:
        // A null array counts as zero stops, whatever wParam says, and so clears the list of
        // stops.
        s->tabStops.assign((const int *)lParam, (const int *)lParam + (lParam ? wParam : 0));
        return TRUE;
    case LB_SETTOPINDEX:
        // Row 0 is accepted in an empty list, so resetting the top there is no error.
        if (!valid(wParam) && !(wParam == 0 && n == 0))
            return LB_ERR;
        s->top = (int)wParam;
        return 0;
    case LB_GETTOPINDEX: return s->top;
    case LB_SETCARETINDEX:
        if (!valid(wParam))
            return LB_ERR;
        s->caret = (int)wParam;
        return 0;
    // Before a caret is set, a single-selection list answers with its selected row, which may be
    // -1, and a multiple-selection list with 0.
    case LB_GETCARETINDEX: return s->caret >= 0 ? s->caret : (multi(w->style) ? 0 : s->cur);
    case LB_SETITEMHEIGHT:
        // Variable-height lists store the height in the given item. In other lists the index is
        // ignored and the common height changes.
        if (w->style & LBS_OWNERDRAWVARIABLE) {
            if (!valid(wParam))
                return LB_ERR;
            s->items[wParam].height = LOWORD(lParam);
        } else
            s->itemHeight = LOWORD(lParam);
        return 0;
    case LB_GETITEMHEIGHT:
        // An index out of range in a variable-height list falls through to the common height.
        if ((w->style & LBS_OWNERDRAWVARIABLE) && valid(wParam))
            return s->items[wParam].height;
        return s->itemHeight;
    case LB_GETITEMRECT: {
        if (!valid(wParam) || lParam == 0)
            return LB_ERR;
        RECT c;
        GetClientRect(hwnd, &c);
        // The position counts from the first visible row: with fixed rows of 13 and top 2, row 5
        // starts at 3 x 13 = 39.
        int y = 0;
        for (int i = s->top; i < (int)wParam; i++)
            y += (w->style & LBS_OWNERDRAWVARIABLE) ? (int)s->items[(size_t)i].height
                                                    : (int)s->itemHeight;
        *(RECT *)lParam = RECT{0, y, c.right, y + (LONG)s->itemHeight};
        return 0;
    }
    case WM_SETREDRAW: return 0;
    case WM_SETFOCUS:
        // Focus changes are reported just to parents that asked with LBS_NOTIFY.
        if (w->style & LBS_NOTIFY)
            NotifyParent(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (w->style & LBS_NOTIFY)
            NotifyParent(hwnd, LBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterListBoxClass()
{
    RegisterSystemClass(u"LISTBOX", listProc);
}

} // namespace zvui
