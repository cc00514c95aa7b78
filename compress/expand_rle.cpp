// The run-length expanders: BI_RLE8 and BI_RLE4 data decoded into 8- or 4-bit pixels of
// a clip window. Nothing is written outside the window's rows and nothing is read past
// the data's length.
#include "compress.h"

#include <string.h>

struct RLEWINDOW
{
    ULONGLONG x, y, cx, cy; // the window in source coordinates
    ULONGLONG cxSource;     // source width
    BOOL fRle4;
    BYTE *pbDst;      // destination row of the window's first row
    LONG_PTR lStride; // from one destination row to the next
};

static BYTE *WindowRow(const RLEWINDOW *pw, ULONGLONG row)
{
    return pw->pbDst + (LONG_PTR)(row - pw->y) * pw->lStride;
}

static void PutPixel(const RLEWINDOW *pw, ULONGLONG col, ULONGLONG row, BYTE v)
{
    if (row < pw->y || row >= pw->y + pw->cy || col < pw->x || col >= pw->x + pw->cx)
        return;
    BYTE *pb = WindowRow(pw, row);
    ULONGLONG i = col - pw->x;
    if (!pw->fRle4)
        pb[i] = v;
    else if (i & 1)
        pb[i >> 1] = (BYTE)((pb[i >> 1] & 0xF0) | (v & 0x0F));
    else
        pb[i >> 1] = (BYTE)((pb[i >> 1] & 0x0F) | (v << 4));
}

// Sets the window pixels of source row `row` from column colFrom up to colTo to 0.
static void ZeroSpan(const RLEWINDOW *pw, ULONGLONG row, ULONGLONG colFrom, ULONGLONG colTo)
{
    if (row < pw->y || row >= pw->y + pw->cy)
        return;
    ULONGLONG a = colFrom > pw->x ? colFrom : pw->x;
    ULONGLONG b = colTo < pw->x + pw->cx ? colTo : pw->x + pw->cx;
    if (!pw->fRle4 && a < b) {
        memset(WindowRow(pw, row) + (a - pw->x), 0, (size_t)(b - a));
        return;
    }
    for (ULONGLONG col = a; col < b; col++)
        PutPixel(pw, col, row, 0);
}

// Decodes the data into the window; TRUE when the end of the bitmap or the row after the
// window's last row is reached, FALSE when the data ends early or a piece is cut off.
static BOOL ExpandIntoWindow(const RLEWINDOW *pw, const BYTE *pb, DWORD cb)
{
    const ULONGLONG rowEnd = pw->y + pw->cy;
    const ULONGLONG colEnd = ~0ull;
    ULONGLONG col = 0, row = 0;
    DWORD i = 0;
    for (;;) {
        if (row >= rowEnd)
            return TRUE;
        if (cb - i < 2)
            return FALSE;
        BYTE b0 = pb[i], b1 = pb[i + 1];
        i += 2;
        if (b0 > 0) {
            // Encoded run; RLE4 alternates the two nibbles of its byte.
            for (DWORD k = 0; k < b0; k++) {
                BYTE v = !pw->fRle4 ? b1 : (k & 1) ? (BYTE)(b1 & 0x0F) : (BYTE)(b1 >> 4);
                PutPixel(pw, col + k, row, v);
            }
            col += b0;
        } else if (b1 == 0) {
            ZeroSpan(pw, row, col, colEnd);
            row++;
            col = 0;
        } else if (b1 == 1) {
            ZeroSpan(pw, row, col, colEnd);
            for (ULONGLONG r = row + 1 < pw->y ? pw->y : row + 1; r < rowEnd; r++)
                ZeroSpan(pw, r, 0, colEnd);
            return TRUE;
        } else if (b1 == 2) {
            if (cb - i < 2)
                return FALSE;
            BYTE dx = pb[i], dy = pb[i + 1];
            i += 2;
            // The skipped pixels are those passed over in row order.
            if (dy == 0)
                ZeroSpan(pw, row, col, col + dx);
            else {
                ZeroSpan(pw, row, col, colEnd);
                for (ULONGLONG r = row + 1; r < row + dy && r < rowEnd; r++)
                    ZeroSpan(pw, r, 0, colEnd);
                ZeroSpan(pw, row + dy, 0, col + dx);
            }
            row += dy;
            col += dx;
        } else {
            DWORD cbData = pw->fRle4 ? ((DWORD)b1 + 1) / 2 : b1;
            if (cb - i < cbData)
                return FALSE;
            for (DWORD k = 0; k < b1; k++) {
                BYTE v = !pw->fRle4 ? pb[i + k]
                         : (k & 1)  ? (BYTE)(pb[i + k / 2] & 0x0F)
                                    : (BYTE)(pb[i + k / 2] >> 4);
                PutPixel(pw, col + k, row, v);
            }
            col += b1;
            // Pieces are padded to an even byte count; a missing last pad byte is tolerated.
            DWORD cbPadded = (cbData + 1) & ~1u;
            i += cb - i < cbPadded ? cb - i : cbPadded;
        }
    }
}

