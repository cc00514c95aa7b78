// Installing and removing printers on the machine (tests and tools set the
// machine up with these; the driver never calls them).
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "spl_store.h"
#include "base/shared_file.h"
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

// Copies one built file into the machine's driver folder. A file already
// there with the same size and time is the same build and stays; any other
// is replaced by a new file renamed over it, so that a module another
// process has loaded from it stays whole.
bool copyDriverFile(const fs::path &from, const fs::path &to)
{
    struct stat src, dst;
    if (::stat(from.c_str(), &src) != 0)
        return fail(ERROR_FILE_NOT_FOUND);
    if (::lstat(to.c_str(), &dst) == 0 && S_ISREG(dst.st_mode) && dst.st_size == src.st_size &&
        dst.st_mtim.tv_sec == src.st_mtim.tv_sec && dst.st_mtim.tv_nsec == src.st_mtim.tv_nsec)
        return true;
    std::error_code ec;
    fs::path tmp = TempBeside(to.string());
    fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return fail(WriteErrorFromErrno(ec.value()));
    }
    ::chmod(tmp.c_str(), src.st_mode & 07777);
    struct timespec times[2] = {src.st_atim, src.st_mtim};
    ::utimensat(AT_FDCWD, tmp.c_str(), times, 0);
    if (::rename(tmp.c_str(), to.c_str()) != 0) {
        DWORD dwError = WriteErrorFromErrno(errno);
        fs::remove(tmp, ec);
        return fail(dwError);
    }
    return true;
}

// Copies every entry of the built driver folder into the machine's driver
// folder. Copies and not links: a write by a Windows path into the driver
// folder must stay inside the machine and never reach the build's files.
bool copyDriverFiles(const std::string &hostFolder)
{
    std::error_code ec;
    if (hostFolder.empty() || !fs::is_directory(hostFolder, ec))
        return fail(ERROR_PATH_NOT_FOUND);
    std::string target = HostPath(ZV_DRIVER_FOLDER);
    if (!WritePathAllowed(target))
        return false;
    fs::create_directories(target, ec);
    if (ec)
        return fail(WriteErrorFromErrno(ec.value()));
    for (const fs::directory_entry &entry : fs::directory_iterator(hostFolder, ec)) {
        std::string name = entry.path().filename().string();
        fs::path dest = HostPath(std::string(ZV_DRIVER_FOLDER) + name);
        if (fs::is_symlink(dest, ec) || (fs::is_directory(dest, ec) && !entry.is_directory(ec)))
            fs::remove_all(dest, ec); // a link an earlier install made, or a folder in the way
        if (entry.is_directory(ec)) {
            fs::copy(entry.path(), dest,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
            if (ec)
                return fail(WriteErrorFromErrno(ec.value()));
            continue;
        }
        if (!copyDriverFile(entry.path(), dest))
            return false;
    }
    if (ec)
        return fail(ERROR_PATH_NOT_FOUND);
    return true;
}

} // namespace

bool UpdateDriverFiles(const std::string &driverHostFolder)
{
    try {
        return copyDriverFiles(driverHostFolder);
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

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

        if (!copyDriverFiles(setup.driverHostFolder))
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
        if (!WritePathAllowed(folder) || !WritePathAllowed(portHost))
            return false;
        bool ok = WriteBytes((fs::path(tmp) / "printer.conf").string(),
                             reinterpret_cast<const BYTE *>(text.data()), text.size());
        if (ok && cbDevMode)
            ok = WriteBytes((fs::path(tmp) / "devmode.bin").string(), setup.devMode.data(),
                            cbDevMode);
        if (ok)
            fs::rename(tmp, folder, ec);
        if (!ok || ec) {
            // Another process installed the same printer meanwhile.
            bool bRaced = ok && (ec.value() == EEXIST || ec.value() == ENOTEMPTY);
            DWORD dwError = !ok      ? GetLastError()
                            : bRaced ? (DWORD)ERROR_PRINTER_ALREADY_EXISTS
                                     : WriteErrorFromErrno(ec.value());
            fs::remove_all(tmp, ec);
            return fail(dwError);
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
