// The kind of drive a root folder lies on. A drive letter reports the kind
// the machine stores for it (a test maps a letter to a network share this
// way); without one it is a fixed disk where its folder exists, and drive
// C:, where the current folder lies, always is. A share root
// ("\\server\share\") is remote when the share exists. Anything that is not
// a root folder with its trailing backslash has no root folder.
#include <cctype>
#include <filesystem>
#include <string>

#include "file_object.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace fs = std::filesystem;

namespace {

using namespace zvplat::files;

bool isSlash(char c)
{
    return c == '\\' || c == '/';
}

bool folderExists(const std::string &winPath)
{
    std::string host = zvplat::HostPath(winPath);
    std::error_code ec;
    return !host.empty() && fs::is_directory(host, ec);
}

UINT driveType(const std::string &root)
{
    if (root.size() == 3 && std::isalpha((unsigned char)root[0]) && root[1] == ':' &&
        isSlash(root[2])) {
        char drive = (char)std::toupper((unsigned char)root[0]);
        UINT type = DRIVE_UNKNOWN;
        if (zvplat::StoredDriveType(drive, &type))
            return type;
        return drive == 'C' || folderExists(root) ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
    }
    // "\\server\share\": two names after the two slashes, and the last slash.
    if (root.size() > 2 && isSlash(root[0]) && isSlash(root[1]) && isSlash(root.back())) {
        std::string rest = root.substr(2, root.size() - 3);
        size_t sep = rest.find_first_of("\\/");
        if (sep == std::string::npos || sep == 0 || sep + 1 >= rest.size() ||
            rest.find_first_of("\\/", sep + 1) != std::string::npos)
            return DRIVE_NO_ROOT_DIR;
        return folderExists(root) ? DRIVE_REMOTE : DRIVE_NO_ROOT_DIR;
    }
    return DRIVE_NO_ROOT_DIR;
}

} // namespace

ZVAPI UINT WINAPI GetDriveTypeA(LPCSTR lpRootPathName) noexcept
{
    return zvplat::Entry(__func__, (UINT)DRIVE_UNKNOWN,
                         [&] { return GetDriveTypeW(zvplat::WideArg(lpRootPathName)); });
}

ZVAPI UINT WINAPI GetDriveTypeW(LPCWSTR lpRootPathName) noexcept
{
    return zvplat::Entry(__func__, (UINT)DRIVE_UNKNOWN, [&] {
        return driveType(lpRootPathName ? zvplat::Utf16ToUtf8(lpRootPathName) : "C:\\");
    });
}
