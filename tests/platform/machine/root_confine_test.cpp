// Writes by Windows paths stay inside the machine root: a link that leads out
// of it is not followed by any call that writes (files, profile files, the
// registry's store, spool and port files), and the installed driver files are
// copies, so that a write to one never reaches the build's driver folder.
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "machine_fixture.h"
#include "win/files.h"
#include "win/profile.h"
#include "win/registry.h"

namespace fs = std::filesystem;

namespace {

// Places links inside the machine root that lead to the outside folder, then checks that no write
// goes through them. The pattern is to build the links, take a snapshot with OutsideState, make
// the calls, and compare a new snapshot with the first. The snapshot has to come after the set-up,
// which itself writes outside the root. Calls are made with Windows paths, while links and results
// are handled through host paths from Host or m_root.
class RootConfine : public MachineTest
{
  protected:
    // Everything below the outside folder, with its contents.
    std::set<std::string> OutsideState()
    {
        // Each entry becomes "path=contents", or "path=/" when it is not a regular file. An added,
        // removed or rewritten file therefore changes the set.
        std::set<std::string> state;
        for (const auto &entry : fs::recursive_directory_iterator(m_outside))
            state.insert(entry.path().string() + "=" +
                         (entry.is_regular_file() ? ReadHost(entry.path().string()) : "/"));
        return state;
    }

    std::string Host(const char *winPath) { return zvplat::HostPath(winPath); }
};

// Answers whether the file could be opened. The result of the write is left to callers, which
// compare contents. The disposition decides what may be created: OPEN_EXISTING needs the file,
// CREATE_NEW refuses an existing one, OPEN_ALWAYS accepts both and CREATE_ALWAYS empties it first.
bool WriteByCreateFile(const char *path, DWORD disposition)
{
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, NULL, disposition, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD cb = 0;
    // 7 bytes, without the terminator, so a file that was emptied first reads back as exactly
    // "changed".
    WriteFile(h, "changed", 7, &cb, NULL);
    CloseHandle(h);
    return true;
}

TEST_F(RootConfine, InstalledDriverFilesAreCopies)
{
    std::string installed = Host(ZV_DRIVER_FOLDER "ZVDATA.INI");
    struct stat st;
    // lstat looks at the name itself. stat would follow a link and report its target as a regular
    // file, hiding the very case this test is for.
    ASSERT_EQ(lstat(installed.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadHost(installed), ReadHost(m_build + "/ZVDATA.INI"));

    // Taken before the write, so a change that reached m_build through the installed name would
    // show up as a difference.
    std::set<std::string> before = OutsideState();
    EXPECT_TRUE(WriteByCreateFile(ZV_DRIVER_FOLDER "ZVDATA.INI", CREATE_ALWAYS));
    EXPECT_EQ(ReadHost(installed), "changed");
    EXPECT_EQ(OutsideState(), before) << "the build's driver file was written";

    // A second printer on the machine leaves the driver folder as it is.
    ASSERT_TRUE(Install("ZV Second Laser"));
    // The installed file held "changed" until the second install, so this holds only if that
    // install put the build's contents back.
    EXPECT_EQ(ReadHost(installed), ReadHost(m_build + "/ZVDATA.INI"));
}

TEST_F(RootConfine, NoWriteFollowsALinkOutOfTheRoot)
{
    std::ofstream(m_outside + "/victim.txt") << "victim";
    fs::create_directories(m_outside + "/registry");
    fs::create_directories(Host("C:\\real"));
    fs::create_symlink(m_outside + "/victim.txt", Host("C:\\out.txt"));
    // The target does not exist. A create that followed the link would make made.txt outside,
    // which the snapshot would show as a new entry.
    fs::create_symlink(m_outside + "/made.txt", Host("C:\\dangling.txt"));
    fs::create_symlink(m_outside, Host("C:\\outdir"));
    std::ofstream(Host("C:\\real\\source.txt")) << "source";
    HKEY hSoftware = NULL;
    // Creates the key first, so that its folder exists in the registry's store when the link OUT
    // is placed in it below.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                              &hSoftware, NULL),
              ERROR_SUCCESS);
    RegCloseKey(hSoftware);
    fs::create_directory_symlink(m_outside + "/registry",
                                 fs::path(m_root) / "registry/HKLM/SOFTWARE/OUT");
    // Must follow the set-up above, because victim.txt and the registry folder are made outside
    // the root too.
    std::set<std::string> before = OutsideState();

    struct Write
    {
        const char *what;
        std::function<bool()> write; // true when the call succeeded
    };
    const Write writes[] = {
        {"open a linked file", [] { return WriteByCreateFile("C:\\out.txt", OPEN_EXISTING); }},
        {"create through a dangling link",
         [] { return WriteByCreateFile("C:\\dangling.txt", CREATE_ALWAYS); }},
        {"write in a linked folder",
         [] { return WriteByCreateFile("C:\\outdir\\victim.txt", OPEN_ALWAYS); }},
        {"create in a linked folder",
         [] { return WriteByCreateFile("C:\\outdir\\new.txt", CREATE_NEW); }},
        {"copy into a linked folder",
         [] { return CopyFileA("C:\\real\\source.txt", "C:\\outdir\\copy.txt", FALSE) != FALSE; }},
        {"delete in a linked folder",
         [] { return DeleteFileA("C:\\outdir\\victim.txt") != FALSE; }},
        {"move out of a linked folder",
         [] { return MoveFileA("C:\\outdir\\victim.txt", "C:\\real\\moved.txt") != FALSE; }},
        {"move into a linked folder",
         [] { return MoveFileA("C:\\real\\source.txt", "C:\\outdir\\moved.txt") != FALSE; }},
        {"make a folder in a linked folder",
         [] { return CreateDirectoryA("C:\\outdir\\sub", NULL) != FALSE; }},
        {"attributes of a linked file",
         [] { return SetFileAttributesA("C:\\out.txt", FILE_ATTRIBUTE_READONLY) != FALSE; }},
        {"temporary name in a linked folder",
         [] {
             char name[MAX_PATH];
             return GetTempFileNameA("C:\\outdir", "DSP", 0, name) != 0;
         }},
        {"profile file in a linked folder",
         [] {
             return WritePrivateProfileStringA("S", "K", "V", "C:\\outdir\\victim.ini") != FALSE;
         }},
        {"registry value in a linked key",
         [] {
             HKEY hKey = NULL;
             // Refusal may come at the open or at the set, and both count as false.
             if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\OUT", 0, KEY_ALL_ACCESS, &hKey) !=
                 ERROR_SUCCESS)
                 return false;
             // The bytes 1, 0, 0, 0 are the DWORD 1 in little-endian order.
             LONG err = RegSetValueExA(hKey, "V", 0, REG_DWORD, (const BYTE *)"\1\0\0\0", 4);
             RegCloseKey(hKey);
             return err == ERROR_SUCCESS;
         }},
        {"registry key below a linked key",
         [] {
             HKEY hKey = NULL;
             LONG err = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\OUT\\SUB", 0, NULL, 0,
                                        KEY_ALL_ACCESS, NULL, &hKey, NULL);
             RegCloseKey(hKey);
             return err == ERROR_SUCCESS;
         }},
    };
    // Both checks are needed: a call could report failure after it had already written outside.
    // The snapshot is never renewed, so a change made by one row also fails the rows after it.
    for (const Write &w : writes) {
        SCOPED_TRACE(w.what);
        SetLastError(0);
        EXPECT_FALSE(w.write());
        EXPECT_EQ(OutsideState(), before);
    }
    EXPECT_EQ(ReadHost(m_outside + "/victim.txt"), "victim");

    // A link that stays inside the root is followed as before.
    fs::create_symlink(Host("C:\\real"), Host("C:\\inner"));
    EXPECT_TRUE(WriteByCreateFile("C:\\inner\\kept.txt", CREATE_ALWAYS));
    // Read at the link's target, which shows that the write went through the link and did not
    // replace it.
    EXPECT_EQ(ReadHost(Host("C:\\real\\kept.txt")), "changed");
}

