// Decoder of method 242: per sample a category prefix (00, 01, 10, k-1 ones and a zero,
// or seven ones for -128) and k extra bits; left or mean-of-left-and-above prediction.
#include "bit_reader.h"
#include "decoders.h"

// Decodes three interleaved channels from one bit stream. ReadValue turns a prefix and its extra
// bits into a signed difference held in a byte, and DecodeMethod242 adds it modulo 256 to a
// prediction from samples already in the output.
static bool ReadValue(BitReader *pbr, uint8_t *pv)
{
    // The declarators are evaluated from left to right, so b0 is the earlier bit.
    unsigned b0 = pbr->Bit(), b1 = pbr->Bit();
    int k;
    if (!b0)
        k = b1 ? 1 : 0;
    else if (!b1)
        k = 2;
    else {
        int ones = 2;
        while (ones < 7 && pbr->Bit())
            ones++;
        if (ones == 7) {
            *pv = 0x80;
            return !pbr->fBad;
        }
        k = ones + 1;
    }
    int v = 0;
    if (k > 0) {
        int e = (int)pbr->Get(k);
        // A leading 1 marks a positive value: with k = 3, bits 101 give 5 and bits 010 give 2 - 8
        // + 1 = -5.
        v = (e >> (k - 1)) ? e : e - (1 << k) + 1;
    }
    *pv = (uint8_t)v;
    return !pbr->fBad;
}

bool DecodeMethod242(const Bytes &in, size_t cx, size_t cy, Bytes *pOut)
{
    BitReader br(in);
    pOut->assign(cx * cy * 3, 0);
    for (size_t y = 0; y < cy; y++)
        for (size_t x = 0; x < cx; x++)
            for (size_t c = 0; c < 3; c++) {
                uint8_t d;
                if (!ReadValue(&br, &d))
                    return false;
                size_t i = (y * cx + x) * 3 + c;
                int left = x == 0 ? 0 : (*pOut)[i - 3];
                int pred = y == 0 ? left : (left + (*pOut)[i - cx * 3]) >> 1;
                (*pOut)[i] = (uint8_t)(pred + d);
            }
    return br.BytePos() == in.size();
}
