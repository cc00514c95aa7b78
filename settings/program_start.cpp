// Starting one of the driver's outside programs (the message program, the
// status monitor's programs, the updater): its window shown as asked, not
// waited for. The kernel graphics DLL starts no programs, so its build of the
// library has none of this.
#include <cstdio>
#include <cstring>

#include "settings.h"
#include "win/process.h"

#if !defined(ZV_KERNEL_MODE)
BOOL ZVStartProgram(LPCSTR pszProgram, LPSTR pszLine, WORD wShow, HANDLE *phProcess)
{
    if (phProcess != NULL)
        *phProcess = NULL;
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = wShow;
    PROCESS_INFORMATION pi;
    memset(&pi, 0, sizeof pi);
    if (!CreateProcessA(pszProgram, pszLine, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return FALSE;
    CloseHandle(pi.hThread);
    if (phProcess != NULL)
        *phProcess = pi.hProcess;
    else
        CloseHandle(pi.hProcess);
    return TRUE;
}

BOOL ZVAppendCommandItem(LPSTR pszLine, size_t cchLine, LPCSTR pszItem)
{
    if (strchr(pszItem, '"') != NULL)
        return FALSE;
    BOOL bQuote = *pszItem == 0 || strpbrk(pszItem, " \t") != NULL;
    size_t cchUsed = strlen(pszLine);
    int cch = snprintf(pszLine + cchUsed, cchLine - cchUsed, bQuote ? "%s\"%s\"" : "%s%s",
                       cchUsed ? " " : "", pszItem);
    return cch >= 0 && (size_t)cch < cchLine - cchUsed;
}
#endif
