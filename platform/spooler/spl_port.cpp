// The port file and the spool file of an open printer, for the output module
// stand-ins. Names are read through the wide calls, so that a printer whose
// name lies outside the system code page finds its files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "spl_store.h"
#include "base/shared_file.h"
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
    GetPrinterW(hPrinter, 2, NULL, 0, &cbNeeded);
    if (cbNeeded == 0)
        return {};
    std::vector<BYTE> buffer(cbNeeded);
    if (!GetPrinterW(hPrinter, 2, buffer.data(), cbNeeded, &cbNeeded))
        return {};
    return buffer;
}

// Makes sure that the file exists and only its owner may read or write it,
// as the despooler's own files; the path must stay inside the root and its
// folder must exist. Returns the path, or "" with last error set.
std::string OwnerOnlyFile(const std::string &host)
{
    if (host.empty() || !WritePathAllowed(host))
        return "";
    std::string path = ResolvedHostPath(host);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastError(WriteErrorFromErrno(errno));
        return "";
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0)
        ::fchmod(fd, st.st_mode & 07700);
    ::close(fd);
    return path;
}

} // namespace

std::string PrinterPortHostPath(HANDLE hPrinter)
{
    std::vector<BYTE> buffer = PrinterInfo2(hPrinter);
    if (buffer.empty())
        return "";
    const PRINTER_INFO_2W *pInfo = (const PRINTER_INFO_2W *)buffer.data();
    if (pInfo->pPortName == NULL)
        return "";
    return OwnerOnlyFile(HostPath(Utf16ToUtf8(pInfo->pPortName)));
}

std::string PrinterSpoolHostPath(const std::string &printerName)
{
    if (printerName.empty())
        return "";
    // One file per printer, named one to one from the printer's name.
    std::string name = spooler::EncodeName('s', printerName);
    if (name.empty())
        return "";
    std::filesystem::path folder = std::filesystem::path(RootFolder()) / "spooler" / "spool";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return OwnerOnlyFile((folder / (name + ".spl")).string());
}

std::string PrinterSpoolHostPath(HANDLE hPrinter)
{
    std::vector<BYTE> buffer = PrinterInfo2(hPrinter);
    if (buffer.empty())
        return "";
    const PRINTER_INFO_2W *pInfo = (const PRINTER_INFO_2W *)buffer.data();
    return pInfo->pPrinterName ? PrinterSpoolHostPath(Utf16ToUtf8(pInfo->pPrinterName)) : "";
}

} // namespace zvplat
