// The status sheet: a parameter file for the status-sheet program (the
// driver data file's path and the printer's name) and the program started
// hidden with the file, which it takes over. Shared by the environment page
// of the document sheet and the equipment page of the device sheet.
#include <cstdio>
#include <cstring>

#include "docdlg_frame.h"
#include "docpages.h"
#include "page_helpers.h"
#include "settings.h"
#include "userif.h"
#include "win/files.h"

namespace {

#define STATUS_PATH_CCH    260
#define STATUS_RECORD_SIZE 524
#define STATUS_NAME_OFF    260
#define MI_STATUSPROGRAM   108 // ANSI program name in the driver folder, 22 bytes
#define MI_STATUSPROG_CCH  22
#define MI81_STATUSSHEET   0x02
#define MI80_PRTSETTINGS   0x04

#define IDC_STATUSSHEET_DOC 10406
#define IDC_STATUSSHEET_DEV 11108
#define IDC_PRTSETTING_DOC  10409
#define IDC_PRTSETTING_DEV  11107

BOOL PutField(BYTE *pb, size_t cb, LPCSTR psz)
{
    size_t n = strlen(psz);
    if (n >= cb)
        return FALSE; // a cut path or name would name something else
    memcpy(pb, psz, n);
    return TRUE;
}

} // namespace

void InitStatusSheetBtn(HWND hDlg, PUIDATA p)
{
    if (MIByte(p->pModelInfo, MI_CAPS81) & MI81_STATUSSHEET)
        return;
    int id = p->wSheetKind == UISHEET_DOCUMENT ? IDC_STATUSSHEET_DOC : IDC_STATUSSHEET_DEV;
    if (HWND h = GetDlgItem(hDlg, id))
        DestroyWindow(h);
}

void InitializePrtSettingBtn(HWND hDlg, PUIDATA p)
{
    if (p->wSheetKind == UISHEET_DOCUMENT) {
        DocShow(hDlg, IDC_PRTSETTING_DOC, FALSE);
        return;
    }
    DocShow(hDlg, IDC_PRTSETTING_DEV, (MIByte(p->pModelInfo, MI_CAPS80) & MI80_PRTSETTINGS) != 0);
}

BOOL WriteStatusInfFile(HANDLE hPrinter, LPSTR pszPath)
{
    HANDLE hFile = INVALID_HANDLE_VALUE;
    if (pszPath == NULL || !ZVGetTempFile(pszPath, "ZVS", &hFile))
        return FALSE;
    LPSTR pszFolder = (LPSTR)ZVGetDriverDirectory(hPrinter, FALSE);
    LPSTR pszData = NULL, pszFriendly = NULL;
    BYTE ab[STATUS_RECORD_SIZE];
    memset(ab, 0, sizeof ab);
    BOOL bOk = pszFolder != NULL && GetModuleDatName(hPrinter, &pszData) &&
               GetUserFriendlyName(hPrinter, &pszFriendly);
    if (bOk) {
        CHAR szDataPath[2 * STATUS_PATH_CCH];
        int n = snprintf(szDataPath, sizeof szDataPath, "%s%s", pszFolder, pszData);
        bOk = n > 0 && (size_t)n < sizeof szDataPath && PutField(ab, STATUS_PATH_CCH, szDataPath) &&
              PutField(ab + STATUS_NAME_OFF, STATUS_PATH_CCH, pszFriendly);
    }
    DWORD cbWritten = 0;
    if (bOk)
        bOk = WriteFile(hFile, ab, sizeof ab, &cbWritten, NULL) && cbWritten == sizeof ab;
    CloseHandle(hFile);
    // A file the program will never be given is not left behind.
    if (!bOk)
        DeleteFileA(pszPath);
    ZVMemFree(pszFolder);
    ZVMemFree(pszData);
    ZVMemFree(pszFriendly);
    return bOk;
}

BOOL StatusCommandLine(HANDLE hPrinter, PCMODELINFO pmi, LPCSTR pszPath, LPSTR pszProgram,
                       LPSTR pszCommand, size_t cch)
{
    if (pmi == NULL || pszPath == NULL)
        return FALSE;
    CHAR szName[MI_STATUSPROG_CCH + 1] = {0};
    memcpy(szName, pmi + MI_STATUSPROGRAM, MI_STATUSPROG_CCH);
    LPSTR pszFolder = (LPSTR)ZVGetDriverDirectory(hPrinter, FALSE);
    BOOL bOk = FALSE;
    if (pszFolder != NULL && szName[0] != 0) {
        // Both paths quoted and the program named on its own: a blank in the
        // temporary folder or the driver folder cannot split an argument or
        // start another program.
        int n1 = snprintf(pszProgram, cch, "%s%s", pszFolder, szName);
        int n2 = snprintf(pszCommand, cch, "\"%s%s\" \"%s\"", pszFolder, szName, pszPath);
        bOk = n1 > 0 && (size_t)n1 < cch && n2 > 0 && (size_t)n2 < cch;
    }
    ZVMemFree(pszFolder);
    return bOk;
}

BOOL ExecStatusPrint(HANDLE hPrinter, PCMODELINFO pmi, LPCSTR pszPath)
{
    CHAR szProgram[2 * MAX_PATH], szCommand[3 * MAX_PATH + 8];
    if (!StatusCommandLine(hPrinter, pmi, pszPath, szProgram, szCommand, sizeof szProgram))
        return FALSE;
    // The program is not waited for; a failed start is not reported.
    ZVStartProgram(szProgram, szCommand, SW_HIDE, NULL);
    return TRUE;
}

BOOL OnPushStatusSheetBtn(HWND hwnd, PUIDATA p)
{
    (void)hwnd;
    if (p == NULL || p->pModelInfo == NULL)
        return FALSE;
    LPSTR pszPath = (LPSTR)ZVMemAlloc(STATUS_PATH_CCH);
    PDRIVERDEVMODE pdmDef = (PDRIVERDEVMODE)ZVMemAlloc(ZV_DEVMODE_SIZE);
    BOOL bOk = pszPath != NULL && pdmDef != NULL &&
               ZVGetDefDevmode(p->hResource, MIWord(p->pModelInfo, MI_MODELID), pdmDef) &&
               WriteStatusInfFile(p->hPrinter, pszPath) &&
               ExecStatusPrint(p->hPrinter, p->pModelInfo, pszPath);
    ZVMemFree(pszPath);
    ZVMemFree(pdmDef);
    return bOk;
}
