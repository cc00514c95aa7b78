// Writing initialization files: set, replace and delete, other lines kept.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform_fixture.h"
#include "win/files.h"
#include "win/profile.h"

namespace fs = std::filesystem;

// Writes initialization files through the profile calls and compares the whole file, byte for
// byte, after each change. The first test runs one file through a chain of edits, then inserts a
// key into a file with comments and blank lines. The second covers refused writes, bare file names
// and UTF-16 files. The contents helper reads the host file directly, so the checks do not depend
// on the profile reader.
class ProfileWriteTest : public ZvPlatformTest
{
  protected:
    // Takes a path relative to m_root, not a Windows path. Binary mode keeps CRLF pairs and NULs
    // as they are on disk.
    std::string contents(const char *rel)
    {
        std::ifstream in(fs::path(m_root) / rel, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(ProfileWriteTest, ChangesKeepTheOtherLines)
{
    const char *file = "C:\\Settings\\zv.ini";
    // The folder must exist first: a profile write makes the file but not its folder, as the next
    // test shows.
    ASSERT_TRUE(CreateDirectoryA("C:\\Settings", NULL));
    // The steps build on each other, so their order matters. Replacing a key takes the new
    // spelling, MODE, but leaves the section header as it was. A NULL value deletes the key, and
    // deleting a missing one still succeeds; a NULL key deletes the section with its header.
    struct Step
    {
        const char *app;
        const char *key;
        const char *value;
        const char *after;
    } steps[] = {
        {"Main", "Mode", "1", "[Main]\r\nMode=1\r\n"},
        {"Main", "Size", "A4", "[Main]\r\nMode=1\r\nSize=A4\r\n"},
        {"main", "MODE", "2", "[Main]\r\nMODE=2\r\nSize=A4\r\n"},
        {"Other", "X", "y z", "[Main]\r\nMODE=2\r\nSize=A4\r\n[Other]\r\nX=y z\r\n"},
        {"Main", "Size", NULL, "[Main]\r\nMODE=2\r\n[Other]\r\nX=y z\r\n"},
        {"Main", "Gone", NULL, "[Main]\r\nMODE=2\r\n[Other]\r\nX=y z\r\n"},
        {"Main", NULL, NULL, "[Other]\r\nX=y z\r\n"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << s.app << " / " << (s.key ? s.key : "NULL"));
        EXPECT_TRUE(WritePrivateProfileStringA(s.app, s.key, s.value, file));
        EXPECT_EQ(contents("drives/c/Settings/zv.ini"), s.after);
    }
    char buf[16];
    EXPECT_EQ(GetPrivateProfileStringA("OTHER", "x", "", buf, sizeof(buf), file), 3u);
    EXPECT_STREQ(buf, "y z");

    // A new key goes to the end of its section, before the blank lines.
    std::ofstream(fs::path(m_root) / "drives/c/Settings/keep.ini", std::ios::binary)
        << "; comment\r\n[A]\r\nk=1\r\n\r\n[B]\r\n";
    EXPECT_TRUE(WritePrivateProfileStringW(u"A", u"n", u"2", u"C:\\Settings\\keep.ini"));
    EXPECT_EQ(contents("drives/c/Settings/keep.ini"),
              "; comment\r\n[A]\r\nk=1\r\nn=2\r\n\r\n[B]\r\n");
}

TEST_F(ProfileWriteTest, RefusedWritesLoseNothing)
{
    // Clears the error so that the code checked below can only come from the refused write.
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", "C:\\NoFolder\\zv.ini"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);

    fs::create_directories(fs::path(m_root) / "drives/c/D");
    // The length is given because the third byte is a NUL. The [A] header further on does not make
    // the file acceptable.
    std::string binary("\x01\x02\0\x03[A]\r\n", 9);
    std::ofstream(fs::path(m_root) / "drives/c/D/bin.ini", std::ios::binary) << binary;
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", "C:\\D\\bin.ini"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);
    EXPECT_EQ(contents("drives/c/D/bin.ini"), binary);

    // A bare name is a file of the Windows folder; a UTF-16 file stays UTF-16.
    fs::create_directories(fs::path(m_root) / "drives/c/WINDOWS");
    std::string utf16("\xFF\xFE[\0S\0]\0\r\0\n\0", 12);
    std::ofstream(fs::path(m_root) / "drives/c/WINDOWS/wide.ini", std::ios::binary) << utf16;
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"\u65E5", u"wide.ini"));
    // The new line follows in UTF-16 with the low byte first, so U+65E5 is stored as E5 65.
    EXPECT_EQ(contents("drives/c/WINDOWS/wide.ini"),
              utf16 + std::string("k\0=\0\xE5\x65\r\0\n\0", 10));
    WCHAR out[8];
    // The full path finds what the bare name wrote, which proves the folder; the count is in
    // characters, so 1 and not 2.
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"K", u"", out, 8, u"C:\\WINDOWS\\wide.ini"), 1u);
    EXPECT_EQ(out[0], u'\u65E5');
}
