// The spooled stream into the despooler, in chunks: the first byte chooses
// the chunk size (1-256 bytes) of the spooler's writes; the rest is the
// stream. A stream that frames as journal records is delivered as the
// spooler delivers it, with page brackets; any other as plain writes.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_machine.h"
#include "road.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    zvfuzz::Machine();
    size_t chunk = (size_t)data[0] + 1;
    std::string stream(reinterpret_cast<const char *>(data + 1), size - 1);
    std::vector<zvplat::SpoolStep> steps;
    int cPages = 0;
    if (!ZVRoadSpoolSteps(stream, &steps, &cPages, false)) {
        steps.clear();
        zvplat::SpoolStep write;
        write.bytes.assign(stream.begin(), stream.end());
        steps.push_back(write);
    }
    zvfuzz::PlayJob(steps, chunk);
    return 0;
}
