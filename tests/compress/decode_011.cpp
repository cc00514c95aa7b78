// Decoder of method 11: strips of 4 rows, blocks of count difference, DC difference and AC
// values through Huffman table 1; pixels rebuilt by the inverse transform.
#include "decoders.h"
#include "test_codes.h"

#include <cmath>

// Reads one bit stream strip by strip and rebuilds each 4x4 block as soon as its coefficients are
// known. Count and DC are differences from the previous block and start from 0 again in each
// strip. A block joins pBlocks once it is read in full, so after a failure the list holds the
// blocks before the bad one.
bool DecodeMethod011(const Bytes &in, size_t cx, size_t cy, unsigned quality,
                     std::vector<HadamardBlock> *pBlocks, Bytes *pOut)
{
    BitReader br(in);
    int s[16];
    HadamardShifts011(quality, s);
    pOut->assign(cx * cy, 0);
    pBlocks->clear();
    for (size_t y0 = 0; y0 < cy; y0 += 4) {
        int prevDC = 0, prevCount = 0;
        for (size_t x0 = 0; x0 < cx; x0 += 4) {
            HadamardBlock blk = {};
            uint8_t d;
            if (!ReadHuffman(&br, g_aTable1Counts, &d))
                return false;
            blk.count = (uint8_t)(prevCount + d);
            prevCount = blk.count;
            if (blk.count < 1 || blk.count > 16 || !ReadHuffman(&br, g_aTable1Counts, &d))
                return false;
            blk.q[0] = (uint8_t)(prevDC + d);
            prevDC = blk.q[0];
            for (int k = 1; k < blk.count; k++) {
                if (!ReadHuffman(&br, g_aTable1Counts, &d))
                    return false;
                // AC values are signed, so symbol 0xFF gives -1, while the DC above stays within 0
                // to 255.
                blk.q[k] = (int8_t)d;
            }
            pBlocks->push_back(blk);
            double px[16];
            InverseHadamard(blk, s, px);
            // Edge blocks are coded whole; only their part inside the image is stored.
            for (size_t r = 0; r < 4 && y0 + r < cy; r++)
                for (size_t c = 0; c < 4 && x0 + c < cx; c++) {
                    double v = std::round(px[r * 4 + c]);
                    (*pOut)[(y0 + r) * cx + x0 + c] = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
                }
        }
    }
    return br.BytePos() == in.size();
}
