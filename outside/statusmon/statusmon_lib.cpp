// Status-monitor library stand-in: ZSM_GetInfo answers information kind 2
// with a record whose string at offset 12 is the monitor program's file
// name, relative to the driver folder. The first call (no buffer) gives the
// size; the second fills the buffer and answers 1.
#include <cstring>

#include "win/base.h"

namespace {
const char kProgram[] = "zvstmon";
const DWORD kNameAt = 12;
} // namespace

ZVEXPORT DWORD ZSM_GetInfo(LPCSTR pszPrinter, LPCSTR pszDriver, DWORD dwKind, LPBYTE pbInfo,
                           DWORD cbInfo, LPDWORD pcbNeeded)
{
    const DWORD cbRecord = kNameAt + (DWORD)sizeof kProgram;
    if (pcbNeeded != NULL)
        *pcbNeeded = cbRecord;
    if (dwKind != 2 || pszPrinter == NULL || pszDriver == NULL)
        return 0;
    if (pbInfo == NULL || cbInfo < cbRecord)
        return 0;
    memset(pbInfo, 0, kNameAt);
    memcpy(pbInfo + kNameAt, kProgram, sizeof kProgram);
    return 1;
}
