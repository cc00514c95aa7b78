// Method 21: lossy 24/32-bpp images in bands of 4 rows; each 4x4 block is turned into
// U, V and Y blocks and each is coded by the transform-block coder with the category table.
#include "band_header.h"
#include "colour_transform.h"
#include "hadamard.h"
#include "method.h"

static const BYTE s_abShift021[16] = {6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7};

static DWORD WorkSize021(DWORD /*cx*/, DWORD /*dwBpp*/)
{
    return 1014;
}

static DWORD Compress021(CompressContext *pcc)
{
    if ((pcc->wBpp != 24 && pcc->wBpp != 32) || pcc->cx > ZVBAND_MAX_WIDTH)
        return 0;
    CATTABLE *pCat = (CATTABLE *)ZVWorkState(pcc);
    MakeHufmanTable2(pCat);
    HADCODER coder = {NULL, pCat};
    DWORD ib = 0;
    for (DWORD y0 = 0; y0 < pcc->cy; y0 += 4) {
        BITWRITER bw;
        if (!ZVBandBegin(pcc, ib, &bw))
            return 0;
        HADPRED predU = {0, 0}, predV = {0, 0}, predY = {0, 0};
        for (DWORD x0 = 0; x0 < pcc->cx; x0 += 4) {
            SHORT au[16], av[16], ay[16];
            for (DWORD r = 0; r < 4; r++)
                for (DWORD c = 0; c < 4; c++)
                    ZVPixelYUV(pcc, x0 + c, y0 + r, &au[r * 4 + c], &av[r * 4 + c], &ay[r * 4 + c]);
            WriteHadamardBlock(&bw, &coder, au, s_abShift021, &predU);
            WriteHadamardBlock(&bw, &coder, av, s_abShift021, &predV);
            WriteHadamardBlock(&bw, &coder, ay, s_abShift021, &predY);
        }
        DWORD cbBand = ZVBandEnd(pcc, ib, &bw, pcc->cy - y0 < 4 ? pcc->cy - y0 : 4);
        if (cbBand == 0)
            return 0;
        ib += cbBand;
    }
    return ib >= pcc->cbOut ? 0 : ib;
}

extern const COMPRESSMETHOD g_Method021 = {21, TRUE, WorkSize021, Compress021};
