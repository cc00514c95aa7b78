// The per-user values of a printer in the registry: one key per printer and
// user under the driver's machine key, holding the mailbox selection and the
// last reserve-job choice. The reserve-job password is kept sealed for the
// user by the platform's data protection, never in the clear.
#include "user_registry.h"

#include <cstring>

#include "userif.h"
#include "win/crypt.h"
#include "win/process.h"
#include "win/registry.h"

namespace {

// The root is a wide string because the key path is built and opened in Unicode; the value names
// are narrow because they go to the ANSI registry calls.
#define ZV_USER_ROOT     u"Software\\ZORVA\\PRINTER"
#define ZV_MAILBOX_VALUE "MailBoxNoFlag"
#define ZV_JOBON_VALUE   "JobOn"
#define ZV_JOBMODE_VALUE "JobMode"
#define ZV_PASSWORD      "Password"
#define ZV_USER_VALUE    "Username"
#define ZV_JOBNAME_VALUE "JobName"

// Clears memory that held a password, in a way the compiler keeps.
void Wipe(void *pv, size_t cb)
{
    // An ordinary memset on memory that is about to be freed or go out of scope may be optimised
    // away; volatile writes may not.
    volatile BYTE *p = (volatile BYTE *)pv;
    while (cb-- > 0)
        *p++ = 0;
}

// Opens the user's key: for reading, or created with every right. FALSE
// with *plName -1 when the key's name cannot be built.
BOOL OpenUserKey(HANDLE hPrinter, BOOL bCreate, HKEY *phKey, LONG *plName)
{
    *plName = 0;
    // The path is allocated by _CreateSubKey and freed here once the key has been opened or
    // refused.
    LPWSTR pszKey = _CreateSubKey(hPrinter);
    if (pszKey == NULL) {
        *plName = -1;
        return FALSE;
    }
    LONG l;
    // Only writing creates the key. Reading a printer for which the user has stored nothing fails
    // and leaves the registry as it was.
    if (bCreate) {
        DWORD dwDisp = 0;
        l = RegCreateKeyExW(HKEY_LOCAL_MACHINE, pszKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, phKey,
                            &dwDisp);
    } else {
        l = RegOpenKeyExW(HKEY_LOCAL_MACHINE, pszKey, 0, KEY_READ, phKey);
    }
    ZVMemFree(pszKey);
    return l == ERROR_SUCCESS;
}

// A 32-bit value stored as REG_DWORD or as 4 bytes of REG_BINARY; -1 when it
// is missing, of another type or above lMax.
LONG GetNumber(HANDLE hPrinter, LPCSTR pszValue, DWORD dwType, LONG lMax)
{
    HKEY hKey = NULL;
    LONG lName;
    if (!OpenUserKey(hPrinter, FALSE, &hKey, &lName))
        return -1;
    DWORD dwGot = 0, dw = 0, cb = sizeof dw;
    LONG l = RegQueryValueExA(hKey, pszValue, NULL, &dwGot, (LPBYTE)&dw, &cb);
    RegCloseKey(hKey);
    // The comparison is unsigned and lMax is never negative, so a stored 0xFFFFFFFF is rejected
    // and cannot be confused with a valid result. With lMax 3, a stored 4 reads as -1. A value
    // longer than 4 bytes already fails in the query.
    if (l != ERROR_SUCCESS || dwGot != dwType || cb != sizeof dw || dw > (DWORD)lMax)
        return -1;
    return (LONG)dw;
}

// Answers 1 when the value is stored, 0 when the registry refuses the key or the value, and -1
// when the key's name cannot be built.
LONG SetValue(HANDLE hPrinter, LPCSTR pszValue, DWORD dwType, const void *pv, DWORD cb)
{
    HKEY hKey = NULL;
    LONG lName;
    if (!OpenUserKey(hPrinter, TRUE, &hKey, &lName))
        return lName == -1 ? -1 : 0;
    LONG l = RegSetValueExA(hKey, pszValue, 0, dwType, (const BYTE *)pv, cb);
    RegCloseKey(hKey);
    return l == ERROR_SUCCESS ? 1 : 0;
}

// The field of a string and its size.
CHAR *Field(RESERVEJOB *pJob, int iWhich, DWORD *pcb)
{
    // An unknown selector gives NULL; the callers test for that before they use the size or ask
    // for a value name.
    switch (iWhich) {
    case JOBSTRING_PASSWORD: *pcb = sizeof pJob->szPassword; return pJob->szPassword;
    case JOBSTRING_USER: *pcb = sizeof pJob->szUser; return pJob->szUser;
    case JOBSTRING_JOBNAME: *pcb = sizeof pJob->szJob; return pJob->szJob;
    default: *pcb = 0; return NULL;
    }
}

// Whatever is not the password or the user counts as the job name, so the selector must have
// passed Field first.
LPCSTR ValueName(int iWhich)
{
    return iWhich == JOBSTRING_PASSWORD ? ZV_PASSWORD
           : iWhich == JOBSTRING_USER   ? ZV_USER_VALUE
                                        : ZV_JOBNAME_VALUE;
}

// Seals the password for the user and stores it as REG_BINARY.
BOOL SetPassword(HANDLE hPrinter, LPCSTR pszPassword, DWORD cch)
{
    // The length leaves out the terminator, so the sealed data carries none and GetPassword has to
    // add it again.
    DATA_BLOB in = {cch, (BYTE *)pszPassword};
    DATA_BLOB out = {0, NULL};
    // Without the machine-wide flag the data can be unsealed only in the same user's context.
    // Forbidding UI makes the call fail where it would otherwise show a prompt.
    if (!CryptProtectData(&in, NULL, NULL, NULL, NULL, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return FALSE;
    LONG l = SetValue(hPrinter, ZV_PASSWORD, REG_BINARY, out.pbData, out.cbData);
    // The output block is allocated by the system and must be released with LocalFree, not
    // ZVMemFree.
    LocalFree(out.pbData);
    return l == 1;
}

// The stored password into the field (cbField bytes, terminated): sealed, or
// plain text written earlier, which is sealed in its place.
BOOL GetPassword(HANDLE hPrinter, HKEY hKey, CHAR *pszField, DWORD cbField)
{
    DWORD dwType = 0, cb = 0;
    // The first query only fetches the size. An empty value or one above 4096 bytes is treated
    // like a missing password, which bounds the allocation below.
    if (RegQueryValueExA(hKey, ZV_PASSWORD, NULL, &dwType, NULL, &cb) != ERROR_SUCCESS || cb == 0 ||
        cb > 4096)
        return FALSE;
    BYTE *pb = (BYTE *)ZVMemAlloc(cb);
    if (pb == NULL)
        return FALSE;
    BOOL bOk = FALSE;
    if (RegQueryValueExA(hKey, ZV_PASSWORD, NULL, &dwType, pb, &cb) == ERROR_SUCCESS) {
        if (dwType == REG_BINARY) {
            DATA_BLOB in = {cb, pb};
            DATA_BLOB out = {0, NULL};
            if (CryptUnprotectData(&in, NULL, NULL, NULL, NULL, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
                // The unsealed bytes need not end in a zero, so the search stops at the blob's
                // size. A password that leaves no room for the terminator is refused, not cut, and
                // the field keeps its old content.
                DWORD n = (DWORD)strnlen((const char *)out.pbData, out.cbData);
                if (n < cbField) {
                    memcpy(pszField, out.pbData, n);
                    memset(pszField + n, 0, cbField - n);
                    bOk = TRUE;
                }
                // The unsealed copy is cleared before it is released.
                Wipe(out.pbData, out.cbData);
                LocalFree(out.pbData);
            }
        } else if (dwType == REG_SZ) {
            // The sealed replacement is written through a key SetPassword opens itself, because
            // hKey was opened for reading only.
            DWORD n = (DWORD)strnlen((const char *)pb, cb);
            if (n < cbField) {
                memcpy(pszField, pb, n);
                memset(pszField + n, 0, cbField - n);
                bOk = TRUE;
                // Replace the plain value by the sealed one.
                SetPassword(hPrinter, pszField, n);
            }
        }
    }
    // Cleared for both types, since a REG_SZ value holds the password as plain text.
    Wipe(pb, cb);
    ZVMemFree(pb);
    return bOk;
}

} // namespace

// Builds root, printer name and user name joined by backslashes. The caller frees the result; NULL
// means that the printer, the user name or memory could not be had.
LPWSTR _CreateSubKey(HANDLE hPrinter)
{
    DWORD cb = 0;
    // This call is expected to fail and only reports the size needed; a size smaller than the
    // structure means the printer could not be queried.
    GetPrinterW(hPrinter, 2, NULL, 0, &cb);
    if (cb < sizeof(PRINTER_INFO_2W))
        return NULL;
    PRINTER_INFO_2W *pInfo = (PRINTER_INFO_2W *)ZVMemAlloc(cb);
    if (pInfo == NULL)
        return NULL;
    LPWSTR pszKey = NULL;
    // 256 characters, the longest user name Windows allows, and the terminator.
    CHAR szUserA[257];
    DWORD cch = sizeof szUserA;
    LPWSTR szUser =
        GetUserNameA(szUserA, &cch) && szUserA[0] != 0 ? ZVMultiByteToUnicode(szUserA) : NULL;
    if (szUser != NULL && GetPrinterW(hPrinter, 2, (LPBYTE)pInfo, cb, &cb) &&
        pInfo->pPrinterName != NULL) {
        size_t cchRoot = sizeof(ZV_USER_ROOT) / sizeof(WCHAR) - 1;
        size_t cchName = ZVWStrlen(pInfo->pPrinterName) / sizeof(WCHAR);
        size_t cchUser = ZVWStrlen(szUser) / sizeof(WCHAR);
        // The 3 extra characters are two backslashes and the terminator: a root of 22, a printer
        // name of 10 and a user name of 5 need 40.
        pszKey = (LPWSTR)ZVMemAlloc((cchRoot + cchName + cchUser + 3) * sizeof(WCHAR));
        if (pszKey != NULL) {
            WCHAR *p = pszKey;
            memcpy(p, ZV_USER_ROOT, cchRoot * sizeof(WCHAR));
            p += cchRoot;
            *p++ = u'\\';
            // A backslash in the printer name would split the path into further keys, so a network
            // name such as \\server\printer becomes ,,server,printer.
            for (size_t i = 0; i < cchName; i++)
                *p++ = pInfo->pPrinterName[i] == u'\\' ? u',' : pInfo->pPrinterName[i];
            *p++ = u'\\';
            memcpy(p, szUser, cchUser * sizeof(WCHAR));
            p[cchUser] = 0;
        }
    }
    ZVMemFree(szUser);
    ZVMemFree(pInfo);
    return pszKey;
}

LONG ZVRegGetMailBoxNumFlag(HANDLE hPrinter)
{
    return GetNumber(hPrinter, ZV_MAILBOX_VALUE, REG_DWORD, 0x7FFFFFFF);
}

LONG ZVRegSetMailBoxNumFlag(HANDLE hPrinter, DWORD dwMask)
{
    return SetValue(hPrinter, ZV_MAILBOX_VALUE, REG_DWORD, &dwMask, sizeof dwMask);
}

// JobOn is kept as REG_BINARY, unlike the mailbox flags and the job mode. Getter and setter must
// name the same type, because GetNumber rejects any other.
LONG ZVRegGetJobOn(HANDLE hPrinter)
{
    return GetNumber(hPrinter, ZV_JOBON_VALUE, REG_BINARY, 1);
}

LONG ZVRegSetJobOn(HANDLE hPrinter, DWORD dwOn)
{
    return SetValue(hPrinter, ZV_JOBON_VALUE, REG_BINARY, &dwOn, sizeof dwOn);
}

// Modes 0 to 3 are accepted; anything above reads as missing.
LONG ZVRegGetJobNumber(HANDLE hPrinter)
{
    return GetNumber(hPrinter, ZV_JOBMODE_VALUE, REG_DWORD, 3);
}

LONG ZVRegSetJobNumber(HANDLE hPrinter, DWORD dwMode)
{
    return SetValue(hPrinter, ZV_JOBMODE_VALUE, REG_DWORD, &dwMode, sizeof dwMode);
}

BOOL ZVRegGetJobString(HANDLE hPrinter, RESERVEJOB *pJob, int iWhich)
{
    DWORD cbField;
    CHAR *pszField = pJob ? Field(pJob, iWhich, &cbField) : NULL;
    // An unknown selector counts as success with nothing done; only a missing record is an error.
    if (pszField == NULL)
        return pJob != NULL;
    HKEY hKey = NULL;
    LONG lName;
    if (!OpenUserKey(hPrinter, FALSE, &hKey, &lName))
        return FALSE;
    BOOL bOk = FALSE;
    if (iWhich == JOBSTRING_PASSWORD) {
        bOk = GetPassword(hPrinter, hKey, pszField, cbField);
    } else {
        CHAR sz[64];
        DWORD dwType = 0, cb = sizeof sz;
        if (RegQueryValueExA(hKey, ValueName(iWhich), NULL, &dwType, (LPBYTE)sz, &cb) ==
                ERROR_SUCCESS &&
            dwType == REG_SZ) {
            // A REG_SZ value may be stored without its terminator, so the length is bounded by the
            // bytes read. A string too long for the field is refused and the field stays
            // unchanged.
            DWORD n = (DWORD)strnlen(sz, cb);
            if (n < cbField) {
                memcpy(pszField, sz, n);
                memset(pszField + n, 0, cbField - n);
                bOk = TRUE;
            }
        }
    }
    RegCloseKey(hKey);
    return bOk;
}

BOOL ZVRegSetJobString(HANDLE hPrinter, const RESERVEJOB *pJob, int iWhich)
{
    DWORD cbField;
    const CHAR *pszField = pJob ? Field((RESERVEJOB *)pJob, iWhich, &cbField) : NULL;
    if (pszField == NULL)
        return pJob != NULL;
    // A field without its terminator is cut to its size.
    CHAR sz[17] = {0};
    // At most the field's size less one is copied, so the last byte of sz remains zero. The 17
    // bytes of sz must cover the largest field; a wider field needs a larger buffer here.
    DWORD n = (DWORD)strnlen(pszField, cbField - 1);
    memcpy(sz, pszField, n);
    // The password goes without its terminator, the other strings with it, as REG_SZ expects.
    BOOL bOk = iWhich == JOBSTRING_PASSWORD
                   ? SetPassword(hPrinter, sz, n)
                   : SetValue(hPrinter, ValueName(iWhich), REG_SZ, sz, n + 1) == 1;
    Wipe(sz, sizeof sz);
    return bOk;
}

void ZVApplyUserReserveJob(PUIDATA p)
{
#if !defined(ZV_PROPS7)
    if (p->wMode != UIMODE_DOCUMENT && p->wMode != UIMODE_ADVANCEDDOC)
        return;
    if (!(MIByte(p->pModelInfo, MI_CAPS81) & MI81_RESERVE))
        return;
    DRIVEREXTRA &x = p->pDevmode->ex;
    if (p->pDevProp->dwUnitFlags & DPU_HARDDISK) {
        // Three outcomes: 1 switches the reserve job on, 0 switches it off, and -1, no stored
        // choice, leaves the device mode's own setting.
        LONG lOn = ZVRegGetJobOn(p->hPrinter);
        if (lOn == 1)
            x.dwJobFlags |= JOB_RESERVE;
        else if (lOn == 0)
            x.dwJobFlags &= ~(DWORD)JOB_RESERVE;
    } else {
        x.dwJobFlags &= ~(DWORD)JOB_RESERVE;
    }
    // The stored mode has to be written before the block is copied out below; set later, it would
    // be overwritten when the block is copied back.
    LONG lMode = ZVRegGetJobNumber(p->hPrinter);
    if (lMode >= 0)
        x.dwReserveMode = (DWORD)lMode;
    RESERVEJOB job;
    // The device mode holds the reserve-job fields as one block starting at dwReserveMode. Strings
    // that cannot be read from the registry keep the values the device mode brought.
    memcpy(&job, &x.dwReserveMode, sizeof job);
    for (int i = JOBSTRING_PASSWORD; i <= JOBSTRING_JOBNAME; i++)
        ZVRegGetJobString(p->hPrinter, &job, i);
    memcpy(&x.dwReserveMode, &job, sizeof job);
    // The local copy may hold the password in plain text.
    Wipe(&job, sizeof job);
#else
    (void)p;
#endif
}

DWORD ZVUserMailboxFlags(PUIDATA p)
{
    LONG l = ZVRegGetMailBoxNumFlag(p->hPrinter);
    // A stored 0 is a real choice of no mailbox flags; only -1 falls back to the device property
    // record.
    return l != -1 ? (DWORD)l : p->pDevProp->dwMailboxFlags;
}
