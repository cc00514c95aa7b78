// The RLE expanders. Input: a flags byte (bit 0 RLE4, bit 1 the clip-window
// form, bit 2 top-down), width and height (1-64), window left and top, then
// the run-length data. The destination is exactly as large as its rows.
#include <cstdint>
#include <cstring>
#include <vector>

#include "compress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    bool fRle4 = data[0] & 1, fWindow = data[0] & 2, fTopDown = data[0] & 4;
    LONG cx = 1 + data[1] % 64, cy = 1 + data[2] % 64;
    const BYTE *pRle = data + 5;
    DWORD cbRle = (DWORD)(size - 5);
    if (cbRle == 0)
        return 0;
    // The data in a buffer of its own size, so that a read past it is seen.
    std::vector<BYTE> rle(pRle, pRle + cbRle);
    if (fWindow) {
        DWORD x = data[3] % cx, y = data[4] % cy;
        DWORD wcx = (DWORD)cx - x, wcy = (DWORD)cy - y;
        LONG cbRow = fRle4 ? (LONG)(wcx + 1) / 2 : (LONG)wcx;
        std::vector<BYTE> dst((size_t)cbRow * wcy);
        ZVExpandBitsRLE(x, y, wcx, wcy, cx, cy, fRle4 ? ZVCOMP_RLEKIND_RLE4 : ZVCOMP_RLEKIND_RLE8,
                        rle.data(), cbRle, dst.data(), cbRow);
    } else {
        BITMAPINFOHEADER bmi;
        memset(&bmi, 0, sizeof bmi);
        bmi.biSize = sizeof bmi;
        bmi.biWidth = cx;
        bmi.biHeight = fTopDown ? -cy : cy;
        bmi.biPlanes = 1;
        bmi.biBitCount = fRle4 ? 4 : 8;
        bmi.biCompression = fRle4 ? BI_RLE4 : BI_RLE8;
        bmi.biSizeImage = cbRle;
        size_t cbStride = ((size_t)cx * bmi.biBitCount + 31) / 32 * 4;
        std::vector<BYTE> dst(cbStride * (size_t)cy);
        ZVExpandRLE(&bmi, rle.data(), dst.data());
    }
    return 0;
}
