// Method 22: as method 21 with bands of 8 rows and 8x8 blocks whose U and V are averaged
// over 2x2 pixels into one 4x4 block each, beside four 4x4 Y blocks.
#include "band_header.h"
#include "colour_transform.h"
#include "hadamard.h"
#include "method.h"

// Codes 24/32-bpp pixels as a chain of bands, each opened at offset ib, filled with blocks and
// closed by ZVBandEnd, whose result moves ib on. The blocks of all bands share one category table,
// built in the work area before the first. A band that fails makes the whole call return 0.
static const BYTE s_abShift022[16] = {6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7};

static DWORD WorkSize022(DWORD /*cx*/, DWORD /*dwBpp*/)
{
    return 1306;
}

static DWORD Compress022(CompressContext *pcc)
{
    if ((pcc->wBpp != 24 && pcc->wBpp != 32) || pcc->cx > ZVBAND_MAX_WIDTH || pcc->wParam > 2)
        return 0;
    CATTABLE *pCat = (CATTABLE *)ZVWorkState(pcc);
    MakeHufmanTable2(pCat);
    HADCODER coder = {NULL, pCat};
    BYTE abShift[16];
    // wParam coarsens every coefficient but the DC: at 2 the shifts are 6, then seven 8s and eight
    // 9s.
    for (DWORD k = 0; k < 16; k++)
        abShift[k] = (BYTE)(s_abShift022[k] + (k > 0 ? pcc->wParam : 0));
    DWORD ib = 0;
    for (DWORD y0 = 0; y0 < pcc->cy; y0 += 8) {
        BITWRITER bw;
        if (!ZVBandBegin(pcc, ib, &bw))
            return 0;
        // Y has one predictor for each half of the band, so a Y block's DC is predicted from the
        // block to its left; each band starts again from 0.
        HADPRED predU = {0, 0}, predV = {0, 0}, predUpper = {0, 0}, predLower = {0, 0};
        for (DWORD x0 = 0; x0 < pcc->cx; x0 += 8) {
            SHORT au[64], av[64], ay[64];
            for (DWORD r = 0; r < 8; r++)
                for (DWORD c = 0; c < 8; c++)
                    ZVPixelYUV(pcc, x0 + c, y0 + r, &au[r * 8 + c], &av[r * 8 + c], &ay[r * 8 + c]);
            SHORT au4[16], av4[16], ay4[4][16];
            for (DWORD r = 0; r < 4; r++)
                for (DWORD c = 0; c < 4; c++) {
                    // Top left of the 2x2 group: r = 1, c = 2 gives 20, averaged with 21, 28 and
                    // 29.
                    DWORD i = (2 * r) * 8 + 2 * c;
                    au4[r * 4 + c] = (SHORT)((au[i] + au[i + 1] + au[i + 8] + au[i + 9] + 2) >> 2);
                    av4[r * 4 + c] = (SHORT)((av[i] + av[i + 1] + av[i + 8] + av[i + 9] + 2) >> 2);
                    for (DWORD q = 0; q < 4; q++) {
                        DWORD rr = r + (q >= 2 ? 4 : 0), cc = c + ((q & 1) ? 4 : 0);
                        ay4[q][r * 4 + c] = ay[rr * 8 + cc];
                    }
                }
            WriteHadamardBlock(&bw, &coder, au4, abShift, &predU);
            WriteHadamardBlock(&bw, &coder, av4, abShift, &predV);
            WriteHadamardBlock(&bw, &coder, ay4[0], abShift, &predUpper);
            WriteHadamardBlock(&bw, &coder, ay4[1], abShift, &predUpper);
            WriteHadamardBlock(&bw, &coder, ay4[2], abShift, &predLower);
            WriteHadamardBlock(&bw, &coder, ay4[3], abShift, &predLower);
        }
        // The last band reports its real rows: cy = 20 gives 8, 8 and 4.
        DWORD cbBand = ZVBandEnd(pcc, ib, &bw, pcc->cy - y0 < 8 ? pcc->cy - y0 : 8);
        if (cbBand == 0)
            return 0;
        ib += cbBand;
    }
    return ib >= pcc->cbOut ? 0 : ib;
}

extern const COMPRESSMETHOD g_Method022 = {22, TRUE, WorkSize022, Compress022};
