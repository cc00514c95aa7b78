// Test printers on the built driver folder.
#include "driver_printer.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace {
// Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
// string, the same result as an empty file, because the stream's iterator then equals the end
// iterator at once.
std::string ReadWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

zvplat::PrinterSetup DriverPrinterSetup(const std::string &name, const std::string &driverName)
{
    zvplat::PrinterSetup setup;
    setup.printerName = name;
    setup.driverName = driverName;
    setup.driverHostFolder = ZV_DRIVER_DIR;
    setup.dataFile = "zvdrv.ini";
    setup.graphicsDll = "zvgraph3.so";
    return setup;
}

bool InstallDriverPrinter(const std::string &name, const std::string &driverName)
{
    return zvplat::InstallPrinter(DriverPrinterSetup(name, driverName));
}

// Bytes 0, 1, 6 and 7 stay zero, and the values go in the host's byte order: a width of 2100
// (0x0834) is stored on a little-endian host as 34 08 at bytes 2 and 3.
std::array<BYTE, 12> UserPaperTagRecord(SHORT sWidth, SHORT sLength, LONG lUnit)
{
    std::array<BYTE, 12> rec = {};
    memcpy(rec.data() + 2, &sWidth, 2);
    memcpy(rec.data() + 4, &sLength, 2);
    memcpy(rec.data() + 8, &lUnit, 4);
    return rec;
}

std::string InstalledDriverFile(const std::string &fileName)
{
    // No separator is added here, so ZV_DRIVER_FOLDER has to end in one.
    return zvplat::HostPath(std::string(ZV_DRIVER_FOLDER) + fileName);
}

std::string ReadPort(const std::string &printerName)
{
    return ReadWhole(zvplat::HostPath(zvplat::PrinterPortPath(printerName)));
}

std::string ReadSpool(const std::string &printerName)
{
    return ReadWhole(zvplat::PrinterSpoolHostPath(printerName));
}

std::string ReadTestPageLog()
{
    return ReadWhole(zvplat::RootFolder() + "/testpage.log");
}
