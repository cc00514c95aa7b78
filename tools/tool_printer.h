// The printer that a command-line tool installs on a driver folder: the
// model's data file and the given graphics module.
#pragma once

#include <string>

#include "zvplat/spooler.h"

inline zvplat::PrinterSetup ToolPrinterSetup(const std::string &printer, const std::string &model,
                                             const std::string &driverFolder,
                                             const std::string &graphicsDll)
{
    zvplat::PrinterSetup setup;
    setup.printerName = printer;
    setup.driverName = model;
    setup.driverHostFolder = driverFolder;
    setup.dataFile = "zvdrv.ini";
    setup.graphicsDll = graphicsDll;
    return setup;
}
