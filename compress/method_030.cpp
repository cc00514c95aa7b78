// Method 30 (Compress30): 24-bpp pixels; each row is copied into a row buffer and its
// three channels are coded one after another by the run and difference coder, each
// channel with a state of its own and its codes on whole bytes.
#include "method.h"
#include "rep_coder.h"
#include "row_fetch.h"

#include <stdlib.h>
#include <string.h>

static DWORD WorkSize030(DWORD /*cx*/, DWORD /*dwBpp*/)
{
    return ZVCOMP_HEADER32;
}

static DWORD Compress030(CompressContext *pcc)
{
    if (pcc->wBpp != 24 || pcc->cx == 0)
        return 0;
    // Two row buffers used in turn, so that the previous row stays available.
    ULONGLONG cbBuffer = ((ULONGLONG)pcc->cx + (ULONGLONG)pcc->cx * 10 / 100) * 3;
    if (cbBuffer > 0x7FFFFFFFull)
        return 0;
    BYTE *pbRows = (BYTE *)calloc(2, (size_t)cbBuffer);
    if (pbRows == NULL)
        return 0;
    BYTE *pbCur = pbRows;
    BYTE *pbAbove = pbRows + cbBuffer;
    REPTABLE table;
    ZVMakeRepTable(&table);
    REPSTATE ars[3];
    for (DWORD c = 0; c < 3; c++)
        ZVRepStateInit(&ars[c]);
    BITWRITER bw;
    ZVBitWriterOpen(&bw, pcc->pbOut, pcc->cbOut);
    BOOL fOk = TRUE;
    for (DWORD y = 0; y < pcc->cy && fOk; y++) {
        memcpy(pbCur, ZVRowStart(pcc, y), (size_t)pcc->cx * 3);
        for (DWORD c = 0; c < 3 && fOk; c++) {
            if (pcc->cbOut - bw.ib < ZVRepRowRoom(pcc->cx))
                fOk = FALSE;
            else {
                ZVRepCodeRow(&bw, &table, &ars[c], pbCur + c, pbAbove + c, pcc->cx, 3, y == 0,
                             FALSE);
                ZVFlushBits(&bw);
                fOk = !bw.fFull;
            }
        }
        BYTE *pbSwap = pbAbove;
        pbAbove = pbCur;
        pbCur = pbSwap;
    }
    free(pbRows);
    return fOk ? bw.ib : 0;
}

extern const COMPRESSMETHOD g_Method030 = {30, FALSE, WorkSize030, Compress030};
