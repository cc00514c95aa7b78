// Property sheets: page handles made from PROPSHEETPAGEW (the template copied
// and made a child dialog), and the modal sheet with its tab headers, pages
// and buttons. Pages are created when first activated. Switching sends
// PSN_KILLACTIVE to the page being left (a nonzero result keeps it) and
// PSN_SETACTIVE to the new one; OK sends PSN_KILLACTIVE to the current page,
// then PSN_APPLY to every page created, in order (a page answering
// PSNRET_INVALID or PSNRET_INVALID_NOCHANGEPAGE keeps the sheet open); Cancel
// asks the current page with PSN_QUERYCANCEL and sends PSN_RESET to every
// page created. Pages never opened hear nothing.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "comctl/cc_state.h"
#include "le.h"
#include "user/dlg_template.h"
#include "win/prsht.h"
#include "win/resources.h"
#include "zvplat/resources.h"
#include "base/entry.h"

// Turns page descriptors into heap-allocated handles and runs them in a modal frame dialog whose
// template is built in memory. CreatePropertySheetPageW loads and restyles a page's template and
// registers the handle in g_pages; PropertySheetW checks its handles there, lays out the frame and
// blocks in the dialog loop. Meanwhile frameProc turns button, tab and PSM_ messages into
// switchTo, applyAll and cancelAll, which reach the pages through notifyPage. They share one Sheet
// on PropertySheetW's stack, found through DWLP_USER. Once the dialog call returns the pages are
// destroyed, so a handle serves one sheet.
struct PSPAGE
{
    PROPSHEETPAGEW psp{}; // the caller's descriptor, copied; WM_INITDIALOG gets its address
    // An owned copy, because the style in it is rewritten and resource memory must not be changed.
    std::vector<BYTE> tmpl;
    std::u16string title;
    short cx = 0, cy = 0; // dialog units
    // Null until createPage runs. It goes stale when the frame takes its child windows down, hence
    // the IsWindow tests beside it.
    HWND hwnd = nullptr;
};