TEST_F(RootConfine, SpoolAndPortFilesStayInsideTheRoot)
{
    // A port that leads out is refused at install; one whose folder is
    // replaced by such a link later is refused when the output opens it.
    fs::create_symlink(m_outside, Host("C:\\outdir"));
    EXPECT_FALSE(Install("ZV Port Out", "C:\\outdir\\port.prn"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    // Reuses the name of the refused install, so it also needs that attempt to have left no
    // printer behind.
    ASSERT_TRUE(Install("ZV Port Out", "C:\\LATER\\port.prn"));
    // The port path was accepted while it lay inside the root. Swapping the folder for a link now
    // means that a check made at install time is not enough.
    fs::remove_all(Host("C:\\LATER"));
    fs::create_symlink(m_outside, Host("C:\\LATER"));
    fs::create_directories(fs::path(m_root) / "spooler");
    // The link cannot be created while something of that name exists, so a real spool folder has
    // to go first.
    fs::remove_all(fs::path(m_root) / "spooler/spool");
    fs::create_directory_symlink(m_outside, fs::path(m_root) / "spooler/spool");
    std::set<std::string> before = OutsideState();

    HANDLE hPrinter = Open(u"ZV Port Out");
    ASSERT_NE(hPrinter, nullptr);
    // An empty path is how both calls refuse. The printer itself still opens, and the refusal
    // comes when a path for output is asked for.
    EXPECT_EQ(zvplat::PrinterPortHostPath(hPrinter), "");
    EXPECT_EQ(zvplat::PrinterSpoolHostPath(hPrinter), "");
    ClosePrinter(hPrinter);
    EXPECT_EQ(OutsideState(), before);
}

} // namespace
