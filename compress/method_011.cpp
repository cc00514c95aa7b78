// Method 11: lossy 8-bpp images in strips of 4 rows, each 4x4 block coded by the
// transform-block coder with Huffman table 1.
#include "hadamard.h"
#include "method.h"
#include "row_fetch.h"

static const BYTE s_abShift011[16] = {4, 4, 4, 5, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7};

static DWORD WorkSize011(DWORD /*cx*/, DWORD /*dwBpp*/)
{
    return 926;
}

static DWORD Compress011(CompressContext *pcc)
{
    // Quality 0 or 1; other values are not offered.
    if (pcc->wBpp != 8 || pcc->wParam > 1)
        return 0;
    HUFTABLE *pTable = (HUFTABLE *)ZVWorkState(pcc);
    MakeHufmanTable1(g_abHufmanDefTable1, pTable);
    BYTE abShift[16];
    for (DWORD k = 0; k < 16; k++)
        abShift[k] = (BYTE)(s_abShift011[k] + (k > 0 ? pcc->wParam : 0));
    HADCODER coder = {pTable, NULL};

    BITWRITER bw;
    ZVBitWriterOpen(&bw, pcc->pbOut, pcc->cbOut);
    for (DWORD y0 = 0; y0 < pcc->cy; y0 += 4) {
        HADPRED pred = {0, 0};
        const BYTE *apbRow[4];
        for (DWORD r = 0; r < 4; r++) {
            // A last strip lower than 4 rows repeats its last row.
            DWORD y = y0 + r < pcc->cy ? y0 + r : pcc->cy - 1;
            apbRow[r] = ZVRowStart(pcc, y);
        }
        for (DWORD x0 = 0; x0 < pcc->cx; x0 += 4) {
            SHORT ax[16];
            for (DWORD c = 0; c < 4; c++) {
                // A last block narrower than 4 pixels repeats its last column.
                DWORD x = x0 + c < pcc->cx ? x0 + c : pcc->cx - 1;
                size_t off = ZVPixelOffset(pcc, x, 1);
                for (DWORD r = 0; r < 4; r++)
                    ax[r * 4 + c] = apbRow[r][off];
            }
            WriteHadamardBlock(&bw, &coder, ax, abShift, &pred);
        }
        if (!ZVBitWriterRoom(&bw))
            return 0;
    }
    ZVFlushBits(&bw);
    return bw.fFull ? 0 : bw.ib;
}

extern const COMPRESSMETHOD g_Method011 = {11, TRUE, WorkSize011, Compress011};
