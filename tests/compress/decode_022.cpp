// Decoder of method 22: the bands of method 21 with 8x8 blocks, U and V at half resolution.
#include "decoders.h"

bool DecodeMethod022(const Bytes &in, size_t cx, size_t cy, unsigned quality, YuvPlanes *pOut)
{
    return DecodeColourBands(in, cx, cy, true, quality, pOut);
}
