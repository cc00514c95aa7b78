// Device-independent bitmaps: the one reader of BMP files and stamp-resource
// bitmaps, the helpers over a DIB in memory, and the colouring of a display
// copy. A user's BMP file is outside input: every size and offset is checked
// against the bytes that are really there.
#include <cstdlib>
#include <cstring>

#include "le.h"
#include "win/files.h"
#include "win/resources.h"
#include "wm.h"

// Turns packed BMP bytes into one heap block: an info header, then the colour table or masks, then
// the rows. ReadDib and ReadResDib only fetch the bytes; both hand them to WMParseDib, which
// checks them and builds the block. The small helpers then find table and pixels from the header
// fields alone, with no length to check against, so they rely on the layout WMParseDib leaves
// behind. The caller owns the block and gives it back through WMFreeDib. WMColourDib rewrites the
// table in place.
#define BI_RLE8 1L
#define BI_RLE4 2L

namespace {

const BITMAPINFOHEADER *Header(const BYTE *pDib)
{
    return reinterpret_cast<const BITMAPINFOHEADER *>(pDib);
}

} // namespace

DWORD GetDibInfoHeaderSize(const BYTE *pDib)
{
    return Header(pDib)->biSize;
}

LONG GetDibWidth(const BYTE *pDib)
{
    return Header(pDib)->biWidth;
}

LONG GetDibHeight(const BYTE *pDib)
{
    LONG h = Header(pDib)->biHeight;
    // A negative height marks a picture stored top row first; only the sign is dropped. WMParseDib
    // refuses 0x80000000, the one value that cannot be negated.
    return h < 0 ? -h : h;
}

WORD WMDibBitCount(const BYTE *pDib)
{
    return Header(pDib)->biBitCount;
}

