// Temporary files of the watermark module: text bitmaps ("WAT....WBF") and
// thumbnails ("SWB....SWB") in the user's temporary folder.
#include <cstring>

#include "win/files.h"
#include "win/strings.h"
#include "wm.h"

// The system's unique names have four hex digits: after that many tries
// every name of the prefix is taken.
#define WM_TEMP_TRIES 0x10000

static BOOL TempFolder(LPSTR pszFolder)
{
    DWORD cch = GetTempPathA(MAX_PATH, pszFolder);
    if (cch == 0 || cch >= MAX_PATH - 1)
        return FALSE;
    if (pszFolder[cch - 1] != '\\') {
        pszFolder[cch] = '\\';
        pszFolder[cch + 1] = 0;
    }
    return TRUE;
}

BOOL CreateTempFile(LPSTR pszOut, LPCSTR pszPrefix, LPCSTR pszExt)
{
    CHAR szFolder[MAX_PATH + 1];
    if (pszOut == NULL || !TempFolder(szFolder))
        return FALSE;
    for (int iTry = 0; iTry < WM_TEMP_TRIES; iTry++) {
        CHAR szTmp[MAX_PATH];
        if (GetTempFileNameA(szFolder, pszPrefix, 0, szTmp) == 0)
            return FALSE;
        // The wanted name: the same base name with the extension.
        CHAR szWanted[MAX_PATH];
        strcpy(szWanted, szTmp);
        CHAR *pDot = strrchr(szWanted, '.');
        CHAR *pSlash = strrchr(szWanted, '\\');
        if (pDot != NULL && (pSlash == NULL || pDot > pSlash))
            *pDot = 0;
        if (pszExt != NULL && *pszExt != 0) {
            if (strlen(szWanted) + strlen(pszExt) + 2 > MAX_PATH) {
                DeleteFileA(szTmp);
                return FALSE;
            }
            if (*pszExt != '.')
                strcat(szWanted, ".");
            strcat(szWanted, pszExt);
        }
        // CREATE_NEW fails on a name that exists, so two marks never share a file.
        HANDLE h = CreateFileA(szWanted, GENERIC_READ | GENERIC_WRITE, 0, NULL, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, NULL);
        DeleteFileA(szTmp);
        if (h == INVALID_HANDLE_VALUE) {
            if (GetFileAttributesA(szWanted) != INVALID_FILE_ATTRIBUTES)
                continue;
            return FALSE;
        }
        CloseHandle(h);
        strcpy(pszOut, szWanted);
        return TRUE;
    }
    return FALSE;
}

BOOL WMFileOpens(LPCSTR pszPath)
{
    if (pszPath == NULL || *pszPath == 0)
        return FALSE;
    HANDLE h = CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    CloseHandle(h);
    return TRUE;
}

BOOL WMDeleteOwnFile(LPCSTR pszPath)
{
    CHAR szFolder[MAX_PATH + 1];
    if (pszPath == NULL || *pszPath == 0 || !TempFolder(szFolder))
        return FALSE;
    size_t cchFolder = strlen(szFolder);
    if (strlen(pszPath) <= cchFolder)
        return FALSE;
    CHAR szHead[MAX_PATH + 1];
    memcpy(szHead, pszPath, cchFolder);
    szHead[cchFolder] = 0;
    LPCSTR pszName = pszPath + cchFolder;
    if (lstrcmpiA(szHead, szFolder) != 0 || strchr(pszName, '\\') != NULL ||
        strchr(pszName, '/') != NULL || strstr(pszName, "..") != NULL)
        return FALSE;
    CHAR szPrefix[4];
    WMCopyField(szPrefix, sizeof szPrefix, pszName);
    if (lstrcmpiA(szPrefix, "WAT") != 0 && lstrcmpiA(szPrefix, "SWB") != 0)
        return FALSE;
    if (GetFileAttributesA(pszPath) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    return DeleteFileA(pszPath);
}