namespace zvcc {
namespace {

// Guards g_pages only, not the fields of the pages in it.
std::mutex g_pagesLock;
std::set<PSPAGE *> g_pages;

// The handle is compared, not dereferenced, so a stale or made-up pointer can be tested without
// reading its memory.
bool livePage(HPROPSHEETPAGE h)
{
    std::lock_guard<std::mutex> guard(g_pagesLock);
    return g_pages.count(h) != 0;
}

// Styles a page's template loses and gains: it becomes a child dialog.
constexpr DWORD kTopLevelStyles = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE |
                                  DS_MODALFRAME | DS_CENTER | DS_SYSMODAL;

// Writes the UTF-16 units and a closing zero; an empty string becomes a single zero word.
void putText(std::vector<BYTE> &out, const std::u16string &s)
{
    for (char16_t c : s)
        LeAppend16(out, c);
    LeAppend16(out, 0);
}

struct FrameItem
{
    DWORD style;
    short x, y, cx, cy;
    WORD id;
    std::u16string cls; // empty: a button
    std::u16string text;
};

// The sheet frame's template: a modal dialog with the tab control and the buttons.
std::vector<BYTE> frameTemplate(const std::u16string &caption, short cx, short cy,
                                const std::vector<FrameItem> &items)
{
    // Fields go out in the fixed order of DLGTEMPLATE: styles, item count, position, size, menu,
    // class, caption and, because DS_SETFONT is set, point size and typeface. Dropping or
    // reordering one shifts what follows.
    std::vector<BYTE> out;
    LeAppend32(out, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER);
    // Lets keyboard navigation pass into the page, which is a child dialog of the frame.
    LeAppend32(out, WS_EX_CONTROLPARENT);
    LeAppend16(out, (WORD)items.size());
    LeAppend16(out, 0);
    LeAppend16(out, 0);
    LeAppend16(out, (WORD)cx);
    LeAppend16(out, (WORD)cy);
    LeAppend16(out, 0); // no menu
    LeAppend16(out, 0); // dialog class
    putText(out, caption);
    LeAppend16(out, 8);
    putText(out, u"MS Shell Dlg");
    for (const FrameItem &it : items) {
        // Each item must start on a four-byte boundary; the strings before it can leave the size
        // at, say, 58, which is padded to 60.
        while (out.size() % 4)
            out.push_back(0);
        LeAppend32(out, it.style | WS_CHILD | WS_VISIBLE);
        LeAppend32(out, 0);
        LeAppend16(out, (WORD)it.x);
        LeAppend16(out, (WORD)it.y);
        LeAppend16(out, (WORD)it.cx);
        LeAppend16(out, (WORD)it.cy);
        LeAppend16(out, it.id);
        if (it.cls.empty()) {
            // 0xFFFF announces a class ordinal in place of a name, and 0x80 is the ordinal of the
            // button class.
            LeAppend16(out, 0xFFFF);
            LeAppend16(out, 0x80);
        } else
            putText(out, it.cls);
        putText(out, it.text);
        LeAppend16(out, 0);
    }
    return out;
}

// State of one running sheet. It borrows the page handles; PropertySheetW releases them.
struct Sheet
{
    std::vector<HPROPSHEETPAGE> pages;
    // Index into pages, or -1 while no page is current, which makes switchTo skip asking the page
    // being left.
    int cur = -1;
    HWND frame = nullptr;
    HWND tab = nullptr;
    RECT pageRect{}; // in the frame's client coordinates
    // Set when no page could be shown at the start, so that PropertySheetW returns -1.
    bool failed = false;
};

constexpr short kMargin = 4, kHeader = 14, kButtonCx = 50, kButtonCy = 14;

// Sends one notification and returns the page's answer. A page not yet created, or whose window is
// gone, counts as answering 0, which the callers read as consent; that lets applyAll and cancelAll
// loop over every index.
LRESULT notifyPage(Sheet *s, int i, UINT code, LPARAM lParam)
{
    HWND page = s->pages[(size_t)i]->hwnd;
    if (page == nullptr || !IsWindow(page))
        return 0;
    PSHNOTIFY n{};
    n.hdr.hwndFrom = s->frame;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lParam = lParam;
    // Cleared first, so that an answer left by an earlier notification is not taken for this
    // one's.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
    return SendMessageW(page, WM_NOTIFY, 0, (LPARAM)&n);
}

// Creates the page's window on first use and leaves an existing one alone, so its controls keep
// their contents between visits.
bool createPage(Sheet *s, int i)
{
    PSPAGE *p = s->pages[(size_t)i];
    if (p->hwnd && IsWindow(p->hwnd))
        return true;
    if (p->psp.pfnCallback)
        p->psp.pfnCallback(NULL, 2 /* PSPCB_CREATE */, &p->psp);
    p->hwnd = CreateDialogIndirectParamW(p->psp.hInstance, (LPCDLGTEMPLATEW)p->tmpl.data(),
                                         s->frame, p->psp.pfnDlgProc, (LPARAM)&p->psp);
    if (p->hwnd == nullptr)
        return false;
    // The template's own position and size give way to the tab control's display area.
    MoveWindow(p->hwnd, s->pageRect.left, s->pageRect.top, s->pageRect.right - s->pageRect.left,
               s->pageRect.bottom - s->pageRect.top, FALSE);
    return true;
}

void showHelpButton(Sheet *s)
{
    HWND help = GetDlgItem(s->frame, IDC_PSHELP);
    if (help && s->cur >= 0)
        EnableWindow(help, (s->pages[(size_t)s->cur]->psp.dwFlags & PSP_HASHELP) != 0);
}

// Makes page i current; the page being left may refuse. TRUE when i is current.
BOOL switchTo(Sheet *s, int i)
{
    if (i < 0 || i >= (int)s->pages.size())
        return FALSE;
    if (i == s->cur)
        return TRUE;
    // Asked before anything changes, so after a refusal only the tab header has to be put back.
    if (s->cur >= 0 && notifyPage(s, s->cur, PSN_KILLACTIVE, 0) != 0) {
        SendMessageW(s->tab, TCM_SETCURSEL, (WPARAM)s->cur, 0);
        return FALSE;
    }
    // Created before the old page is hidden, so a failure leaves the old page on view.
    if (!createPage(s, i)) {
        SendMessageW(s->tab, TCM_SETCURSEL, (WPARAM)std::max(0, s->cur), 0);
        return FALSE;
    }
    notifyPage(s, i, PSN_SETACTIVE, 0);
    HWND now = s->pages[(size_t)i]->hwnd;
    // With cur at -1 nothing is hidden here; the TCN_SELCHANGE case then hides the old page
    // itself.
    if (s->cur >= 0 && s->pages[(size_t)s->cur]->hwnd)
        ShowWindow(s->pages[(size_t)s->cur]->hwnd, SW_HIDE);
    ShowWindow(now, SW_SHOW);
    s->cur = i;
    SendMessageW(s->tab, TCM_SETCURSEL, (WPARAM)i, 0);
    showHelpButton(s);
    return TRUE;
}

// OK and Apply: the current page must agree to be left, then every page
// created applies, in order. TRUE when all applied.
bool applyAll(Sheet *s, bool closing)
{
    if (s->cur >= 0 && notifyPage(s, s->cur, PSN_KILLACTIVE, 0) != 0)
        return false;
    // Pages ahead of a refusing one have already applied when the loop stops, and nothing is
    // rolled back.
    for (int i = 0; i < (int)s->pages.size(); i++) {
        LRESULT r = notifyPage(s, i, PSN_APPLY, closing ? TRUE : FALSE);
        if (r == PSNRET_INVALID_NOCHANGEPAGE)
            return false;
        if (r == PSNRET_INVALID) {
            // The refusing page is shown; it has already agreed to be left.
            if (i != s->cur && s->pages[(size_t)i]->hwnd) {
                // Swapped by hand, because switchTo would send PSN_KILLACTIVE to the old page a
                // second time.
                int old = s->cur;
                if (old >= 0)
                    ShowWindow(s->pages[(size_t)old]->hwnd, SW_HIDE);
                s->cur = i;
                notifyPage(s, i, PSN_SETACTIVE, 0);
                ShowWindow(s->pages[(size_t)i]->hwnd, SW_SHOW);
                SendMessageW(s->tab, TCM_SETCURSEL, (WPARAM)i, 0);
            }
            return false;
        }
    }
    if (HWND apply = GetDlgItem(s->frame, IDC_PSAPPLY))
        EnableWindow(apply, FALSE);
    return true;
}

// A nonzero answer from the current page stops the cancel before any page has been reset.
void cancelAll(Sheet *s)
{
    if (s->cur >= 0 && notifyPage(s, s->cur, PSN_QUERYCANCEL, 0) != 0)
        return;
    for (int i = 0; i < (int)s->pages.size(); i++)
        notifyPage(s, i, PSN_RESET, FALSE);
    EndDialog(s->frame, 0);
}

// A dialog procedure's return value says only that it handled the message; the answer itself
// travels in DWLP_MSGRESULT, which the sender receives as the result.
INT_PTR reply(HWND hDlg, LRESULT v)
{
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, v);
    return TRUE;
}

INT_PTR CALLBACK frameProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG stores it, so messages that arrive earlier meet the null tests
    // below.
    auto *s = (Sheet *)GetWindowLongPtrW(hDlg, DWLP_USER);
    switch (msg) {
    case WM_INITDIALOG: {
        s = (Sheet *)lParam;
        SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)s);
        s->frame = hDlg;
        s->tab = GetDlgItem(hDlg, IDC_PSTAB);
        for (size_t i = 0; i < s->pages.size(); i++) {
            TCITEMW it{};
            it.mask = TCIF_TEXT;
            it.pszText = (LPWSTR)s->pages[i]->title.c_str();
            SendMessageW(s->tab, TCM_INSERTITEMW, i, (LPARAM)&it);
        }
        RECT r;
        GetWindowRect(s->tab, &r);
        // The RECT is converted as two points from screen to frame coordinates, because pages are
        // placed as the frame's children. TCM_ADJUSTRECT with FALSE then shrinks it to the display
        // area inside the tab control.
        MapWindowPoints(HWND_DESKTOP, hDlg, (LPPOINT)&r, 2);
        SendMessageW(s->tab, TCM_ADJUSTRECT, FALSE, (LPARAM)&r);
        s->pageRect = r;
        // Nothing has been edited yet; PSM_CHANGED enables the button.
        if (HWND apply = GetDlgItem(hDlg, IDC_PSAPPLY))
            EnableWindow(apply, FALSE);
        return FALSE;
    }
    case WM_COMMAND:
        if (s == nullptr)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK:
            if (applyAll(s, true))
                EndDialog(hDlg, 1);
            return TRUE;
        case IDCANCEL: cancelAll(s); return TRUE;
        case IDC_PSAPPLY: applyAll(s, false); return TRUE;
        case IDC_PSHELP:
            if (s->cur >= 0)
                notifyPage(s, s->cur, PSN_HELP, 0);
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        auto *h = (const NMHDR *)lParam;
        if (s == nullptr || h == nullptr || h->hwndFrom != s->tab)
            return FALSE;
        // A nonzero result makes the tab control keep its current tab, so the page's refusal is
        // passed straight on.
        if (h->code == TCN_SELCHANGING)
            return reply(hDlg, s->cur >= 0 && notifyPage(s, s->cur, PSN_KILLACTIVE, 0) != 0);
        if (h->code == TCN_SELCHANGE) {
            // The page being left agreed already: move without asking again.
            int want = (int)SendMessageW(s->tab, TCM_GETCURSEL, 0, 0);
            int old = s->cur;
            // With -1, switchTo neither asks nor hides the old page, so restoring on failure and
            // hiding on success are both done here. Moving from page 0 to 2, cur goes 0, -1, 2,
            // and page 0 is hidden last.
            s->cur = -1;
            if (!switchTo(s, want)) {
                s->cur = old;
                SendMessageW(s->tab, TCM_SETCURSEL, (WPARAM)old, 0);
            } else if (old >= 0 && old != want && s->pages[(size_t)old]->hwnd)
                ShowWindow(s->pages[(size_t)old]->hwnd, SW_HIDE);
            return reply(hDlg, 0);
        }
        return FALSE;
    }
    case PSM_SETCURSEL: {
        if (s == nullptr)
            return FALSE;
        int i = (int)wParam;
        // A page handle in lParam takes precedence over the index; one that is not in this sheet
        // gives -1, which switchTo rejects.
        if (lParam) {
            auto it = std::find(s->pages.begin(), s->pages.end(), (HPROPSHEETPAGE)lParam);
            i = it == s->pages.end() ? -1 : (int)(it - s->pages.begin());
        }
        return reply(hDlg, switchTo(s, i));
    }
    case PSM_CHANGED:
        if (HWND apply = GetDlgItem(hDlg, IDC_PSAPPLY))
            EnableWindow(apply, TRUE);
        return reply(hDlg, 0);
    case PSM_UNCHANGED: return reply(hDlg, 0);
    case PSM_CANCELTOCLOSE: SetDlgItemTextW(hDlg, IDCANCEL, u"Close"); return reply(hDlg, 0);
    case PSM_PRESSBUTTON: {
        static const WORD ids[] = {0, IDOK, 0, 0, IDC_PSAPPLY, IDCANCEL, IDC_PSHELP};
        if (wParam < sizeof(ids) / sizeof(ids[0]) && ids[wParam])
            PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(ids[wParam], BN_CLICKED), 0);
        return reply(hDlg, 0);
    }
    case PSM_GETTABCONTROL: return reply(hDlg, (LRESULT)(s ? s->tab : nullptr));
    case PSM_GETCURRENTPAGEHWND:
        return reply(hDlg, (LRESULT)(s && s->cur >= 0 ? s->pages[(size_t)s->cur]->hwnd : nullptr));
    case PSM_SETTITLEW: SetWindowTextW(hDlg, (LPCWSTR)lParam); return reply(hDlg, 0);
    }
    return FALSE;
}

