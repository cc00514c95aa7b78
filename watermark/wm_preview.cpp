// The watermark preview: the page surface drawn once, the mark placed,
// sized, snapped and moved in control pixels, and each redraw composed from
// the page and the mark.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "win/strings.h"
#include "wm_dialog.h"

namespace {

// Draws a small page in the dialog's preview control and keeps a watermark's centre, box and scale
// in that control's pixels. WMCreatePreview works out the page and printable rectangles and draws
// the page once. GetBufferFontSizes then measures the text, WMPlaceMark sets centre and box from
// those measures, and WMRedraw copies the page and draws the mark over it. They share the
// PWMPREVIEW state, so a change of text, font or angle has to be measured again before the box is
// updated. WMReleasePreview gives back the GDI objects and pictures.
#define WM_BACKGROUND 0xFFFFF0 // COLORREF: red F0, green and blue FF

LONG Width(const RECT &r)
{
    return r.right - r.left;
}
LONG Height(const RECT &r)
{
    return r.bottom - r.top;
}

void FrameWith(HDC hdc, const RECT &r, COLORREF c)
{
    HBRUSH hbr = CreateSolidBrush(c);
    FrameRect(hdc, &r, hbr);
    DeleteObject(hbr);
}

// Paint order matters: the white page covers the background and the frames go on last. The grey
// one takes the outermost pixels of rcPrint, so WMRedraw clips the mark one pixel further in.
void InitPageBackBuffer(PWMPREVIEW pp)
{
    HBRUSH hbr = CreateSolidBrush(WM_BACKGROUND);
    FillRect(pp->hdcPage, &pp->rcClient, hbr);
    DeleteObject(hbr);
    FillRect(pp->hdcPage, &pp->rcPage, (HBRUSH)GetStockObject(WHITE_BRUSH));
    FrameWith(pp->hdcPage, pp->rcPage, RGB(0, 0, 0));
    FrameWith(pp->hdcPage, pp->rcPrint, RGB(192, 192, 192));
}

// The rotated text's box that keeps its proportions and fits W x H.
void CaluclateSwbSize(PWMPREVIEW pp, double *pdW, double *pdH)
{
    double W = Width(pp->rcPrint), H = Height(pp->rcPrint);
    double bw = pp->dTextBoxW, bh = pp->dTextBoxH;
    if (bw <= 0 || bh <= 0) {
        *pdW = W;
        *pdH = H;
        return;
    }
    // The smaller ratio keeps both sides inside: a 200 x 100 box in a 300 x 400 area gives ratios
    // 1.5 and 4, so k is 1.5 and the result 300 x 150.
    double k = (W / bw < H / bh) ? W / bw : H / bh;
    *pdW = bw * k;
    *pdH = bh * k;
}

} // namespace

// Gives the length in pixels that a size of 100 percent stands for. Pictures, circles and empty or
// unmeasured texts use the shorter printable side; other texts take it from the turned box fitted
// into the printable area.
double WMReferenceLength(PWMPREVIEW pp)
{
    double W = Width(pp->rcPrint), H = Height(pp->rcPrint);
    double dMin = W < H ? W : H;
    if (pp->dwBitmap || pp->bCircle || pp->szText[0] == 0 || pp->iTextW <= 0)
        return dMin;
    double bw, bh;
    CaluclateSwbSize(pp, &bw, &bh);
    double m = ConvertInkmax2Pagemax(bw, bh, pp->dRadian);
    return (m > 0 && m < 1e6) ? m : dMin;
}

