// Bitmaps: device-dependent ones of 1 to 32 bits, DIB sections whose bits the
// caller sees, bits in and out, and bitmaps loaded from a module's resources.
#include <cstring>

#include "gdi/gdi_objects.h"
#include "gdi/gdi_palette.h"
#include "win/resources.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace zvgdi {
namespace {

constexpr int kMaxSide = 16384;

bool validBpp(int bpp)
{
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

std::vector<RGBQUAD> defaultColors(int bpp)
{
    std::vector<RGBQUAD> c;
    if (bpp == 1)
        c = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    else if (bpp == 4 || bpp == 8) {
        // The 16 colours of the classic palette; 8-bit tables add a grey ramp.
        const BYTE v[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                               {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                               {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                               {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (auto &e : v)
            c.push_back(RGBQUAD{e[2], e[1], e[0], 0});
        for (int i = 16; bpp == 8 && i < 256; i++)
            c.push_back(RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0});
    }
    return c;
}

} // namespace

std::shared_ptr<Bitmap> MakeBitmap(int width, int height, int bpp, bool dib, bool bottomUp)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || !validBpp(bpp))
        return nullptr;
    auto b = std::make_shared<Bitmap>();
    b->width = width;
    b->height = height;
    b->bpp = bpp;
    b->dib = dib;
    b->bottomUp = bottomUp;
    // Device bitmaps have rows of whole 16-bit words, DIBs of 32-bit ones.
    int align = dib ? 32 : 16;
    b->stride = ((width * bpp + align - 1) / align) * (align / 8);
    b->store.assign((size_t)b->stride * (size_t)height, 0);
    b->bits = b->store.data();
    b->colors = defaultColors(bpp);
    return b;
}

// Reads a BITMAPINFO (header and colour table) that may be followed by bits;
// size is what the caller can vouch for (SIZE_MAX when unknown).
std::shared_ptr<Bitmap> BitmapFromInfo(const BITMAPINFO *bmi, size_t size, bool dib,
                                       const BYTE **pBits)
{
    if (bmi == nullptr || size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    const BITMAPINFOHEADER &h = bmi->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biPlanes != 1 ||
        (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS))
        return nullptr;
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    auto b = MakeBitmap(h.biWidth, height, h.biBitCount, true, h.biHeight > 0);
    if (b == nullptr)
        return nullptr;
    b->dib = dib;
    size_t ncolors = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount)) : 0;
    if (ncolors > 256)
        return nullptr;
    size_t masks = h.biCompression == BI_BITFIELDS ? 12 : 0;
    size_t tableAt = h.biSize + masks;
    if (tableAt + ncolors * 4 > size)
        return nullptr;
    const BYTE *base = reinterpret_cast<const BYTE *>(bmi);
    if (ncolors) {
        b->colors.assign(ncolors, RGBQUAD{});
        std::memcpy(b->colors.data(), base + tableAt, ncolors * 4);
    }
    if (pBits)
        *pBits = base + tableAt + ncolors * 4;
    return b;
}

} // namespace zvgdi

using namespace zvgdi;

ZVAPI HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount,
                                  const void *lpBits) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HBITMAP {
        auto b = MakeBitmap(nWidth, nHeight, (int)(nPlanes * nBitCount), false, false);
        if (b == nullptr || nPlanes != 1) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        if (lpBits)
            std::memcpy(b->bits, lpBits, b->store.size());
        return (HBITMAP)NewObject(b);
    });
}

ZVAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HBITMAP {
        // A memory DC's bitmap sets the depth, else the screen's; bitmaps of
        // a palette screen index its system palette.
        int bpp = ScreenBpp();
        bool system = PaletteScreen();
        if (auto dc = As<Dc>(hdc); dc && dc->memory && dc->bitmap) {
            bpp = dc->bitmap->bpp;
            system = dc->bitmap->systemPalette;
        } else if (dc == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return NULL;
        }
        auto b = MakeBitmap(cx, cy, bpp, false, false);
        if (b == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        if (system && bpp == 8)
            FollowSystemPalette(b);
        return (HBITMAP)NewObject(b);
    });
}

ZVAPI HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO *pbmi, UINT usage, void **ppvBits,
                                      HANDLE hSection, DWORD) noexcept
{
    // The bits pointer is cleared first, so a failure of any kind leaves it NULL.
    if (ppvBits)
        *ppvBits = NULL;
    return zvplat::Entry(__func__, NULL, [&]() -> HBITMAP {
        auto b = usage == DIB_RGB_COLORS && hSection == NULL
                     ? BitmapFromInfo(pbmi, SIZE_MAX, true, nullptr)
                     : nullptr;
        if (b == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        if (ppvBits)
            *ppvBits = b->bits;
        return (HBITMAP)NewObject(b);
    });
}

// Scan lines start.. (counted from the bottom of the picture) copied between
// two bitmaps of one width, as many as both hold; the count copied.
static int copyScanLines(Bitmap &dst, const Bitmap &src, UINT start, UINT cLines)
{
    int done = 0;
    for (UINT line = start; line < start + cLines; line++, done++) {
        int y = dst.height - 1 - (int)line;
        int sy = src.height - 1 - (int)line;
        if (y < 0 || sy < 0)
            break;
        for (int x = 0; x < dst.width; x++)
            dst.Set(x, y, src.Get(x, sy));
    }
    return done;
}

ZVAPI int WINAPI SetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, const void *lpBits,
                           const BITMAPINFO *lpbmi, UINT ColorUse) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        auto dst = As<Bitmap>(hbm);
        auto src =
            ColorUse == DIB_RGB_COLORS ? BitmapFromInfo(lpbmi, SIZE_MAX, false, nullptr) : nullptr;
        if (dst == nullptr || src == nullptr || lpBits == NULL || src->width != dst->width) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::memcpy(src->bits, lpBits, src->store.size());
        // Scan lines count from the bottom of the picture.
        return copyScanLines(*dst, *src, start, cLines);
    });
}

