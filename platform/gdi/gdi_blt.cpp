// Bit-block transfers: PatBlt, BitBlt, StretchBlt and StretchDIBits with the
// ternary raster operations, and the monochrome conversions Windows applies
// (a 1-bit source draws 0 bits in the text colour and 1 bits in the
// background colour; a colour source makes a 1-bit picture white where it
// has the source DC's background colour).
#include <algorithm>
#include <cstring>

#include "gdi/gdi_objects.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace zvgdi {

std::shared_ptr<Bitmap> BitmapFromInfo(const BITMAPINFO *bmi, size_t size, bool dib,
                                       const BYTE **pBits);

uint32_t Rop3(BYTE code, uint32_t p, uint32_t s, uint32_t d)
{
    uint32_t r = 0;
    for (int i = 0; i < 8; i++)
        if (code & (1 << i))
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r & 0xFFFFFF;
}

bool RopUsesSource(DWORD rop)
{
    BYTE c = (BYTE)(rop >> 16);
    return ((c >> 2) ^ c) & 0x33;
}

bool RopUsesPattern(DWORD rop)
{
    BYTE c = (BYTE)(rop >> 16);
    return ((c >> 4) ^ c) & 0x0F;
}

// The brush's colour at a canvas pixel.
uint32_t BrushPixel(const Brush *b, int x, int y)
{
    if (b == nullptr)
        return 0xFFFFFF;
    if (b->style == BS_PATTERN && b->pattern && b->pattern->width > 0) {
        const Bitmap &p = *b->pattern;
        int px = ((x % p.width) + p.width) % p.width, py = ((y % p.height) + p.height) % p.height;
        return p.Get(px, py);
    }
    return ToRgb(b->color);
}

namespace {

// The source step (0..n-1) that target step j of nd falls on, counted from
// the far end when the picture is mirrored.
int sourceStep(int j, int n, int nd, bool flip)
{
    int k = (int)((int64_t)j * n / nd);
    return flip ? n - 1 - k : k;
}

bool stretch(Dc &dst, int xd, int yd, int wd, int hd, Dc *src, int xs, int ys, int ws, int hs,
             DWORD rop)
{
    bool useSrc = RopUsesSource(rop);
    if (useSrc && src == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    bool flipX = false, flipY = false;
    // A mirrored extent counts back from its start pixel; each one turns the copy over.
    auto unmirror = [](int &start, int &extent, bool &flip) {
        if (extent < 0) {
            start += extent + 1;
            extent = -extent;
            flip = !flip;
        }
    };
    unmirror(xd, wd, flipX);
    unmirror(yd, hd, flipY);
    unmirror(xs, ws, flipX);
    unmirror(ys, hs, flipY);
    if (wd == 0 || hd == 0 || (useSrc && (ws == 0 || hs == 0)))
        return true;

    // A source that is the destination is copied first.
    std::vector<uint32_t> srcCopy;
    int sw = 0, sh = 0;
    bool srcMono = false;
    COLORREF srcBk = 0;
    if (useSrc) {
        CanvasLock sl(*src);
        Canvas &sc = sl.Get();
        if (sc.data == nullptr)
            return false;
        sw = sc.width;
        sh = sc.height;
        // A one-bit DIB keeps its colour table on a colour destination.
        srcMono = src->memory && src->bitmap && src->bitmap->bpp == 1 &&
                  (!src->bitmap->dib || (dst.memory && dst.bitmap && dst.bitmap->bpp == 1));
        srcBk = src->bk;
        srcCopy.resize((size_t)sw * sh);
        for (int y = 0; y < sh; y++)
            std::memcpy(&srcCopy[(size_t)y * sw], sc.data + (size_t)y * sc.stride, (size_t)sw * 4);
        xs += src->origin.x;
        ys += src->origin.y;
    }
    CanvasLock dl(dst);
    Canvas &dc = dl.Get();
    if (dc.data == nullptr)
        return false;
    bool dstMono = dst.memory && dst.bitmap && dst.bitmap->bpp == 1;
    auto brush = As<Brush>(dst.brush);
    if (brush && brush->style == BS_NULL)
        brush = nullptr;
    RECT clip = ClipOf(dst, dc);
    BYTE code = (BYTE)(rop >> 16);
    xd += dst.origin.x;
    yd += dst.origin.y;
    for (int j = 0; j < hd; j++) {
        int y = yd + j;
        if (y < clip.top || y >= clip.bottom)
            continue;
        int sy = 0;
        if (useSrc)
            sy = ys + sourceStep(j, hs, hd, flipY);
        for (int i = 0; i < wd; i++) {
            int x = xd + i;
            if (x < clip.left || x >= clip.right)
                continue;
            uint32_t s = 0;
            if (useSrc) {
                int sx = xs + sourceStep(i, ws, wd, flipX);
                if (sx < 0 || sy < 0 || sx >= sw || sy >= sh)
                    continue; // outside the source: left alone
                s = srcCopy[(size_t)sy * sw + sx] & 0xFFFFFF;
                if (srcMono && !dstMono)
                    s = s ? ToRgb(dst.bk) : ToRgb(dst.text);
                else if (!srcMono && dstMono)
                    s = s == ToRgb(srcBk) ? 0xFFFFFF : 0;
            }
            uint32_t p = brush ? BrushPixel(brush.get(), x, y) : 0;
            uint32_t &d = dc.data[(size_t)y * dc.stride + x];
            d = Rop3(code, p, s, d & 0xFFFFFF);
        }
    }
    return true;
}

} // namespace

bool Stretch(Dc &dst, int xd, int yd, int wd, int hd, Dc *src, int xs, int ys, int ws, int hs,
             DWORD rop)
{
    return stretch(dst, xd, yd, wd, hd, src, xs, ys, ws, hs, rop);
}

} // namespace zvgdi

using namespace zvgdi;

ZVAPI BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        auto dc = As<Dc>(hdc);
        if (dc == nullptr || RopUsesSource(rop)) {
            SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
            return FALSE;
        }
        return stretch(*dc, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
    });
}

ZVAPI BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1,
                         DWORD rop) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        return StretchBlt(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
    });
}

ZVAPI BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc,
                             int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        auto dst = As<Dc>(hdcDest);
        auto src = As<Dc>(hdcSrc);
        if (dst == nullptr || (RopUsesSource(rop) && src == nullptr)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        return stretch(*dst, xDest, yDest, wDest, hDest, src.get(), xSrc, ySrc, wSrc, hSrc, rop);
    });
}

// Draws packed bits; the source rectangle counts rows from the bottom of a
// bottom-up DIB, as on Windows. Returns the scan lines drawn, 0 on failure.
ZVAPI int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight,
                               int xSrc, int ySrc, int SrcWidth, int SrcHeight, const void *lpBits,
                               const BITMAPINFO *lpbmi, UINT iUsage, DWORD rop) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        auto dst = As<Dc>(hdc);
        auto b =
            iUsage == DIB_RGB_COLORS ? BitmapFromInfo(lpbmi, SIZE_MAX, true, nullptr) : nullptr;
        if (dst == nullptr || b == nullptr || lpBits == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::memcpy(b->bits, lpBits, b->store.size());
        Dc src;
        src.memory = true;
        src.bitmap = b;
        int top = b->bottomUp ? b->height - ySrc - SrcHeight : ySrc;
        if (!stretch(*dst, xDest, yDest, DestWidth, DestHeight, &src, xSrc, top, SrcWidth,
                     SrcHeight, rop))
            return 0;
        return SrcHeight < 0 ? -SrcHeight : SrcHeight;
    });
}
