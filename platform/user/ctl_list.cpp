// Items shared by list boxes and combo boxes: sorted insertion and searching.
// Sorting and searching ignore case, as Windows does.
#include "user/ctl_state.h"

namespace zvui {
namespace {

// Holds the item logic that list boxes and combo boxes share, working on a ListState without
// sending messages. Texts are compared by their upper-case forms, code unit by code unit, with no
// language rules.
int compareNoCase(const std::u16string &a, const std::u16string &b)
{
    std::u16string ua = Upper(a), ub = Upper(b);
    return ua.compare(ub);
}

} // namespace

// The combo flag picks the style constants, since the two classes use different bits. A control
// that is not owner-drawn has strings; an owner-drawn one needs the HASSTRINGS style.
bool ListHasStrings(DWORD style, bool combo)
{
    if (combo)
        return !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (style & CBS_HASSTRINGS);
    return !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style & LBS_HASSTRINGS);
}

int ListInsert(ListState &s, int index, const std::u16string &text, LPARAM data, bool sorted)
{
    int n = (int)s.items.size();
    if (sorted) {
        index = 0;
        // Walks past equal texts, so equal items keep their order of arrival: "PEAR" added to
        // "apple", "Pear" lands at 2.
        while (index < n && compareNoCase(s.items[(size_t)index].text, text) <= 0)
            index++;
    } else if (index < 0 || index > n) {
        // Outside sorting, -1 appends and any other index out of range fails.
        if (index != -1)
            return LB_ERR;
        index = n;
    }
    ListItem it;
    it.text = text;
    it.data = data;
    s.items.insert(s.items.begin() + index, it);
    // Selection and caret stay on their items when rows move down. With none set they are -1,
    // below any index, and stay so.
    if (s.cur >= index)
        s.cur++;
    if (s.caret >= index)
        s.caret++;
    return index;
}

int ListFind(const ListState &s, int start, const std::u16string &text, bool exact)
{
    int n = (int)s.items.size();
    if (n == 0)
        return LB_ERR;
    if (start < -1 || start >= n)
        start = -1;
    std::u16string want = Upper(text);
    for (int k = 1; k <= n; k++) {
        // Starts after the given row and wraps, testing that row last: start 1 of 3 rows gives 2,
        // 0, 1, and start -1 gives 0, 1, 2.
        int i = (start + k) % n;
        std::u16string have = Upper(s.items[(size_t)i].text);
        // The prefix test cuts the item to the wanted length. An item shorter than the wanted text
        // does not match, and an empty text matches the first row tried.
        if (exact ? have == want : have.compare(0, want.size(), want) == 0)
            return i;
    }
    return LB_ERR;
}

} // namespace zvui
