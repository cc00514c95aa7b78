// Reference decoders of every compression method, written from the format descriptions
// independently of the compressors. Each returns false on malformed or short input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// Method 3 and glyphs: the byte-run scheme; cbExpected bytes are decoded.
bool DecodeMethod003(const Bytes &in, size_t cbExpected, Bytes *pOut);
// Method 4: cRows rows of cbRow bytes.
bool DecodeMethod004(const Bytes &in, size_t cbRow, size_t cRows, Bytes *pOut);
// Method 5: cRows rows of cbRow bytes.
bool DecodeMethod005(const Bytes &in, size_t cbRow, size_t cRows, Bytes *pOut);
// Method 10: cx × cy 8-bit pixels.
bool DecodeMethod010(const Bytes &in, size_t cx, size_t cy, Bytes *pOut);

// The quantised coefficients of one 4x4 block as the stream carries them.
struct HadamardBlock
{
    int q[16];
    int count;
};
// Method 11: the blocks (strip by strip, left to right) and the reconstructed pixels.
bool DecodeMethod011(const Bytes &in, size_t cx, size_t cy, unsigned quality,
                     std::vector<HadamardBlock> *pBlocks, Bytes *pOut);
// The shifts the lossy methods use, and the inverse transform of a block.
void HadamardShifts011(unsigned quality, int *ps);
void HadamardShifts021(unsigned quality, int *ps);
void InverseHadamard(const HadamardBlock &blk, const int *ps, double *px);

// Method 20: pixels of 3 bytes in the source's memory order.
bool DecodeMethod020(const Bytes &in, size_t cx, size_t cy, Bytes *pOut,
                     int *pcRawPlanes = nullptr);
// Methods 21 and 22: the U, V and Y planes (cx × cy each; U and V of method 22 at full size,
// each 2x2 cell holding its average).
struct YuvPlanes
{
    std::vector<double> u, v, y;
};
bool DecodeMethod021(const Bytes &in, size_t cx, size_t cy, YuvPlanes *pOut);
bool DecodeMethod022(const Bytes &in, size_t cx, size_t cy, unsigned quality, YuvPlanes *pOut);
// The band decoder of both (f22: 8-row bands, halved chroma).
bool DecodeColourBands(const Bytes &in, size_t cx, size_t cy, bool f22, unsigned quality,
                       YuvPlanes *pOut);

// Method 240: a whole image of cx × cy pixels (one byte per pixel), rows in data order.
bool DecodeMethod240(const Bytes &in, bool fRle4, size_t cx, size_t cy, Bytes *pOut);
// Method 241: cx × cy 8-bit indices.
bool DecodeMethod241(const Bytes &in, size_t cx, size_t cy, Bytes *pOut);
// Method 30: cx × cy pixels of 3 bytes.
bool DecodeMethod030(const Bytes &in, size_t cx, size_t cy, Bytes *pOut);
// Method 242: cx × cy pixels of 3 bytes (the fourth byte of the source is not carried).
bool DecodeMethod242(const Bytes &in, size_t cx, size_t cy, Bytes *pOut);
