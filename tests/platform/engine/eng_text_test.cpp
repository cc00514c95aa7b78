// The engine's text objects: faces found through fontconfig and opened with
// FreeType (DejaVu Sans and DejaVu Sans Mono from the Debian package
// fonts-dejavu-core), their metrics and glyph bitmaps, strings laid out from
// the advance widths and enumerated in batches, device-font strings from the
// driver's widths, and the engine's own drawing of text on a bitmap.
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "fake_device.h"
#include "zvplat/engine_text.h"

namespace {

zvplat::FontRealization Em(LONG lEm, LONG lEscapement = 0)
{
    zvplat::FontRealization r;
    r.lEmPixels = lEm;
    r.lEscapement = lEscapement;
    return r;
}

struct Font
{
    FONTOBJ *pfo;
    explicit Font(FONTOBJ *p) : pfo(p) {}
    ~Font() { zvplat::DeleteEngineFont(pfo); }
};
struct Str
{
    STROBJ *pstro;
    explicit Str(STROBJ *p) : pstro(p) {}
    ~Str() { zvplat::DeleteEngineStr(pstro); }
};

const GLYPHBITS *Bits(FONTOBJ *pfo, HGLYPH hg)
{
    GLYPHDATA *pgd = nullptr;
    if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, (PVOID *)&pgd) != 1)
        return nullptr;
    return pgd->gdf.pgb;
}

} // namespace

TEST(EngText, FacesAreFoundByFamilyAndStyle)
{
    struct Case
    {
        const char *family, *style, *file;
    };
    const Case cases[] = {{"DejaVu Sans", "Book", "DejaVuSans.ttf"},
                          {"DejaVu Sans", "Bold", "DejaVuSans-Bold.ttf"},
                          {"dejavu sans mono", "Book", "DejaVuSansMono.ttf"}};
    for (const Case &c : cases) {
        Font f(zvplat::CreateTrueTypeFontObj(c.family, c.style, Em(40)));
        ASSERT_NE(f.pfo, nullptr) << c.family << " " << c.style;
        std::string file = zvplat::FontObjFile(f.pfo);
        EXPECT_EQ(file.substr(file.rfind('/') + 1), c.file);
        EXPECT_EQ(f.pfo->flFontType & FO_TYPE_TRUETYPE, (FLONG)FO_TYPE_TRUETYPE);
    }
}

TEST(EngText, BadFacesAndSizesAreRefused)
{
    SetLastError(0);
    EXPECT_EQ(zvplat::CreateTrueTypeFontObj("No Such Family ZV", "Book", Em(40)), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    // A file fontconfig would list but FreeType cannot open.
    std::string path = ::testing::TempDir() + "zv_broken.ttf";
    std::ofstream(path) << "not a font at all";
    SetLastError(0);
    EXPECT_EQ(zvplat::CreateTrueTypeFontObjFromFile(path, Em(40)), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_BAD_FORMAT);
    std::remove(path.c_str());
    for (LONG lEm : {0L, -5L, 20000L}) {
        SetLastError(0);
        EXPECT_EQ(zvplat::CreateTrueTypeFontObj("DejaVu Sans", "Book", Em(lEm)), nullptr);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    }
}

TEST(EngText, MetricsTransformAndUniquenessComeFromTheFace)
{
    Font sans(zvplat::CreateTrueTypeFontObj("DejaVu Sans", "Book", Em(40)));
    Font again(zvplat::CreateTrueTypeFontObj("DejaVu Sans", "Book", Em(40)));
    Font mono(zvplat::CreateTrueTypeFontObj("DejaVu Sans Mono", "Book", Em(40)));
    ASSERT_TRUE(sans.pfo && again.pfo && mono.pfo);
    IFIMETRICS *pifi = FONTOBJ_pifi(sans.pfo);
    ASSERT_NE(pifi, nullptr);
    EXPECT_EQ(std::u16string(pifi->wszFamilyName), u"DejaVu Sans");
    EXPECT_EQ(pifi->fwdUnitsPerEm, 2048);
    EXPECT_EQ(pifi->jWinPitchAndFamily & 3, IFI_VARIABLE_PITCH);
    EXPECT_EQ(FONTOBJ_pifi(mono.pfo)->jWinPitchAndFamily & 3, IFI_FIXED_PITCH);
    EXPECT_GT(pifi->fwdWinAscender, 0);
    EXPECT_GT(pifi->fwdWinDescender, 0);
    // Every realisation is its own font; the same file keeps its file value.
    EXPECT_NE(sans.pfo->iUniq, again.pfo->iUniq);
    EXPECT_EQ(sans.pfo->iTTUniq, again.pfo->iTTUniq);
    EXPECT_NE(sans.pfo->iTTUniq, mono.pfo->iTTUniq);
    // The transform takes the em (2048 units) to 40 pixels.
    POINTL in = {0, 2048}, out = {};
    ASSERT_TRUE(XFORMOBJ_bApplyXform(FONTOBJ_pxoGetXform(sans.pfo), XF_LTOL, 1, &in, &out));
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 40);
}

