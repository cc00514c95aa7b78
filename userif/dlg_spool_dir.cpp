// The spool folder and PC settings dialog: chooses the folder in which the
// despooler keeps its temporary files (the printer's "TempFilePath" value,
// which the environment page writes) with an owner-drawn drive list and
// folder tree, and edits the printer-wide header and reserve-job settings of
// the device property record.
//
// The dialog browses without changing the process's current directory: the
// interface DLL runs inside the application's process, whose relative file
// operations would otherwise go elsewhere afterwards. The folder list's
// window text holds the folder being shown instead.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "device_dialogs.h"
#include "docpages.h"
#include "frame.h"
#include "settings.h"
#include "page_helpers.h"
#include "settings_dialogs.h"
#include "userif.h"
#include "win/files.h"
#include "win/gdi.h"
#include "win/registry.h"
#include "win/strings.h"

namespace {

enum
{
    IDC_SD_DRIVES = 16603,
    IDC_SD_PATH = 16604,
    IDC_SD_FOLDERS = 16605,
    IDC_SD_AUX = 16606,
    IDC_SD_PCGROUP = 16607,
    IDC_SD_HDRPRINTER = 16608,
    IDC_SD_HDRON = 16609,
    IDC_SD_HDRSTD = 16610,
    IDC_SD_NORESERVE = 16611,
    IDC_SD_HELP = 10005,
};

#define BMP_DRIVE_FIRST  30600 // + 0 removable, 1 fixed and others, 3 CD-ROM, 4 RAM disk
#define BMP_FOLDER       30605 // a closed subfolder
#define BMP_FOLDER_OPEN  30606 // an open ancestor
#define BMP_FOLDER_CUR   30607 // the open current folder
#define KEY_COLOUR       0xFF0000
#define HELP_SPOOLDIR    1217
#define HELPTBL_SPOOLDIR 21
#define TTKIND_SPOOLDIR  22
// The value is read as far as the despooler reads it (MAX_PATH bytes), so
// that every folder the despooler uses is the one the dialog shows.
#define TEMPPATH_CBMAX   MAX_PATH
#define SPOOL_KEY_BASE   "SOFTWARE\\ZORVA\\PRINTER\\"
#define SPOOL_VALUE      "TempFilePath"

// What the dialog keeps while it runs: one spool folder dialog at a time.
struct SPOOLDIRSTATE
{
    DWORD dwSavedSettings;      // +869 at start
    DWORD dwSavedHeaderItems;   // +865 at start
    CHAR szSavedText[MAX_PATH]; // the record's spool folder text at start
    HBITMAP ahDrive[5];
    HBITMAP ahFolder[3];
};
SPOOLDIRSTATE s_sd;

std::u16string Wide(const char *psz)
{
    std::u16string s;
    int cch = MultiByteToWideChar(CP_ACP, 0, psz, -1, NULL, 0);
    if (cch <= 0)
        return s;
    std::vector<WCHAR> buf((size_t)cch);
    MultiByteToWideChar(CP_ACP, 0, psz, -1, buf.data(), cch);
    s.assign(buf.data());
    return s;
}

std::string Ansi(LPCWSTR psz)
{
    int cb = WideCharToMultiByte(CP_ACP, 0, psz, -1, NULL, 0, NULL, NULL);
    if (cb <= 0)
        return "";
    std::vector<CHAR> buf((size_t)cb);
    WideCharToMultiByte(CP_ACP, 0, psz, -1, buf.data(), cb, NULL, NULL);
    return buf.data();
}

std::string ListText(HWND hList, int i)
{
    LRESULT cch = SendMessageW(hList, LB_GETTEXTLEN, (WPARAM)i, 0);
    if (cch < 0)
        return "";
    std::vector<WCHAR> buf((size_t)cch + 1, 0);
    SendMessageW(hList, LB_GETTEXT, (WPARAM)i, (LPARAM)buf.data());
    return Ansi(buf.data());
}

void AddRow(HWND hList, const std::string &text, LPARAM lData)
{
    std::u16string w = Wide(text.c_str());
    LRESULT i = SendMessageW(hList, LB_ADDSTRING, 0, (LPARAM)w.c_str());
    if (i >= 0)
        SendMessageW(hList, LB_SETITEMDATA, (WPARAM)i, lData);
}

// TRUE when the path is a drive-letter path ("x:" or "x:\...") whose parts
// never climb above the drive's root: the platform's root bounds every path,
// and a stored value must not lead the browser outside it.
BOOL PathStaysOnDrive(const char *psz)
{
    if (!isalpha((unsigned char)psz[0]) || psz[1] != ':')
        return FALSE;
    if (psz[2] != 0 && psz[2] != '\\')
        return FALSE;
    const char *pPart = psz + 2;
    while (*pPart != 0) {
        while (*pPart == '\\')
            pPart++;
        const char *pEnd = pPart;
        while (*pEnd != 0 && *pEnd != '\\')
            pEnd++;
        size_t n = (size_t)(pEnd - pPart);
        if ((n == 1 && pPart[0] == '.') || (n == 2 && pPart[0] == '.' && pPart[1] == '.'))
            return FALSE;
        pPart = pEnd;
    }
    return TRUE;
}

// TRUE when the path names a folder that the browser may enter: it stays on
// its drive and is an existing folder, not a file.
BOOL CanEnter(const std::string &path)
{
    if (path.size() >= MAX_PATH || !PathStaysOnDrive(path.c_str()))
        return FALSE;
    std::string probe = path;
    if (probe.size() == 2)
        probe += '\\';
    DWORD dw = GetFileAttributesA(probe.c_str());
    return dw != INVALID_FILE_ATTRIBUTES && (dw & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The path without one trailing backslash; double-byte characters are
// stepped over whole, so a trail byte of 0x5C is not taken for one.
std::string StripTrailingBackslash(const std::string &path)
{
    size_t i = 0, iLast = std::string::npos;
    while (i < path.size()) {
        if (IsDBCSLeadByte((BYTE)path[i]) && i + 1 < path.size()) {
            i += 2;
            continue;
        }
        if (path[i] == '\\' && i + 1 == path.size())
            iLast = i;
        i++;
    }
    return iLast == std::string::npos ? path : path.substr(0, iLast);
}

std::string LowerCase(const std::string &path)
{
    std::vector<CHAR> buf(path.begin(), path.end());
    buf.push_back(0);
    CharLowerA(buf.data());
    return buf.data();
}

WORD RowBitmap(HWND hList, int i)
{
    return HIWORD((DWORD)SendMessageW(hList, LB_GETITEMDATA, (WPARAM)i, 0));
}

std::string WindowTextA(HWND hwnd)
{
    WCHAR sz[MAX_PATH + 1] = {0};
    GetWindowTextW(hwnd, sz, MAX_PATH + 1);
    return Ansi(sz);
}

} // namespace

BOOL ZVJoinPathRows(const char *const *apszRows, int iLast, LPSTR pszOut, size_t cchOut)
{
    std::string s;
    for (int i = 0; i <= iLast; i++) {
        s += apszRows[i];
        if (s.empty() || s.back() != '\\')
            s += '\\';
    }
    if (s.size() > 3 || (s.size() == 3 && s[1] != ':'))
        s.pop_back(); // a bare drive keeps its backslash: "c:\"
    if (s.size() + 1 > cchOut)
        return FALSE; // a cut path would name another folder
    memcpy(pszOut, s.data(), s.size() + 1);
    return TRUE;
}

// ---- The spool folder --------------------------------------------------------

// The record's spool folder text, or the stored value, or the system
// temporary folder. A stored value that is not a drive-letter path staying
// on its drive, or that names no folder, is not taken.
static void InitTempPath(HWND /*hDlg*/, PUIDATA p)
{
    if (p->szSpoolDir[0] != 0)
        return;
    CHAR szKey[sizeof SPOOL_KEY_BASE + MI_NAME_SIZE] = SPOOL_KEY_BASE;
    size_t cchBase = strlen(szKey);
    memcpy(szKey + cchBase, p->pModelInfo + MI_NAME, MI_NAME_SIZE);
    szKey[cchBase + MI_NAME_SIZE] = 0;
    HKEY hKey = NULL;
    CHAR szValue[TEMPPATH_CBMAX + 1] = {0};
    DWORD dwType = 0, cb = TEMPPATH_CBMAX;
    BOOL bFound = FALSE;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, szKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
        // The despooler takes only a string value; so does the dialog.
        bFound = RegQueryValueExA(hKey, SPOOL_VALUE, NULL, &dwType, (LPBYTE)szValue, &cb) ==
                     ERROR_SUCCESS &&
                 dwType == REG_SZ && cb >= 2;
        RegCloseKey(hKey);
    }
    szValue[std::min<DWORD>(cb, TEMPPATH_CBMAX)] = 0;
    if (bFound && !CanEnter(StripTrailingBackslash(szValue)))
        bFound = FALSE;
    if (!bFound) {
        DWORD cch = GetTempPathA(sizeof szValue, szValue);
        if (cch == 0 || cch >= sizeof szValue)
            szValue[0] = 0;
    }
    // At most the field less its terminator; a longer value is cut.
    size_t cch = strnlen(szValue, sizeof p->szSpoolDir - 1);
    memcpy(p->szSpoolDir, szValue, cch);
    p->szSpoolDir[cch] = 0;
}

static void InitPathText(HWND hDlg, PUIDATA p)
{
    HWND hList = GetDlgItem(hDlg, IDC_SD_FOLDERS);
    int iSel = (int)SendMessageW(hList, LB_GETCURSEL, 0, 0);
    if (iSel < 0)
        return;
    std::vector<std::string> rows;
    for (int i = 0; i <= iSel; i++) {
        WORD wBmp = RowBitmap(hList, i);
        if (i == iSel || wBmp == BMP_FOLDER_OPEN || wBmp == BMP_FOLDER_CUR)
            rows.push_back(ListText(hList, i));
    }
    std::vector<const char *> ap;
    for (const std::string &r : rows)
        ap.push_back(r.c_str());
    CHAR szPath[MAX_PATH];
    if (!ZVJoinPathRows(ap.data(), (int)ap.size() - 1, szPath, sizeof szPath))
        return; // too long for the record: the text stays as it was
    SetDlgItemTextW(hDlg, IDC_SD_PATH, Wide(szPath).c_str());
    strcpy(p->szSpoolDir, szPath);
}

static void DirectoryListInitialize(HWND hList, HWND hAux, const char *pszPath)
{
    std::string path = StripTrailingBackslash(pszPath);
    SendMessageW(hList, WM_SETREDRAW, FALSE, 0);
    SendMessageW(hList, LB_RESETCONTENT, 0, 0);
    SendMessageW(hAux, LB_RESETCONTENT, 0, 0);
    std::string lower = LowerCase(path);
    SetWindowTextW(hList, Wide(lower.c_str()).c_str());

    // The path's parts: the first keeps its backslash.
    std::vector<std::string> parts;
    size_t iSep = lower.find('\\');
    if (iSep == std::string::npos) {
        parts.push_back(lower + "\\");
    } else {
        parts.push_back(lower.substr(0, iSep + 1));
        size_t i = iSep + 1;
        while (i < lower.size()) {
            size_t j = lower.find('\\', i);
            if (j == std::string::npos)
                j = lower.size();
            if (j > i)
                parts.push_back(lower.substr(i, j - i));
            i = j + 1;
        }
    }
    int iCurrent = (int)parts.size() - 1;
    for (int i = 0; i <= iCurrent; i++)
        AddRow(hList, parts[(size_t)i],
               MAKELONG((WORD)i, i == iCurrent ? BMP_FOLDER_CUR : BMP_FOLDER_OPEN));

    // Subfolders, as a folder listing gives them ("[name]"), in name order.
    std::string pattern = path + (path.back() == '\\' ? "*.*" : "\\*.*");
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA(pattern.c_str(), &fd);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                strcmp(fd.cFileName, ".") != 0 && strcmp(fd.cFileName, "..") != 0)
                names.push_back(fd.cFileName);
        } while (FindNextFileA(hFind, &fd));
        FindClose(hFind);
    }
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        return LowerCase(a) < LowerCase(b);
    });
    for (const std::string &n : names)
        AddRow(hAux, "[" + n + "]", 0);
    int cAux = (int)SendMessageW(hAux, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < cAux; i++) {
        std::string t = ListText(hAux, i);
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']')
            t = t.substr(1, t.size() - 2);
        AddRow(hList, t, MAKELONG((WORD)(iCurrent + 1), BMP_FOLDER));
    }

    SendMessageW(hList, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hList, NULL, TRUE);
    if (iCurrent > 0)
        SendMessageW(hList, LB_SETTOPINDEX, (WPARAM)(iCurrent - 1), 0);
    SendMessageW(hList, LB_SETCURSEL, (WPARAM)iCurrent, 0);
}

