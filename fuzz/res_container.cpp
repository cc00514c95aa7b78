// The resource container: any bytes parse to a checked container or to none;
// a container's every entry, string block and string is read back.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_machine.h"
#include "win/files.h"
#include "win/loader.h"
#include "win/resources.h"
#include "zvplat/machine.h"
#include "zvplat/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The parser alone, on bytes of their own size.
    auto container = zvplat::ResourceContainer::Parse(std::vector<BYTE>(data, data + size));
    if (!container)
        return 0;
    volatile BYTE bSum = 0;
    for (const zvplat::ResourceEntry &e : container->Entries())
        for (DWORD i = 0; i < e.size; i++)
            bSum = bSum + e.data[i];

    // The same bytes as a data module, through the resource calls.
    zvfuzz::Machine();
    static const bool s_folder = CreateDirectoryA("C:\\FUZZ", NULL);
    (void)s_folder;
    const char *pszFile = "C:\\FUZZ\\FUZZ.RSC";
    zvfuzz::WriteHostFile(zvplat::HostPath(pszFile), data, size);
    HMODULE h = LoadLibraryExA(pszFile, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (h == NULL)
        return 0;
    for (const zvplat::ResourceEntry &e : container->Entries()) {
        if (e.type.named || e.name.named)
            continue;
        HRSRC hr =
            FindResourceExA(h, MAKEINTRESOURCE(e.type.id), MAKEINTRESOURCE(e.name.id), e.language);
        if (hr == NULL)
            continue;
        DWORD cb = SizeofResource(h, hr);
        const BYTE *pb = (const BYTE *)LockResource(LoadResource(h, hr));
        for (DWORD i = 0; pb != NULL && i < cb; i++)
            bSum = bSum + pb[i];
        if (e.type.id == 6) // a string block: its sixteen strings
            for (UINT id = (e.name.id - 1u) * 16u; id < e.name.id * 16u; id++) {
                CHAR sz[64];
                WCHAR wsz[64];
                LoadStringA(h, id, sz, sizeof sz);
                LoadStringW(h, id, wsz, 64);
            }
    }
    FreeLibrary(h);
    return 0;
}
