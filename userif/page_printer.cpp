// The printer page of the device sheet: which form each paper source of the
// printer holds. It edits the tray-to-form rows of the record's device
// property record; the sheet stores the record when every device page applied.
#include "frame.h"
#include "page_helpers.h"
#include "userif.h"
#include "win/comctl.h"

#define IDC_TRAYFORM_LIST 11001
#define IDC_SOURCE_NAME   11003
#define IDC_FORM_COMBO    11005
#define IDC_PRN_UNUSED    11007

#define SOURCE_FIRSTROW 263 // this source id always shows the first row

// Parts of a row that ZVShowCurrentSetting shows.
#define SHOW_SELECT 0x01 // the row selected in the tray-to-form list
#define SHOW_NAME   0x02 // the source's name
#define SHOW_FORM   0x04 // the row's form selected in the form list

#define CHANGE_PRINTER 0x01 // the equipment lists changed the paper sources

namespace {

// Rows in use; the count is stored data, so it never reaches past the array.
int ValidRows(const DEVICEPROPERTY *pdp)
{
    WORD n = pdp->wValidRows;
    return n > DP_MAX_TRAYROWS ? DP_MAX_TRAYROWS : n;
}

// The record's rows lie at odd offsets: they are copied in and out whole,
// into a row of the same layout that keeps its fields aligned.
struct TRAYROW
{
    WORD wSource;
    WORD wPaper;
    WCHAR szForm[32];
};
static_assert(sizeof(TRAYROW) == sizeof(TRAYFORM));
static_assert(offsetof(TRAYROW, szForm) == offsetof(TRAYFORM, szForm));

TRAYROW GetRow(const DEVICEPROPERTY *pdp, int i)
{
    TRAYROW t;
    ZVMemcpy(&t, (const BYTE *)pdp->aTray + (size_t)i * sizeof(TRAYROW), sizeof t);
    return t;
}

void PutRow(DEVICEPROPERTY *pdp, int i, const TRAYROW &t)
{
    ZVMemcpy((BYTE *)pdp->aTray + (size_t)i * sizeof(TRAYROW), &t, sizeof t);
}

// String 0 of the resource module: the name of "no form".
void LoadNoForm(PUIDATA p, LPWSTR psz, int cch)
{
    ZVLoadString(p->hResource, STRID_EMPTY_TRAY, psz, cch, p->dwLangFlag == 0);
}

} // namespace

// The form list: "no form" first, then every form of the form base that lies
// inside the model's limits, in form base order.
void ZVPropMakePaperCombo(HWND hDlg, PUIDATA p)
{
    HWND hCombo = GetDlgItem(hDlg, IDC_FORM_COMBO);
    SendMessageW(hCombo, CB_RESETCONTENT, 0, 0);
    WCHAR sz[33];
    LoadNoForm(p, sz, 33);
    SendMessageW(hCombo, CB_ADDSTRING, 0, (LPARAM)sz);
    const FORMBASE *pfb = p->pFormBase;
    if (pfb == NULL)
        return;
    for (WORD i = 0; i < pfb->cEntries; i++) {
        const FORMBASEENTRY &e = pfb->aEntry[i];
        if (e.wFlags & FBF_OUTSIDE)
            continue;
        WCHAR szName[33] = {0};
        ZVMemcpy(szName, e.szName, sizeof e.szName);
        SendMessageW(hCombo, CB_ADDSTRING, 0, (LPARAM)szName);
    }
}

// One line per tray-to-form row: the source's name, a tab and the form. A row
// without a form name takes the name of "no form" into the record.
void ZVMakeAndDisplayTrayFormList(HWND hDlg, PUIDATA p)
{
    HWND hList = GetDlgItem(hDlg, IDC_TRAYFORM_LIST);
    SendMessageW(hList, LB_RESETCONTENT, 0, 0);
    INT iTab = 80;
    SendMessageW(hList, LB_SETTABSTOPS, 1, (LPARAM)&iTab);
    for (int i = 0; i < ValidRows(p->pDevProp); i++) {
        TRAYROW t = GetRow(p->pDevProp, i);
        if (t.szForm[0] == 0) {
            LoadNoForm(p, t.szForm, 32);
            PutRow(p->pDevProp, i, t);
        }
        WCHAR szLine[65 + 1 + 33] = {0};
        WORD wName = TrayIdToNamestringId(p->pModelInfo, (SHORT)t.wSource);
        int n = wName ? ZVLoadString(p->hResource, wName, szLine, 65, p->dwLangFlag == 0) : 0;
        szLine[n] = u'\t';
        ZVMemcpy(szLine + n + 1, t.szForm, sizeof t.szForm);
        szLine[n + 1 + 32] = 0;
        SendMessageW(hList, LB_ADDSTRING, 0, (LPARAM)szLine);
    }
}

// Shows parts of the first row of a source (source 263: the first row);
// nothing when no row has the source.
void ZVShowCurrentSetting(HWND hDlg, PUIDATA p, SHORT sSource, DWORD dwWhat)
{
    int cRows = ValidRows(p->pDevProp);
    int iRow = -1;
    for (int i = 0; i < cRows && iRow < 0; i++)
        if (sSource == SOURCE_FIRSTROW || (SHORT)GetRow(p->pDevProp, i).wSource == sSource)
            iRow = i;
    if (iRow < 0)
        return;
    TRAYROW t = GetRow(p->pDevProp, iRow);
    if (dwWhat & SHOW_NAME) {
        WCHAR sz[66] = {0};
        WORD wName = TrayIdToNamestringId(p->pModelInfo, (SHORT)t.wSource);
        if (wName != 0)
            ZVLoadString(p->hResource, wName, sz, 65, p->dwLangFlag == 0);
        SetDlgItemTextW(hDlg, IDC_SOURCE_NAME, sz);
    }
    if (dwWhat & SHOW_SELECT)
        SendDlgItemMessageW(hDlg, IDC_TRAYFORM_LIST, LB_SETCURSEL, (WPARAM)iRow, 0);
    if (dwWhat & SHOW_FORM) {
        WCHAR szForm[33] = {0};
        ZVMemcpy(szForm, t.szForm, sizeof t.szForm);
        LRESULT l =
            SendDlgItemMessageW(hDlg, IDC_FORM_COMBO, CB_FINDSTRING, (WPARAM)-1, (LPARAM)szForm);
        SendDlgItemMessageW(hDlg, IDC_FORM_COMBO, CB_SETCURSEL, (WPARAM)l, 0);
    }
}

