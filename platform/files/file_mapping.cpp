// File mappings and their views. A mapping over a file maps the file's own
// descriptor. A mapping over the paging file is anonymous memory when it has
// no name; a named one is a file under <root>/objects/mappings/, so that the
// machine's processes share it. Each process that holds a named mapping keeps
// a shared lock on that file; the last one to let go (it gets the exclusive
// lock) removes it, and a file that nobody holds is a leftover of a process
// that ended, so it counts as absent.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>

#include "file_object.h"
#include "base/entry.h"
#include "base/shared_file.h"
#include "zvplat/machine.h"
#include "base/live_table.h"

namespace fs = std::filesystem;

namespace {

using namespace zvplat::files;

constexpr uint64_t kGranularity = 0x10000; // view offsets are multiples of this, as on Windows

// The memory object that mapping handles and views share.
struct Section
{
    int fd = -1;
    bool ownsFd = false;
    uint64_t size = 0;
    bool writable = false;
    std::shared_ptr<FileObject> file; // for a mapping over a file
    std::string objectPath;           // for a named mapping over the paging file

    ~Section()
    {
        if (file)
            file->sections--;
        if (!objectPath.empty() && fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat mine, named;
            if (::fstat(fd, &mine) == 0 && ::stat(objectPath.c_str(), &named) == 0 &&
                mine.st_ino == named.st_ino && mine.st_dev == named.st_dev)
                ::unlink(objectPath.c_str());
        }
        if (ownsFd && fd >= 0)
            ::close(fd);
    }
};

struct MappingObject : zvplat::KernelObject
{
    std::shared_ptr<Section> section;
    bool canWrite = false; // this handle's right to map views for writing
};

struct View
{
    std::shared_ptr<Section> section;
    size_t length;
};

std::mutex g_lock;
std::map<std::string, std::weak_ptr<Section>> g_named; // object file -> section, this process
std::map<uintptr_t, View> g_views;

// The named sections this process holds belong to the machine of the root
// they were made under: a new root starts with none.
void dropNamed()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_named.clear();
}

void hookRootChange()
{
    static std::once_flag once;
    std::call_once(once, [] { zvplat::AddRootChangeHook(dropNamed); });
}

// The object file of a name: names are case-sensitive; bytes outside a safe
// set are written as %XX so that any name is one file name.
std::string objectPathOf(const std::string &utf8Name)
{
    std::string file;
    for (unsigned char c : utf8Name) {
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == ' ') {
            file += (char)c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%%%02X", c);
            file += hex;
        }
    }
    if (file == "." || file == "..")
        file = "%2E" + file.substr(1);
    return (fs::path(zvplat::RootFolder()) / "objects" / "mappings" / file).string();
}

bool stillNamed(int fd, const std::string &path)
{
    struct stat mine, named;
    return ::fstat(fd, &mine) == 0 && ::stat(path.c_str(), &named) == 0 &&
           mine.st_ino == named.st_ino && mine.st_dev == named.st_dev;
}

// Opens the object file of a named mapping that another process holds.
// Returns the descriptor with a shared lock, -1 when there is none (a file
// nobody holds is removed), or -2 on a host failure with last error set.
int openHeldObject(const std::string &path)
{
    for (int attempt = 0; attempt < 100; attempt++) {
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOENT ? -1 : (SetLastError(ErrorFromErrno(errno, path)), -2);
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (stillNamed(fd, path))
                ::unlink(path.c_str());
            ::close(fd);
            return -1;
        }
        if (::flock(fd, LOCK_SH) == 0 && stillNamed(fd, path))
            return fd;
        ::close(fd); // removed meanwhile: look again
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return -2;
}

