// Where the registry keeps keys and values. A key is a folder under
// <root>/registry/<hive>/ named after the key (names match ignoring case and
// keep the case they were created with); its values are one file, .values,
// in that folder. Writers change it under a lock that every process of the
// machine honours and rename a whole new file into place, so readers see
// whole changes.
#pragma once

#include <string>
#include <vector>

#include "win/registry.h"
#include "zvplat/handles.h"
#include "zvplat/machine.h"

namespace zvplat::registry {

// An open key behind a handle of the kernel-object table.
struct KeyObject : KernelObject
{
    std::string hostDir;
    REGSAM access = 0;
};

// The folder and the rights of a key handle (predefined or opened), or an
// error: ERROR_INVALID_HANDLE, or ERROR_KEY_DELETED when the key has gone.
LONG ResolveKey(HKEY hKey, std::string &hostDir, REGSAM &access);
// The same for a call that needs the right `need`: ERROR_ACCESS_DENIED
// when the handle was opened without it.
LONG ResolveKeyFor(HKEY hKey, REGSAM need, std::string &hostDir);
bool IsPredefined(HKEY hKey);

// Splits "a\b\c" into names; false for a name longer than 255 characters.
bool SplitSubKey(const std::u16string &subKey, std::vector<std::u16string> &names);
// The folder of an existing child key (matched ignoring case), or "".
std::string FindChild(const std::string &dir, const std::u16string &name);
// The folder for a new child key with the name's own case.
std::string ChildPath(const std::string &dir, const std::u16string &name);
// The names of a key's child keys, sorted ignoring case.
std::vector<std::u16string> ChildNames(const std::string &dir);

struct Value
{
    std::u16string name;
    DWORD type = REG_NONE;
    std::string data; // as stored: strings are UTF-16LE
};

// The values of a key in the order they were first set. False when the
// values file is damaged (it then reads as empty).
bool ReadValues(const std::string &dir, std::vector<Value> &values);
// Edits the values under the machine-wide lock; `change` returns an error
// code, and the file is replaced when it returns ERROR_SUCCESS. A failed
// write gives the system's error (ERROR_DISK_FULL) and leaves the old file.
LONG UpdateValues(const std::string &dir, LONG (*change)(std::vector<Value> &, void *),
                  void *context);

int FindValue(const std::vector<Value> &values, std::u16string_view name);

// String data between the stored UTF-16 form and the ANSI form of the A calls.
bool IsStringType(DWORD type);
std::string Utf16DataToAnsi(const std::string &data);
std::string AnsiDataToUtf16(const BYTE *data, DWORD size);

} // namespace zvplat::registry
