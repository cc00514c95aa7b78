// The printer's spooler information by kind, and the system's ANSI code page.
#include "build.h"
#include "settings.h"
#include "win/strings.h"

// The printer record (level 2, wide) in a new allocation, NULL on failure.
static PRINTER_INFO_2W *GetPrinterInfo2(HANDLE hPrinter)
{
    // The first call passes no buffer and is expected to fail with ERROR_INSUFFICIENT_BUFFER,
    // leaving the needed size in cbNeeded. A size below the fixed structure is refused, since its
    // fields are read later.
    DWORD cbNeeded = 0;
    BOOL bOk;
    if constexpr (kZvKernel)
        bOk = EngGetPrinter(hPrinter, 2, NULL, 0, &cbNeeded);
    else
        bOk = GetPrinterW(hPrinter, 2, NULL, 0, &cbNeeded);
    if ((!bOk && GetLastError() != ERROR_INSUFFICIENT_BUFFER) || cbNeeded < sizeof(PRINTER_INFO_2W))
        return NULL;
    PRINTER_INFO_2W *pInfo = (PRINTER_INFO_2W *)ZVMemAlloc(cbNeeded);
    if (pInfo == NULL)
        return NULL;
    if constexpr (kZvKernel)
        bOk = EngGetPrinter(hPrinter, 2, (LPBYTE)pInfo, cbNeeded, &cbNeeded);
    else
        bOk = GetPrinterW(hPrinter, 2, (LPBYTE)pInfo, cbNeeded, &cbNeeded);
    if (!bOk) {
        ZVMemFree(pInfo);
        return NULL;
    }
    // The strings and the device mode that the record points to lie in this same block, so
    // anything wanted from them must be copied before the block is freed.
    return pInfo;
}

// With pBuf NULL only the size is reported. *pcbData is output only and is never read as a
// capacity, so the caller must provide enough room. A missing or empty string gives FALSE and a
// size of 0, just as a failure does.
BOOL ZVGetSplData(HANDLE hPrinter, PVOID pBuf, int iKind, PDWORD pcbData)
{
    if (pcbData == NULL)
        return FALSE;
    *pcbData = 0;
    if (iKind < SPL_DEVMODE || iKind > (kZvKernel ? SPL_PRINTERNAME : SPL_SHARENAME))
        return FALSE;
    PRINTER_INFO_2W *pInfo = GetPrinterInfo2(hPrinter);
    if (pInfo == NULL)
        return FALSE;

    BOOL bResult = FALSE;
    if (iKind == SPL_DEVMODE) {
        const DEVMODEW *pdm = pInfo->pDevMode;
        // The public and driver-private parts together must have exactly the expected size; a
        // device mode of any other length is not handed out.
        if (pdm != NULL && (DWORD)pdm->dmSize + pdm->dmDriverExtra == ZV_DEVMODE_SIZE) {
            if (pBuf)
                ZVMemcpy(pBuf, pdm, ZV_DEVMODE_SIZE);
            *pcbData = ZV_DEVMODE_SIZE;
            bResult = TRUE;
        }
    } else {
        LPCWSTR psz = NULL;
        switch (iKind) {
        case SPL_DRIVERNAME: psz = pInfo->pDriverName; break;
        case SPL_PRINTERNAME: psz = pInfo->pPrinterName; break;
        case SPL_PORTNAME: psz = pInfo->pPortName; break;
        case SPL_SERVERNAME: psz = pInfo->pServerName; break;
        case SPL_SHARENAME: psz = pInfo->pShareName; break;
        }
        if (psz != NULL && psz[0] != 0) {
            // ZVWStrlen counts bytes, so only the terminator's two are added: a five-character
            // name gives 10 + 2 = 12.
            DWORD cb = (DWORD)ZVWStrlen(psz) + sizeof(WCHAR);
            if (pBuf)
                ZVMemcpy(pBuf, psz, cb);
            *pcbData = cb;
            bResult = TRUE;
        }
    }
    ZVMemFree(pInfo);
    return bResult;
}

UINT GETACP(void)
{
#ifdef ZV_KERNEL_MODE
    USHORT usOem = 0, usAnsi = 0;
    EngGetCurrentCodePage(&usOem, &usAnsi);
    return usAnsi;
#else
    return GetACP();
#endif
}

// Asks for the size first because szDriver holds 64 characters, 128 bytes with the terminator; a
// longer name gives -1. A result of 0 comes straight from ZVGetPrinterID and means that no model
// has this name.
int ZVGetPrinterModelID(HANDLE hPrinter, HANDLE hModule)
{
    WCHAR szDriver[64];
    DWORD cb = 0;
    if (!ZVGetSplData(hPrinter, NULL, SPL_DRIVERNAME, &cb) || cb > sizeof(szDriver) ||
        !ZVGetSplData(hPrinter, szDriver, SPL_DRIVERNAME, &cb))
        return -1;
    LPSTR pszModel = ZVUnicodeToMultiByte(szDriver);
    int iModel = pszModel ? ZVGetPrinterID(hModule, pszModel) : -1;
    // pszModel is NULL here when the conversion failed, so ZVMemFree has to accept NULL.
    ZVMemFree(pszModel);
    return iModel;
}