static void InitDrirectoryList(HWND hDlg, PUIDATA p)
{
    DirectoryListInitialize(GetDlgItem(hDlg, IDC_SD_FOLDERS), GetDlgItem(hDlg, IDC_SD_AUX),
                            p->szSpoolDir);
}

// The drives in the auxiliary list as a drive listing gives them ("[-c-]"),
// then every fixed one in the drive list as "c:  ".
static void DriveListInitialize(HWND hDrives, HWND hAux, HWND /*hDlg*/, int iDrive)
{
    SendMessageW(hAux, LB_RESETCONTENT, 0, 0);
    SendMessageW(hDrives, CB_RESETCONTENT, 0, 0);
    for (char c = 'a'; c <= 'z'; c++) {
        char szRoot[4] = {c, ':', '\\', 0};
        UINT uType = GetDriveTypeA(szRoot);
        if (uType == DRIVE_NO_ROOT_DIR || uType == DRIVE_UNKNOWN)
            continue;
        char szEntry[8];
        snprintf(szEntry, sizeof szEntry, "[-%c-]", c);
        AddRow(hAux, szEntry, (LPARAM)uType);
    }
    int cAux = (int)SendMessageW(hAux, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < cAux; i++) {
        std::string t = ListText(hAux, i);
        if (t.size() != 5)
            continue;
        int iNumber = t[2] - 'a';
        UINT uType = (UINT)SendMessageW(hAux, LB_GETITEMDATA, (WPARAM)i, 0);
        if (uType != DRIVE_FIXED)
            continue;
        char szItem[8];
        snprintf(szItem, sizeof szItem, "%c:  ", t[2]);
        std::u16string w = Wide(szItem);
        LRESULT k = SendMessageW(hDrives, CB_ADDSTRING, 0, (LPARAM)w.c_str());
        if (k < 0)
            continue;
        SendMessageW(hDrives, CB_SETITEMDATA, (WPARAM)k, (LPARAM)((uType << 16) | (UINT)iNumber));
        if (iNumber == iDrive)
            SendMessageW(hDrives, CB_SETCURSEL, (WPARAM)k, 0);
    }
}

