// Text watermarks as pictures: the font height that fits a text's diagonal
// to a size, the one-bit BMP file a text mark prints from, and the export
// that makes sure the chosen text mark's file exists.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "le.h"
#include "modulekey.h"
#include "win/files.h"
#include "win/loader.h"
#include "win/strings.h"
#include "wm.h"

// Turns a text mark into a one-bit BMP file and stores that file's name with the mark.
// MakingTextStamp loads the marks and, when the chosen text mark's file does not open, passes the
// mark to CreateTextWatermarkBitmap. There WMRenderFromWaterset gathers font, text and shape, and
// DrawTextBitmap draws and writes them. The drawing size comes from QueryFontHeight, which
// corrects the font height in at most this many rounds until the text's diagonal fits; the preview
// measures with the same function, so a change there affects both.
#define WM_FIT_ROUNDS 30

namespace {

int ToWide(LPCSTR psz, WCHAR *pwsz, int cchMax)
{
    int n = MultiByteToWideChar(CP_ACP, 0, psz, -1, pwsz, cchMax);
    // A text too long for the buffer fails as a whole instead of being cut, and is handed back as
    // empty.
    if (n <= 0) {
        pwsz[0] = 0;
        return 0;
    }
    pwsz[cchMax - 1] = 0;
    return n - 1;
}

// The text's extent at a height, plus two average character widths.
BOOL Measure(HDC hdc, const LOGFONTW *plf, int iHeight, LPCWSTR pwsz, int cch, double *pcx,
             double *pcy, int *piAve)
{
    LOGFONTW lf = *plf;
    lf.lfHeight = iHeight;
    HFONT hFont = CreateFontIndirectW(&lf);
    if (hFont == NULL)
        return FALSE;
    HGDIOBJ hOld = SelectObject(hdc, hFont);
    SIZE sz = {0, 0};
    TEXTMETRICW tm;
    memset(&tm, 0, sizeof tm);
    BOOL bOk = GetTextExtentPoint32W(hdc, pwsz, cch, &sz) && GetTextMetricsW(hdc, &tm);
    SelectObject(hdc, hOld);
    DeleteObject(hFont);
    if (!bOk || sz.cx + 2 * tm.tmAveCharWidth <= 0 || sz.cy <= 0)
        return FALSE;
    *pcx = sz.cx + 2.0 * tm.tmAveCharWidth;
    *pcy = sz.cy;
    if (piAve)
        *piAve = tm.tmAveCharWidth;
    return TRUE;
}

BOOL WriteAll(HANDLE h, const void *pv, DWORD cb)
{
    DWORD cbDone = 0;
    // WriteFile can succeed with fewer bytes than asked for, so the count is checked too.
    return WriteFile(h, pv, cb, &cbDone, NULL) && cbDone == cb;
}

} // namespace

