// Fresh machine root per test, removed afterwards.
#include "platform_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "zvplat/machine.h"

void ZvPlatformTest::SetUp()
{
    // mkdtemp writes the folder's final name over the X's, so the template must be a writable
    // string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "zvroot-XXXXXX").string();
    char *dir = mkdtemp(tmpl.data());
    ASSERT_NE(dir, nullptr);
    m_root = dir;
    zvplat::SetRootFolder(m_root);
}

void ZvPlatformTest::TearDown()
{
    zvplat::ClearInjectedFailures();
    // With an error code, a failed removal does not throw.
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}
