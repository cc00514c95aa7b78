// The header dialog: six item slots of the printed header, each one of six
// values. It edits the document's header items on the document sheet and
// the device settings' items on the device sheet, in place; the caller puts
// the old values back unless it ends with OK.
#include <cstddef>
#include <cstring>

#include "docdlg_frame.h"
#include "docpages.h"
#include "frame.h"
#include "settings.h"
#include "uires.h"

namespace {

#define IDC_ITEM_FIRST 17206
#define HEADER_ITEMS   6
#define HEADER_VALUES  6
#define STR_ITEM_FIRST 180
#define ITEM_COLLATE   5 // the item that needs collated copies
#define REFRESH_BASIC  0x01

const DOCDLGKIND s_Kind = {21, HELPIDS_HEADERDLG, IDD_HEADER};

// The items field: the device mode's, or the device property record's, which
// lies at an odd offset and is therefore read and written as bytes.
BYTE *Items(PUIDATA p)
{
    return p->wSheetKind == UISHEET_DOCUMENT
               ? (BYTE *)&p->pDevmode->ex.dwHeaderItems
               : (BYTE *)p->pDevProp + offsetof(DEVICEPROPERTY, dwHeaderItems);
}
DWORD GetItems(PUIDATA p)
{
    DWORD dw;
    memcpy(&dw, Items(p), sizeof dw);
    return dw;
}
void SetItems(PUIDATA p, DWORD dw)
{
    memcpy(Items(p), &dw, sizeof dw);
}

void OnInit(HWND hDlg, PUIDATA p)
{
    DWORD dwItems = GetItems(p);
    BOOL bEnable =
        p->wSheetKind == UISHEET_DEVICE ||
        (p->wSheetKind == UISHEET_DOCUMENT && !(p->pDevProp->dwPrinterSettings & DPS_HEADERFIXED));
    BOOL bBase = p->dwLangFlag == 0;
    for (int i = 0; i < HEADER_ITEMS; i++) {
        HWND hCombo = GetDlgItem(hDlg, IDC_ITEM_FIRST + i);
        DWORD dwValue = (dwItems >> (4 * i)) & 0x0F;
        for (int v = 0; v < HEADER_VALUES; v++) {
            WCHAR sz[100] = {0};
            ZVLoadString(p->hUIResource, STR_ITEM_FIRST + v, sz, 100, bBase);
            LRESULT iItem = SendMessageW(hCombo, CB_ADDSTRING, 0, (LPARAM)sz);
            SendMessageW(hCombo, CB_SETITEMDATA, (WPARAM)iItem, (LPARAM)v);
            if ((DWORD)v == dwValue)
                SendMessageW(hCombo, CB_SETCURSEL, (WPARAM)iItem, 0);
        }
        EnableWindow(hCombo, bEnable);
    }
}

void OnHeaderComboChange(HWND hDlg, PUIDATA p, int iSlot)
{
    HWND hCombo = GetDlgItem(hDlg, IDC_ITEM_FIRST + iSlot);
    LRESULT iSel = SendMessageW(hCombo, CB_GETCURSEL, 0, 0);
    if (iSel < 0)
        return;
    DWORD dwValue = (DWORD)SendMessageW(hCombo, CB_GETITEMDATA, (WPARAM)iSel, 0) & 0x0F;
    SetItems(p, (GetItems(p) & ~(0x0Fu << (4 * iSlot))) | (dwValue << (4 * iSlot)));
    if (dwValue == ITEM_COLLATE && p->wSheetKind == UISHEET_DOCUMENT) {
        DRIVERDEVMODE *pdm = p->pDevmode;
        pdm->ex.dwJobFlags |= JOB_COLLATE;
        if (MIByte(p->pModelInfo, MI_CAPS85) & MI85_DMCOLLATE)
            pdm->dm.dmCollate = 1;
        pdm->ex.wLayout &= ~LAYOUT_PRNCOLLATE;
        p->wRefreshBits |= REFRESH_BASIC;
    }
}

BOOL OnCommand(HWND hDlg, PUIDATA p, int id, int code)
{
    if (id >= IDC_ITEM_FIRST && id < IDC_ITEM_FIRST + HEADER_ITEMS) {
        if (code == CBN_SELCHANGE)
            OnHeaderComboChange(hDlg, p, id - IDC_ITEM_FIRST);
        return TRUE;
    }
    if (id == IDOK || id == IDCANCEL) {
        EndDialog(hDlg, id == IDOK ? 1 : 2);
        return TRUE;
    }
    return FALSE;
}

} // namespace

INT_PTR fnHeaderDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return DocDlgCommandProc(hDlg, uMsg, wParam, lParam, s_Kind, DLGREC_DEVMODE | DLGREC_DEVPROP,
                             TRUE, OnInit, OnCommand);
}
