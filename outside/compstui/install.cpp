// Copies the built common property sheet library into the machine.
#include "install.h"

#include <filesystem>

#include "zvplat/machine.h"

bool InstallCompstui()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path to = zvplat::HostPath("C:\\WINDOWS\\system32\\compstui.dll");
    if (to.empty())
        return false;
    fs::create_directories(to.parent_path(), ec);
    fs::copy_file(fs::path(ZV_SYSTEM_DIR) / "compstui.dll", to,
                  fs::copy_options::overwrite_existing, ec);
    return !ec;
}
