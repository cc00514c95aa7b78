// Windows paths mapped onto folders under the machine's root:
//   C:\Dir\File       -> <root>/drives/c/Dir/File
//   \\server\share\F  -> <root>/unc/server/share/F
// Existing components match case-insensitively, as on Windows.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "zvplat/machine.h"

namespace fs = std::filesystem;

namespace zvplat {
namespace {

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    return true;
}

std::vector<std::string> splitComponents(std::string_view s)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == '\\' || c == '/') {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    return parts;
}

// Finds the entry of `dir` that matches `name` ignoring case; the exact name wins.
std::string matchEntry(const fs::path &dir, const std::string &name)
{
    std::error_code ec;
    if (fs::exists(dir / name, ec))
        return name;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (equalsNoCase(entry, name))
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

    std::vector<std::string> parts;
    for (auto &part : splitComponents(rest)) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (parts.size() > fixed)
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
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

} // namespace zvplat
