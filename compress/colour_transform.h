// Colour order and the colour transform of methods 21 and 22.
#pragma once

#include "row_fetch.h"

// U = 2(R - G) + 508, V = 2(B - G) + 508, Y = R + 2G + B of pixel (x, y) of the
// rectangle; x and y beyond the rectangle repeat its last column and row.
inline void ZVPixelYUV(const CompressContext *pcc, DWORD x, DWORD y, SHORT *pU, SHORT *pV,
                       SHORT *pY)
{
    if (x >= pcc->cx)
        x = pcc->cx - 1;
    if (y >= pcc->cy)
        y = pcc->cy - 1;
    const BYTE *pb = ZVRowStart(pcc, y) + ZVPixelOffset(pcc, x, pcc->wBpp / 8);
    int r, g = pb[1], b;
    if (pcc->dwColorOrder == ZVCOMP_ORDER_RGB) {
        r = pb[0];
        b = pb[2];
    } else {
        b = pb[0];
        r = pb[2];
    }
    *pU = (SHORT)(2 * (r - g) + 508);
    *pV = (SHORT)(2 * (b - g) + 508);
    *pY = (SHORT)(r + 2 * g + b);
}
