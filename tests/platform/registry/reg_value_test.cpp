// Registry values: round trips, size queries and the A/W string forms.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform_fixture.h"
#include "win/registry.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;

// Stores values under one key and reads them back through the narrow and wide calls, through a
// second handle and from another process. SetUp opens m_key with rights to read, set values and
// create subkeys, and TearDown closes it before the base fixture is taken down. The tests check
// sizes as closely as data, since callers ask for the size first and then allocate. The last test
// goes below the calls and damages the values file on disk, to see that it is neither believed nor
// replaced.
class RegValueTest : public ZvPlatformTest
{
  protected:
    void SetUp() override
    {
        ZvPlatformTest::SetUp();
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZORVA\\PRINTER\\Model 5", 0, NULL,
                                  REG_OPTION_NON_VOLATILE,
                                  KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, NULL, &m_key,
                                  NULL),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        RegCloseKey(m_key);
        ZvPlatformTest::TearDown();
    }
    // Starts as NULL so that TearDown does not read an unset handle when the ASSERT in SetUp
    // fails.
    HKEY m_key = NULL;
};

TEST_F(RegValueTest, ValuesRoundTripWithSizeQueries)
{
    SYSTEMTIME erase = {2024, 5, 3, 17, 10, 20, 30, 400};
    DWORD zero = 0;
    // The compiler adds the last NUL, so sizeof gives 6: "a" and its NUL, "bc" and its NUL, and
    // the one that closes the list.
    const char multi[] = "a\0bc\0"; // two strings and the closing NUL
    struct Case
    {
        const char *name;
        DWORD type;
        const BYTE *data;
        // String sizes include the NUL, so "C:\\Temp\\ZV" is 10 characters and 11 bytes.
        DWORD size;
    } cases[] = {
        {"TempFilePath", REG_SZ, (const BYTE *)"C:\\Temp\\ZV", 11},
        {"LastEraseTime", REG_BINARY, (const BYTE *)&erase, sizeof(erase)},
        {"ZVCLUE", REG_DWORD, (const BYTE *)&zero, 4},
        {"Lists", REG_MULTI_SZ, (const BYTE *)multi, sizeof(multi)},
        {"Path", REG_EXPAND_SZ, (const BYTE *)"%TEMP%", 7},
        {"", REG_SZ, (const BYTE *)"default", 8}, // the key's default value
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RegSetValueExA(m_key, c.name, 0, c.type, c.data, c.size), ERROR_SUCCESS);
        // 99 is none of the types stored here, so a type that was not filled in would be noticed.
        DWORD type = 99, size = 0;
        // A NULL data pointer asks for the type and size alone.
        EXPECT_EQ(RegQueryValueExA(m_key, c.name, NULL, &type, NULL, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.size);
        BYTE small[4];
        size = c.size - 1;
        EXPECT_EQ(RegQueryValueExA(m_key, c.name, NULL, NULL, small, &size), ERROR_MORE_DATA);
        EXPECT_EQ(size, c.size);
        BYTE buf[64];
        size = sizeof(buf);
        EXPECT_EQ(RegQueryValueExA(m_key, c.name, NULL, &type, buf, &size), ERROR_SUCCESS);
        EXPECT_EQ(size, c.size);
        // Compared as bytes, because the binary and list values hold NULs inside.
        EXPECT_EQ(std::memcmp(buf, c.data, c.size), 0);
    }
    // Names match ignoring case; another handle to the key sees the values.
    HKEY again;
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\zorva\\printer\\MODEL 5", 0, KEY_READ, &again),
        ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(again, "tempfilepath", NULL, NULL, NULL, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(RegQueryValueExA(again, "Missing", NULL, NULL, NULL, &size), ERROR_FILE_NOT_FOUND);
    // A read handle may not write.
    EXPECT_EQ(RegSetValueExA(again, "X", 0, REG_DWORD, (const BYTE *)&zero, 4),
              ERROR_ACCESS_DENIED);
    RegCloseKey(again);

    // The wide form gives the UTF-16 string, and sizes in its bytes.
    BYTE wide[64];
    size = sizeof(wide);
    EXPECT_EQ(RegQueryValueExW(m_key, u"TempFilePath", NULL, NULL, wide, &size), ERROR_SUCCESS);
    // The same string as above, 11 units with the NUL, at two bytes each.
    EXPECT_EQ(size, 22u);
    EXPECT_EQ(std::u16string((const char16_t *)wide), u"C:\\Temp\\ZV");

    EXPECT_EQ(RegDeleteValueA(m_key, "zvclue"), ERROR_SUCCESS);
    // The first deletion matched in lower case, so the second, in the stored spelling, has nothing
    // left to delete.
    EXPECT_EQ(RegDeleteValueA(m_key, "ZVCLUE"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(m_key, "ZVCLUE", NULL, NULL, NULL, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegValueTest, AnsiStringsFollowTheCodePage)
{
    // Set before the write, so that it and both reads use the same code page.
    zvplat::SetSystemCodePage(932);
    const char *name = "\x83\x65\x83\x93\x83\x76"; // katakana, six bytes
    // 7 is the six bytes and the NUL. Read back wide, the three characters and the NUL make 4
    // units, or 8 bytes.
    ASSERT_EQ(RegSetValueExA(m_key, "Folder", 0, REG_SZ, (const BYTE *)name, 7), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(m_key, u"Folder", NULL, NULL, NULL, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 8u); // three characters and the NUL in UTF-16
    char back[16];
    size = sizeof(back);
    EXPECT_EQ(RegQueryValueExA(m_key, "Folder", NULL, NULL, (BYTE *)back, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 7u);
    EXPECT_STREQ(back, name);
}

TEST_F(RegValueTest, ValuesAreSharedWithOtherProcessesAndDamageIsRefused)
{
    // After the fork the child has its own copy of memory, so the parent can see the value only if
    // it went through the shared store.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HKEY k;
        DWORD v = 7;
        LONG r = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZORVA\\PRINTER\\ZVCLUE", 0, NULL, 0,
                                 KEY_ALL_ACCESS, NULL, &k, NULL);
        if (r == ERROR_SUCCESS)
            r = RegSetValueExA(k, "ZVCLUE", 0, REG_DWORD, (const BYTE *)&v, 4);
        // _exit ends the child here, without running the rest of the tests or the exit handlers it
        // inherited. The result travels in the exit code, as a failed check in the child would not
        // reach the parent's report.
        _exit(r == ERROR_SUCCESS ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    HKEY k;
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZORVA\\PRINTER\\ZVCLUE", 0, KEY_READ, &k),
        ERROR_SUCCESS);
    DWORD v = 0, size = sizeof(v), type = 0;
    // The size variable holds 4 on entry, the room in v. v is 7 afterwards and serves as the data
    // of the refused writes below.
    EXPECT_EQ(RegQueryValueExA(k, "ZVCLUE", NULL, &type, (BYTE *)&v, &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    RegCloseKey(k);

    // A damaged values file reads as no values and is not overwritten.
    fs::path file = fs::path(m_root) / "registry/HKLM/SOFTWARE/ZORVA/PRINTER/Model 5/.values";
    // The lengths are given for the two literals with NULs inside, which would otherwise end after
    // the fifth byte.
    for (const std::string &bad : {std::string("ZVRV\x01\0\0\0\x05\0\0\0", 12), std::string("junk"),
                                   std::string("ZVRV\x01\0\0\0\x01\0\0\0\xFF\xFF\xFF\x7F", 16)}) {
        // The unnamed stream is closed at the end of the statement, so the whole file is on disk
        // before the next call. m_key was opened earlier, so the calls must look at the file again
        // and not rely on what they knew at open.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bad;
        EXPECT_EQ(RegQueryValueExA(m_key, "X", NULL, NULL, NULL, &size), ERROR_FILE_NOT_FOUND);
        // A read treats the damage as an absent value, but a write reports it, since saving over
        // the file would destroy what is left of it.
        EXPECT_EQ(RegSetValueExA(m_key, "X", 0, REG_DWORD, (const BYTE *)&v, 4), ERROR_BADDB);
        EXPECT_EQ(fs::file_size(file), bad.size());
    }
}
