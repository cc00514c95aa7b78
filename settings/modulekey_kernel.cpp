// Module-key lookup of the kernel-mode graphics DLL: the data file is read
// as raw text through the engine and scanned for the kernel section.
#include <cstring>

#include "modulekey.h"

#include "zvlasterr.h"

// Folder of the data file (with its trailing backslash) into wszFolder, and a
// copy of the file's bytes that the caller frees with EngFreeMem.
PBYTE GetDataFile(HDEV hdev, PULONG pcbText, LPWSTR wszFolder)
{
    LPWSTR pwszDataFile = EngGetPrinterDataFileName(hdev);
    if (pwszDataFile == NULL)
        return NULL;

    size_t cch = 0;
    while (pwszDataFile[cch] != 0)
        cch++;
    if (cch >= MAX_PATH)
        return NULL;
    memcpy(wszFolder, pwszDataFile, (cch + 1) * sizeof(WCHAR));
    size_t cchFolder = 0;
    for (size_t i = 0; i < cch; i++)
        if (wszFolder[i] == u'\\')
            cchFolder = i + 1;
    wszFolder[cchFolder] = 0;

    HANDLE hModule = EngLoadModule(pwszDataFile);
    if (hModule == NULL)
        return NULL;
    ULONG cbText = 0;
    PBYTE pbMapped = (PBYTE)EngMapModule(hModule, &cbText);
    PBYTE pbCopy = NULL;
    if (pbMapped != NULL && cbText != 0) {
        pbCopy = (PBYTE)EngAllocMem(0, cbText, ZV_POOL_TAG);
        if (pbCopy != NULL)
            memcpy(pbCopy, pbMapped, cbText);
    }
    EngFreeModule(hModule);
    if (pbCopy != NULL)
        *pcbText = cbText;
    return pbCopy;
}

// Scans the text for the kernel section header at the start of a line, then
// for a line that starts with the key and an equals sign. The value, up to the
// end of its line, goes into szValue (ZV_KERNEL_VALUE_MAX + 1 bytes); a longer
// value fails the lookup rather than being cut.
BOOL GetModuleName(const BYTE *pbText, ULONG cbText, int iIndex, LPSTR szValue)
{
    LPCSTR pszKey = ZVModuleKeyName(ZVKB_K8, iIndex);
    if (pszKey == NULL || pbText == NULL)
        return FALSE;
    const size_t cchHeader = strlen(ZV_KERNEL_SECTION);
    const size_t cchKey = strlen(pszKey);

    // Find the section header.
    ULONG i = 0;
    for (;;) {
        if (cbText - i >= cchHeader && memcmp(pbText + i, ZV_KERNEL_SECTION, cchHeader) == 0)
            break;
        while (i < cbText && pbText[i] != '\n')
            i++;
        if (i >= cbText)
            return FALSE;
        i++; // the next line starts after the line feed
    }

    // From the line after the header on, match "key=" at each line start.
    for (;;) {
        while (i < cbText && pbText[i] != '\n')
            i++;
        if (i >= cbText)
            return FALSE;
        i++;
        if (cbText - i > cchKey && memcmp(pbText + i, pszKey, cchKey) == 0 &&
            pbText[i + cchKey] == '=')
            break;
    }

    i += (ULONG)cchKey + 1;
    size_t cch = 0;
    while (i + cch < cbText && pbText[i + cch] != '\r' && pbText[i + cch] != '\n') {
        if (cch == ZV_KERNEL_VALUE_MAX)
            return FALSE;
        cch++;
    }
    memcpy(szValue, pbText + i, cch);
    szValue[cch] = 0;
    return TRUE;
}

int ZVGetModuleName(HDEV hdev, int iIndex, LPWSTR wszOut)
{
    if (wszOut == NULL)
        return 0;

    ULONG cbText = 0;
    PBYTE pbText = GetDataFile(hdev, &cbText, wszOut);
    if (pbText == NULL)
        return 0;
    CHAR szValue[ZV_KERNEL_VALUE_MAX + 1];
    BOOL bFound = GetModuleName(pbText, cbText, iIndex, szValue);
    EngFreeMem(pbText);
    if (!bFound)
        return 0;

    size_t cchFolder = 0;
    while (wszOut[cchFolder] != 0)
        cchFolder++;
    ULONG cbValue = (ULONG)strlen(szValue);
    WCHAR wszValue[ZV_KERNEL_VALUE_MAX + 1];
    ULONG cbWide = 0;
    EngMultiByteToUnicodeN(wszValue, sizeof(wszValue) - sizeof(WCHAR), &cbWide, szValue, cbValue);
    size_t cchValue = cbWide / sizeof(WCHAR);
    if (cbValue != 0 && cchValue == 0)
        return 0; // the value did not convert
    if (cchFolder + cchValue >= MAX_PATH)
        return 0;
    memcpy(wszOut + cchFolder, wszValue, cchValue * sizeof(WCHAR));
    wszOut[cchFolder + cchValue] = 0;
    return 1;
}