// Finds the font height at which the text's diagonal comes to iTarget, correcting a first guess by
// the error each measurement shows. An iFixed of 1 or more replaces the guess. The result is 0,
// with the four outputs 0, when the text is empty, cannot be measured, or a correction would use
// up the whole height.
int QueryFontHeight(HDC hdc, const LOGFONTW *plf, int iFixed, int iTarget, double *pdW, double *pdH,
                    int *piTextW, int *piTextH, LPCSTR pszText)
{
    *pdW = *pdH = 0;
    *piTextW = *piTextH = 0;
    WCHAR wsz[WM_TEXT_SIZE];
    int cch = pszText ? ToWide(pszText, wsz, WM_TEXT_SIZE) : 0;
    if (cch == 0)
        return 0;
    double dTheta = plf->lfEscapement * 0.0017453292519943296;
    double c = fabs(cos(dTheta)), s = fabs(sin(dTheta));
    // Cosine serves until it falls to 0.5, then sine takes over, so f stays at 0.5 or more.
    double f = c > 0.5 ? c : s;
    int iDpi = GetDeviceCaps(hdc, LOGPIXELSX);
    if (iDpi <= 0)
        iDpi = 96;
    double h = iFixed >= 1 ? iFixed : (double)(int)(iTarget * 72.0 * f / iDpi);
    if ((int)h < 1)
        return 0;
    double cx, cy;
    if (!Measure(hdc, plf, (int)h, wsz, cch, &cx, &cy, NULL))
        return 0;
    double o = cy / cx;
    // Times the width, these give the sides of the turned box: a 400 x 100 text at 90 degrees has
    // o 0.25, u 0.25 and v 1, so the box is 100 x 400.
    double u = o * s + c, v = o * c + s;
    double D = sqrt(cx * cx + cy * cy);
    // The diagonal is the text height times sqrt(1 / (o * o) + 1), so dividing by that root turns
    // missing diagonal into missing height. With o 0.25, f 1 and 96 dpi, a gap of 41.2 becomes
    // about 10 pixels and then a step of 7.5.
    double g = (iTarget - D) / sqrt(1 / (o * o) + 1) * f / iDpi * 72;
    if (!(g > -1 && g < 1) && (int)D != iTarget) {
        if (-g >= h)
            return 0;
        double dPrev = fabs(g);
        for (int i = 0; i < WM_FIT_ROUNDS; i++) {
            // A step that would take the height below 1 is halved first.
            while ((int)(h + g) < 1 && fabs(g) >= 1)
                g /= 2;
            if ((int)(h + g) < 1)
                break;
            h += g;
            if (!Measure(hdc, plf, (int)h, wsz, cch, &cx, &cy, NULL))
                return 0;
            o = cy / cx;
            D = sqrt(cx * cx + cy * cy);
            double gNext = (iTarget - D) / sqrt(1 / (o * o) + 1) * f / iDpi * 72;
            if ((gNext > -1 && gNext < 1) || (int)D == iTarget)
                break;
            if (-gNext >= h)
                return 0;
            // No step may be longer than the one before, which keeps the search from swinging
            // wider.
            while (fabs(gNext) > dPrev)
                gNext /= 2;
            dPrev = fabs(gNext);
            g = gNext;
        }
    }
    *pdW = cx * u;
    *pdH = cx * v;
    *piTextW = (int)cx;
    *piTextH = (int)cy;
    return (int)h;
}

BOOL WMMeasureText(HDC hdc, const LOGFONTW *plf, int iHeight, LPCSTR pszText, double *pcx,
                   double *pcy)
{
    WCHAR wsz[WM_TEXT_SIZE];
    int cch = pszText ? ToWide(pszText, wsz, WM_TEXT_SIZE) : 0;
    return cch > 0 && Measure(hdc, plf, iHeight, wsz, cch, pcx, pcy, NULL);
}

// Positive angles turn clockwise on the screen because y grows downwards. The corners start at the
// unturned top left and keep their order: a 40 x 20 box around (100, 100) turned by pi / 2 has its
// first corner at (110, 80).
void MakeWMRect(POINT *apt, int cx, int cy, POINT ptCentre, double dRadian)
{
    const double ax[4] = {-cx / 2.0, cx / 2.0, cx / 2.0, -cx / 2.0};
    const double ay[4] = {-cy / 2.0, -cy / 2.0, cy / 2.0, cy / 2.0};
    double c = cos(dRadian), s = sin(dRadian);
    for (int i = 0; i < 4; i++) {
        apt[i].x = ptCentre.x + lround(ax[i] * c - ay[i] * s);
        apt[i].y = ptCentre.y + lround(ay[i] * c + ax[i] * s);
    }
}

