// The message program: started with a failure code and the job's data file,
// not waited for.
#include <cstdio>
#include <cstring>

#include "despool.h"
#include "settings.h"
#include "win/process.h"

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
    if (!ZVAppendCommandItem(szLine, sizeof szLine, szProgram) ||
        !ZVAppendCommandItem(szLine, sizeof szLine, DSPMSG_WORD) ||
        !ZVAppendCommandItem(szLine, sizeof szLine, DSPMSG_CALLER) ||
        !ZVAppendCommandItem(szLine, sizeof szLine, szCode) ||
        !ZVAppendCommandItem(szLine, sizeof szLine, "0") ||
        !ZVAppendCommandItem(szLine, sizeof szLine, DspFileName(pszDataFile)))
        return 0;

    if (!ZVStartProgram(szProgram, szLine, SW_SHOWNORMAL, NULL))
        return GetLastError() == ERROR_FILE_NOT_FOUND ? 2 : 0;
    return 33;
}
