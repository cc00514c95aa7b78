// Drive kinds: fixed drives where their folder exists, kinds the machine
// stores for a letter, share roots, and paths that are no root folder.
#include <filesystem>
#include <string>

#include "platform_fixture.h"
#include "win/files.h"
#include "zvplat/machine.h"

class DriveTypeTest : public ZvPlatformTest
{};

TEST_F(DriveTypeTest, KindsOfRootFolders)
{
    std::filesystem::create_directories(zvplat::HostPath("D:\\"));
    std::filesystem::create_directories(zvplat::HostPath("\\\\SERVER\\share"));
    zvplat::SetDriveType('n', DRIVE_REMOTE);
    zvplat::SetDriveType('E', DRIVE_CDROM);
    zvplat::SetDriveType('D', DRIVE_REMOVABLE); // a stored kind wins over the folder
    struct
    {
        const char *root;
        UINT type;
    } cases[] = {
        {nullptr, DRIVE_FIXED}, // the current folder is on C:
        {"C:\\", DRIVE_FIXED},
        {"c:/", DRIVE_FIXED},
        {"D:\\", DRIVE_REMOVABLE},
        {"N:\\", DRIVE_REMOTE},
        {"n:\\", DRIVE_REMOTE},
        {"E:\\", DRIVE_CDROM},
        {"Q:\\", DRIVE_NO_ROOT_DIR}, // no such drive
        {"C:", DRIVE_NO_ROOT_DIR},   // the trailing backslash is required
        {"C:\\WINDOWS\\", DRIVE_NO_ROOT_DIR},
        {"\\\\SERVER\\share\\", DRIVE_REMOTE},
        {"\\\\server\\SHARE\\", DRIVE_REMOTE},
        {"\\\\SERVER\\other\\", DRIVE_NO_ROOT_DIR},
        {"\\\\SERVER\\", DRIVE_NO_ROOT_DIR},
        {"\\\\SERVER\\share", DRIVE_NO_ROOT_DIR},
        {"", DRIVE_NO_ROOT_DIR},
        {"relative\\", DRIVE_NO_ROOT_DIR},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.root ? c.root : "NULL");
        EXPECT_EQ(GetDriveTypeA(c.root), c.type);
        if (c.root == nullptr) {
            EXPECT_EQ(GetDriveTypeW(nullptr), c.type);
            continue;
        }
        std::u16string wide(c.root, c.root + std::char_traits<char>::length(c.root));
        EXPECT_EQ(GetDriveTypeW((LPCWSTR)wide.c_str()), c.type);
    }
}

// The kinds are machine settings: every process of the machine sees them,
// and a later setting replaces an earlier one.
TEST_F(DriveTypeTest, StoredKindIsAMachineSetting)
{
    UINT type = 0;
    EXPECT_FALSE(zvplat::StoredDriveType('Z', &type));
    zvplat::SetDriveType('z', DRIVE_RAMDISK);
    ASSERT_TRUE(zvplat::StoredDriveType('Z', &type));
    EXPECT_EQ(type, (UINT)DRIVE_RAMDISK);
    zvplat::SetDriveType('Z', DRIVE_UNKNOWN);
    EXPECT_EQ(GetDriveTypeA("Z:\\"), (UINT)DRIVE_UNKNOWN);
    zvplat::SetRootFolder(
        m_root); // drops the process's cache: the value is read back from the root
    EXPECT_EQ(GetDriveTypeA("z:\\"), (UINT)DRIVE_UNKNOWN);
}
