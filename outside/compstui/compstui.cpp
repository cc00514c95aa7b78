// The common property sheet library's stand-in ("compstui.dll"): runs a sheet
// through the caller's sheet procedure. Init lets the procedure add its pages
// through the callback; the header reason gives the title and flags; the
// property sheet then runs modally on the calling thread; a page that sets
// its result through the callback reaches the procedure at once with the
// set-result reason; destroy ends it. The caller's result is the procedure's
// Result field when the sheet closes.
#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "win/compstui.h"

#define CPSUIEXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct ComSheet
{
    PFNPROPSHEETUI pfn = nullptr;
    PROPSHEETUI_INFO info{};
    std::vector<HPROPSHEETPAGE> pages;
    UINT start = 0;
    bool running = false; // the sheet is shown: no more pages
};

std::mutex g_lock;
std::set<ComSheet *> g_sheets;

ComSheet *SheetOf(HANDLE h)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto *p = (ComSheet *)h;
    return g_sheets.count(p) ? p : nullptr;
}

LONG CallReason(ComSheet *s, WORD wReason, LPARAM lParam)
{
    s->info.Reason = wReason;
    return s->pfn(&s->info, lParam);
}

LONG_PTR ComPropSheet(HANDLE hComPropSheet, UINT uFunction, LPARAM lParam1, LPARAM lParam2)
{
    ComSheet *s = SheetOf(hComPropSheet);
    if (s == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (uFunction) {
    case CPSFUNC_ADD_PROPSHEETPAGEW:
    case CPSFUNC_ADD_HPROPSHEETPAGE: {
        if (s->running || lParam1 == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        HPROPSHEETPAGE h = uFunction == CPSFUNC_ADD_HPROPSHEETPAGE
                               ? (HPROPSHEETPAGE)lParam1
                               : CreatePropertySheetPageW((const PROPSHEETPAGEW *)lParam1);
        if (h == nullptr)
            return 0;
        s->pages.push_back(h);
        return (LONG_PTR)h;
    }
    case CPSFUNC_SET_HSTARTPAGE: {
        auto it = std::find(s->pages.begin(), s->pages.end(), (HPROPSHEETPAGE)lParam1);
        if (it == s->pages.end())
            return 0;
        s->start = (UINT)(it - s->pages.begin());
        return 1;
    }
    case CPSFUNC_GET_PAGECOUNT: return (LONG_PTR)s->pages.size();
    case CPSFUNC_SET_RESULT: {
        HANDLE hFrom = (HANDLE)lParam1;
        bool known = hFrom == hComPropSheet || std::find(s->pages.begin(), s->pages.end(),
                                                         (HPROPSHEETPAGE)hFrom) != s->pages.end();
        if (!known) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        SETRESULT_INFO sr{};
        sr.cbSize = sizeof(sr);
        sr.hSetResult = hFrom;
        sr.Result = (LRESULT)lParam2;
        return CallReason(s, PROPSHEETUI_REASON_SET_RESULT, (LPARAM)&sr);
    }
    }
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
}

// Runs one sheet; the result as CommonPropertySheetUIW gives it.
LONG RunSheet(ComSheet *s, HWND hwndOwner, LPARAM lParam, LPDWORD pResult)
{
    s->info.cbSize = sizeof(s->info);
    s->info.Version = 0x0100;
    s->info.hComPropSheet = (HANDLE)s;
    s->info.pfnComPropSheet = ComPropSheet;
    s->info.lParamInit = lParam;
    if (CallReason(s, PROPSHEETUI_REASON_INIT, lParam) <= 0) {
        // The procedure cleaned up after its own failed start.
        for (HPROPSHEETPAGE h : s->pages)
            DestroyPropertySheetPage(h);
        return ERR_CPSUI_GETLASTERROR;
    }
    LONG lRet = ERR_CPSUI_NO_PROPSHEETPAGE;
    INT_PTR rc = -1;
    if (!s->pages.empty()) {
        PROPSHEETUI_INFO_HEADER hdr{};
        hdr.cbSize = sizeof(hdr);
        hdr.hWndParent = hwndOwner;
        CallReason(s, PROPSHEETUI_REASON_GET_INFO_HEADER, (LPARAM)&hdr);
        PROPSHEETHEADERW psh{};
        psh.dwSize = sizeof(psh);
        psh.dwFlags = ((hdr.Flags & PSUIHDRF_NOAPPLYNOW) ? PSH_NOAPPLYNOW : 0) |
                      ((hdr.Flags & PSUIHDRF_PROPTITLE) ? PSH_PROPTITLE : 0);
        psh.hwndParent = hwndOwner;
        psh.hInstance = hdr.hInst;
        psh.pszCaption = hdr.pTitle;
        psh.nPages = (UINT)s->pages.size();
        psh.nStartPage = s->start;
        psh.phpage = s->pages.data();
        s->running = true;
        rc = PropertySheetW(&psh);
        s->pages.clear(); // the sheet destroyed them
        lRet = rc < 0 ? ERR_CPSUI_GETLASTERROR : (rc == 1 ? CPSUI_OK : CPSUI_CANCEL);
    }
    CallReason(s, PROPSHEETUI_REASON_DESTROY, rc == 1);
    if (pResult != NULL && lRet >= 0)
        *pResult = (DWORD)s->info.Result;
    return lRet;
}

} // namespace

CPSUIEXPORT LONG CommonPropertySheetUIW(HWND hwndOwner, PFNPROPSHEETUI pfnPropSheetUI,
                                        LPARAM lParam, LPDWORD pResult) noexcept
{
    if (pfnPropSheetUI == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERR_CPSUI_GETLASTERROR;
    }
    try {
        auto s = std::make_unique<ComSheet>();
        s->pfn = pfnPropSheetUI;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            g_sheets.insert(s.get());
        }
        LONG lRet = RunSheet(s.get(), hwndOwner, lParam, pResult);
        std::lock_guard<std::mutex> guard(g_lock);
        g_sheets.erase(s.get());
        return lRet;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return ERR_CPSUI_GETLASTERROR;
    }
}
