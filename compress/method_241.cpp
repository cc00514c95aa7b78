// Method 241 (CompressIndex): 8-bpp indices coded row after row by the run and difference
// coder into one continuous bit stream.
#include "method.h"
#include "rep_coder.h"
#include "row_fetch.h"

#include <stdlib.h>

static DWORD WorkSize241(DWORD /*cx*/, DWORD /*dwBpp*/)
{
    return ZVCOMP_HEADER32;
}

static DWORD Compress241(CompressContext *pcc)
{
    if (pcc->wBpp != 8)
        return 0;
    // The row above the first row is all zero bytes.
    BYTE *pbZero = (BYTE *)calloc(pcc->cx, 1);
    if (pbZero == NULL)
        return 0;
    REPTABLE table;
    ZVMakeRepTable(&table);
    REPSTATE rs;
    ZVRepStateInit(&rs);
    BITWRITER bw;
    ZVBitWriterOpen(&bw, pcc->pbOut, pcc->cbOut);
    DWORD cbResult = 0;
    const BYTE *pbAbove = pbZero;
    DWORD y;
    for (y = 0; y < pcc->cy; y++) {
        // The per-row room test is kept; the writer also refuses every byte past the end.
        if (pcc->cbOut - bw.ib < ZVRepRowRoom(pcc->cx))
            break;
        const BYTE *pbRow = ZVRowStart(pcc, y);
        ZVRepCodeRow(&bw, &table, &rs, pbRow, pbAbove, pcc->cx, 1, y == 0, TRUE);
        if (bw.fFull)
            break;
        pbAbove = pbRow;
    }
    if (y == pcc->cy) {
        ZVFlushBits(&bw);
        if (!bw.fFull)
            cbResult = bw.ib;
    }
    free(pbZero);
    return cbResult;
}

extern const COMPRESSMETHOD g_Method241 = {241, FALSE, WorkSize241, Compress241};
