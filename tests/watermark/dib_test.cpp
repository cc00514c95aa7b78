// BMP files and thumbnails: the reader's result codes on good and malformed
// files, core headers, the thumbnail's size and file, and the colouring of a
// display copy.
#include <gtest/gtest.h>

#include <cstring>

#include "le.h"
#include "win/files.h"
#include "wm_fixture.h"

namespace {

// Each reader test builds a BMP as bytes, damages or reshapes it at fixed header offsets, and
// passes it through Read, which stores it as a host file and calls ReadDib. The result code is
// checked first, then the DIB in memory where one is wanted. Thumbnails are written from such a
// DIB and read back by the same reader. The size table and display copy tests need no file and
// call their functions directly.
class DibFiles : public WmTest
{
  protected:
    // A caller that passes ppDib takes over the DIB and must free it with WMFreeDib; otherwise it
    // is freed here, so the code-only checks do not leak.
    int Read(const std::vector<BYTE> &bytes, PBYTE *ppDib = nullptr)
    {
        WriteHostFile("C:\\pic.bmp", bytes);
        PBYTE pDib = nullptr;
        DWORD cb = 0;
        int code = ReadDib("C:\\pic.bmp", &pDib, &cb);
        if (ppDib)
            *ppDib = pDib;
        else
            WMFreeDib(pDib);
        return code;
    }
};

TEST_F(DibFiles, ReaderCodes)
{
    std::vector<BYTE> good = MakeBmp(16, 8, 8);
    struct Case
    {
        const char *what;
        std::vector<BYTE> bytes;
        int code;
    };
    std::vector<Case> cases;
    cases.push_back({"good", good, DIB_OK});
    // One byte less than the 14-byte file header, which counts as no file and not as a bad header.
    cases.push_back({"13 bytes", std::vector<BYTE>(good.begin(), good.begin() + 13), DIB_NOFILE});
    std::vector<BYTE> bx = good;
    bx[1] = 'X';
    cases.push_back({"BX", bx, DIB_BADHEADER});
    std::vector<BYTE> h20 = good;
    // Offset 14 holds the info header's size; 20 is neither the core header's 12 nor 40.
    LePut32(&h20[14], 20);
    cases.push_back({"header 20", h20, DIB_BADHEADER});
    cases.push_back(
        {"short header", std::vector<BYTE>(good.begin(), good.begin() + 30), DIB_BADHEADER});
    // Outside input that claims more than it holds.
    std::vector<BYTE> huge = good;
    // Offsets 18 and 22 are width and height. At 8 bits this claims 3,600,000,000 bytes, which
    // fits an unsigned 32-bit number but not a signed one.
    LePut32(&huge[18], 60000);
    LePut32(&huge[22], 60000);
    cases.push_back({"huge dimensions", huge, DIB_BADHEADER});
    std::vector<BYTE> colours = good;
    // Offset 46 is the count of colours used; an 8-bit picture can index 256 at most.
    LePut32(&colours[46], 100000);
    cases.push_back({"too many colours", colours, DIB_BADHEADER});
    std::vector<BYTE> rle = good;
    LePut32(&rle[30], 1);
    cases.push_back({"run lengths", rle, DIB_BADHEADER});
    std::vector<BYTE> cut(good.begin(), good.end() - 1);
    cases.push_back({"one byte short", cut, DIB_BADHEADER});
    std::vector<BYTE> wide = good;
    // Rounding this width up to a multiple of 4 overflows a signed 32-bit number, so it has to be
    // refused before the row size is used.
    LePut32(&wide[18], 0x7FFFFFFF);
    cases.push_back({"width overflow", wide, DIB_BADHEADER});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(c.bytes), c.code);
    }
    PBYTE pDib = nullptr;
    DWORD cb = 0;
    // Called directly because Read would create the file first. A failure leaves the pointer null.
    EXPECT_EQ(ReadDib("C:\\missing.bmp", &pDib, &cb), DIB_NOFILE);
    EXPECT_EQ(pDib, nullptr);
}

TEST_F(DibFiles, SizeLimitIsExact)
{
    // 0xF00000 bytes: a valid picture padded with trailing bytes.
    std::vector<BYTE> b = MakeBmp(64, 64, 24);
    b.resize(WM_BMP_LIMIT, 0);
    EXPECT_EQ(Read(b), DIB_OK);
    // The limit is inclusive: a file of exactly WM_BMP_LIMIT bytes passes and one byte more is
    // refused.
    b.push_back(0);
    EXPECT_EQ(Read(b), DIB_TOOLARGE);
}

