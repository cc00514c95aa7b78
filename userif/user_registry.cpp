// The per-user values of a printer in the registry: one key per printer and
// user under the driver's machine key.
#include <cstring>
#include <string>

#include "userif.h"
#include "win/process.h"
#include "win/registry.h"

namespace {

#define ZV_USER_ROOT     "Software\\ZORVA\\PRINTER"
#define ZV_MAILBOX_VALUE "MailBoxNoFlag"

// "Software\ZORVA\PRINTER\<printer name, backslashes as commas>\<user>".
bool UserKeyName(HANDLE hPrinter, std::string *pKey)
{
    DWORD cb = 0;
    GetPrinterA(hPrinter, 2, NULL, 0, &cb);
    if (cb < sizeof(PRINTER_INFO_2A))
        return false;
    PRINTER_INFO_2A *pInfo = (PRINTER_INFO_2A *)ZVMemAlloc(cb);
    if (pInfo == NULL)
        return false;
    bool bOk = false;
    if (GetPrinterA(hPrinter, 2, (LPBYTE)pInfo, cb, &cb) && pInfo->pPrinterName != NULL) {
        CHAR szUser[257];
        DWORD cch = sizeof(szUser);
        if (GetUserNameA(szUser, &cch) && szUser[0] != 0) {
            std::string name = pInfo->pPrinterName;
            for (char &ch : name)
                if (ch == '\\')
                    ch = ',';
            *pKey = std::string(ZV_USER_ROOT "\\") + name + "\\" + szUser;
            bOk = true;
        }
    }
    ZVMemFree(pInfo);
    return bOk;
}

} // namespace

LONG ZVRegGetMailBoxNumFlag(HANDLE hPrinter)
{
    std::string key;
    if (!UserKeyName(hPrinter, &key))
        return -1;
    HKEY hKey = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return -1;
    DWORD dwType = 0, dw = 0, cb = sizeof dw;
    LONG l = RegQueryValueExA(hKey, ZV_MAILBOX_VALUE, NULL, &dwType, (LPBYTE)&dw, &cb);
    RegCloseKey(hKey);
    if (l != ERROR_SUCCESS || dwType != REG_DWORD || cb != sizeof dw)
        return -1;
    return (LONG)dw;
}

LONG ZVRegSetMailBoxNumFlag(HANDLE hPrinter, DWORD dwMask)
{
    std::string key;
    if (!UserKeyName(hPrinter, &key))
        return -1;
    HKEY hKey = NULL;
    DWORD dwDisp = 0;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hKey,
                        &dwDisp) != ERROR_SUCCESS)
        return 0;
    LONG l =
        RegSetValueExA(hKey, ZV_MAILBOX_VALUE, 0, REG_DWORD, (const BYTE *)&dwMask, sizeof dwMask);
    RegCloseKey(hKey);
    return l == ERROR_SUCCESS ? 1 : 0;
}
