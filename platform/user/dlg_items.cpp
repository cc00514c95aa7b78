// The dialog item helpers: controls by id, their texts and numbers, check
// states and radio groups, and the tab and group order.
#include <cstdlib>
#include <string>

#include "user/win_object.h"
#include "zvplat/machine.h"
#include "base/entry.h"

using zvui::Find;
using zvui::FindValid;

namespace {

// Most calls here turn a dialog and a control id into a window handle with GetDlgItem, then pass
// the work to the window text functions or to SendMessage. A control that is not found therefore
// comes back as 0, FALSE or NULL. Numbers travel as text through the same route: one call formats
// and sets, the other fetches and parses. The tab and group searches skip ids and walk the
// dialog's child list, whose order is the tab order. Nothing is kept here between calls: the state
// lives in the window objects.
bool tabStop(HWND h)
{
    auto w = Find(h);
    return w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

// An item's text through the GetWindowText form for the buffer's characters.
// The buffer is emptied first, so a failure of any kind leaves it empty; the
// wall guards the entry by its own name.
template <typename C, typename GetText>
UINT itemText(const char *entry, HWND hDlg, int nIDDlgItem, C *lpString, int cchMax,
              GetText getText) noexcept
{
    // A null buffer or a size of zero or less has no room even for the terminator, so nothing is
    // written then.
    if (lpString && cchMax > 0)
        lpString[0] = 0;
    return zvplat::Entry(entry, 0, [&]() -> UINT {
        HWND h = GetDlgItem(hDlg, nIDDlgItem);
        return h ? (UINT)getText(h, lpString, cchMax) : 0;
    });
}

} // namespace

// Looks at direct children only, in child order, so when two controls share an id the earlier one
// wins.
ZVAPI HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HWND {
        auto w = FindValid(hDlg);
        if (w == nullptr)
            return NULL;
        for (HWND c : w->children) {
            auto cw = Find(c);
            if (cw && (int)cw->id == nIDDlgItem)
                return c;
        }
        // Set once the dialog is known to exist, so the caller can tell a wrong id from a wrong
        // dialog.
        SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
        return NULL;
    });
}

ZVAPI int WINAPI GetDlgCtrlID(HWND hWnd) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        auto w = Find(hWnd);
        // An id belongs to a child, so a window without a parent gives 0, the same answer as for
        // an unknown handle.
        return w && w->parent ? (int)w->id : 0;
    });
}

ZVAPI LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                         LPARAM lParam) noexcept
{
    return zvplat::QuietEntry(__func__, 0, [&]() -> LRESULT {
        HWND h = GetDlgItem(hDlg, nIDDlgItem);
        // A missing control gives 0, which a caller can't tell from a control that answered 0.
        return h ? SendMessageW(h, Msg, wParam, lParam) : 0;
    });
}

ZVAPI LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                         LPARAM lParam) noexcept
{
    return zvplat::QuietEntry(__func__, 0, [&]() -> LRESULT {
        HWND h = GetDlgItem(hDlg, nIDDlgItem);
        return h ? SendMessageA(h, Msg, wParam, lParam) : 0;
    });
}

ZVAPI BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        HWND h = GetDlgItem(hDlg, nIDDlgItem);
        return h ? SetWindowTextW(h, lpString) : FALSE;
    });
}

ZVAPI BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        HWND h = GetDlgItem(hDlg, nIDDlgItem);
        return h ? SetWindowTextA(h, lpString) : FALSE;
    });
}

ZVAPI UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) noexcept
{
    return itemText(__func__, hDlg, nIDDlgItem, lpString, cchMax, GetWindowTextW);
}

ZVAPI UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) noexcept
{
    return itemText(__func__, hDlg, nIDDlgItem, lpString, cchMax, GetWindowTextA);
}

ZVAPI BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        // The same bits print differently by sign: 0xFFFFFFFF becomes "-1" when signed and
        // "4294967295" when not.
        std::string s = bSigned ? std::to_string((int)uValue) : std::to_string(uValue);
        // Digits and the minus sign are ASCII, so widening character by character gives correct
        // UTF-16.
        std::u16string w(s.begin(), s.end());
        return SetDlgItemTextW(hDlg, nIDDlgItem, w.c_str());
    });
}

