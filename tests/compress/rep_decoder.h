// The decoder side of the run and difference coder of methods 241 and 30.
#pragma once

#include "bit_reader.h"
#include "decoders.h"

struct RepDecState
{
    int last = 255, other = 0, mode = 2;
    size_t r1 = 1, r2 = 1;
};

// Decodes one row of n samples; sample i at cur[i * step], the row above at above[].
bool RepDecodeRow(BitReader *pbr, RepDecState *ps, uint8_t *cur, const uint8_t *above, size_t n,
                  size_t step, bool fFirstRow, bool fEosAtRowEnd);
