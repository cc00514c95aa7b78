// Registry values: query, set, delete and enumerate. Strings are kept as
// UTF-16; the A calls take and give them in the ANSI code page, and their
// sizes are the ANSI sizes. A query with no data buffer gives the size; a
// buffer too small gives ERROR_MORE_DATA with the size needed.
#include <cstring>

#include "reg_store.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace {

using namespace zvplat::registry;

// The data of a value as the caller's form sees it.
std::string dataFor(const Value &v, bool ansi)
{
    return ansi && IsStringType(v.type) ? Utf16DataToAnsi(v.data) : v.data;
}

// Writes the type, size and data the query rules give.
LONG deliverData(const Value &v, bool ansi, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (lpData != NULL && lpcbData == NULL)
        return ERROR_INVALID_PARAMETER;
    std::string data = dataFor(v, ansi);
    if (lpType != NULL)
        *lpType = v.type;
    if (lpcbData == NULL)
        return ERROR_SUCCESS;
    DWORD room = *lpcbData;
    *lpcbData = (DWORD)data.size();
    if (lpData == NULL)
        return ERROR_SUCCESS;
    if (room < data.size())
        return ERROR_MORE_DATA;
    std::memcpy(lpData, data.data(), data.size());
    return ERROR_SUCCESS;
}

LONG queryValue(HKEY hKey, const std::u16string &name, bool ansi, LPDWORD lpType, LPBYTE lpData,
                LPDWORD lpcbData)
{
    std::string dir;
    if (LONG err = ResolveKeyFor(hKey, KEY_QUERY_VALUE, dir))
        return err;
    std::vector<Value> values;
    ReadValues(dir, values);
    int at = FindValue(values, name);
    if (at < 0)
        return ERROR_FILE_NOT_FOUND;
    return deliverData(values[at], ansi, lpType, lpData, lpcbData);
}

struct SetChange
{
    Value value;
};

LONG applySet(std::vector<Value> &values, void *context)
{
    Value &v = static_cast<SetChange *>(context)->value;
    int at = FindValue(values, v.name);
    if (at >= 0)
        values[at] = std::move(v);
    else
        values.push_back(std::move(v));
    return ERROR_SUCCESS;
}

LONG applyDelete(std::vector<Value> &values, void *context)
{
    int at = FindValue(values, *static_cast<const std::u16string *>(context));
    if (at < 0)
        return ERROR_FILE_NOT_FOUND;
    values.erase(values.begin() + at);
    return ERROR_SUCCESS;
}

LONG setValue(HKEY hKey, const std::u16string &name, DWORD dwType, const BYTE *lpData, DWORD cbData)
{
    if (lpData == NULL && cbData != 0)
        return ERROR_INVALID_PARAMETER;
    std::string dir;
    LONG err = ResolveKeyFor(hKey, KEY_SET_VALUE, dir);
    if (err != ERROR_SUCCESS)
        return err;
    SetChange change;
    change.value.name = name;
    change.value.type = dwType;
    if (cbData != 0)
        change.value.data.assign((const char *)lpData, cbData);
    return UpdateValues(dir, applySet, &change);
}

LONG deleteValue(HKEY hKey, std::u16string name)
{
    std::string dir;
    LONG err = ResolveKeyFor(hKey, KEY_SET_VALUE, dir);
    if (err != ERROR_SUCCESS)
        return err;
    return UpdateValues(dir, applyDelete, &name);
}

std::u16string nameOf(LPCWSTR s)
{
    return s ? std::u16string(s) : u"";
}

} // namespace

ZVAPI LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType,
                                   LPBYTE lpData, LPDWORD lpcbData) noexcept
{
    return zvplat::StatusEntry(__func__, [&] {
        return queryValue(hKey, nameOf(zvplat::WideArg(lpValueName)), true, lpType, lpData,
                          lpcbData);
    });
}

ZVAPI LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType,
                                   LPBYTE lpData, LPDWORD lpcbData) noexcept
{
    return zvplat::StatusEntry(__func__, [&] {
        return queryValue(hKey, nameOf(lpValueName), false, lpType, lpData, lpcbData);
    });
}

// String data is stored as the wide form writes it.
ZVAPI LONG WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                                 const BYTE *lpData, DWORD cbData) noexcept
{
    return zvplat::StatusEntry(__func__, [&]() -> LONG {
        if (lpData == NULL && cbData != 0)
            return ERROR_INVALID_PARAMETER;
        if (!IsStringType(dwType))
            return RegSetValueExW(hKey, zvplat::WideArg(lpValueName), Reserved, dwType, lpData,
                                  cbData);
        std::string wide = AnsiDataToUtf16(lpData, cbData);
        return RegSetValueExW(hKey, zvplat::WideArg(lpValueName), Reserved, dwType,
                              (const BYTE *)wide.data(), (DWORD)wide.size());
    });
}

ZVAPI LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType,
                                 const BYTE *lpData, DWORD cbData) noexcept
{
    return zvplat::StatusEntry(
        __func__, [&] { return setValue(hKey, nameOf(lpValueName), dwType, lpData, cbData); });
}

ZVAPI LONG WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) noexcept
{
    return zvplat::StatusEntry(__func__,
                               [&] { return RegDeleteValueW(hKey, zvplat::WideArg(lpValueName)); });
}

ZVAPI LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) noexcept
{
    return zvplat::StatusEntry(__func__, [&] { return deleteValue(hKey, nameOf(lpValueName)); });
}

// Values in the order they were first set. The name buffer's size is in
// characters with the NUL and comes back as the length without it; too small
// a name or data buffer gives ERROR_MORE_DATA.
ZVAPI LONG WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                                LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) noexcept
{
    return zvplat::StatusEntry(__func__, [&]() -> LONG {
        if (lpValueName == NULL || lpcchValueName == NULL)
            return ERROR_INVALID_PARAMETER;
        std::string dir;
        if (LONG err = ResolveKeyFor(hKey, KEY_QUERY_VALUE, dir))
            return err;
        std::vector<Value> values;
        ReadValues(dir, values);
        if (dwIndex >= values.size())
            return ERROR_NO_MORE_ITEMS;
        const Value &v = values[dwIndex];
        std::string name = zvplat::Utf16ToAnsi(v.name);
        if (*lpcchValueName <= name.size())
            return ERROR_MORE_DATA;
        std::memcpy(lpValueName, name.c_str(), name.size() + 1);
        *lpcchValueName = (DWORD)name.size();
        return deliverData(v, true, lpType, lpData, lpcbData);
    });
}