TEST_F(DibFiles, CoreHeaderIsWidened)
{
    // 12-byte header, 1 bit, a 3-byte table entry each.
    std::vector<BYTE> b(14 + 12 + 6 + 4 * 2, 0);
    b[0] = 'B';
    b[1] = 'M';
    LePut32(&b[14], 12);
    // A core header keeps width, height, planes and bit count as 16-bit fields at 18, 20, 22 and
    // 24, so its colour table starts at 26.
    LePut16(&b[18], 8);
    LePut16(&b[20], 2);
    LePut16(&b[22], 1);
    LePut16(&b[24], 1);
    BYTE table[6] = {1, 2, 3, 4, 5, 6};
    memcpy(&b[26], table, 6);
    // 40 bytes must follow the file header, as for any header.
    b.resize(14 + 40 + 8, 0);
    PBYTE pDib = nullptr;
    ASSERT_EQ(Read(b, &pDib), DIB_OK);
    EXPECT_EQ(GetDibInfoHeaderSize(pDib), 40u);
    EXPECT_EQ(GetDibWidth(pDib), 8);
    EXPECT_EQ(GetDibHeight(pDib), 2);
    EXPECT_EQ(DibNumColors(pDib), 2u);
    const BYTE *pq = pDib + 40;
    // Widening gives each 3-byte entry a fourth, zero byte, so the second colour moves from table
    // offset 3 to 4.
    const BYTE want[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    EXPECT_EQ(memcmp(pq, want, 8), 0);
    WMFreeDib(pDib);
}

TEST_F(DibFiles, PixelOffsetOfTheFileIsFollowed)
{
    std::vector<BYTE> b = MakeBmp(8, 1, 8);
    size_t rows = b.size() - 8;
    b.insert(b.begin() + (long)rows, 16, 0xAB); // a gap before the rows
    LePut32(&b[10], (uint32_t)(rows + 16));
    // The row's first byte now lies behind the gap. A reader that took the rows to follow the
    // table directly would return 0xAB here.
    b[rows + 16] = 0x42;
    PBYTE pDib = nullptr;
    ASSERT_EQ(Read(b, &pDib), DIB_OK);
    EXPECT_EQ(GetDibBitsAddr(pDib)[0], 0x42);
    WMFreeDib(pDib);
}

TEST(WatermarkThumbnail, SizeTable)
{
    struct
    {
        LONG w, h, tw, th;
    } cases[] = {{300, 150, 128, 64}, {150, 300, 64, 128}, {100, 100, 128, 128}, {1000, 2, 128, 1}};
    // The longer side becomes 128 and the other follows in proportion, but never below 1: for
    // 1000x2, 2 * 128 / 1000 gives 0, which is raised to 1.
    for (auto &c : cases) {
        LONG tw, th;
        WMThumbnailSize(c.w, c.h, &tw, &th);
        EXPECT_EQ(tw, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(th, c.th) << c.w << "x" << c.h;
    }
}

TEST_F(DibFiles, ThumbnailFileLayout)
{
    PBYTE pDib = nullptr;
    ASSERT_EQ(Read(MakeBmp(300, 150, 24), &pDib), DIB_OK);
    for (int bpp : {1, 8}) {
        SCOPED_TRACE(bpp);
        CHAR sz[MAX_PATH] = "";
        DWORD L = CreateSmallDIB(NULL, pDib, bpp, sz, "C:\\pic.bmp", 0);
        DWORD cColors = bpp == 1 ? 2 : 256;
        // The length counts one byte per pixel at both depths: 8192 + 8 + 552 = 8752 for 1 bit,
        // 8192 + 1024 + 552 = 9768 for 8 bits. It leaves out the 14-byte file header, hence 14 + L
        // below.
        ASSERT_EQ(L, 128u * 64 + 4 * cColors + 552);
        std::vector<BYTE> f = FileBytes(sz);
        ASSERT_EQ(f.size(), 14 + L);
        EXPECT_EQ(LeGet32(&f[2]), 14 + L);
        EXPECT_EQ(LeGet32(&f[10]), 54 + 4 * cColors);
        EXPECT_EQ(LeGet32(&f[18]), 128u);
        EXPECT_EQ(LeGet32(&f[22]), 64u);
        EXPECT_EQ(LeGet16(&f[28]), bpp);
        EXPECT_EQ(LeGet32(&f[46]), cColors);
        EXPECT_NE(std::string(sz).find("\\SWB"), std::string::npos);
        // The thumbnail reads back as a picture of its own.
        PBYTE pThumb = nullptr;
        DWORD cb = 0;
        ASSERT_EQ(ReadDib(sz, &pThumb, &cb), DIB_OK);
        EXPECT_EQ(GetDibWidth(pThumb), 128);
        WMFreeDib(pThumb);
    }
    WMFreeDib(pDib);
}

TEST(WatermarkDisplayCopy, MonochromeInkTakesTheColourAndDensityLightens)
{
    // Header, two table entries, and one row, which is padded to 4 bytes even for a single pixel.
    BYTE dib[40 + 8 + 4] = {0};
    BITMAPINFOHEADER *ph = (BITMAPINFOHEADER *)dib;
    ph->biSize = 40;
    ph->biWidth = 1;
    ph->biHeight = 1;
    ph->biPlanes = 1;
    ph->biBitCount = 1;
    RGBQUAD *pq = (RGBQUAD *)(dib + 40);
    pq[0] = {255, 255, 255, 0}; // entry 0 white, entry 1 black
    pq[1] = {0, 0, 0, 0};
    // The table is changed in place. The third colour argument is red, as the next checks show;
    // density 100 leaves the colour at full strength.
    WMColourDib(dib, 0, 0, 255, 100, 32);
    EXPECT_EQ(pq[1].rgbRed, 255);
    EXPECT_EQ(pq[1].rgbBlue, 0);
    EXPECT_EQ(pq[0].rgbBlue, 255);
    // The call before overwrote the ink, so it is made black again before each new case.
    pq[1] = {0, 0, 0, 0};
    WMColourDib(dib, 0, 0, 0, 20, 32);
    // Density 20 keeps a fifth of the distance from white: 255 - 51 = 204.
    EXPECT_EQ(pq[1].rgbRed, 255 - 255 * 20 / 100);
    // A screen of 4 bits shows the colour without density.
    pq[1] = {0, 0, 0, 0};
    WMColourDib(dib, 0, 0, 0, 20, 4);
    EXPECT_EQ(pq[1].rgbRed, 0);
    // More than 8 bits: unchanged.
    ph->biBitCount = 24;
    pq[0] = {1, 2, 3, 0};
    WMColourDib(dib, 0, 0, 255, 20, 32);
    EXPECT_EQ(pq[0].rgbBlue, 1);
}

} // namespace
