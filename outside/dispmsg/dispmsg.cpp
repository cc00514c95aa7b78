// Message program stand-in: appends its command line to <root>/dispmsg.log,
// one line per start, the arguments separated by tabs. The root comes from
// the environment its starter passes on.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    const char *root = std::getenv("ZV_PLATFORM_ROOT");
    if (root == nullptr || *root == 0)
        return 2;
    std::string line;
    for (int i = 1; i < argc; i++) {
        if (i > 1)
            line += '\t';
        line += argv[i];
    }
    line += '\n';
    std::string path = std::string(root) + "/dispmsg.log";
    FILE *f = std::fopen(path.c_str(), "a");
    bool logged = f != nullptr && std::fputs(line.c_str(), f) >= 0;
    if (f != nullptr && std::fclose(f) != 0)
        logged = false;
    if (logged)
        return 0;
    // A message that cannot be logged (a full disk) is still shown.
    std::fputs(line.c_str(), stderr);
    return 1;
}
