// The engine's printer services for a kernel-mode driver: the printer record
// and printer data, answered by the spooler's wide functions.
#include "win/engine.h"
#include "win/spooler.h"
#include "zvplat/machine.h"
#include "base/entry.h"

ZVAPI BOOL APIENTRY EngGetPrinter(HANDLE hPrinter, DWORD dwLevel, LPBYTE pPrinter, DWORD cbBuf,
                                  LPDWORD pcbNeeded)
{
    return zvplat::Entry(__func__, FALSE, [&] {
        return GetPrinterW(hPrinter, dwLevel, pPrinter, cbBuf, pcbNeeded);
    });
}

ZVAPI DWORD APIENTRY EngGetPrinterData(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType,
                                       LPBYTE pData, DWORD cjSize, LPDWORD pcjNeeded)
{
    return zvplat::StatusEntry(__func__, [&] {
        return GetPrinterDataW(hPrinter, pValueName, pType, pData, cjSize, pcjNeeded);
    });
}
