// The job's files: unique "DSP" names in the job's folder, creation with or
// without the signature, reading past the signature, mappings and deletion.
#include <cstring>

#include "despool.h"

static const BYTE s_abSignature[ZV_SIGNATURE_SIZE + 1] = ZV_FILE_SIGNATURE;

LPCSTR DsplFileName(LPCSTR pszPath)
{
    LPCSTR psz = strrchr(pszPath, '\\');
    return psz ? psz + 1 : pszPath;
}

// Folder, backslash and a file name; FALSE when the name is empty or the
// path would not fit MAX_PATH.
BOOL DsplJobPath(PDESPOOLJOB pJob, LPCSTR pszName, LPSTR pszPath)
{
    size_t cchFolder = strlen(pJob->szTempFolder);
    size_t cchName = strlen(pszName);
    if (cchName == 0 || cchFolder + 1 + cchName >= MAX_PATH)
        return FALSE;
    memcpy(pszPath, pJob->szTempFolder, cchFolder);
    pszPath[cchFolder] = '\\';
    memcpy(pszPath + cchFolder + 1, pszName, cchName + 1);
    return TRUE;
}

void DsplCloseFile(HANDLE *phFile)
{
    if (*phFile != NULL && *phFile != INVALID_HANDLE_VALUE)
        CloseHandle(*phFile);
    *phFile = NULL;
}

// A new unique name "DSPxxxx.tmp" in the job's folder (the file is created
// empty). A folder that ends in a colon gets its backslash for the call.
BOOL MyGetTempFileName(PDESPOOLJOB pJob, LPSTR pszPath)
{
    CHAR szFolder[MAX_PATH + 1];
    size_t cch = strlen(pJob->szTempFolder);
    if (cch == 0 || cch + 2 > sizeof szFolder)
        return FALSE;
    memcpy(szFolder, pJob->szTempFolder, cch + 1);
    if (szFolder[cch - 1] == ':')
        strcpy(szFolder + cch, "\\");
    return GetTempFileNameA(szFolder, "DSP", 0, pszPath) != 0;
}

// Creates a job file (create always, no sharing, temporary attribute) and
// writes the signature when asked. Message 504 and INVALID_HANDLE_VALUE on
// failure; pszPath (MAX_PATH) receives the full path.
HANDLE MyCreateTempFile(PDESPOOLJOB pJob, DWORD dwAccess, BOOL bSignature, LPSTR pszPath)
{
    pszPath[0] = 0;
    if (!MyGetTempFileName(pJob, pszPath)) {
        DsplMessage(pJob, DSPMSG_TEMPFILE);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE hFile =
        CreateFileA(pszPath, dwAccess, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, NULL);
    if (hFile == INVALID_HANDLE_VALUE) {
        DeleteFileA(pszPath);
        pszPath[0] = 0;
        DsplMessage(pJob, DSPMSG_TEMPFILE);
        return INVALID_HANDLE_VALUE;
    }
    if (bSignature) {
        DWORD cbWritten = 0;
        if (!WriteFile(hFile, s_abSignature, ZV_SIGNATURE_SIZE, &cbWritten, NULL) ||
            cbWritten != ZV_SIGNATURE_SIZE) {
            CloseHandle(hFile);
            DeleteFileA(pszPath);
            pszPath[0] = 0;
            DsplMessage(pJob, DSPMSG_TEMPFILE);
            return INVALID_HANDLE_VALUE;
        }
    }
    return hFile;
}

// Opens a job file by name (no folder) for reading and steps over its
// signature. INVALID_HANDLE_VALUE when it cannot be opened or is too short.
HANDLE MyOpenFile(PDESPOOLJOB pJob, LPCSTR pszName)
{
    CHAR szPath[MAX_PATH];
    if (!DsplJobPath(pJob, pszName, szPath))
        return INVALID_HANDLE_VALUE;
    HANDLE hFile = CreateFileA(szPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return INVALID_HANDLE_VALUE;
    BYTE abHead[ZV_SIGNATURE_SIZE];
    DWORD cbRead = 0;
    if (!ReadFile(hFile, abHead, sizeof abHead, &cbRead, NULL) || cbRead != sizeof abHead) {
        CloseHandle(hFile);
        return INVALID_HANDLE_VALUE;
    }
    return hFile;
}

// Deletes a job file; with keep-files on nothing is deleted and the answer is TRUE.
BOOL MyDeleteFile(PDESPOOLJOB pJob, LPCSTR pszPath)
{
    if (DsplHasFlag(pJob, DSPL_KEEPFILES))
        return TRUE;
    if (pszPath == NULL || *pszPath == 0)
        return TRUE;
    return DeleteFileA(pszPath);
}

// Maps the first cbFile bytes of a file; refused (NULL) for 16 bytes or
// less, since the content starts after the signature.
PBYTE MyCreateFileMapping(HANDLE hFile, DWORD cbFile, BOOL bWrite, HANDLE *phMapping)
{
    *phMapping = NULL;
    if (cbFile <= ZV_SIGNATURE_SIZE)
        return NULL;
    HANDLE hMapping =
        CreateFileMappingA(hFile, NULL, bWrite ? PAGE_READWRITE : PAGE_READONLY, 0, cbFile, NULL);
    if (hMapping == NULL)
        return NULL;
    PBYTE pb =
        (PBYTE)MapViewOfFile(hMapping, bWrite ? FILE_MAP_WRITE : FILE_MAP_READ, 0, 0, cbFile);
    if (pb == NULL) {
        CloseHandle(hMapping);
        return NULL;
    }
    *phMapping = hMapping;
    return pb;
}

void MyCloseFileMapping(PBYTE pbView, HANDLE hMapping)
{
    if (pbView)
        UnmapViewOfFile(pbView);
    if (hMapping)
        CloseHandle(hMapping);
}
