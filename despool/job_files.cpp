// The job's files: unique "DSP" names in the job's folder, creation with or
// without the signature, reading past the signature, mappings and deletion.
//
// The folder is shared with other jobs, which are given the names this job
// has freed. So the job keeps a list of the files it made and has not
// deleted, each with the identity (volume and file index) it had when made:
// a file is deleted once, and only while its name still reaches that file.
#include <cstring>

#include "despool.h"

static const BYTE s_abSignature[ZV_SIGNATURE_SIZE + 1] = ZV_FILE_SIGNATURE;

struct DSPOWNEDFILE
{
    CHAR szPath[MAX_PATH];
    DWORD dwVolume;
    DWORD dwIndexHigh;
    DWORD dwIndexLow;
};

struct DSPFILELIST
{
    CRITICAL_SECTION cs; // the spooler's thread and the replay thread both delete
    DSPOWNEDFILE *pa;
    DWORD c;
    DWORD cMax;
    DWORD dwNextUnique; // the next number tried for a job file's name
};

static BOOL SamePath(LPCSTR psz1, LPCSTR psz2)
{
    for (;; psz1++, psz2++) {
        CHAR c1 = (*psz1 >= 'a' && *psz1 <= 'z') ? (CHAR)(*psz1 - 32) : *psz1;
        CHAR c2 = (*psz2 >= 'a' && *psz2 <= 'z') ? (CHAR)(*psz2 - 32) : *psz2;
        if (c1 != c2)
            return FALSE;
        if (c1 == 0)
            return TRUE;
    }
}

static BOOL IdentityOf(HANDLE hFile, DSPOWNEDFILE *pId)
{
    BY_HANDLE_FILE_INFORMATION bhfi;
    if (!GetFileInformationByHandle(hFile, &bhfi))
        return FALSE;
    pId->dwVolume = bhfi.dwVolumeSerialNumber;
    pId->dwIndexHigh = bhfi.nFileIndexHigh;
    pId->dwIndexLow = bhfi.nFileIndexLow;
    return TRUE;
}

// Opens the file a name reaches now, without access to its data and sharing
// everything, and reads its identity. INVALID_HANDLE_VALUE when there is none.
static HANDLE OpenIdentity(LPCSTR pszPath, DSPOWNEDFILE *pId)
{
    HANDLE hFile = CreateFileA(pszPath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile != INVALID_HANDLE_VALUE && !IdentityOf(hFile, pId)) {
        CloseHandle(hFile);
        return INVALID_HANDLE_VALUE;
    }
    return hFile;
}

static LONG FindOwned(DSPFILELIST *pList, LPCSTR pszPath)
{
    for (DWORD i = 0; i < pList->c; i++)
        if (SamePath(pList->pa[i].szPath, pszPath))
            return (LONG)i;
    return -1;
}

// Adds a file to the list (a name given anew replaces its old entry).
static BOOL AddOwned(DSPFILELIST *pList, const DSPOWNEDFILE *pFile)
{
    EnterCriticalSection(&pList->cs);
    LONG i = FindOwned(pList, pFile->szPath);
    BOOL bOk = TRUE;
    if (i < 0 && pList->c == pList->cMax) {
        DWORD cMax = pList->cMax ? 2 * pList->cMax : 16;
        SIZE_T cb = (SIZE_T)cMax * sizeof(DSPOWNEDFILE);
        HGLOBAL h = pList->pa ? GlobalReAlloc(pList->pa, cb, GMEM_MOVEABLE) : GlobalAlloc(GPTR, cb);
        if (h == NULL) {
            bOk = FALSE;
        } else {
            pList->pa = (DSPOWNEDFILE *)h;
            pList->cMax = cMax;
        }
    }
    if (bOk)
        pList->pa[i < 0 ? pList->c++ : (DWORD)i] = *pFile;
    LeaveCriticalSection(&pList->cs);
    return bOk;
}

// Takes a file off the list; FALSE when the job does not own it (any more).
static BOOL TakeOwned(DSPFILELIST *pList, LPCSTR pszPath, DSPOWNEDFILE *pFile)
{
    EnterCriticalSection(&pList->cs);
    LONG i = FindOwned(pList, pszPath);
    if (i >= 0) {
        *pFile = pList->pa[i];
        pList->pa[i] = pList->pa[--pList->c];
    }
    LeaveCriticalSection(&pList->cs);
    return i >= 0;
}

