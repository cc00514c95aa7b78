// Glyph compression: the byte-run scheme over the glyph's bytes as they are stored.
#include "byte_run.h"
#include "compress.h"

ZVEXPORT DWORD WINAPI ZVCompressGlyph(DWORD cx, DWORD cy, const BYTE *pBits, BYTE *pOut,
                                      DWORD cbOut)
{
    if (pBits == NULL || pOut == NULL)
        return 0;
    ULONGLONG cbGlyph = ((ULONGLONG)cx + 7) / 8 * cy;
    if (cbGlyph == 0 || cbGlyph > 0xFFFFFFFFull)
        return 0;
    BYTERUN br;
    ZVByteRunOpen(&br, pOut, cbOut);
    if (!ZVByteRunFeed(&br, pBits, (DWORD)cbGlyph))
        return 0;
    return ZVByteRunClose(&br);
}
