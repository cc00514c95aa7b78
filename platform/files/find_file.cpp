// FindFirstFile, FindNextFile and FindClose. The folder is listed once, when
// the search starts, and sorted ignoring case; names match the pattern's '*'
// and '?' ignoring case, "*.*" matches every name and a trailing ".*" also
// matches a name without an extension, as on Windows. Below a drive or share
// root the list starts with "." and "..".
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "file_object.h"
#include "base/entry.h"
#include "strings/codec.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;

namespace {

using namespace zvplat::files;

// Holds one search as a snapshot of matching names plus a cursor. findFirst splits the path into
// folder and pattern, lists and sorts the matches, and makes a handle only once nextEntry has
// filled the first record. findNext looks the object up by handle and takes the following entry
// from the same list, so files added later are not seen. Sizes, times and attributes are read only
// when an entry is handed out.
struct FindObject : zvplat::KernelObject
{
    struct Entry
    {
        std::string name; // UTF-8
        std::string host;
    };
    std::vector<Entry> entries;
    // Index of the next entry to try. It only grows, and is read and moved under lock so that two
    // threads sharing a handle do not get the same entry.
    size_t next = 0;
    std::mutex lock;
};

std::u16string folded(const std::string &utf8)
{
    return zvplat::codec::FoldCase(zvplat::Utf8ToUtf16(utf8));
}

// Both strings must already be folded, as units are compared exactly. With "a*c" and "abcc", the
// star first takes "b", the pattern runs out at the second "c", and the retry lets the star take
// "bc", which matches.
bool globMatch(const char16_t *p, const char16_t *n)
{
    // Iterative match with backtracking to the last '*'.
    const char16_t *star = nullptr;
    const char16_t *resume = nullptr;
    while (*n) {
        // The test against '*' matters because a host file name may itself contain one: the
        // pattern's star must stay a wildcard there, not be used up as a literal.
        if (*p == u'?' || (*p != u'*' && *p == *n)) {
            p++;
            n++;
        } else if (*p == u'*') {
            star = p++;
            resume = n;
        } else if (star) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == u'*')
        p++;
    return *p == 0;
}

bool nameMatches(const std::u16string &pattern, const std::string &name)
{
    std::u16string n = folded(name);
    if (pattern == u"*.*" || pattern == u"*")
        return true;
    if (globMatch(pattern.c_str(), n.c_str()))
        return true;
    // For example, "data.*" also matches "data", by trying "data" alone. The check for a dot keeps
    // names that have an extension out of this second attempt.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, u".*") == 0 &&
        n.find(u'.') == n.npos)
        return globMatch(pattern.substr(0, pattern.size() - 2).c_str(), n.c_str());
    return false;
}

// Fills the record fields that both forms share.
template <typename Data>
bool fillCommon(const FindObject::Entry &e, Data *data)
{
    struct stat st;
    // A file deleted since the listing, or a link whose target is gone, fails here and nextEntry
    // passes over it.
    if (::stat(e.host.c_str(), &st) != 0)
        return false;
    std::memset(data, 0, sizeof(*data));
    data->dwFileAttributes = AttributesOf(e.host, st);
    data->ftCreationTime = FileTimeFromTimespec(st.st_ctim);
    data->ftLastAccessTime = FileTimeFromTimespec(st.st_atim);
    data->ftLastWriteTime = FileTimeFromTimespec(st.st_mtim);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : (uint64_t)st.st_size;
    // A size of 5 GiB, 0x140000000, becomes high 1 and low 0x40000000.
    data->nFileSizeHigh = (DWORD)(size >> 32);
    data->nFileSizeLow = (DWORD)size;
    return true;
}

bool fill(const FindObject::Entry &e, WIN32_FIND_DATAA *data)
{
    std::string name = zvplat::Utf8ToAnsi(e.name);
    // The terminator needs a place too, so a name of MAX_PATH bytes is already too long. The
    // length is that of the converted name, so an entry can fit one form of the record and not the
    // other.
    if (name.size() >= MAX_PATH || !fillCommon(e, data))
        return false;
    std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
    return true;
}