// Deletes an owned file when its name still reaches it. A file gone, or a
// name that now reaches another file, is no longer the job's to delete.
static BOOL DeleteOwned(PDESPOOLJOB pJob, LPCSTR pszPath)
{
    DSPOWNEDFILE own;
    if (pJob->pFiles == NULL || !TakeOwned(pJob->pFiles, pszPath, &own))
        return TRUE;
    DSPOWNEDFILE now;
    HANDLE hFile = OpenIdentity(own.szPath, &now);
    if (hFile == INVALID_HANDLE_VALUE)
        return TRUE;
    BOOL bOk = TRUE;
    if (now.dwVolume == own.dwVolume && now.dwIndexHigh == own.dwIndexHigh &&
        now.dwIndexLow == own.dwIndexLow) {
        // Held open meanwhile, the file cannot be replaced before it goes.
        bOk = DeleteFileA(own.szPath);
        if (!bOk)
            AddOwned(pJob->pFiles, &own); // still the job's: tried again at the end
    }
    CloseHandle(hFile);
    return bOk;
}

BOOL DspOpenFileList(PDESPOOLJOB pJob)
{
    pJob->pFiles = (DSPFILELIST *)GlobalAlloc(GPTR, sizeof(DSPFILELIST));
    if (pJob->pFiles == NULL)
        return FALSE;
    InitializeCriticalSection(&pJob->pFiles->cs);
    // Jobs of other threads and processes start their names elsewhere.
    pJob->pFiles->dwNextUnique =
        GetTickCount() ^ (GetCurrentThreadId() << 4) ^ (DWORD)(ULONG_PTR)pJob;
    return TRUE;
}

// Deletes every file the job still owns (none with keep-files on).
void DspDeleteJobFiles(PDESPOOLJOB pJob)
{
    DSPFILELIST *pList = pJob->pFiles;
    if (pList == NULL || DspHasFlag(pJob, DSP_KEEPFILES))
        return;
    for (DWORD cLeft = pList->c; cLeft > 0; cLeft--) {
        CHAR szPath[MAX_PATH];
        EnterCriticalSection(&pList->cs);
        BOOL bAny = pList->c > 0;
        if (bAny)
            strcpy(szPath, pList->pa[pList->c - 1].szPath);
        LeaveCriticalSection(&pList->cs);
        if (!bAny)
            break;
        if (!DeleteOwned(pJob, szPath)) {
            // Not deletable now (still open elsewhere): dropped from the list.
            DSPOWNEDFILE own;
            TakeOwned(pList, szPath, &own);
        }
    }
}

void DspCloseFileList(PDESPOOLJOB pJob)
{
    DSPFILELIST *pList = pJob->pFiles;
    if (pList == NULL)
        return;
    DeleteCriticalSection(&pList->cs);
    if (pList->pa)
        GlobalFree(pList->pa);
    GlobalFree(pList);
    pJob->pFiles = NULL;
}

LPCSTR DspFileName(LPCSTR pszPath)
{
    LPCSTR psz = strrchr(pszPath, '\\');
    return psz ? psz + 1 : pszPath;
}

// Folder, backslash and a file name; FALSE when the name is empty or the
// path would not fit MAX_PATH.
BOOL DspJobPath(PDESPOOLJOB pJob, LPCSTR pszName, LPSTR pszPath)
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

void DspCloseFile(HANDLE *phFile)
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
    if (GetTempFileNameA(szFolder, "DSP", 0, pszPath) == 0)
        return FALSE;
    // The name's file is the job's from here until the job deletes it.
    DSPOWNEDFILE own;
    HANDLE hFile = OpenIdentity(pszPath, &own);
    BOOL bOwned = hFile != INVALID_HANDLE_VALUE && pJob->pFiles != NULL &&
                  strlen(pszPath) < sizeof own.szPath;
    if (bOwned) {
        strcpy(own.szPath, pszPath);
        bOwned = AddOwned(pJob->pFiles, &own);
    }
    if (hFile != INVALID_HANDLE_VALUE)
        CloseHandle(hFile);
    if (!bOwned) {
        DeleteFileA(pszPath);
        pszPath[0] = 0;
        return FALSE;
    }
    return TRUE;
}