namespace {

void MarkPolygon(PWMPREVIEW pp, POINT apt[4])
{
    MakeWMRect(apt, pp->szMark.cx, pp->szMark.cy, pp->ptCentre, pp->dwBitmap ? 0 : pp->dRadian);
}

// A text mark placed from a stored rectangle keeps its stored size, but its
// box is the largest box of the text's proportions (measured at height 200
// with its style) that fits the rectangle when turned, so the preview shows
// the mark where the page has it. The text is drawn at the box's scale.
void FitTextIntoRect(PWMPREVIEW pp, LONG lRectW, LONG lRectH)
{
    if (pp->szText[0] == 0 || pp->iTextW <= 0 || pp->iTextH <= 0)
        return;
    LOGFONTW lf = pp->lf;
    lf.lfEscapement = lf.lfOrientation = 0;
    HDC hdc = pp->hdcText ? pp->hdcText : GetDC(NULL);
    double cx = 0, cy = 0;
    BOOL bOk = WMMeasureText(hdc, &lf, 200, pp->szText, &cx, &cy);
    if (hdc != pp->hdcText)
        ReleaseDC(NULL, hdc);
    SIZE sz = bOk ? WMFitTextBox(cx, cy, pp->dRadian, lRectW, lRectH) : SIZE{0, 0};
    if (sz.cx <= 2 || sz.cy <= 2)
        return; // nothing sensible fits: the box follows the size
    pp->szMark = sz;
    // The 2 pixels that WMUpdateMarkBox adds to the text come off before the scale is taken. A 400
    // x 50 text in a 102 x 27 box gives 0.25 and 0.5, and the smaller one keeps the text inside.
    double tx = (sz.cx - 2) / (double)pp->iTextW, ty = (sz.cy - 2) / (double)pp->iTextH;
    pp->dTextScale = tx < ty ? tx : ty;
}

// The redraw's palette takes the place of the last one.
void KeepPalette(PWMPREVIEW pp, HPALETTE hPal)
{
    // The last palette can be deleted here because RestorePalettes took it out of the DCs at the
    // end of the redraw that made it.
    if (pp->hPal)
        DeleteObject(pp->hPal);
    pp->hPal = hPal;
}

// Selects and realises the palette into the DCs; their old palettes go into
// ahOld.
void UsePalette(HPALETTE hPal, const HDC *ahdc, HPALETTE *ahOld, int c)
{
    for (int i = 0; i < c; i++) {
        // A NULL in ahOld marks a DC whose palette was not changed; RestorePalettes skips it.
        ahOld[i] = hPal ? SelectPalette(ahdc[i], hPal, FALSE) : NULL;
        if (ahOld[i])
            RealizePalette(ahdc[i]);
    }
}

void RestorePalettes(const HDC *ahdc, const HPALETTE *ahOld, int c)
{
    for (int i = 0; i < c; i++)
        if (ahOld[i])
            SelectPalette(ahdc[i], ahOld[i], FALSE);
}

} // namespace

// Blends the ink towards white by the density in percent, which has to lie in 0 to 100 for the
// results to fit a byte. At density 20 a channel of 0 becomes 255 - 255 * 20 / 100 = 204, while
// one of 255 stays 255.
void DensityControl(PWMPREVIEW pp, BYTE *pbBlue, BYTE *pbGreen, BYTE *pbRed)
{
    *pbBlue = (BYTE)(255 - (255 - pp->bBlue) * pp->wDensity / 100);
    *pbGreen = (BYTE)(255 - (255 - pp->bGreen) * pp->wDensity / 100);
    *pbRed = (BYTE)(255 - (255 - pp->bRed) * pp->wDensity / 100);
}

// The paper must be filled in first, and the handles and ahOld entries must start as NULL: on
// failure the objects made so far stay in pp, where WMReleasePreview finds them by testing for
// NULL.
BOOL WMCreatePreview(HWND hDlg, PWMPREVIEW pp)
{
    HWND hPreview = GetDlgItem(hDlg, IDC_WM_PREVIEW);
    GetClientRect(hPreview, &pp->rcClient);
    pp->rcPage = CalculatePageRectangle(&pp->rcClient, pp->paper.lWidth, pp->paper.lHeight);
    pp->rcPrint = CalculatePageMarginRectangle(&pp->rcPage, &pp->paper);
    CreateGrid(&pp->rcPrint, pp->aptGrid);
    pp->bGrid = TRUE;
    HDC hdc = GetDC(hPreview);
    if (hdc == NULL)
        return FALSE;
    LONG cx = Width(pp->rcClient) > 0 ? Width(pp->rcClient) : 1;
    LONG cy = Height(pp->rcClient) > 0 ? Height(pp->rcClient) : 1;
    // The text gets a square twice the control's longer side, 520 for a 200 x 260 control, and is
    // shrunk from there on redraw.
    pp->iTextSide = 2 * (cx > cy ? cx : cy);
    pp->hdcPage = CreateCompatibleDC(hdc);
    pp->hdcCompose = CreateCompatibleDC(hdc);
    pp->hdcText = CreateCompatibleDC(hdc);
    pp->hbmPage = CreateCompatibleBitmap(hdc, cx, cy);
    pp->hbmCompose = CreateCompatibleBitmap(hdc, cx, cy);
    pp->hbmText = CreateCompatibleBitmap(hdc, pp->iTextSide, pp->iTextSide);
    pp->iScreenBpp = GetDeviceCaps(hdc, BITSPIXEL) * GetDeviceCaps(hdc, PLANES);
    pp->bScreenPalette = (GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE) != 0;
    ReleaseDC(hPreview, hdc);
    if (!pp->hdcPage || !pp->hdcCompose || !pp->hdcText || !pp->hbmPage || !pp->hbmCompose ||
        !pp->hbmText)
        return FALSE;
    pp->ahOld[0] = SelectObject(pp->hdcPage, pp->hbmPage);
    pp->ahOld[1] = SelectObject(pp->hdcCompose, pp->hbmCompose);
    pp->ahOld[2] = SelectObject(pp->hdcText, pp->hbmText);
    InitPageBackBuffer(pp);
    return TRUE;
}

