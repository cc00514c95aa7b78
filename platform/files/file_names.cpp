// Windows names of files: full paths, the step to host paths with the errors
// Windows gives for bad names, and the copy of a path into a caller's buffer.
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "file_object.h"
#include "base/path_parts.h"
#include "base/shared_file.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;

namespace zvplat::files {
namespace {

// Characters Windows refuses inside a name (after the drive or share prefix).
bool validName(std::string_view full)
{
    size_t start = (full.size() >= 2 && full[1] == ':') ? 2 : 0;
    for (size_t i = start; i < full.size(); i++) {
        unsigned char c = (unsigned char)full[i];
        if (c < 0x20 || std::strchr("<>:\"|?*", c) != nullptr)
            return false;
    }
    return true;
}

} // namespace

std::string FullWindowsPath(std::string_view utf8)
{
    if (utf8.empty())
        return "";
    std::string path(utf8);
    for (char &c : path)
        if (c == '/')
            c = '\\';
    bool trailing = path.back() == '\\';

    std::string prefix;
    std::string rest;
    size_t fixed = 0; // components ".." may not remove (server and share)
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        prefix = "\\";
        rest = path.substr(2);
        fixed = 2;
    } else if (path.size() >= 2 && std::isalpha((unsigned char)path[0]) && path[1] == ':') {
        prefix = std::string(1, (char)std::toupper((unsigned char)path[0])) + ":";
        rest = path.substr(2); // "X:name" starts at the drive's root, its current folder
    } else {
        prefix = "C:"; // "\name" and "name" start at the root of the current drive
        rest = path;
    }

    std::vector<std::string> parts = PathComponents(rest, fixed);
    std::string out = prefix;
    for (auto &part : parts)
        out += "\\" + part;
    if (parts.empty() || trailing)
        out += "\\";
    return out;
}

std::string HostFromUtf8(std::string_view path)
{
    std::string full = FullWindowsPath(path);
    if (full.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return "";
    }
    if (!validName(full)) {
        SetLastError(ERROR_INVALID_NAME);
        return "";
    }
    // Drive C: always exists on Windows; a fresh machine root has no folder for it yet.
    if (full[0] == 'C') {
        std::error_code ec;
        fs::path drive = fs::path(RootFolder()) / "drives" / "c";
        if (!fs::is_directory(drive, ec))
            fs::create_directories(drive, ec);
    }
    std::string host = HostPath(full);
    if (host.empty())
        SetLastError(ERROR_PATH_NOT_FOUND);
    return host;
}

std::string HostFromAnsi(LPCSTR path)
{
    if (path == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return "";
    }
    return HostFromUtf8(AnsiToUtf8(path));
}

std::string HostFromWide(LPCWSTR path)
{
    if (path == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return "";
    }
    return HostFromUtf8(Utf16ToUtf8(path));
}

bool WriteAllowed(const std::string &hostPath)
{
    return hostPath.empty() || WritePathAllowed(hostPath);
}

bool EntryWriteAllowed(const std::string &hostPath)
{
    return hostPath.empty() || WritePathAllowed(fs::path(hostPath).parent_path().string());
}

DWORD MissingError(const std::string &hostPath)
{
    std::error_code ec;
    fs::path parent = fs::path(hostPath).parent_path();
    return fs::is_directory(parent, ec) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD ErrorFromErrno(int err, const std::string &hostPath)
{
    switch (err) {
    case ENOENT: return MissingError(hostPath);
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_ACCESS_DENIED;
    }
}

DWORD DeliverAnsi(const std::string &utf8, LPSTR buffer, DWORD size)
{
    std::string text = Utf8ToAnsi(utf8);
    if (buffer == NULL || size <= text.size())
        return (DWORD)text.size() + 1;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return (DWORD)text.size();
}

DWORD DeliverWide(const std::string &utf8, LPWSTR buffer, DWORD size)
{
    std::u16string text = Utf8ToUtf16(utf8);
    if (buffer == NULL || size <= text.size())
        return (DWORD)text.size() + 1;
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return (DWORD)text.size();
}

} // namespace zvplat::files
