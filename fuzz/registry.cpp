// Registry stores: a key's values file of any bytes, read back through the
// registry calls and then rewritten by setting a value.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "fuzz_machine.h"
#include "win/registry.h"
#include "zvplat/machine.h"

// Feeds arbitrary bytes to the registry calls by putting them in one key's values file, then
// enumerates the values, asks for their sizes and reads them by name. The key is created once per
// process, before the first write, and its handle stays open, so later inputs replace the file
// beneath a live key.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zvfuzz::Machine();
    static HKEY s_hKey = [] {
        HKEY h = NULL;
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Fuzz", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h,
                        NULL);
        return h;
    }();
    if (s_hKey == NULL)
        return 0;
    std::string dir = zvplat::RootFolder() + "/registry/HKLM/SOFTWARE/Fuzz";
    zvfuzz::WriteHostFile(dir + "/.values", data, size);

    DWORD cValues = 0, cchMaxName = 0, cbMaxData = 0;
    RegQueryInfoKeyA(s_hKey, NULL, NULL, NULL, NULL, NULL, NULL, &cValues, &cchMaxName, &cbMaxData,
                     NULL, NULL);
    for (DWORD i = 0; i < cValues && i < 256; i++) {
        CHAR szName[256];
        DWORD cchName = sizeof szName, dwType = 0;
        std::vector<BYTE> value(64);
        DWORD cbValue = (DWORD)value.size();
        if (RegEnumValueA(s_hKey, i, szName, &cchName, NULL, &dwType, value.data(), &cbValue) !=
            ERROR_SUCCESS)
            continue;
        cbValue = 0;
        RegQueryValueExA(s_hKey, szName, NULL, &dwType, NULL, &cbValue);
        // The extra byte keeps the buffer from being empty when the size is 0; cbValue itself
        // still passes the reported size.
        value.resize(cbValue + 1);
        RegQueryValueExA(s_hKey, szName, NULL, &dwType, value.data(), &cbValue);
    }
    DWORD dw = 1;
    RegSetValueExA(s_hKey, "Fuzz", 0, REG_DWORD, (const BYTE *)&dw, sizeof dw);
    return 0;
}