// pszPath is read and written: a file that opens is overwritten, otherwise a new temporary name is
// put there, so the buffer needs MAX_PATH bytes. Failures jump to done, so the handles and
// pointers it tests are set before the first jump.
BOOL DrawTextBitmap(const WMRENDER *pr, LPSTR pszPath)
{
    HDC hdcIC = GetDC(NULL);
    if (hdcIC == NULL)
        return FALSE;
    BOOL bOk = FALSE;
    HDC hdcMem = CreateCompatibleDC(hdcIC);
    HBITMAP hbm = NULL;
    BYTE *pbRows = NULL;
    HANDLE hFile = INVALID_HANDLE_VALUE;
    LOGFONTW lf = pr->lf;
    double dW = 0, dH = 0;
    int iTextW = 0, iTextH = 0, cx, cy, iFontH;
    LONG lSavedEsc = lf.lfEscapement;
    WCHAR wsz[WM_TEXT_SIZE];
    int cch = ToWide(pr->szText, wsz, WM_TEXT_SIZE);
    if (hdcMem == NULL)
        goto done;

    // The unrotated diagonal is fitted for a circle, which always takes the
    // whole square.
    if (pr->dwCircle)
        lf.lfEscapement = 1;
    iFontH =
        QueryFontHeight(hdcIC, &lf, 0, WM_RENDER_TARGET, &dW, &dH, &iTextW, &iTextH, pr->szText);
    lf.lfEscapement = lSavedEsc;
    if (iFontH == 0)
        goto done;
    cx = pr->dwCircle ? WM_RENDER_TARGET : (int)dW;
    cy = pr->dwCircle ? WM_RENDER_TARGET : (int)dH;
    if (cx < 1 || cy < 1)
        goto done;
    hbm = CreateBitmap(cx, cy, 1, 1, NULL);
    if (hbm == NULL)
        goto done;
    {
        HGDIOBJ hOldBm = SelectObject(hdcMem, hbm);
        PatBlt(hdcMem, 0, 0, cx, cy, WHITENESS);
        int iPen = iFontH * 10 / 100;
        if (pr->dwCircle) {
            HPEN hPen = CreatePen(PS_SOLID, iPen, RGB(0, 0, 0));
            HGDIOBJ hOldPen = SelectObject(hdcMem, hPen);
            HGDIOBJ hOldBr = SelectObject(hdcMem, GetStockObject(WHITE_BRUSH));
            // Half the pen width, so the line stays inside the bitmap: font height 120 gives pen
            // 12 and inset 6. The ellipse is filled white and therefore has to come before the
            // text.
            int iInset = iFontH * 10 / 200;
            Ellipse(hdcMem, iInset, iInset, cx - iInset, cy - iInset);
            SelectObject(hdcMem, hOldBr);
            SelectObject(hdcMem, hOldPen);
            DeleteObject(hPen);
        }
        lf.lfHeight = iFontH;
        HFONT hFont = CreateFontIndirectW(&lf);
        HGDIOBJ hOldFont = hFont ? SelectObject(hdcMem, hFont) : NULL;
        SetTextAlign(hdcMem, TA_CENTER | TA_TOP);
        SetBkMode(hdcMem, TRANSPARENT);
        SetTextColor(hdcMem, RGB(0, 0, 0));
        int r = iTextH / 2;
        int x = cx / 2 + (int)(r * sin(pr->dRadian)), y = cy / 2 - (int)(r * cos(pr->dRadian));
        if (lf.lfEscapement == 0) {
            TextOutW(hdcMem, x, y, wsz, cch);
        } else {
            // WMTextOutTurned gets the bitmap itself, and it cannot be selected into two DCs, so
            // hdcMem gives it up for the call.
            SelectObject(hdcMem, hOldBm);
            BOOL bTurned = WMTextOutTurned(hdcIC, hbm, cx, cy, x, y, &lf, wsz, cch, RGB(0, 0, 0));
            SelectObject(hdcMem, hbm);
            if (!bTurned) {
                SelectObject(hdcMem, hOldBm);
                if (hFont) {
                    SelectObject(hdcMem, hOldFont);
                    DeleteObject(hFont);
                }
                goto done;
            }
        }
        if (hFont) {
            SelectObject(hdcMem, hOldFont);
            DeleteObject(hFont);
        }
        if (pr->dwBox) {
            // The measured text width already holds the two average character
            // widths of the frame's sides.
            POINT apt[4];
            POINT ptC = {cx / 2, cy / 2};
            // The pen straddles its path, so the path is one pen width smaller: text width 600 and
            // pen 12 give 588, and the line's outer edges are 600 apart.
            MakeWMRect(apt, iTextW - iPen, iTextH - iPen, ptC, pr->dRadian);
            HPEN hPen = CreatePen(PS_SOLID, iPen, RGB(0, 0, 0));
            HGDIOBJ hOldPen = SelectObject(hdcMem, hPen);
            MoveToEx(hdcMem, apt[3].x, apt[3].y, NULL);
            for (int i = 0; i < 4; i++)
                LineTo(hdcMem, apt[i].x, apt[i].y);
            SelectObject(hdcMem, hOldPen);
            DeleteObject(hPen);
        }
        // GetDIBits requires that the bitmap is not selected into a DC.
        SelectObject(hdcMem, hOldBm);
    }
    {
        DWORD cbStride = (DWORD)(((cx + 31) / 32) * 4);
        // The headers and two colours take 14 + 40 + 8 = 62 bytes. Rows count in steps of 8 bytes
        // here and of 4 in the stride, so the buffer is never smaller than the fetch: 90 x 10
        // pixels give 160 bytes for 120.
        DWORD cbSize = 62 + 8 * (DWORD)cy * (DWORD)((cx + 63) / 64);
        DWORD cbPixels = cbSize - 62;
        pbRows = (BYTE *)calloc(cbPixels, 1);
        if (pbRows == NULL)
            goto done;
        struct
        {
            BITMAPINFOHEADER bih;
            // GetDIBits writes the colour table behind the header, so both entries need room.
            RGBQUAD aColors[2];
        } bi;
        memset(&bi, 0, sizeof bi);
        bi.bih.biSize = sizeof bi.bih;
        bi.bih.biWidth = cx;
        bi.bih.biHeight = cy;
        bi.bih.biPlanes = 1;
        bi.bih.biBitCount = 1;
        bi.aColors[1].rgbBlue = bi.aColors[1].rgbGreen = bi.aColors[1].rgbRed = 255;
        if (GetDIBits(hdcMem, hbm, 0, (UINT)cy, pbRows, (LPBITMAPINFO)&bi, DIB_RGB_COLORS) != cy)
            goto done;
        // The fetch fills stride x height bytes; the rest up to the size
        // field stays zero.
        (void)cbStride;

        if (!WMFileOpens(pszPath) && !CreateTempFile(pszPath, "WAT", ".WBF"))
            goto done;
        hFile = CreateFileA(pszPath, GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            NULL);
        if (hFile == INVALID_HANDLE_VALUE)
            goto done;
        BYTE abHead[62];
        memset(abHead, 0, sizeof abHead);
        abHead[0] = 'B';
        abHead[1] = 'M';
        LePut32(abHead + 2, cbSize);
        LePut32(abHead + 10, 62);
        LePut32(abHead + 14, 40);
        LePut32(abHead + 18, (DWORD)cx);
        LePut32(abHead + 22, (DWORD)cy);
        LePut16(abHead + 26, 1);
        LePut16(abHead + 28, 1);
        // Colour 1 is white and colour 0 stays black, so set bits are paper.
        abHead[58] = abHead[59] = abHead[60] = 255;
        if (!WriteAll(hFile, abHead, sizeof abHead) || !WriteAll(hFile, pbRows, cbPixels))
            goto done;
        // A longer file of the same name keeps no stale tail behind the picture.
        SetEndOfFile(hFile);
        bOk = TRUE;
    }
done:
    if (hFile != INVALID_HANDLE_VALUE)
        CloseHandle(hFile);
    free(pbRows);
    if (hbm)
        DeleteObject(hbm);
    if (hdcMem)
        DeleteDC(hdcMem);
    ReleaseDC(NULL, hdcIC);
    return bOk;
}

