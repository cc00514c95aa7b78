// Method 242: 32-bpp pixels (the fourth byte unread); each of the first three bytes is
// predicted from the left (first row) or the mean of left and above, and its difference
// is coded by category.
#include "bit_writer.h"
#include "method.h"
#include "row_fetch.h"

// code / codel: per difference byte read as -128..127, the prefix (0,0 / 0,1 / 1,0 /
// k-1 ones and a zero) and k extra bits; -128 is seven one bits.
static void MakeCodeTable242(WORD *pwCode, BYTE *pbLen)
{
    for (DWORD i = 0; i < 256; i++) {
        signed char v = (signed char)i;
        if (v == -128) {
            pwCode[i] = 127;
            pbLen[i] = 7;
            continue;
        }
        DWORD dwAbs = v < 0 ? (DWORD)(-(int)v) : (DWORD)v;
        DWORD k = 0;
        while (dwAbs >> k)
            k++;
        DWORD dwCode, cBits;
        if (k == 0)
            dwCode = 0, cBits = 2;
        else if (k == 1)
            dwCode = 2, cBits = 2;
        else if (k == 2)
            dwCode = 1, cBits = 2;
        else
            dwCode = (1u << (k - 1)) - 1, cBits = k;
        if (k >= 1) {
            DWORD dwExtra = v > 0 ? (DWORD)v : (DWORD)(v + (1 << k) - 1);
            // Extra bits follow the prefix, least significant bit first.
            dwCode |= dwExtra << cBits;
            cBits += k;
        }
        pwCode[i] = (WORD)dwCode;
        pbLen[i] = (BYTE)cBits;
    }
}

static DWORD WorkSize242(DWORD /*cx*/, DWORD /*dwBpp*/)
{
    return ZVCOMP_HEADER32;
}

static DWORD Compress242(CompressContext *pcc)
{
    if (pcc->wBpp != 32)
        return 0;
    WORD awCode[256];
    BYTE abLen[256];
    MakeCodeTable242(awCode, abLen);
    DWORD cbRowRoom = (DWORD)(((ULONGLONG)pcc->cx * 42 + 14) / 8);
    BITWRITER bw;
    ZVBitWriterOpen(&bw, pcc->pbOut, pcc->cbOut);
    const BYTE *pbAbove = NULL;
    for (DWORD y = 0; y < pcc->cy; y++) {
        if (pcc->cbOut - bw.ib < cbRowRoom)
            return 0;
        const BYTE *pbRow = ZVRowStart(pcc, y);
        for (DWORD i = 0; i < pcc->cx; i++)
            for (DWORD c = 0; c < 3; c++) {
                size_t off = (size_t)i * 4 + c;
                BYTE bLeft = i == 0 ? 0 : pbRow[off - 4];
                BYTE bPred = pbAbove ? (BYTE)((bLeft + pbAbove[off]) >> 1) : bLeft;
                BYTE v = (BYTE)(pbRow[off] - bPred);
                ZVPutBits(&bw, awCode[v], abLen[v]);
            }
        if (bw.fFull)
            return 0;
        pbAbove = pbRow;
    }
    ZVFlushBits(&bw);
    return bw.fFull ? 0 : bw.ib;
}

extern const COMPRESSMETHOD g_Method242 = {242, FALSE, WorkSize242, Compress242};
