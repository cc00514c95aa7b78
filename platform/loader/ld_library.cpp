// Loading and freeing modules, and their names. A module file is an ELF shared
// object (a code module, whose resources sit beside it in "<file>.res") or a
// resource container (resources only). A data-module load never runs code.
#include <dlfcn.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "module_table.h"
#include "win/loader.h"
#include "zvplat/loader.h"
#include "zvplat/machine.h"
#include "base/entry.h"
#include "strings/codec.h"

namespace fs = std::filesystem;

namespace zvplat::loader {
namespace {

// Handles are the Module records themselves; the map owns them.
std::map<HMODULE, std::unique_ptr<Module>> g_modules;

constexpr const char *kSystemFolder = "C:\\WINDOWS\\system32\\";

bool hasFolder(std::string_view name)
{
    return name.find_first_of("\\/:") != std::string_view::npos;
}

// Host path of a module name: a path as given, a bare name in the system folder.
std::string resolveModule(std::string_view name)
{
    if (name.empty())
        return "";
    return HostPath(hasFolder(name) ? std::string(name)
                                    : std::string(kSystemFolder) + std::string(name));
}

HMODULE findLoaded(const std::string &host, bool data)
{
    for (auto &[h, mod] : g_modules)
        if (mod->data == data && mod->hostPath == host)
            return h;
    return NULL;
}

// Opens the file as a new module; NULL with last error set when it cannot.
std::unique_ptr<Module> openModule(const std::string &host, bool data)
{
    std::error_code ec;
    if (host.empty() || !fs::is_regular_file(host, ec)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    BYTE head[4] = {};
    {
        std::ifstream in(host, std::ios::binary);
        if (!in) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        in.read(reinterpret_cast<char *>(head), sizeof head);
        if (in.gcount() != (std::streamsize)sizeof head) {
            SetLastError(ERROR_BAD_FORMAT);
            return nullptr;
        }
    }

    auto mod = std::make_unique<Module>();
    mod->hostPath = host;
    mod->data = data;
    if (ResourceContainer::HasMagic(head, sizeof head)) {
        mod->resources = ResourceContainer::Load(host);
        if (mod->resources == nullptr) {
            SetLastError(ERROR_BAD_FORMAT);
            return nullptr;
        }
        return mod;
    }
    if (std::memcmp(head,
                    "\x7f"
                    "ELF",
                    4) != 0) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }

    std::string res = host + ".res";
    if (fs::is_regular_file(res, ec)) {
        mod->resources = ResourceContainer::Load(res);
        if (mod->resources == nullptr) {
            SetLastError(ERROR_BAD_FORMAT);
            return nullptr;
        }
    }
    if (!data) {
        dlerror();
        mod->dl = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (mod->dl == nullptr) {
            // A library the module needs is missing; anything else is a bad image.
            const char *why = dlerror();
            bool missing = why && std::strstr(why, "cannot open shared object file") &&
                           std::strstr(why, host.c_str()) == nullptr;
            SetLastError(missing ? ERROR_MOD_NOT_FOUND : ERROR_BAD_FORMAT);
            return nullptr;
        }
    }
    return mod;
}

HMODULE load(std::string_view utf8Name, bool data)
{
    std::string host = resolveModule(utf8Name);
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    if (HMODULE h = findLoaded(host, data)) {
        g_modules[h]->refs++;
        return h;
    }
    std::unique_ptr<Module> mod = openModule(host, data);
    if (mod == nullptr)
        return NULL;
    mod->refs = 1;
    HMODULE h = reinterpret_cast<HMODULE>(mod.get());
    g_modules[h] = std::move(mod);
    return h;
}

HMODULE loadEx(std::string_view utf8Name, HANDLE hFile, DWORD dwFlags)
{
    if (hFile != NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    // The altered search path only changes where a module's own imports are
    // found; the host's loader resolves those, so the flag changes nothing.
    DWORD dwKnown = LOAD_LIBRARY_AS_DATAFILE | LOAD_WITH_ALTERED_SEARCH_PATH;
    if (dwFlags & ~dwKnown) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return NULL;
    }
    return load(utf8Name, (dwFlags & LOAD_LIBRARY_AS_DATAFILE) != 0);
}

// Windows path of a code module; false with last error for other handles.
bool moduleWindowsPath(HMODULE hModule, std::string *out)
{
    if (hModule == NULL) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED); // the program itself is not a module here
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    Module *mod = FindModule(hModule);
    if (mod == nullptr || mod->data) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return false;
    }
    *out = WindowsPath(mod->hostPath);
    return true;
}

