// The font substitution page of the device sheet: for every TrueType face
// of the system the printer font used instead, or none. The table is stored
// as the printer data values "ZVNumberTTSTable" and "ZVTTSTable". Also the
// read-only view of the same table.
#include "page_subst.h"

#include "frame.h"
#include "uires.h"
#include "page_helpers.h"
#include "userif.h"
#include "win/gdi.h"
#include "win/spooler.h"

#define IDC_SUBST_LIST 11201
#define IDC_SUBST_FACE 11203
#define IDC_PRN_FONTS  11205
#define IDC_DEFAULT    10004
#define IDC_VIEW_LIST  16301
#define IDC_VIEW_FONTS 16302

#define STR_NO_SUBST        1001
#define CHANGE_FONTS        0x04 // the equipment dialog changed the option fonts
#define TTKIND_DLGTTFONTTBL 19
#define DEFSUBST_SPECIAL    1026 // the default table of MODELINFO +76 values 1 and 1026
#define DEFSUBST_OTHER      1027

// Parts of a row that ZVShowCurrentSubstSetting shows.
#define SUBST_ROWTEXT 0x01
#define SUBST_FACE    0x02
#define SUBST_FONT    0x04

#define FACE_CCH 32 // characters of a name in a row, the terminator included

namespace {

// Font list rows (type 516): a u16 count, then 32-byte rows. The row's byte
// 4 (its character set) is the flag byte: 0x80 marks a font of the model's
// own language. The face name runs from byte 8 to the row's end. This is the
// layout the device-font tables read.
#define FONTLIST_HEAD     2
#define FONTLIST_FLAG     4
#define FONTLIST_NAME     8
#define FONTFLAG_LANGONLY 0x80

int LoadUi(PUIDATA p, UINT uId, LPWSTR psz, int cch)
{
    return ZVLoadString(p->hUIResource, uId, psz, cch, p->dwLangFlag == 0);
}

// Adds a list's names to the combo box unless an entry begins with the
// name; FALSE when a name cannot be converted.
BOOL AddFontList(HWND hCombo, PUIDATA p, WORD wList, BOOL bCheckFlag)
{
    const BYTE *pb = (const BYTE *)ZVGetResource(p->hResource, wList, RES_FONTLIST);
    if (pb == NULL)
        return TRUE; // a list that cannot be read is passed over
    SIZE_T cb = GlobalSize((HGLOBAL)pb);
    BOOL bOk = TRUE;
    WORD cRows = cb >= FONTLIST_HEAD ? LeGet16(pb) : 0;
    for (WORD r = 0; r < cRows && bOk; r++) {
        SIZE_T off = FONTLIST_HEAD + (SIZE_T)r * FONTLIST_ROW;
        if (off + FONTLIST_ROW > cb)
            break;
        const BYTE *pRow = pb + off;
        if (bCheckFlag && !p->dwLangFlag && pRow[FONTLIST_FLAG] == FONTFLAG_LANGONLY)
            continue;
        CHAR szName[FONTLIST_ROW - FONTLIST_NAME + 1] = {0};
        ZVMemcpy(szName, pRow + FONTLIST_NAME, FONTLIST_ROW - FONTLIST_NAME);
        if (szName[0] == 0)
            continue;
        LPWSTR pszName = ZVMultiByteToUnicode(szName);
        if (pszName == NULL) {
            bOk = FALSE;
            break;
        }
        if (SendMessageW(hCombo, CB_FINDSTRING, (WPARAM)-1, (LPARAM)pszName) == CB_ERR)
            SendMessageW(hCombo, CB_ADDSTRING, 0, (LPARAM)pszName);
        ZVMemFree(pszName);
    }
    ZVFreeResource((PVOID)pb);
    return bOk;
}

// The combo box entry that equals the text exactly (case counts); -1 if none.
int FindExact(HWND hCombo, LPCWSTR psz)
{
    int n = (int)SendMessageW(hCombo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        if (SendMessageW(hCombo, CB_GETLBTEXTLEN, (WPARAM)i, 0) >= 260)
            continue;
        WCHAR sz[261] = {0};
        SendMessageW(hCombo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)sz);
        if (ZVWStrcmp(sz, psz) == 0)
            return i;
    }
    return -1;
}

