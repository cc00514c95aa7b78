// The driver data file: every module key of every build looked up by the
// kernel scan over the file's bytes and by the profile reads of the user-mode
// and despooler builds.
#include <cstdint>
#include <string>

#include "fuzz_machine.h"
#include "modulekey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zvfuzz::Machine();
    const char *pszFile = "C:\\FUZZ\\ZVDRV.INI";
    zvfuzz::WriteFuzzFile(pszFile, data, size);
    for (int i = 0; i <= 95; i++) {
        CHAR szValue[ZV_KERNEL_VALUE_MAX + 1];
        GetModuleName(data, (ULONG)size, i, szValue);
        CHAR szPath[MAX_PATH];
        ZVGetModuleName(NULL, i, szPath, pszFile);
    }
    return 0;
}
