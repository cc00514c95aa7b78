// Method 10: lossless 8-bpp rows, each pixel coded as its difference from the pixel to
// its left (0 before the first) with Huffman table 1.
#include "code_tables.h"
#include "method.h"
#include "row_fetch.h"

static DWORD WorkSize010(DWORD /*cx*/, DWORD /*dwBpp*/)
{
    return 830;
}

static DWORD Compress010(CompressContext *pcc)
{
    if (pcc->wBpp != 8)
        return 0;
    HUFTABLE *pTable = (HUFTABLE *)ZVWorkState(pcc);
    MakeHufmanTable1(g_abHufmanDefTable1, pTable);
    BITWRITER bw;
    ZVBitWriterOpen(&bw, pcc->pbOut, pcc->cbOut);
    for (DWORD y = 0; y < pcc->cy; y++) {
        const BYTE *pbRow = ZVRowStart(pcc, y);
        BYTE bLeft = 0;
        // The mirror flag reverses the pixel order here as for every whole-byte depth.
        for (DWORD i = 0; i < pcc->cx; i++) {
            BYTE p = pbRow[ZVPixelOffset(pcc, i, 1)];
            ZVPutHuffman(&bw, pTable, (BYTE)(p - bLeft));
            bLeft = p;
        }
        if (!ZVBitWriterRoom(&bw))
            return 0;
    }
    ZVFlushBits(&bw);
    return bw.fFull ? 0 : bw.ib;
}

extern const COMPRESSMETHOD g_Method010 = {10, TRUE, WorkSize010, Compress010};
