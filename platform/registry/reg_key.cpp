// Registry keys: open, create, close, delete, enumerate and describe.
// A handle keeps the rights it was opened with; calls that need a right the
// handle lacks give ERROR_ACCESS_DENIED, as on Windows.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "reg_store.h"
#include "base/entry.h"
#include "base/shared_file.h"
#include "files/file_object.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;

namespace {

using namespace zvplat::registry;

// Maps registry key calls onto host folders. A call turns its handle into a folder and a set of
// rights, splits the sub-key path into names and goes down one folder per name. Open and create
// then wrap the folder they reach in a new handle, while delete removes it. Enumeration and
// description work on the handle's own folder once the rights kept in the handle have been
// checked. Nothing but the handle objects lives between calls, so each call sees the folders as
// they are at that moment.
LONG newKeyHandle(const std::string &dir, REGSAM samDesired, PHKEY phkResult)
{
    auto key = std::make_shared<KeyObject>();
    key->hostDir = dir;
    // The rights asked for are kept as given; ResolveKeyFor compares later calls with them. A
    // handle opened with KEY_QUERY_VALUE alone cannot enumerate sub-keys.
    key->access = samDesired;
    HANDLE h = zvplat::NewHandle(key);
    // The callers have already set *phkResult to NULL, so it stays NULL when no handle can be
    // made.
    if (h == NULL)
        return ERROR_NOT_ENOUGH_MEMORY;
    *phkResult = (HKEY)h;
    return ERROR_SUCCESS;
}

// Walks down existing keys; "" when one is missing.
std::string walk(std::string dir, const std::vector<std::u16string> &names)
{
    // With no names the loop does not run and the starting folder comes back, so an empty sub-key
    // means the key of the handle itself.
    for (const auto &name : names) {
        // FindChild gives the folder as it is spelled on disk, so the path stays valid even when
        // the caller's case differs.
        dir = FindChild(dir, name);
        if (dir.empty())
            return "";
    }
    return dir;
}

// A sub-key path resolved against its key handle: the handle's folder and
// rights and the names of the path below it.
struct KeyPath
{
    std::string dir;
    REGSAM access = 0;
    // Empty when the sub-key is empty or holds nothing but backslashes.
    std::vector<std::u16string> names;
};

// The handle is checked before the path, so a bad handle is reported even when the sub-key is bad
// too. The folder must exist for this to succeed; the names below it are not looked up here.
LONG resolvePath(HKEY hKey, const std::u16string &subKey, KeyPath &path)
{
    LONG err = ResolveKey(hKey, path.dir, path.access);
    if (err != ERROR_SUCCESS)
        return err;
    return SplitSubKey(subKey, path.names) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

LONG openKey(HKEY hKey, const std::u16string &subKey, DWORD ulOptions, REGSAM samDesired,
             PHKEY phkResult)
{
    if (phkResult == NULL)
        return ERROR_INVALID_PARAMETER;
    *phkResult = NULL;
    // Refused up front, so that a caller asking for the link itself is not handed an ordinary key.
    if (ulOptions & REG_OPTION_OPEN_LINK)
        return ERROR_CALL_NOT_IMPLEMENTED;
    KeyPath path;
    if (LONG err = resolvePath(hKey, subKey, path))
        return err;
    std::string found = walk(path.dir, path.names);
    if (found.empty())
        return ERROR_FILE_NOT_FOUND;
    // The new handle carries samDesired, not the rights of hKey.
    return newKeyHandle(found, samDesired, phkResult);
}

// Goes down the path like walk, but makes each folder that is missing. Folders made for earlier
// names stay when a later step fails: nothing is rolled back.
LONG createKey(HKEY hKey, const std::u16string &subKey, DWORD dwOptions, REGSAM samDesired,
               PHKEY phkResult, LPDWORD lpdwDisposition)
{
    if (phkResult == NULL)
        return ERROR_INVALID_PARAMETER;
    *phkResult = NULL;
    if (dwOptions & (REG_OPTION_VOLATILE | REG_OPTION_CREATE_LINK | REG_OPTION_BACKUP_RESTORE |
                     REG_OPTION_OPEN_LINK))
        return ERROR_CALL_NOT_IMPLEMENTED;
    KeyPath path;
    if (LONG err = resolvePath(hKey, subKey, path))
        return err;
    bool created = false;
    for (const auto &name : path.names) {
        // This first look takes no lock, so a path whose keys all exist is opened without locking
        // anything.
        std::string child = FindChild(path.dir, name);
        if (child.empty()) {
            // The right is tested only when a folder is missing, so a handle without it can still
            // open an existing key through this call.
            if (!(path.access & KEY_CREATE_SUB_KEY))
                return ERROR_ACCESS_DENIED;
            // Looked for again under the parent's lock, so that two processes
            // creating one key in different case make one folder.
            zvplat::MachineLock lock(path.dir);
            if (lock.Error() != ERROR_SUCCESS)
                return (LONG)lock.Error();
            child = FindChild(path.dir, name);
            // When another process made the key between the two looks, it is used as found and
            // does not count as created here.
            if (child.empty()) {
                child = ChildPath(path.dir, name);
                if (zvplat::CheckWritePath(child) != ERROR_SUCCESS)
                    return ERROR_ACCESS_DENIED;
                std::error_code ec;
                // create_directory also gives false for a folder that is already there, hence the
                // second test.
                if (!fs::create_directory(child, ec) && !fs::is_directory(child, ec))
                    return ec ? (LONG)zvplat::WriteErrorFromErrno(ec.value()) : ERROR_CANTWRITE;
                // One new level is enough: for a\b where a exists and b does not, the result is
                // REG_CREATED_NEW_KEY.
                created = true;
            }
        }
        path.dir = child;
        path.access = KEY_ALL_ACCESS; // the keys on the way are reached through the one handle
    }
    LONG err = newKeyHandle(path.dir, samDesired, phkResult);
    // The disposition is written only when the caller really gets a handle.
    if (err == ERROR_SUCCESS && lpdwDisposition != NULL)
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return err;
}

// Only a key without child keys can go, as on Windows.
LONG deleteKey(HKEY hKey, const std::u16string &subKey)
{
    KeyPath path;
    if (LONG err = resolvePath(hKey, subKey, path))
        return err;
    // No names means the handle's own key, which this call does not delete; the error depends on
    // the kind of handle.
    if (path.names.empty())
        return IsPredefined(hKey) ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER;
    std::string found = walk(path.dir, path.names);
    if (found.empty())
        return ERROR_FILE_NOT_FOUND;
    // ChildNames lists folders only, so the values file does not count as a child.
    if (!ChildNames(found).empty())
        return ERROR_ACCESS_DENIED;
    std::error_code ec;
    // The values file must go first, because fs::remove takes away a folder only when it is empty.
    // A key without values may have no such file, so the result is not looked at.
    fs::remove(fs::path(found) / ".values", ec);
    if (!fs::remove(found, ec))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// A NULL sub-key becomes an empty one, which open and create take as the handle's own key.
std::u16string wideOf(LPCWSTR s)
{
    return s ? std::u16string(s) : u"";
}

// Takes the time of the values file, or of the folder when that file is not there. If neither can
// be read, the time stays zero.
FILETIME writeTimeOf(const std::string &dir)
{
    struct stat st;
    FILETIME ft = {0, 0};
    std::string values = (fs::path(dir) / ".values").string();
    if (::stat(values.c_str(), &st) == 0 || ::stat(dir.c_str(), &st) == 0)
        ft = zvplat::files::FileTimeFromTimespec(st.st_mtim);
    return ft;
}

} // namespace

// The ANSI forms that take names only convert them and call the wide ones.
ZVAPI LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                PHKEY phkResult) noexcept
{
    return zvplat::StatusEntry(__func__, [&] {
        return RegOpenKeyExW(hKey, zvplat::WideArg(lpSubKey), ulOptions, samDesired, phkResult);
    });
}

ZVAPI LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                PHKEY phkResult) noexcept
{
    return zvplat::StatusEntry(__func__, [&] {
        return openKey(hKey, wideOf(lpSubKey), ulOptions, samDesired, phkResult);
    });
}