static void InitDriveListCombo(HWND hDlg, PUIDATA p)
{
    int iDrive = -1;
    std::string folder = StripTrailingBackslash(p->szSpoolDir);
    if (CanEnter(folder))
        iDrive = tolower((unsigned char)folder[0]) - 'a';
    DriveListInitialize(GetDlgItem(hDlg, IDC_SD_DRIVES), GetDlgItem(hDlg, IDC_SD_AUX), hDlg,
                        iDrive);
    for (int i = 0; i < 5; i++)
        s_sd.ahDrive[i] = LoadBitmapW(p->hUIResource, MAKEINTRESOURCEW(BMP_DRIVE_FIRST + i));
    for (int i = 0; i < 3; i++)
        s_sd.ahFolder[i] = LoadBitmapW(p->hUIResource, MAKEINTRESOURCEW(BMP_FOLDER + i));
}

static void OnDriveListCombo(HWND hDlg, PUIDATA p)
{
    HWND hDrives = GetDlgItem(hDlg, IDC_SD_DRIVES);
    LRESULT i = SendMessageW(hDrives, CB_GETCURSEL, 0, 0);
    if (i < 0)
        return;
    DWORD dwData = (DWORD)SendMessageW(hDrives, CB_GETITEMDATA, (WPARAM)i, 0);
    char szRoot[4] = {(char)('a' + LOWORD(dwData)), ':', '\\', 0};
    if (!CanEnter(szRoot))
        return; // the lists stay as they were
    DirectoryListInitialize(GetDlgItem(hDlg, IDC_SD_FOLDERS), GetDlgItem(hDlg, IDC_SD_AUX), szRoot);
    SendDlgItemMessageW(hDlg, IDC_SD_FOLDERS, LB_SETTOPINDEX, 0, 0);
    InitPathText(hDlg, p);
}

