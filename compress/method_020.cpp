// Method 20: lossless 24/32-bpp images in bands of 4 rows; each colour plane of a band is
// predicted (left in the first row, the mean of left and above after it) and coded with
// Huffman table 2, or stored raw when coding does not make it smaller.
#include "band_header.h"
#include "code_tables.h"
#include "method.h"
#include "row_fetch.h"

static DWORD WorkSize020(DWORD /*cx*/, DWORD /*dwBpp*/)
{
    return 848;
}

static void CodePlane(BITWRITER *pbw, const HUFTABLE *pTable, const CompressContext *pcc, DWORD y0,
                      DWORD cRows, DWORD iByte, DWORD cbPixel)
{
    const BYTE *pbAbove = NULL;
    for (DWORD r = 0; r < cRows; r++) {
        const BYTE *pbRow = ZVRowStart(pcc, y0 + r);
        BYTE bLeft = 0;
        for (DWORD i = 0; i < pcc->cx; i++) {
            size_t off = ZVPixelOffset(pcc, i, cbPixel) + iByte;
            BYTE bSample = pbRow[off];
            BYTE bPred = pbAbove ? (BYTE)((bLeft + pbAbove[off]) >> 1) : bLeft;
            ZVPutHuffman(pbw, pTable, (BYTE)(bSample - bPred));
            bLeft = bSample;
        }
        pbAbove = pbRow;
    }
    ZVFlushBits(pbw);
}

static DWORD Compress020(CompressContext *pcc)
{
    if ((pcc->wBpp != 24 && pcc->wBpp != 32) || pcc->cx > ZVBAND_MAX_WIDTH)
        return 0;
    DWORD cbPixel = pcc->wBpp / 8;
    HUFTABLE *pTable = (HUFTABLE *)ZVWorkState(pcc);
    MakeHufmanTable1(g_abHufmanDefTable2, pTable);
    DWORD ib = 0;
    for (DWORD y0 = 0; y0 < pcc->cy; y0 += 4) {
        DWORD cRows = pcc->cy - y0 < 4 ? pcc->cy - y0 : 4;
        DWORD cbRaw = 10 + cRows * pcc->cx;
        for (DWORD iByte = 0; iByte < 3; iByte++) {
            if (pcc->cbOut - ib <= 10)
                return 0;
            BYTE *pbRecord = pcc->pbOut + ib;
            DWORD cbRoom = pcc->cbOut - ib;
            // Plane ids: 0 blue, 1 green, 2 red.
            BYTE bPlane = (BYTE)(pcc->dwColorOrder == ZVCOMP_ORDER_RGB ? 2 - iByte : iByte);
            BITWRITER bw;
            ZVBitWriterOpen(&bw, pbRecord + 10, cbRoom - 10);
            CodePlane(&bw, pTable, pcc, y0, cRows, iByte, cbPixel);
            DWORD cbRecord;
            if (!bw.fFull && 10 + bw.ib <= cbRaw) {
                cbRecord = 10 + bw.ib;
                pbRecord[8] = 0;
                pbRecord[9] = (BYTE)(0x20 + bPlane);
            } else {
                // A coded attempt that overflowed the room is replaced by the raw form.
                if (cbRoom < cbRaw)
                    return 0;
                cbRecord = cbRaw;
                pbRecord[8] = 0; // our choice for raw planes
                pbRecord[9] = bPlane;
                BYTE *pb = pbRecord + 10;
                for (DWORD r = 0; r < cRows; r++) {
                    const BYTE *pbRow = ZVRowStart(pcc, y0 + r);
                    for (DWORD i = 0; i < pcc->cx; i++)
                        *pb++ = pbRow[ZVPixelOffset(pcc, i, cbPixel) + iByte];
                }
            }
            ZVPutBandHeader(pbRecord, cbRecord, pcc->cx, cRows);
            ib += cbRecord;
        }
    }
    // An output filled to its last byte counts as did not fit.
    return ib >= pcc->cbOut ? 0 : ib;
}

extern const COMPRESSMETHOD g_Method020 = {20, TRUE, WorkSize020, Compress020};