// A name of a stored row: at most 31 characters, terminated here even when
// the stored field is not.
void RowName(const WCHAR *pField, WCHAR (&sz)[FACE_CCH + 1])
{
    ZVMemset(sz, 0, sizeof sz);
    ZVMemcpy(sz, pField, FACE_CCH * sizeof(WCHAR));
    sz[FACE_CCH - 1] = 0;
}

struct SUBSTFILL
{
    PUIDATA p;
    HWND hList;
    HWND hCombo;
    WORD cRows;
    const TTSUBSTTABLE *pTable;
    WCHAR szLast[LF_FACESIZE + 1]; // the face taken just before
};

} // namespace

// The printer fonts: "no substitution", the model's resident fonts, then the
// installed option fonts of the first group. 0 when a name cannot be converted.
int MakePrinterFontCombo(HWND hDlg, PUIDATA p, int iControl)
{
    HWND hCombo = GetDlgItem(hDlg, iControl);
    SendMessageW(hCombo, CB_RESETCONTENT, 0, 0);
    WCHAR sz[261] = {0};
    LoadUi(p, STR_NO_SUBST, sz, 260);
    SendMessageW(hCombo, CB_ADDSTRING, 0, (LPARAM)sz);
    PCMODELINFO pmi = p->pModelInfo;
    PCMODELINFO pIds = MITable(pmi, MI_FONTLIST_OFF);
    for (WORD i = 0; i < MIWord(pmi, MI_FONTLIST_COUNT); i++)
        if (!AddFontList(hCombo, p, MIWord(pIds, (size_t)i * 2), TRUE))
            return 0;
    const BYTE *pbDp = (const BYTE *)p->pDevProp;
    WORD cFonts = p->pDevProp->wFontCount > DP_MAX_FONTS ? DP_MAX_FONTS : p->pDevProp->wFontCount;
    for (WORD i = 0; i < cFonts; i++) {
        WORD wList = LeGet16(pbDp + offsetof(DEVICEPROPERTY, awFontIds) + 2 * (size_t)i);
        if (!AddFontList(hCombo, p, wList, FALSE))
            return 0;
    }
    return 1;
}

// One row per TrueType face of the system: the face, a tab and the printer
// font that stands in for it (the face itself when the printer has it), with
// the font's index in the printer font list as the row's data.
int CALLBACK ZVTTCallbackMakeNewFontList(const LOGFONTW *plf, const TEXTMETRICW *, DWORD dwType,
                                         LPARAM lParam)
{
    SUBSTFILL *pf = (SUBSTFILL *)lParam;
    if (!(dwType & TRUETYPE_FONTTYPE))
        return 1;
    WCHAR szFace[LF_FACESIZE + 1] = {0};
    ZVMemcpy(szFace, plf->lfFaceName, sizeof plf->lfFaceName);
    if (szFace[0] == 0 || szFace[0] == u'@' || ZVWStrcmp(szFace, pf->szLast) == 0)
        return 1;
    ZVMemcpy(pf->szLast, szFace, sizeof szFace);

    WCHAR szDevice[261] = {0};
    int iFont = FindExact(pf->hCombo, szFace);
    if (iFont >= 0) {
        ZVWStrcpy(szDevice, szFace);
    } else {
        for (WORD r = 0; pf->pTable != NULL && r < pf->cRows; r++) {
            WCHAR szTT[FACE_CCH + 1];
            RowName(pf->pTable->aRows[r].szTrueType, szTT);
            if (ZVWStrcmp(szTT, szFace) != 0)
                continue;
            WCHAR szDev[FACE_CCH + 1];
            RowName(pf->pTable->aRows[r].szDevice, szDev);
            iFont = FindExact(pf->hCombo, szDev);
            if (iFont > 0)
                ZVWStrcpy(szDevice, szDev);
            break;
        }
        if (iFont <= 0) {
            iFont = 0;
            LoadUi(pf->p, STR_NO_SUBST, szDevice, 260);
        }
    }
    WCHAR szRow[LF_FACESIZE + 1 + 261] = {0};
    int n = ZVWStrlen(szFace) / (int)sizeof(WCHAR);
    ZVMemcpy(szRow, szFace, (SIZE_T)n * sizeof(WCHAR));
    szRow[n] = u'\t';
    ZVWStrcpy(szRow + n + 1, szDevice);
    LRESULT l = SendMessageW(pf->hList, LB_ADDSTRING, 0, (LPARAM)szRow);
    if (l >= 0)
        SendMessageW(pf->hList, LB_SETITEMDATA, (WPARAM)l, iFont);
    return 1;
}

