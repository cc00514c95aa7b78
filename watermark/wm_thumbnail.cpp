// Thumbnails: a picture shrunk to at most 128 pixels on its longer side and
// cached as a BMP file ("SWB....SWB") that the dialogs' previews draw.
#include <cstdlib>
#include <cstring>

#include "le.h"
#include "win/files.h"
#include "wm.h"

// Very thin pictures still get a side of one pixel.
void WMThumbnailSize(LONG lWidth, LONG lHeight, LONG *plW, LONG *plH)
{
    // A top-down DIB carries a negative height, and only its magnitude matters for the
    // proportions.
    if (lHeight < 0)
        lHeight = -lHeight;
    if (lWidth <= 0 || lHeight <= 0) {
        *plW = *plH = 0;
        return;
    }
    // With a side of 128, 1000 x 300 becomes 128 x 38, and a small 64 x 32 is enlarged to 128 x
    // 64. The product is taken in 64 bits so that a large side cannot overflow it.
    if (lWidth >= lHeight) {
        *plW = WM_THUMB_SIDE;
        *plH = (LONG)((long long)lHeight * WM_THUMB_SIDE / lWidth);
    } else {
        *plH = WM_THUMB_SIDE;
        *plW = (LONG)((long long)lWidth * WM_THUMB_SIDE / lHeight);
    }
    if (*plW < 1)
        *plW = 1;
    if (*plH < 1)
        *plH = 1;
}

// Puts a file header before the packed DIB of cb bytes and writes both to a new temporary file.
// The path is copied to pszPath only on success, so that buffer must have room for MAX_PATH
// characters.
DWORD WriteSmallDib(HWND, DWORD cb, const BYTE *pSmall, LPSTR pszPath, DWORD)
{
    CHAR szPath[MAX_PATH];
    if (!CreateTempFile(szPath, "SWB", "SWB"))
        return 0;
    DWORD cColors = DibNumColors(pSmall);
    BYTE abHead[14];
    memset(abHead, 0, sizeof abHead);
    abHead[0] = 'B';
    abHead[1] = 'M';
    LePut32(abHead + 2, 14 + cb);
    // Offset of the pixels: 14 bytes of file header, 40 of info header and 4 per colour, so 62 for
    // 2 colours and 1078 for 256.
    LePut32(abHead + 10, 54 + 4 * cColors);
    HANDLE h =
        CreateFileA(szPath, GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        WMDeleteOwnFile(szPath);
        return 0;
    }
    DWORD cbDone1 = 0, cbDone2 = 0;
    // A short write counts as a failure too, hence the comparison of both byte counts.
    BOOL bOk = WriteFile(h, abHead, sizeof abHead, &cbDone1, NULL) && cbDone1 == sizeof abHead &&
               WriteFile(h, pSmall, cb, &cbDone2, NULL) && cbDone2 == cb;
    // The handle shares nothing, so it must be closed before the file can be deleted below.
    CloseHandle(h);
    if (!bOk) {
        WMDeleteOwnFile(szPath);
        return 0;
    }
    strcpy(pszPath, szPath);
    return 1;
}

// Returns the size of the packed DIB, without the 14-byte file header, or 0 on failure.
ZVEXPORT DWORD CreateSmallDIB(HWND hwnd, const BYTE *pDib, int iBitCount, LPSTR pszThumb, LPCSTR,
                              DWORD)
{
    if (pDib == NULL || pszThumb == NULL || (iBitCount != 1 && iBitCount != 8))
        return 0;
    LONG tw, th;
    WMThumbnailSize(GetDibWidth(pDib), GetDibHeight(pDib), &tw, &th);
    if (tw == 0)
        return 0;
    DWORD cColors = iBitCount == 1 ? 2 : 256;
    // The 552 covers the 40-byte header and the row padding: 125 x 128 at 8 bits needs 40 + 1024 +
    // 128 * 128 = 17448 bytes, and L is 17576.
    DWORD L = (DWORD)(tw * th) + 4 * cColors + 552;
    BYTE *pSmall = (BYTE *)calloc(L, 1);
    HDC hdcScreen = GetDC(hwnd);
    HDC hdcMem = hdcScreen ? CreateCompatibleDC(hdcScreen) : NULL;
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and would yield
    // another one.
    HBITMAP hbm = hdcScreen ? CreateCompatibleBitmap(hdcScreen, tw, th) : NULL;
    DWORD dwResult = 0;
    if (pSmall != NULL && hdcMem != NULL && hbm != NULL) {
        BITMAPINFOHEADER *ph = (BITMAPINFOHEADER *)pSmall;
        ph->biSize = sizeof *ph;
        ph->biWidth = tw;
        ph->biHeight = th;
        ph->biPlanes = 1;
        ph->biBitCount = (WORD)iBitCount;
        ph->biClrUsed = cColors;
        // The colour table of the bit count, as the screen's bitmap gives it.
        GetDIBits(hdcScreen, hbm, 0, (UINT)th, NULL, (LPBITMAPINFO)pSmall, DIB_RGB_COLORS);
        HGDIOBJ hOld = SelectObject(hdcMem, hbm);
        // A palette screen shows the picture in its own colours once they
        // are realised.
        HPALETTE hPal = NULL, hOldPal = NULL;
        if (GetDeviceCaps(hdcScreen, BITSPIXEL) * GetDeviceCaps(hdcScreen, PLANES) <= 8 &&
            (GetDeviceCaps(hdcScreen, RASTERCAPS) & RC_PALETTE)) {
            hPal = CreateBIPalette(pDib);
            if (hPal) {
                hOldPal = SelectPalette(hdcMem, hPal, FALSE);
                RealizePalette(hdcMem);
            }
        }
        PatBlt(hdcMem, 0, 0, tw, th, WHITENESS);
        // BLACKONWHITE combines dropped pixels with the kept ones, so thin black strokes survive
        // the shrinking.
        SetStretchBltMode(hdcMem, iBitCount == 1 ? BLACKONWHITE : COLORONCOLOR);
        int iOk =
            StretchDIBits(hdcMem, 0, 0, tw, th, 0, 0, GetDibWidth(pDib), GetDibHeight(pDib),
                          GetDibBitsAddr(pDib), (const BITMAPINFO *)pDib, DIB_RGB_COLORS, SRCCOPY);
        // GetDIBits requires that the bitmap is not selected into a DC.
        SelectObject(hdcMem, hOld);
        // The rows and the table of the bit count, into the header's buffer.
        if (iOk != 0 && GetDIBits(hdcMem, hbm, 0, (UINT)th, pSmall + sizeof *ph + 4 * cColors,
                                  (LPBITMAPINFO)pSmall, DIB_RGB_COLORS) == th) {
            // GetDIBits may have changed these fields; the colour count must match the table space
            // reserved above.
            ph->biSizeImage = 0;
            ph->biClrUsed = cColors;
            if (WriteSmallDib(hwnd, L, pSmall, pszThumb, 0))
                dwResult = L;
        }
        if (hPal) {
            // The palette has to leave the DC before it is deleted.
            SelectPalette(hdcMem, hOldPal, FALSE);
            DeleteObject(hPal);
        }
    }
    if (hbm)
        DeleteObject(hbm);
    if (hdcMem)
        DeleteDC(hdcMem);
    if (hdcScreen)
        ReleaseDC(hwnd, hdcScreen);
    free(pSmall);
    return dwResult;
}
