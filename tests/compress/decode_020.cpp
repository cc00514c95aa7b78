// Decoder of method 20: bands of plane records, each coded (Huffman table 2 with left and
// mean-of-left-and-above prediction) or raw.
#include "decoders.h"
#include "test_codes.h"

// Decodes the image in bands of up to 4 rows with three plane records per band, each plane filling
// every third byte of the output. A record's length includes its 10-byte header and leads to the
// next record. Coded planes predict from samples already in the output, so the rows of a band must
// be rebuilt from the top down.
static uint32_t BE32(const uint8_t *p)
{
    return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
}
static uint32_t BE16(const uint8_t *p)
{
    return (uint32_t)p[0] << 8 | p[1];
}

bool DecodeMethod020(const Bytes &in, size_t cx, size_t cy, Bytes *pOut, int *pcRawPlanes)
{
    pOut->assign(cx * cy * 3, 0);
    size_t i = 0;
    int cRaw = 0;
    for (size_t y0 = 0; y0 < cy; y0 += 4) {
        size_t cRows = cy - y0 < 4 ? cy - y0 : 4;
        for (size_t plane = 0; plane < 3; plane++) {
            // i never passes in.size(), because len is checked against the bytes left before it is
            // added; the subtraction therefore cannot wrap.
            if (in.size() - i < 10)
                return false;
            const uint8_t *h = in.data() + i;
            uint32_t len = BE32(h);
            if (len < 10 || len > in.size() - i || BE16(h + 4) != cx || BE16(h + 6) != cRows)
                return false;
            bool fCoded = (h[9] & 0x20) != 0;
            if (h[8] != 0 || (h[9] & 0x1F) > 2)
                return false;
            if (!fCoded) {
                cRaw++;
                if (len != 10 + cRows * cx)
                    return false;
                for (size_t r = 0; r < cRows; r++)
                    for (size_t x = 0; x < cx; x++)
                        (*pOut)[((y0 + r) * cx + x) * 3 + plane] = h[10 + r * cx + x];
            } else {
                BitReader br(h + 10, len - 10);
                for (size_t r = 0; r < cRows; r++) {
                    uint8_t left = 0;
                    for (size_t x = 0; x < cx; x++) {
                        uint8_t d;
                        if (!ReadHuffman(&br, g_aTable2Counts, &d))
                            return false;
                        uint8_t pred = left;
                        // The row above counts only inside the band, so a band's first row
                        // predicts from the left alone. Left 100 and above 51 give 151 >> 1 = 75.
                        if (r > 0)
                            pred =
                                (uint8_t)((left + (*pOut)[((y0 + r - 1) * cx + x) * 3 + plane]) >>
                                          1);
                        left = (uint8_t)(pred + d);
                        (*pOut)[((y0 + r) * cx + x) * 3 + plane] = left;
                    }
                }
                if (br.BytePos() != len - 10)
                    return false;
            }
            i += len;
        }
    }
    if (pcRawPlanes)
        *pcRawPlanes = cRaw;
    return i == in.size();
}
