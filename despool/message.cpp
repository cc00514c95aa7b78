// The message program: started with a failure code and the job's data file,
// not waited for.
#include <cstdio>
#include <cstring>

#include "despool.h"
#include "settings.h"
#include "win/process.h"

// Appends one command-line item, in quotes when it holds a blank, so that
// the program splits it back into the same item. A quote inside an item
// cannot be passed and refuses the whole line.
static BOOL AppendItem(LPSTR pszLine, size_t cchLine, LPCSTR pszItem)
{
    if (strchr(pszItem, '"') != NULL)
        return FALSE;
    BOOL bQuote = *pszItem == 0 || strpbrk(pszItem, " \t") != NULL;
    size_t cchUsed = strlen(pszLine);
    int cch = snprintf(pszLine + cchUsed, cchLine - cchUsed, bQuote ? "%s\"%s\"" : "%s%s",
                       cchUsed ? " " : "", pszItem);
    return cch >= 0 && (size_t)cch < cchLine - cchUsed;
}

// Starts the message program of the data file with a code. Its result is
// that of the start (above 31 started); 0 when there is no data file or the
// data file names no program.
int DispMessage(LPCSTR pszDataFile, DWORD dwCode)
{
    if (pszDataFile == NULL || *pszDataFile == 0)
        return 0;
    CHAR szProgram[MAX_PATH];
    if (!ZVGetModuleName(NULL, MK_DISPMSG, szProgram, pszDataFile))
        return 0;

    // The program's path goes both as the program to start and, quoted, as
    // the first item: a path with a blank cannot start another program.
    CHAR szCode[16];
    snprintf(szCode, sizeof szCode, "%lu", (unsigned long)dwCode);
    CHAR szLine[4 * MAX_PATH];
    szLine[0] = 0;
    if (!AppendItem(szLine, sizeof szLine, szProgram) ||
        !AppendItem(szLine, sizeof szLine, DSPMSG_WORD) ||
        !AppendItem(szLine, sizeof szLine, DSPMSG_CALLER) ||
        !AppendItem(szLine, sizeof szLine, szCode) || !AppendItem(szLine, sizeof szLine, "0") ||
        !AppendItem(szLine, sizeof szLine, DspFileName(pszDataFile)))
        return 0;

    if (!ZVStartProgram(szProgram, szLine, SW_SHOWNORMAL, NULL))
        return GetLastError() == ERROR_FILE_NOT_FOUND ? 2 : 0;
    return 33;
}