bool fill(const FindObject::Entry &e, WIN32_FIND_DATAW *data)
{
    std::u16string name = zvplat::Utf8ToUtf16(e.name);
    if (name.size() >= MAX_PATH || !fillCommon(e, data))
        return false;
    std::memcpy(data->cFileName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    return true;
}

// Hands out the next entry that still exists and fits the record.
template <typename Data>
bool nextEntry(FindObject &find, Data *data)
{
    std::lock_guard<std::mutex> guard(find.lock);
    // The cursor moves before the result is known, so an entry that fails is skipped for good.
    while (find.next < find.entries.size())
        if (fill(find.entries[find.next++], data))
            return true;
    return false;
}

template <typename Data>
HANDLE findFirst(const std::string &utf8, Data *data)
{
    if (data == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string full = FullWindowsPath(utf8);
    size_t cut = full.rfind('\\');
    if (full.empty() || cut == std::string::npos || cut + 1 == full.size()) {
        SetLastError(full.empty() ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The final backslash stays, because the root test below counts backslashes.
    std::string folder = full.substr(0, cut + 1);
    std::string pattern = full.substr(cut + 1);
    if (pattern.find_first_of("<>:\"|") != std::string::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    std::string host = HostFromUtf8(folder);
    if (host.empty())
        return INVALID_HANDLE_VALUE;
    std::error_code ec;
    if (!fs::is_directory(host, ec)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }

    auto find = std::make_shared<FindObject>();
    std::u16string foldedPattern = folded(pattern);
    // An error ends the listing without failing the search; matches found so far are kept.
    for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (nameMatches(foldedPattern, name))
            find->entries.push_back({name, it->path().string()});
    }
    std::sort(find->entries.begin(), find->entries.end(),
              [](const FindObject::Entry &a, const FindObject::Entry &b) {
                  return folded(a.name) < folded(b.name);
              });
    // Components after the prefix: none below a drive, two (server, share) below "\\".
    size_t depth = std::count(folder.begin(), folder.end(), '\\') - 1;
    // "C:\" has one backslash, so depth 0, a root; "C:\a\" has depth 1. "\\server\share\" has
    // four, so depth 3, still a root.
    bool isRoot = folder.rfind("\\\\", 0) == 0 ? depth <= 3 : depth == 0;
    // The directory iterator leaves out "." and "..", so they are added here, after the sort to
    // keep them first. They must match too: "*.txt" gets neither.
    if (!isRoot) {
        std::vector<FindObject::Entry> dots;
        for (const char *dot : {".", ".."})
            if (nameMatches(foldedPattern, dot))
                dots.push_back({dot, (fs::path(host) / dot).string()});
        find->entries.insert(find->entries.begin(), dots.begin(), dots.end());
    }
    if (!nextEntry(*find, data)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = zvplat::NewHandle(find);
    return h != NULL ? h : INVALID_HANDLE_VALUE;
}

template <typename Data>
BOOL findNext(HANDLE hFindFile, Data *data)
{
    // The shared pointer keeps the search alive through this call even if another thread closes
    // the handle.
    std::shared_ptr<FindObject> find = zvplat::LookupHandle<FindObject>(hFindFile);
    if (!find) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (data == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!nextEntry(*find, data)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

// FindFirstFileA and W: the caller's name, refused when NULL, converted to
// UTF-8 by toUtf8.
template <typename CharT, typename Data, typename ToUtf8>
HANDLE findFirstNamed(const CharT *lpFileName, Data *data, ToUtf8 toUtf8)
{
    if (lpFileName == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return findFirst(toUtf8(lpFileName), data);
}

} // namespace

ZVAPI HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) noexcept
{
    return zvplat::Entry(__func__, INVALID_HANDLE_VALUE, [&]() -> HANDLE {
        return findFirstNamed(lpFileName, lpFindFileData, zvplat::AnsiToUtf8);
    });
}

ZVAPI HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) noexcept
{
    return zvplat::Entry(__func__, INVALID_HANDLE_VALUE, [&]() -> HANDLE {
        return findFirstNamed(lpFileName, lpFindFileData, zvplat::Utf16ToUtf8);
    });
}

ZVAPI BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) noexcept
{
    return zvplat::Entry(__func__, FALSE,
                         [&]() -> BOOL { return findNext(hFindFile, lpFindFileData); });
}

// The list is kept in UTF-8 and the record type picks the fill overload, so a search started with
// FindFirstFileA can continue here.
ZVAPI BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) noexcept
{
    return zvplat::Entry(__func__, FALSE,
                         [&]() -> BOOL { return findNext(hFindFile, lpFindFileData); });
}

ZVAPI BOOL WINAPI FindClose(HANDLE hFindFile) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (!zvplat::LookupHandle<FindObject>(hFindFile)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        zvplat::ReleaseHandle(hFindFile);
        return TRUE;
    });
}
