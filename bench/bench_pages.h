// The benchmark pages: a 600 dpi A4 page of text-like content (1 bit and 8-bit grey) and a
// photo-like colour image (24 and 32 bits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct BenchImage
{
    uint32_t cx = 0, cy = 0, bpp = 0, stride = 0;
    std::vector<uint8_t> bits; // rows top-down, DWORD-aligned
    size_t Bytes() const { return (size_t)stride * cy; }
};

// 4960 x 7016 pixels: 1 bit (1 = ink) and the same page as 8-bit grey (ink 0, paper 255).
void MakeTextPage(BenchImage *pMono, BenchImage *pGrey);
// A photo-like image: smooth shaded shapes, soft edges and sensor-like noise.
void MakePhoto(uint32_t cx, uint32_t cy, BenchImage *p24, BenchImage *p32);