void WMRenderFromWaterset(const WATERSET *p, BOOL bOwnFont, WMRENDER *pr)
{
    memset(pr, 0, sizeof *pr);
    WMLOGFONT wmlf;
    if (bOwnFont)
        wmlf = p->lf;
    else
        MakeDefaultFont(&wmlf, p->dwBitmapMark);
    ConvertWMLOGFONTtoLOGFONT(&pr->lf, &wmlf);
    memcpy(pr->szText, p->szText, sizeof pr->szText - 1);
    pr->dRadian = p->dRadian;
    pr->dwCircle = p->dwCircle;
    pr->dwBox = p->dwBox;
}

// bPathSet picks the mark's own font over the default one. The file is created or emptied first,
// so that DrawTextBitmap can open it and keep its name. The name is copied back in either case, as
// it may have changed.
ZVEXPORT BOOL CreateTextWatermarkBitmap(WATERSET rec, LPSTR pszPath, BOOL bPathSet)
{
    if (pszPath == NULL)
        return FALSE;
    WMRENDER r;
    WMRenderFromWaterset(&rec, bPathSet, &r);
    HANDLE h =
        CreateFileA(pszPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    CloseHandle(h);
    CHAR szPath[MAX_PATH];
    WMCopyField(szPath, sizeof szPath, pszPath);
    BOOL bOk = DrawTextBitmap(&r, szPath);
    strcpy(pszPath, szPath);
    return bOk;
}

void WMLoadStampModule(PUIDATA pUi)
{
    CHAR szPath[MAX_PATH];
    // NULL stays when the name is not found or the library does not load, so WMFreeStampModule can
    // follow either way.
    pUi->hStampResource = NULL;
    if (ZVGetModuleName(pUi->hPrinter, MK_STAMPRESOURCE, szPath))
        pUi->hStampResource = LoadLibraryA(szPath);
}

void WMFreeStampModule(PUIDATA pUi)
{
    if (pUi->hStampResource != NULL)
        FreeLibrary(pUi->hStampResource);
    pUi->hStampResource = NULL;
}

// Returns TRUE without drawing when the chosen mark is not a text or its file already opens. A
// dwFlag of 0 loads the marks in black.
ZVEXPORT BOOL MakingTextStamp(PUIDATA pUi, DWORD dwFlag)
{
    if (pUi == NULL)
        return FALSE;
    DWORD dwOptions = dwFlag == 0 ? WMOPT_BLACKONLY : 0;
    WMLoadStampModule(pUi);
    WMLIST list;
    if (!WMLoadList(pUi, dwOptions, &list)) {
        WMFreeStampModule(pUi);
        return FALSE;
    }
    BOOL bResult = TRUE;
    WATERSET *p = &list.pList[list.iSel];
    if (WMIsText(p) && !WMFileOpens(p->szImage)) {
        CHAR szNew[MAX_PATH];
        if (!CreateTempFile(szNew, "WAT", ".WBF")) {
            bResult = FALSE;
        } else if (!CreateTextWatermarkBitmap(*p, szNew, p->szImage[0] != 0)) {
            // A file that could not be written is not handed on as the mark's.
            WMDeleteOwnFile(szNew);
            bResult = FALSE;
        } else {
            // The name goes into the mark first because ChangeTagFile stores the whole record;
            // that call also empties the stored rectangle.
            WMCopyField(p->szImage, sizeof p->szImage, szNew);
            ChangeTagFile(pUi, p);
        }
    }
    WMFreeList(&list);
    WMFreeStampModule(pUi);
    return bResult;
}