ZVEXPORT BOOL WINAPI ZVExpandBitsRLE(DWORD x, DWORD y, DWORD cx, DWORD cy, LONG lSrcWidth,
                                     LONG lSrcHeight, DWORD dwKind, const BYTE *pRle, DWORD cbRle,
                                     BYTE *pDst, LONG lDstStride)
{
    if (pRle == NULL || pDst == NULL || cx == 0 || cy == 0)
        return FALSE;
    if (dwKind != ZVCOMP_RLEKIND_RLE8 && dwKind != ZVCOMP_RLEKIND_RLE4)
        return FALSE;
    if (lSrcWidth <= 0 || lSrcHeight <= 0 || (ULONGLONG)x + cx > (ULONGLONG)lSrcWidth ||
        (ULONGLONG)y + cy > (ULONGLONG)lSrcHeight)
        return FALSE;
    // Unbounded data cannot be read safely: a length of 0 is refused.
    if (cbRle == 0)
        return FALSE;
    BOOL fRle4 = dwKind == ZVCOMP_RLEKIND_RLE4;
    ULONGLONG cbRow = fRle4 ? ((ULONGLONG)cx + 1) / 2 : cx;
    LONGLONG llStride = lDstStride;
    if ((ULONGLONG)(llStride < 0 ? -llStride : llStride) < cbRow)
        return FALSE;
    // Window row 0 is the first row of the data; window column 0 is the first pixel
    // (the high nibble for RLE4) of each destination row.
    RLEWINDOW w = {x, y, cx, cy, (ULONGLONG)lSrcWidth, fRle4, pDst, lDstStride};
    return ExpandIntoWindow(&w, pRle, cbRle);
}

ZVEXPORT BOOL WINAPI ZVExpandRLE(const BITMAPINFOHEADER *pbmi, const BYTE *pRle, BYTE *pDst)
{
    if (pbmi == NULL || pRle == NULL || pDst == NULL)
        return FALSE;
    BOOL fRle4;
    if (pbmi->biCompression == BI_RLE8 && pbmi->biBitCount == 8)
        fRle4 = FALSE;
    else if (pbmi->biCompression == BI_RLE4 && pbmi->biBitCount == 4)
        fRle4 = TRUE;
    else
        return FALSE;
    if (pbmi->biWidth <= 0 || pbmi->biHeight == 0 || pbmi->biSizeImage == 0)
        return FALSE;
    LONGLONG llHeight = pbmi->biHeight;
    ULONGLONG cRows = (ULONGLONG)(llHeight < 0 ? -llHeight : llHeight);
    ULONGLONG cbStride = ((ULONGLONG)pbmi->biWidth * pbmi->biBitCount + 31) / 32 * 4;
    if (cbStride > 0x7FFFFFFFull)
        return FALSE;
    RLEWINDOW w = {0,     0,    (ULONGLONG)pbmi->biWidth, cRows, (ULONGLONG)pbmi->biWidth,
                   fRle4, pDst, (LONG_PTR)cbStride};
    if (pbmi->biHeight > 0) {
        // Bottom-up: the first decoded row is the destination's last row.
        w.pbDst = pDst + (LONG_PTR)(cRows - 1) * (LONG_PTR)cbStride;
        w.lStride = -(LONG_PTR)cbStride;
    }
    return ExpandIntoWindow(&w, pRle, pbmi->biSizeImage);
}
