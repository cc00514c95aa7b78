// Decoder of method 30: three channels per row, each on whole bytes with a state of its own.
#include "rep_decoder.h"

bool DecodeMethod030(const Bytes &in, size_t cx, size_t cy, Bytes *pOut)
{
    BitReader br(in);
    pOut->assign(cx * cy * 3, 0);
    Bytes zero(cx * 3, 0);
    RepDecState st[3];
    for (size_t y = 0; y < cy; y++) {
        const uint8_t *above = y == 0 ? zero.data() : pOut->data() + (y - 1) * cx * 3;
        for (size_t c = 0; c < 3; c++) {
            if (!RepDecodeRow(&br, &st[c], pOut->data() + y * cx * 3 + c, above + c, cx, 3, y == 0,
                              false))
                return false;
            br.AlignByte();
        }
    }
    return !br.fBad && br.BytePos() == in.size();
}
