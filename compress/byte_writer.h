// The bounded byte writer of the compression methods: bytes go into a caller's
// output of a given size; once it is full nothing more is written and the writer
// remembers that it overflowed.
#pragma once

#include "win/base.h"

struct BYTEWRITER
{
    BYTE *pb;   // output
    DWORD cb;   // output size
    DWORD ib;   // bytes written
    BOOL fFull; // a byte did not fit
};

inline void ZVByteWriterOpen(BYTEWRITER *pw, BYTE *pb, DWORD cb)
{
    pw->pb = pb;
    pw->cb = cb;
    pw->ib = 0;
    pw->fFull = FALSE;
}

// Appends a byte; FALSE (and the writer full) when it does not fit.
inline BOOL ZVPutByte(BYTEWRITER *pw, BYTE b)
{
    if (pw->ib >= pw->cb) {
        pw->fFull = TRUE;
        return FALSE;
    }
    pw->pb[pw->ib++] = b;
    return TRUE;
}
