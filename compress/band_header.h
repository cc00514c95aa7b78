// Big-endian fields of the band and plane headers of methods 20, 21 and 22.
#pragma once

#include "win/base.h"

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

// The widths these headers carry are u16: wider rectangles are refused.
#define ZVBAND_MAX_WIDTH 65535u
