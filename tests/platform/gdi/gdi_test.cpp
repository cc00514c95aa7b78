// GDI: exact pixels of fills and bit-block transfers with their raster
// operations, monochrome conversions, bitmap depths, and text by structure.
#include <cstring>
#include <vector>

#include "platform_fixture.h"
#include "win/gdi.h"
#include "zvplat/gdi.h"

namespace {

// A 32-bit top-down DIB section selected into a memory DC.
struct Canvas
{
    Canvas(int w, int h) : width(w)
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        // A negative height puts the top row first, so row y starts at bits[y * width]; rows of
        // 32-bit pixels need no padding.
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(NULL);
        bmp = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, (void **)&bits, NULL, 0);
        // The DC's first bitmap is kept because the destructor has to put it back.
        old = SelectObject(dc, bmp);
    }
    ~Canvas()
    {
        // The order matters: a bitmap still selected into a DC is not deleted, so it is taken out
        // first.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    // Pixels read as 0xRRGGBB with the unused top byte masked off. A COLORREF has red in its low
    // byte instead, so RGB(255, 0, 0), which is 0x0000FF, is read here as 0xFF0000.
    uint32_t At(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }
    void Fill(COLORREF c)
    {
        // The height is not stored; 64 is more than any canvas in these tests has, and the fill is
        // clipped to the bitmap.
        RECT r{0, 0, width, 64};
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }

    int width;
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
    uint32_t *bits = nullptr;
};

class GdiTest : public ZvPlatformTest
{};

TEST_F(GdiTest, FillsAreExact)
{
    Canvas c(8, 8);
    ASSERT_NE(c.bits, nullptr);
    c.Fill(RGB(255, 255, 255));
    RECT r{2, 3, 5, 6};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    EXPECT_EQ(FillRect(c.dc, &r, red), 1);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            bool in = x >= 2 && x < 5 && y >= 3 && y < 6; // right and bottom excluded
            EXPECT_EQ(c.At(x, y), in ? 0xFF0000u : 0xFFFFFFu) << x << "," << y;
        }
    // The frame is one pixel wide and lies inside the rectangle: (3, 0) is on its edge, while (1,
    // 1) is within it and stays white.
    RECT f{0, 0, 4, 4};
    FrameRect(c.dc, &f, red);
    EXPECT_EQ(c.At(3, 0), 0xFF0000u);
    EXPECT_EQ(c.At(1, 1), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(c.dc, 3, 3), RGB(255, 0, 0));
    // The canvas ends at 7, so (9, 9) lies outside the bitmap and has no colour to return.
    EXPECT_EQ(GetPixel(c.dc, 9, 9), CLR_INVALID);
    DeleteObject(red);
}

