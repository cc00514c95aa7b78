// Pictures on screens of few colours: the palette of a DIB, thumbnails made
// on screens of 8, 4 and 32 bits, and the preview's bitmap and text marks
// there, with the density that only screens of more than 4 bits show.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "le.h"
#include "wm_dialog.h"
#include "wm_fixture.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"

namespace ui = zvplat::ui;

namespace {

const COLORREF kLeaf = RGB(10, 200, 30), kPlum = RGB(200, 30, 90);

// A DIB in memory: a header of cbHeader bytes, then `table`, then zero rows.
std::vector<BYTE> Dib(DWORD cbHeader, WORD wBitCount, DWORD dwCompression,
                      const std::vector<COLORREF> &table, DWORD cUsed)
{
    std::vector<BYTE> d(cbHeader + 12 + 4 * table.size() + 64, 0);
    auto *ph = (BITMAPINFOHEADER *)d.data();
    ph->biSize = cbHeader;
    ph->biWidth = 2;
    ph->biHeight = 2;
    ph->biPlanes = 1;
    ph->biBitCount = wBitCount;
    ph->biCompression = dwCompression;
    ph->biClrUsed = cUsed;
    auto *pq = (RGBQUAD *)(d.data() + cbHeader);
    for (size_t i = 0; i < table.size(); i++)
        pq[i] = RGBQUAD{GetBValue(table[i]), GetGValue(table[i]), GetRValue(table[i]), 0};
    return d;
}

std::vector<PALETTEENTRY> Entries(HPALETTE hPal)
{
    std::vector<PALETTEENTRY> e(GetPaletteEntries(hPal, 0, 0, NULL));
    GetPaletteEntries(hPal, 0, (UINT)e.size(), e.data());
    return e;
}

COLORREF Of(const PALETTEENTRY &e)
{
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

TEST(WatermarkPalette, FromTheTableOrInSteps)
{
    // A 40-byte header's table, entry for entry.
    std::vector<BYTE> d = Dib(40, 8, BI_RGB, {kLeaf, kPlum, RGB(1, 2, 3)}, 3);
    HPALETTE h = CreateBIPalette(d.data());
    ASSERT_NE(h, nullptr);
    std::vector<PALETTEENTRY> e = Entries(h);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(Of(e[0]), kLeaf);
    EXPECT_EQ(Of(e[1]), kPlum);
    EXPECT_EQ(Of(e[2]), RGB(1, 2, 3));
    EXPECT_EQ(e[2].peFlags, 0);
    DeleteObject(h);

    // 24 bits without a table: red steps by 32, green by 32 when red wraps,
    // blue by 64 when both do.
    d = Dib(40, 24, BI_RGB, {}, 0);
    h = CreateBIPalette(d.data());
    ASSERT_NE(h, nullptr);
    e = Entries(h);
    ASSERT_EQ(e.size(), 256u);
    struct Step
    {
        int i;
        COLORREF c;
    } steps[] = {{0, RGB(0, 0, 0)},    {1, RGB(32, 0, 0)},     {7, RGB(224, 0, 0)},
                 {8, RGB(0, 32, 0)},   {63, RGB(224, 224, 0)}, {64, RGB(0, 0, 64)},
                 {65, RGB(32, 0, 64)}, {200, RGB(0, 32, 192)}, {255, RGB(224, 224, 192)}};
    for (const Step &s : steps)
        EXPECT_EQ(Of(e[(size_t)s.i]), s.c) << s.i;
    DeleteObject(h);

    // None for other headers and for deep pictures without a table.
    EXPECT_EQ(CreateBIPalette(Dib(108, 8, BI_RGB, {kLeaf}, 1).data()), nullptr);
    EXPECT_EQ(CreateBIPalette(Dib(40, 32, BI_RGB, {}, 0).data()), nullptr);
    EXPECT_EQ(CreateBIPalette(Dib(40, 16, BI_BITFIELDS, {0x7C00, 0x3E0, 0x1F}, 0).data()), nullptr);
    EXPECT_EQ(CreateBIPalette(Dib(40, 32, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}, 3).data()),
              nullptr);
    EXPECT_EQ(CreateBIPalette(NULL), nullptr);
}

// A BMP file of 2 x 2 pixels: the left column leaf, the right one plum.
std::vector<BYTE> StripesBmp(WORD wBitCount)
{
    DWORD cTable = wBitCount == 8 ? 2 : 0;
    DWORD cbStride = wBitCount == 8 ? 4 : 8;
    std::vector<BYTE> b(54 + 4 * cTable + 2 * cbStride, 0);
    b[0] = 'B';
    b[1] = 'M';
    LePut32(&b[2], (uint32_t)b.size());
    LePut32(&b[10], 54 + 4 * cTable);
    LePut32(&b[14], 40);
    LePut32(&b[18], 2);
    LePut32(&b[22], 2);
    LePut16(&b[26], 1);
    LePut16(&b[28], wBitCount);
    LePut32(&b[46], cTable);
    BYTE *pRows = &b[54 + 4 * cTable];
    const COLORREF ac[2] = {kLeaf, kPlum};
    for (int i = 0; i < 2; i++) {
        if (cTable) {
            b[54 + 4 * i] = GetBValue(ac[i]);
            b[55 + 4 * i] = GetGValue(ac[i]);
            b[56 + 4 * i] = GetRValue(ac[i]);
        }
        for (int y = 0; y < 2; y++) {
            BYTE *p = pRows + y * cbStride;
            if (cTable)
                p[i] = (BYTE)i;
            else {
                p[3 * i] = GetBValue(ac[i]);
                p[3 * i + 1] = GetGValue(ac[i]);
                p[3 * i + 2] = GetRValue(ac[i]);
            }
        }
    }
    return b;
}

COLORREF Lighten(COLORREF c, int d)
{
    auto l = [d](int x) { return (BYTE)(255 - (255 - x) * d / 100); };
    return RGB(l(GetRValue(c)), l(GetGValue(c)), l(GetBValue(c)));
}

// The colour of an 8-bit DIB's pixel through its table.
COLORREF PixelOf(const BYTE *pDib, int x, int y)
{
    LONG w = GetDibWidth(pDib), h = GetDibHeight(pDib);
    const BYTE *row = GetDibBitsAddr(pDib) + (size_t)(h - 1 - y) * (size_t)((w + 3) / 4 * 4);
    const RGBQUAD &q = ((const RGBQUAD *)(pDib + GetDibInfoHeaderSize(pDib)))[row[x]];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

COLORREF TableColor(const BYTE *pDib, int i)
{
    const RGBQUAD &q = ((const RGBQUAD *)(pDib + GetDibInfoHeaderSize(pDib)))[i];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

class ScreenDepth : public WmTest
{
  protected:
    void SetUp() override
    {
        WmTest::SetUp();
        ui::ClearScript();
        ui::ClearLogs();
    }
    void TearDown() override
    {
        ui::ClearScript();
        WmTest::TearDown();
    }
    PBYTE Thumbnail(WORD wBitCount, int iBits)
    {
        WriteHostFile("C:\\pic.bmp", StripesBmp(wBitCount));
        PBYTE pDib = nullptr, pThumb = nullptr;
        DWORD cb = 0;
        EXPECT_EQ(ReadDib("C:\\pic.bmp", &pDib, &cb), DIB_OK);
        CHAR sz[MAX_PATH] = "";
        EXPECT_NE(CreateSmallDIB(NULL, pDib, iBits, sz, "C:\\pic.bmp", 0), 0u);
        WMFreeDib(pDib);
        EXPECT_EQ(ReadDib(sz, &pThumb, &cb), DIB_OK);
        return pThumb;
    }
    static void Do(const char *what, std::function<void(HWND)> fn)
    {
        ui::Push(ui::RunAction(what, std::move(fn)));
    }
    static PWMPREVIEW Preview(HWND dlg)
    {
        return ((PWMDLGSTATE)GetWindowLongPtrW(dlg, DWLP_USER))->pPreview;
    }
    void Show(const WATERMARKTAGRECORD &rec, std::function<void(PWMPREVIEW)> check)
    {
        Seed(0, TextRecord(WMF_PREDEFINED | WMF_TEXT, "", 0, -30), "Defaults");
        Seed(1, rec, "Mark");
        LePut16(m_abBlock, 1);
        Do("check", [&](HWND dlg) { check(Preview(dlg)); });
        ui::Push(ui::CancelAction());
        WatermarkDialog(NULL, m_hUiRes, &m_ui, 0);
    }
    // The compose surface, 0x00RRGGBB top-down.
    static std::vector<uint32_t> Compose(PWMPREVIEW pp)
    {
        LONG cx = pp->rcClient.right, cy = pp->rcClient.bottom;
        BITMAPINFO bmi = TopDown32(cx, cy);
        std::vector<uint32_t> px((size_t)cx * cy);
        SelectObject(pp->hdcCompose, pp->ahOld[1]);
        EXPECT_EQ(
            GetDIBits(pp->hdcCompose, pp->hbmCompose, 0, (UINT)cy, px.data(), &bmi, DIB_RGB_COLORS),
            cy);
        SelectObject(pp->hdcCompose, pp->hbmCompose);
        DropTopBytes(&px);
        return px;
    }
    static uint32_t Rgb(COLORREF c)
    {
        return ((uint32_t)GetRValue(c) << 16) | ((uint32_t)GetGValue(c) << 8) | GetBValue(c);
    }
};

// An 8-bit screen shows a thumbnail in its picture's own colours, through
// the picture's palette; the table is the system palette. Other screens
// give the standard table, so the colours are the nearest of that.
TEST_F(ScreenDepth, ThumbnailsTakeTheScreensColours)
{
    struct Case
    {
        int bpp;
        WORD wSource;
        COLORREF leaf, plum;
    } cases[] = {
        {8, 8, kLeaf, kPlum},
        {8, 24, RGB(0, 192, 0), RGB(192, 32, 64)}, // the 24-bit palette's steps
        {4, 8, RGB(0, 255, 0), RGB(128, 0, 128)},  // the 16 colours first
        {32, 8, RGB(0, 204, 51), RGB(204, 51, 102)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, source " << c.wSource);
        ASSERT_TRUE(zvplat::SetScreenBitsPerPixel(c.bpp));
        PBYTE pThumb = Thumbnail(c.wSource, 8);
        ASSERT_NE(pThumb, nullptr);
        EXPECT_EQ(PixelOf(pThumb, 10, 64), c.leaf);
        EXPECT_EQ(PixelOf(pThumb, 118, 64), c.plum);
        EXPECT_EQ(TableColor(pThumb, 0), RGB(0, 0, 0));
        EXPECT_EQ(TableColor(pThumb, 255), RGB(255, 255, 255));
        if (c.bpp == 8) {
            EXPECT_EQ(TableColor(pThumb, 246), RGB(255, 251, 240)) << "a fixed colour";
        }
        WMFreeDib(pThumb);
    }
    // A 1-bit thumbnail is black and white on any screen.
    ASSERT_TRUE(zvplat::SetScreenBitsPerPixel(8));
    PBYTE pThumb = Thumbnail(8, 1);
    ASSERT_NE(pThumb, nullptr);
    EXPECT_EQ(TableColor(pThumb, 0), RGB(0, 0, 0));
    EXPECT_EQ(TableColor(pThumb, 1), RGB(255, 255, 255));
    WMFreeDib(pThumb);
}

// A bitmap mark: lightened by its density only on screens of more than 4
// bits, drawn through its palette on the palette screen.
TEST_F(ScreenDepth, BitmapMarkInThePreview)
{
    struct Case
    {
        int bpp;
        COLORREF thumb; // the leaf column as the thumbnail holds it
        bool density, palette;
    } cases[] = {{8, kLeaf, true, true},
                 {4, RGB(0, 255, 0), false, false},
                 {32, RGB(0, 204, 51), true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bpp);
        ASSERT_TRUE(zvplat::SetScreenBitsPerPixel(c.bpp));
        WriteHostFile("C:\\pic.bmp", StripesBmp(8));
        WATERMARKTAGRECORD rec = BitmapRecord(0, "C:\\pic.bmp");
        rec.wDensity = 50;
        COLORREF want = c.density ? Lighten(c.thumb, 50) : c.thumb;
        Show(rec, [&](PWMPREVIEW pp) {
            ASSERT_NE(pp->pDisplay, nullptr);
            EXPECT_EQ(pp->iScreenBpp, c.bpp);
            EXPECT_EQ(PixelOf(pp->pDisplay, 10, 64), want);
            EXPECT_EQ(pp->hPal != NULL, c.palette);
            std::vector<uint32_t> px = Compose(pp);
            LONG x = pp->ptCentre.x - pp->szMark.cx / 4, y = pp->ptCentre.y;
            EXPECT_EQ(px[(size_t)y * pp->rcClient.right + x], Rgb(want));
        });
    }
}

// A text mark: on screens of 8 bits or less its ink is a one-colour palette;
// the palette screen then shows the exact colour, a 4-bit one the nearest
// of its 16.
TEST_F(ScreenDepth, TextMarkInkThroughAOneColourPalette)
{
    // The printer prints black only; 30 % of it is no fixed colour.
    const COLORREF ink = Lighten(RGB(0, 0, 0), 30);
    struct Case
    {
        int bpp;
        bool palette, exact;
    } cases[] = {{8, true, true}, {4, true, false}, {32, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bpp);
        ASSERT_TRUE(zvplat::SetScreenBitsPerPixel(c.bpp));
        WATERMARKTAGRECORD rec = TextRecord(WMF_PREDEFINED | WMF_TEXT, "HELLO", 0, 0);
        rec.wDensity = 30;
        Show(rec, [&](PWMPREVIEW pp) {
            EXPECT_EQ(pp->hPal != NULL, c.palette);
            if (pp->hPal) {
                std::vector<PALETTEENTRY> e = Entries(pp->hPal);
                ASSERT_EQ(e.size(), 1u);
                EXPECT_EQ(Of(e[0]), ink);
            }
            std::vector<uint32_t> px = Compose(pp);
            size_t cInk = 0;
            for (uint32_t p : px)
                cInk += p == Rgb(ink);
            EXPECT_EQ(cInk > 0, c.exact) << cInk;
        });
    }
}

} // namespace