TEST(EngText, GlyphBitmapsFollowSizeRotationAndSimulation)
{
    Font upright(zvplat::CreateTrueTypeFontObj("DejaVu Sans", "Book", Em(60)));
    Font turned(zvplat::CreateTrueTypeFontObj("DejaVu Sans", "Book", Em(60, 900)));
    zvplat::FontRealization rb = Em(60);
    rb.bSimBold = true;
    Font bold(zvplat::CreateTrueTypeFontObj("DejaVu Sans", "Book", rb));
    Str s(zvplat::CreateStrObj(upright.pfo, u"l", POINTL{0, 0}));
    HGLYPH hg = s.pstro->pgp[0].hg;
    const GLYPHBITS *pgb = Bits(upright.pfo, hg);
    ASSERT_NE(pgb, nullptr);
    // An upright 'l' is tall and thin and stands above the baseline.
    EXPECT_GT(pgb->sizlBitmap.cy, 3 * pgb->sizlBitmap.cx);
    EXPECT_LT(pgb->ptlOrigin.y, -30);
    LONG cyUpright = pgb->sizlBitmap.cy, cxUpright = pgb->sizlBitmap.cx;
    const GLYPHBITS *pgbTurned = Bits(turned.pfo, hg);
    ASSERT_NE(pgbTurned, nullptr);
    EXPECT_NEAR(pgbTurned->sizlBitmap.cx, cyUpright, 2);
    EXPECT_LT(pgbTurned->ptlOrigin.x, -30); // turned left: the stem lies left of the origin
    const GLYPHBITS *pgbBold = Bits(bold.pfo, hg);
    ASSERT_NE(pgbBold, nullptr);
    EXPECT_GT(pgbBold->sizlBitmap.cx, cxUpright);
    EXPECT_EQ(bold.pfo->flFontType & FO_SIM_BOLD, (FLONG)FO_SIM_BOLD);
    // Some pixel of the stem is set.
    bool bInk = false;
    for (LONG i = 0; i < (pgb->sizlBitmap.cx + 7) / 8 * pgb->sizlBitmap.cy; i++)
        bInk = bInk || pgb->aj[i] != 0;
    EXPECT_TRUE(bInk);
}

