// The bitmaps of the UI resource module in the resource form: 4-bit
// device-independent bitmaps (a BITMAPINFOHEADER, a 16-colour table, rows
// bottom-up, each padded to 4 bytes), drawn as grids of palette indexes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "le.h"

namespace uires {

// A picture as palette indexes, top row first, every pixel `ground` at first.
struct Pixels
{
    int cx, cy;
    std::vector<int> px;
    Pixels(int cxIn, int cyIn, int ground) : cx(cxIn), cy(cyIn), px((size_t)cxIn * cyIn, ground) {}
    void Set(int x, int y, int c)
    {
        if (x >= 0 && y >= 0 && x < cx && y < cy)
            px[(size_t)y * cx + x] = c;
    }
    int At(int x, int y) const { return px[(size_t)y * cx + x]; }
};

// One colour of the table as the file holds it (RGBQUAD: blue, green, red, 0).
struct Quad
{
    uint8_t blue, green, red;
};

// The picture in the resource form with its colour table and the header's
// resolution (pixels per metre, 0 when not given). An icon's image gives
// twice its height in the header (cyHeader) and is followed by its mask
// (cbMask bytes, all 0: opaque); a bitmap gives cyHeader = cy and no mask.
inline std::vector<uint8_t> Dib4(const Pixels &p, const Quad (&colours)[16], uint32_t ppm,
                                 uint32_t cyHeader, uint32_t cbMask)
{
    uint32_t cbRow = (uint32_t)((p.cx * 4 + 31) / 32 * 4);
    std::vector<uint8_t> d;
    LeAppend32(d, 40);
    LeAppend32(d, (uint32_t)p.cx);
    LeAppend32(d, cyHeader); // bottom-up
    LeAppend16(d, 1);
    LeAppend16(d, 4);
    LeAppend32(d, 0); // no compression
    LeAppend32(d, cbRow * (uint32_t)p.cy + cbMask);
    LeAppend32(d, ppm);
    LeAppend32(d, ppm);
    LeAppend32(d, 16);
    LeAppend32(d, 0);
    for (const Quad &q : colours)
        d.insert(d.end(), {q.blue, q.green, q.red, 0});
    for (int y = p.cy - 1; y >= 0; y--) {
        std::vector<uint8_t> row(cbRow, 0);
        for (int x = 0; x < p.cx; x++)
            row[(size_t)x / 2] |= (uint8_t)(p.At(x, y) << ((x % 2) ? 0 : 4));
        d.insert(d.end(), row.begin(), row.end());
    }
    d.insert(d.end(), cbMask, 0);
    return d;
}

} // namespace uires