// The page's template, copied from its module or the caller's memory.
bool loadTemplate(PSPAGE *p)
{
    // Pages from the caller's memory are not offered: every page here comes
    // from a module's templates.
    if (p->psp.dwFlags & PSP_DLGINDIRECT) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    HRSRC res = zvplat::FindModuleResource(p->psp.hInstance, (const WCHAR *)RT_DIALOG,
                                           p->psp.pszTemplate, 0);
    if (res == NULL) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return false;
    }
    const BYTE *bytes = (const BYTE *)LockResource(LoadResource(p->psp.hInstance, res));
    size_t size = SizeofResource(p->psp.hInstance, res);
    if (bytes == nullptr)
        return false;
    // Parsed before anything is stored, both to reject malformed bytes and to get the size and
    // caption that the frame needs.
    zvui::DialogDesc d;
    if (!zvui::ParseDialogTemplate(bytes, size, &d)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    p->tmpl.assign(bytes, bytes + size);
    DWORD style = 0;
    memcpy(&style, p->tmpl.data(), 4);
    // Without WS_VISIBLE a new page stays hidden until it has been placed and sent PSN_SETACTIVE.
    style = (style & ~kTopLevelStyles) | WS_CHILD | DS_CONTROL;
    memcpy(p->tmpl.data(), &style, 4);
    p->cx = d.cx;
    p->cy = d.cy;
    p->title = d.caption;
    return true;
}

} // namespace
} // namespace zvcc

