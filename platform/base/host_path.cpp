// Windows paths mapped onto folders under the machine's root:
//   C:\Dir\File       -> <root>/drives/c/Dir/File
//   \\server\share\F  -> <root>/unc/server/share/F
// Existing components match case-insensitively, as on Windows.
#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "zvplat/machine.h"
#include "strings/codec.h"
#include "base/path_parts.h"

namespace fs = std::filesystem;

namespace zvplat {
namespace {

// Finds the entry of `dir` that matches `name` ignoring case; the exact name
// wins. The folder is read with readdir, without a path object per entry.
std::string matchEntry(const fs::path &dir, const std::string &name)
{
    std::error_code ec;
    if (fs::exists(dir / name, ec))
        return name;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        return name;
    std::string found = name;
    while (struct dirent *e = readdir(d)) {
        std::string_view entry(e->d_name);
        if (entry != "." && entry != ".." && codec::EqualNoCaseAscii(entry, name)) {
            found = std::string(entry);
            break;
        }
    }
    closedir(d);
    return found;
}

// Folders already resolved: the Windows folder (its components as given,
// under one base) to the host folder it reached. An entry is used only while
// its host folder still exists, so a folder removed or replaced is resolved
// again; a lookup costs one status call instead of one per component.
std::mutex g_folderLock;
std::unordered_map<std::string, std::string> g_folders;
constexpr size_t kMaxFolders = 4096;

std::string folderKey(const fs::path &base, const std::vector<std::string> &parts, size_t count)
{
    std::string key = base.string();
    for (size_t i = 0; i < count; i++) {
        key += '\\';
        key += parts[i];
    }
    return key;
}

bool cachedFolder(const std::string &key, fs::path &host)
{
    std::string found;
    {
        std::lock_guard<std::mutex> lock(g_folderLock);
        auto it = g_folders.find(key);
        if (it == g_folders.end())
            return false;
        found = it->second;
    }
    std::error_code ec;
    if (!fs::is_directory(found, ec)) {
        std::lock_guard<std::mutex> lock(g_folderLock);
        g_folders.erase(key);
        return false;
    }
    host = found;
    return true;
}

void storeFolder(const std::string &key, const fs::path &host)
{
    std::error_code ec;
    if (!fs::is_directory(host, ec))
        return;
    std::lock_guard<std::mutex> lock(g_folderLock);
    if (g_folders.size() >= kMaxFolders)
        g_folders.clear();
    g_folders[key] = host.string();
}

} // namespace

std::string HostPath(std::string_view winPath)
{
    fs::path base = fs::path(RootFolder());
    std::string_view rest;
    size_t fixed = 0; // components that ".." may not climb above

    if (winPath.size() >= 2 && std::isalpha((unsigned char)winPath[0]) && winPath[1] == ':') {
        if (winPath.size() > 2 && winPath[2] != '\\' && winPath[2] != '/')
            return ""; // drive-relative paths are not supported
        base = base / "drives" / std::string(1, (char)std::tolower((unsigned char)winPath[0]));
        rest = winPath.substr(2);
    } else if (winPath.size() >= 2 && (winPath[0] == '\\' || winPath[0] == '/') &&
               (winPath[1] == '\\' || winPath[1] == '/')) {
        base = base / "unc";
        rest = winPath.substr(2);
        fixed = 2; // server and share
    } else {
        return "";
    }

    std::vector<std::string> parts = PathComponents(rest, fixed);
    if (parts.size() < fixed)
        return "";

    // The folder part through the cache, then the last component.
    fs::path host = base;
    size_t cFolder = parts.empty() ? 0 : parts.size() - 1;
    if (cFolder > 0) {
        std::string key = folderKey(base, parts, cFolder);
        if (!cachedFolder(key, host)) {
            host = base;
            for (size_t i = 0; i < cFolder; i++)
                host /= matchEntry(host, parts[i]);
            storeFolder(key, host);
        }
    }
    if (!parts.empty())
        host /= matchEntry(host, parts.back());
    return host.string();
}

std::vector<std::string> PathComponents(std::string_view rest, size_t fixed)
{
    std::vector<std::string> parts;
    std::string cur;
    auto take = [&] {
        if (cur == "..") {
            if (parts.size() > fixed)
                parts.pop_back();
        } else if (!cur.empty() && cur != ".") {
            parts.push_back(cur);
        }
        cur.clear();
    };
    for (char c : rest) {
        if (c == '\\' || c == '/')
            take();
        else
            cur += c;
    }
    take();
    return parts;
}

std::string WindowsPath(std::string_view hostPath)
{
    fs::path root = fs::path(RootFolder()).lexically_normal();
    fs::path rel = fs::path(hostPath).lexically_normal().lexically_relative(root);
    auto it = rel.begin();
    if (rel.empty() || it == rel.end())
        return "";
    std::string first = it->string();
    std::string out;
    ++it;
    if (first == "drives") {
        if (it == rel.end())
            return "";
        std::string drive = it->string();
        if (drive.size() != 1)
            return "";
        out = std::string(1, (char)std::toupper((unsigned char)drive[0])) + ":";
        ++it;
        if (it == rel.end())
            return out + "\\";
    } else if (first == "unc") {
        out = "\\";
    } else {
        return "";
    }
    for (; it != rel.end(); ++it)
        if (!it->empty() && it->string() != ".")
            out += "\\" + it->string();
    return out;
}

} // namespace zvplat
