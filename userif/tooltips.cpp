// Tool tips of the pages and dialogs: one tooltip window per open page or
// dialog, every control that is not a static text as a tool asking its text
// back, the mouse messages relayed through a message hook of the thread, and
// the texts from the UI resource module's tool-tip table.
#include "frame.h"
#include "uires.h"
#include "userif.h"
#include "win/resources.h"
#include "win/strings.h"
#include "win/threads.h"

namespace {

// Keeps the tooltip window and message hook of each open page or dialog in a table with one row
// per thread and one slot per dialog kind. DoCreateDialogTooltip fills a slot, the hook callbacks
// find it again through the current thread id and their own kind, and SetTTInstanceIndex empties
// it. Creation, hook and release must therefore run on the same thread. Texts are not stored: the
// tooltip asks for them by WM_NOTIFY, which the dialog hands to ZVDlgTipRequest.
struct TTSLOT
{
    HWND hDlg;
    HWND hTip;
    HHOOK hHook;
};

struct TTROW
{
    LONG lThread; // 0 = free; claimed with a compare-exchange, so two threads never share a row
    TTSLOT aSlot[TTKIND_COUNT];
};

TTROW stTTip[TT_ROWS];

// Looks for the thread's own row first, so a thread never claims two. Only the owning thread puts
// its id into a row, so this search needs no lock. Pure lookups pass FALSE and get NULL if nothing
// was claimed.
TTROW *ThreadRow(BOOL bClaim)
{
    LONG lThread = (LONG)GetCurrentThreadId();
    for (TTROW &row : stTTip)
        if (row.lThread == lThread)
            return &row;
    if (!bClaim)
        return NULL;
    for (TTROW &row : stTTip)
        if (InterlockedCompareExchange(&row.lThread, lThread, 0) == 0)
            return &row;
    return NULL;
}

// A hook procedure is given no context of its own, so each dialog kind has its own callback that
// adds the kind number. That number must equal the callback's index in s_apfnTip, or messages
// would be looked up in another dialog's slot.
LRESULT ZVTTipPpsPrinter(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 0);
}
LRESULT ZVTTipPpsOpeq(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 1);
}
LRESULT ZVTTipPpsTTTable(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 2);
}
LRESULT ZVTTipPpsUtility(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 3);
}
LRESULT ZVTTipDpsBasic(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 4);
}
LRESULT ZVTTipDpsLayout(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 5);
}
LRESULT ZVTTipDpsOverlay(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 6);
}
LRESULT ZVTTipDpsEnvironment(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 7);
}
LRESULT ZVTTipDpsUtility(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 8);
}
LRESULT ZVTTipDlgDetail(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 9);
}
LRESULT ZVTTipDlgPageMerge(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 10);
}
LRESULT ZVTTipDlgDuplex(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 12);
}
LRESULT ZVTTipDlgOption(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 13);
}
LRESULT ZVTTipDlgExtOption(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 14);
}
LRESULT ZVTTipDlgZoomOutPaper(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 15);
}
LRESULT ZVTTipDlgFreeSize(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 16);
}
LRESULT ZVTTipDlgUserSetting(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 17);
}
LRESULT ZVTTipDlgPrinter(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 18);
}
LRESULT ZVTTipDlgTTFontTbl(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 19);
}
LRESULT ZVTTipDpsDecor(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 20);
}
LRESULT ZVTTipDlgHeader(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 21);
}
LRESULT ZVTTipDlgPCSet(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 22);
}
LRESULT ZVTTipDlgReserveJob(int c, WPARAM w, LPARAM l)
{
    return TTGetMsgProc(c, w, l, 23);
}

// The callbacks by dialog kind; kind 11 has none.
const HOOKPROC s_apfnTip[TTKIND_COUNT] = {
    ZVTTipPpsPrinter,  ZVTTipPpsOpeq,        ZVTTipPpsTTTable,   ZVTTipPpsUtility,
    ZVTTipDpsBasic,    ZVTTipDpsLayout,      ZVTTipDpsOverlay,   ZVTTipDpsEnvironment,
    ZVTTipDpsUtility,  ZVTTipDlgDetail,      ZVTTipDlgPageMerge, NULL,
    ZVTTipDlgDuplex,   ZVTTipDlgOption,      ZVTTipDlgExtOption, ZVTTipDlgZoomOutPaper,
    ZVTTipDlgFreeSize, ZVTTipDlgUserSetting, ZVTTipDlgPrinter,   ZVTTipDlgTTFontTbl,
    ZVTTipDpsDecor,    ZVTTipDlgHeader,      ZVTTipDlgPCSet,     ZVTTipDlgReserveJob,
};