// Copies a name with the Windows truncation rule: at most nSize - 1 units and
// a NUL; a cut name returns nSize with ERROR_INSUFFICIENT_BUFFER.
template <typename CharT>
DWORD copyName(const std::basic_string<CharT> &name, CharT *buf, DWORD nSize)
{
    if (buf == nullptr && nSize > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (name.size() < nSize) {
        std::memcpy(buf, name.data(), name.size() * sizeof(CharT));
        buf[name.size()] = 0;
        return (DWORD)name.size();
    }
    std::memcpy(buf, name.data(), (nSize - 1) * sizeof(CharT));
    buf[nSize - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

// A module's Windows path converted for the buffer's characters and copied as
// copyName does; 0 for a handle that names no module.
template <typename CharT, typename Convert>
DWORD moduleFileName(HMODULE hModule, CharT *buf, DWORD nSize, Convert convert)
{
    std::string path;
    if (!moduleWindowsPath(hModule, &path))
        return 0;
    return copyName(convert(path), buf, nSize);
}

} // namespace

std::recursive_mutex &TableLock()
{
    static std::recursive_mutex s_lock;
    return s_lock;
}

Module *FindModule(HMODULE hModule)
{
    auto it = g_modules.find(hModule);
    return it == g_modules.end() ? nullptr : it->second.get();
}

} // namespace zvplat::loader

namespace zvplat {

std::string ModuleHostPath(HMODULE hModule)
{
    std::lock_guard<std::recursive_mutex> guard(loader::TableLock());
    loader::Module *mod = loader::FindModule(hModule);
    return mod ? mod->hostPath : std::string();
}

std::shared_ptr<const ResourceContainer> ModuleResources(HMODULE hModule, DWORD *pdwError)
{
    std::lock_guard<std::recursive_mutex> guard(loader::TableLock());
    loader::Module *mod = loader::FindModule(hModule);
    DWORD dwError = mod == nullptr              ? ERROR_INVALID_HANDLE
                    : mod->resources == nullptr ? ERROR_RESOURCE_DATA_NOT_FOUND
                                                : NO_ERROR;
    if (pdwError)
        *pdwError = dwError;
    return mod ? mod->resources : nullptr;
}

} // namespace zvplat

using namespace zvplat::loader;

// The ANSI forms convert the name and call the wide ones.
ZVAPI HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) noexcept
{
    return zvplat::Entry(__func__, NULL,
                         [&] { return LoadLibraryW(zvplat::WideArg(lpLibFileName)); });
}

ZVAPI HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HMODULE {
        if (lpLibFileName == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        return load(zvplat::Utf16ToUtf8(lpLibFileName), false);
    });
}

ZVAPI HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) noexcept
{
    return zvplat::Entry(__func__, NULL, [&] {
        return LoadLibraryExW(zvplat::WideArg(lpLibFileName), hFile, dwFlags);
    });
}

ZVAPI HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HMODULE {
        if (lpLibFileName == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        return loadEx(zvplat::Utf16ToUtf8(lpLibFileName), hFile, dwFlags);
    });
}

ZVAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        std::unique_ptr<Module> gone;
        {
            std::lock_guard<std::recursive_mutex> guard(TableLock());
            Module *mod = FindModule(hLibModule);
            if (mod == nullptr) {
                SetLastError(ERROR_INVALID_HANDLE);
                return FALSE;
            }
            if (--mod->refs > 0)
                return TRUE;
            gone = std::move(g_modules[hLibModule]);
            g_modules.erase(hLibModule);
            // Closed under the lock so that a reload cannot race the unload.
            if (gone->dl)
                dlclose(gone->dl);
        }
        return TRUE;
    });
}

ZVAPI DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> DWORD {
        return moduleFileName(hModule, lpFilename, nSize, zvplat::Utf8ToAnsi);
    });
}

ZVAPI DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> DWORD {
        return moduleFileName(hModule, lpFilename, nSize, zvplat::Utf8ToUtf16);
    });
}

// Finds a loaded code module by path or by bare file name; no reference is taken.
ZVAPI HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HMODULE {
        if (lpModuleName == NULL) {
            SetLastError(ERROR_CALL_NOT_IMPLEMENTED); // the program itself is not a module here
            return NULL;
        }
        std::string name = zvplat::AnsiToUtf8(lpModuleName);
        bool byPath = hasFolder(name);
        std::string host = byPath ? zvplat::HostPath(name) : std::string();
        std::lock_guard<std::recursive_mutex> guard(TableLock());
        for (auto &[h, mod] : g_modules) {
            if (mod->data)
                continue;
            if (byPath ? (!host.empty() && mod->hostPath == host)
                       : zvplat::codec::EqualNoCaseAscii(
                             fs::path(mod->hostPath).filename().string(), name))
                return h;
        }
        SetLastError(ERROR_MOD_NOT_FOUND);
        return NULL;
    });
}