namespace {

SHORT DefaultSource(PUIDATA p)
{
    return MIShort(p->pModelInfo, MI_DEFSOURCE);
}

int SelectedRow(HWND hDlg, PUIDATA p)
{
    LRESULT l = SendDlgItemMessageW(hDlg, IDC_TRAYFORM_LIST, LB_GETCURSEL, 0, 0);
    return l >= 0 && l < ValidRows(p->pDevProp) ? (int)l : -1;
}

void OnTrayFormSettingListChange(HWND hDlg, PUIDATA p)
{
    int i = SelectedRow(hDlg, p);
    if (i >= 0)
        ZVShowCurrentSetting(hDlg, p, (SHORT)GetRow(p->pDevProp, i).wSource, SHOW_NAME | SHOW_FORM);
}

// The chosen form goes into the selected row: "no form" stores form id 0,
// another form its id in the form base (0 when the name is not there).
void OnFormComboChange(HWND hDlg, PUIDATA p)
{
    int i = SelectedRow(hDlg, p);
    LRESULT lForm = SendDlgItemMessageW(hDlg, IDC_FORM_COMBO, CB_GETCURSEL, 0, 0);
    if (i < 0 || lForm < 0)
        return;
    TRAYROW t = GetRow(p->pDevProp, i);
    ZVMemset(t.szForm, 0, sizeof t.szForm);
    if (lForm == 0) {
        t.wPaper = 0;
        LoadNoForm(p, t.szForm, 32);
    } else {
        // The text is read whole and cut to the row's 31 characters.
        LRESULT cch = SendDlgItemMessageW(hDlg, IDC_FORM_COMBO, CB_GETLBTEXTLEN, (WPARAM)lForm, 0);
        if (cch < 0 || cch > 255)
            return;
        WCHAR szText[256] = {0};
        SendDlgItemMessageW(hDlg, IDC_FORM_COMBO, CB_GETLBTEXT, (WPARAM)lForm, (LPARAM)szText);
        ZVMemcpy(t.szForm, szText, 31 * sizeof(WCHAR));
        t.wPaper = ZVGetFormId(p->pFormBase, t.szForm);
    }
    PutRow(p->pDevProp, i, t);
    ZVMakeAndDisplayTrayFormList(hDlg, p);
    SendDlgItemMessageW(hDlg, IDC_TRAYFORM_LIST, LB_SETCURSEL, (WPARAM)i, 0);
}

// After the equipment dialog changed the paper sources, both lists are
// built again and the row shown before is shown again when it still exists.
void OnPrnSetActive(HWND hDlg, PUIDATA p)
{
    if (!(p->wChangeFlags & CHANGE_PRINTER))
        return;
    LRESULT lRow = SendDlgItemMessageW(hDlg, IDC_TRAYFORM_LIST, LB_GETCURSEL, 0, 0);
    ZVPropMakePaperCombo(hDlg, p);
    ZVMakeAndDisplayTrayFormList(hDlg, p);
    SHORT sSource = DefaultSource(p);
    if (lRow >= 0 && lRow < ValidRows(p->pDevProp))
        sSource = (SHORT)GetRow(p->pDevProp, (int)lRow).wSource;
    ZVShowCurrentSetting(hDlg, p, sSource, SHOW_SELECT | SHOW_NAME | SHOW_FORM);
    p->wChangeFlags &= (WORD)~CHANGE_PRINTER;
}

// Without the right to change settings the rows can be looked at only.
void PrnPageSecurity(HWND hDlg, PUIDATA p)
{
    if (p->dwMayChange == 0)
        EnableWindow(GetDlgItem(hDlg, IDC_FORM_COMBO), FALSE);
}

} // namespace

// The frame keeps the apply bit and answers the sheet at PSN_APPLY.
BOOL PrinterPageOwn(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p, INT_PTR *pResult)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        InitCommonControls();
        ZVPropMakePaperCombo(hDlg, p);
        ZVMakeAndDisplayTrayFormList(hDlg, p);
        ZVShowCurrentSetting(hDlg, p, DefaultSource(p), SHOW_SELECT | SHOW_NAME | SHOW_FORM);
        DestroyWindow(GetDlgItem(hDlg, IDC_PRN_UNUSED));
        PrnPageSecurity(hDlg, p);
        p->wChangeFlags &= (WORD)~CHANGE_PRINTER;
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_TRAYFORM_LIST && HIWORD(wParam) == LBN_SELCHANGE) {
            OnTrayFormSettingListChange(hDlg, p);
            *pResult = TRUE;
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_FORM_COMBO && HIWORD(wParam) == CBN_SELCHANGE) {
            OnFormComboChange(hDlg, p);
            *pResult = TRUE;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        if (ZVNotifyCode(lParam) == PSN_SETACTIVE)
            OnPrnSetActive(hDlg, p);
        return FALSE;
    }
    }
    return FALSE;
}
