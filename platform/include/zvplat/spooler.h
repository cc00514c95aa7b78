// Machine control of the spooler stand-in: installing and removing printers.
// Not a Windows interface.
//
// Printers live under <root>/spooler/printers/<folder>/ so that every process
// sees them: "printer.conf" (name=value lines), "devmode.bin" (the stored
// device mode, DEVMODEW bytes) and data/<value> (u32 type, then the bytes).
// The driver's files are copied into the machine's driver folder.
#pragma once

#include <string>
#include <vector>

#include "win/base.h"

// The machine's driver folder, as the spooler reports driver file paths.
#define ZV_DRIVER_FOLDER      "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\"
#define ZV_DRIVER_ENVIRONMENT "Windows NT x86"

namespace zvplat {

struct PrinterSetup
{
    std::string printerName;      // UTF-8; no backslash, comma or '!'
    std::string driverName;       // the model name the driver knows
    std::string driverHostFolder; // host folder of the built driver; its files are copied in
    std::string dataFile;         // file names in that folder
    std::string graphicsDll;
    std::string uiDll;         // may be empty (no UI DLL): pConfigFile is then ""
    std::string port;          // Windows path of the port file; "" = C:\PORTS\<printer>.PRN
    std::vector<BYTE> devMode; // stored device mode (DEVMODEW bytes), empty = none
    // Printer record fields; a server name makes the printer a connection.
    std::string serverName;
    std::string shareName;
    std::string comment;
    std::string location;
    DWORD attributes = 0; // 0 = local, or network when serverName is set
};

// Installs a printer: false with last error ERROR_INVALID_PRINTER_NAME (bad
// name), ERROR_PRINTER_ALREADY_EXISTS, ERROR_FILE_NOT_FOUND (a named driver
// file is missing), ERROR_INVALID_PARAMETER (malformed device mode) or a file
// error.
bool InstallPrinter(const PrinterSetup &setup);
// Brings the machine's driver folder up to the built driver folder: files
// that differ from the build (in size or time) are copied again, as a driver
// update would; false with a file error.
bool UpdateDriverFiles(const std::string &driverHostFolder);
// Removes an installed printer (its driver files stay); false with
// ERROR_INVALID_PRINTER_NAME when there is none of that name.
bool RemovePrinter(const std::string &printerName);
// Who may open the printer with the right to administer it: the named users
// of the machine (as GetUserName gives them). An empty list, the default,
// lets every user. Others get ERROR_ACCESS_DENIED from OpenPrinter. false
// with ERROR_INVALID_PRINTER_NAME for an unknown printer.
bool SetPrinterAdministrators(const std::string &printerName,
                              const std::vector<std::string> &users);
// Windows path of the printer's port file ("" for an unknown printer).
std::string PrinterPortPath(const std::string &printerName);

} // namespace zvplat

namespace zvplat {
// Host path of the port file of the printer behind an open handle ("" when
// the handle is not a printer's). The stand-in output modules write there.
std::string PrinterPortHostPath(HANDLE hPrinter);
// Host path of the spool file that receives what the kernel output module
// writes for the printer (the spooled job before despooling), "" as above.
std::string PrinterSpoolHostPath(HANDLE hPrinter);
// The same by printer name.
std::string PrinterSpoolHostPath(const std::string &printerName);
} // namespace zvplat