TEST_F(GdiTest, RasterOperations)
{
    // The bytes 11110000, 11001100 and 10101010 hold all eight combinations of a pattern, source
    // and destination bit, so one pixel tells the operations apart. SRCERASE, for example, gives
    // CC & ~AA = CC & 55 = 44. The three channels are equal, so channel order plays no part.
    const uint32_t P = 0xF0F0F0, S = 0xCCCCCC, D = 0xAAAAAA;
    struct Case
    {
        const char *name;
        DWORD rop;
        uint32_t want;
    } cases[] = {
        {"SRCCOPY", SRCCOPY, S},
        {"SRCPAINT", SRCPAINT, S | D},
        {"SRCAND", SRCAND, S & D},
        {"SRCINVERT", SRCINVERT, S ^ D},
        {"SRCERASE", SRCERASE, S & ~D & 0xFFFFFF},
        {"NOTSRCCOPY", NOTSRCCOPY, ~S & 0xFFFFFF},
        {"NOTSRCERASE", NOTSRCERASE, ~(S | D) & 0xFFFFFF},
        {"MERGECOPY", MERGECOPY, P & S},
        {"MERGEPAINT", MERGEPAINT, (~S | D) & 0xFFFFFF},
        {"PATCOPY", PATCOPY, P},
        {"PATINVERT", PATINVERT, P ^ D},
        {"DSTINVERT", DSTINVERT, ~D & 0xFFFFFF},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, 0xFFFFFF},
    };
    Canvas src(4, 4), dst(4, 4);
    src.Fill(RGB(0xCC, 0xCC, 0xCC));
    HBRUSH pat = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
    SelectObject(dst.dc, pat);
    for (const Case &c : cases) {
        // The previous operation changed the block, so the destination is reset before each case.
        dst.Fill(RGB(0xAA, 0xAA, 0xAA));
        SelectObject(dst.dc, pat);
        // The block covers (1, 1) to (2, 2), and the checks below take its two opposite corners
        // and the pixels diagonally outside them.
        EXPECT_TRUE(BitBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, c.rop)) << c.name;
        EXPECT_EQ(dst.At(1, 1), c.want) << c.name;
        EXPECT_EQ(dst.At(2, 2), c.want) << c.name;
        EXPECT_EQ(dst.At(0, 0), D) << c.name; // outside the block: untouched
        EXPECT_EQ(dst.At(3, 3), D) << c.name;
    }
    // The pattern brush leaves the DC before it is deleted.
    SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pat);
    // A raster operation that reads the source needs one.
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, NULL, 0, 0, SRCCOPY));
    // BLACKNESS uses neither source nor pattern, so PatBlt can do it without a source DC.
    EXPECT_TRUE(PatBlt(dst.dc, 0, 0, 1, 1, BLACKNESS));
    EXPECT_EQ(dst.At(0, 0), 0u);
}

// The mask technique of transparent drawing: a colour picture to a 1-bit mask
// keyed on the source's background colour, then the mask back to colour.
TEST_F(GdiTest, MonochromeConversions)
{
    Canvas pic(4, 1);
    pic.Fill(RGB(0, 0, 255));
    // The picture is now blue, red, blue, red.
    SetPixel(pic.dc, 1, 0, RGB(255, 0, 0));
    SetPixel(pic.dc, 3, 0, RGB(255, 0, 0));
    HDC maskDc = CreateCompatibleDC(NULL);
    HBITMAP mask = CreateBitmap(4, 1, 1, 1, NULL);
    HGDIOBJ old = SelectObject(maskDc, mask);
    EXPECT_EQ(GetDeviceCaps(maskDc, BITSPIXEL), 1);
    // The background colour of the source DC is the key: pixels equal to it become 1 in the mask
    // and the others 0. It must be set before the blit.
    SetBkColor(pic.dc, RGB(255, 0, 0));
    ASSERT_TRUE(BitBlt(maskDc, 0, 0, 4, 1, pic.dc, 0, 0, SRCCOPY));
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(mask, sizeof bm, &bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmWidthBytes, 2); // rows of whole 16-bit words
    // BITMAPINFO declares room for one colour, but a 1-bit DIB has a table of two, so the buffer
    // is declared with both; GetDIBits would otherwise write past its end.
    struct
    {
        BITMAPINFOHEADER h;
        RGBQUAD c[2];
    } mono{};
    mono.h.biSize = sizeof(BITMAPINFOHEADER);
    mono.h.biWidth = 4;
    mono.h.biHeight = 1;
    mono.h.biPlanes = 1;
    mono.h.biBitCount = 1;
    // GetDIBits requires that the bitmap is not selected into a DC, so the mask is taken out and
    // put back afterwards.
    SelectObject(maskDc, old);
    // DIB rows fill whole 32-bit words, so four pixels of one bit still take 4 bytes.
    BYTE bits[4] = {};
    ASSERT_EQ(GetDIBits(maskDc, mask, 0, 1, bits, (BITMAPINFO *)&mono, DIB_RGB_COLORS), 1);
    // The leftmost pixel is the highest bit, so blue, red, blue, red gives 0101, or 0x50. The low
    // four bits are beyond the width and are masked off.
    EXPECT_EQ(bits[0] & 0xF0, 0x50); // white (1) where the picture had the key colour
    SelectObject(maskDc, mask);

    Canvas out(4, 1);
    out.Fill(RGB(0, 255, 0));
    SetTextColor(out.dc, RGB(10, 20, 30)); // 0 bits
    SetBkColor(out.dc, RGB(200, 100, 50)); // 1 bits
    // Going from mono to colour, the destination DC's two colours replace the bits: pixel 0 has
    // bit 0 and becomes 10, 20, 30, or 0x0A141E; pixel 1 becomes 200, 100, 50, or 0xC86432.
    ASSERT_TRUE(BitBlt(out.dc, 0, 0, 4, 1, maskDc, 0, 0, SRCCOPY));
    EXPECT_EQ(out.At(0, 0), 0x0A141Eu);
    EXPECT_EQ(out.At(1, 0), 0xC86432u);
    SelectObject(maskDc, old);
    DeleteObject(mask);
    DeleteDC(maskDc);
}