// Each bitmap leaves its DC before it is deleted, since a selected one must not be deleted. The
// cleared handles make a later WMRedraw return at once.
void WMReleasePreview(PWMPREVIEW pp)
{
    HDC ahdc[3] = {pp->hdcPage, pp->hdcCompose, pp->hdcText};
    HBITMAP ahbm[3] = {pp->hbmPage, pp->hbmCompose, pp->hbmText};
    for (int i = 0; i < 3; i++) {
        if (ahdc[i] && pp->ahOld[i])
            SelectObject(ahdc[i], pp->ahOld[i]);
        if (ahbm[i])
            DeleteObject(ahbm[i]);
        if (ahdc[i])
            DeleteDC(ahdc[i]);
    }
    pp->hdcPage = pp->hdcCompose = pp->hdcText = NULL;
    pp->hbmPage = pp->hbmCompose = pp->hbmText = NULL;
    if (pp->hPal)
        DeleteObject(pp->hPal);
    pp->hPal = NULL;
    WMFreeDib(pp->pDib);
    WMFreeDib(pp->pDisplay);
    pp->pDib = pp->pDisplay = NULL;
}

// Measures the text twice with QueryFontHeight. The flat pass supplies the font height and the
// text's own width and height; the turned pass supplies just the enclosing box that
// WMReferenceLength works from, and its height is dropped. Call it before WMUpdateMarkBox or
// WMPlaceMark.
void GetBufferFontSizes(PWMPREVIEW pp)
{
    pp->lf.lfWidth = 0;
    pp->lf.lfQuality = 2;
    pp->lf.lfItalic = (BYTE)pp->bItalic;
    pp->lf.lfUnderline = (BYTE)pp->bUnderline;
    pp->lf.lfWeight = pp->bBold ? FW_BOLD : FW_NORMAL;
    // Font angles are tenths of a degree counted anticlockwise, while dRadian turns clockwise on
    // the screen, hence the sign: pi / 2 becomes -900.
    LONG lEsc = (LONG)(-pp->dRadian * 1800 / M_PI);
    HDC hdc = pp->hdcText ? pp->hdcText : GetDC(NULL);
    int iSide = pp->iTextSide > 0 ? pp->iTextSide : 2 * WM_RENDER_TARGET;
    double dW, dH;
    int tw, th;
    // Measured flat (escapement 1) for the text's own box, and at the angle
    // (escapement 0 when the angle is a multiple of 90 degrees).
    pp->lf.lfEscapement = 1;
    pp->iFontH = QueryFontHeight(hdc, &pp->lf, 0, iSide, &dW, &dH, &tw, &th, pp->szText);
    pp->iTextW = tw;
    pp->iTextH = th;
    pp->lf.lfEscapement = lEsc;
    QueryFontHeight(hdc, &pp->lf, 0, iSide, &dW, &dH, &tw, &th, pp->szText);
    pp->dTextBoxW = dW;
    pp->dTextBoxH = dH;
    pp->lf.lfEscapement = lEsc;
    pp->lf.lfOrientation = lEsc;
    if (hdc != pp->hdcText)
        ReleaseDC(NULL, hdc);
}

void WMUpdateMarkBox(PWMPREVIEW pp)
{
    int s = (int)pp->dSize;
    if (pp->dwBitmap) {
        LONG w = pp->pDib ? GetDibWidth(pp->pDib) : 0, h = pp->pDib ? GetDibHeight(pp->pDib) : 0;
        pp->szMark = MakeWMBmpRect(w, h, s, &pp->rcPrint);
        return;
    }
    double m = WMReferenceLength(pp);
    // Scale from the text surface to the preview: m 200, a surface of 400 and size 50 give 200 /
    // 400 * 50 / 100 = 0.25, so a text 300 wide gets a box of 77.
    double t = pp->iTextSide > 0 ? m / pp->iTextSide * s / 100 : 0;
    pp->dTextScale = t;
    if (pp->bCircle) {
        pp->szMark.cx = pp->szMark.cy = (LONG)(m * s / 100);
        return;
    }
    pp->szMark.cx = (LONG)(pp->iTextW * t + 2);
    pp->szMark.cy = (LONG)(pp->iTextH * t + 2);
}