ZVAPI HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW ppsp) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HPROPSHEETPAGE {
        if (ppsp == NULL || ppsp->pfnDlgProc == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        // Held by unique_ptr until it is registered, so the early returns free it.
        auto p = std::make_unique<PSPAGE>();
        p->psp = *ppsp;
        if (!zvcc::loadTemplate(p.get()))
            return NULL;
        if (ppsp->dwFlags & PSP_USETITLE) {
            if (ppsp->pszTitle && IS_INTRESOURCE(ppsp->pszTitle)) {
                LPCWSTR s = nullptr;
                // With a buffer size of 0, LoadStringW stores a pointer to the resource text
                // itself, which need not end in a zero, so the returned length bounds the copy.
                int n = LoadStringW(ppsp->hInstance, LOWORD(ppsp->pszTitle), (LPWSTR)&s, 0);
                p->title = n > 0 && s ? std::u16string(s, (size_t)n) : u"";
            } else
                p->title = zvui::WideOf(ppsp->pszTitle);
        }
        std::lock_guard<std::mutex> guard(zvcc::g_pagesLock);
        zvcc::g_pages.insert(p.get());
        return p.release();
    });
}

ZVAPI BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPage) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (!zvcc::livePage(hPage)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        {
            // Unregistered first, so the handle is refused elsewhere while its window and memory
            // are released.
            std::lock_guard<std::mutex> guard(zvcc::g_pagesLock);
            zvcc::g_pages.erase(hPage);
        }
        if (hPage->hwnd && IsWindow(hPage->hwnd))
            DestroyWindow(hPage->hwnd);
        // The callback receives the address of the descriptor inside the page, so it has to run
        // before the delete.
        if (hPage->psp.pfnCallback)
            hPage->psp.pfnCallback(NULL, 1 /* PSPCB_RELEASE */, &hPage->psp);
        delete hPage;
        return TRUE;
    });
}

