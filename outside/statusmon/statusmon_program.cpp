// Status-monitor program stand-in: started as "<program> /F <command file>"
// (the monitor, its settings, a job's monitor) or "<program> /F:<command
// file>" (a printer initialised or connected), it appends to
// <root>/statusmon.log what it was started with, "file=<command file>
// argv=[<argument 0>][<argument 1>]... nul=<0|1>" and the file's text, and
// deletes the file, which it owns. Started any other way it logs an empty
// file and fails. The root and the file's host path come from the
// environment and the platform's path rules.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "zvplat/machine.h"

int main(int argc, char **argv)
{
    const char *root = std::getenv("ZV_PLATFORM_ROOT");
    if (root == nullptr || *root == 0)
        return 2;
    std::string args;
    for (int i = 0; i < argc; i++)
        args += std::string("[") + argv[i] + "]";
    std::string file;
    if (argc == 3 && std::string(argv[1]) == "/F")
        file = argv[2];
    else if (argc == 2 && std::string(argv[1]).rfind("/F:", 0) == 0)
        file = std::string(argv[1]).substr(3);
    std::string text;
    if (!file.empty()) {
        std::string host = zvplat::HostPath(file);
        std::ifstream in(host, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        in.close();
        std::remove(host.c_str());
    }
    // The text ends with its NUL.
    bool nul = !text.empty() && text.back() == 0;
    if (nul)
        text.pop_back();
    std::string record =
        "file=" + file + " argv=" + args + " nul=" + (nul ? "1" : "0") + "\n" + text;
    // One write, so that programs started side by side do not mix their records.
    std::ofstream log(std::string(root) + "/statusmon.log", std::ios::app | std::ios::binary);
    log << record << std::flush;
    return !log ? 1 : file.empty() ? 2 : 0;
}
