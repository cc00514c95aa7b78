// The document format (.zvd): any text parses to commands or to one error.
#include <cstdint>
#include <string>

#include "zvplat/docplayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zvplat::ParseDocument(std::string(reinterpret_cast<const char *>(data), size));
    return 0;
}
