// Loading code modules and containers, their entries, names and reference counts.
#include <filesystem>
#include <fstream>

#include "platform_fixture.h"
#include "win/loader.h"
#include "zvplat/loader.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;

namespace {

// Loads a copied test module through the Win32 loader calls and checks the handles, entries, names
// and error codes that come back. Each test first calls InstallTestModule, because the loads by
// bare name need the file in the system folder. Loads and FreeLibrary calls are paired, since the
// reference count decides when a handle stops being valid. The tests share the last-error value
// with the calls they check, so the table loops set it to 0 before a call and read it straight
// after.
class LoaderTest : public ZvPlatformTest
{
  protected:
    // Puts the test module into the machine's system folder and returns its host path.
    std::string InstallTestModule(const std::string &name = "zvtestmod.so")
    {
        fs::path dir = zvplat::HostPath("C:\\WINDOWS\\system32");
        fs::create_directories(dir);
        // Without overwrite_existing, copy_file throws when the module is already in the folder.
        fs::copy_file(ZV_TEST_MODULE, dir / name, fs::copy_options::overwrite_existing);
        return (dir / name).string();
    }
    void WriteFile(const std::string &winPath, const std::string &bytes)
    {
        fs::path host = zvplat::HostPath(winPath);
        fs::create_directories(host.parent_path());
        // The temporary stream is destroyed at the end of the statement, so the file is flushed
        // and closed before a test loads it. Empty bytes still create a file of length 0.
        std::ofstream(host, std::ios::binary) << bytes;
    }
};

TEST_F(LoaderTest, EntriesResolveByNameAndByOrdinal)
{
    InstallTestModule();
    HMODULE h = LoadLibraryA("zvtestmod.so");
    ASSERT_NE(h, nullptr) << GetLastError();
    FARPROC pfnAdd = GetProcAddress(h, "ZvTestAdd");
    ASSERT_NE(pfnAdd, nullptr);
    // Calling the entry proves more than a non-null pointer does: the address must lead to code
    // that adds 2 and 3.
    EXPECT_EQ(reinterpret_cast<int (*)(int, int)>(pfnAdd)(2, 3), 5);

    struct Case
    {
        const char *what;
        LPCSTR name;
        // Compared as a pointer, so an ordinal has to resolve to the very address its name gives.
        FARPROC expected; // nullptr: must fail with ERROR_PROC_NOT_FOUND
    } cases[] = {
        {"ordinal 1 names ZvTestAdd", MAKEINTRESOURCEA(1), pfnAdd},
        {"ordinal 2 names ZvTestName", MAKEINTRESOURCEA(2), GetProcAddress(h, "ZvTestName")},
        {"missing name", "ZvTestMissing", nullptr},
        {"ordinal not in the table", MAKEINTRESOURCEA(3), nullptr},
        {"ordinal whose name is not exported", MAKEINTRESOURCEA(7), nullptr},
        {"ordinal 0 ends the table", MAKEINTRESOURCEA(0), nullptr},
        {"an export of a library the module links", "GetLastError", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the code left by the previous row. Without this, a failing lookup that set no
        // error would pass on the old ERROR_PROC_NOT_FOUND.
        SetLastError(0);
        FARPROC p = GetProcAddress(h, c.name);
        EXPECT_EQ(p, c.expected);
        if (c.expected == nullptr) {
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
        }
    }

    // The module runs on the same platform state as its loader.
    auto pfnSet = reinterpret_cast<void (*)(DWORD)>(GetProcAddress(h, "ZvTestSetError"));
    // Fatal, because the next line calls through the pointer.
    ASSERT_NE(pfnSet, nullptr);
    pfnSet(4321);
    EXPECT_EQ(GetLastError(), 4321u);
    EXPECT_TRUE(FreeLibrary(h));
}

// Two loads that spell the path differently must share one handle with two references. The first
// FreeLibrary leaves the module findable by name, and the second removes it.
TEST_F(LoaderTest, ModulesAreCountedPerFileAndFoundByName)
{
    std::string host = InstallTestModule();
    HMODULE h1 = LoadLibraryA("ZVTESTMOD.SO");
    HMODULE h2 = LoadLibraryW(u"C:\\Windows\\System32\\zvtestmod.so");
    ASSERT_NE(h1, nullptr);
    EXPECT_EQ(h1, h2);
    // The load asked for ZVTESTMOD.SO, yet the path must be that of the lower-case file on the
    // host.
    EXPECT_EQ(zvplat::ModuleHostPath(h1), host);
    EXPECT_EQ(GetModuleHandleA("zvtestmod.SO"), h1);
    EXPECT_EQ(GetModuleHandleA("c:\\windows\\system32\\ZvTestMod.so"), h1);

    // A data-module load of the same file is a module of its own, with no entries or name.
    HMODULE hData = LoadLibraryExA("zvtestmod.so", NULL, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(hData, nullptr);
    EXPECT_NE(hData, h1);
    EXPECT_EQ(GetProcAddress(hData, "ZvTestAdd"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
    char name[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameA(hData, name, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    // The data module is released through its own handle, and the checks below show that this took
    // no reference from h1.
    EXPECT_TRUE(FreeLibrary(hData));

    EXPECT_TRUE(FreeLibrary(h1));
    EXPECT_EQ(GetModuleHandleA("zvtestmod.so"), h1); // one reference left
    // h2 equals h1, so this drops the last reference to the same module.
    EXPECT_TRUE(FreeLibrary(h2));
    EXPECT_EQ(GetModuleHandleA("zvtestmod.so"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    // h1 is stale by now. It must be refused as a handle, not looked up as a module that is gone.
    EXPECT_FALSE(FreeLibrary(h1));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

// The full path has 32 characters. A size of 33 holds it with its terminator and returns 32. A
// size of 32 leaves room for 31 characters, returns 32 and sets ERROR_INSUFFICIENT_BUFFER. A size
// of 4 gives "C:\" and returns 4.
TEST_F(LoaderTest, ModuleFileNameFollowsTheTruncationRule)
{
    InstallTestModule();
    HMODULE h = LoadLibraryA("zvtestmod.so");
    ASSERT_NE(h, nullptr);
    const std::string full = "C:\\WINDOWS\\system32\\zvtestmod.so";
    const DWORD len = (DWORD)full.size();

    struct Case
    {
        DWORD nSize;
        DWORD result;
        std::string text;
        DWORD error; // 0: success
    } cases[] = {
        {MAX_PATH, len, full, 0},
        {len + 1, len, full, 0},
        {len, len, full.substr(0, len - 1), ERROR_INSUFFICIENT_BUFFER},
        {4, 4, "C:\\", ERROR_INSUFFICIENT_BUFFER},
        {1, 1, "", ERROR_INSUFFICIENT_BUFFER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nSize);
        char a[MAX_PATH];
        WCHAR w[MAX_PATH];
        SetLastError(0);
        EXPECT_EQ(GetModuleFileNameA(h, a, c.nSize), c.result);
        EXPECT_EQ(GetLastError(), c.error);
        // Building the string reads up to the terminator, so this also requires a truncated name
        // to be terminated.
        EXPECT_EQ(std::string(a), c.text);
        // The A call may have left ERROR_INSUFFICIENT_BUFFER, which must not answer for the W
        // call.
        SetLastError(0);
        EXPECT_EQ(GetModuleFileNameW(h, w, c.nSize), c.result);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(zvplat::Utf16ToUtf8(w), c.text);
    }
    EXPECT_TRUE(FreeLibrary(h));
}

TEST_F(LoaderTest, BadFilesAndRequestsAreRefused)
{
    std::string elf = InstallTestModule();
    std::string head;
    {
        std::ifstream in(elf, std::ios::binary);
        // read() fills storage that already exists, so the string needs its 200 bytes before
        // data() is passed.
        head.resize(200);
        in.read(head.data(), 200);
    }
    WriteFile("C:\\mods\\text.so", "this is not a module");
    WriteFile("C:\\mods\\empty.so", "");
    WriteFile("C:\\mods\\cut.so", head); // an ELF header with nothing behind it
    // The name exists but is a folder, and the table expects "not found" for it rather than "bad
    // format".
    fs::create_directories(zvplat::HostPath("C:\\mods\\folder.so"));

    struct Case
    {
        const char *name;
        DWORD dwFlags;
        HANDLE hFile;
        DWORD error;
    } cases[] = {
        {"nothere.so", 0, NULL, ERROR_MOD_NOT_FOUND},
        {"C:\\mods\\nothere.so", 0, NULL, ERROR_MOD_NOT_FOUND},
        {"mods\\text.so", 0, NULL, ERROR_MOD_NOT_FOUND}, // relative paths are not searched
        {"C:\\mods\\folder.so", 0, NULL, ERROR_MOD_NOT_FOUND},
        {"C:\\mods\\text.so", 0, NULL, ERROR_BAD_FORMAT},
        {"C:\\mods\\text.so", LOAD_LIBRARY_AS_DATAFILE, NULL, ERROR_BAD_FORMAT},
        {"C:\\mods\\empty.so", 0, NULL, ERROR_BAD_FORMAT},
        {"C:\\mods\\cut.so", 0, NULL, ERROR_BAD_FORMAT},
        {"zvtestmod.so", DONT_RESOLVE_DLL_REFERENCES, NULL, ERROR_CALL_NOT_IMPLEMENTED},
        {"zvtestmod.so", LOAD_LIBRARY_AS_IMAGE_RESOURCE, NULL, ERROR_CALL_NOT_IMPLEMENTED},
        {"zvtestmod.so", 0, (HANDLE)1, ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        // The flags are part of the trace because several rows use the same name and differ only
        // in flags or file handle.
        SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(c.dwFlags));
        SetLastError(0);
        EXPECT_EQ(LoadLibraryExA(c.name, c.hFile, c.dwFlags), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(LoadLibraryA(NULL), nullptr);
    // The address of a local array is a non-null value that no load returned, so it stands for a
    // wrong handle.
    EXPECT_EQ(GetProcAddress((HMODULE)&cases, "ZvTestAdd"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

// The file is in place and loadable, so the first failure can come only from the injection. The
// same call succeeds next, which shows that one injection is used up by one load.
TEST_F(LoaderTest, InjectedFailureFailsOneLoad)
{
    InstallTestModule();
    zvplat::InjectFailure("LoadLibraryW", ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(LoadLibraryW(u"zvtestmod.so"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
    HMODULE h = LoadLibraryW(u"zvtestmod.so");
    EXPECT_NE(h, nullptr);
    EXPECT_TRUE(FreeLibrary(h));
}

} // namespace