static void OnDirectoryList(HWND hDlg, PUIDATA p, WPARAM wParam)
{
    HWND hList = GetDlgItem(hDlg, IDC_SD_FOLDERS);
    if (HIWORD(wParam) == LBN_SELCHANGE) {
        InitPathText(hDlg, p);
        return;
    }
    if (HIWORD(wParam) != LBN_DBLCLK)
        return;
    int iSel = (int)SendMessageW(hList, LB_GETCURSEL, 0, 0);
    if (iSel < 0)
        return;
    WORD wBmp = RowBitmap(hList, iSel);
    if (wBmp == BMP_FOLDER_CUR)
        return;
    std::string path;
    if (wBmp == BMP_FOLDER_OPEN && iSel > 0) {
        std::vector<std::string> rows;
        for (int i = 0; i <= iSel; i++)
            rows.push_back(ListText(hList, i));
        std::vector<const char *> ap;
        for (const std::string &r : rows)
            ap.push_back(r.c_str());
        CHAR sz[MAX_PATH];
        if (!ZVJoinPathRows(ap.data(), iSel, sz, sizeof sz))
            return;
        path = sz;
    } else if (iSel == 0) {
        path = ListText(hList, 0);
    } else {
        // A subfolder's name is relative to the folder being shown.
        std::string current = WindowTextA(hList);
        path = current + (current.back() == '\\' ? "" : "\\") + ListText(hList, iSel);
    }
    std::string folder = StripTrailingBackslash(path);
    if (!CanEnter(folder))
        return;
    DirectoryListInitialize(hList, GetDlgItem(hDlg, IDC_SD_AUX), folder.c_str());
    InitPathText(hDlg, p);
}

