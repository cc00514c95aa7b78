// The fuzz targets' main when the compiler has no libFuzzer: runs the target
// once on each file named, and on each file of each folder named, so that a
// corpus and the crash inputs kept as tests replay in every build. Options
// (words starting with '-') are those of libFuzzer and are ignored.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fs = std::filesystem;

static void RunFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

int main(int argc, char **argv)
{
    int runs = 0;
    for (int i = 1; i < argc; i++) {
        if (argv[i][0] == '-')
            continue;
        fs::path arg = argv[i];
        if (fs::is_directory(arg)) {
            for (const auto &entry : fs::recursive_directory_iterator(arg))
                if (entry.is_regular_file())
                    RunFile(entry.path()), runs++;
        } else {
            RunFile(arg), runs++;
        }
    }
    printf("%d inputs run\n", runs);
    return 0;
}
