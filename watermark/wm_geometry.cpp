// The geometry of the watermark preview: the page and its printable area in
// control pixels, the 10000 x 10000 page space of a stored mark, the
// placement grid, and the sizes of bitmap marks. Integer steps keep the
// order in which they are taken, since the results are compared exactly.
#include <cmath>
#include <cstdlib>

#include "wm.h"

// Maps between control pixels, paper units and the 10000-part page space with plain arithmetic and
// no shared state. The page rectangle is fitted into the control first, the printable rectangle is
// cut from it, and the grid, offsets and mark sizes are measured against that. Ratios are held in
// integer thousandths or hundredths and truncate at each division, so regrouping an expression can
// shift a result by a pixel. Empty or negative dimensions mostly lead to an early return with a
// neutral result.
RECT CalculatePageRectangle(const RECT *prcClient, LONG lPaperW, LONG lPaperH)
{
    RECT rc = *prcClient;
    LONG cw = prcClient->right - prcClient->left, ch = prcClient->bottom - prcClient->top;
    if (lPaperW <= 0 || lPaperH <= 0 || cw <= 8 || ch <= 8)
        return rc;
    LONG c = 1000 * lPaperH / lPaperW;
    LONG a = 1000 * ch / cw;
    LONG w, h;
    if (c < a) {
        w = cw - 8;
        h = c * w / 1000;
    } else {
        h = ch - 8;
        w = c ? 1000 * h / c : cw - 8;
    }
    rc.left = prcClient->left + (cw - w) / 2;
    rc.top = prcClient->top + (ch - h) / 2;
    rc.right = rc.left + w;
    rc.bottom = rc.top + h;
    return rc;
}

RECT CalculatePageMarginRectangle(const RECT *prcPage, const WMPAPER *pp)
{
    RECT rc = *prcPage;
    if (pp->lWidth <= 0 || pp->lHeight <= 0)
        return rc;
    LONG pw = prcPage->right - prcPage->left, ph = prcPage->bottom - prcPage->top;
    // Margins run left, top, right, bottom and share the paper's unit. A margin of 100 on a width
    // of 2100 is 476 parts of 10000; on a 200 pixel page that is 95200 / 10000 = 9 pixels.
    rc.left = pp->lMargin[0] * 10000 / pp->lWidth * pw / 10000 + prcPage->left;
    rc.top = pp->lMargin[1] * 10000 / pp->lHeight * ph / 10000 + prcPage->top;
    rc.right = prcPage->right - pp->lMargin[2] * 10000 / pp->lWidth * pw / 10000;
    rc.bottom = prcPage->bottom - pp->lMargin[3] * 10000 / pp->lHeight * ph / 10000;
    return rc;
}

void CreateGrid(const RECT *prcPrint, POINT aptGrid[5])
{
    LONG W = prcPrint->right - prcPrint->left, H = prcPrint->bottom - prcPrint->top;
    // The cells whose row x 3 + column is even: the corners and the centre.
    static const int s_aCell[5][2] = {{0, 0}, {0, 2}, {1, 1}, {2, 0}, {2, 2}}; // row, column
    for (int k = 0; k < 5; k++) {
        // Multiplying before halving keeps the far edge exact: with a width of 201 the columns
        // fall at 0, 100 and 201.
        aptGrid[k].x = prcPrint->left + s_aCell[k][1] * W / 2;
        aptGrid[k].y = prcPrint->top + s_aCell[k][0] * H / 2;
    }
}

// Position 0 is the centre, grid index 2; 1 and 2 are the top corners, 3 and 4 the bottom ones.
// Unknown positions also land in the centre.
int WMPositionToGrid(int iPosition)
{
    if (iPosition == 1 || iPosition == 2)
        return iPosition - 1;
    if (iPosition == 3 || iPosition == 4)
        return iPosition;
    return 2;
}

// Undoes WMPositionToGrid for the grid indices 0 to 4.
int WMGridToPosition(int iGrid)
{
    if (iGrid <= 1)
        return iGrid + 1;
    return iGrid == 2 ? 0 : iGrid;
}