// ---- Drawing -------------------------------------------------------------------

static void ZV_TransparentBlt(HDC hdc, int x, int y, HBITMAP hbm, COLORREF crKey)
{
    BITMAP bm;
    if (hbm == NULL || GetObjectW(hbm, sizeof bm, &bm) == 0)
        return;
    HDC hdcSrc = CreateCompatibleDC(hdc);
    if (hdcSrc == NULL)
        return;
    HGDIOBJ hOld = SelectObject(hdcSrc, hbm);
    COLORREF crBack = GetBkColor(hdc);
    // The key colour's pixels take the target's background; the rest is copied.
    for (int j = 0; j < bm.bmHeight; j++)
        for (int i = 0; i < bm.bmWidth; i++) {
            COLORREF cr = GetPixel(hdcSrc, i, j);
            SetPixel(hdc, x + i, y + j, cr == crKey ? crBack : cr);
        }
    SelectObject(hdcSrc, hOld);
    DeleteDC(hdcSrc);
}

static void DriveDirDrawItem(const DRAWITEMSTRUCT *pdis, BOOL bDrive, const HBITMAP *ahBitmaps)
{
    if ((int)pdis->itemID < 0)
        return;
    HDC hdc = pdis->hDC;
    RECT rc = pdis->rcItem;
    if (pdis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        BOOL bSel = (pdis->itemState & ODS_SELECTED) != 0;
        SetBkColor(hdc, GetSysColor(bSel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetTextColor(hdc, GetSysColor(bSel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        HBITMAP hbm;
        int xBitmap = rc.left;
        if (bDrive) {
            UINT uType = HIWORD((DWORD)pdis->itemData);
            int k = uType == DRIVE_REMOVABLE ? 0
                    : uType == DRIVE_CDROM   ? 3
                    : uType == DRIVE_RAMDISK ? 4
                                             : 1;
            hbm = ahBitmaps[k];
        } else {
            WORD wBmp = HIWORD((DWORD)pdis->itemData);
            hbm = wBmp >= BMP_FOLDER && wBmp <= BMP_FOLDER_CUR ? ahBitmaps[5 + wBmp - BMP_FOLDER]
                                                               : NULL;
            xBitmap += LOWORD((DWORD)pdis->itemData) * 4 + 4;
        }
        BITMAP bm = {};
        if (hbm == NULL || GetObjectW(hbm, sizeof bm, &bm) == 0)
            bm.bmWidth = bm.bmHeight = 0;
        WCHAR szText[MAX_PATH + 1] = {0};
        UINT uGetText = bDrive ? CB_GETLBTEXT : LB_GETTEXT;
        SendMessageW(pdis->hwndItem, uGetText, pdis->itemID, (LPARAM)szText);
        size_t cch = 0;
        while (szText[cch] != 0)
            cch++;
        SIZE size = {};
        GetTextExtentPoint32W(hdc, szText, (int)cch, &size);
        int xText = xBitmap + bm.bmWidth + 4;
        int yText = rc.top + ((rc.bottom - rc.top) - size.cy) / 2;
        ExtTextOutW(hdc, xText, yText, ETO_OPAQUE, &rc, szText, (UINT)cch, NULL);
        if (hbm != NULL)
            ZV_TransparentBlt(hdc, xBitmap, rc.top + ((rc.bottom - rc.top) - bm.bmHeight) / 2, hbm,
                              KEY_COLOUR);
    }
    if ((pdis->itemAction & ODA_FOCUS) || (pdis->itemState & ODS_FOCUS))
        DrawFocusRect(hdc, &rc);
}

// ---- PC settings -------------------------------------------------------------

static void DestroyItem(HWND hDlg, int id)
{
    HWND h = GetDlgItem(hDlg, id);
    if (h != NULL)
        DestroyWindow(h);
}

static void DisplayPCSetCtrl(HWND hDlg, PUIDATA p)
{
    BYTE b81 = MIByte(p->pModelInfo, MI_CAPS81);
    if ((b81 & MI81_HEADER) == 0) {
        DestroyItem(hDlg, IDC_SD_HDRPRINTER);
        DestroyItem(hDlg, IDC_SD_HDRON);
        DestroyItem(hDlg, IDC_SD_HDRSTD);
    }
    if ((b81 & MI81_RESERVE) == 0)
        DestroyItem(hDlg, IDC_SD_NORESERVE);
    static const int aIds[] = {IDC_SD_PCGROUP, IDC_SD_HDRPRINTER, IDC_SD_HDRON, IDC_SD_HDRSTD,
                               IDC_SD_NORESERVE};
    if (p->wSheetKind == UISHEET_DEVICE || p->wSheetKind == UISHEET_DEVICE_NOCHG) {
        for (int id : aIds) {
            ZVShowDlgItem(hDlg, id, TRUE);
            ZVEnableDlgItem(hDlg, id, p->wSheetKind == UISHEET_DEVICE);
        }
        return;
    }
    for (int id : aIds)
        ZVShowDlgItem(hDlg, id, FALSE);
    ZVEnableDlgItem(hDlg, IDC_SD_DRIVES, FALSE);
    ZVEnableDlgItem(hDlg, IDC_SD_FOLDERS, FALSE);
}

static void InitDocumentSetting(HWND hDlg, PUIDATA p)
{
    DWORD dw = p->pDevProp->dwPrinterSettings;
    CheckDlgButton(hDlg, IDC_SD_HDRPRINTER,
                   (dw & DPS_HEADER_PRINTER) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_SD_HDRON, (dw & DPS_HEADER_ON) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_SD_NORESERVE, (dw & DPS_NO_RESERVE) ? BST_CHECKED : BST_UNCHECKED);
    if (p->wSheetKind != UISHEET_DEVICE)
        return; // shown disabled, or hidden
    ZVEnableDlgItem(hDlg, IDC_SD_HDRON, (dw & DPS_HEADER_PRINTER) != 0);
    ZVEnableDlgItem(hDlg, IDC_SD_HDRSTD,
                    (dw & (DPS_HEADER_PRINTER | DPS_HEADER_ON)) ==
                        (DPS_HEADER_PRINTER | DPS_HEADER_ON));
}

static void ToggleSetting(HWND hDlg, PUIDATA p, int id, DWORD dwBit)
{
    if (IsDlgButtonChecked(hDlg, id) == BST_CHECKED)
        p->pDevProp->dwPrinterSettings |= dwBit;
    else
        p->pDevProp->dwPrinterSettings &= ~dwBit;
    InitDocumentSetting(hDlg, p);
}

static void OnNotAllowHeaderCheck(HWND hDlg, PUIDATA p)
{
    ToggleSetting(hDlg, p, IDC_SD_HDRPRINTER, DPS_HEADER_PRINTER);
}

static void OnPrintHeaderCheck(HWND hDlg, PUIDATA p)
{
    ToggleSetting(hDlg, p, IDC_SD_HDRON, DPS_HEADER_ON);
}

static void OnDisableReserveJobCheck(HWND hDlg, PUIDATA p)
{
    ToggleSetting(hDlg, p, IDC_SD_NORESERVE, DPS_NO_RESERVE);
}

// The header dialog edits the device settings' header items in place; unless
// it ends with OK they are put back.
static void OnHeaderStdSettingBtn(HWND hDlg, PUIDATA p)
{
    DWORD dwBefore = p->pDevProp->dwHeaderItems;
    if (DialogBoxParamW(p->hUIResource, MAKEINTRESOURCEW(ZVDialogId(p, IDD_HEADER)), hDlg,
                        fnHeaderDlg, (LPARAM)p) != 1)
        p->pDevProp->dwHeaderItems = dwBefore;
}

static void DeleteBitmaps(void)
{
    for (HBITMAP &h : s_sd.ahDrive)
        if (h != NULL) {
            DeleteObject(h);
            h = NULL;
        }
    for (HBITMAP &h : s_sd.ahFolder)
        if (h != NULL) {
            DeleteObject(h);
            h = NULL;
        }
}

static void OnPushOKBtn(HWND hDlg, PUIDATA p)
{
    DeleteBitmaps();
    vHelpDone(hDlg, p);
    EndDialog(hDlg, 1);
}

// Cancel puts the PC settings back and the spool folder text as it was when
// the dialog opened, so an earlier confirmed choice is not lost; a dialog
// opened without one leaves the text empty, so nothing is written.
static void OnPushCancelBtn(HWND hDlg, PUIDATA p)
{
    DeleteBitmaps();
    p->pDevProp->dwPrinterSettings = s_sd.dwSavedSettings;
    p->pDevProp->dwHeaderItems = s_sd.dwSavedHeaderItems;
    memcpy(p->szSpoolDir, s_sd.szSavedText, MAX_PATH);
    vHelpDone(hDlg, p);
    EndDialog(hDlg, 1);
}

static void OnInit(HWND hDlg, PUIDATA p)
{
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)p);
    SetWindowLongPtrW(hDlg, GWL_EXSTYLE, GetWindowLongPtrW(hDlg, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
    s_sd.dwSavedSettings = p->pDevProp->dwPrinterSettings;
    s_sd.dwSavedHeaderItems = p->pDevProp->dwHeaderItems;
    memcpy(s_sd.szSavedText, p->szSpoolDir, MAX_PATH);
    InitTempPath(hDlg, p);
    InitDriveListCombo(hDlg, p);
    InitDrirectoryList(hDlg, p);
    InitPathText(hDlg, p);
    DisplayPCSetCtrl(hDlg, p);
    InitDocumentSetting(hDlg, p);
    vHelpInit();
    DoCreateDialogTooltip(hDlg, TTKIND_SPOOLDIR);
    ZVDlgSetCenter(hDlg);
}

static void OnMeasureItem(HWND hDlg, MEASUREITEMSTRUCT *pmis)
{
    if (pmis == NULL || pmis->CtlID != IDC_SD_DRIVES)
        return;
    HWND hCombo = GetDlgItem(hDlg, IDC_SD_DRIVES);
    HFONT hFont = hCombo ? (HFONT)SendMessageW(hCombo, WM_GETFONT, 0, 0) : NULL;
    if (hFont == NULL)
        hFont = (HFONT)GetStockObject(SYSTEM_FONT);
    HDC hdc = GetDC(hDlg);
    if (hdc == NULL)
        return;
    HGDIOBJ hOld = SelectObject(hdc, hFont);
    TEXTMETRICW tm;
    if (GetTextMetricsW(hdc, &tm))
        pmis->itemHeight = (UINT)tm.tmHeight;
    SelectObject(hdc, hOld);
    ReleaseDC(hDlg, hdc);
}

INT_PTR fnSpoolDirDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG) {
        PUIDATA p = ZVDlgStartRecord(hDlg, lParam, DLGREC_DEVPROP | DLGREC_MODEL, 1);
        if (p != NULL)
            OnInit(hDlg, p);
        return TRUE;
    }
    PUIDATA p = ZVDlgRecord(hDlg);
    if (uMsg == WM_MEASUREITEM) {
        OnMeasureItem(hDlg, (MEASUREITEMSTRUCT *)lParam);
        return TRUE;
    }
    if (p == NULL)
        return FALSE;
    switch (uMsg) {
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT *pdis = (const DRAWITEMSTRUCT *)lParam;
        if (pdis == NULL)
            return FALSE;
        HBITMAP ah[8];
        memcpy(ah, s_sd.ahDrive, sizeof s_sd.ahDrive);
        memcpy(ah + 5, s_sd.ahFolder, sizeof s_sd.ahFolder);
        DriveDirDrawItem(pdis, pdis->CtlID == IDC_SD_DRIVES, ah);
        if (pdis->CtlID == IDC_SD_FOLDERS)
            InitPathText(hDlg, p);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_SD_DRIVES:
            if (HIWORD(wParam) == CBN_SELCHANGE)
                OnDriveListCombo(hDlg, p);
            break;
        case IDC_SD_FOLDERS: OnDirectoryList(hDlg, p, wParam); break;
        case IDC_SD_HDRPRINTER: OnNotAllowHeaderCheck(hDlg, p); break;
        case IDC_SD_HDRON: OnPrintHeaderCheck(hDlg, p); break;
        case IDC_SD_HDRSTD: OnHeaderStdSettingBtn(hDlg, p); break;
        case IDC_SD_NORESERVE: OnDisableReserveJobCheck(hDlg, p); break;
        case IDC_SD_HELP: vShowHelp(hDlg, p, HELP_CONTEXT, HELP_SPOOLDIR); break;
        case IDOK: OnPushOKBtn(hDlg, p); break;
        case IDCANCEL: OnPushCancelBtn(hDlg, p); break;
        default: break;
        }
        return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU: return ZVDlgHelpRequest(uMsg, wParam, lParam, p, HELPTBL_SPOOLDIR);
    case WM_DESTROY:
        SetTTInstanceIndex(TTKIND_SPOOLDIR); // the tool tips' hook goes with the dialog
        return FALSE;
    default: break;
    }
    return FALSE;
}
