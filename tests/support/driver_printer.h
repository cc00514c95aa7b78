// Installing a printer on the built driver folder, and reading what the
// stand-in modules left behind.
#pragma once

#include <string>

#include "win/base.h"

// Installs `name` on the driver folder that the build assembled. TRUE on success.
bool InstallDriverPrinter(const std::string &name, const std::string &driverName = "ZV Desk 1200");
// Host path of a file in the machine's installed driver folder.
std::string InstalledDriverFile(const std::string &fileName);
// Everything the user-mode output module wrote to the printer's port so far.
std::string ReadPort(const std::string &printerName);
// Everything the kernel output module wrote to the printer's spool file.
std::string ReadSpool(const std::string &printerName);
// Lines the test page module logged.
std::string ReadTestPageLog();
