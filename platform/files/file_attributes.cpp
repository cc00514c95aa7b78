// File attributes and times as Windows reports them. The read-only bit is
// the host mode; the other bits a caller sets are kept in an extended
// attribute of the host file when the host allows it. A file with none kept
// reports FILE_ATTRIBUTE_ARCHIVE, as a file newly written on Windows does.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <string>

#include "file_object.h"

namespace zvplat::files {
namespace {

constexpr const char *kAttrName = "user.zvplat.attributes";
constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                        FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY;
constexpr int64_t kEpochDiff = 11644473600LL; // seconds from 1601 to 1970

} // namespace

DWORD AttributesOf(const std::string &hostPath, const struct stat &st)
{
    DWORD attrs = 0;
    char buf[16] = {};
    ssize_t n = getxattr(hostPath.c_str(), kAttrName, buf, sizeof(buf) - 1);
    bool kept = n > 0;
    if (kept)
        attrs = (DWORD)std::strtoul(buf, nullptr, 10) & kKept;
    if (S_ISDIR(st.st_mode))
        attrs = (attrs & ~(DWORD)(FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_ARCHIVE)) |
                FILE_ATTRIBUTE_DIRECTORY;
    else if (!kept)
        attrs = FILE_ATTRIBUTE_ARCHIVE;
    if ((st.st_mode & S_IWUSR) == 0)
        attrs |= FILE_ATTRIBUTE_READONLY;
    if (attrs & ~(DWORD)FILE_ATTRIBUTE_NORMAL)
        attrs &= ~(DWORD)FILE_ATTRIBUTE_NORMAL;
    return attrs != 0 ? attrs : FILE_ATTRIBUTE_NORMAL;
}

void StoreAttributes(const std::string &hostPath, DWORD attributes)
{
    struct stat st;
    if (::stat(hostPath.c_str(), &st) != 0)
        return;
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~(mode_t)(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    ::chmod(hostPath.c_str(), mode);
    std::string value = std::to_string(attributes & kKept);
    setxattr(hostPath.c_str(), kAttrName, value.data(), value.size(), 0);
}

FILETIME FileTimeFromTimespec(const struct timespec &ts)
{
    int64_t ticks = ((int64_t)ts.tv_sec + kEpochDiff) * 10000000LL + ts.tv_nsec / 100;
    if (ticks < 0)
        ticks = 0;
    FILETIME ft;
    ft.dwLowDateTime = (DWORD)(ticks & 0xFFFFFFFF);
    ft.dwHighDateTime = (DWORD)((uint64_t)ticks >> 32);
    return ft;
}

struct timespec TimespecFromFileTime(const FILETIME &ft)
{
    uint64_t ticks = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    struct timespec ts;
    ts.tv_sec = (time_t)((int64_t)(ticks / 10000000ULL) - kEpochDiff);
    ts.tv_nsec = (long)((ticks % 10000000ULL) * 100);
    return ts;
}

} // namespace zvplat::files
