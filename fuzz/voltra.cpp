// The VOLTRA reader, lenient and strict, and its listing.
#include <cstdint>

#include "voltra_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (bool strict : {false, true}) {
        zvvoltra::Result r = zvvoltra::Read(data, size, strict);
        zvvoltra::List(r);
    }
    return 0;
}
