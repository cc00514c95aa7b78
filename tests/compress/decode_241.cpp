// Decoder of method 241: the rows in one continuous stream.
#include "rep_decoder.h"

// Decodes the rows top down with one bit reader and one state, both carried across rows without
// alignment; a row of zeros stands above the first.
bool DecodeMethod241(const Bytes &in, size_t cx, size_t cy, Bytes *pOut)
{
    BitReader br(in);
    pOut->assign(cx * cy, 0);
    Bytes zero(cx, 0);
    RepDecState st;
    for (size_t y = 0; y < cy; y++) {
        const uint8_t *above = y == 0 ? zero.data() : pOut->data() + (y - 1) * cx;
        if (!RepDecodeRow(&br, &st, pOut->data() + y * cx, above, cx, 1, y == 0, true))
            return false;
    }
    return !br.fBad && br.BytePos() == in.size();
}
