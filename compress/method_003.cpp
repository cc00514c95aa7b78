// Method 3: the byte-run scheme over the rectangle's 1-bpp rows, concatenated.
#include "byte_run.h"
#include "method.h"
#include "row_fetch.h"

// Feeds 1-bpp rows, fetched one at a time into the work area, to a single byte-run state that is
// opened before the first row and closed after the last.
static DWORD WorkSize003(DWORD cx, DWORD /*dwBpp*/)
{
    return ZVSizeSum(((ULONGLONG)cx + 7) / 8 + 64);
}

static DWORD Compress003(CompressContext *pcc)
{
    if (pcc->wBpp != 1)
        return 0;
    BYTE *pbRow = ZVWorkState(pcc);
    // Whole bytes: cx = 9 gives 2.
    DWORD cbRow = (pcc->cx + 7) / 8;
    BYTERUN br;
    ZVByteRunOpen(&br, pcc->pbOut, pcc->cbOut);
    for (DWORD y = 0; y < pcc->cy; y++) {
        ZVFetchRow(pcc, y, pbRow, FALSE, FALSE);
        if (!ZVByteRunFeed(&br, pbRow, cbRow))
            return 0;
    }
    return ZVByteRunClose(&br);
}

extern const COMPRESSMETHOD g_Method003 = {3, TRUE, WorkSize003, Compress003};