DWORD DibNumColors(const BYTE *pDib)
{
    const BITMAPINFOHEADER *ph = Header(pDib);
    // A stored count wins at every depth. WMParseDib therefore writes 0 for pictures above 8 bits,
    // whose table it drops; a count left there would move the pixel address.
    if (ph->biClrUsed != 0)
        return ph->biClrUsed;
    switch (ph->biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

DWORD PaletteSize(const BYTE *pDib)
{
    const BITMAPINFOHEADER *ph = Header(pDib);
    // Only the 40-byte header has its three masks behind it. A 108-byte header holds them inside
    // biSize, so nothing is added for it.
    if (ph->biSize == sizeof(BITMAPINFOHEADER) && ph->biCompression == BI_BITFIELDS &&
        (ph->biBitCount == 16 || ph->biBitCount == 32))
        return 12;
    return 4 * DibNumColors(pDib);
}

const BYTE *GetDibBitsAddr(const BYTE *pDib)
{
    // An 8-bit picture with a 40-byte header and 256 colours has its rows at 40 + 1024 = 1064.
    return pDib + GetDibInfoHeaderSize(pDib) + PaletteSize(pDib);
}

void WMFreeDib(PBYTE pDib)
{
    free(pDib);
}

HPALETTE CreateBIPalette(const BYTE *pDib)
{
    if (pDib == NULL || GetDibInfoHeaderSize(pDib) != sizeof(BITMAPINFOHEADER))
        return NULL;
    // Masks stand where a table would: such a picture has none.
    const BITMAPINFOHEADER *ph = Header(pDib);
    BOOL bMasks =
        ph->biCompression == BI_BITFIELDS && (ph->biBitCount == 16 || ph->biBitCount == 32);
    DWORD cColors = bMasks ? 0 : DibNumColors(pDib);
    // A 24-bit picture without a table gets a made-up palette of 256 evenly stepped colours; 16
    // and 32 bits without one end in NULL below.
    BOOL bSteps = cColors == 0 && WMDibBitCount(pDib) == 24;
    if (bSteps)
        cColors = 256;
    if (cColors == 0 || cColors > 256)
        return NULL;
    // LOGPALETTE already contains one entry, hence the minus one; cColors is at least 1 here.
    LOGPALETTE *plp =
        (LOGPALETTE *)calloc(1, sizeof(LOGPALETTE) + (cColors - 1) * sizeof(PALETTEENTRY));
    if (plp == NULL)
        return NULL;
    plp->palVersion = 0x300;
    plp->palNumEntries = (WORD)cColors;
    const RGBQUAD *pq = (const RGBQUAD *)(pDib + GetDibInfoHeaderSize(pDib));
    BYTE bRed = 0, bGreen = 0, bBlue = 0;
    for (DWORD i = 0; i < cColors; i++) {
        PALETTEENTRY &e = plp->palPalEntry[i];
        if (!bSteps) {
            e.peRed = pq[i].rgbRed;
            e.peGreen = pq[i].rgbGreen;
            e.peBlue = pq[i].rgbBlue;
            continue;
        }
        // Red steps by 32, green by 32 when red wraps, blue by 64 when both do.
        e.peRed = bRed;
        e.peGreen = bGreen;
        e.peBlue = bBlue;
        // The BYTE wraps to 0 after eight steps, which gives 8 reds x 8 greens x 4 blues = 256
        // entries. Entry 9, for example, is red 32, green 32, blue 0.
        bRed = (BYTE)(bRed + 32);
        if (bRed == 0) {
            bGreen = (BYTE)(bGreen + 32);
            if (bGreen == 0)
                bBlue = (BYTE)(bBlue + 64);
        }
    }
    HPALETTE hPal = CreatePalette(plp);
    free(plp);
    return hPal;
}

// Writes the two outputs only on DIB_OK and does not free what *ppDib held, so the callers pass
// fresh variables and release the old picture themselves.
int WMParseDib(const BYTE *pb, size_t cb, BOOL bFileHeader, PBYTE *ppDib, DWORD *pcbDib)
{
    size_t off = 0;
    size_t offPixels = 0;
    if (bFileHeader) {
        if (cb < sizeof(BITMAPFILEHEADER))
            return DIB_NOFILE;
        if (pb[0] != 'B' || pb[1] != 'M')
            return DIB_BADHEADER;
        offPixels = LeGet32(pb + 10);
        off = sizeof(BITMAPFILEHEADER);
    }
    // The subtraction cannot wrap: off is 14 only after cb was found to be at least that, and 0
    // otherwise.
    if (cb - off < sizeof(BITMAPINFOHEADER))
        return DIB_BADHEADER;
    BITMAPINFOHEADER bih;
    memset(&bih, 0, sizeof bih);
    DWORD cbHeader = LeGet32(pb + off);
    BOOL bCore = FALSE;
    if (cbHeader == 12) {
        // A core header: WORD sizes, 3-byte colour entries.
        bCore = TRUE;
        // The core header is widened to a 40-byte one. Its compression and colour count stay 0
        // from the memset, which means uncompressed with a full table.
        bih.biSize = sizeof bih;
        bih.biWidth = LeGet16(pb + off + 4);
        bih.biHeight = LeGet16(pb + off + 6);
        bih.biPlanes = LeGet16(pb + off + 8);
        bih.biBitCount = LeGet16(pb + off + 10);
    } else if (cbHeader == 40 || cbHeader == 108) {
        if (cb - off < cbHeader)
            return DIB_BADHEADER;
        memcpy(&bih, pb + off, sizeof bih);
    } else {
        return DIB_BADHEADER;
    }
    // The picture must make sense before anything is allocated for it.
    WORD bpp = bih.biBitCount;
    if (bih.biWidth <= 0 || bih.biHeight == 0 || bih.biHeight == (LONG)0x80000000 ||
        bih.biPlanes != 1 ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        return DIB_BADHEADER;
    BOOL bMasks = FALSE;
    if (bih.biCompression == BI_BITFIELDS) {
        if (bpp != 16 && bpp != 32)
            return DIB_BADHEADER;
        // With a 108-byte header the masks travel inside the header copy, so no separate 12 bytes
        // are stepped over or stored.
        bMasks = cbHeader == 40;
    } else if (bih.biCompression != BI_RGB) {
        // Compressed pictures (run lengths and others) are not shown.
        return DIB_BADHEADER;
    }
    DWORD cColors = 0;
    if (bpp <= 8) {
        // A count of 0 stands for the full table, 256 entries at 8 bits. A larger count than the
        // depth can index is refused.
        cColors = bih.biClrUsed ? bih.biClrUsed : (1u << bpp);
        if (cColors > (1u << bpp))
            return DIB_BADHEADER;
    }
    size_t cbEntry = bCore ? 3 : 4;
    // A picture of more than 8 bits may carry a table; it is skipped.
    size_t cFileColors = bpp <= 8 ? cColors : (bCore ? 0 : bih.biClrUsed);
    size_t offTable = off + cbHeader + (bMasks ? 12 : 0);
    // The order matters: offTable is compared with cb before the unsigned subtraction, and the
    // division avoids a product that could overflow.
    if (cFileColors > 256 || offTable > cb || (cb - offTable) / cbEntry < cFileColors)
        return DIB_BADHEADER;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16. In 64 bits
    // even the largest width and height stay below 2^64 when multiplied.
    unsigned long long ullStride = (((unsigned long long)bpp * (DWORD)bih.biWidth + 31) / 32) * 4;
    unsigned long long ullImage =
        ullStride *
        (unsigned long long)(bih.biHeight < 0 ? -(long long)bih.biHeight : bih.biHeight);
    size_t offRows = offTable + cFileColors * cbEntry;
    // The file header's pixel offset is followed when it points behind the
    // table and the rows fit there.
    if (bFileHeader && offPixels >= offRows && offPixels <= cb && cb - offPixels >= ullImage)
        offRows = offPixels;
    // From here on the image is no larger than the input, so a header claiming a huge picture
    // cannot cause a huge allocation.
    if (offRows > cb || cb - offRows < ullImage)
        return DIB_BADHEADER;

    bih.biSizeImage = (DWORD)ullImage;
    // The stored count must match the table written below, because PaletteSize and GetDibBitsAddr
    // derive the layout from it.
    bih.biClrUsed = cColors;
    if (bCore)
        bih.biClrImportant = cColors;
    DWORD cbKeepHeader = bCore ? sizeof bih : cbHeader;
    size_t cbTable = bMasks ? 12 : 4 * (size_t)cColors;
    // A 1-bit core picture of 8 x 8 pixels becomes 40 + 8 + 32 = 80 bytes.
    size_t cbDib = cbKeepHeader + cbTable + (size_t)ullImage;
    PBYTE pDib = (PBYTE)calloc(cbDib, 1);
    if (pDib == NULL)
        return DIB_NOMEMORY;
    // The long header goes in first and the corrected 40 bytes over it; the other way round the
    // file's own values would come back.
    if (cbKeepHeader > sizeof bih)
        memcpy(pDib, pb + off, cbKeepHeader);
    memcpy(pDib, &bih, sizeof bih);
    BYTE *pTable = pDib + cbKeepHeader;
    if (bMasks) {
        memcpy(pTable, pb + off + cbHeader, 12);
    } else {
        // Three- and four-byte entries both become four-byte ones with a zero last byte.
        for (DWORD i = 0; i < cColors; i++) {
            const BYTE *pe = pb + offTable + i * cbEntry;
            pTable[4 * i] = pe[0];
            pTable[4 * i + 1] = pe[1];
            pTable[4 * i + 2] = pe[2];
            pTable[4 * i + 3] = 0;
        }
    }
    memcpy(pTable + cbTable, pb + offRows, (size_t)ullImage);
    *ppDib = pDib;
    *pcbDib = (DWORD)cbDib;
    return DIB_OK;
}

// *ppDib must be NULL or a block from an earlier read, since it is freed on success and on failure
// alike.
ZVEXPORT int ReadDib(LPCSTR pszPath, PBYTE *ppDib, DWORD *pcbDib)
{
    if (ppDib == NULL || pcbDib == NULL)
        return DIB_NOFILE;
    int iCode = DIB_NOFILE;
    PBYTE pbFile = NULL;
    PBYTE pNew = NULL;
    DWORD cbNew = 0, cbFile = 0, cbRead = 0;
    HANDLE h = pszPath ? CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, NULL)
                       : INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE)
        goto done;
    {
        DWORD dwHigh = 0;
        cbFile = GetFileSize(h, &dwHigh);
        // INVALID_FILE_SIZE can also be a genuine low half of a size; only the last error tells
        // the two apart.
        if (cbFile == INVALID_FILE_SIZE && GetLastError() != 0)
            goto done;
        // The size is known before anything is read or allocated.
        if (dwHigh != 0 || cbFile > WM_BMP_LIMIT) {
            iCode = DIB_TOOLARGE;
            goto done;
        }
    }
    if (cbFile < sizeof(BITMAPFILEHEADER))
        goto done;
    pbFile = (PBYTE)malloc(cbFile);
    if (pbFile == NULL) {
        iCode = DIB_NOMEMORY;
        goto done;
    }
    if (!ReadFile(h, pbFile, cbFile, &cbRead, NULL))
        goto done;
    // The count actually read is passed, not the file size, so a short read is parsed as a short
    // file.
    iCode = WMParseDib(pbFile, cbRead, TRUE, &pNew, &cbNew);
done:
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    free(pbFile);
    if (iCode == DIB_OK) {
        WMFreeDib(*ppDib);
        *ppDib = pNew;
        *pcbDib = cbNew;
    } else {
        WMFreeDib(*ppDib);
        *ppDib = NULL;
        *pcbDib = 0;
    }
    return iCode;
}

ZVEXPORT int ReadResDib(LPCSTR pszField, PBYTE *ppDib, DWORD *pcbDib, PUIDATA pUi)
{
    if (ppDib == NULL || pcbDib == NULL)
        return DIB_NORESOURCE;
    int iCode = DIB_NORESOURCE;
    PBYTE pNew = NULL;
    DWORD cbNew = 0;
    if (pszField != NULL && pUi != NULL && pUi->hStampResource != NULL) {
        // The first two bytes of the field are a numeric resource id, not text. A failed lookup
        // keeps DIB_NORESOURCE; once the bitmap is found, the parser's code is returned.
        WORD wId = LeGet16(pszField);
        HRSRC hr = FindResourceA(pUi->hStampResource, MAKEINTRESOURCEA(wId), RT_BITMAP);
        HGLOBAL hg = hr ? LoadResource(pUi->hStampResource, hr) : NULL;
        const BYTE *pb = hg ? (const BYTE *)LockResource(hg) : NULL;
        if (pb != NULL)
            iCode = WMParseDib(pb, SizeofResource(pUi->hStampResource, hr), FALSE, &pNew, &cbNew);
    }
    WMFreeDib(*ppDib);
    *ppDib = iCode == DIB_OK ? pNew : NULL;
    *pcbDib = iCode == DIB_OK ? cbNew : 0;
    return iCode;
}

void WMColourDib(PBYTE pDib, BYTE bBlue, BYTE bGreen, BYTE bRed, WORD wDensity, int iScreenBpp)
{
    WORD bpp = WMDibBitCount(pDib);
    if (bpp > 8 || PaletteSize(pDib) == 12)
        return;
    RGBQUAD *pq = (RGBQUAD *)(pDib + GetDibInfoHeaderSize(pDib));
    DWORD c = DibNumColors(pDib);
    // The darker of two colours is taken as ink, entry 0 on a tie, and the other turns white.
    if (bpp == 1 && c == 2) {
        int iInk = (pq[0].rgbRed + pq[0].rgbGreen + pq[0].rgbBlue) <=
                           (pq[1].rgbRed + pq[1].rgbGreen + pq[1].rgbBlue)
                       ? 0
                       : 1;
        pq[iInk].rgbBlue = bBlue;
        pq[iInk].rgbGreen = bGreen;
        pq[iInk].rgbRed = bRed;
        pq[1 - iInk].rgbBlue = pq[1 - iInk].rgbGreen = pq[1 - iInk].rgbRed = 255;
    }
    // On screens of up to 4 bits the ink colour above still applies, but the density does not.
    if (iScreenBpp <= 4)
        return;
    for (DWORD i = 0; i < c; i++) {
        BYTE *pc[3] = {&pq[i].rgbBlue, &pq[i].rgbGreen, &pq[i].rgbRed};
        // Fades towards white: at density 50 a value of 0 becomes 255 - 127 = 128, and 100 changes
        // nothing. The density must lie in 0 to 100. A second call would fade the faded values
        // again.
        for (BYTE *px : pc)
            *px = (BYTE)(255 - (255 - *px) * wDensity / 100);
    }
}
