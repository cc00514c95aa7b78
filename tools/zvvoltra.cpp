// zvvoltra: lists a VOLTRA stream, one command a line with its offset.
//   zvvoltra [--strict] FILE
// Without --strict a command in no form the generator writes is listed as
// "CMD?" or "PKD?" with its fault, and reading goes on. --strict stops at,
// and fails on, the first fault: a command against the command table, or a
// job against its structure (job setup order, pages, the final command).
// Exit status: 0 read whole, 1 a fault in the stream, 2 usage or file error.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "voltra_reader.h"

int main(int argc, char **argv)
{
    bool strict = false;
    std::string path;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--strict")
            strict = true;
        else if (a == "-h" || a == "--help") {
            std::cout << "usage: zvvoltra [--strict] FILE\n";
            return 0;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            std::cerr << "zvvoltra: unknown option " << a << "\n";
            return 2;
        } else if (path.empty())
            path = a;
        else {
            std::cerr << "zvvoltra: more than one file given\n";
            return 2;
        }
    }
    if (path.empty()) {
        std::cerr << "usage: zvvoltra [--strict] FILE\n";
        return 2;
    }
    std::vector<uint8_t> data;
    if (path == "-")
        data.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    else {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::cerr << "zvvoltra: " << path << ": cannot open the file\n";
            return 2;
        }
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    zvvoltra::Result r = zvvoltra::Read(data.data(), data.size(), strict);
    std::cout << zvvoltra::List(r);
    if (!r.ok) {
        std::cerr << "zvvoltra: " << path << ": offset " << r.errorOffset << ": " << r.error
                  << "\n";
        return 1;
    }
    size_t unknown = 0;
    for (const zvvoltra::Item &item : r.items)
        unknown += item.known ? 0 : 1;
    std::cout << "# " << r.items.size() << " items, " << r.pages << " pages, " << data.size()
              << " bytes";
    if (unknown != 0)
        std::cout << ", " << unknown << " commands in no form the generator writes";
    std::cout << "\n";
    return 0;
}
