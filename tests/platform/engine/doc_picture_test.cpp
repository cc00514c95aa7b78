// Text and pictures of a document as the driver receives them: the source
// bitmap and colour table of each kind of picture, DrvBitBlt at its own size
// and DrvStretchBlt otherwise, and the font a text reaches DrvTextOut in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_device.h"
#include "zvplat/docbitmap.h"
#include "zvplat/docplayer.h"
#include "zvplat/engine_objects.h"

namespace {

struct Received
{
    std::string call; // "BitBlt CCCC l,t,r,b" or "StretchBlt l,t,r,b from l,t,r,b"
    ULONG iFormat = 0;
    LONG cx = 0, cy = 0;
    std::vector<ULONG> table; // the translation's entries
    std::vector<BYTE> firstRow;
};

std::vector<Received> g_received;
std::vector<std::string> g_texts; // "TextOut device|truetype N glyphs"
bool g_bDeviceWidths = false;     // the fake driver has widths for its device font 1

void Keep(const std::string &call, SURFOBJ *psoSrc, XLATEOBJ *pxlo)
{
    Received r;
    r.call = call;
    if (psoSrc) {
        r.iFormat = psoSrc->iBitmapFormat;
        r.cx = psoSrc->sizlBitmap.cx;
        r.cy = psoSrc->sizlBitmap.cy;
        const BYTE *row = (const BYTE *)psoSrc->pvScan0;
        r.firstRow.assign(row, row + std::min<LONG>(std::abs(psoSrc->lDelta), 8));
    }
    if (pxlo && pxlo->pulXlate)
        r.table.assign(pxlo->pulXlate, pxlo->pulXlate + pxlo->cEntries);
    g_received.push_back(r);
}

BOOL PictureBitBlt(SURFOBJ *, SURFOBJ *psoSrc, SURFOBJ *, CLIPOBJ *, XLATEOBJ *pxlo, RECTL *prclTrg,
                   POINTL *, POINTL *, BRUSHOBJ *, POINTL *, ROP4 rop4)
{
    char b[32];
    snprintf(b, sizeof(b), "BitBlt %04X ", (unsigned)rop4);
    Keep(b + fake::Rect(prclTrg), psoSrc, pxlo);
    return TRUE;
}

BOOL PictureStretchBlt(SURFOBJ *, SURFOBJ *psoSrc, SURFOBJ *, CLIPOBJ *, XLATEOBJ *pxlo,
                       COLORADJUSTMENT *, POINTL *, RECTL *prclDest, RECTL *prclSrc, POINTL *,
                       ULONG iMode)
{
    Keep("StretchBlt " + fake::Rect(prclDest) + " from " + fake::Rect(prclSrc) +
             (iMode == COLORONCOLOR ? " coloroncolor" : ""),
         psoSrc, pxlo);
    return TRUE;
}

BOOL PictureTextOut(SURFOBJ *, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *, RECTL *, RECTL *, BRUSHOBJ *,
                    BRUSHOBJ *, POINTL *, MIX)
{
    g_texts.push_back(std::string("TextOut ") +
                      (pfo->flFontType & FO_TYPE_DEVICE ? "device " : "truetype ") +
                      std::to_string(pstro->cGlyphs));
    // Like the driver: a device font it does not have is refused.
    return !(pfo->flFontType & FO_TYPE_DEVICE) || pfo->iFace == 1;
}

BOOL PictureAdvanceWidths(DHPDEV, FONTOBJ *pfo, ULONG, HGLYPH *, PVOID pv, ULONG c)
{
    if (!g_bDeviceWidths || pfo->iFace != 1)
        return FALSE;
    for (ULONG i = 0; i < c; i++)
        ((USHORT *)pv)[i] = 30 * 16;
    return TRUE;
}

class PictureTarget : public zvplat::DocTarget
{
  public:
    explicit PictureTarget(SURFOBJ *pso) : m_pso(pso) {}
    SURFOBJ *Surface() override { return m_pso; }
    bool StartDoc(const std::u16string &, DWORD) override { return true; }
    bool StartPage() override { return true; }
    bool SendPage() override { return true; }
    bool EndDoc() override { return true; }

  private:
    SURFOBJ *m_pso;
};

class DocPicture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_received.clear();
        g_texts.clear();
        g_bDeviceWidths = false;
        PFN entries[INDEX_LAST] = {};
        entries[INDEX_DrvCopyBits] = (PFN)fake::FakeCopyBits;
        entries[INDEX_DrvBitBlt] = (PFN)PictureBitBlt;
        entries[INDEX_DrvStretchBlt] = (PFN)PictureStretchBlt;
        entries[INDEX_DrvTextOut] = (PFN)PictureTextOut;
        entries[INDEX_DrvQueryAdvanceWidths] = (PFN)PictureAdvanceWidths;
        zvplat::BindEngineDriver(m_dev.hdev, entries, INDEX_LAST);
    }

    void Play(const std::string &text)
    {
        zvplat::DocParseResult r = zvplat::ParseDocument(text, ZV_SOURCE_DIR "/examples");
        ASSERT_TRUE(r.ok) << r.line << ": " << r.message;
        PictureTarget target(m_dev.pso);
        std::string error;
        EXPECT_TRUE(zvplat::PlayDocumentTo(target, r.commands, 1, &error)) << error;
    }

    FakeDevice m_dev{HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT, 1000, 1000};
};

} // namespace