// Creates the object file of a named mapping. Returns the descriptor with a
// shared lock, -1 when the name exists (created meanwhile), -2 on failure.
int createObject(const std::string &path, uint64_t size)
{
    if (!zvplat::WritePathAllowed(path))
        return -2;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? -1 : (SetLastError(ErrorFromErrno(errno, path)), -2);
    if (::ftruncate(fd, (off_t)size) != 0) {
        SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_NOT_ENOUGH_MEMORY);
        ::unlink(path.c_str());
        ::close(fd);
        return -2;
    }
    if (::flock(fd, LOCK_SH) != 0 || !stillNamed(fd, path)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::shared_ptr<Section> sectionFromHeld(int fd, const std::string &path)
{
    struct stat st;
    auto section = std::make_shared<Section>();
    section->fd = fd;
    section->ownsFd = true;
    section->size = ::fstat(fd, &st) == 0 ? (uint64_t)st.st_size : 0;
    section->writable = true;
    section->objectPath = path;
    return section;
}

HANDLE handleFor(std::shared_ptr<Section> section, bool canWrite)
{
    auto mapping = std::make_shared<MappingObject>();
    mapping->section = std::move(section);
    mapping->canWrite = canWrite;
    return zvplat::NewHandle(mapping);
}

// The named section this process already holds (caller holds g_lock).
std::shared_ptr<Section> heldHere(const std::string &path)
{
    return zvplat::LiveEntry(g_named, path);
}

HANDLE createMapping(HANDLE hFile, DWORD flProtect, uint64_t size, const std::string *name)
{
    DWORD page = flProtect & 0xFF;
    DWORD sec = flProtect & ~(DWORD)0xFF;
    if (page == PAGE_WRITECOPY || page == PAGE_EXECUTE || page == PAGE_EXECUTE_READ ||
        page == PAGE_EXECUTE_READWRITE || (sec & ~(DWORD)SEC_COMMIT) != 0) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return NULL;
    }
    if (page != PAGE_READONLY && page != PAGE_READWRITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    bool writable = page == PAGE_READWRITE;
    hookRootChange();
    std::lock_guard<std::mutex> guard(g_lock);
    std::string path = name ? objectPathOf(*name) : "";

    if (name != nullptr) {
        std::shared_ptr<Section> held = heldHere(path);
        if (held) {
            HANDLE h = handleFor(held, writable && held->writable);
            if (h != NULL)
                SetLastError(ERROR_ALREADY_EXISTS);
            return h;
        }
    }

    std::shared_ptr<Section> section;
    bool existed = false;
    if (hFile == INVALID_HANDLE_VALUE) {
        if (size == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        if (name == nullptr) {
            int fd = ::memfd_create("zvmapping", MFD_CLOEXEC);
            if (fd < 0 || ::ftruncate(fd, (off_t)size) != 0) {
                if (fd >= 0)
                    ::close(fd);
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return NULL;
            }
            section = std::make_shared<Section>();
            section->fd = fd;
            section->ownsFd = true;
            section->size = size;
            section->writable = true;
        } else {
            int fd = -1;
            for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
                fd = openHeldObject(path);
                if (fd >= 0) {
                    existed = true;
                    break;
                }
                if (fd == -2)
                    return NULL;
                fd = createObject(path, size);
                if (fd == -2)
                    return NULL;
            }
            if (fd < 0) {
                SetLastError(ERROR_ACCESS_DENIED);
                return NULL;
            }
            section = sectionFromHeld(fd, path);
        }
    } else {
        std::shared_ptr<FileObject> file = zvplat::LookupHandle<FileObject>(hFile);
        if (!file) {
            SetLastError(ERROR_INVALID_HANDLE);
            return NULL;
        }
        if (!file->canRead || (writable && !file->canWrite)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return NULL;
        }
        struct stat st;
        if (::fstat(file->fd, &st) != 0) {
            SetLastError(ErrorFromErrno(errno, file->hostPath));
            return NULL;
        }
        uint64_t fileSize = (uint64_t)st.st_size;
        if (size == 0)
            size = fileSize;
        if (size == 0) {
            SetLastError(ERROR_FILE_INVALID);
            return NULL;
        }
        if (size > fileSize) {
            // Only a writable mapping may grow its file.
            if (!writable) {
                SetLastError(ERROR_ACCESS_DENIED);
                return NULL;
            }
            if (::ftruncate(file->fd, (off_t)size) != 0) {
                SetLastError(errno == ENOSPC ? ERROR_DISK_FULL
                                             : ErrorFromErrno(errno, file->hostPath));
                return NULL;
            }
        }
        section = std::make_shared<Section>();
        section->fd = file->fd;
        section->size = size;
        section->writable = writable;
        section->file = file;
        file->sections++;
    }

    HANDLE h = handleFor(section, writable && section->writable);
    if (h == NULL)
        return NULL;
    if (name != nullptr)
        g_named[path] = section;
    SetLastError(existed ? ERROR_ALREADY_EXISTS : NO_ERROR);
    return h;
}

HANDLE openMapping(DWORD dwDesiredAccess, const std::string &name)
{
    hookRootChange();
    std::lock_guard<std::mutex> guard(g_lock);
    std::string path = objectPathOf(name);
    bool wantWrite = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
    std::shared_ptr<Section> section = heldHere(path);
    if (!section) {
        int fd = openHeldObject(path);
        if (fd == -2)
            return NULL;
        if (fd == -1) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return NULL;
        }
        section = sectionFromHeld(fd, path);
        g_named[path] = section;
    }
    if (wantWrite && !section->writable) {
        SetLastError(ERROR_ACCESS_DENIED);
        return NULL;
    }
    return handleFor(section, wantWrite);
}

} // namespace

