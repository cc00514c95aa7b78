// The driver data file: every module key of every build looked up by the
// kernel scan over the file's bytes and by the profile reads of the user-mode
// and despooler builds.
#include <cstdint>
#include <string>

#include "fuzz_machine.h"
#include "modulekey.h"
#include "win/files.h"
#include "zvplat/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zvfuzz::Machine();
    static const bool s_folder = CreateDirectoryA("C:\\FUZZ", NULL);
    (void)s_folder;
    const char *pszFile = "C:\\FUZZ\\ZVDRV.INI";
    zvfuzz::WriteHostFile(zvplat::HostPath(pszFile), data, size);
    for (int i = 0; i <= 95; i++) {
        CHAR szValue[ZV_KERNEL_VALUE_MAX + 1];
        GetModuleName(data, (ULONG)size, i, szValue);
        CHAR szPath[MAX_PATH];
        ZVGetModuleName(NULL, i, szPath, pszFile);
    }
    return 0;
}
