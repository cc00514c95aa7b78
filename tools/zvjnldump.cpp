// Lists a journal stream, a spooled stream or a despooler page file: one
// record a line with its offset. A page file's 376-byte header is skipped.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jnl_reader.h"
#include "pageheader.h"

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
    if (bytes.size() >= PAGEHEADER_SIZE &&
        memcmp(bytes.data(), ZV_FILE_SIGNATURE, ZV_SIGNATURE_SIZE) == 0) {
        const PAGEHEADER *ph = (const PAGEHEADER *)bytes.data();
        printf("page file: header of %d bytes, settings file \"%.*s\"\n", PAGEHEADER_SIZE,
               PAGEHEADER_NAME_SIZE, ph->szSettingsFile);
        dwStart = PAGEHEADER_SIZE;
    }
    std::string listing;
    DWORD dwBad = 0;
    BOOL bOk = ZVJnlListStream(bytes.data() + dwStart, (DWORD)(bytes.size() - dwStart), dwStart,
                               &listing, &dwBad);
    fputs(listing.c_str(), stdout);
    if (!bOk) {
        fprintf(stderr, "zvjnldump: malformed record at offset %08X\n", dwBad);
        return 1;
    }
    return 0;
}