void MakeSubstitutionList(HWND hDlg, PUIDATA p, WORD cRows, const TTSUBSTTABLE *pTable, int iList,
                          int iFonts)
{
    SUBSTFILL fill;
    ZVMemset(&fill, 0, sizeof fill);
    fill.p = p;
    fill.hList = GetDlgItem(hDlg, iList);
    fill.hCombo = GetDlgItem(hDlg, iFonts);
    fill.cRows = pTable ? cRows : 0;
    fill.pTable = pTable;
    SendMessageW(fill.hList, WM_SETREDRAW, FALSE, 0);
    SendMessageW(fill.hList, LB_RESETCONTENT, 0, 0);
    INT iTab = 110;
    SendMessageW(fill.hList, LB_SETTABSTOPS, 1, (LPARAM)&iTab);
    HDC hdc = GetDC(fill.hList);
    if (hdc != NULL) {
        LOGFONTW lf;
        ZVMemset(&lf, 0, sizeof lf);
        lf.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExW(hdc, &lf, (FONTENUMPROCW)ZVTTCallbackMakeNewFontList, (LPARAM)&fill, 0);
        ReleaseDC(fill.hList, hdc);
    }
    SendMessageW(fill.hList, WM_SETREDRAW, TRUE, 0);
    SendMessageW(fill.hList, LB_SETCURSEL, 0, 0);
}

namespace {

// A row's text and its two parts; FALSE for a row that is not there.
BOOL RowText(HWND hList, int iRow, WCHAR (&szRow)[300], WCHAR (&szFace)[65], LPCWSTR *ppszDevice)
{
    LRESULT cch = SendMessageW(hList, LB_GETTEXTLEN, (WPARAM)iRow, 0);
    if (cch < 0 || cch >= 300)
        return FALSE;
    ZVMemset(szRow, 0, sizeof szRow);
    SendMessageW(hList, LB_GETTEXT, (WPARAM)iRow, (LPARAM)szRow);
    ZVMemset(szFace, 0, sizeof szFace);
    int i = 0;
    while (i < 64 && szRow[i] != 0 && szRow[i] != u'\t') {
        szFace[i] = szRow[i];
        i++;
    }
    while (szRow[i] != 0 && szRow[i] != u'\t')
        i++;
    *ppszDevice = szRow[i] == u'\t' ? szRow + i + 1 : szRow + i;
    return TRUE;
}

} // namespace

