// Reading initialization files with the Windows results and cutting rules.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform_fixture.h"
#include "win/profile.h"

namespace fs = std::filesystem;

// Runs the profile read calls against small files laid out on the host disk and compares results,
// counts and buffer contents. SetUp builds the C:\Drivers folder under m_root once the base
// fixture is ready, and the tests then reach the same files through Windows paths. The read helper
// feeds the first two tests; the exact cutting of small buffers is checked on a raw buffer
// instead, because bytes past the end matter there. Numbers and the wide calls use the same
// zvdata.ini.
class ProfileReadTest : public ZvPlatformTest
{
  protected:
    // The base SetUp has to run first, since the folder is made under m_root.
    void SetUp() override
    {
        ZvPlatformTest::SetUp();
        m_dir = fs::path(m_root) / "drives/c/Drivers";
        fs::create_directories(m_dir);
        // Binary mode keeps the line ends as written: the first section ends its lines with CRLF
        // and [Numbers] with a bare LF, so both forms are read. The blanks around zvuires.dll and
        // the quotes around zvstamp.dll must not reach the caller.
        std::ofstream(m_dir / "zvdata.ini", std::ios::binary)
            << "; driver data\r\n"
               "[User Mode Printer Driver Information]\r\n"
               "  UIResourceModule = zvuires.dll  \r\n"
               "StampResourceModule=\"zvstamp.dll\"\r\n"
               "Empty=\r\n"
               "\r\n"
               "[Numbers]\n"
               "Dpi=600\n"
               "Hex=0x1F\n"
               "Neg=-5\n"
               "Text=abc\n";
        std::ofstream(m_dir / "empty.ini");
        // The byte count is passed because the literal holds a NUL, at which a plain C string
        // would end.
        std::ofstream(m_dir / "binary.ini", std::ios::binary) << std::string(
            "[User Mode Printer Driver Information]\0\x01\xFFUIResourceModule=x\n", 50);
    }

    // Passes "Error" as the default, so a lookup that finds nothing shows up as that word. The
    // size must stay within the 300 bytes of buf.
    std::string read(const char *app, const char *key, const char *file, DWORD size = 260,
                     DWORD *count = nullptr)
    {
        char buf[300];
        // The fill makes a missing terminator visible, as the byte would read 'x' and not NUL.
        std::memset(buf, 'x', sizeof(buf));
        DWORD n = GetPrivateProfileStringA(app, key, "Error", buf, size, file);
        if (count)
            *count = n;
        // The returned count leaves out the last NUL of a list, so one more byte is taken when app
        // or key is NULL.
        return std::string(buf, n + ((app && key) ? 0 : 1)); // lists keep their NULs
    }

    fs::path m_dir;
};

TEST_F(ProfileReadTest, ValuesOrTheDefault)
{
    // The case differs from the name SetUp wrote, so the path must be matched ignoring case even
    // where the host tells case apart.
    const char *file = "C:\\Drivers\\ZVDATA.INI";
    const char *section = "User Mode Printer Driver Information";
    struct Case
    {
        const char *app;
        const char *key;
        const char *file;
        const char *want;
    } cases[] = {
        {section, "UIResourceModule", file, "zvuires.dll"},
        {"user mode printer driver information", "uiresourcemodule", file, "zvuires.dll"},
        {section, "StampResourceModule", file, "zvstamp.dll"}, // the quotes go
        {section, "Empty", file, ""},
        {section, "Missing", file, "Error"},
        {"No Such Section", "UIResourceModule", file, "Error"},
        {section, "UIResourceModule", "C:\\Drivers\\missing.ini", "Error"},
        {section, "UIResourceModule", "C:\\Drivers\\empty.ini", "Error"},
        {section, "UIResourceModule", "C:\\Drivers\\binary.ini", "Error"},
        {section, "UIResourceModule", "C:\\Drivers", "Error"}, // a folder
        {"Numbers", "Dpi", "c:/drivers/zvdata.ini", "600"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.app << " / " << c.key << " in " << c.file);
        DWORD n = 0;
        EXPECT_EQ(read(c.app, c.key, c.file, 260, &n), c.want);
        // The count is the value's length without its NUL: 11 for zvuires.dll, 0 for the empty
        // value, 5 for the default.
        EXPECT_EQ(n, std::strlen(c.want));
    }
}