// Keys have no class: the class argument is not kept.
ZVAPI LONG WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR,
                                  DWORD dwOptions, REGSAM samDesired,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                                  LPDWORD lpdwDisposition) noexcept
{
    return zvplat::StatusEntry(__func__, [&] {
        return RegCreateKeyExW(hKey, zvplat::WideArg(lpSubKey), Reserved, NULL, dwOptions,
                               samDesired, lpSecurityAttributes, phkResult, lpdwDisposition);
    });
}

// The unnamed arguments (reserved, class and security attributes) are accepted and have no effect.
ZVAPI LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD dwOptions,
                                  REGSAM samDesired, LPSECURITY_ATTRIBUTES, PHKEY phkResult,
                                  LPDWORD lpdwDisposition) noexcept
{
    return zvplat::StatusEntry(__func__, [&] {
        return createKey(hKey, wideOf(lpSubKey), dwOptions, samDesired, phkResult, lpdwDisposition);
    });
}

ZVAPI LONG WINAPI RegCloseKey(HKEY hKey) noexcept
{
    return zvplat::StatusEntry(__func__, [&]() -> LONG {
        // Predefined keys have no handle object to release; closing one does nothing and it stays
        // usable.
        if (IsPredefined(hKey))
            return ERROR_SUCCESS;
        if (!zvplat::LookupHandle<KeyObject>(hKey))
            return ERROR_INVALID_HANDLE;
        zvplat::ReleaseHandle(hKey);
        return ERROR_SUCCESS;
    });
}

