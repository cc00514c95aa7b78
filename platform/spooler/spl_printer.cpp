// Opening printers and reading their record (PRINTER_INFO_2).
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "spl_pack.h"
#include "spl_store.h"
#include "win/spooler.h"
#include "zvplat/machine.h"
#include "base/entry.h"
#include "strings/codec.h"

namespace fs = std::filesystem;
using namespace zvplat::spooler;

namespace {

// Checks the arguments, the printer, the data type and the access rights in that order, and adds a
// handle only when all have passed. On each failure after the first check, *phPrinter is left
// NULL.
BOOL openPrinter(const std::string &name, LPHANDLE phPrinter, bool hasDefault,
                 const std::string &datatype, DWORD dwAccess)
{
    if (phPrinter == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *phPrinter = NULL;
    if (name.empty()) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED); // the print server itself is not offered
        return FALSE;
    }
    // A printer counts as installed when its folder name can be formed and its record can be read.
    // The record is also needed below for the rights check.
    std::string folder = PrinterFolder(name);
    Conf conf;
    if (folder.empty() || !ReadConf(folder, &conf)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    // The data type matters only when the caller passed defaults. An empty one is accepted, and
    // case is ignored: "raw" opens, "TEXT" fails.
    if (hasDefault && !datatype.empty() && !zvplat::codec::EqualNoCaseAscii(datatype, "RAW")) {
        SetLastError(ERROR_INVALID_DATATYPE);
        return FALSE;
    }
    // The user's rights are looked up only for an access mask that includes administering; a plain
    // open skips the check.
    if (MayAdminister(dwAccess) && !UserMayAdminister(conf)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    *phPrinter = AddHandle(PrinterHandle{folder, dwAccess ? dwAccess : (DWORD)PRINTER_ACCESS_USE});
    return TRUE;
}

// Base 0 lets the prefix choose the base: "64" and "0x40" both give 64, and "010" gives 8. A
// missing key gives 0.
DWORD readNumber(const Conf &conf, const char *key)
{
    auto it = conf.find(key);
    return it == conf.end() ? 0 : (DWORD)std::strtoul(it->second.c_str(), nullptr, 0);
}

std::string field(const Conf &conf, const char *key)
{
    auto it = conf.find(key);
    return it == conf.end() ? std::string() : it->second;
}

// Lays out PRINTER_INFO_2 (A or W) in pBuf, or only counts when pBuf is NULL.
// Returns the size the whole record needs.
template <typename INFO, typename CharT, typename DEVMODE, typename Conv>
size_t layoutInfo2(const Conf &conf, const std::vector<BYTE> &devMode, BYTE *pBuf, Conv conv)
{
    INFO info;
    std::memset(&info, 0, sizeof info);
    // Packing starts right after the fixed record, so no string can overlap the members copied in
    // at the end.
    Packer pack(pBuf, sizeof(INFO));
    // The device mode goes first, on an offset that is a multiple of 8. Without one, pDevMode
    // stays NULL from the memset.
    if (!devMode.empty())
        info.pDevMode = static_cast<DEVMODE *>(pack.Bytes(devMode));
    // Converts before packing, so the space reserved is that of the converted text. Changing the
    // order of the calls below moves the strings within the buffer but not the members.
    auto str = [&](const char *key) { return pack.String(conv(field(conf, key))); };
    // A printer of this machine has no server name.
    if (!field(conf, "ServerName").empty())
        info.pServerName = str("ServerName");
    info.pPrinterName = str("Name");
    info.pShareName = str("ShareName");
    info.pPortName = str("Port");
    info.pDriverName = str("DriverName");
    info.pComment = str("Comment");
    info.pLocation = str("Location");
    info.pSepFile = pack.String(conv(""));
    info.pPrintProcessor = pack.String(conv("WinPrint"));
    info.pDatatype = pack.String(conv("RAW"));
    info.pParameters = pack.String(conv(""));
    info.pSecurityDescriptor = NULL;
    info.Attributes = readNumber(conf, "Attributes");
    info.Priority = 1;
    info.DefaultPriority = 0;
    // Copied last, once all pointers are set. They point into pBuf itself, so the record is valid
    // only while the caller's buffer stays where it is.
    if (pBuf)
        std::memcpy(pBuf, &info, sizeof info);
    return pack.Used();
}

// Shared body of GetPrinterA and GetPrinterW. It reads the stored files anew on each call, so a
// caller that asks for the size first and the data second may need to ask again if the printer
// changed in between.
template <typename INFO, typename CharT, typename DEVMODE, typename Conv>
BOOL getPrinter(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded,
                bool ansi, Conv conv)
{
    PrinterHandle h;
    if (!BeginQuery(hPrinter, &h, pcbNeeded))
        return FALSE;
    if (Level != 2) {
        // Levels 0, 1 and 3 to 9 report "not implemented"; 10 and above are invalid levels.
        SetLastError(Level <= 9 ? ERROR_CALL_NOT_IMPLEMENTED : ERROR_INVALID_LEVEL);
        return FALSE;
    }
    Conf conf;
    if (!ReadConf(h.folder, &conf)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME); // removed while open
        return FALSE;
    }
    std::vector<BYTE> devMode;
    if (ReadBytes((fs::path(h.folder) / "devmode.bin").string(), &devMode)) {
        // A length of 0 empties the vector, and layoutInfo2 then leaves pDevMode NULL instead of
        // failing the query.
        size_t len = DevModeLength(devMode);
        devMode.resize(len); // a malformed stored record counts as none
        // The conversion must come before the layout, because the size reported to the caller has
        // to be that of the ANSI record.
        if (ansi && len)
            devMode = DevModeToAnsi(devMode);
    } else {
        // InstallPrinter writes this file only when it was given a device mode, so its absence is
        // a normal state.
        devMode.clear();
    }
    return Deliver(
        [&](BYTE *pBuf) { return layoutInfo2<INFO, CharT, DEVMODE>(conf, devMode, pBuf, conv); },
        pPrinter, cbBuf, pcbNeeded);
}

} // namespace