// A stored rectangle takes precedence over grid position and offsets. The box is first set from
// the size; the rectangle then replaces it for pictures and, where a fit is found, for texts. A
// circle takes just the centre from it.
void WMPlaceMark(PWMPREVIEW pp, const RECT *prcStored)
{
    WMUpdateMarkBox(pp);
    if (prcStored != NULL && prcStored->left != prcStored->right &&
        prcStored->top != prcStored->bottom) {
        pp->ptCentre = InitializeWMrect(prcStored, &pp->rcPrint);
        // Stored coordinates are ten-thousandths of the printable area: a width of 2500 in 300
        // pixels gives 75.
        LONG lRectW = (prcStored->right - prcStored->left) * Width(pp->rcPrint) / 10000;
        LONG lRectH = (prcStored->bottom - prcStored->top) * Height(pp->rcPrint) / 10000;
        if (pp->dwBitmap) {
            pp->szMark.cx = lRectW;
            pp->szMark.cy = lRectH;
        } else if (!pp->bCircle) {
            FitTextIntoRect(pp, lRectW, lRectH);
        }
        return;
    }
    POINT g = pp->aptGrid[WMPositionToGrid(pp->iPosition)];
    pp->ptCentre.x = g.x + WMOffsetPixels(Width(pp->rcPrint), pp->iOffsetX);
    pp->ptCentre.y = g.y + WMOffsetPixels(Height(pp->rcPrint), pp->iOffsetY);
}

// Moves the centre inwards from its grid point by half the mark's extent. It acts just when both
// offsets are 0, and WMRedraw calls it each time, so in that case the centre set by WMPlaceMark is
// replaced.
void SnapToGrid(PWMPREVIEW pp)
{
    if (pp->iOffsetX != 0 || pp->iOffsetY != 0)
        return;
    double e, f;
    if (!pp->dwBitmap && pp->bCircle) {
        double W = Width(pp->rcPrint), H = Height(pp->rcPrint);
        e = f = sqrt(W * W + H * H) * pp->dSize / 100 / 2;
    } else {
        POINT apt[4];
        MarkPolygon(pp, apt);
        LONG l = apt[0].x, t = apt[0].y;
        for (const POINT &p : apt) {
            l = p.x < l ? p.x : l;
            t = p.y < t ? p.y : t;
        }
        e = pp->ptCentre.x - l;
        f = pp->ptCentre.y - t;
        if (!pp->dwBitmap && pp->bBox) {
            e += pp->dSize / 10 / 2;
            f += pp->dSize / 10 / 2;
        }
    }
    int g = WMPositionToGrid(pp->iPosition);
    // The signs follow the order of aptGrid: point 0 pushes right and down, point 2 leaves the
    // centre on the point. With e 40, f 15 and point 1 the centre lands 40 pixels left of the
    // point and 15 below it.
    static const int s_aSx[5] = {1, -1, 0, 1, -1}, s_aSy[5] = {1, 1, 0, -1, -1};
    pp->ptCentre.x = pp->aptGrid[g].x + (LONG)(e * s_aSx[g]);
    pp->ptCentre.y = pp->aptGrid[g].y + (LONG)(f * s_aSy[g]);
}

void TranslateRectangle(PWMPREVIEW pp, int iOldX, int iNewX, int iOldY, int iNewY)
{
    LONG W = Width(pp->rcPrint), H = Height(pp->rcPrint);
    // Each offset is converted by itself and the pixels are subtracted, so rounding does not add
    // up over a series of small moves.
    pp->ptCentre.x += WMOffsetPixels(W, iNewX) - WMOffsetPixels(W, iOldX);
    pp->ptCentre.y += WMOffsetPixels(H, iNewY) - WMOffsetPixels(H, iOldY);
    // A centre that crosses a printable edge is held at that edge.
    if (pp->ptCentre.x < pp->rcPrint.left)
        pp->ptCentre.x = pp->rcPrint.left;
    if (pp->ptCentre.x > pp->rcPrint.right)
        pp->ptCentre.x = pp->rcPrint.right;
    if (pp->ptCentre.y < pp->rcPrint.top)
        pp->ptCentre.y = pp->rcPrint.top;
    if (pp->ptCentre.y > pp->rcPrint.bottom)
        pp->ptCentre.y = pp->rcPrint.bottom;
}