TEST_F(GdiTest, StretchScalesAndMirrors)
{
    Canvas src(2, 1), dst(4, 2);
    SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
    SetPixel(src.dc, 1, 0, RGB(0, 0, 255));
    // Each source pixel becomes a block two wide and two high: red fills columns 0 and 1, blue
    // columns 2 and 3.
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.At(1, 1), 0xFF0000u);
    EXPECT_EQ(dst.At(2, 0), 0x0000FFu);
    // A width of -4 from x = 3 runs left over columns 3 to 0, so the red that comes first lands on
    // the right and the blue on the left.
    ASSERT_TRUE(StretchBlt(dst.dc, 3, 0, -4, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), 0x0000FFu);
    EXPECT_EQ(dst.At(3, 0), 0xFF0000u);
}

TEST_F(GdiTest, BitmapsOfEveryDepthKeepTheirColours)
{
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        HDC dc = CreateCompatibleDC(NULL);
        HBITMAP b = CreateBitmap(5, 3, 1, (UINT)bpp, NULL);
        ASSERT_NE(b, nullptr) << bpp;
        HGDIOBJ old = SelectObject(dc, b);
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), bpp);
        // The first and last pixels of the 5 by 3 bitmap are used, so a wrong row size or bit
        // position would show.
        SetPixel(dc, 4, 2, RGB(255, 255, 255));
        SetPixel(dc, 0, 0, RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(dc, 4, 2), RGB(255, 255, 255)) << bpp;
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0)) << bpp;
        // One bit per pixel holds only black and white, so red is tried from 4 bits up.
        if (bpp >= 4) {
            SetPixel(dc, 2, 1, RGB(255, 0, 0));
            EXPECT_EQ(GetPixel(dc, 2, 1), RGB(255, 0, 0)) << bpp;
        }
        BITMAP bm{};
        GetObjectW(b, sizeof bm, &bm);
        EXPECT_EQ(bm.bmBitsPixel, bpp);
        // Rows fill whole 16-bit words: 5 pixels of 8 bits need 5 bytes and take 6.
        EXPECT_EQ(bm.bmWidthBytes % 2, 0);
        // A bitmap in a DC is not deleted under it.
        EXPECT_FALSE(DeleteObject(b));
        SelectObject(dc, old);
        EXPECT_TRUE(DeleteObject(b));
        DeleteDC(dc);
    }
    // A width of zero and a depth of 3 bits are both refused with a null handle.
    EXPECT_EQ(CreateBitmap(0, 3, 1, 1, NULL), nullptr);
    EXPECT_EQ(CreateBitmap(3, 3, 1, 3, NULL), nullptr);
}

