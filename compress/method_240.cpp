// Method 240: the run-length encodings of device-independent bitmaps, BI_RLE8 for 8-bpp
// and BI_RLE4 for 4-bpp rectangles. Each row ends with {0, 0}; the last row's pair
// becomes {0, 1}, the end of the bitmap.
#include "byte_writer.h"
#include "method.h"
#include "row_fetch.h"

static void EncodeRowRLE8(BYTEWRITER *pro, const BYTE *p, DWORD n)
{
    DWORD i = 0;
    while (i < n && !pro->fFull) {
        DWORD j = i + 1;
        while (j < n && p[j] == p[i])
            j++;
        if (j - i >= 2) {
            for (DWORD cLeft = j - i; cLeft > 0;) {
                DWORD c = cLeft < 255 ? cLeft : 255;
                ZVPutByte(pro, (BYTE)c);
                ZVPutByte(pro, p[i]);
                cLeft -= c;
            }
            i = j;
            continue;
        }
        // A stretch of bytes up to the start of the next run of two or more.
        j = i;
        while (j < n && !(j + 1 < n && p[j] == p[j + 1]))
            j++;
        DWORD cLeft = j - i;
        while (cLeft > 0) {
            if (cLeft >= 3) {
                // Absolute pieces of at most 255 bytes, padded to an even length.
                DWORD c = cLeft < 255 ? cLeft : 255;
                ZVPutByte(pro, 0);
                ZVPutByte(pro, (BYTE)c);
                for (DWORD k = 0; k < c; k++)
                    ZVPutByte(pro, p[i + k]);
                if (c & 1)
                    ZVPutByte(pro, 0);
                i += c;
                cLeft -= c;
            } else {
                // One or two bytes (also the rest of a long stretch) go out as runs of 1.
                ZVPutByte(pro, 1);
                ZVPutByte(pro, p[i]);
                i++;
                cLeft--;
            }
        }
    }
}

static BYTE Nibble(const BYTE *pbRow, DWORD dwFirst, DWORD k)
{
    DWORD n = dwFirst + k;
    return (n & 1) ? (BYTE)(pbRow[n >> 1] & 0x0F) : (BYTE)(pbRow[n >> 1] >> 4);
}

static void EncodeRowRLE4(BYTEWRITER *pro, const BYTE *pbRow, DWORD dwFirst, DWORD n)
{
    DWORD i = 0;
    while (i < n && !pro->fFull) {
        // An encoded run needs three nibbles alternating between two values.
        if (i + 2 < n && Nibble(pbRow, dwFirst, i + 2) == Nibble(pbRow, dwFirst, i)) {
            DWORD c = 3;
            while (i + c < n && c < 255 &&
                   Nibble(pbRow, dwFirst, i + c) == Nibble(pbRow, dwFirst, i + c - 2))
                c++;
            ZVPutByte(pro, (BYTE)c);
            ZVPutByte(pro,
                      (BYTE)((Nibble(pbRow, dwFirst, i) << 4) | Nibble(pbRow, dwFirst, i + 1)));
            i += c;
            continue;
        }
        DWORD j = i;
        while (j < n && !(j + 2 < n && Nibble(pbRow, dwFirst, j + 2) == Nibble(pbRow, dwFirst, j)))
            j++;
        DWORD cLeft = j - i;
        while (cLeft > 0) {
            if (cLeft >= 4) {
                // Absolute pieces of at most 255 nibbles, packed, padded to an even byte count.
                DWORD c = cLeft < 255 ? cLeft : 255;
                ZVPutByte(pro, 0);
                ZVPutByte(pro, (BYTE)c);
                DWORD cb = (c + 1) / 2;
                for (DWORD k = 0; k < cb; k++) {
                    BYTE bHigh = Nibble(pbRow, dwFirst, i + 2 * k);
                    BYTE bLow = 2 * k + 1 < c ? Nibble(pbRow, dwFirst, i + 2 * k + 1) : 0;
                    ZVPutByte(pro, (BYTE)((bHigh << 4) | bLow));
                }
                if (cb & 1)
                    ZVPutByte(pro, 0);
                i += c;
                cLeft -= c;
            } else {
                // One to three leftover nibbles as encoded runs of 2 and 1.
                DWORD c = cLeft >= 2 ? 2 : 1;
                BYTE bLow = c == 2 ? Nibble(pbRow, dwFirst, i + 1) : 0;
                ZVPutByte(pro, (BYTE)c);
                ZVPutByte(pro, (BYTE)((Nibble(pbRow, dwFirst, i) << 4) | bLow));
                i += c;
                cLeft -= c;
            }
        }
    }
}

static DWORD WorkSize240(DWORD /*cx*/, DWORD /*dwBpp*/)
{
    return ZVCOMP_HEADER32;
}

static DWORD Compress240(CompressContext *pcc)
{
    if (pcc->wBpp != 4 && pcc->wBpp != 8)
        return 0;
    BYTEWRITER ro;
    ZVByteWriterOpen(&ro, pcc->pbOut, pcc->cbOut);
    for (DWORD y = 0; y < pcc->cy && !ro.fFull; y++) {
        const BYTE *pbRow = ZVRowStart(pcc, y);
        if (pcc->wBpp == 8)
            EncodeRowRLE8(&ro, pbRow, pcc->cx);
        else
            EncodeRowRLE4(&ro, pbRow, pcc->wBitPos / 4, pcc->cx);
        // The last row's end-of-line pair becomes the end of the bitmap.
        ZVPutByte(&ro, 0);
        ZVPutByte(&ro, y + 1 == pcc->cy ? 1 : 0);
    }
    return ro.fFull ? 0 : ro.ib;
}

extern const COMPRESSMETHOD g_Method240 = {240, FALSE, WorkSize240, Compress240};