void ZVShowCurrentSubstSetting(HWND hDlg, PUIDATA p, int iRow, DWORD dwWhat)
{
    HWND hList = GetDlgItem(hDlg, IDC_SUBST_LIST);
    HWND hCombo = GetDlgItem(hDlg, IDC_PRN_FONTS);
    WCHAR szRow[300], szFace[65];
    LPCWSTR pszDevice = NULL;
    if (!RowText(hList, iRow, szRow, szFace, &pszDevice))
        return;
    LRESULT lFont = SendMessageW(hList, LB_GETITEMDATA, (WPARAM)iRow, 0);
    if (dwWhat & SUBST_FONT)
        SendMessageW(hCombo, CB_SETCURSEL, (WPARAM)lFont, 0);
    if (dwWhat & SUBST_ROWTEXT) {
        WCHAR szFont[261] = {0};
        if (SendMessageW(hCombo, CB_GETLBTEXTLEN, (WPARAM)lFont, 0) < 260)
            SendMessageW(hCombo, CB_GETLBTEXT, (WPARAM)lFont, (LPARAM)szFont);
        WCHAR szNew[65 + 1 + 261] = {0};
        int n = ZVWStrlen(szFace) / (int)sizeof(WCHAR);
        ZVMemcpy(szNew, szFace, (SIZE_T)n * sizeof(WCHAR));
        szNew[n] = u'\t';
        ZVWStrcpy(szNew + n + 1, szFont);
        SendMessageW(hList, LB_DELETESTRING, (WPARAM)iRow, 0);
        SendMessageW(hList, LB_INSERTSTRING, (WPARAM)iRow, (LPARAM)szNew);
        SendMessageW(hList, LB_SETITEMDATA, (WPARAM)iRow, lFont);
        SendMessageW(hList, LB_SETCURSEL, (WPARAM)iRow, 0);
        RowText(hList, iRow, szRow, szFace, &pszDevice);
    }
    if (dwWhat & SUBST_FACE) {
        SetDlgItemTextW(hDlg, IDC_SUBST_FACE, szFace);
        // A face the printer has itself cannot be redirected; without the
        // right to change settings no face can.
        BOOL bOn = p->dwMayChange != 0 && ZVWStrcmp(szFace, pszDevice) != 0;
        EnableWindow(hCombo, bOn);
    }
}

// 1 when the table differs from the one stored for the printer.
int IsSubstTableChanged(PUIDATA p, WORD cRows, const TTSUBSTTABLE *pTable)
{
    WORD cStored = p->pSubstTable ? p->cSubstRows : 0;
    if (cRows != cStored)
        return 1;
    for (WORD r = 0; r < cRows; r++) {
        WCHAR a[FACE_CCH + 1], b[FACE_CCH + 1];
        RowName(pTable->aRows[r].szTrueType, a);
        RowName(p->pSubstTable->aRows[r].szTrueType, b);
        if (ZVWStrcmp(a, b) != 0)
            return 1;
        RowName(pTable->aRows[r].szDevice, a);
        RowName(p->pSubstTable->aRows[r].szDevice, b);
        if (ZVWStrcmp(a, b) != 0)
            return 1;
    }
    return 0;
}

// The table the list describes (rows with a printer font, in list order).
// Unchanged: nothing happens. Changed: handed to the caller when both
// outputs are given, else written to the printer data. 0 when a write failed.
int ZVNewWriteTTF2PrF(HWND hDlg, PUIDATA p, PWORD pcOut, PTTSUBSTTABLE *ppOut)
{
    HWND hList = GetDlgItem(hDlg, IDC_SUBST_LIST);
    LRESULT lCount = SendMessageW(hList, LB_GETCOUNT, 0, 0);
    if (lCount < 0 || lCount > 0xFFFF)
        return 0;
    PTTSUBSTTABLE pTable =
        (PTTSUBSTTABLE)HeapAlloc(p->hHeap, HEAP_ZERO_MEMORY,
                                 sizeof(WORD) + (SIZE_T)(lCount ? lCount : 1) * sizeof(TTSUBSTROW));
    if (pTable == NULL)
        return 0;
    WORD cRows = 0;
    for (int i = 0; i < (int)lCount; i++) {
        if (SendMessageW(hList, LB_GETITEMDATA, (WPARAM)i, 0) == 0)
            continue;
        WCHAR szRow[300], szFace[65];
        LPCWSTR pszDevice = NULL;
        if (!RowText(hList, i, szRow, szFace, &pszDevice))
            continue;
        TTSUBSTROW &row = pTable->aRows[cRows++];
        ZVWStrncpy(row.szTrueType, szFace, FACE_CCH - 1);
        ZVWStrncpy(row.szDevice, pszDevice, FACE_CCH - 1);
    }
    pTable->cRows = cRows;
    if (!IsSubstTableChanged(p, cRows, pTable)) {
        HeapFree(p->hHeap, 0, pTable);
        return 1;
    }
    if (pcOut != NULL && ppOut != NULL) {
        *pcOut = cRows;
        *ppOut = pTable;
        return 1;
    }
    int iDone = 1;
    DWORD dwCount = cRows;
    if (SetPrinterDataA(p->hPrinter, (LPSTR)ZV_TTS_COUNT_VALUE, REG_DWORD, (LPBYTE)&dwCount,
                        sizeof dwCount) != ERROR_SUCCESS ||
        ZVSetPrinterData(p->hPrinter, ZV_TTS_TABLE_VALUE, pTable->aRows,
                         (DWORD)cRows * sizeof(TTSUBSTROW)) != ERROR_SUCCESS)
        iDone = 0;
    HeapFree(p->hHeap, 0, pTable);
    return iDone;
}

