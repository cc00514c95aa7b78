// The driver of a printer (DRIVER_INFO_2): its files as full Windows paths in
// the machine's driver folder.
#include <cstring>

#include "spl_pack.h"
#include "spl_store.h"
#include "win/spooler.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"
#include "base/entry.h"
#include "strings/codec.h"

using namespace zvplat::spooler;

namespace {

bool knownEnvironment(const std::string &env)
{
    // getDriver turns a NULL environment into an empty string, so NULL and "" both select the
    // installed environment.
    if (env.empty())
        return true;
    return zvplat::codec::EqualNoCaseAscii(env, ZV_DRIVER_ENVIRONMENT);
}

// Builds the record in a local INFO while the packer places its strings, and returns the total
// bytes used. With a null pBuf the record is not copied out and only the size matters. The
// character type conv returns must match the string pointers of INFO.
template <typename INFO, typename Conv>
size_t layoutInfo2(const Conf &conf, BYTE *pBuf, Conv conv)
{
    INFO info;
    // The final memcpy copies padding bytes too, so they are cleared along with the fields.
    std::memset(&info, 0, sizeof info);
    Packer pack(pBuf, sizeof(INFO));
    auto file = [&](const char *key) {
        // A printer installed without a UI DLL has an empty configuration file.
        auto it = conf.find(key);
        // A missing or empty entry yields an empty string, not the bare folder path.
        if (it == conf.end() || it->second.empty())
            return pack.String(conv(""));
        // No separator is added here, so the folder constant has to end with one.
        return pack.String(conv(std::string(ZV_DRIVER_FOLDER) + it->second));
    };
    info.cVersion = 3;
    auto it = conf.find("DriverName");
    info.pName = pack.String(conv(it == conf.end() ? std::string() : it->second));
    info.pEnvironment = pack.String(conv(ZV_DRIVER_ENVIRONMENT));
    info.pDriverPath = file("DriverFile");
    info.pDataFile = file("DataFile");
    info.pConfigFile = file("ConfigFile");
    if (pBuf)
        std::memcpy(pBuf, &info, sizeof info);
    return pack.Used();
}

// The body of both entries; the environment as given (NULL for none), in UTF-8.
template <typename INFO, typename Conv>
BOOL getDriver(HANDLE hPrinter, const NameArg &environment, DWORD Level, LPBYTE pDriverInfo,
               DWORD cbBuf, LPDWORD pcbNeeded, Conv conv)
{
    std::string env = environment.get() ? *environment.get() : std::string();
    PrinterHandle h;
    if (!BeginQuery(hPrinter, &h, pcbNeeded))
        return FALSE;
    if (Level != 2) {
        // Levels 1 and 3 to 8 report "not implemented"; 0, 9 and above are invalid.
        SetLastError(Level >= 1 && Level <= 8 ? ERROR_CALL_NOT_IMPLEMENTED : ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // Drivers are installed for one environment only.
    if (!knownEnvironment(env)) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return FALSE;
    }
    Conf conf;
    // The configuration is read once, before the layout, so measuring and filling work from the
    // same values.
    if (!ReadConf(h.folder, &conf)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    return Deliver([&](BYTE *pBuf) { return layoutInfo2<INFO>(conf, pBuf, conv); }, pDriverInfo,
                   cbBuf, pcbNeeded);
}

} // namespace

ZVAPI BOOL WINAPI GetPrinterDriverA(HANDLE hPrinter, LPSTR pEnvironment, DWORD Level,
                                    LPBYTE pDriverInfo, DWORD cbBuf, LPDWORD pcbNeeded) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        // The NameArg temporary lives until getDriver returns, so passing it by reference is
        // sound.
        return getDriver<DRIVER_INFO_2A>(hPrinter, NameArg(pEnvironment), Level, pDriverInfo, cbBuf,
                                         pcbNeeded, zvplat::Utf8ToAnsi);
    });
}

ZVAPI BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level,
                                    LPBYTE pDriverInfo, DWORD cbBuf, LPDWORD pcbNeeded) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        // DRIVER_INFO_2W must stay paired with the UTF-16 converter, as its string fields are
        // wide.
        return getDriver<DRIVER_INFO_2W>(hPrinter, NameArg(pEnvironment), Level, pDriverInfo, cbBuf,
                                         pcbNeeded, zvplat::Utf8ToUtf16);
    });
}
