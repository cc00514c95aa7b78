// Palettes: the machine's screen depth and the device capabilities that
// follow it, logical palettes and their errors, and realisation into the
// system palette of a screen of 8 bits, which the screen's bitmaps and the
// DIBs fetched from them show.
#include <cstring>
#include <vector>

#include "platform_fixture.h"
#include "win/gdi.h"
#include "zvplat/machine.h"

namespace {

class PaletteTest : public ZvPlatformTest
{};

HPALETTE MakePalette(std::vector<PALETTEENTRY> entries)
{
    std::vector<BYTE> buf(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto *lp = (LOGPALETTE *)buf.data();
    lp->palVersion = 0x300;
    lp->palNumEntries = (WORD)entries.size();
    std::memcpy(lp->palPalEntry, entries.data(), entries.size() * sizeof(PALETTEENTRY));
    return CreatePalette(lp);
}

// An 8-bit DIB of a bitmap: its table and its rows.
struct Dib8
{
    BITMAPINFOHEADER h;
    RGBQUAD c[256];
    COLORREF Color(int i) const { return RGB(c[i].rgbRed, c[i].rgbGreen, c[i].rgbBlue); }
};

Dib8 Fetch(HDC dc, HBITMAP bm, int w, BYTE *rows)
{
    Dib8 d{};
    d.h.biSize = sizeof d.h;
    d.h.biWidth = w;
    d.h.biHeight = 1;
    d.h.biPlanes = 1;
    d.h.biBitCount = 8;
    EXPECT_EQ(GetDIBits(dc, bm, 0, 1, rows, (BITMAPINFO *)&d, DIB_RGB_COLORS), 1);
    return d;
}

TEST_F(PaletteTest, ScreenDepthSetsTheDeviceCaps)
{
    EXPECT_EQ(zvplat::ScreenBitsPerPixel(), 32) << "a new machine";
    struct Case
    {
        int bpp, numColors;
    } cases[] = {{1, 2}, {4, 16}, {8, 20}, {16, -1}, {24, -1}, {32, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bpp);
        ASSERT_TRUE(zvplat::SetScreenBitsPerPixel(c.bpp));
        HDC screen = GetDC(NULL);
        EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), c.bpp);
        EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), c.numColors);
        bool palette = c.bpp == 8;
        EXPECT_EQ((GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0, palette);
        EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), palette ? 256 : 0);
        HBITMAP bm = CreateCompatibleBitmap(screen, 3, 2);
        BITMAP info{};
        ASSERT_EQ(GetObjectW(bm, sizeof info, &info), (int)sizeof info);
        EXPECT_EQ(info.bmBitsPixel, c.bpp);
        // White and black survive every depth.
        HDC mem = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(mem, bm);
        SetPixel(mem, 0, 0, RGB(255, 255, 255));
        SetPixel(mem, 1, 0, RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 255, 255));
        EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0, 0, 0));
        SelectObject(mem, old);
        DeleteObject(bm);
        DeleteDC(mem);
        ReleaseDC(NULL, screen);
    }
    for (int bad : {0, 2, 3, 7, 12, 64, -8})
        EXPECT_FALSE(zvplat::SetScreenBitsPerPixel(bad)) << bad;
    EXPECT_EQ(zvplat::ScreenBitsPerPixel(), 32);
}