ZVAPI LONG WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) noexcept
{
    return zvplat::StatusEntry(__func__,
                               [&] { return RegDeleteKeyW(hKey, zvplat::WideArg(lpSubKey)); });
}

ZVAPI LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) noexcept
{
    return zvplat::StatusEntry(__func__, [&] {
        // NULL is refused here, unlike in open and create. An empty string goes on to deleteKey,
        // which refuses it with its own error.
        return lpSubKey ? deleteKey(hKey, wideOf(lpSubKey)) : ERROR_INVALID_PARAMETER;
    });
}

// Child keys in name order. *lpcchName holds the buffer's size with the NUL;
// on success it becomes the name's length without it. Too small a buffer
// gives ERROR_MORE_DATA.
ZVAPI LONG WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD,
                                LPSTR lpClass, LPDWORD lpcchClass,
                                PFILETIME lpftLastWriteTime) noexcept
{
    return zvplat::StatusEntry(__func__, [&]() -> LONG {
        if (lpName == NULL || lpcchName == NULL)
            return ERROR_INVALID_PARAMETER;
        std::string dir;
        if (LONG err = ResolveKeyFor(hKey, KEY_ENUMERATE_SUB_KEYS, dir))
            return err;
        // The list is read and sorted again on every call, so indexes move when keys come or go.
        // With A, B and C, deleting A makes B index 0; a caller that deletes while counting up
        // would skip B.
        std::vector<std::u16string> names = ChildNames(dir);
        if (dwIndex >= names.size())
            return ERROR_NO_MORE_ITEMS;
        std::string name = zvplat::Utf16ToAnsi(names[dwIndex]);
        // A name of 5 characters needs a size of at least 6. On failure *lpcchName keeps the
        // caller's value and does not tell the size needed.
        if (*lpcchName <= name.size())
            return ERROR_MORE_DATA;
        std::memcpy(lpName, name.c_str(), name.size() + 1);
        *lpcchName = (DWORD)name.size();
        // The class is always reported as empty; the NUL is written only if there is room for it.
        if (lpClass != NULL && lpcchClass != NULL && *lpcchClass > 0)
            lpClass[0] = '\0';
        if (lpcchClass != NULL)
            *lpcchClass = 0;
        if (lpftLastWriteTime != NULL)
            *lpftLastWriteTime = writeTimeOf(ChildPath(dir, names[dwIndex]));
        return ERROR_SUCCESS;
    });
}

// Counts and longest lengths: names in characters without the NUL, data in bytes.
ZVAPI LONG WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD,
                                   LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen,
                                   LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                                   LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                   LPDWORD lpcbSecurityDescriptor,
                                   PFILETIME lpftLastWriteTime) noexcept
{
    return zvplat::StatusEntry(__func__, [&]() -> LONG {
        std::string dir;
        if (LONG err = ResolveKeyFor(hKey, KEY_QUERY_VALUE, dir))
            return err;
        std::vector<std::u16string> names = ChildNames(dir);
        std::vector<Value> values;
        // The result is not checked: a damaged values file counts as no values.
        ReadValues(dir, values);
        DWORD maxKey = 0, maxName = 0, maxData = 0;
        for (const auto &n : names)
            maxKey = n.size() > maxKey ? (DWORD)n.size() : maxKey;
        for (const auto &v : values) {
            maxName = v.name.size() > maxName ? (DWORD)v.name.size() : maxName;
            // This is the stored size, so strings count as UTF-16: "abc" with its NUL gives 8, not
            // 4.
            maxData = v.data.size() > maxData ? (DWORD)v.data.size() : maxData;
        }
        if (lpClass != NULL && lpcchClass != NULL && *lpcchClass > 0)
            lpClass[0] = '\0';
        if (lpcchClass != NULL)
            *lpcchClass = 0;
        // Each result is optional; a NULL pointer just skips it.
        if (lpcSubKeys)
            *lpcSubKeys = (DWORD)names.size();
        if (lpcbMaxSubKeyLen)
            *lpcbMaxSubKeyLen = maxKey;
        if (lpcbMaxClassLen)
            *lpcbMaxClassLen = 0;
        if (lpcValues)
            *lpcValues = (DWORD)values.size();
        if (lpcbMaxValueNameLen)
            *lpcbMaxValueNameLen = maxName;
        if (lpcbMaxValueLen)
            *lpcbMaxValueLen = maxData;
        if (lpcbSecurityDescriptor)
            *lpcbSecurityDescriptor = 0;
        if (lpftLastWriteTime)
            *lpftLastWriteTime = writeTimeOf(dir);
        return ERROR_SUCCESS;
    });
}

// Every change is written when it is made: nothing waits to be flushed.
ZVAPI LONG WINAPI RegFlushKey(HKEY hKey) noexcept
{
    return zvplat::StatusEntry(__func__, [&] {
        std::string dir;
        REGSAM access;
        // Only the handle is checked, so a closed handle or a deleted key still gives its error.
        return ResolveKey(hKey, dir, access);
    });
}
