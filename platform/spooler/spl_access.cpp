// Who may administer a printer: the printer's "Administrators" list in its
// printer.conf, the user names of the machine separated by commas. Without a
// list every user may. Opening a printer with the right to administer it
// checks the list.
#include <filesystem>
#include <string>

#include "base/shared_file.h"
#include "spl_store.h"
#include "win/spooler.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace fs = std::filesystem;

namespace zvplat::spooler {

bool UserMayAdminister(const Conf &conf)
{
    auto it = conf.find("Administrators");
    if (it == conf.end() || it->second.empty())
        return true;
    std::string user = HostUserName();
    const std::string &list = it->second;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        if (list.compare(start, end - start, user) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace zvplat::spooler

namespace zvplat {

bool SetPrinterAdministrators(const std::string &printerName, const std::vector<std::string> &users)
{
    using namespace zvplat::spooler;
    try {
        std::string folder = PrinterFolder(printerName);
        std::string path = (fs::path(folder) / "printer.conf").string();
        MachineLock lock(path);
        Conf conf;
        if (folder.empty() || !ReadConf(folder, &conf)) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return false;
        }
        std::string list;
        for (const std::string &u : users) {
            if (u.empty() || u.find(',') != std::string::npos || HasControlCharacter(u)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            list += (list.empty() ? "" : ",") + u;
        }
        if (list.empty())
            conf.erase("Administrators");
        else
            conf["Administrators"] = list;
        std::string text = FormatConf(conf);
        return WriteBytes(path, (const BYTE *)text.data(), text.size());
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
}

} // namespace zvplat