TEST_F(GdiTest, TextByStructure)
{
    Canvas c(120, 30);
    c.Fill(RGB(255, 255, 255));
    // A negative height asks for the character height without internal leading, so the full line
    // height may exceed 11; the checks below allow up to 16.
    HFONT f =
        CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
    SelectObject(c.dc, f);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
    EXPECT_GE(tm.tmHeight, 11);
    EXPECT_LE(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GT(tm.tmAveCharWidth, 3);
    SIZE empty{}, narrow{}, wide{}, two{};
    GetTextExtentPoint32W(c.dc, u"", 0, &empty);
    GetTextExtentPoint32W(c.dc, u"iiii", 4, &narrow);
    GetTextExtentPoint32W(c.dc, u"WWWW", 4, &wide);
    GetTextExtentPoint32W(c.dc, u"WWWWWWWW", 8, &two);
    EXPECT_EQ(empty.cx, 0);
    EXPECT_EQ(narrow.cy, tm.tmHeight);
    EXPECT_LT(narrow.cx, wide.cx);
    // Twice the text should be twice as wide; the 2 pixels allow for rounding.
    EXPECT_NEAR(two.cx, 2 * wide.cx, 2);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(0, 0, 0));
    ASSERT_TRUE(TextOutW(c.dc, 10, 5, u"WWWW", 4));
    // Ink inside the text's box, none outside it.
    int inside = 0, outside = 0;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 120; x++) {
            bool dark = c.At(x, y) != 0xFFFFFF;
            // The box starts at the text origin (10, 5) and has one pixel of slack on the left and
            // a little on the right, but none above or below.
            bool in = x >= 9 && x <= 11 + wide.cx && y >= 5 && y < 5 + tm.tmHeight;
            (in ? inside : outside) += dark;
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    RECT r{0, 0, 50, 100};
    // DT_CALCRECT draws nothing and only adjusts the rectangle. Its top is 0, so the new bottom
    // equals the height returned.
    EXPECT_EQ(DrawTextW(c.dc, u"one two three four", -1, &r, DT_WORDBREAK | DT_CALCRECT), r.bottom);
    EXPECT_GT(r.bottom, tm.tmHeight); // broken into lines
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST_F(GdiTest, DeviceCapsAndSystemColours)
{
    HDC dc = GetDC(NULL);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(ReleaseDC(NULL, dc), 1);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
    HBRUSH b = GetSysColorBrush(COLOR_WINDOW);
    EXPECT_TRUE(DeleteObject(b)); // a system brush survives deletion
    LOGBRUSH lb{};
    // Reading the brush back after DeleteObject shows that its handle still works.
    EXPECT_EQ(GetObjectW(b, sizeof lb, &lb), (int)sizeof lb);
    EXPECT_EQ(lb.lbColor, RGB(255, 255, 255));
}

// The vector to fill travels through the LPARAM. Returning 0 ends the enumeration, and the
// enumerating call then returns that 0 as well.
int collectFamily(const LOGFONTW *lf, const TEXTMETRICW *, DWORD type, LPARAM lp)
{
    auto *out = (std::vector<std::pair<std::u16string, DWORD>> *)lp;
    out->push_back({lf->lfFaceName, type});
    return out->size() < 3 ? 1 : 0; // stops after the third
}

TEST_F(GdiTest, FontFamiliesFromTheMachineOrAList)
{
    HDC dc = GetDC(NULL);
    std::vector<std::pair<std::u16string, DWORD>> got;
    EnumFontFamiliesExW(dc, NULL, collectFamily, (LPARAM)&got, 0);
    EXPECT_FALSE(got.empty()); // the machine's own families
    // The callback counts what is already in the vector, so leftover names would end the next
    // enumeration early.
    got.clear();
    // Duplicates and order are kept. Fixedsys is fourth, so the first enumeration stops before it
    // and only the search by name finds it; its false flag comes out as a raster font.
    zvplat::gdi::SetFontFamilies(
        {{u"Arial", true}, {u"Arial", true}, {u"@MS Gothic", true}, {u"Fixedsys", false}});
    EXPECT_EQ(EnumFontFamiliesExW(dc, NULL, collectFamily, (LPARAM)&got, 0), 0);
    EXPECT_EQ(got,
              (std::vector<std::pair<std::u16string, DWORD>>{{u"Arial", TRUETYPE_FONTTYPE},
                                                             {u"Arial", TRUETYPE_FONTTYPE},
                                                             {u"@MS Gothic", TRUETYPE_FONTTYPE}}));
    got.clear();
    EnumFontFamiliesW(dc, u"Fixedsys", collectFamily, (LPARAM)&got);
    EXPECT_EQ(got, (std::vector<std::pair<std::u16string, DWORD>>{{u"Fixedsys", RASTER_FONTTYPE}}));
    zvplat::gdi::SetFontFamilies({});
    ReleaseDC(NULL, dc);
}

} // namespace
