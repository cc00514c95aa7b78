// The driver's updater stand-in, zvupdate.exe: started as
// "<program> /P<printer> /S" when a printer is initialised, it appends what it
// was started with to <root>/zvupdate.log, one line
// "argv=[<argument 0>][<argument 1>]...", and does nothing else.
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char **argv)
{
    const char *root = std::getenv("ZV_PLATFORM_ROOT");
    if (root == nullptr || *root == 0)
        return 2;
    std::string record = "argv=";
    for (int i = 0; i < argc; i++)
        record += std::string("[") + argv[i] + "]";
    record += "\n";
    std::ofstream log(std::string(root) + "/zvupdate.log", std::ios::app | std::ios::binary);
    log << record << std::flush;
    return log ? 0 : 1;
}
