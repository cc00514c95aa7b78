// Method 5: an adaptive bit code over the bytes of 1-, 4- and 8-bpp rows. Each byte is
// predicted from the byte above, the three bytes to its left and a table of 16 recent
// bytes; matches form runs whose lengths follow their mode codes.
#include "bit_writer.h"
#include "method.h"
#include "row_fetch.h"

#include <string.h>

enum
{
    MODE5_NONE,
    MODE5_ABOVE,
    MODE5_LEFT,
    MODE5_LEFT2,
    MODE5_LEFT3,
};

// Mode codes {value, width}, written least significant bit first.
static const BYTE s_abModeCode[5][2] = {{0, 0}, {1, 2}, {3, 3}, {7, 4}, {15, 4}};
// Run lengths 1..7 (LCodeCMP5 / LCodeLenCMP5).
static const BYTE s_abLCode[8] = {0, 0, 1, 3, 11, 15, 31, 63};
static const BYTE s_abLCodeLen[8] = {0, 1, 2, 4, 4, 5, 6, 6};

// SendLengthCompress5: 1..7 by the table; longer runs as the escape 7 (4 bits), a 127
// (7 bits) per full 127 and the remainder (7 bits). fRowEnd: a run that closes at the
// row end and is longer than 126 is sent as the escape and 0, "the rest of the row".
static void SendLengthCompress5(BITWRITER *pbw, DWORD cRun, BOOL fRowEnd)
{
    if (cRun <= 7) {
        ZVPutBits(pbw, s_abLCode[cRun], s_abLCodeLen[cRun]);
        return;
    }
    ZVPutBits(pbw, 7, 4);
    if (fRowEnd && cRun > 126) {
        ZVPutBits(pbw, 0, 7);
        return;
    }
    while (cRun >= 127) {
        ZVPutBits(pbw, 127, 7);
        cRun -= 127;
    }
    ZVPutBits(pbw, cRun, 7);
}

static DWORD WorkSize005(DWORD cx, DWORD dwBpp)
{
    return ZVSizeSum(2 * (((ULONGLONG)cx * dwBpp + 7) / 8) + 80);
}

static DWORD Compress005(CompressContext *pcc)
{
    if (pcc->wBpp != 1 && pcc->wBpp != 4 && pcc->wBpp != 8)
        return 0;
    DWORD cbRow = ZVRowBytes(pcc->cx, pcc->wBpp);
    if (cbRow < 3)
        return 0;
    BYTE *pbCur = ZVWorkState(pcc);
    BYTE *pbAbove = pbCur + cbRow;
    BYTE *pbRecent = pbAbove + cbRow;
    memset(pbAbove, 0, cbRow);
    for (DWORD j = 0; j < 16; j++)
        pbRecent[j] = (BYTE)j;
    DWORD iReplace = 0;
    // Mirror and invert may both be asked (ZVCompressBitsImage): both are applied.
    BOOL fMirror = pcc->fMirror != 0;
    BOOL fInvert = (pcc->dwColorOrder & ZVCOMP_INVERT) != 0;

    BITWRITER bw;
    ZVBitWriterOpen(&bw, pcc->pbOut, pcc->cbOut);
    for (DWORD y = 0; y < pcc->cy; y++) {
        ZVFetchRow(pcc, y, pbCur, fMirror, fInvert);
        // The sentinel matches none of the row's first three bytes.
        BYTE bSentinel = (BYTE)(pbCur[0] + 1);
        while (bSentinel == pbCur[1] || bSentinel == pbCur[2])
            bSentinel++;
        BYTE bLeft = bSentinel, bLeft2 = bSentinel, bLeft3 = bSentinel;
        DWORD dwMode = MODE5_NONE;
        DWORD cRun = 0;
        for (DWORD i = 0; i < cbRow; i++) {
            BYTE v = pbCur[i];
            DWORD dwNew;
            if (v == pbAbove[i])
                dwNew = MODE5_ABOVE;
            else if (v == bLeft)
                dwNew = MODE5_LEFT;
            else if (v == bLeft2)
                dwNew = MODE5_LEFT2;
            else if (v == bLeft3)
                dwNew = MODE5_LEFT3;
            else
                dwNew = MODE5_NONE;

            if (dwNew != MODE5_NONE && dwNew == dwMode)
                cRun++;
            else {
                if (dwMode != MODE5_NONE)
                    SendLengthCompress5(&bw, cRun, FALSE);
                if (dwNew != MODE5_NONE) {
                    ZVPutBits(&bw, s_abModeCode[dwNew][0], s_abModeCode[dwNew][1]);
                    cRun = 1;
                } else {
                    DWORD j = 0;
                    while (j < 16 && pbRecent[j] != v)
                        j++;
                    if (j < 16)
                        ZVPutBits(&bw, 0 | (j << 2), 6);
                    else {
                        ZVPutBits(&bw, 2 | ((DWORD)v << 2), 10);
                        pbRecent[iReplace] = v;
                        iReplace = (iReplace + 1) & 15;
                    }
                    cRun = 0;
                }
                dwMode = dwNew;
            }
            bLeft3 = bLeft2;
            bLeft2 = bLeft;
            bLeft = v;
        }
        if (dwMode != MODE5_NONE)
            SendLengthCompress5(&bw, cRun, TRUE);
        // An output filled to its last byte after a row counts as full.
        if (!ZVBitWriterRoom(&bw))
            return 0;
        BYTE *pbSwap = pbAbove;
        pbAbove = pbCur;
        pbCur = pbSwap;
    }
    ZVFlushBits(&bw);
    return bw.fFull ? 0 : bw.ib;
}

extern const COMPRESSMETHOD g_Method005 = {5, TRUE, WorkSize005, Compress005};
