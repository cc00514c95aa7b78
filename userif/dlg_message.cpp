// Messages and template ids of the settings dialogs.
#include <cstring>

#include "settings.h"
#include "settings_dialogs.h"

// A zero language flag selects the second template set, IDD_SECOND above the first.
WORD ZVDialogId(PUIDATA p, WORD wFirst)
{
    return p->dwLangFlag ? wFirst : (WORD)(wFirst + IDD_SECOND);
}

// Returns the button pressed, or -1 without showing a box when either string fails to load.
int ZVDlgMessage(HWND hwnd, PUIDATA p, UINT uCaption, UINT uText, UINT uStyle)
{
    WCHAR szCaption[261], szText[261];
    BOOL bBase = p->dwLangFlag == 0;
    if (ZVLoadString(p->hUIResource, uCaption, szCaption, 261, bBase) <= 0 ||
        ZVLoadString(p->hUIResource, uText, szText, 261, bBase) <= 0)
        return -1;
    return MessageBoxW(hwnd, szText, szCaption, uStyle);
}
