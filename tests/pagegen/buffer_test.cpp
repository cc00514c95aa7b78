// The image-buffer size per memory formula kind, resolution and memory.
#include <gtest/gtest.h>

#include "pagegen_support.h"

namespace {

// In the rows with a buffer below the cap, units are the bytes divided by the unit size, rounded
// down, less 2. The unit is 176 bytes at 300 x 300, 704 at 600 x 600, 1408 at 600 x 1200 and 2816
// at 1200 x 1200. So 204800 / 704 gives 290, hence 288, and 204800 / 1408 gives 145, hence 143.
TEST(ImageBuffer, SizeAndUnitsPerFormula)
{
    struct Case
    {
        const char *name;
        WORD kind;
        // Both memory sizes are in KB: 4096 stands for 4 MB.
        DWORD memory, standard, resX, resY;
        LONG width, height;
        // The unit count stops at 32758 while the byte size is not cut to match, as the last kind
        // 4 row shows.
        DWORD bytes, units;
    } cases[] = {
        // Below the lower bound B at 600 dpi: 204800 bytes of 704-byte units.
        {"kind 5 at 600 x 600, small", 5, 8192, 8192, 600, 600, 4760, 6814, 204800, 288},
        {"kind 5 at 600 x 1200", 5, 8192, 8192, 600, 1200, 4760, 13628, 204800, 143},
        {"kind 6 at 1200 dpi, small", 6, 8192, 8192, 1200, 1200, 9520, 13628, 614400, 216},
        {"kind 6 at 300 dpi, at most 634880", 6, 300000, 8192, 300, 300, 2380, 3407, 634880, 3605},
        {"kind 1 at 300 dpi, at most 409600", 1, 4096, 0, 300, 300, 2400, 3300, 409600, 2325},
        {"kind 1 at 600 dpi, at least 102400", 1, 1024, 2048, 600, 600, 4760, 6814, 102400, 143},
        {"kind 1 at 600 dpi, at least 204800 with 4 MB standard", 1, 1024, 4096, 600, 600, 4760,
         6814, 204800, 288},
        {"kind 2 at 600 dpi, at most 1638400", 2, 16384, 8192, 600, 600, 4760, 6814, 1638400, 2325},
        {"kind 3 at 600 dpi, within the bounds", 3, 8192, 4096, 600, 600, 4760, 6814, 1128684,
         1601},
        {"kind 4, memory left for no buffer", 4, 8192, 8192, 600, 600, 4760, 6814, 0, 0},
        {"kind 4, past the unit cap", 4, 1000000, 8192, 300, 300, 2400, 3300, 216702976, 32758},
        {"kind 0", 0, 8192, 8192, 600, 600, 4760, 6814, 0, 0},
        {"kind 7", 7, 8192, 8192, 600, 600, 4760, 6814, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> model = TestModel(1, 0, 0, c.kind, c.standard);
        // Starting at 1 proves that the zero results are written and not just left over.
        DWORD bytes = 1, units = 1;
        DsplImageBuffer(model.data(), c.memory, c.width, c.height, c.resX, c.resY, &bytes, &units);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(units, c.units);
    }
}

} // namespace
