// The byte-run scheme of method 3 and of glyph compression: two equal bytes are both
// written and followed by a count of further repeats (0..255).
#pragma once

#include "byte_writer.h"

struct BYTERUN
{
    BYTEWRITER out;
    DWORD cRun;    // length of the current run
    BYTE bPrev;    // previous byte
    BOOL fStarted; // a byte has been seen
};

void ZVByteRunOpen(BYTERUN *pbr, BYTE *pb, DWORD cb);
// Feeds cb bytes; FALSE once the output is full.
BOOL ZVByteRunFeed(BYTERUN *pbr, const BYTE *pbIn, DWORD cbIn);
// Writes the pending count; the bytes written, 0 when the output overflowed.
DWORD ZVByteRunClose(BYTERUN *pbr);