RECT BoundingWMRect(const RECT *prcMarkPx, const RECT *prcPrint)
{
    RECT rc = {0, 0, 0, 0};
    LONG W = prcPrint->right - prcPrint->left, H = prcPrint->bottom - prcPrint->top;
    if (W <= 0 || H <= 0)
        return rc;
    // A left edge 50 pixels into a 200 pixel area gives 2500. Nothing is clamped, so a mark
    // reaching over the edge yields values below 0 or above 10000.
    rc.left = (prcMarkPx->left - prcPrint->left) * 10000 / W;
    rc.top = (prcMarkPx->top - prcPrint->top) * 10000 / H;
    rc.right = (prcMarkPx->right - prcPrint->left) * 10000 / W;
    rc.bottom = (prcMarkPx->bottom - prcPrint->top) * 10000 / H;
    return rc;
}

POINT InitializeWMrect(const RECT *prcStored, const RECT *prcPrint)
{
    LONG W = prcPrint->right - prcPrint->left, H = prcPrint->bottom - prcPrint->top;
    LONG L = prcStored->left, T = prcStored->top, R = prcStored->right, B = prcStored->bottom;
    LONG rx = (W * L) % 100 > 50 ? 1 : 0;
    LONG ry = (H * T) % 100 > 50 ? 1 : 0;
    POINT pt;
    // The result is the mark's centre, not its corner: 0.00005 is half of 1/10000, so the first
    // term is half the mark's width in pixels.
    pt.x = (LONG)((R - L) * W * 0.00005 + (prcPrint->left + W * L / 10000 + rx));
    pt.y = (LONG)((B - T) * H * 0.00005 + (prcPrint->top + H * T / 10000 + ry));
    return pt;
}

RECT GenerateDefaultBoundingRect(LONG lPicW, LONG lPicH, const WMPAPER *pp)
{
    RECT rc = {0, 0, 0, 0};
    LONG lWm = pp->lWidth - pp->lMargin[0] - pp->lMargin[2];
    LONG lHm = pp->lHeight - pp->lMargin[1] - pp->lMargin[3];
    if (lPicW <= 0 || lWm <= 0 || lHm <= 0)
        return rc;
    double h = (double)lHm / lWm;
    double g = fabs((double)lPicH) / lPicW;
    double X, Y; // height and width in page units
    // The side that fills the area first gets 5000, half the page. A square picture on a 2000 x
    // 3000 area has g = 1 and h = 1.5, so it becomes 5000 wide and 3333 high, which is 1000 x 1000
    // in paper units.
    if (g > h) {
        X = 5000;
        Y = 5000 * h / g;
    } else {
        Y = 5000;
        X = 5000 * g / h;
    }
    rc.left = (LONG)(5000 - Y * 0.5);
    rc.top = (LONG)(5000 - X * 0.5);
    rc.right = (LONG)(rc.left + Y);
    rc.bottom = (LONG)(rc.top + X);
    return rc;
}

SIZE MakeWMBmpRect(LONG lPicW, LONG lPicH, int iSize, const RECT *prcPrint)
{
    SIZE sz = {0, 0};
    LONG W = prcPrint->right - prcPrint->left, H = prcPrint->bottom - prcPrint->top;
    if (lPicH < 0)
        lPicH = -lPicH;
    if (lPicW <= 0 || lPicH <= 0 || W <= 0 || H <= 0)
        return sz;
    LONG k = lPicH * 100 / lPicW;
    // k is the height in percent of the width and a divisor below; a very flat picture would make
    // it 0.
    if (k < 1)
        k = 1;
    // The side that is tighter against the area takes iSize percent and the other follows. A 200 x
    // 100 picture at 50 percent in 400 x 400 gives k = 50, width 200 and height 100.
    if (lPicW * 100 / W < lPicH * 100 / H) {
        sz.cy = (LONG)((double)H * iSize / 100);
        sz.cx = sz.cy * 100 / k;
    } else {
        sz.cx = (LONG)((double)W * iSize / 100);
        sz.cy = k * sz.cx / 100;
    }
    return sz;
}

double InitializeWMSizeBitmap(const RECT *prcStored)
{
    LONG w = prcStored->right - prcStored->left, h = prcStored->bottom - prcStored->top;
    // One percent is 100 page units, so a longer side of 5000 gives 50.
    return (w > h ? w : h) / 100.0;
}

