// Windows paths mapped onto folders under the machine's root:
//   C:\Dir\File       -> <root>/drives/c/Dir/File
//   \\server\share\F  -> <root>/unc/server/share/F
// Existing components match case-insensitively, as on Windows.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "zvplat/machine.h"
#include "strings/codec.h"
#include "base/path_parts.h"

namespace fs = std::filesystem;

namespace zvplat {
namespace {

// Finds the entry of `dir` that matches `name` ignoring case; the exact name wins.
std::string matchEntry(const fs::path &dir, const std::string &name)
{
    std::error_code ec;
    if (fs::exists(dir / name, ec))
        return name;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (zvplat::codec::EqualNoCaseAscii(entry, name))
            return entry;
    }
    return name;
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

    fs::path host = base;
    for (auto &part : parts)
        host /= matchEntry(host, part);
    return host.string();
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

} // namespace zvplat
