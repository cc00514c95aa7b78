// Code readers shared by the test decoders: the canonical Huffman tables 1 and 2 and the
// category codes of methods 21 and 22.
#pragma once

#include "bit_reader.h"

// Counts of codes per length 1..12.
extern const int g_aTable1Counts[12];
extern const int g_aTable2Counts[12];
// Reads one symbol (a byte value); false on a bad stream.
bool ReadHuffman(BitReader *pbr, const int *pCounts, uint8_t *pv);
// Reads one category-coded signed byte (methods 21, 22).
bool ReadCategory(BitReader *pbr, uint8_t *pv);