int TranslateWMSize(const RECT *prcStored, const RECT *prcPrint, int iSize)
{
    LONG W = prcPrint->right - prcPrint->left, H = prcPrint->bottom - prcPrint->top;
    LONG L = prcStored->left, T = prcStored->top, R = prcStored->right, B = prcStored->bottom;
    if (W <= 0 || H <= 0 || (L == R) || (T == B))
        return iSize;
    LONG Wp = (LONG)((R - L) * W * 0.0001), Hp = (LONG)((B - T) * H * 0.0001);
    // A mark that shrinks to zero pixels on one side is treated as square, which avoids the
    // division by zero.
    double k = (Wp == 0 || Hp == 0) ? 1.0 : (double)Hp / Wp;
    // When the area is relatively taller than the mark, the width is the limiting side and
    // supplies the percentage; otherwise the height does.
    return (double)H / W > k ? (int)((R - L) / 100) : (int)((B - T) / 100);
}

LONG WMOffsetPixels(LONG lSpan, int iOffset)
{
    LONG lProduct = lSpan * iOffset;
    LONG q = lProduct / 100, r = lProduct % 100;
    // Rounds away from zero only when a whole pixel is already there: 333 at 5 percent is 16
    // remainder 65, so 17, while 60 at 1 percent stays 0.
    if (q != 0 && labs(r) > 50)
        q += q > 0 ? 1 : -1;
    return q;
}

double ConvertInkmax2Pagemax(double dBoxW, double dBoxH, double dRadian)
{
    double phi = fabs(atan2(dBoxH, dBoxW));
    double c = cos(phi);
    // Each candidate is the width at which one diagonal of the turned box, at dRadian plus or
    // minus phi, meets an edge; cos(phi) turns diagonal length into width. The smallest one fits.
    // A 100 x 100 box turned by 45 degrees gives about 70.7, and the near-zero divisors there only
    // produce huge values that lose.
    double a[4] = {fabs(c * dBoxH / sin(dRadian - phi)), fabs(c * dBoxH / sin(dRadian + phi)),
                   fabs(c * dBoxW / cos(dRadian - phi)), fabs(c * dBoxW / cos(dRadian + phi))};
    double m = a[0];
    for (double v : a)
        if (v < m)
            m = v;
    return m;
}

SIZE WMFitTextBox(double cx, double cy, double dRadian, LONG lRectW, LONG lRectH)
{
    SIZE sz = {0, 0};
    if (!(cx > 0) || !(cy > 0) || lRectW <= 0 || lRectH <= 0)
        return sz;
    double c = fabs(cos(dRadian)), s = fabs(sin(dRadian));
    // The turned box's bounding extents at scale 1.
    double w = cx * c + cy * s, h = cx * s + cy * c;
    // The tighter direction sets the scale, and the size returned is that of the unturned box. 100
    // x 20 turned by 45 degrees spans about 84.9 each way; in 200 x 200 the scale is 2.357 and the
    // result 235 x 47.
    double k = lRectW / w < lRectH / h ? lRectW / w : lRectH / h;
    sz.cx = (LONG)(cx * k);
    sz.cy = (LONG)(cy * k);
    return sz;
}

double WMSizeAfterTurn(double dSize, double dOldRef, double dNewRef)
{
    if (!(dOldRef > 0) || !(dNewRef > 0))
        return dSize;
    // Keeps size times reference constant, so the mark looks equally large after turning: 50 at
    // 200 becomes 62.5 at 160. The result is held within 1 to 100.
    double d = dSize * dOldRef / dNewRef;
    return d < 1 ? 1 : (d > 100 ? 100 : d);
}

void WMOffsetRange(int iPosition, int *piMinX, int *piMaxX, int *piMinY, int *piMaxY)
{
    *piMinX = *piMinY = -50;
    *piMaxX = *piMaxY = 50;
    // A mark in a corner may only move inwards: position 1, top left, allows 0 to 50 both ways,
    // and position 4 allows -50 to 0. The centre keeps the full range.
    switch (iPosition) {
    case 1: *piMinX = 0, *piMinY = 0; break;
    case 2: *piMaxX = 0, *piMinY = 0; break;
    case 3: *piMinX = 0, *piMaxY = 0; break;
    case 4: *piMaxX = 0, *piMaxY = 0; break;
    default: break;
    }
}
