// The journal record reader: framing, description and the listing of a stream.
#include <cstdint>
#include <string>

#include "jnl_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The bytes in a buffer of their own size, so that a read past the end is seen.
    std::string out;
    DWORD dwBad = 0;
    ZVJnlListStream(data, (DWORD)size, 0, &out, &dwBad);
    DWORD pos = 0;
    while (pos < size) {
        DWORD cb = ZVJnlRecordSize(data + pos, (DWORD)size - pos);
        if (cb == 0 || cb > size - pos)
            break;
        ZVJnlDescribeRecord(data + pos, cb);
        pos += cb;
    }
    return 0;
}
