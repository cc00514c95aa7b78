// Form-overlay module stand-in. Ordinal 10 builds a form file
// C:\FORMS\FORMnnnn.FRM whose first four bytes give the offset (16) where the page
// goes; ordinal 9 records that a form was not completed. Calls are logged to
// <root>/form3.log; <root>/form3.ctl may say "build=0" (ordinal 10 fails)
// or "offset=N" (the offset written).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "despooljob.h"
#include "win/files.h"
#include "win/loader.h"
#include "zvplat/machine.h"

namespace {

std::mutex g_lock;
int g_next = 1;

long ControlNumber(const char *key, long fallback)
{
    std::ifstream in(zvplat::RootFolder() + "/form3.ctl");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(std::string(key) + "=", 0) == 0)
            return std::strtol(line.c_str() + strlen(key) + 1, nullptr, 10);
    return fallback;
}

void Log(const std::string &line)
{
    std::ofstream out(zvplat::RootFolder() + "/form3.log", std::ios::app);
    out << line << "\n";
}

} // namespace

ZVEXPORT BOOL ZVFormBuild(FORMINFO *pInfo, LPCSTR pszDocument, DWORD dwFormNumber,
                          LPSTR pszFormFile)
{
    try {
        std::lock_guard<std::mutex> lock(g_lock);
        char line[256];
        std::snprintf(line, sizeof line,
                      "build doc=%s number=%u orient=%u merge=%u zoom=%u color=%u model=%u kind=%u",
                      pszDocument ? pszDocument : "", (unsigned)dwFormNumber,
                      pInfo ? pInfo->wOrientation : 0, pInfo ? pInfo->wMerge : 0,
                      pInfo ? pInfo->wZoom : 0, pInfo ? pInfo->wColor : 0,
                      pInfo ? pInfo->wModelId : 0, pInfo ? pInfo->wPrintKind : 0);
        Log(line);
        if (ControlNumber("build", 1) == 0 || pszFormFile == NULL)
            return FALSE;
        CreateDirectoryA("C:\\FORMS", NULL);
        char path[MAX_PATH];
        std::snprintf(path, sizeof path, "C:\\FORMS\\FORM%04d.FRM", g_next++);
        HANDLE h =
            CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (h == INVALID_HANDLE_VALUE)
            return FALSE;
        BYTE head[16] = {};
        DWORD offset = (DWORD)ControlNumber("offset", 16);
        memcpy(head, &offset, sizeof offset);
        memcpy(head + 4, "FORM", 4);
        DWORD cb = 0;
        WriteFile(h, head, sizeof head, &cb, NULL);
        CloseHandle(h);
        strcpy(pszFormFile, path);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

ZVEXPORT BOOL ZVFormError(DWORD dwFormValue, LPCSTR pszFormFile)
{
    try {
        std::lock_guard<std::mutex> lock(g_lock);
        Log("error value=" + std::to_string(dwFormValue) +
            " file=" + (pszFormFile ? pszFormFile : ""));
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// The entries the printer interface DLL binds by name. This stand-in keeps
// no registered forms and offers no dialogs: every list is empty and no
// dialog changes anything.
ZVEXPORT LONG ZVGetFormListNum(void)
{
    return 0;
}
ZVEXPORT LONG ZVGetFormList(PVOID, LONG)
{
    return 0;
}
ZVEXPORT LONG ZVFormDetailsDlg(HANDLE, PVOID, WORD, LPCSTR, LPCSTR, LPCSTR, PVOID)
{
    return 0;
}
ZVEXPORT LONG ZVCreateFormDlg(HANDLE, PVOID, LPCSTR, LPCSTR, PVOID, PVOID, PVOID)
{
    return 0;
}
ZVEXPORT LONG ZVEntryFormEditDlg(HANDLE, PVOID, LPCSTR, LPCSTR, PVOID)
{
    return 0;
}
ZVEXPORT LONG ZVDriverFormService(void)
{
    return 0;
}
ZVEXPORT LONG ZVSetFormConfirm(HANDLE, PVOID, LPCSTR, LPCSTR, LONG, LONG)
{
    return 0;
}

ZVEXPORT const ZVORDINALEXPORT ZvOrdinalExports[] = {
    {FORM_ORDINAL_ERROR, "ZVFormError"}, {FORM_ORDINAL_BUILD, "ZVFormBuild"}, {0, NULL}};