struct ADDTOOLS
{
    HWND hDlg;
    HWND hTip;
    BOOL bFailed;
};

// Every child that is not a static text becomes a tool whose text is asked for.
BOOL CALLBACK AddToolProc(HWND hChild, LPARAM lParam)
{
    ADDTOOLS *pAdd = (ADDTOOLS *)lParam;
    WCHAR szClass[32];
    if (GetClassNameW(hChild, szClass, 32) > 0 && lstrcmpiW(szClass, u"STATIC") == 0)
        return TRUE;
    TOOLINFOW ti = {};
    ti.cbSize = 40;
    // With this flag uId is the control's window handle rather than its id, which is why
    // TTWMNotify turns idFrom back into a control id.
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = pAdd->hDlg;
    ti.uId = (UINT_PTR)hChild;
    ti.lpszText = LPSTR_TEXTCALLBACKW;
    if (!SendMessageW(pAdd->hTip, TTM_ADDTOOLW, 0, (LPARAM)&ti)) {
        // Returning FALSE ends the enumeration; the flag tells DoCreateDialogTooltip why it ended.
        pAdd->bFailed = TRUE;
        return FALSE;
    }
    return TRUE;
}

// Also copes with half-filled and empty slots. The hook goes first, so no message is relayed to a
// window being destroyed.
void ReleaseSlot(TTSLOT *pSlot)
{
    if (pSlot->hHook != NULL)
        UnhookWindowsHookEx(pSlot->hHook);
    // The tooltip is owned by the dialog and disappears with it, so the handle may already be
    // stale here.
    if (pSlot->hTip != NULL && IsWindow(pSlot->hTip))
        DestroyWindow(pSlot->hTip);
    pSlot->hDlg = NULL;
    pSlot->hTip = NULL;
    pSlot->hHook = NULL;
}

// The string id of a control's tip; 0 when it has none.
DWORD TipStringId(PUIDATA p, DWORD dwControl)
{
    WORD wGen = MIWord(p->pModelInfo, MI_STATUSMON_GEN);
    // These two controls bypass the table, as their text depends on the model: for 10505 a value
    // of 2 gives string 7081, 3 gives 7082, and other values give no tip.
    if (dwControl == 10505 || dwControl == 11304) {
        DWORD dwBase = dwControl == 10505 ? 7081 : 7261;
        return wGen == 2 ? dwBase : wGen == 3 ? dwBase + 1 : 0;
    }
    HRSRC hRes = FindResourceW(p->hUIResource, MAKEINTRESOURCEW(RESID_UI_TOOLTIPS),
                               MAKEINTRESOURCEW(RES_UI_TOOLTIPS));
    if (hRes == NULL)
        return 0;
    // The table is a run of DWORD pairs, control id then string id, 8 bytes each. It ends at a
    // zero control id or at the end of the resource, whichever comes first.
    DWORD cPairs = SizeofResource(p->hUIResource, hRes) / (2 * sizeof(DWORD));
    const DWORD *pPair = (const DWORD *)LockResource(LoadResource(p->hUIResource, hRes));
    for (DWORD i = 0; pPair != NULL && i < cPairs && pPair[2 * i] != 0; i++)
        if (pPair[2 * i] == dwControl)
            return pPair[2 * i + 1];
    return 0;
}

} // namespace