// Each kind of PNG reaches the driver as the engine hands over an
// application's bitmap: in its own depth with its colour table, by DrvBitBlt
// when it keeps its size and DrvStretchBlt into any other rectangle.
TEST_F(DocPicture, EachKindOfPictureReachesTheDriverAsItsOwnBitmap)
{
    Play("document d\npage\n"
         "image 10 20 240 160 scan.png\n"
         "image 0 0 128 96 shade.png\n"
         "image 5 5 96 48 badge.png\n"
         "image 100 200 320 240 photo.png\n"
         "transform translate 300 400\ntransform scale 2\n"
         "image 0 0 120 80 scan.png\n"
         "end-page\nend-document\n");
    ASSERT_EQ(g_received.size(), 5u);
    EXPECT_EQ(g_received[0].call, "BitBlt CCCC 10,20,250,180");
    EXPECT_EQ(g_received[0].iFormat, (ULONG)BMF_1BPP);
    EXPECT_EQ(g_received[0].table, (std::vector<ULONG>{0x000000, 0xFFFFFF}));
    EXPECT_EQ(g_received[1].call, "StretchBlt 0,0,128,96 from 0,0,64,64 coloroncolor");
    EXPECT_EQ(g_received[1].iFormat, (ULONG)BMF_8BPP);
    ASSERT_EQ(g_received[1].table.size(), 256u);
    EXPECT_EQ(g_received[1].table[0x80], 0x808080u);
    EXPECT_EQ(g_received[2].call, "StretchBlt 5,5,101,53 from 0,0,48,48 coloroncolor");
    EXPECT_EQ(g_received[2].iFormat, (ULONG)BMF_4BPP);
    ASSERT_EQ(g_received[2].table.size(), 16u);
    EXPECT_EQ(g_received[2].table[1], 0xC81E1Eu);
    EXPECT_EQ(g_received[3].call, "StretchBlt 100,200,420,440 from 0,0,160,120 coloroncolor");
    EXPECT_EQ(g_received[3].iFormat, (ULONG)BMF_24BPP);
    // The photograph's first pixel, blue first, as the file holds it.
    LONG cx = 0, cy = 0;
    std::vector<ULONG> colors;
    std::string error;
    ASSERT_TRUE(
        zvplat::ReadPngColors(ZV_SOURCE_DIR "/examples/photo.png", &cx, &cy, &colors, &error))
        << error;
    ULONG first = colors[0];
    EXPECT_EQ(g_received[3].firstRow[0], (BYTE)first);
    EXPECT_EQ(g_received[3].firstRow[1], (BYTE)(first >> 8));
    EXPECT_EQ(g_received[3].firstRow[2], (BYTE)(first >> 16));
    // The transform moves and scales the rectangle back to the picture's own size.
    EXPECT_EQ(g_received[4].call, "BitBlt CCCC 300,400,540,560");
    EXPECT_EQ(g_received[0].firstRow, g_received[4].firstRow);
}

// A device font the driver has takes text its code page holds; a font number
// it lacks, or a string of other characters, prints in the TrueType face.
TEST_F(DocPicture, DeviceFontsGiveWayToTheFaceWhereTheyCannotPrintTheText)
{
    const std::string doc = "document d\npage\n"
                            "font DejaVu Sans 40 device=1\ntext 10 100 Hello\n"
                            "text 10 200 日本\n"
                            "font DejaVu Sans 40 device=2\ntext 10 300 Hello\n"
                            "font DejaVu Sans 40\ntext 10 400 Hi\n"
                            "end-page\nend-document\n";
    g_bDeviceWidths = true;
    Play(doc);
    // Font 2 has no widths: the face prints it.
    EXPECT_EQ(g_texts, (std::vector<std::string>{"TextOut device 5", "TextOut truetype 2",
                                                 "TextOut truetype 5", "TextOut truetype 2"}));
    // A driver without widths for its device fonts: every line in the face.
    g_texts.clear();
    g_bDeviceWidths = false;
    Play(doc);
    EXPECT_EQ(g_texts, (std::vector<std::string>{"TextOut truetype 5", "TextOut truetype 2",
                                                 "TextOut truetype 5", "TextOut truetype 2"}));
}