ZVAPI HANDLE WINAPI CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES lpAttributes,
                                       DWORD flProtect, DWORD dwMaximumSizeHigh,
                                       DWORD dwMaximumSizeLow, LPCSTR lpName) noexcept
{
    return zvplat::Entry(__func__, (HANDLE)NULL, [&] {
        return CreateFileMappingW(hFile, lpAttributes, flProtect, dwMaximumSizeHigh,
                                  dwMaximumSizeLow, zvplat::WideArg(lpName));
    });
}

ZVAPI HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect,
                                       DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                       LPCWSTR lpName) noexcept
{
    return zvplat::Entry(__func__, (HANDLE)NULL, [&] {
        std::string name = lpName ? zvplat::Utf16ToUtf8(lpName) : "";
        uint64_t size = ((uint64_t)dwMaximumSizeHigh << 32) | dwMaximumSizeLow;
        return createMapping(hFile, flProtect, size, lpName && *lpName ? &name : nullptr);
    });
}

ZVAPI HANDLE WINAPI OpenFileMappingA(DWORD dwDesiredAccess, BOOL, LPCSTR lpName) noexcept
{
    return zvplat::Entry(__func__, (HANDLE)NULL, [&]() -> HANDLE {
        if (lpName == NULL || *lpName == '\0') {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        return openMapping(dwDesiredAccess, zvplat::AnsiToUtf8(lpName));
    });
}

ZVAPI LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess,
                                  DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                                  SIZE_T dwNumberOfBytesToMap) noexcept
{
    return zvplat::Entry(__func__, (LPVOID)NULL, [&]() -> LPVOID {
        std::shared_ptr<MappingObject> mapping =
            zvplat::LookupHandle<MappingObject>(hFileMappingObject);
        if (!mapping) {
            SetLastError(ERROR_INVALID_HANDLE);
            return NULL;
        }
        if (dwDesiredAccess == FILE_MAP_COPY || (dwDesiredAccess & FILE_MAP_EXECUTE)) {
            SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return NULL;
        }
        bool write = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
        if (!write && !(dwDesiredAccess & FILE_MAP_READ)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        if (write && !mapping->canWrite) {
            SetLastError(ERROR_ACCESS_DENIED);
            return NULL;
        }
        const std::shared_ptr<Section> &section = mapping->section;
        uint64_t offset = ((uint64_t)dwFileOffsetHigh << 32) | dwFileOffsetLow;
        if (offset % kGranularity != 0) {
            SetLastError(ERROR_MAPPED_ALIGNMENT);
            return NULL;
        }
        if (offset >= section->size) {
            SetLastError(ERROR_ACCESS_DENIED);
            return NULL;
        }
        uint64_t length = dwNumberOfBytesToMap != 0 ? dwNumberOfBytesToMap : section->size - offset;
        if (length > section->size - offset) {
            SetLastError(ERROR_ACCESS_DENIED);
            return NULL;
        }
        void *base = ::mmap(nullptr, (size_t)length, PROT_READ | (write ? PROT_WRITE : 0),
                            MAP_SHARED, section->fd, (off_t)offset);
        if (base == MAP_FAILED) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return NULL;
        }
        std::lock_guard<std::mutex> guard(g_lock);
        g_views[(uintptr_t)base] = View{section, (size_t)length};
        return base;
    });
}

ZVAPI BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        std::shared_ptr<Section> section;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            auto it = g_views.find((uintptr_t)lpBaseAddress);
            if (it == g_views.end()) {
                SetLastError(ERROR_INVALID_ADDRESS);
                return FALSE;
            }
            ::munmap(const_cast<void *>(lpBaseAddress), it->second.length);
            section = std::move(it->second.section);
            g_views.erase(it);
        }
        return TRUE; // the section, when this was its last owner, goes here, outside the lock
    });
}