BOOL DoCreateDialogTooltip(HWND hDlg, WORD wKind)
{
    if (hDlg == NULL || wKind >= TTKIND_COUNT || s_apfnTip[wKind] == NULL)
        return FALSE;
    // Claims a row if the thread has none yet; the row stays claimed until SetTTInstanceIndex is
    // called with TTKIND_ALL.
    TTROW *pRow = ThreadRow(TRUE);
    if (pRow == NULL)
        return FALSE; // more threads than rows: the page works without tool tips
    TTSLOT *pSlot = &pRow->aSlot[wKind];
    ReleaseSlot(pSlot); // the same kind opened again reuses its slot
    pSlot->hDlg = hDlg;
    pSlot->hTip =
        CreateWindowExW(0, TOOLTIPS_CLASSW, NULL, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hDlg, NULL, hModule, NULL);
    if (pSlot->hTip == NULL) {
        pSlot->hDlg = NULL;
        return FALSE;
    }
    ADDTOOLS add = {hDlg, pSlot->hTip, FALSE};
    EnumChildWindows(hDlg, AddToolProc, (LPARAM)&add);
    // Hooks this thread only, and only after all controls were added.
    if (!add.bFailed)
        pSlot->hHook =
            SetWindowsHookExW(WH_GETMESSAGE, s_apfnTip[wKind], hModule, GetCurrentThreadId());
    // All or nothing: a failed tool or hook takes the tooltip window down again.
    if (add.bFailed || pSlot->hHook == NULL) {
        ReleaseSlot(pSlot);
        return FALSE;
    }
    return TRUE;
}

// Releasing one kind keeps the thread's row; TTKIND_ALL also gives the row back for other threads.
// A thread without a row has nothing to release.
void SetTTInstanceIndex(WORD wKind)
{
    TTROW *pRow = ThreadRow(FALSE);
    if (pRow == NULL)
        return;
    if (wKind == TTKIND_ALL) {
        for (TTSLOT &slot : pRow->aSlot)
            ReleaseSlot(&slot);
        // Done last: once the id is 0 another thread may claim the row, so its slots must already
        // be empty.
        InterlockedExchange(&pRow->lThread, 0);
        return;
    }
    if (wKind < TTKIND_COUNT)
        ReleaseSlot(&pRow->aSlot[wKind]);
}

LRESULT TTGetMsgProc(int nCode, WPARAM wParam, LPARAM lParam, WORD wKind)
{
    TTROW *pRow = ThreadRow(FALSE);
    TTSLOT *pSlot = pRow != NULL && wKind < TTKIND_COUNT ? &pRow->aSlot[wKind] : NULL;
    const MSG *pMsg = (const MSG *)lParam;
    // Relays only messages for child windows of this slot's dialog; several hooks can be active on
    // the thread at once, and each sees the messages of all its windows.
    if (nCode == HC_ACTION && pSlot != NULL && pSlot->hTip != NULL && pMsg != NULL &&
        IsChild(pSlot->hDlg, pMsg->hwnd)) {
        switch (pMsg->message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: {
            // The hook's message is read-only here, so the tooltip gets a copy.
            MSG copy = *pMsg;
            SendMessageW(pSlot->hTip, TTM_RELAYEVENT, 0, (LPARAM)&copy);
            break;
        }
        }
    }
    // Reached on every path, so other hooks of the thread still see the message.
    return CallNextHookEx(pSlot ? pSlot->hHook : NULL, nCode, wParam, lParam);
}

void TTWMNotify(PUIDATA p, NMTTDISPINFOW *pInfo)
{
    if (pInfo == NULL)
        return;
    // An empty text is set up first, so each early return below shows no tip.
    pInfo->szText[0] = 0;
    pInfo->lpszText = pInfo->szText;
    if (p == NULL || p->hUIResource == NULL || p->pModelInfo == NULL)
        return;
    DWORD dwControl = (DWORD)GetDlgCtrlID((HWND)pInfo->hdr.idFrom);
    DWORD dwString = TipStringId(p, dwControl);
    if (dwString == 0)
        return;
    // With an instance set, lpszText may be a string id and the tooltip loads the text itself. The
    // language flag selects a second set 10000 higher: 7081 becomes 17081.
    pInfo->hinst = p->hUIResource;
    pInfo->lpszText = MAKEINTRESOURCEW(dwString + (p->dwLangFlag ? 10000 : 0));
}

// TRUE means the message was a tip request and has been dealt with, even if the control has no
// text; other messages are left to the dialog.
BOOL ZVDlgTipRequest(UINT uMsg, LPARAM lParam, PUIDATA p)
{
    if (uMsg != WM_NOTIFY || ZVNotifyCode(lParam) != TTN_GETDISPINFOW)
        return FALSE;
    TTWMNotify(p, (NMTTDISPINFOW *)lParam);
    return TRUE;
}
