// Installing a printer on the built driver folder, and reading what the
// stand-in modules left behind.
#pragma once

#include <array>
#include <string>

#include "win/base.h"
#include "zvplat/spooler.h"

// The setup of printer `name` of model `driverName` on the driver folder that
// the build assembled, with its data file and graphics module; a caller sets
// what else it needs (the interface module, a port) before installing it.
zvplat::PrinterSetup DriverPrinterSetup(const std::string &name,
                                        const std::string &driverName = "ZV Desk 1200");
// Installs `name` on the driver folder that the build assembled. TRUE on success.
bool InstallDriverPrinter(const std::string &name, const std::string &driverName = "ZV Desk 1200");
// A user paper as the printer's tag data holds it (category 3): width and
// length at bytes 2 and 4, the unit at byte 8 (1: 0.1 mm, 0: 0.01 inch).
std::array<BYTE, 12> UserPaperTagRecord(SHORT sWidth, SHORT sLength, LONG lUnit);
// Host path of a file in the machine's installed driver folder.
std::string InstalledDriverFile(const std::string &fileName);
// Everything the user-mode output module wrote to the printer's port so far.
std::string ReadPort(const std::string &printerName);
// Everything the kernel output module wrote to the printer's spool file.
std::string ReadSpool(const std::string &printerName);
// Lines the test page module logged.
std::string ReadTestPageLog();