TEST_F(PaletteTest, LogicalPalettesAndTheirErrors)
{
    HPALETTE p = MakePalette({{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, PC_NOCOLLAPSE}});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetObjectType(p), (DWORD)OBJ_PAL);
    EXPECT_EQ(GetPaletteEntries(p, 0, 0, NULL), 3u);
    PALETTEENTRY e[5] = {};
    EXPECT_EQ(GetPaletteEntries(p, 1, 5, e), 2u);
    EXPECT_EQ(e[0].peRed, 4);
    EXPECT_EQ(e[1].peBlue, 9);
    EXPECT_EQ(e[1].peFlags, PC_NOCOLLAPSE);
    EXPECT_EQ(GetPaletteEntries(p, 3, 1, e), 0u);

    // Version, count and pointer are checked.
    LOGPALETTE lp = {0x300, 0, {{0, 0, 0, 0}}};
    SetLastError(0);
    EXPECT_EQ(CreatePalette(&lp), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    lp = {0x200, 1, {{0, 0, 0, 0}}};
    EXPECT_EQ(CreatePalette(&lp), nullptr);
    EXPECT_EQ(CreatePalette(NULL), nullptr);

    // The stock palette holds the 20 fixed colours and outlives DeleteObject.
    HPALETTE def = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(GetPaletteEntries(def, 0, 0, NULL), 20u);
    PALETTEENTRY d[20] = {};
    GetPaletteEntries(def, 0, 20, d);
    EXPECT_EQ(d[0].peRed + d[0].peGreen + d[0].peBlue, 0);
    EXPECT_EQ(d[19].peRed + d[19].peGreen + d[19].peBlue, 3 * 255);
    EXPECT_TRUE(DeleteObject(def));
    EXPECT_EQ(GetPaletteEntries(def, 0, 0, NULL), 20u);

    // Selection hands back the previous palette; a saved DC gets its back.
    HDC dc = CreateCompatibleDC(NULL);
    EXPECT_EQ(SelectPalette(dc, p, FALSE), def);
    int saved = SaveDC(dc);
    HPALETTE q = MakePalette({{9, 9, 9, 0}});
    EXPECT_EQ(SelectPalette(dc, q, FALSE), p);
    RestoreDC(dc, saved);
    EXPECT_EQ(SelectPalette(dc, def, FALSE), p);
    SetLastError(0);
    EXPECT_EQ(SelectPalette(NULL, p, FALSE), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_EQ(SelectPalette(dc, (HPALETTE)GetStockObject(WHITE_BRUSH), FALSE), nullptr);
    EXPECT_EQ(RealizePalette(NULL), (UINT)GDI_ERROR);
    EXPECT_EQ(RealizePalette(dc), 0u) << "a screen of 32 bits has no palette";

    EXPECT_TRUE(DeleteObject(p));
    SetLastError(0);
    EXPECT_FALSE(DeleteObject(p));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetPaletteEntries(p, 0, 0, NULL), 0u);
    EXPECT_EQ(SelectPalette(dc, p, FALSE), nullptr);
    DeleteObject(q);
    DeleteDC(dc);
}