TEST(EngText, StringsAreEnumeratedInBatches)
{
    Font mono(zvplat::CreateTrueTypeFontObj("DejaVu Sans Mono", "Book", Em(40)));
    const std::u16string text = u"abcdefghijkl";
    Str all(zvplat::CreateStrObj(mono.pfo, text, POINTL{100, 200}));
    Str batched(zvplat::CreateStrObj(mono.pfo, text, POINTL{100, 200}, 5));
    ASSERT_NE(all.pstro->pgp, nullptr);
    EXPECT_EQ(batched.pstro->pgp, nullptr);
    EXPECT_EQ(batched.pstro->cGlyphs, 12u);
    // A fixed-pitch face on a level baseline has a whole-pixel increment.
    ULONG inc = all.pstro->ulCharInc;
    ASSERT_GT(inc, 0u);
    EXPECT_TRUE(all.pstro->flAccel & SO_FLAG_DEFAULT_PLACEMENT);
    std::vector<ULONG> sizes;
    std::vector<GLYPHPOS> seen;
    STROBJ_vEnumStart(batched.pstro);
    BOOL bMore;
    do {
        ULONG c = 0;
        GLYPHPOS *pgp = nullptr;
        bMore = STROBJ_bEnum(batched.pstro, &c, &pgp);
        sizes.push_back(c);
        seen.insert(seen.end(), pgp, pgp + c);
    } while (bMore);
    EXPECT_EQ(sizes, (std::vector<ULONG>{5, 5, 2}));
    ASSERT_EQ(seen.size(), 12u);
    for (size_t k = 0; k < 12; k++) {
        EXPECT_EQ(seen[k].ptl.x, 100 + (LONG)(k * inc)) << k;
        EXPECT_EQ(seen[k].ptl.y, 200);
        EXPECT_EQ(seen[k].hg, all.pstro->pgp[k].hg);
    }
    // A proportional face has no fixed increment.
    Font sans(zvplat::CreateTrueTypeFontObj("DejaVu Sans", "Book", Em(40)));
    Str prop(zvplat::CreateStrObj(sans.pfo, u"Wil", POINTL{0, 0}));
    EXPECT_EQ(prop.pstro->ulCharInc, 0u);
}

namespace {
// A driver's advance widths: 10 pixels for every glyph but 'W' (25).
BOOL FakeAdvanceWidths(DHPDEV, FONTOBJ *, ULONG iMode, HGLYPH *phg, PVOID pv, ULONG c)
{
    if (iMode != QAW_GETWIDTHS)
        return FALSE;
    for (ULONG i = 0; i < c; i++)
        ((USHORT *)pv)[i] = (USHORT)((phg[i] == 'W' ? 25 : 10) * 16);
    return TRUE;
}
} // namespace

TEST(EngText, DeviceFontStringsAdvanceByTheDriversWidths)
{
    HDEV hdev = zvplat::CreateEngineDevice(zvplat::EngineDeviceSetup{});
    PFN entries[INDEX_LAST] = {};
    entries[INDEX_DrvQueryAdvanceWidths] = (PFN)FakeAdvanceWidths;
    zvplat::BindEngineDriver(hdev, entries, INDEX_LAST);
    IFIMETRICS ifi = {};
    ifi.fwdUnitsPerEm = 1000;
    Font dev(zvplat::CreateDeviceFontObj(hdev, nullptr, 3, &ifi, Em(50)));
    ASSERT_NE(dev.pfo, nullptr);
    EXPECT_EQ(dev.pfo->flFontType & FO_TYPE_DEVICE, (FLONG)FO_TYPE_DEVICE);
    EXPECT_EQ(dev.pfo->iFace, 3u);
    EXPECT_EQ(FONTOBJ_pifi(dev.pfo)->fwdUnitsPerEm, 1000);
    Str s(zvplat::CreateStrObj(dev.pfo, u"AWB", POINTL{100, 200}));
    ASSERT_NE(s.pstro, nullptr);
    EXPECT_EQ(s.pstro->pgp[0].hg, (HGLYPH)'A'); // the code is the glyph handle
    EXPECT_EQ(s.pstro->pgp[0].ptl.x, 100);
    EXPECT_EQ(s.pstro->pgp[1].ptl.x, 110);
    EXPECT_EQ(s.pstro->pgp[2].ptl.x, 135);
    // A device font has no glyphs the engine could draw.
    HGLYPH hg = 'A';
    PVOID pv = nullptr;
    EXPECT_EQ(FONTOBJ_cGetGlyphs(dev.pfo, FO_GLYPHBITS, 1, &hg, &pv), 0u);
    zvplat::UnbindEngineDriver(hdev);
    // Without the driver's widths the string cannot be laid out.
    SetLastError(0);
    EXPECT_EQ(zvplat::CreateStrObj(dev.pfo, u"A", POINTL{0, 0}), nullptr);
    zvplat::DeleteEngineDevice(hdev);
}

