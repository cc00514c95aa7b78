// Decoder of method 10: left differences through Huffman table 1.
#include "decoders.h"
#include "test_codes.h"

// Undoes left prediction: each Huffman symbol is added modulo 256 to a running value that restarts
// at 0 on every row, so symbols 250 and 10 give pixels 250 and 4.
bool DecodeMethod010(const Bytes &in, size_t cx, size_t cy, Bytes *pOut)
{
    BitReader br(in);
    pOut->assign(cx * cy, 0);
    for (size_t y = 0; y < cy; y++) {
        uint8_t left = 0;
        for (size_t x = 0; x < cx; x++) {
            uint8_t d;
            if (!ReadHuffman(&br, g_aTable1Counts, &d))
                return false;
            left = (uint8_t)(left + d);
            (*pOut)[y * cx + x] = left;
        }
    }
    return br.BytePos() == in.size();
}
