// Status-monitor program stand-in: started as "<program> /F <parameter
// file>", it appends its arguments and the parameter file's text to
// <root>/statusmon.log and deletes the file, which it owns. The root and the
// file's host path come from the environment and the platform's path rules.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "zvplat/machine.h"

int main(int argc, char **argv)
{
    const char *root = std::getenv("ZV_PLATFORM_ROOT");
    if (root == nullptr || *root == 0 || argc != 3 || std::string(argv[1]) != "/F")
        return 2;
    std::string host = zvplat::HostPath(argv[2]);
    std::ifstream in(host, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::remove(host.c_str());
    std::ofstream log(std::string(root) + "/statusmon.log", std::ios::app | std::ios::binary);
    // The text ends with its NUL.
    bool nul = !text.empty() && text.back() == 0;
    if (nul)
        text.pop_back();
    log << "file=" << argv[2] << " nul=" << nul << "\n" << text;
    return log ? 0 : 1;
}
