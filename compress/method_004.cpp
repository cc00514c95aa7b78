// Method 4: row deltas. Each 1-bpp row is a sequence of control groups against the row
// above (same-as-above runs, repeat runs, literal groups with a mask), ended by 0x80.
// The encoder is greedy: a same-as-above run first, then a repeat run of two or more,
// else a literal group of up to 8 positions; any encoding within the grammar decodes.
#include "byte_writer.h"
#include "method.h"
#include "row_fetch.h"

// A count of 63 or more: the control byte carries 0x3F, then 255s and a last byte below 255.
static void PutCount(BYTEWRITER *pro, BYTE bBase, DWORD cCount)
{
    if (cCount < 63) {
        ZVPutByte(pro, (BYTE)(bBase | cCount));
        return;
    }
    ZVPutByte(pro, (BYTE)(bBase | 0x3F));
    cCount -= 63;
    while (cCount >= 255) {
        ZVPutByte(pro, 255);
        cCount -= 255;
    }
    ZVPutByte(pro, (BYTE)cCount);
}

// The repeat run of the byte at i, whose equal bytes are counted on from
// iFrom: its count and byte. The result is the position after the run.
static DWORD PutRepeatRun(BYTEWRITER *pro, const BYTE *pb, DWORD i, DWORD iFrom, DWORD cb)
{
    DWORD e = iFrom;
    while (e < cb && pb[e] == pb[i])
        e++;
    PutCount(pro, 0xC0, e - i);
    ZVPutByte(pro, pb[i]);
    return e;
}

static void EncodeRow(BYTEWRITER *pro, const BYTE *pbCur, const BYTE *pbAbove, DWORD cb,
                      BOOL fFirst)
{
    DWORD i = 0;
    while (i < cb) {
        // The first row has no row above, so no position is same-as-above there.
        if (!fFirst && pbCur[i] == pbAbove[i]) {
            DWORD j = i;
            while (j < cb && pbCur[j] == pbAbove[j])
                j++;
            if (j == cb)
                break; // the end-of-row byte implies the rest
            // Positions that all hold the byte of a repeat run starting right after them
            // are absorbed by that run.
            BOOL fAbsorb = j + 1 < cb && pbCur[j + 1] == pbCur[j];
            for (DWORD k = i; fAbsorb && k < j; k++)
                fAbsorb = pbCur[k] == pbCur[j];
            if (fAbsorb) {
                i = PutRepeatRun(pro, pbCur, i, j, cb);
                continue;
            }
            PutCount(pro, 0x80, j - i);
            i = j;
            continue;
        }
        if (i + 1 < cb && pbCur[i + 1] == pbCur[i]) {
            i = PutRepeatRun(pro, pbCur, i, i, cb);
            continue;
        }
        // Literal group of up to 8 positions; positions equal to the row above clear
        // their mask bit and take no literal.
        BYTE bMask = 0;
        DWORD cPos = cb - i < 8 ? cb - i : 8;
        for (DWORD k = 1; k < cPos; k++)
            if (fFirst || pbCur[i + k] != pbAbove[i + k])
                bMask |= (BYTE)(1u << (k - 1));
        ZVPutByte(pro, bMask);
        ZVPutByte(pro, pbCur[i]);
        for (DWORD k = 1; k < cPos; k++)
            if (bMask & (1u << (k - 1)))
                ZVPutByte(pro, pbCur[i + k]);
        i += cPos;
    }
    ZVPutByte(pro, 0x80);
}

static DWORD WorkSize004(DWORD cx, DWORD /*dwBpp*/)
{
    return ZVSizeSum(2 * (((ULONGLONG)cx + 7) / 8) + 66);
}

static DWORD Compress004(CompressContext *pcc)
{
    if (pcc->wBpp != 1)
        return 0;
    DWORD cbRow = (pcc->cx + 7) / 8;
    BYTE *pbCur = ZVWorkState(pcc);
    BYTE *pbAbove = pbCur + cbRow;
    BYTEWRITER ro;
    ZVByteWriterOpen(&ro, pcc->pbOut, pcc->cbOut);
    for (DWORD y = 0; y < pcc->cy; y++) {
        ZVFetchRow(pcc, y, pbCur, FALSE, FALSE);
        EncodeRow(&ro, pbCur, pbAbove, cbRow, y == 0);
        if (ro.fFull)
            return 0;
        BYTE *pbSwap = pbAbove;
        pbAbove = pbCur;
        pbCur = pbSwap;
    }
    return ro.ib;
}

extern const COMPRESSMETHOD g_Method004 = {4, TRUE, WorkSize004, Compress004};
