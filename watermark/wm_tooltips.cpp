// Tool tips and help of the two watermark dialogs: one slot per thread with
// each dialog's window, tooltip and message hook; the hook relays mouse
// messages to the tooltip; texts are string ids of the resource instance.
#include <cstring>
#include <mutex>

#include "win/comctl.h"
#include "win/strings.h"
#include "win/threads.h"
#include "wm_dialog.h"

// Once this many threads hold a slot, GetTTInstanceIndex returns -1 for a further one.
#define TT_SLOTS 16

namespace {

struct TTDIALOG
{
    HWND hDlg;
    HWND hTip;
    HHOOK hHook;
};

struct TTSLOT
{
    DWORD dwThread; // 0: free
    TTDIALOG a[2];  // WMTT_WATERMARK, WMTT_ADDDELETE
};

TTSLOT TTHelp[TT_SLOTS];
// Guards the search and the claiming of slots. The entries themselves are used without it, since a
// thread only ever looks up the slot bearing its own id.
std::mutex g_ttLock;

// The current thread's slot, or -1 when it has none.
int CheckTTInstanceIndex()
{
    DWORD dw = GetCurrentThreadId();
    std::lock_guard<std::mutex> guard(g_ttLock);
    for (int i = 0; i < TT_SLOTS; i++)
        if (TTHelp[i].dwThread == dw)
            return i;
    return -1;
}

// Finds or claims the current thread's slot; -1 when all are taken.
int GetTTInstanceIndex()
{
    // This call takes and releases the lock itself, so it must come before the guard below:
    // std::mutex is not recursive. No other thread can claim a slot under this thread's id in
    // between.
    int i = CheckTTInstanceIndex();
    if (i >= 0)
        return i;
    std::lock_guard<std::mutex> guard(g_ttLock);
    for (i = 0; i < TT_SLOTS; i++)
        if (TTHelp[i].dwThread == 0) {
            memset(&TTHelp[i], 0, sizeof TTHelp[i]);
            TTHelp[i].dwThread = GetCurrentThreadId();
            return i;
        }
    return -1;
}

// Passes on mouse messages aimed at the dialog's child windows; those for the dialog itself or for
// other windows are ignored, as IsChild is false for them.
void SetMsgTTData(const TTDIALOG &d, MSG *pmsg)
{
    switch (pmsg->message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case 0x0204: // right button down
    case 0x0205: // right button up
        if (d.hTip != NULL && pmsg->hwnd != NULL && IsChild(d.hDlg, pmsg->hwnd))
            SendMessageW(d.hTip, TTM_RELAYEVENT, 0, (LPARAM)pmsg);
        break;
    default: break;
    }
}

// Shared body of the two hook procedures. The message goes on down the hook chain in every case,
// even when the thread has no slot.
LRESULT GetMsgProc(int iKind, int code, WPARAM wParam, LPARAM lParam)
{
    int i = CheckTTInstanceIndex();
    HHOOK hHook = i >= 0 ? TTHelp[i].a[iKind].hHook : NULL;
    if (i >= 0 && code == HC_ACTION && lParam != 0)
        SetMsgTTData(TTHelp[i].a[iKind], (MSG *)lParam);
    return CallNextHookEx(hHook, code, wParam, lParam);
}

// A hook procedure receives no user data, so each dialog kind has its own function to supply its
// index.
LRESULT WatTTGetMsgProc(int code, WPARAM wParam, LPARAM lParam)
{
    return GetMsgProc(WMTT_WATERMARK, code, wParam, lParam);
}

LRESULT DeladdTTGetMsgProc(int code, WPARAM wParam, LPARAM lParam)
{
    return GetMsgProc(WMTT_ADDDELETE, code, wParam, lParam);
}

// Carries both handles through the single LPARAM of EnumChildWindows.
struct TTENUM
{
    HWND hTip;
    HWND hDlg;
};

void SetTTInfo(HWND hTip, HWND hDlg, HWND hCtl)
{
    TOOLINFOW ti;
    memset(&ti, 0, sizeof ti);
    ti.cbSize = sizeof ti;
    // The tool is identified by its window handle, which is why OnWMNotify can treat idFrom as an
    // HWND.
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = hDlg;
    ti.uId = (UINT_PTR)hCtl;
    // No text is stored here: the tooltip asks hDlg each time with TTN_GETDISPINFOW, so the answer
    // can follow the current mode and language.
    ti.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(hTip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
}

BOOL TTCtrlProc(HWND hCtl, LPARAM lParam)
{
    TTENUM *pe = (TTENUM *)lParam;
    CHAR szClass[32] = "";
    GetClassNameA(hCtl, szClass, sizeof szClass);
    // Static labels get no tool; every other child is registered, even if it has no text.
    if (lstrcmpiA(szClass, "Static") != 0)
        SetTTInfo(pe->hTip, pe->hDlg, hCtl);
    // TRUE keeps the enumeration going.
    return TRUE;
}

BOOL SetToolTip(HWND hDlg, HINSTANCE hInst, int iKind, int iSlot)
{
    // A reference into the shared table, so the hook finds the handles stored here.
    TTDIALOG &d = TTHelp[iSlot].a[iKind];
    d.hDlg = hDlg;
    d.hTip = CreateWindowExW(0, TOOLTIPS_CLASSW, NULL, TTS_ALWAYSTIP, 0, 0, 0, 0, hDlg, NULL, hInst,
                             NULL);
    if (d.hTip == NULL)
        return FALSE;
    TTENUM e = {d.hTip, hDlg};
    EnumChildWindows(hDlg, TTCtrlProc, (LPARAM)&e);
    // Installed for the current thread only, after the tooltip exists and its tools are
    // registered; a hook procedure in the same process needs no module handle.
    d.hHook = SetWindowsHookExW(WH_GETMESSAGE,
                                iKind == WMTT_WATERMARK ? WatTTGetMsgProc : DeladdTTGetMsgProc,
                                NULL, GetCurrentThreadId());
    return TRUE;
}

// Help contexts: every control's context is its id.
DWORD WatDlgHelpIDs[2 * (16750 - 16700 + 1) + 2];
DWORD MarkDlgHelpIDs[2 * (16814 - 16801 + 1) + 2];

const DWORD *HelpTable(int iKind)
{
    DWORD *p = iKind == WMTT_WATERMARK ? WatDlgHelpIDs : MarkDlgHelpIDs;
    DWORD dwFirst = iKind == WMTT_WATERMARK ? 16700 : 16801;
    DWORD dwLast = iKind == WMTT_WATERMARK ? 16750 : 16814;
    // Built on first use: a zero first entry means the table is still empty. The result is pairs
    // of control id and context id, such as 16801, 16801, 16802, 16802, closed by a pair of zeros
    // that ends WinHelp's search.
    if (p[0] == 0) {
        int k = 0;
        for (DWORD id = dwFirst; id <= dwLast; id++) {
            p[k++] = id;
            p[k++] = id;
        }
        p[k++] = 0;
        p[k] = 0;
    }
    return p;
}

} // namespace

// Call this on the thread that runs the dialog's message loop, and UnhookTooltip on the same one,
// because both the slot and the hook belong to the calling thread.
BOOL DoCreateDialogTooltip(HWND hDlg, HINSTANCE hInst, int iKind)
{
    // Registers the common control classes, which must happen before the tooltip window is
    // created.
    InitCommonControls();
    int i = GetTTInstanceIndex();
    if (i < 0)
        return FALSE; // every slot is taken: the dialog works without tips
    return SetToolTip(hDlg, hInst, iKind, i);
}

void UnhookTooltip(int iKind)
{
    int i = CheckTTInstanceIndex();
    if (i < 0)
        return;
    TTDIALOG &d = TTHelp[i].a[iKind];
    // The hook goes first, so that no message is relayed to a tooltip being destroyed.
    if (d.hHook != NULL)
        UnhookWindowsHookEx(d.hHook);
    // The tooltip is owned by the dialog and may already have been destroyed along with it.
    if (d.hTip != NULL && IsWindow(d.hTip))
        DestroyWindow(d.hTip);
    // With the handles cleared, a second call does nothing.
    d.hHook = NULL;
    d.hTip = NULL;
    d.hDlg = NULL;
}

ZVEXPORT HWND WMTooltipWindow(int iKind)
{
    int i = CheckTTInstanceIndex();
    return i >= 0 && iKind >= 0 && iKind <= 1 ? TTHelp[i].a[iKind].hTip : NULL;
}

// Returns the string id for a control before the language offset is added, or 0 if it has no tip.
UINT GetTTHelpText(int iKind, int idCtl, int iMode)
{
    if (iKind == WMTT_WATERMARK) {
        static const struct
        {
            int id;
            UINT uString;
        } s_a[] = {{16701, 1600}, {16702, 1601}, {16703, 1602}, {16706, 1604}, {16708, 1605},
                   {16710, 1606}, {16713, 1607}, {16715, 1608}, {16721, 1610}, {16727, 1611},
                   {16728, 1612}, {16731, 1613}, {16733, 1614}, {16739, 1615}, {16740, 1616},
                   {16741, 1617}, {16742, 1618}, {16743, 1619}, {16744, 1620}, {16749, 1621}};
        // Kept out of the table because its text depends on the mode.
        if (idCtl == IDC_WM_TEXT)
            return iMode ? 1609 : 1603; // mode 1: a bitmap mark
        for (const auto &e : s_a)
            if (e.id == idCtl)
                return e.uString;
        return 0;
    }
    switch (idCtl) {
    case IDC_AD_LIST: return 1700;
    case IDC_AD_NAME: return 1701;
    case IDC_AD_CONTENT: return iMode ? 1702 : 1709; // mode 1: the field holds a path
    case IDC_AD_BROWSE: return 1703;
    case IDC_AD_TEXT: return 1704;
    case IDC_AD_BITMAP: return 1705;
    case IDC_AD_SET: return 1706;
    case IDCANCEL: return 1707;
    case IDC_AD_DELETE: return 1708;
    default: return 0;
    }
}

BOOL OnWMNotify(NMHDR *pnm, HINSTANCE hInst, int iKind, DWORD dwLangFlag, int iMode)
{
    // FALSE tells the caller that the notification was not handled here.
    if (pnm == NULL || pnm->code != TTN_GETDISPINFOW)
        return FALSE;
    NMTTDISPINFOW *pdi = (NMTTDISPINFOW *)pnm;
    int id = GetDlgCtrlID((HWND)pnm->idFrom);
    UINT uString = GetTTHelpText(iKind, id, iMode);
    // Static, because the tooltip reads the text after this function has returned.
    static WCHAR s_wszEmpty[1] = {0};
    if (uString == 0) {
        pdi->lpszText = s_wszEmpty;
        return TRUE;
    }
    // With an instance and a resource id in lpszText, the tooltip loads the string itself.
    pdi->hinst = hInst;
    pdi->lpszText = MAKEINTRESOURCEW(uString + (dwLangFlag ? WM_LANG_OFFSET : 0));
    return TRUE;
}

void WMOnHelp(PUIDATA pUi, LPCSTR pszHelp, int iKind, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (pszHelp == NULL || pszHelp[0] == 0)
        return;
    const DWORD *pTable = HelpTable(iKind);
    if (msg == WM_HELP) {
        // WM_HELP delivers the control in a HELPINFO structure, whereas the other branch takes the
        // window handle from wParam, as WM_CONTEXTMENU supplies it.
        const HELPINFO *phi = (const HELPINFO *)lParam;
        if (phi != NULL)
            WinHelpA((HWND)phi->hItemHandle, pszHelp, HELP_WM_HELP, (ULONG_PTR)pTable);
    } else {
        WinHelpA((HWND)wParam, pszHelp, HELP_CONTEXTMENU, (ULONG_PTR)pTable);
    }
}