ZVAPI INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW ppsh) noexcept
{
    return zvplat::Entry(__func__, -1, [&]() -> INT_PTR {
        if (ppsh == NULL || ppsh->nPages == 0 || ppsh->phpage == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        zvcc::Sheet s;
        for (UINT i = 0; i < ppsh->nPages; i++) {
            // Handles are checked before any window exists; on failure none has been destroyed,
            // and they remain the caller's.
            if (!zvcc::livePage(ppsh->phpage[i])) {
                SetLastError(ERROR_INVALID_HANDLE);
                return -1;
            }
            s.pages.push_back(ppsh->phpage[i]);
        }
        // The frame's template names the tab control's class, which must be registered before the
        // dialog is created.
        zvui::RegisterSystemClasses();
        using namespace zvcc;
        short w = 212, h = 188; // the smallest page Windows makes room for
        for (PSPAGE *p : s.pages) {
            w = std::max(w, p->cx);
            h = std::max(h, p->cy);
        }
        bool noApply = (ppsh->dwFlags & PSH_NOAPPLYNOW) != 0;
        bool anyHelp = (ppsh->dwFlags & PSH_HASHELP) != 0;
        for (PSPAGE *p : s.pages)
            anyHelp = anyHelp || (p->psp.dwFlags & PSP_HASHELP);
        // In dialog units: with the minimum page of 212 by 188, the tab control is 220 by 208, the
        // buttons start at 218, and the frame is 228 by 238.
        short tabCx = (short)(w + 8), tabCy = (short)(h + kHeader + 6);
        short frameCx = (short)(tabCx + 2 * kMargin);
        short by = (short)(kMargin + tabCy + 6);
        short frameCy = (short)(by + kButtonCy + kMargin + 2);
        std::vector<FrameItem> items;
        items.push_back(
            {WS_TABSTOP, kMargin, kMargin, tabCx, tabCy, IDC_PSTAB, WC_TABCONTROLW, u""});
        std::vector<std::pair<WORD, std::u16string>> buttons = {{IDOK, u"OK"},
                                                                {IDCANCEL, u"Cancel"}};
        if (!noApply)
            buttons.push_back({IDC_PSAPPLY, u"&Apply"});
        if (anyHelp)
            buttons.push_back({IDC_PSHELP, u"Help"});
        // Right-aligns the row, the final + 4 taking back the gap after the last button. Three
        // buttons in a frame 228 wide start at 228 - 4 - 3 * 54 + 4 = 66, and the last ends at
        // 224, one margin from the edge.
        short x = (short)(frameCx - kMargin - (short)buttons.size() * (kButtonCx + 4) + 4);
        for (auto &[id, text] : buttons) {
            DWORD style = WS_TABSTOP | (id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            items.push_back({style, x, by, kButtonCx, kButtonCy, id, u"", text});
            x = (short)(x + kButtonCx + 4);
        }
        std::u16string caption = zvui::WideOf(ppsh->pszCaption);
        if (ppsh->dwFlags & PSH_PROPTITLE)
            caption += u" Properties";
        std::vector<BYTE> t = frameTemplate(caption, frameCx, frameCy, items);
        INT_PTR rc = -1;
        UINT start = ppsh->nStartPage < ppsh->nPages ? ppsh->nStartPage : 0;
        struct Starter
        {
            Sheet *s;
            UINT start;
        } starter{&s, start};
        // The frame's WM_INITDIALOG shows the start page, so the first action
        // of a script finds it shown.
        auto proc = [](HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
            if (msg == WM_INITDIALOG) {
                auto *st = (Starter *)lParam;
                // Run first, since switchTo needs the frame, tab items and pageRect set up here.
                // It is given the Sheet, not the Starter, because that is the pointer it keeps in
                // DWLP_USER.
                frameProc(hDlg, msg, wParam, (LPARAM)st->s);
                // A start page that cannot be created gives way to the first one; if that fails
                // too, the sheet closes.
                if (!switchTo(st->s, (int)st->start) && !switchTo(st->s, 0)) {
                    st->s->failed = true;
                    EndDialog(hDlg, -1);
                }
                return FALSE;
            }
            return frameProc(hDlg, msg, wParam, lParam);
        };
        // Modal, so the locals s, starter and t stay alive for as long as the dialog uses them.
        rc = DialogBoxIndirectParamW(ppsh->hInstance, (LPCDLGTEMPLATEW)t.data(), ppsh->hwndParent,
                                     proc, (LPARAM)&starter);
        // Done even when the dialog failed to open, so from here on the caller's handles are gone.
        for (PSPAGE *p : s.pages)
            DestroyPropertySheetPage(p);
        if (s.failed || rc < 0)
            return -1;
        // 1 comes from an accepted OK, 0 from a cancel.
        return rc == 1 ? 1 : 0;
    });
}
