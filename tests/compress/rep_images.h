// Images for the run and difference coder tests: grey rows from given bytes, and runs of a
// few values so that every run kind, the swap and the shortcut occur.
#pragma once

#include "test_images.h"

#include <random>

namespace {

inline Image Gray(uint32_t cx, uint32_t cy, const Bytes &px)
{
    Image img = MakeImage(Pattern::Blank, cx, cy, 8, 0, 1, true);
    for (uint32_t y = 0; y < cy; y++)
        std::copy(px.begin() + y * cx, px.begin() + (y + 1) * cx,
                  img.bits.begin() + y * img.stride);
    return img;
}

// Runs of a few values, so that every run kind, the swap and the shortcut occur.
inline Image FewLevels(uint32_t cx, uint32_t cy, uint32_t bpp, uint32_t seed)
{
    Image img = MakeImage(Pattern::Blank, cx, cy, bpp, 0, seed, true);
    std::mt19937 rng(seed);
    const uint8_t levels[] = {0, 3, 60, 61, 200};
    for (uint32_t y = 0; y < cy; y++) {
        uint8_t *row = img.bits.data() + (size_t)y * img.stride;
        for (uint32_t i = 0; i < cx * (bpp / 8);) {
            uint8_t v = levels[rng() % 5];
            uint32_t n = 1 + rng() % 4;
            if (y > 0 && rng() % 3 == 0)
                for (; n > 0 && i < cx * (bpp / 8); n--, i++)
                    row[i] = row[(ptrdiff_t)i - img.stride];
            for (; n > 0 && i < cx * (bpp / 8); n--, i++)
                row[i] = v;
        }
    }
    return img;
}

} // namespace
