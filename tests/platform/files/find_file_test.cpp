// Searches with wildcards, matched ignoring case.
#include <algorithm>
#include <string>
#include <vector>

#include "platform_fixture.h"
#include "win/files.h"

// Checks wildcard searches against a small tree that SetUp builds under C:\Temp before each test.
// The find helper runs one search to its end and returns the names in the order they came, so the
// tests compare order as well as content. A search that cannot start returns an empty list and
// leaves its error in m_error, which a successful search does not touch.
class FindFileTest : public ZvPlatformTest
{
  protected:
    void SetUp() override
    {
        ZvPlatformTest::SetUp();
        CreateDirectoryA("C:\\Temp", NULL);
        CreateDirectoryA("C:\\Temp\\Sub", NULL);
        // The names are made out of alphabetical order and in mixed case, so the sorted lists
        // expected below cannot come from the order of creation.
        for (const char *name :
             {"ZVA0001.tmp", "zva00FF.TMP", "ZVB0002.tmp", "readme", "a.b.c", "ZVA12.tmp"}) {
            HANDLE h = CreateFileA((std::string("C:\\Temp\\") + name).c_str(), GENERIC_WRITE, 0,
                                   NULL, CREATE_NEW, 0, NULL);
            CloseHandle(h);
        }
    }

    std::vector<std::string> find(const char *pattern)
    {
        std::vector<std::string> found;
        WIN32_FIND_DATAA data;
        HANDLE h = FindFirstFileA(pattern, &data);
        if (h == INVALID_HANDLE_VALUE) {
            m_error = GetLastError();
            return found;
        }
        // FindFirstFileA has already filled the first record, so it is stored before the next one
        // is asked for.
        do
            found.push_back(data.cFileName);
        while (FindNextFileA(h, &data));
        // FindNextFileA returns FALSE at the end and on failure alike; only the last error tells
        // them apart, and it is read before FindClose can change it.
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(h));
        return found;
    }

    DWORD m_error = 0;
};

TEST_F(FindFileTest, WildcardsMatchIgnoringCase)
{
    using List = std::vector<std::string>;
    struct Case
    {
        const char *pattern;
        List want;
    } cases[] = {
        {"C:\\Temp\\ZVA*.tmp", {"ZVA0001.tmp", "zva00FF.TMP", "ZVA12.tmp"}},
        {"c:\\temp\\zva????.TMP", {"ZVA0001.tmp", "zva00FF.TMP"}},
        {"C:\\Temp\\*",
         {".", "..", "a.b.c", "readme", "Sub", "ZVA0001.tmp", "zva00FF.TMP", "ZVA12.tmp",
          "ZVB0002.tmp"}},
        {"C:\\Temp\\*.*",
         {".", "..", "a.b.c", "readme", "Sub", "ZVA0001.tmp", "zva00FF.TMP", "ZVA12.tmp",
          "ZVB0002.tmp"}},
        {"C:\\Temp\\readme.*", {"readme"}},
        {"C:\\Temp\\*.c", {"a.b.c"}},
        {"C:\\Temp\\README", {"readme"}},
        {"C:/Temp/sub", {"Sub"}},
        {"C:\\*", {"Temp"}}, // a drive root has no "." and ".."
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(find(c.pattern), c.want);
    }

    struct Miss
    {
        const char *pattern;
        DWORD error;
    } misses[] = {
        {"C:\\Temp\\*.doc", ERROR_FILE_NOT_FOUND},
        {"C:\\Nowhere\\*", ERROR_PATH_NOT_FOUND},
        {"C:\\Temp\\", ERROR_FILE_NOT_FOUND},
    };
    for (const Miss &m : misses) {
        SCOPED_TRACE(m.pattern);
        // Cleared so that the code of an earlier miss cannot pass for this one.
        m_error = 0;
        EXPECT_TRUE(find(m.pattern).empty());
        EXPECT_EQ(m_error, m.error);
    }
}

TEST_F(FindFileTest, RecordsCarryAttributesAndTimes)
{
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(u"C:\\Temp\\S*", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(data.cFileName), u"Sub");
    EXPECT_EQ(data.dwFileAttributes, (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    // The high half counts units of 2^32 ticks of 100 ns, about 429 seconds, so it is zero only
    // for the first minutes of 1601.
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    EXPECT_FALSE(FindNextFileW(h, &data));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_TRUE(FindClose(h));
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}
