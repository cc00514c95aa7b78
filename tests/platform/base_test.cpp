// Path mapping, memory and failure injection of the machine.
#include <filesystem>
#include <fstream>

#include "platform_fixture.h"
#include "win/base.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;

// Checks the machine layer through its own zvplat calls and the Win32-style ones built on it:
// paths mapped to host files and back, block sizes and frees, an injected failure, and settings
// that outlive the cache. Expected host paths are built from m_root, which comes from the
// ZvPlatformTest fixture, so the results don't depend on where the root lies.
class BaseTest : public ZvPlatformTest
{};

TEST_F(BaseTest, WindowsPathsMapUnderTheRoot)
{
    // For C:\a\..\..\..\b the first ".." removes a, the other two find nothing left to remove, and
    // b lands in drives/c.
    struct Case
    {
        const char *win;
        const char *host; // relative to the root, "" = refused
    } cases[] = {
        {"C:\\Windows\\Temp\\a.tmp", "drives/c/Windows/Temp/a.tmp"},
        {"c:/windows/x", "drives/c/windows/x"},
        {"D:\\", "drives/d"},
        {"\\\\server\\share\\dir\\f.txt", "unc/server/share/dir/f.txt"},
        {"C:\\a\\..\\..\\..\\b", "drives/c/b"},                 // ".." stops at the drive
        {"\\\\server\\share\\..\\..\\x", "unc/server/share/x"}, // ".." stops at the share
        {"relative\\path", ""},
        {"C:relative", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.win);
        // An empty host stays an empty string; joining it to m_root would give the root itself
        // instead of a refusal.
        std::string expected = *c.host ? (fs::path(m_root) / c.host).string() : "";
        EXPECT_EQ(zvplat::HostPath(c.win), expected);
    }
}

TEST_F(BaseTest, ExistingComponentsMatchIgnoringCase)
{
    fs::create_directories(fs::path(m_root) / "drives/c/Windows/System32");
    std::ofstream(fs::path(m_root) / "drives/c/Windows/System32/ZVDATA.INI") << "x";
    // The result carries the spelling on disk, so the folder and file must exist before the
    // lookup.
    EXPECT_EQ(zvplat::HostPath("C:\\WINDOWS\\system32\\zvdata.ini"),
              (fs::path(m_root) / "drives/c/Windows/System32/ZVDATA.INI").string());
    EXPECT_EQ(zvplat::WindowsPath((fs::path(m_root) / "drives/c/Windows/System32").string()),
              "C:\\Windows\\System32");
    EXPECT_EQ(zvplat::WindowsPath("/elsewhere/file"), "");
}

TEST_F(BaseTest, GlobalBlocksKnowTheirSize)
{
    BYTE *p = (BYTE *)GlobalAlloc(GPTR, 40);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GlobalSize(p), 40u);
    for (int i = 0; i < 40; i++)
        EXPECT_EQ(p[i], 0);
    p = (BYTE *)GlobalReAlloc(p, 100, GMEM_ZEROINIT);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GlobalSize(p), 100u);
    EXPECT_EQ(p[99], 0);
    EXPECT_EQ(GlobalFree(p), nullptr);
}

TEST_F(BaseTest, HeapDestroyFreesItsBlocks)
{
    HANDLE h = HeapCreate(0, 0, 0);
    ASSERT_NE(h, nullptr);
    void *a = HeapAlloc(h, HEAP_ZERO_MEMORY, 16);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(HeapFree(h, 0, a));
    EXPECT_FALSE(HeapFree(h, 0, a)); // a second free of one block is refused
    // Left allocated on purpose, so that HeapDestroy has a live block to release.
    EXPECT_NE(HeapAlloc(h, 0, 32), nullptr);
    EXPECT_TRUE(HeapDestroy(h));
}

TEST_F(BaseTest, InjectedFailureHitsTheNamedCallOnly)
{
    // The LocalAlloc in between must not use up the single failure: the first GlobalAlloc takes it
    // and the second succeeds.
    zvplat::InjectFailure("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_NE(LocalFree(LocalAlloc(LPTR, 8)), (HLOCAL)1);
    EXPECT_EQ(GlobalAlloc(GPTR, 8), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
    void *p = GlobalAlloc(GPTR, 8);
    EXPECT_NE(p, nullptr);
    GlobalFree(p);
}

TEST_F(BaseTest, MachineSettingsPersistUnderTheRoot)
{
    EXPECT_EQ(zvplat::SystemCodePage(), 1252u);
    zvplat::SetSystemCodePage(932);
    zvplat::SetRootFolder(m_root); // drops the cache: read back from the file
    EXPECT_EQ(zvplat::SystemCodePage(), 932u);
    EXPECT_EQ(zvplat::UserDefaultLanguage(), 0x0409);
}