// The model's default table from the resource module, in the wide form;
// NULL when it is missing.
PTTSUBSTTABLE ZVGetDefaultSubstTable(HANDLE hResource, HANDLE, WORD wSubstId, PWORD pcRows)
{
    WORD wId = (wSubstId == 1 || wSubstId == DEFSUBST_SPECIAL) ? DEFSUBST_SPECIAL : DEFSUBST_OTHER;
    PTTSUBSTTABLE pTable = (PTTSUBSTTABLE)ZVGetResource(hResource, wId, RES_TTSUBST);
    if (pcRows != NULL)
        *pcRows = pTable ? pTable->cRows : 0;
    return pTable;
}

namespace {

int SelectedRow(HWND hDlg)
{
    LRESULT l = SendDlgItemMessageW(hDlg, IDC_SUBST_LIST, LB_GETCURSEL, 0, 0);
    return l < 0 ? -1 : (int)l;
}

void OnTTTableListChange(HWND hDlg, PUIDATA p)
{
    int i = SelectedRow(hDlg);
    if (i >= 0)
        ZVShowCurrentSubstSetting(hDlg, p, i, SUBST_FACE | SUBST_FONT);
}

void OnPrinterFontComboChange(HWND hDlg, PUIDATA p)
{
    int i = SelectedRow(hDlg);
    LRESULT lFont = SendDlgItemMessageW(hDlg, IDC_PRN_FONTS, CB_GETCURSEL, 0, 0);
    if (i < 0 || lFont < 0)
        return;
    SendDlgItemMessageW(hDlg, IDC_SUBST_LIST, LB_SETITEMDATA, (WPARAM)i, lFont);
    ZVShowCurrentSubstSetting(hDlg, p, i, SUBST_ROWTEXT | SUBST_FACE);
}

void OnTTTableDefaultBtn(HWND hDlg, PUIDATA p)
{
    WORD cRows = 0;
    PTTSUBSTTABLE pTable = ZVGetDefaultSubstTable(p->hResource, p->hPrinter,
                                                  MIWord(p->pModelInfo, MI_TTSUBSTID), &cRows);
    MakePrinterFontCombo(hDlg, p, IDC_PRN_FONTS);
    MakeSubstitutionList(hDlg, p, cRows, pTable, IDC_SUBST_LIST, IDC_PRN_FONTS);
    if (pTable != NULL)
        ZVFreeResource(pTable);
    ZVShowCurrentSubstSetting(hDlg, p, 0, SUBST_FACE | SUBST_FONT);
}

// After the equipment dialog changed the option fonts the printer fonts are
// listed again and the rows follow them.
void OnSubsSetActive(HWND hDlg, PUIDATA p)
{
    if (!(p->wChangeFlags & CHANGE_FONTS))
        return;
    int iRow = SelectedRow(hDlg);
    MakePrinterFontCombo(hDlg, p, IDC_PRN_FONTS);
    WORD cRows = 0;
    PTTSUBSTTABLE pTable = NULL;
    if (ZVNewWriteTTF2PrF(hDlg, p, &cRows, &pTable) && pTable != NULL) {
        MakeSubstitutionList(hDlg, p, cRows, pTable, IDC_SUBST_LIST, IDC_PRN_FONTS);
        HeapFree(p->hHeap, 0, pTable);
        ZVShowCurrentSubstSetting(hDlg, p, iRow < 0 ? 0 : iRow,
                                  SUBST_ROWTEXT | SUBST_FACE | SUBST_FONT);
    }
    p->wChangeFlags &= (WORD)~CHANGE_FONTS;
}

void SubsPageSecurity(HWND hDlg, PUIDATA p)
{
    if (p->dwMayChange != 0)
        return;
    EnableWindow(GetDlgItem(hDlg, IDC_PRN_FONTS), FALSE);
    EnableWindow(GetDlgItem(hDlg, IDC_DEFAULT), FALSE);
}

} // namespace

