// Installing and removing printers on the machine (tests and tools set the
// machine up with these; the driver never calls them).
#include <filesystem>

#include "spl_store.h"
#include "win/spooler.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace fs = std::filesystem;
using namespace zvplat::spooler;

namespace zvplat {
namespace {

bool fail(DWORD dwError)
{
    SetLastError(dwError);
    return false;
}

bool isBareName(const std::string &s)
{
    return !s.empty() && s.find_first_of("\\/:") == std::string::npos && s != "." && s != "..";
}

// Links (or, where links fail, copies) every entry of the built driver folder
// into the machine's driver folder, replacing what an earlier install put there.
bool linkDriverFiles(const std::string &hostFolder)
{
    std::error_code ec;
    if (hostFolder.empty() || !fs::is_directory(hostFolder, ec))
        return fail(ERROR_PATH_NOT_FOUND);
    std::string target = HostPath(ZV_DRIVER_FOLDER);
    fs::create_directories(target, ec);
    if (ec)
        return fail(ERROR_ACCESS_DENIED);
    for (const fs::directory_entry &entry : fs::directory_iterator(hostFolder, ec)) {
        std::string name = entry.path().filename().string();
        fs::path dest = HostPath(std::string(ZV_DRIVER_FOLDER) + name);
        fs::remove_all(dest, ec);
        fs::create_symlink(fs::absolute(entry.path()), dest, ec);
        if (ec) {
            fs::copy(entry.path(), dest, fs::copy_options::recursive, ec);
            if (ec)
                return fail(ERROR_ACCESS_DENIED);
        }
    }
    if (ec)
        return fail(ERROR_PATH_NOT_FOUND);
    return true;
}

} // namespace

bool InstallPrinter(const PrinterSetup &setup)
{
    try {
        const std::string &name = setup.printerName;
        if (name.empty() || name.size() > 220 || name.find_first_of("\\,!") != std::string::npos)
            return fail(ERROR_INVALID_PRINTER_NAME);
        std::string folder = PrinterFolder(name);
        if (folder.empty())
            return fail(ERROR_INVALID_PRINTER_NAME);
        if (setup.driverName.empty() || !isBareName(setup.dataFile) ||
            !isBareName(setup.graphicsDll) || (!setup.uiDll.empty() && !isBareName(setup.uiDll)))
            return fail(ERROR_INVALID_PARAMETER);
        size_t cbDevMode = 0;
        if (!setup.devMode.empty() && (cbDevMode = DevModeLength(setup.devMode)) == 0)
            return fail(ERROR_INVALID_PARAMETER);
        std::error_code ec;
        if (fs::exists(folder, ec))
            return fail(ERROR_PRINTER_ALREADY_EXISTS);

        if (!linkDriverFiles(setup.driverHostFolder))
            return false;
        for (const std::string *file : {&setup.dataFile, &setup.graphicsDll, &setup.uiDll})
            if (!file->empty() &&
                !fs::is_regular_file(HostPath(std::string(ZV_DRIVER_FOLDER) + *file), ec))
                return fail(ERROR_FILE_NOT_FOUND);

        // The port is a file the output modules write; its folder must exist.
        std::string port = setup.port.empty() ? "C:\\PORTS\\" + name + ".PRN" : setup.port;
        std::string portHost = HostPath(port);
        if (portHost.empty())
            return fail(ERROR_INVALID_PARAMETER);
        fs::create_directories(fs::path(portHost).parent_path(), ec);

        DWORD dwAttributes = setup.attributes;
        if (dwAttributes == 0)
            dwAttributes =
                setup.serverName.empty() ? PRINTER_ATTRIBUTE_LOCAL : PRINTER_ATTRIBUTE_NETWORK;
        if (!setup.shareName.empty())
            dwAttributes |= PRINTER_ATTRIBUTE_SHARED;
        Conf conf = {
            {"Name", name},
            {"DriverName", setup.driverName},
            {"DataFile", setup.dataFile},
            {"DriverFile", setup.graphicsDll},
            {"ConfigFile", setup.uiDll},
            {"Port", port},
            {"ServerName", setup.serverName},
            {"ShareName", setup.shareName},
            {"Comment", setup.comment},
            {"Location", setup.location},
            {"Attributes", std::to_string(dwAttributes)},
        };

        // Built in a temporary folder and renamed into place, so that another
        // process sees the printer whole or not at all.
        std::string tmp = TempBeside(folder);
        std::string text = FormatConf(conf);
        bool ok = WriteBytes((fs::path(tmp) / "printer.conf").string(),
                             reinterpret_cast<const BYTE *>(text.data()), text.size());
        if (ok && cbDevMode)
            ok = WriteBytes((fs::path(tmp) / "devmode.bin").string(), setup.devMode.data(),
                            cbDevMode);
        if (ok)
            fs::rename(tmp, folder, ec);
        if (!ok || ec) {
            fs::remove_all(tmp, ec);
            return fail(ERROR_WRITE_FAULT);
        }
        return true;
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

bool RemovePrinter(const std::string &printerName)
{
    try {
        std::string folder = PrinterFolder(printerName);
        Conf conf;
        if (folder.empty() || !ReadConf(folder, &conf))
            return fail(ERROR_INVALID_PRINTER_NAME);
        std::error_code ec;
        fs::remove_all(folder, ec);
        return ec ? fail(ERROR_ACCESS_DENIED) : true;
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

std::string PrinterPortPath(const std::string &printerName)
{
    std::string folder = PrinterFolder(printerName);
    Conf conf;
    if (folder.empty() || !ReadConf(folder, &conf))
        return "";
    return conf["Port"];
}

} // namespace zvplat
