// The port file of an open printer, for the output module stand-ins.
#include <string>

#include "win/spooler.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace zvplat {

std::string PrinterPortHostPath(HANDLE hPrinter)
{
    DWORD cbNeeded = 0;
    GetPrinterA(hPrinter, 2, NULL, 0, &cbNeeded);
    if (cbNeeded == 0)
        return "";
    std::string buffer(cbNeeded, '\0');
    if (!GetPrinterA(hPrinter, 2, (LPBYTE)buffer.data(), cbNeeded, &cbNeeded))
        return "";
    const PRINTER_INFO_2A *pInfo = (const PRINTER_INFO_2A *)buffer.data();
    return pInfo->pPortName ? HostPath(AnsiToUtf8(pInfo->pPortName)) : "";
}

} // namespace zvplat
