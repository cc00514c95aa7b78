// The machine's fixed folders and temporary files: the Windows and system
// folders, the user's temporary folder (made on first use) and unique
// temporary names, created with O_EXCL so that processes never share one.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "file_object.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace fs = std::filesystem;

namespace {

using namespace zvplat::files;

constexpr const char *kWindowsFolder = "C:\\WINDOWS";
constexpr const char *kSystemFolder = "C:\\WINDOWS\\system32";

// The user's name as a folder name: one that could leave the folder is not taken.
std::string userName()
{
    std::string name = zvplat::HostUserName();
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
        return "User";
    return name;
}

// A fixed folder: made on the host when it is missing, so callers can use it.
std::string ensureFolder(const std::string &winPath, bool privateFolder)
{
    std::string host = zvplat::HostPath(winPath);
    std::error_code ec;
    if (!host.empty() && !fs::is_directory(host, ec)) {
        fs::create_directories(host, ec);
        if (privateFolder)
            ::chmod(host.c_str(), 0700);
    }
    return winPath;
}

std::string tempFolder()
{
    return ensureFolder("C:\\Users\\" + userName() + "\\AppData\\Local\\Temp", true) + "\\";
}

// The first three characters of a prefix (UTF-16 units, so no character is cut).
std::string prefixOf(const std::string &utf8)
{
    std::u16string wide = zvplat::Utf8ToUtf16(utf8);
    if (wide.size() > 3)
        wide.resize(3);
    return zvplat::Utf16ToUtf8(wide);
}

std::atomic<unsigned> g_nextUnique{0};

unsigned firstUnique()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (unsigned)(ts.tv_nsec / 1000 ^ ts.tv_sec ^ ((unsigned)getpid() << 4));
}

std::string tempName(const std::string &folder, const std::string &prefix, unsigned unique)
{
    std::string name = folder;
    if (!name.empty() && name.back() != '\\' && name.back() != '/')
        name += '\\';
    char hex[8];
    std::snprintf(hex, sizeof(hex), "%04X", unique & 0xFFFF);
    return name + prefixOf(prefix) + hex + ".tmp";
}

// Builds (and, when uUnique is 0, creates) the name; returns the number used
// and the Windows name in `out`, or 0 with last error set.
UINT tempFileName(const std::string &folder, const std::string &prefix, UINT uUnique,
                  std::string &out)
{
    if (uUnique != 0) {
        out = tempName(folder, prefix, uUnique);
        return uUnique;
    }
    std::string hostFolder = HostFromUtf8(folder);
    if (hostFolder.empty())
        return 0;
    std::error_code ec;
    if (!fs::is_directory(hostFolder, ec)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    unsigned expected = 0;
    g_nextUnique.compare_exchange_strong(expected, firstUnique());
    for (unsigned tries = 0; tries < 0x10000; tries++) {
        unsigned unique = g_nextUnique.fetch_add(1) & 0xFFFF;
        if (unique == 0)
            continue;
        std::string name = tempName(folder, prefix, unique);
        std::string host = HostFromUtf8(name);
        if (host.empty() || !WriteAllowed(host))
            return 0;
        // The unique file is a temporary file: the user's own.
        int fd = ::open(host.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            StoreAttributes(host, FILE_ATTRIBUTE_ARCHIVE);
            out = name;
            return unique;
        }
        if (errno != EEXIST) {
            SetLastError(ErrorFromErrno(errno, host));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

} // namespace

ZVAPI DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) noexcept
{
    return zvplat::Entry(__func__, (DWORD)0,
                         [&] { return DeliverAnsi(tempFolder(), lpBuffer, nBufferLength); });
}

ZVAPI DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) noexcept
{
    return zvplat::Entry(__func__, (DWORD)0,
                         [&] { return DeliverWide(tempFolder(), lpBuffer, nBufferLength); });
}

namespace {

std::string utf8Of(LPCSTR s)
{
    return zvplat::AnsiToUtf8(s);
}
std::string utf8Of(LPCWSTR s)
{
    return zvplat::Utf16ToUtf8(s);
}
std::string callerText(const std::string &utf8, LPSTR)
{
    return zvplat::Utf8ToAnsi(utf8);
}
std::u16string callerText(const std::string &utf8, LPWSTR)
{
    return zvplat::Utf8ToUtf16(utf8);
}

// The body of both entries. lpTempFileName holds MAX_PATH characters; a
// longer name fails with ERROR_BUFFER_OVERFLOW.
template <typename CharT>
UINT tempFileEntry(const CharT *lpPathName, const CharT *lpPrefixString, UINT uUnique,
                   CharT *lpTempFileName)
{
    if (lpPathName == NULL || lpTempFileName == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string name;
    UINT unique = tempFileName(utf8Of(lpPathName), lpPrefixString ? utf8Of(lpPrefixString) : "",
                               uUnique, name);
    if (unique == 0)
        return 0;
    auto text = callerText(name, lpTempFileName);
    if (text.size() >= MAX_PATH) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    std::memcpy(lpTempFileName, text.c_str(), (text.size() + 1) * sizeof(CharT));
    return unique;
}

} // namespace

ZVAPI UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                                   LPSTR lpTempFileName) noexcept
{
    return zvplat::Entry(__func__, (UINT)0, [&] {
        return tempFileEntry(lpPathName, lpPrefixString, uUnique, lpTempFileName);
    });
}

ZVAPI UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique,
                                   LPWSTR lpTempFileName) noexcept
{
    return zvplat::Entry(__func__, (UINT)0, [&] {
        return tempFileEntry(lpPathName, lpPrefixString, uUnique, lpTempFileName);
    });
}

ZVAPI UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) noexcept
{
    return zvplat::Entry(__func__, (UINT)0, [&] {
        return (UINT)DeliverAnsi(ensureFolder(kWindowsFolder, false), lpBuffer, uSize);
    });
}

ZVAPI UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) noexcept
{
    return zvplat::Entry(__func__, (UINT)0, [&] {
        return (UINT)DeliverWide(ensureFolder(kWindowsFolder, false), lpBuffer, uSize);
    });
}

ZVAPI UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) noexcept
{
    return zvplat::Entry(__func__, (UINT)0, [&] {
        return (UINT)DeliverAnsi(ensureFolder(kSystemFolder, false), lpBuffer, uSize);
    });
}

ZVAPI UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) noexcept
{
    return zvplat::Entry(__func__, (UINT)0, [&] {
        return (UINT)DeliverWide(ensureFolder(kSystemFolder, false), lpBuffer, uSize);
    });
}