TEST_F(ProfileReadTest, ListsAndCutting)
{
    const char *file = "C:\\Drivers\\zvdata.ini";
    using namespace std::string_literals;
    DWORD n = 0;
    EXPECT_EQ(read(NULL, NULL, file, 260, &n),
              "User Mode Printer Driver Information\0Numbers\0\0"s);
    // 36 characters and a NUL, then 7 and a NUL, make 45; the closing NUL is not counted.
    EXPECT_EQ(n, 45u);
    EXPECT_EQ(read("Numbers", NULL, file, 260, &n), "Dpi\0Hex\0Neg\0Text\0\0"s);
    EXPECT_EQ(n, 17u);
    // For a missing section the list is empty and the default "Error" is not used.
    EXPECT_EQ(read("None", NULL, file, 260, &n), "\0"s);
    EXPECT_EQ(n, 0u);

    // A value is cut to nSize - 1; a list to nSize - 2 with its two NULs.
    struct Cut
    {
        const char *app;
        const char *key;
        DWORD size;
        // A std::string, because the expected lists hold NULs that a C string would lose.
        std::string want;
        DWORD count;
    } cuts[] = {
        {"Numbers", "Text", 3, "ab", 2},        {"Numbers", "Text", 4, "abc", 3},
        {"Numbers", "Missing", 4, "Err", 3}, // the default is cut the same way
        {"Numbers", "Text", 1, "", 0},          {"Numbers", NULL, 6, "Dpi\0\0\0"s, 4},
        {"Numbers", NULL, 7, "Dpi\0H\0\0"s, 5},
    };
    for (const Cut &c : cuts) {
        SCOPED_TRACE(testing::Message() << c.key << " size " << c.size);
        char buf[16];
        std::memset(buf, 'x', sizeof(buf));
        EXPECT_EQ(GetPrivateProfileStringA(c.app, c.key, "Error", buf, c.size, file), c.count);
        // A value is compared with its terminator, a list over the whole buffer. Size 7 leaves 5
        // characters, "Dpi", a NUL and "H", and then the two closing NULs.
        EXPECT_EQ(std::string(buf, c.key ? c.count + 1 : c.size), c.key ? c.want + '\0' : c.want);
        EXPECT_EQ(buf[c.size], 'x'); // nothing past the buffer
    }

    char section[64];
    // The four entries take 8 + 9 + 7 + 9 = 33 bytes with their NULs; the 34th byte below is the
    // list's closing NUL.
    EXPECT_EQ(GetPrivateProfileSectionA("numbers", section, sizeof(section), file), 33u);
    EXPECT_EQ(std::string(section, 34), "Dpi=600\0Hex=0x1F\0Neg=-5\0Text=abc\0\0"s);
}

TEST_F(ProfileReadTest, NumbersAndWideForms)
{
    const char *file = "C:\\Drivers\\zvdata.ini";
    struct Case
    {
        const char *key;
        INT def;
        // The default of 7 serves only a missing key. 0x1F is read as hexadecimal, 16 + 15 = 31,
        // while a negative number and plain text give 0.
        UINT want;
    } cases[] = {{"Dpi", 7, 600}, {"Hex", 7, 31}, {"Neg", 7, 0}, {"Text", 7, 0}, {"Missing", 7, 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetPrivateProfileIntA("Numbers", c.key, c.def, file), c.want);
    }
    EXPECT_EQ(GetPrivateProfileIntW(u"NUMBERS", u"dpi", 0, u"C:\\Drivers\\zvdata.ini"), 600u);
    WCHAR wide[32];
    EXPECT_EQ(GetPrivateProfileStringW(u"User Mode Printer Driver Information", u"UIResourceModule",
                                       u"Error", wide, 32, u"C:\\Drivers\\zvdata.ini"),
              11u);
    EXPECT_EQ(std::u16string(wide), u"zvuires.dll");
}
