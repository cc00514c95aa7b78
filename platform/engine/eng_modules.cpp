// The engine's image and data-module services. An image is a code module
// loaded through the module loader; a data module is a file mapped as bytes,
// whose resources (when it is a resource container) the loader serves.
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <vector>

#include "win/engine.h"
#include "win/loader.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace {

struct DataModule
{
    std::vector<BYTE> bytes;
    HMODULE hResources = nullptr; // the same file opened for resource lookup
};

std::mutex g_lock;
std::set<DataModule *> g_modules;

} // namespace

namespace zvplat {
// The resource view of a data module (NULL when the file holds none).
HMODULE EngineDataModuleResources(HANDLE h)
{
    auto *mod = static_cast<DataModule *>(h);
    std::lock_guard<std::mutex> guard(g_lock);
    return g_modules.count(mod) ? mod->hResources : nullptr;
}
} // namespace zvplat

ZVAPI HANDLE APIENTRY EngLoadImage(LPWSTR pwszDriver)
{
    if (pwszDriver == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    return LoadLibraryW(pwszDriver);
}

ZVAPI PVOID APIENTRY EngFindImageProcAddress(HANDLE hModule, LPSTR lpProcName)
{
    if (hModule == NULL || lpProcName == NULL)
        return NULL;
    return reinterpret_cast<PVOID>(GetProcAddress(static_cast<HMODULE>(hModule), lpProcName));
}

ZVAPI void APIENTRY EngUnloadImage(HANDLE hModule)
{
    if (hModule != NULL)
        FreeLibrary(static_cast<HMODULE>(hModule));
}

ZVAPI HANDLE APIENTRY EngLoadModule(LPWSTR pwsz)
{
    if (pwsz == NULL)
        return NULL;
    return zvplat::Entry(__func__, (HANDLE)NULL, [&]() -> HANDLE {
        std::string host = zvplat::HostPath(zvplat::Utf16ToUtf8(pwsz));
        std::ifstream in(host, std::ios::binary);
        if (host.empty() || !in) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return NULL;
        }
        auto *mod = new DataModule;
        mod->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        DWORD dwSaved = GetLastError();
        mod->hResources = LoadLibraryExW(pwsz, NULL, LOAD_LIBRARY_AS_DATAFILE);
        SetLastError(dwSaved);
        std::lock_guard<std::mutex> guard(g_lock);
        g_modules.insert(mod);
        return mod;
    });
}

ZVAPI PVOID APIENTRY EngMapModule(HANDLE h, PULONG pSize)
{
    if (pSize)
        *pSize = 0;
    return zvplat::Entry(__func__, (PVOID)NULL, [&]() -> PVOID {
        auto *mod = static_cast<DataModule *>(h);
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_modules.count(mod) == 0)
            return NULL;
        if (pSize)
            *pSize = (ULONG)mod->bytes.size();
        // An empty file still maps: hand out a valid address with size 0.
        static BYTE s_empty = 0;
        return mod->bytes.empty() ? &s_empty : mod->bytes.data();
    });
}

ZVAPI void APIENTRY EngFreeModule(HANDLE h)
{
    auto *mod = static_cast<DataModule *>(h);
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_modules.erase(mod) == 0)
            return;
    }
    if (mod->hResources)
        FreeLibrary(mod->hResources);
    delete mod;
}