RECT WMMarkPixels(PWMPREVIEW pp)
{
    RECT r;
    if (!pp->dwBitmap && pp->bCircle) {
        LONG W = Width(pp->rcPrint), H = Height(pp->rcPrint);
        // Size 50 in a 300 x 400 area gives a side of 150, which is 75 to each side of the centre.
        LONG side = (LONG)(pp->dSize / 100 * (W < H ? W : H));
        r = {pp->ptCentre.x - side / 2, pp->ptCentre.y - side / 2, pp->ptCentre.x + side / 2,
             pp->ptCentre.y + side / 2};
        return r;
    }
    POINT apt[4];
    MarkPolygon(pp, apt);
    r = {apt[0].x, apt[0].y, apt[0].x, apt[0].y};
    for (const POINT &p : apt) {
        r.left = p.x < r.left ? p.x : r.left;
        r.top = p.y < r.top ? p.y : r.top;
        r.right = p.x > r.right ? p.x : r.right;
        r.bottom = p.y > r.bottom ? p.y : r.bottom;
    }
    return r;
}

void WMRedraw(HWND hDlg, PWMPREVIEW pp)
{
    if (pp->hdcCompose == NULL)
        return;
    LONG cx = Width(pp->rcClient), cy = Height(pp->rcClient);
    // Copying the whole page also wipes the mark of the last redraw.
    BitBlt(pp->hdcCompose, 0, 0, cx, cy, pp->hdcPage, 0, 0, SRCCOPY);
    // The mark is drawn inside the printable area, its grey frame left whole.
    IntersectClipRect(pp->hdcCompose, pp->rcPrint.left + 1, pp->rcPrint.top + 1,
                      pp->rcPrint.right - 1, pp->rcPrint.bottom - 1);
    // Snapping comes before the drawing because picture, text, circle and frame are all placed
    // from ptCentre.
    SnapToGrid(pp);
    BYTE b, g, r;
    DensityControl(pp, &b, &g, &r);
    if (pp->dwBitmap) {
        if (pp->pDisplay != NULL && pp->szMark.cx > 0 && pp->szMark.cy > 0) {
            // A palette screen of 8 bits or less shows the picture in its
            // palette's colours.
            HPALETTE hOldPal = NULL;
            if (pp->iScreenBpp <= 8 && pp->bScreenPalette) {
                KeepPalette(pp, CreateBIPalette(pp->pDisplay));
                UsePalette(pp->hPal, &pp->hdcCompose, &hOldPal, 1);
            }
            SetStretchBltMode(pp->hdcCompose, COLORONCOLOR);
            StretchDIBits(pp->hdcCompose, pp->ptCentre.x - pp->szMark.cx / 2,
                          pp->ptCentre.y - pp->szMark.cy / 2, pp->szMark.cx, pp->szMark.cy, 0, 0,
                          GetDibWidth(pp->pDisplay), GetDibHeight(pp->pDisplay),
                          GetDibBitsAddr(pp->pDisplay), (const BITMAPINFO *)pp->pDisplay,
                          DIB_RGB_COLORS, SRCCOPY);
            RestorePalettes(&pp->hdcCompose, &hOldPal, 1);
        }
    } else if (pp->szText[0] != 0 && pp->iFontH > 0) {
        // On a screen of 8 bits or less the ink is a one-colour palette and
        // the colour is given relative to it.
        COLORREF crInk = RGB(r, g, b);
        HDC ahdcInk[2] = {pp->hdcText, pp->hdcCompose};
        HPALETTE ahOldPal[2] = {NULL, NULL};
        if (pp->iScreenBpp <= 8) {
            LOGPALETTE lp = {0x300, 1, {{r, g, b, 0}}};
            KeepPalette(pp, CreatePalette(&lp));
            UsePalette(pp->hPal, ahdcInk, ahOldPal, 2);
            crInk = PALETTERGB(r, g, b);
        }
        // The text surface holds the text at its centre; it is stretched into
        // a square of side m x s / 100 around the mark.
        RECT rcText = {0, 0, pp->iTextSide, pp->iTextSide};
        // White is neutral in the SRCAND copy below, so just the ink reaches the page; the fill
        // also clears the last text.
        FillRect(pp->hdcText, &rcText, (HBRUSH)GetStockObject(WHITE_BRUSH));
        LOGFONTW lf = pp->lf;
        lf.lfHeight = pp->iFontH;
        HFONT hFont = CreateFontIndirectW(&lf);
        HGDIOBJ hOld = hFont ? SelectObject(pp->hdcText, hFont) : NULL;
        SetTextAlign(pp->hdcText, TA_CENTER | TA_TOP);
        SetBkMode(pp->hdcText, TRANSPARENT);
        SetTextColor(pp->hdcText, crInk);
        WCHAR wsz[WM_TEXT_SIZE];
        int n = MultiByteToWideChar(CP_ACP, 0, pp->szText, -1, wsz, WM_TEXT_SIZE);
        // With TA_TOP the anchor is the top middle of the text, so it is moved half a text height
        // from the surface's centre along the turned axis. On a side of 520 with text height 60 it
        // is (260, 230) at angle 0 and (290, 260) at pi / 2.
        int rr = pp->iTextH / 2;
        int x = pp->iTextSide / 2 + (int)(rr * sin(pp->dRadian));
        int y = pp->iTextSide / 2 - (int)(rr * cos(pp->dRadian));
        if (hFont) {
            SelectObject(pp->hdcText, hOld);
            DeleteObject(hFont);
        }
        if (n > 1 && lf.lfEscapement == 0) {
            hFont = CreateFontIndirectW(&lf);
            hOld = hFont ? SelectObject(pp->hdcText, hFont) : NULL;
            TextOutW(pp->hdcText, x, y, wsz, n - 1);
            if (hFont) {
                SelectObject(pp->hdcText, hOld);
                DeleteObject(hFont);
            }
        } else if (n > 1) {
            // A bitmap can be selected into one DC at a time and WMTextOutTurned is given hbmText
            // itself, so hdcText lets go of it for the call.
            SelectObject(pp->hdcText, pp->ahOld[2]);
            WMTextOutTurned(pp->hdcText, pp->hbmText, pp->iTextSide, pp->iTextSide, x, y, &lf, wsz,
                            n - 1, crInk);
            SelectObject(pp->hdcText, pp->hbmText);
        }
        LONG side = (LONG)(pp->dTextScale * pp->iTextSide);
        if (side > 0) {
            // This mode keeps dark pixels when rows and columns are merged, so thin strokes
            // survive the shrinking.
            SetStretchBltMode(pp->hdcCompose, BLACKONWHITE);
            StretchBlt(pp->hdcCompose, pp->ptCentre.x - side / 2, pp->ptCentre.y - side / 2, side,
                       side, pp->hdcText, 0, 0, pp->iTextSide, pp->iTextSide, SRCAND);
        }
        int iPen = pp->szMark.cy / 10 > 0 ? (int)(pp->szMark.cy / 10) : 1;
        HPEN hPen = CreatePen(PS_SOLID, iPen, crInk);
        HGDIOBJ hOldPen = SelectObject(pp->hdcCompose, hPen);
        if (pp->bCircle) {
            // A hollow brush, because the text is already drawn and a filled ellipse would cover
            // it.
            HGDIOBJ hOldBr = SelectObject(pp->hdcCompose, GetStockObject(NULL_BRUSH));
            RECT rc = WMMarkPixels(pp);
            Ellipse(pp->hdcCompose, rc.left, rc.top, rc.right, rc.bottom);
            SelectObject(pp->hdcCompose, hOldBr);
        }
        if (pp->bBox) {
            POINT apt[4];
            MarkPolygon(pp, apt);
            // Starting at the last corner lets four lines close the frame: 3 to 0, 1, 2 and back
            // to 3.
            MoveToEx(pp->hdcCompose, apt[3].x, apt[3].y, NULL);
            for (const POINT &p : apt)
                LineTo(pp->hdcCompose, p.x, p.y);
        }
        SelectObject(pp->hdcCompose, hOldPen);
        DeleteObject(hPen);
        RestorePalettes(ahdcInk, ahOldPal, 2);
    }
    // Left in place, the clip would keep the next redraw's page copy from reaching the area
    // outside it.
    SelectClipRgn(pp->hdcCompose, NULL);
    InvalidateRect(GetDlgItem(hDlg, IDC_WM_PREVIEW), NULL, FALSE);
}