// Takes a file that the despool host handed over as one of the job's own:
// deleted when the job no longer needs it, or at its close at the latest.
BOOL DspOwnFile(PDESPOOLJOB pJob, LPCSTR pszPath)
{
    DSPOWNEDFILE own;
    if (pJob->pFiles == NULL || strlen(pszPath) >= sizeof own.szPath)
        return FALSE;
    HANDLE hFile = OpenIdentity(pszPath, &own);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    CloseHandle(hFile);
    strcpy(own.szPath, pszPath);
    return AddOwned(pJob->pFiles, &own);
}

// Creates a new file of the job under a unique "DSPxxxx.tmp" name in its
// folder, once and by that exact name (create new, no sharing, temporary
// attribute); a name already taken is passed over. INVALID_HANDLE_VALUE with
// pszPath (MAX_PATH) empty when none can be made.
static HANDLE CreateUniqueFile(PDESPOOLJOB pJob, DWORD dwAccess, LPSTR pszPath)
{
    CHAR szFolder[MAX_PATH + 1];
    size_t cch = strlen(pJob->szTempFolder);
    pszPath[0] = 0;
    if (pJob->pFiles == NULL || cch == 0 || cch + 2 > sizeof szFolder)
        return INVALID_HANDLE_VALUE;
    memcpy(szFolder, pJob->szTempFolder, cch + 1);
    if (szFolder[cch - 1] == ':')
        strcpy(szFolder + cch, "\\");
    for (DWORD cTries = 0; cTries < 0x10000; cTries++) {
        UINT uUnique =
            (UINT)(InterlockedIncrement((LONG volatile *)&pJob->pFiles->dwNextUnique) & 0xFFFF);
        if (uUnique == 0)
            continue;
        if (GetTempFileNameA(szFolder, "DSP", uUnique, pszPath) == 0)
            break;
        HANDLE hFile =
            CreateFileA(pszPath, dwAccess, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, NULL);
        if (hFile != INVALID_HANDLE_VALUE)
            return hFile;
        DWORD dwError = GetLastError();
        if (dwError != ERROR_FILE_EXISTS && dwError != ERROR_ALREADY_EXISTS)
            break;
    }
    pszPath[0] = 0;
    return INVALID_HANDLE_VALUE;
}

// Creates a job file and writes the signature when asked. Message 504 and
// INVALID_HANDLE_VALUE on failure; pszPath (MAX_PATH) receives the full path.
HANDLE MyCreateTempFile(PDESPOOLJOB pJob, DWORD dwAccess, BOOL bSignature, LPSTR pszPath)
{
    HANDLE hFile = CreateUniqueFile(pJob, dwAccess, pszPath);
    if (hFile == INVALID_HANDLE_VALUE) {
        DspMessage(pJob, DSPMSG_TEMPFILE);
        return INVALID_HANDLE_VALUE;
    }
    // The job's file is the one it writes through this handle.
    DSPOWNEDFILE own;
    if (IdentityOf(hFile, &own)) {
        strcpy(own.szPath, pszPath);
        AddOwned(pJob->pFiles, &own);
    }
    if (bSignature) {
        DWORD cbWritten = 0;
        if (!WriteFile(hFile, s_abSignature, ZV_SIGNATURE_SIZE, &cbWritten, NULL) ||
            cbWritten != ZV_SIGNATURE_SIZE) {
            CloseHandle(hFile);
            DeleteOwned(pJob, pszPath);
            pszPath[0] = 0;
            DspMessage(pJob, DSPMSG_TEMPFILE);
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
    if (!DspJobPath(pJob, pszName, szPath))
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

// Deletes a job file: once, and only while the name reaches the file the
// job made. With keep-files on nothing is deleted and the answer is TRUE.
BOOL MyDeleteFile(PDESPOOLJOB pJob, LPCSTR pszPath)
{
    if (DspHasFlag(pJob, DSP_KEEPFILES))
        return TRUE;
    if (pszPath == NULL || *pszPath == 0)
        return TRUE;
    return DeleteOwned(pJob, pszPath);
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
