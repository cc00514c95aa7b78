// Context help of the pages and dialogs: WinHelp with the page's help table,
// the help file of the record (or of the module keys), and HELP_QUIT when the
// last page or dialog that used help goes.
#include "frame.h"
#include "modulekey.h"
#include "uires.h"
#include "userif.h"
#include "win/resources.h"
#include "win/strings.h"
#include "win/threads.h"

LONG cHelpInit = 0;

void vHelpInit(void)
{
    InterlockedIncrement(&cHelpInit);
}

// The record's help file, or the file of the help key for its language.
static BOOL HelpPath(PUIDATA p, WCHAR *pszPath, size_t cch)
{
    if (p != NULL && p->pszHelpFile != NULL) {
        size_t i = 0;
        for (; p->pszHelpFile[i] && i + 1 < cch; i++)
            pszPath[i] = p->pszHelpFile[i];
        pszPath[i] = 0;
        return p->pszHelpFile[i] == 0;
    }
    CHAR szPath[MAX_PATH];
    if (p == NULL ||
        !ZVGetModuleName(p->hPrinter, p->dwLangFlag ? MK_HELPFILE : MK_HELPFILES, szPath))
        return FALSE;
    return MultiByteToWideChar(CP_ACP, 0, szPath, -1, pszPath, (int)cch) > 0;
}

void vShowHelp(HWND hwnd, PUIDATA p, UINT uCommand, ULONG_PTR dwData)
{
    WCHAR szPath[MAX_PATH];
    if (!HelpPath(p, szPath, MAX_PATH))
        return;
    WinHelpW(hwnd, szPath, uCommand, dwData);
}

void vHelpDone(HWND hwnd, PUIDATA p)
{
    if (InterlockedDecrement(&cHelpInit) > 0)
        return;
    WCHAR szPath[MAX_PATH];
    if (HelpPath(p, szPath, MAX_PATH))
        WinHelpW(hwnd, szPath, HELP_QUIT, 0);
    InterlockedExchange(&cHelpInit, 0);
}

const DWORD *ZVHelpTable(PUIDATA p, WORD wTable)
{
    if (p == NULL || p->hUIResource == NULL)
        return NULL;
    HRSRC hRes =
        FindResourceW(p->hUIResource, MAKEINTRESOURCEW(wTable), MAKEINTRESOURCEW(RES_UI_HELPIDS));
    if (hRes == NULL || SizeofResource(p->hUIResource, hRes) < 2 * sizeof(DWORD))
        return NULL;
    return (const DWORD *)LockResource(LoadResource(p->hUIResource, hRes));
}

BOOL ZVDlgHelpRequest(UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p, WORD wTable)
{
    if (uMsg == WM_HELP) {
        const HELPINFO *phi = (const HELPINFO *)lParam;
        if (phi != NULL)
            vShowHelp((HWND)phi->hItemHandle, p, HELP_WM_HELP, (ULONG_PTR)ZVHelpTable(p, wTable));
        return TRUE;
    }
    if (uMsg == WM_CONTEXTMENU) {
        vShowHelp((HWND)wParam, p, HELP_CONTEXTMENU, (ULONG_PTR)ZVHelpTable(p, wTable));
        return TRUE;
    }
    return FALSE;
}

void ZVDlgEndFrame(HWND hDlg, PUIDATA p, WORD wTipKind)
{
    SetTTInstanceIndex(wTipKind);
    vHelpDone(hDlg, p);
    SetWindowLongPtrW(hDlg, DWLP_USER, 0);
}
