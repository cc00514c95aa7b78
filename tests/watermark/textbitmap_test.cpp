// Text watermarks as files: temporary names, the fitted font height, the
// one-bit BMP layout, and the export that re-makes a missing file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "le.h"
#include "win/files.h"
#include "wm_fixture.h"
#include "zvplat/gdi.h"
#include "zvplat/machine.h"

namespace {

// Checks text watermarks from the temporary file name, through the fitted font and the written
// bitmap, to the tag record that names the image. The TextFiles tests call the file functions
// directly on requests built by Render and read the BMP bytes back from the host. The TextStamp
// tests work on stored records instead: they seed a mark, run MakingTextStamp on m_ui and look at
// what Stored returns afterwards. Both groups need the fixture's open printer and tag handle,
// while the font tests at the end run without a fixture.
class TextFiles : public WmTest
{
  protected:
    std::string TempFolder()
    {
        CHAR sz[MAX_PATH];
        GetTempPathA(MAX_PATH, sz);
        std::string s = sz;
        if (s.back() != '\\')
            s += '\\';
        return s;
    }
    WMRENDER Render(const char *pszText, double dDegrees, DWORD dwCircle = 0, DWORD dwBox = 0)
    {
        WATERSET w;
        memset(&w, 0, sizeof w);
        MakeDefaultFont(&w.lf, 0);
        strcpy(w.szText, pszText);
        w.dRadian = dDegrees * WM_DEG2RAD;
        w.dwCircle = dwCircle;
        w.dwBox = dwBox;
        WMRENDER r;
        WMRenderFromWaterset(&w, TRUE, &r);
        // Escapement counts tenths of a degree counterclockwise, so the sign turns over: -45
        // degrees becomes 450 and -90 becomes 900.
        r.lf.lfEscapement = (LONG)(-dDegrees * 10);
        return r;
    }
};

TEST_F(TextFiles, TempNamesHavePrefixExtensionAndAreNew)
{
    CHAR szA[MAX_PATH], szB[MAX_PATH], szC[MAX_PATH];
    ASSERT_TRUE(CreateTempFile(szA, "WAT", ".WBF"));
    ASSERT_TRUE(CreateTempFile(szB, "WAT", ".WBF"));
    // The extension is passed without its dot here; the check on szC below expects the dot to be
    // put in.
    ASSERT_TRUE(CreateTempFile(szC, "SWB", "SWB"));
    std::string t = TempFolder();
    for (const char *psz : {szA, szB}) {
        std::string s = psz;
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this is a test for a prefix.
        EXPECT_EQ(s.rfind(t + "WAT", 0), 0u) << s;
        EXPECT_EQ(s.substr(s.size() - 4), ".WBF");
        EXPECT_NE(GetFileAttributesA(psz), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_STRNE(szA, szB);
    std::string c = szC;
    EXPECT_EQ(c.substr(c.size() - 4), ".SWB");
    // No ".TMP" file of the unique-name service stays behind.
    std::string tmp = std::string(szA).substr(0, strlen(szA) - 4) + ".TMP";
    EXPECT_EQ(GetFileAttributesA(tmp.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(TextFiles, OnlyOwnTemporaryFilesAreDeleted)
{
    CHAR sz[MAX_PATH];
    ASSERT_TRUE(CreateTempFile(sz, "SWB", "SWB"));
    std::string other = TempFolder() + "user.bmp";
    WriteHostFile(other, {1, 2, 3});
    WriteHostFile("C:\\SWB1.SWB", {1});
    // Three ways to be refused: the right folder with a foreign name, an own-looking name in
    // another folder, and a path that begins with the temporary folder but climbs out of it
    // through "..".
    EXPECT_FALSE(WMDeleteOwnFile(other.c_str()));
    EXPECT_FALSE(WMDeleteOwnFile("C:\\SWB1.SWB"));
    EXPECT_FALSE(WMDeleteOwnFile((TempFolder() + "..\\SWB1.SWB").c_str()));
    EXPECT_TRUE(WMDeleteOwnFile(sz));
    EXPECT_EQ(GetFileAttributesA(sz), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA(other.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(TextFiles, FontHeightFitsTheDiagonal)
{
    HDC hdc = GetDC(NULL);
    WMRENDER r = Render("WATERMARK", 0);
    double dW, dH;
    int tw, th;
    // An empty text has nothing to fit: the height comes back as 0 and the width is still written,
    // as 0.
    EXPECT_EQ(QueryFontHeight(hdc, &r.lf, 0, 1500, &dW, &dH, &tw, &th, ""), 0);
    EXPECT_EQ(dW, 0);
    int h = QueryFontHeight(hdc, &r.lf, 0, 1500, &dW, &dH, &tw, &th, "WATERMARK");
    ASSERT_GT(h, 0);
    // The diagonal of the measured text, not its width, is held against the asked size; 60 of 1500
    // allows 4 percent either way.
    double d = sqrt((double)tw * tw + (double)th * th);
    EXPECT_NEAR(d, 1500, 60);
    // The rotated box of a turned text is higher than the flat one.
    WMRENDER t = Render("WATERMARK", -45);
    double dW2, dH2;
    ASSERT_GT(QueryFontHeight(hdc, &t.lf, 0, 1500, &dW2, &dH2, &tw, &th, "WATERMARK"), 0);
    EXPECT_GT(dH2, dH);
    ReleaseDC(NULL, hdc);
}

TEST_F(TextFiles, BitmapFileLayout)
{
    CHAR sz[MAX_PATH] = "";
    WMRENDER r = Render("Draft", 0);
    ASSERT_TRUE(DrawTextBitmap(&r, sz)); // an empty path gets a new WAT file
    std::vector<BYTE> b = FileBytes(sz);
    ASSERT_GE(b.size(), 62u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    LONG w = (LONG)LeGet32(&b[18]), h = (LONG)LeGet32(&b[22]);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    // The size field counts rows in units of 8 bytes, although the rows themselves are padded to
    // 4. For w = 20 a row takes 4 bytes but is counted as 8, and the difference is made up by
    // zeros at the end of the file. The 62 is 14 for the file header, 40 for the info header and 8
    // for two colours.
    EXPECT_EQ(LeGet32(&b[2]), 62 + 8 * (DWORD)h * (DWORD)((w + 63) / 64));
    EXPECT_EQ(b.size(), LeGet32(&b[2]));
    EXPECT_EQ(LeGet32(&b[10]), 62u);
    EXPECT_EQ(LeGet32(&b[14]), 40u);
    EXPECT_EQ(LeGet16(&b[26]), 1);
    EXPECT_EQ(LeGet16(&b[28]), 1);
    EXPECT_EQ(LeGet32(&b[30]), 0u);
    EXPECT_EQ(LeGet32(&b[54]), 0x00000000u);
    EXPECT_EQ(LeGet32(&b[58]), 0x00FFFFFFu);
    // Ink is index 0: the text leaves some zero bits in the rows.
    DWORD cbStride = (DWORD)(((w + 31) / 32) * 4);
    size_t cZero = 0;
    for (LONG y = 0; y < h; y++)
        for (LONG x = 0; x < w; x++)
            if (!(b[62 + y * cbStride + x / 8] & (0x80 >> (x % 8))))
                cZero++;
    // The lower bound shows that text was drawn at all, the upper one that ink and ground are not
    // exchanged.
    EXPECT_GT(cZero, 100u);
    EXPECT_LT(cZero, (size_t)(w * h / 2));
    // Behind the rows, zeros up to the size field.
    for (size_t i = 62 + cbStride * h; i < b.size(); i++)
        ASSERT_EQ(b[i], 0) << i;
}

// The run is turned by the font's escapement: at 90 degrees its ink stands
// upright in a picture taller than wide.
TEST_F(TextFiles, TurnedTextStandsInThePicture)
{
    CHAR sz[MAX_PATH] = "";
    WMRENDER r = Render("MMMMMMMM", -90);
    ASSERT_TRUE(DrawTextBitmap(&r, sz));
    std::vector<BYTE> b = FileBytes(sz);
    ASSERT_GE(b.size(), 62u);
    LONG w = (LONG)LeGet32(&b[18]), h = (LONG)LeGet32(&b[22]);
    EXPECT_GT(h, 2 * w);
    DWORD cbStride = (DWORD)(((w + 31) / 32) * 4);
    // The box starts inside out, so the first ink pixel sets all four sides. With no ink x1 stays
    // -1 and the ASSERT_GE below stops the test.
    LONG x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (LONG y = 0; y < h; y++)
        for (LONG x = 0; x < w; x++)
            if (!(b[62 + y * cbStride + x / 8] & (0x80 >> (x % 8)))) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    ASSERT_GE(x1, x0);
    // Differences alone are compared, so it does not matter whether the rows run from the top or
    // from the bottom.
    EXPECT_GT(y1 - y0, 3 * (x1 - x0));
}

TEST_F(TextFiles, CircleMarkIsAlways1500Square)
{
    CHAR sz[MAX_PATH] = "";
    WMRENDER r = Render("A much longer text", -30, 1, 0);
    ASSERT_TRUE(DrawTextBitmap(&r, sz));
    std::vector<BYTE> b = FileBytes(sz);
    ASSERT_GE(b.size(), 62u);
    EXPECT_EQ(LeGet32(&b[18]), 1500u);
    EXPECT_EQ(LeGet32(&b[22]), 1500u);
}

TEST_F(TextFiles, CreateTextWatermarkBitmapTruncatesAndRenders)
{
    CHAR sz[MAX_PATH];
    ASSERT_TRUE(CreateTempFile(sz, "WAT", ".WBF"));
    // The old content is longer than the new bitmap. Were the file not cut, its tail would remain
    // and the length would no longer agree with the size field checked below.
    WriteHostFile(sz, std::vector<BYTE>(2000000, 0x55));
    WATERSET w;
    memset(&w, 0, sizeof w);
    SetTextWatersetDefaults(&w, 0, 0);
    strcpy(w.szText, "Copy");
    ASSERT_TRUE(CreateTextWatermarkBitmap(w, sz, FALSE));
    std::vector<BYTE> b = FileBytes(sz);
    ASSERT_GE(b.size(), 62u);
    EXPECT_EQ(b.size(), LeGet32(&b[2]));
    CHAR szBad[MAX_PATH] = "C:\\no\\such\\folder\\x.WBF";
    EXPECT_FALSE(CreateTextWatermarkBitmap(w, szBad, TRUE));
}

class TextStamp : public WmTest
{};

TEST_F(TextStamp, PresentFileChangesNothing)
{
    SeedStandardMarks(1);
    CHAR sz[MAX_PATH];
    ASSERT_TRUE(CreateTempFile(sz, "WAT", ".WBF"));
    WATERMARKTAGRECORD rec = Stored(1);
    strcpy(rec.szImage, sz);
    // Marker values: the rendering path sets the rectangle to zero, as the next test shows, so an
    // unwanted rewrite would be seen in the comparison.
    rec.alRect[2] = rec.alRect[3] = 7000;
    Seed(1, rec, "Confidential");
    EXPECT_TRUE(MakingTextStamp(&m_ui, 0));
    WATERMARKTAGRECORD after = Stored(1);
    EXPECT_EQ(memcmp(&after, &rec, sizeof rec), 0);
    EXPECT_EQ(m_ui.hStampResource, nullptr);
}

TEST_F(TextStamp, MissingFileIsRenderedAndRecordRewritten)
{
    SeedStandardMarks(1);
    WATERMARKTAGRECORD rec = Stored(1);
    strcpy(rec.szImage, "C:\\gone\\WAT0001.WBF");
    rec.alRect[2] = rec.alRect[3] = 7000;
    Seed(1, rec, "Confidential");
    EXPECT_TRUE(MakingTextStamp(&m_ui, 0));
    WATERMARKTAGRECORD after = Stored(1);
    std::string image = after.szImage;
    EXPECT_NE(image, "C:\\gone\\WAT0001.WBF");
    EXPECT_NE(image.find("\\WAT"), std::string::npos);
    EXPECT_GT(FileBytes(image).size(), 62u);
    for (LONG v : after.alRect)
        EXPECT_EQ(v, 0);
    // Black only: the rewritten record is black.
    EXPECT_EQ(after.dwColor, 0u);
}

TEST_F(TextStamp, BitmapMarkChangesNothing)
{
    SeedStandardMarks(2);
    WATERMARKTAGRECORD before = Stored(2);
    EXPECT_TRUE(MakingTextStamp(&m_ui, 0));
    WATERMARKTAGRECORD after = Stored(2);
    EXPECT_EQ(memcmp(&after, &before, sizeof before), 0);
}

// A file that cannot be written is not stored as the mark's image.
TEST_F(TextStamp, FailedRenderKeepsTheRecord)
{
    SeedStandardMarks(1);
    WATERMARKTAGRECORD before = Stored(1);
    // Mark 1 is seeded without an image name, so a picture has to be made, and that is where the
    // injected failure strikes.
    zvplat::InjectFailure("GetDIBits", 0, 100);
    EXPECT_FALSE(MakingTextStamp(&m_ui, 0));
    WATERMARKTAGRECORD after = Stored(1);
    EXPECT_STREQ(after.szImage, before.szImage);
}

TEST(WatermarkFonts, DefaultFontTable)
{
    WMLOGFONT t, b;
    MakeDefaultFont(&t, 0);
    MakeDefaultFont(&b, 1);
    // A negative height asks for the height of the characters rather than of the cell. The
    // escapement of 300 is 30 degrees.
    EXPECT_EQ(t.lfHeight, -200);
    EXPECT_EQ(t.lfEscapement, 300);
    EXPECT_EQ(t.lfOrientation, 300);
    EXPECT_EQ(t.lfWeight, 400);
    EXPECT_EQ(t.lfOutPrecision, 4);
    EXPECT_EQ(t.lfQuality, 2);
    EXPECT_EQ(b.lfHeight, 0);
    EXPECT_EQ(b.lfWeight, 0);
    EXPECT_EQ(b.lfOutPrecision, 0);
    EXPECT_EQ(b.lfQuality, 1);
    EXPECT_STREQ(t.lfFaceName, b.lfFaceName);
    EXPECT_EQ(t.lfCharSet, b.lfCharSet);
}

TEST(WatermarkFonts, FirstTrueTypeFamilyWinsAndNoneGivesAnEmptyFace)
{
    zvplat::gdi::SetFontFamilies(
        {{u"Raster One", false}, {u"Second TT", true}, {u"Third TT", true}});
    LOGFONTW lf;
    memset(&lf, 0, sizeof lf);
    GetDefaultFont(&lf);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"Second TT");
    zvplat::gdi::SetFontFamilies({{u"Raster One", false}});
    GetDefaultFont(&lf);
    EXPECT_EQ(lf.lfFaceName[0], 0);
    // Takes the made-up families away again, as there is no fixture here to do it.
    zvplat::gdi::SetFontFamilies({});
}

TEST(WatermarkFonts, ConversionKeepsOutPrecisionAndBoundsTheFace)
{
    WMLOGFONT wm;
    memset(&wm, 0, sizeof wm);
    wm.lfHeight = -123;
    wm.lfWeight = 700;
    wm.lfOutPrecision = 9;
    wm.lfQuality = 2;
    memset(wm.lfFaceName, 'F', sizeof wm.lfFaceName); // no terminator at all
    LOGFONTW lf;
    // The target is filled with a pattern, so a field the conversion leaves out would not pass as
    // a zero. The output precision then gets a value of its own, 7, to tell it from the 9 in the
    // source.
    memset(&lf, 0x11, sizeof lf);
    lf.lfOutPrecision = 7;
    ConvertWMLOGFONTtoLOGFONT(&lf, &wm);
    EXPECT_EQ(lf.lfHeight, -123);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfOutPrecision, 7);
    EXPECT_EQ(lf.lfQuality, 2);
    // LF_FACESIZE is 32, so 31 letters remain. Building the string reads up to the terminator,
    // which proves that one was written.
    EXPECT_EQ(std::u16string(lf.lfFaceName), std::u16string(LF_FACESIZE - 1, u'F'));
}

} // namespace
