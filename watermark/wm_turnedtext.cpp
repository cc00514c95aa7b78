// Text turned by its font's escapement. The window system's GDI draws every
// run level, so the run is drawn level into a scratch bitmap and turned into
// the target pixel by pixel (each target pixel takes the run pixel it comes
// from, so the turned text has no holes).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "wm.h"

namespace {

struct DIB32
{
    BITMAPINFOHEADER bih;
};

void Header32(DIB32 *pd, int cx, int cy)
{
    memset(pd, 0, sizeof *pd);
    pd->bih.biSize = sizeof pd->bih;
    pd->bih.biWidth = cx;
    pd->bih.biHeight = -cy; // top-down
    pd->bih.biPlanes = 1;
    pd->bih.biBitCount = 32;
}

} // namespace

BOOL WMTextOutTurned(HDC hdcRef, HBITMAP hbmTarget, int cxTarget, int cyTarget, int x, int y,
                     const LOGFONTW *plf, LPCWSTR pwsz, int cch, COLORREF crInk)
{
    if (cch <= 0 || cxTarget <= 0 || cyTarget <= 0)
        return TRUE;
    double e = plf->lfEscapement * M_PI / 1800.0;
    LOGFONTW lf = *plf;
    lf.lfEscapement = lf.lfOrientation = 0;
    HDC hdc = CreateCompatibleDC(hdcRef);
    HFONT hFont = CreateFontIndirectW(&lf);
    if (hdc == NULL || hFont == NULL) {
        if (hdc)
            DeleteDC(hdc);
        if (hFont)
            DeleteObject(hFont);
        return FALSE;
    }
    HGDIOBJ hOldFont = SelectObject(hdc, hFont);
    SIZE sz = {0, 0};
    GetTextExtentPoint32W(hdc, pwsz, cch, &sz);
    int sw = sz.cx + 2, sh = sz.cy + 2;
    BOOL bOk = FALSE;
    HBITMAP hbmRun = CreateBitmap(sw, sh, 1, 1, NULL);
    DWORD *pRun = (DWORD *)calloc((size_t)sw * sh, sizeof(DWORD));
    DWORD *pTarget = (DWORD *)calloc((size_t)cxTarget * cyTarget, sizeof(DWORD));
    if (hbmRun != NULL && pRun != NULL && pTarget != NULL) {
        HGDIOBJ hOldBm = SelectObject(hdc, hbmRun);
        PatBlt(hdc, 0, 0, sw, sh, WHITENESS);
        SetTextAlign(hdc, TA_CENTER | TA_TOP);
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, RGB(0, 0, 0));
        TextOutW(hdc, sw / 2, 0, pwsz, cch);
        SelectObject(hdc, hOldBm);
        DIB32 dr, dt;
        Header32(&dr, sw, sh);
        Header32(&dt, cxTarget, cyTarget);
        if (GetDIBits(hdc, hbmRun, 0, (UINT)sh, pRun, (LPBITMAPINFO)&dr, DIB_RGB_COLORS) == sh &&
            GetDIBits(hdc, hbmTarget, 0, (UINT)cyTarget, pTarget, (LPBITMAPINFO)&dt,
                      DIB_RGB_COLORS) == cyTarget) {
            // A target pixel (dx, dy) from the reference point comes from the
            // run's (u, v): the inverse of the turn by e (counter-clockwise).
            double c = cos(e), s = sin(e);
            DWORD dwInk =
                (DWORD)((GetRValue(crInk) << 16) | (GetGValue(crInk) << 8) | GetBValue(crInk));
            for (int ty = 0; ty < cyTarget; ty++) {
                for (int tx = 0; tx < cxTarget; tx++) {
                    double dx = tx - x, dy = ty - y;
                    double u = dx * c - dy * s, v = dx * s + dy * c;
                    int su = (int)floor(u + sw / 2.0), sv = (int)floor(v);
                    if (su < 0 || sv < 0 || su >= sw || sv >= sh)
                        continue;
                    if ((pRun[(size_t)sv * sw + su] & 0xFFFFFF) == 0)
                        pTarget[(size_t)ty * cxTarget + tx] = dwInk;
                }
            }
            bOk = SetDIBits(hdc, hbmTarget, 0, (UINT)cyTarget, pTarget, (LPBITMAPINFO)&dt,
                            DIB_RGB_COLORS) == cyTarget;
        }
    }
    free(pRun);
    free(pTarget);
    if (hbmRun)
        DeleteObject(hbmRun);
    SelectObject(hdc, hOldFont);
    DeleteObject(hFont);
    DeleteDC(hdc);
    return bOk;
}
