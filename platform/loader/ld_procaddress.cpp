// Entries of a loaded code module, by exported name or by ordinal through the
// module's ZvOrdinalExports table.
#include <dlfcn.h>
#include <link.h>

#include "module_table.h"
#include "win/loader.h"
#include "zvplat/machine.h"
#include "base/entry.h"

using namespace zvplat::loader;

namespace {

// An ordinal table of a sane module ends long before this many rows.
constexpr size_t kMaxOrdinalRows = 0x10000;

// dlsym also finds the symbols of the libraries a module links; Windows finds
// only the module's own exports, so a symbol from elsewhere counts as missing.
void *ownSymbol(void *dl, const char *name)
{
    void *p = dlsym(dl, name);
    if (p == nullptr)
        return nullptr;
    struct link_map *own = nullptr;
    if (dlinfo(dl, RTLD_DI_LINKMAP, &own) != 0 || own == nullptr)
        return nullptr;
    Dl_info info;
    struct link_map *where = nullptr;
    if (dladdr1(p, &info, reinterpret_cast<void **>(&where), RTLD_DL_LINKMAP) == 0 || where != own)
        return nullptr;
    return p;
}

const char *ordinalName(void *dl, WORD wOrdinal)
{
    auto *rows = static_cast<const ZVORDINALEXPORT *>(ownSymbol(dl, ZV_ORDINAL_TABLE_NAME));
    if (rows == nullptr || wOrdinal == 0)
        return nullptr;
    for (size_t i = 0;
         i < kMaxOrdinalRows && !(rows[i].wOrdinal == 0 && rows[i].pszName == nullptr); i++)
        if (rows[i].wOrdinal == wOrdinal)
            return rows[i].pszName;
    return nullptr;
}

} // namespace

ZVAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> FARPROC {
        std::lock_guard<std::recursive_mutex> guard(TableLock());
        Module *mod = FindModule(hModule);
        if (mod == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return NULL;
        }
        // A data module or a resource container has no entries.
        const char *name = nullptr;
        if (mod->dl != nullptr)
            name =
                IS_INTRESOURCE(lpProcName) ? ordinalName(mod->dl, LOWORD(lpProcName)) : lpProcName;
        void *p = name ? ownSymbol(mod->dl, name) : nullptr;
        if (p == nullptr) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return NULL;
        }
        return reinterpret_cast<FARPROC>(p);
    });
}