ZVAPI HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *pbmih, DWORD flInit,
                                    const void *pjBits, const BITMAPINFO *pbmi,
                                    UINT iUsage) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HBITMAP {
        if (pbmih == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        int h = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
        auto b = MakeBitmap(pbmih->biWidth, h, pbmih->biBitCount == 1 ? 1 : 32, false, false);
        if (b == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        HBITMAP hbm = (HBITMAP)NewObject(b);
        if ((flInit & CBM_INIT) && pjBits && pbmi)
            SetDIBits(hdc, hbm, 0, (UINT)h, pjBits, pbmi, iUsage);
        return hbm;
    });
}

// With lpvBits NULL, fills in the header; otherwise copies lines in the
// header's format, bottom line first unless the height is negative.
ZVAPI int WINAPI GetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits,
                           LPBITMAPINFO lpbmi, UINT usage) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        auto src = As<Bitmap>(hbm);
        if (src == nullptr || lpbmi == NULL || usage != DIB_RGB_COLORS) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        BITMAPINFOHEADER &h = lpbmi->bmiHeader;
        if (lpvBits == NULL && h.biSize >= sizeof h &&
            (h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8)) {
            // A bit count asked for: its size and colour table.
            h.biSizeImage = (DWORD)(((src->width * h.biBitCount + 31) / 32) * 4 * src->height);
            // As many entries as the header holds.
            size_t n = (size_t)1 << h.biBitCount;
            if (h.biClrUsed != 0 && h.biClrUsed < n)
                n = h.biClrUsed;
            auto colors = DeliveredColors(*src, h.biBitCount);
            colors.resize(n, RGBQUAD{0, 0, 0, 0});
            for (size_t i = 0; i < n; i++)
                lpbmi->bmiColors[i] = colors[i];
            return src->height;
        }
        if (lpvBits == NULL) {
            h.biWidth = src->width;
            h.biHeight = src->height;
            h.biPlanes = 1;
            h.biBitCount = (WORD)src->bpp;
            h.biCompression = BI_RGB;
            h.biSizeImage = (DWORD)(((src->width * src->bpp + 31) / 32) * 4 * src->height);
            return src->height;
        }
        auto dst = BitmapFromInfo(lpbmi, SIZE_MAX, false, nullptr);
        if (dst == nullptr || dst->width != src->width) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (dst->bpp <= 8) {
            // The system's table, as many entries as the header holds.
            size_t n = dst->colors.size();
            dst->colors = DeliveredColors(*src, dst->bpp);
            dst->colors.resize(n, RGBQUAD{0, 0, 0, 0});
        }
        int done = copyScanLines(*dst, *src, start, cLines);
        std::memcpy(lpvBits, dst->bits, dst->store.size());
        for (size_t i = 0; i < dst->colors.size(); i++)
            lpbmi->bmiColors[i] = dst->colors[i];
        return done;
    });
}

// An RT_BITMAP resource is a packed DIB: header, colour table, bits.
ZVAPI HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HBITMAP {
        HRSRC res = FindResourceW(hInstance, lpBitmapName, (LPCWSTR)RT_BITMAP);
        if (res == NULL)
            return NULL;
        DWORD size = SizeofResource(hInstance, res);
        auto *p = (const BITMAPINFO *)LockResource(LoadResource(hInstance, res));
        const BYTE *bits = nullptr;
        auto src = BitmapFromInfo(p, size, false, &bits);
        if (src == nullptr || bits + src->store.size() > (const BYTE *)p + size) {
            SetLastError(ERROR_INVALID_DATA);
            return NULL;
        }
        std::memcpy(src->bits, bits, src->store.size());
        // Kept as a device bitmap of its own depth, rows top-down.
        auto b = MakeBitmap(src->width, src->height, src->bpp, false, false);
        b->colors = src->colors;
        for (int y = 0; y < b->height; y++)
            for (int x = 0; x < b->width; x++)
                b->Set(x, y, src->Get(x, y));
        return (HBITMAP)NewObject(b);
    });
}

ZVAPI HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HBITMAP {
        if (IS_INTRESOURCE(lpBitmapName))
            return LoadBitmapW(hInstance, (LPCWSTR)lpBitmapName);
        return LoadBitmapW(hInstance, zvplat::WideArg(lpBitmapName));
    });
}
