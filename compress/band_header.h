// Big-endian fields of the band and plane headers of methods 20, 21 and 22.
#pragma once

#include "bit_writer.h"
#include "method.h"

inline void ZVPutBE32(BYTE *pb, DWORD dw)
{
    pb[0] = (BYTE)(dw >> 24);
    pb[1] = (BYTE)(dw >> 16);
    pb[2] = (BYTE)(dw >> 8);
    pb[3] = (BYTE)dw;
}

inline void ZVPutBE16(BYTE *pb, WORD w)
{
    pb[0] = (BYTE)(w >> 8);
    pb[1] = (BYTE)w;
}

// The 8-byte head of a band or plane record: its size with the head, its width
// and its number of rows.
inline void ZVPutBandHeader(BYTE *pb, DWORD cbRecord, DWORD cx, DWORD cRows)
{
    ZVPutBE32(pb, cbRecord);
    ZVPutBE16(pb + 4, (WORD)cx);
    ZVPutBE16(pb + 6, (WORD)cRows);
}

// A coded band record of methods 21 and 22 at ib of the output: the bit writer
// for its codes after the 8-byte head; FALSE when fewer than 9 bytes are left.
inline BOOL ZVBandBegin(CompressContext *pcc, DWORD ib, BITWRITER *pbw)
{
    if (pcc->cbOut - ib < 9)
        return FALSE;
    ZVBitWriterOpen(pbw, pcc->pbOut + ib + 8, pcc->cbOut - ib - 8);
    return TRUE;
}

// Ends the band: its codes flushed and its head written. The record's size,
// 0 when the codes did not fit.
inline DWORD ZVBandEnd(CompressContext *pcc, DWORD ib, BITWRITER *pbw, DWORD cRows)
{
    ZVFlushBits(pbw);
    if (pbw->fFull)
        return 0;
    ZVPutBandHeader(pcc->pbOut + ib, 8 + pbw->ib, pcc->cx, cRows);
    return 8 + pbw->ib;
}

// The widths these headers carry are u16: wider rectangles are refused.
#define ZVBAND_MAX_WIDTH 65535u