// The frame keeps the apply bit and answers the sheet at PSN_APPLY; a failed
// write leaves the stored table as it was and the page still applies.
BOOL SubstitutePageOwn(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p,
                       INT_PTR *pResult)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        MakePrinterFontCombo(hDlg, p, IDC_PRN_FONTS);
        MakeSubstitutionList(hDlg, p, p->cSubstRows, p->pSubstTable, IDC_SUBST_LIST, IDC_PRN_FONTS);
        ZVShowCurrentSubstSetting(hDlg, p, 0, SUBST_FACE | SUBST_FONT);
        SubsPageSecurity(hDlg, p);
        p->wChangeFlags &= (WORD)~CHANGE_FONTS;
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_SUBST_LIST && HIWORD(wParam) == LBN_SELCHANGE)
            OnTTTableListChange(hDlg, p);
        else if (LOWORD(wParam) == IDC_PRN_FONTS && HIWORD(wParam) == CBN_SELCHANGE)
            OnPrinterFontComboChange(hDlg, p);
        else if (LOWORD(wParam) == IDC_DEFAULT && HIWORD(wParam) == BN_CLICKED)
            OnTTTableDefaultBtn(hDlg, p);
        else
            return FALSE;
        *pResult = TRUE;
        return TRUE;
    case WM_NOTIFY: {
        UINT uCode = ZVNotifyCode(lParam);
        if (uCode == PSN_SETACTIVE)
            OnSubsSetActive(hDlg, p);
        else if (uCode == PSN_APPLY)
            ZVNewWriteTTF2PrF(hDlg, p, NULL, NULL);
        return FALSE;
    }
    }
    return FALSE;
}

// The read-only view of the stored table (template 1213, 2213).
INT_PTR fnShowSubstDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    PUIDATA p = (PUIDATA)GetWindowLongPtrW(hDlg, DWLP_USER);
    switch (uMsg) {
    case WM_INITDIALOG:
        p = (PUIDATA)lParam;
        if (p == NULL) {
            EndDialog(hDlg, 1);
            return TRUE;
        }
        SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)p);
        SetWindowLongW(hDlg, GWL_EXSTYLE, GetWindowLongW(hDlg, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
        MakePrinterFontCombo(hDlg, p, IDC_VIEW_FONTS);
        ShowWindow(GetDlgItem(hDlg, IDC_VIEW_FONTS), SW_HIDE);
        MakeSubstitutionList(hDlg, p, p->cSubstRows, p->pSubstTable, IDC_VIEW_LIST, IDC_VIEW_FONTS);
        ZVDlgSetCenter(hDlg);
        vHelpInit();
        DoCreateDialogTooltip(hDlg, TTKIND_DLGTTFONTTBL);
        return TRUE;
    case WM_COMMAND:
        if (p != NULL && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            ZVDlgEndFrame(hDlg, p, TTKIND_DLGTTFONTTBL);
            EndDialog(hDlg, 1);
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: return p != NULL && ZVDlgTipRequest(uMsg, lParam, p);
    case WM_HELP:
    case WM_CONTEXTMENU:
        if (p != NULL)
            ZVDlgHelpRequest(uMsg, wParam, lParam, p, HELPIDS_TTFONTTBLDLG);
        return TRUE;
    case WM_DESTROY:
        if (p != NULL)
            ZVDlgEndFrame(hDlg, p, TTKIND_DLGTTFONTTBL);
        return TRUE;
    }
    return FALSE;
}