// A device font's transform takes its units per em to the em asked for; the
// driver gives no metrics, so a font made without them is in the device font
// units, 1000 to the em, turned with the escapement.
TEST(EngText, DeviceFontTransformScalesItsEmToTheSizeAskedFor)
{
    IFIMETRICS ifi = {};
    ifi.fwdUnitsPerEm = 2048;
    struct Case
    {
        const char *name;
        const IFIMETRICS *pifi;
        LONG lEsc;
        LONG lUnits;
        POINTFIX want;
    } cases[] = {
        {"the driver's units", &ifi, 0, 2048, {0, 60 * 16}},
        {"no metrics", nullptr, 0, 1000, {0, 60 * 16}},
        {"no metrics, turned a quarter", nullptr, 900, 1000, {60 * 16, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvplat::FontRealization r = Em(60);
        r.lEscapement = c.lEsc;
        Font dev(zvplat::CreateDeviceFontObj(nullptr, nullptr, 1, c.pifi, r));
        ASSERT_NE(dev.pfo, nullptr);
        XFORMOBJ *pxo = FONTOBJ_pxoGetXform(dev.pfo);
        ASSERT_NE(pxo, nullptr);
        POINTL ptl = {0, c.lUnits};
        POINTFIX ptfx = {};
        ASSERT_TRUE(XFORMOBJ_bApplyXform(pxo, XF_LTOFX, 1, &ptl, &ptfx));
        EXPECT_EQ(ptfx.x, c.want.x);
        EXPECT_EQ(ptfx.y, c.want.y);
    }
}

TEST(EngText, TheEngineDrawsTextOnABitmap)
{
    Font sans(zvplat::CreateTrueTypeFontObj("DejaVu Sans", "Book", Em(40)));
    SURFOBJ *pso = nullptr;
    HSURF h = MakeBitmap32(200, 100, 0xFFFFFF, &pso);
    CLIPOBJ *pco = zvplat::CreateTrivialClipObj(RECTL{0, 0, 200, 100});
    BRUSHOBJ *black = zvplat::CreateSolidBrushObj(0x000000, pso);
    BRUSHOBJ *grey = zvplat::CreateSolidBrushObj(0x808080, pso);
    Str s(zvplat::CreateStrObj(sans.pfo, u"H", POINTL{20, 60}));
    RECTL opaque = {0, 70, 200, 100};
    RECTL extra[2] = {{10, 90, 190, 92}, {0, 0, 0, 0}};
    ASSERT_TRUE(zvplat::EngineTextOut(pso, s.pstro, sans.pfo, pco, extra, &opaque, black, grey,
                                      nullptr, 0x0D0D));
    const GLYPHBITS *pgb = Bits(sans.pfo, s.pstro->pgp[0].hg);
    ASSERT_NE(pgb, nullptr);
    // The glyph's pixels are black where its bitmap is set, white around it.
    LONG x0 = 20 + pgb->ptlOrigin.x, y0 = 60 + pgb->ptlOrigin.y;
    LONG cbRow = (pgb->sizlBitmap.cx + 7) / 8, cSet = 0;
    for (LONG y = 0; y < pgb->sizlBitmap.cy; y++)
        for (LONG x = 0; x < pgb->sizlBitmap.cx; x++) {
            bool bSet = pgb->aj[y * cbRow + x / 8] & (0x80 >> (x % 8));
            if (y0 + y >= 70)
                continue;
            EXPECT_EQ(Pixel32(pso, x0 + x, y0 + y), bSet ? 0x000000u : 0xFFFFFFu) << x << "," << y;
            cSet += bSet;
        }
    EXPECT_GT(cSet, 50);
    EXPECT_EQ(Pixel32(pso, 5, 5), 0xFFFFFFu);
    EXPECT_EQ(Pixel32(pso, 150, 80), 0x808080u); // the opaque rectangle
    EXPECT_EQ(Pixel32(pso, 100, 91), 0x000000u); // the extra rectangle over it
    zvplat::DeleteEngineBrush(black);
    zvplat::DeleteEngineBrush(grey);
    zvplat::DeleteEngineClip(pco);
    EngDeleteSurface(h);
}