// On a screen of 8 bits a colour is drawn as the nearest entry of the system
// palette; realising a palette gives its colours free entries, which the
// screen's bitmaps and the DIBs fetched from them show.
TEST_F(PaletteTest, RealisingFillsTheSystemPalette)
{
    ASSERT_TRUE(zvplat::SetScreenBitsPerPixel(8));
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, 4, 1);
    HGDIOBJ old = SelectObject(dc, bm);
    const COLORREF leaf = RGB(10, 200, 30), dusk = RGB(1, 2, 3);
    SetPixel(dc, 0, 0, leaf);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0)) << "the nearest fixed colour";

    HPALETTE p = MakePalette({{10, 200, 30, 0}, {255, 0, 0, 0}});
    HPALETTE def = SelectPalette(dc, p, FALSE);
    EXPECT_EQ(RealizePalette(dc), 1u) << "red is a fixed colour";
    EXPECT_EQ(RealizePalette(dc), 0u) << "nothing changes again";
    SetPixel(dc, 0, 0, PALETTERGB(10, 200, 30));
    SetPixel(dc, 1, 0, RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 0), leaf);
    SelectObject(dc, old);

    BYTE rows[4] = {};
    Dib8 d = Fetch(dc, bm, 4, rows);
    EXPECT_EQ(rows[0], 10) << "the first free entry";
    EXPECT_EQ(d.Color(10), leaf);
    EXPECT_EQ(d.Color(rows[1]), RGB(255, 0, 0));
    EXPECT_EQ(d.Color(0), RGB(0, 0, 0));
    EXPECT_EQ(d.Color(9), RGB(166, 202, 240));
    EXPECT_EQ(d.Color(246), RGB(255, 251, 240));
    EXPECT_EQ(d.Color(255), RGB(255, 255, 255));
    // Asked for the table alone, the same table.
    Dib8 t = Fetch(dc, bm, 4, nullptr);
    EXPECT_EQ(std::memcmp(t.c, d.c, sizeof d.c), 0);

    // Another palette takes the entries back; the bitmap's pixels follow.
    HPALETTE q = MakePalette({{1, 2, 3, 0}});
    SelectPalette(dc, q, FALSE);
    EXPECT_EQ(RealizePalette(dc), 1u);
    SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 0, 0), dusk);
    SelectObject(dc, old);
    // A colour already held keeps its entry; a new one takes the next.
    HPALETTE both = MakePalette({{10, 200, 30, 0}, {1, 2, 3, 0}});
    SelectPalette(dc, both, FALSE);
    EXPECT_EQ(RealizePalette(dc), 1u);
    d = Fetch(dc, bm, 4, rows);
    EXPECT_EQ(d.Color(10), dusk);
    EXPECT_EQ(d.Color(11), leaf);

    // More colours than free entries: 236 of them are placed.
    std::vector<PALETTEENTRY> many;
    for (int i = 0; i < 256; i++)
        many.push_back(PALETTEENTRY{(BYTE)i, 1, 2, 0});
    HPALETTE full = MakePalette(many);
    SelectPalette(dc, full, FALSE);
    EXPECT_EQ(RealizePalette(dc), 236u);
    // A palette deleted while selected leaves the default one.
    DeleteObject(full);
    EXPECT_EQ(RealizePalette(dc), 0u);

    SelectPalette(dc, def, FALSE);
    for (HPALETTE h : {p, q, both})
        DeleteObject(h);
    DeleteObject(bm);
    DeleteDC(dc);
    ReleaseDC(NULL, screen);
}

// Without a palette screen, an 8-bit DIB of a deep bitmap carries the
// standard table, and a 1-bit one black and white.
TEST_F(PaletteTest, TablesOfDeepBitmaps)
{
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, 4, 1);
    HGDIOBJ old = SelectObject(dc, bm);
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    SetPixel(dc, 1, 0, RGB(0, 51, 102));
    SetPixel(dc, 2, 0, RGB(255, 255, 255));
    SelectObject(dc, old);
    HPALETTE p = MakePalette({{10, 200, 30, 0}});
    SelectPalette(dc, p, FALSE);
    EXPECT_EQ(RealizePalette(dc), 0u);
    BYTE rows[4] = {};
    Dib8 d = Fetch(dc, bm, 4, rows);
    EXPECT_EQ(d.Color(rows[0]), RGB(255, 0, 0));
    EXPECT_EQ(d.Color(rows[1]), RGB(0, 51, 102)) << "a step of the colour cube";
    EXPECT_EQ(d.Color(rows[2]), RGB(255, 255, 255));
    EXPECT_EQ(d.Color(0), RGB(0, 0, 0));
    EXPECT_EQ(d.Color(255), RGB(255, 255, 255));
    struct
    {
        BITMAPINFOHEADER h;
        RGBQUAD c[2];
    } mono{};
    mono.h = d.h;
    mono.h.biBitCount = 1;
    mono.c[0] = mono.c[1] = RGBQUAD{9, 9, 9, 0};
    ASSERT_EQ(GetDIBits(dc, bm, 0, 1, rows, (BITMAPINFO *)&mono, DIB_RGB_COLORS), 1);
    EXPECT_EQ(mono.c[0].rgbRed + mono.c[0].rgbGreen + mono.c[0].rgbBlue, 0);
    EXPECT_EQ(mono.c[1].rgbRed + mono.c[1].rgbGreen + mono.c[1].rgbBlue, 3 * 255);
    EXPECT_EQ(rows[0] & 0xE0, 0x20) << "red and blue are dark, white is white";
    SelectPalette(dc, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
    DeleteObject(p);
    DeleteObject(bm);
    DeleteDC(dc);
    ReleaseDC(NULL, screen);
}

} // namespace