// Leading blanks, an optional minus sign when signed, then digits to the end
// (trailing blanks allowed); a value out of range does not translate.
ZVAPI UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL *lpTranslated,
                                BOOL bSigned) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> UINT {
        // Cleared first, so each early return below reports failure without touching it again. It
        // is also how a caller tells a real 0 from a failed 0.
        if (lpTranslated)
            *lpTranslated = FALSE;
        HWND h = GetDlgItem(hDlg, nIDDlgItem);
        if (h == NULL)
            return 0;
        int n = GetWindowTextLengthW(h);
        // One extra element holds the terminator that GetWindowTextW writes; the resize below
        // drops it so the parser sees text alone.
        std::u16string s((size_t)n + 1, 0);
        GetWindowTextW(h, s.data(), n + 1);
        s.resize((size_t)n);
        size_t i = 0;
        while (i < s.size() && s[i] == u' ')
            i++;
        bool neg = false;
        // Without bSigned the minus is left in place, so "-5" finds no digits and fails.
        if (bSigned && i < s.size() && s[i] == u'-') {
            neg = true;
            i++;
        }
        size_t digits = 0;
        uint64_t v = 0;
        for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; i++, digits++) {
            v = v * 10 + (s[i] - u'0');
            // Testing after each digit keeps v below 2^32 before the next multiplication, so 64
            // bits can't overflow however long the text is. "4294967296" stops at its last digit.
            if (v > 0xFFFFFFFFull)
                return 0;
        }
        while (i < s.size() && s[i] == u' ')
            i++;
        // Rejects text with no digits, such as "-" or blanks, and text with something left over:
        // "12a" stops at index 2 of 3.
        if (digits == 0 || i != s.size())
            return 0;
        // The negative side reaches one further: "-2147483648" translates, "2147483648" does not
        // when signed.
        if (bSigned && (neg ? v > 0x80000000ull : v > 0x7FFFFFFFull))
            return 0;
        if (lpTranslated)
            *lpTranslated = TRUE;
        // Negating in 64 bits keeps the lowest value in range. For " -42 " v is 42 and the result
        // is 4294967254, which the caller reads back as the int -42.
        return neg ? (UINT)(-(int64_t)v) : (UINT)v;
    });
}

ZVAPI BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        HWND h = GetDlgItem(hDlg, nIDButton);
        if (h == NULL)
            return FALSE;
        // The control's answer is dropped: TRUE means the control was found, not that its check
        // state changed.
        SendMessageW(h, BM_SETCHECK, uCheck, 0);
        return TRUE;
    });
}

ZVAPI UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) noexcept
{
    return zvplat::QuietEntry(__func__, 0, [&]() -> UINT {
        HWND h = GetDlgItem(hDlg, nIDButton);
        // The 0 for a missing control equals BST_UNCHECKED, so it reads as an unchecked button.
        return h ? (UINT)SendMessageW(h, BM_GETCHECK, 0, 0) : 0;
    });
}

ZVAPI BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton,
                                   int nIDCheckButton) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        auto w = Find(hDlg);
        if (w == nullptr)
            return FALSE;
        // A copy, because BM_SETCHECK runs window procedures that may add or remove children,
        // which would invalidate an iterator over the live list.
        std::vector<HWND> children = w->children;
        for (HWND c : children) {
            int id = GetDlgCtrlID(c);
            // The range is by id, both ends included. With 101 to 103 and 102 to check, 101 and
            // 103 are cleared and 102 is set; an id to check outside the range clears them all.
            if (id >= nIDFirstButton && id <= nIDLastButton)
                SendMessageW(c, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        return TRUE;
    });
}

ZVAPI HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HWND {
        auto w = Find(hDlg);
        if (w == nullptr)
            return NULL;
        std::vector<HWND> c = w->children;
        // Also keeps the modulo by n below from dividing by zero.
        if (c.empty())
            return NULL;
        size_t n = c.size();
        size_t start = 0;
        bool found = false;
        for (size_t i = 0; i < n; i++)
            if (c[i] == hCtl) {
                start = i;
                found = true;
            }
        // A known control starts at step 1, so it is tried last, after a full circle. An unknown
        // or NULL one starts at step 0, with the first child, or with the last when going back.
        for (size_t k = found ? 1 : 0; k <= n; k++) {
            // With 4 children and start 1, forward tries 2, 3, 0, 1 and backward 0, 3, 2, 1.
            // Adding n before subtracting k keeps the unsigned value from wrapping.
            size_t i = found ? (bPrevious ? (start + n - k) % n : (start + k) % n)
                             : (bPrevious ? n - 1 - (k % n) : k % n);
            if (tabStop(c[i]))
                return c[i];
        }
        return NULL;
    });
}

// The group of a control: from the nearest WS_GROUP at or before it to the
// control before the next WS_GROUP.
ZVAPI HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HWND {
        auto w = Find(hDlg);
        if (w == nullptr)
            return NULL;
        std::vector<HWND> c = w->children;
        size_t at = 0;
        while (at < c.size() && c[at] != hCtl)
            at++;
        if (at == c.size())
            return NULL;
        size_t first = at;
        while (first > 0 && !(Find(c[first])->style & WS_GROUP))
            first--;
        // One past the group's end. The search starts after the control itself, since its own
        // WS_GROUP opens the group and does not close it.
        size_t last = at + 1;
        while (last < c.size() && !(Find(c[last])->style & WS_GROUP))
            last++;
        size_t n = last - first;
        for (size_t k = 1; k <= n; k++) {
            // Circles inside the group: with first 2, last 5 and the control at 3, forward tries
            // 4, 2, 3 and backward 2, 4, 3.
            size_t i = first + (bPrevious ? (at - first + n - k) % n : (at - first + k) % n);
            auto cw = Find(c[i]);
            if ((cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED))
                return c[i];
        }
        // No member is visible and enabled, so the caller gets its own control back rather than
        // NULL.
        return hCtl;
    });
}
