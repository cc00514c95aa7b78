// Canonical Huffman decoding by code lengths and the category code reader.
#include "test_codes.h"

const int g_aTable1Counts[12] = {0, 2, 1, 1, 3, 4, 5, 6, 12, 14, 24, 184};
const int g_aTable2Counts[12] = {0, 1, 2, 2, 4, 4, 7, 9, 14, 17, 24, 172};

// Symbols in code order: 0, +1, -1, +2, -2, ..., +127, -127, +128.
static uint8_t Symbol(int s)
{
    if (s == 0)
        return 0;
    int k = (s + 1) / 2;
    return (s & 1) ? (uint8_t)k : (uint8_t)(256 - k);
}

bool ReadHuffman(BitReader *pbr, const int *pCounts, uint8_t *pv)
{
    // The first bit that arrives is the code's most significant bit.
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= 12; len++) {
        code |= (int)pbr->Bit();
        int count = pCounts[len - 1];
        if (code - first < count) {
            *pv = Symbol(index + code - first);
            return !pbr->fBad;
        }
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    return false;
}

bool ReadCategory(BitReader *pbr, uint8_t *pv)
{
    // Prefixes as the bits arrive: 00 c0, 01 c2 ... (the values {code, length} of the table,
    // least significant bit first).
    static const int s_aPrefix[9][2] = {{0, 2}, {2, 2},  {1, 2},  {3, 4}, {11, 4},
                                        {7, 5}, {23, 5}, {15, 5}, {31, 5}};
    uint32_t acc = 0;
    for (int len = 1; len <= 5; len++) {
        acc |= pbr->Bit() << (len - 1);
        for (int c = 0; c < 9; c++)
            if (s_aPrefix[c][1] == len && (uint32_t)s_aPrefix[c][0] == acc) {
                int v;
                if (c == 0)
                    v = 0;
                else if (c == 8)
                    v = -128;
                else {
                    int e = (int)pbr->Get(c);
                    v = (e >> (c - 1)) ? e : e - (1 << c) + 1;
                }
                *pv = (uint8_t)v;
                return !pbr->fBad;
            }
    }
    return false;
}
