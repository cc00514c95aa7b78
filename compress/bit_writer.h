// The bit writer shared by the coded methods: codes go out least significant bit
// first through a 32-bit accumulator; once the output is full nothing more is written
// and the writer remembers that it overflowed.
#pragma once

#include "byte_writer.h"

// The bytes go out through the bounded byte writer it extends.
struct BITWRITER : BYTEWRITER
{
    DWORD dwAcc; // bits not yet written, lowest first
    DWORD cBits; // number of bits held (0..7 between calls)
};

inline void ZVBitWriterOpen(BITWRITER *pbw, BYTE *pb, DWORD cb)
{
    ZVByteWriterOpen(pbw, pb, cb);
    pbw->dwAcc = 0;
    pbw->cBits = 0;
}

// Appends the low cBits bits of dwCode (cBits <= 24).
inline void ZVPutBits(BITWRITER *pbw, DWORD dwCode, DWORD cBits)
{
    pbw->dwAcc |= dwCode << pbw->cBits;
    pbw->cBits += cBits;
    while (pbw->cBits >= 8) {
        ZVPutByte(pbw, (BYTE)pbw->dwAcc);
        pbw->dwAcc >>= 8;
        pbw->cBits -= 8;
    }
}

// Writes a partly filled byte with its high bits zero.
inline void ZVFlushBits(BITWRITER *pbw)
{
    if (pbw->cBits > 0)
        ZVPutByte(pbw, (BYTE)pbw->dwAcc);
    pbw->dwAcc = 0;
    pbw->cBits = 0;
}

// TRUE while at least one byte of room is left and nothing overflowed.
inline BOOL ZVBitWriterRoom(const BITWRITER *pbw)
{
    return !pbw->fFull && pbw->ib < pbw->cb;
}
