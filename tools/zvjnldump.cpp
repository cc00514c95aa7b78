// Lists a journal stream, a spooled stream or a despooler page file: one
// record a line with its offset. A page file's 376-byte header is skipped.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "journal/reader/jnl_reader.h"

#define PAGE_SIGNATURE "ZORVAPrintDriver"
#define PAGE_HEADER_SIZE 376

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: zvjnldump file\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "zvjnldump: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DWORD dwStart = 0;
    if (bytes.size() >= PAGE_HEADER_SIZE && memcmp(bytes.data(), PAGE_SIGNATURE, 16) == 0) {
        printf("page file: header of %d bytes, settings file \"%.*s\"\n", PAGE_HEADER_SIZE, 40,
               (const char *)bytes.data() + 16 + 4 + 288 + 4);
        dwStart = PAGE_HEADER_SIZE;
    }
    std::string listing;
    DWORD dwBad = 0;
    BOOL bOk = ZVJnlListStream(bytes.data() + dwStart, (DWORD)(bytes.size() - dwStart), dwStart, &listing, &dwBad);
    fputs(listing.c_str(), stdout);
    if (!bOk) {
        fprintf(stderr, "zvjnldump: malformed record at offset %08X\n", dwBad);
        return 1;
    }
    return 0;
}
