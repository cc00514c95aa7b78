// The port file of an open printer, for the output module stand-ins.
#include <filesystem>
#include <string>
#include <vector>

#include "win/spooler.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace zvplat {

namespace {

// The printer's level-2 information, or an empty buffer when it cannot be read.
// The strings it points at lie in the same buffer, which a move keeps in place.
std::vector<BYTE> PrinterInfo2(HANDLE hPrinter)
{
    DWORD cbNeeded = 0;
    GetPrinterA(hPrinter, 2, NULL, 0, &cbNeeded);
    if (cbNeeded == 0)
        return {};
    std::vector<BYTE> buffer(cbNeeded);
    if (!GetPrinterA(hPrinter, 2, buffer.data(), cbNeeded, &cbNeeded))
        return {};
    return buffer;
}

} // namespace

std::string PrinterPortHostPath(HANDLE hPrinter)
{
    std::vector<BYTE> buffer = PrinterInfo2(hPrinter);
    if (buffer.empty())
        return "";
    const PRINTER_INFO_2A *pInfo = (const PRINTER_INFO_2A *)buffer.data();
    return pInfo->pPortName ? HostPath(AnsiToUtf8(pInfo->pPortName)) : "";
}

std::string PrinterSpoolHostPath(const std::string &printerName)
{
    if (printerName.empty())
        return "";
    // One file per printer; characters a path treats specially are replaced.
    std::string name;
    for (char c : printerName)
        name += (c == '/' || c == '\\' || c == ':' || c == '.') ? '_' : c;
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(RootFolder()) / "spooler" / "spool";
    std::filesystem::create_directories(folder, ec);
    return (folder / (name + ".spl")).string();
}

std::string PrinterSpoolHostPath(HANDLE hPrinter)
{
    std::vector<BYTE> buffer = PrinterInfo2(hPrinter);
    if (buffer.empty())
        return "";
    const PRINTER_INFO_2A *pInfo = (const PRINTER_INFO_2A *)buffer.data();
    return pInfo->pPrinterName ? PrinterSpoolHostPath(AnsiToUtf8(pInfo->pPrinterName)) : "";
}

} // namespace zvplat