// The ANSI form converts the name and the data type and opens through the
// wide form. The default device mode plays no part in opening a printer.
ZVAPI BOOL WINAPI OpenPrinterA(LPSTR pPrinterName, LPHANDLE phPrinter,
                               LPPRINTER_DEFAULTSA pDefault) noexcept
{
    // Done outside Entry, so the handle is already NULL if the conversions below fail.
    if (phPrinter)
        *phPrinter = NULL;
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        // Both converted strings are locals of this lambda and stay alive until OpenPrinterW
        // returns; wide.pDatatype relies on that.
        zvplat::WideArg name(pPrinterName);
        zvplat::WideArg datatype(pDefault ? pDefault->pDatatype : NULL);
        PRINTER_DEFAULTSW wide{};
        if (pDefault) {
            wide.pDatatype = datatype.get();
            wide.DesiredAccess = pDefault->DesiredAccess;
        }
        // NULL is passed on as NULL, so that "no defaults" stays distinct from defaults with empty
        // members.
        return OpenPrinterW(name.get(), phPrinter, pDefault ? &wide : NULL);
    });
}

// A null name becomes an empty one and fails in openPrinter. Without defaults the requested access
// is 0, which is stored in the handle as PRINTER_ACCESS_USE.
ZVAPI BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter,
                               LPPRINTER_DEFAULTSW pDefault) noexcept
{
    if (phPrinter)
        *phPrinter = NULL;
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        std::string name = pPrinterName ? zvplat::Utf16ToUtf8(pPrinterName) : std::string();
        std::string type = pDefault && pDefault->pDatatype
                               ? zvplat::Utf16ToUtf8(pDefault->pDatatype)
                               : std::string();
        return openPrinter(name, phPrinter, pDefault != NULL, type,
                           pDefault ? pDefault->DesiredAccess : 0);
    });
}

// Closing a handle that is not in the table, such as one already closed, fails with
// ERROR_INVALID_HANDLE.
ZVAPI BOOL WINAPI ClosePrinter(HANDLE hPrinter) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (!RemoveHandle(hPrinter)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        return TRUE;
    });
}

// The flag true makes getPrinter convert the device mode too, since the string converter handles
// only the text members.
ZVAPI BOOL WINAPI GetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf,
                              LPDWORD pcbNeeded) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        return getPrinter<PRINTER_INFO_2A, char, DEVMODEA>(hPrinter, Level, pPrinter, cbBuf,
                                                           pcbNeeded, true, zvplat::Utf8ToAnsi);
    });
}

// The stored device mode is passed on without conversion, as it is already in the wide form.
ZVAPI BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf,
                              LPDWORD pcbNeeded) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        return getPrinter<PRINTER_INFO_2W, char16_t, DEVMODEW>(
            hPrinter, Level, pPrinter, cbBuf, pcbNeeded, false, zvplat::Utf8ToUtf16);
    });
}
