// Font objects of the engine: TrueType faces found through fontconfig and
// opened with FreeType, device fonts of the driver, their metrics, their
// transform to device space and their glyph bitmaps rendered by FreeType at
// the device resolution.
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "engine/eng_font.h"
#include "win/strings.h"
#include "zvplat/engine_objects.h"
#include "zvplat/engine_text.h"
#include "base/entry.h"

namespace zvplat::eng {

namespace {

// This mutex is not recursive. FontOf, GlyphBits, GlyphOfChar and OpenFile take it themselves, so
// none of them may be called while it is held; Library and Register expect the caller to hold it
// already.
std::mutex g_lock; // FreeType faces and the tables below
FT_Library g_ft = nullptr;
// One counter numbers both fonts and font files. It starts at 1, so 0 stays free as the file
// number of fonts that have no file.
ULONG g_nextUniq = 1;
// Keyed by path, "#" and face index, so reopening the same face answers the same file number.
std::map<std::string, ULONG> g_fileUniq;
std::unordered_map<const FONTOBJ *, Font *> g_fonts;
std::unordered_map<FONTOBJ *, XFORMOBJ *> g_foreignXforms; // font objects a test built

// At this bound the point size sum in Register, lEmPixels * 72, is 1179648 and stays well inside a
// 32-bit LONG.
constexpr LONG kMaxEmPixels = 16384;
// The sideways shift per unit of height: a point 100 pixels above the baseline moves 20 pixels
// along it.
constexpr double kItalicShear = 0.2;

FT_Library Library()
{
    // A failed start leaves the pointer null, so the next call tries again.
    if (g_ft == nullptr && FT_Init_FreeType(&g_ft) != 0)
        g_ft = nullptr;
    return g_ft;
}

// UTF-8 of a face name to at most cch - 1 UTF-16 units, NUL-terminated.
void WidenName(const char *psz, WCHAR *pwsz, size_t cch)
{
    size_t n = 0;
    const unsigned char *p = (const unsigned char *)(psz ? psz : "");
    // One unit is kept back for the terminator. cch must be at least 1, because the terminator is
    // written even when no character fits.
    while (*p && n + 1 < cch) {
        char32_t c = *p++;
        // The lead byte tells how many continuation bytes follow. For 0xC3 0xA9, more is 1, c is
        // masked to 0x03, and the loop below makes (0x03 << 6) | 0x29 = 0xE9.
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
        // A sequence that is cut short ends at the first byte that is not a continuation byte, so
        // the terminating NUL is never stepped over.
        for (; more > 0 && (*p & 0xC0) == 0x80; more--)
            c = (c << 6) | (*p++ & 0x3F);
        pwsz[n++] = c > 0xFFFF ? u'?' : (WCHAR)c;
    }
    pwsz[n] = 0;
}

SHORT Clamp16(long v)
{
    return (SHORT)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

// Needs f.face and f.r to be set. The general face values go in first, and those of the OS/2 table
// then replace them where the face has that table.
void FillMetrics(Font &f)
{
    FT_Face face = f.face;
    IFIMETRICS &ifi = f.ifi;
    // The style flags below are only ORed in, so they rely on this clearing.
    memset(&ifi, 0, sizeof(ifi));
    ifi.cjThis = sizeof(ifi);
    WidenName(face->family_name, ifi.wszFamilyName, IFI_FAMILY_CCH);
    ifi.jWinCharSet = ANSI_CHARSET;
    ifi.jWinPitchAndFamily = FT_IS_FIXED_WIDTH(face) ? IFI_FIXED_PITCH : IFI_VARIABLE_PITCH;
    if (face->style_flags & FT_STYLE_FLAG_ITALIC)
        ifi.fsStyle |= IFI_ITALIC;
    if (face->style_flags & FT_STYLE_FLAG_BOLD)
        ifi.fsStyle |= IFI_BOLD;
    ifi.fsSimulations = IFI_SIM_ITALIC | IFI_SIM_BOLD;
    FT_UInt gi = 0;
    FT_ULong first = FT_Get_First_Char(face, &gi), last = first;
    // FreeType lists the mapped characters in ascending order and sets gi to 0 at the end. The
    // walk also stops past 0xFFFF because the metrics hold 16-bit characters.
    for (FT_ULong c = first; gi != 0 && c <= 0xFFFF; c = FT_Get_Next_Char(face, c, &gi))
        last = c;
    ifi.wcFirstChar = (WCHAR)(first > 0xFFFF ? 0xFFFF : first);
    ifi.wcLastChar = (WCHAR)last;
    ifi.wcDefaultChar = u' ';
    ifi.fwdUnitsPerEm = face->units_per_EM;
    ifi.fwdMaxCharInc = Clamp16(face->max_advance_width);
    // Half the widest advance serves as the average until the OS/2 table supplies a positive one.
    ifi.fwdAveCharWidth = Clamp16(face->max_advance_width / 2);
    ifi.fwdWinAscender = Clamp16(face->ascender);
    // FreeType counts the descender as negative below the baseline, while this field holds a
    // positive distance: -200 becomes 200.
    ifi.fwdWinDescender = Clamp16(-face->descender);
    if (auto *os2 = (TT_OS2 *)FT_Get_Sfnt_Table(face, FT_SFNT_OS2)) {
        if (os2->xAvgCharWidth > 0)
            ifi.fwdAveCharWidth = Clamp16(os2->xAvgCharWidth);
        ifi.fwdWinAscender = Clamp16(os2->usWinAscent);
        ifi.fwdWinDescender = Clamp16(os2->usWinDescent);
        ifi.wcDefaultChar = os2->usDefaultChar ? (WCHAR)os2->usDefaultChar : u' ';
        // A face for Japanese without the Latin 1 page reports the Japanese set.
        if ((os2->ulCodePageRange1 & (1u << 17)) && !(os2->ulCodePageRange1 & 1u))
            ifi.jWinCharSet = SHIFTJIS_CHARSET;
    }
    if (auto *head = (TT_Header *)FT_Get_Sfnt_Table(face, FT_SFNT_HEAD))
        ifi.fwdLowestPPEm = head->Lowest_Rec_PPEM;
    ifi.ulAspectX = ifi.ulAspectY = (WORD)(f.r.ulDpi > 0xFFFF ? 0xFFFF : f.r.ulDpi);
}

bool CheckRealization(const FontRealization &r)
{
    // The resolution must not be zero because Register divides by it.
    if (r.lEmPixels <= 0 || r.lEmPixels > kMaxEmPixels || r.ulDpi == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// The transform from notional units (y down, like the device) to device
// pixels: the em scale and the baseline's rotation.
XFORMOBJ *MakeXform(const FontRealization &r, WORD wUnitsPerEm)
{
    // An em of 100 pixels over 1000 units gives 0.1. With no units known, one notional unit is one
    // pixel.
    double s = wUnitsPerEm ? (double)r.lEmPixels / wUnitsPerEm : 1.0;
    // The escapement is in tenths of a degree: 900 gives a quarter turn.
    double a = r.lEscapement * M_PI / 1800.0;
    double c = std::cos(a), sn = std::sin(a);
    // The cosine of a quarter turn comes out near 6e-17 rather than 0. Snapping it, and the sine
    // likewise, keeps right-angle rotations free of tiny cross terms.
    if (std::fabs(c) < 1e-12)
        c = 0;
    if (std::fabs(sn) < 1e-12)
        sn = 0;
    // The minus sign turns the baseline upwards in a space where y grows downwards: at scale 0.1
    // and escapement 900 the matrix is {0, -0.1, 0.1, 0}, so a step along x goes to negative y.
    FLOATOBJ_XFORM m = {
        (FLOATOBJ)(s * c), (FLOATOBJ)(-s * sn), (FLOATOBJ)(s * sn), (FLOATOBJ)(s * c), 0, 0};
    return CreateXformObj(m);
}

// Call with g_lock held and the font otherwise complete, since FontOf can find it from here on. An
// iFileUniq of 0 means the font has no file.
void Register(Font *f, ULONG iFileUniq)
{
    f->fo.iUniq = g_nextUniq++;
    f->fo.iTTUniq = iFileUniq;
    f->fo.iFile = iFileUniq;
    f->fo.sizLogResPpi.cx = f->fo.sizLogResPpi.cy = (LONG)f->r.ulDpi;
    // The em in whole points, rounded down: 100 pixels at 600 dpi give 7200 / 600 = 12.
    f->fo.ulStyleSize = (ULONG)(f->r.lEmPixels * 72 / (LONG)f->r.ulDpi);
    if (f->r.bSimBold)
        f->fo.flFontType |= FO_SIM_BOLD;
    if (f->r.bSimItalic)
        f->fo.flFontType |= FO_SIM_ITALIC;
    g_fonts[&f->fo] = f;
}

FONTOBJ *OpenFile(const std::string &path, int index, const FontRealization &r)
{
    if (!CheckRealization(r))
        return nullptr;
    // Held to the end of the function, which covers the calls to Library, the face set-up and
    // Register.
    std::lock_guard<std::mutex> guard(g_lock);
    FT_Library lib = Library();
    FT_Face face = nullptr;
    if (lib == nullptr || FT_New_Face(lib, path.c_str(), index, &face) != 0) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0 ||
        FT_Set_Pixel_Sizes(face, 0, (FT_UInt)r.lEmPixels) != 0) {
        // No Font owns the face yet, so it has to be closed here.
        FT_Done_Face(face);
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    auto *f = new Font;
    f->face = face;
    f->r = r;
    f->file = path;
    f->fo.flFontType = FO_TYPE_TRUETYPE;
    // Must come before MakeXform, which takes the units per em from these metrics.
    FillMetrics(*f);
    f->bHasIfi = true;
    f->pxo = MakeXform(r, f->ifi.fwdUnitsPerEm);
    // The baseline's rotation and the italic slant, in FreeType's y-up space.
    double a = r.lEscapement * M_PI / 1800.0;
    // The matrix slants first and then rotates. Its entries are 16.16 fixed point: upright italic
    // text gives 65536, 13107, 0, 65536. The slant is only in this matrix; the font's XFORMOBJ
    // carries just scale and rotation.
    double c = std::cos(a), sn = std::sin(a), k = r.bSimItalic ? kItalicShear : 0.0;
    FT_Matrix m = {(FT_Fixed)std::lround(c * 65536), (FT_Fixed)std::lround((k * c - sn) * 65536),
                   (FT_Fixed)std::lround(sn * 65536), (FT_Fixed)std::lround((k * sn + c) * 65536)};
    // The transform stays with the face, so each glyph GlyphBits loads later, and its advance,
    // arrives already slanted and rotated.
    FT_Set_Transform(face, &m, nullptr);
    std::string key = path + "#" + std::to_string(index);
    auto it = g_fileUniq.find(key);
    ULONG iFile = it != g_fileUniq.end() ? it->second : (g_fileUniq[key] = g_nextUniq++);
    Register(f, iFile);
    return &f->fo;
}

} // namespace

// Only the address is looked up and pfo is not read, so an object the engine did not make simply
// answers nullptr. A pointer found here holds until DeleteEngineFont.
Font *FontOf(const FONTOBJ *pfo)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_fonts.find(pfo);
    return it == g_fonts.end() ? nullptr : it->second;
}

// Renders one glyph into the font's store; the stored record, or nullptr.
const GLYPHBITS *GlyphBits(Font &f, HGLYPH hg, FIX *pfxAdvX, FIX *pfxAdvY)
{
    // FreeType loads each glyph into the face's single slot, so the lock must last until the
    // bitmap has been copied out.
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = f.glyphs.find(hg);
    if (it == f.glyphs.end()) {
        // A font without a face has only the glyphs stored by SetFontGlyph; nothing can be
        // rendered for it.
        if (f.face == nullptr)
            return nullptr;
        FT_Face face = f.face;
        if (FT_Load_Glyph(face, hg, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0)
            return nullptr;
        FT_GlyphSlot slot = face->glyph;
        FT_Vector adv = slot->advance;
        if (f.r.bSimBold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // The added weight in 26.6 units is a 24th of the em, but at least one pixel: a
            // 100-pixel em gives 6400 / 24 = 266, about 4.2 pixels.
            FT_Pos strength = std::max<FT_Pos>(64, f.r.lEmPixels * 64 / 24);
            FT_Outline_Embolden(&slot->outline, strength);
            double a = f.r.lEscapement * M_PI / 1800.0;
            // Emboldening the outline leaves the advance alone, so it is lengthened here by the
            // same amount, along the rotated baseline.
            adv.x += (FT_Pos)std::lround(strength * std::cos(a));
            adv.y += (FT_Pos)std::lround(strength * std::sin(a));
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            return nullptr;
        const FT_Bitmap &bm = slot->bitmap;
        LONG cx = (LONG)bm.width, cy = (LONG)bm.rows;
        // An empty bitmap, as a space has, is accepted whatever its pixel mode, because no row is
        // copied from it.
        if (bm.pixel_mode != FT_PIXEL_MODE_MONO && cx != 0 && cy != 0)
            return nullptr;
        size_t cbRow = (size_t)(cx + 7) / 8;
        Glyph g;
        // Rows are packed to whole bytes, so a width of 10 takes 2. Even an empty glyph gets 4
        // zeroed bytes of bitmap.
        g.bits.assign(offsetof(GLYPHBITS, aj) + std::max<size_t>(cbRow * (size_t)cy, 4), 0);
        auto *pgb = reinterpret_cast<GLYPHBITS *>(g.bits.data());
        pgb->ptlOrigin.x = slot->bitmap_left;
        // FreeType measures the top upwards from the baseline: 20 pixels above it becomes -20
        // here.
        pgb->ptlOrigin.y = -slot->bitmap_top;
        pgb->sizlBitmap.cx = cx;
        pgb->sizlBitmap.cy = cy;
        for (LONG y = 0; y < cy; y++) {
            // The copy is stored top row first. With a negative pitch the source is read from its
            // last stored row back: of 3 rows, y = 0 reads stored row 2.
            const BYTE *src = bm.buffer + (bm.pitch >= 0 ? (ptrdiff_t)y * bm.pitch
                                                         : (ptrdiff_t)(cy - 1 - y) * -bm.pitch);
            memcpy(pgb->aj + (size_t)y * cbRow, src, cbRow);
            // For a width of 10 the mask is 0xFF << 6, cut to 0xC0, which keeps the two leftmost
            // bits of the last byte.
            if (cx % 8) // bits beyond the width stay clear
                pgb->aj[(size_t)y * cbRow + cbRow - 1] &= (BYTE)(0xFF << (8 - cx % 8));
        }
        // Ten pixels are 640 in 26.6 and 160 in 28.4.
        g.fxAdvX = (FIX)(adv.x / 4);  // 26.6 to 28.4
        g.fxAdvY = (FIX)(-adv.y / 4); // y up to the device's y down
        it = f.glyphs.emplace(hg, std::move(g)).first;
    }
    if (pfxAdvX)
        *pfxAdvX = it->second.fxAdvX;
    if (pfxAdvY)
        *pfxAdvY = it->second.fxAdvY;
    return reinterpret_cast<const GLYPHBITS *>(it->second.bits.data());
}

HGLYPH GlyphOfChar(Font &f, char32_t c)
{
    if (f.bDevice) {
        // The printer's code of the character in the system code page: the
        // lead byte of a double-byte code in the low byte, as the text record
        // stores it; a character the code page lacks takes its default.
        WCHAR wc = c > 0xFFFF ? u'?' : (WCHAR)c;
        CHAR ab[2] = {0, 0};
        int cb = WideCharToMultiByte(CP_ACP, 0, &wc, 1, ab, 2, NULL, NULL);
        if (cb <= 0)
            return (HGLYPH)u'?';
        // A double-byte code 0x82 0xA0 becomes 0xA082.
        return (HGLYPH)((BYTE)ab[0] | (cb > 1 ? (HGLYPH)(BYTE)ab[1] << 8 : 0));
    }
    // Without a face the character code itself is the glyph handle, so glyphs given to
    // SetFontGlyph must be stored under character codes to be found this way.
    if (f.face == nullptr)
        return (HGLYPH)c;
    std::lock_guard<std::mutex> guard(g_lock);
    return FT_Get_Char_Index(f.face, c); // 0, the missing glyph, when the face lacks it
}

} // namespace zvplat::eng

namespace zvplat {

using namespace eng;

FONTOBJ *CreateTrueTypeFontObjFromFile(const std::string &path, const FontRealization &r)
{
    return OpenFile(path, 0, r);
}

FONTOBJ *CreateTrueTypeFontObj(const std::string &family, const std::string &style,
                               const FontRealization &r)
{
    // Checked before the search, so bad sizes are reported as such and not as a missing font.
    // OpenFile repeats the check for its other caller.
    if (!CheckRealization(r))
        return nullptr;
    std::string file;
    int index = 0;
    {
        // This block ends before OpenFile is called, since OpenFile locks the same mutex.
        std::lock_guard<std::mutex> guard(g_lock);
        if (!FcInit()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
#ifdef ZV_FONT_DIR
        // The fonts the build makes (the models' barcode fonts) are found
        // beside the system's.
        static bool s_bBuildFonts = FcConfigAppFontAddDir(nullptr, (const FcChar8 *)ZV_FONT_DIR);
        (void)s_bBuildFonts;
#endif
        FcPattern *pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, (const FcChar8 *)family.c_str());
        if (!style.empty())
            FcPatternAddString(pat, FC_STYLE, (const FcChar8 *)style.c_str());
        FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res = FcResultNoMatch;
        FcPattern *match = FcFontMatch(nullptr, pat, &res);
        FcPatternDestroy(pat);
        FcChar8 *pszFamily = nullptr, *pszFile = nullptr;
        // fontconfig always offers something; only a face of the family asked for is taken.
        if (match != nullptr &&
            FcPatternGetString(match, FC_FAMILY, 0, &pszFamily) == FcResultMatch &&
            FcStrCmpIgnoreCase(pszFamily, (const FcChar8 *)family.c_str()) == 0 &&
            FcPatternGetString(match, FC_FILE, 0, &pszFile) == FcResultMatch) {
            // The string belongs to the match pattern and is copied before that is destroyed. The
            // index picks the face in a collection file and stays 0 if the pattern has none.
            file = (const char *)pszFile;
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
        }
        if (match != nullptr)
            FcPatternDestroy(match);
    }
    if (file.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return OpenFile(file, index, r);
}

FONTOBJ *CreateDeviceFontObj(HDEV hdev, DHPDEV dhpdev, ULONG iFace, const IFIMETRICS *pifi,
                             const FontRealization &r)
{
    if (!CheckRealization(r) || iFace == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto *f = new Font;
    f->r = r;
    f->bDevice = true;
    f->hdev = hdev;
    f->dhpdev = dhpdev;
    f->fo.flFontType = FO_TYPE_DEVICE;
    f->fo.iFace = iFace;
    if (pifi != nullptr) {
        f->ifi = *pifi;
        f->bHasIfi = true;
    }
    // The driver describes its fonts to nobody (it announces none and has no
    // font query), so without metrics from the caller the notional space is
    // that of the printer font metrics the driver reads: a 1000-unit em. The
    // driver's widths and sizes, lengths under this transform, are then those
    // of the em asked for.
    f->pxo = MakeXform(r, f->bHasIfi && f->ifi.fwdUnitsPerEm ? f->ifi.fwdUnitsPerEm
                                                             : kDeviceFontUnitsPerEm);
    std::lock_guard<std::mutex> guard(g_lock);
    Register(f, 0);
    return &f->fo;
}

// Makes a font with no face behind it; its glyphs come one by one through SetFontGlyph.
FONTOBJ *CreateBitmapFontObj(const FontRealization &r, const IFIMETRICS *pifi)
{
    if (!CheckRealization(r))
        return nullptr;
    auto *f = new Font;
    f->r = r;
    // With metrics from the caller the font reports itself as TrueType, though it still has no
    // face.
    f->fo.flFontType = pifi ? FO_TYPE_TRUETYPE : FO_TYPE_RASTER;
    if (pifi != nullptr) {
        f->ifi = *pifi;
        f->bHasIfi = true;
    }
    f->pxo = MakeXform(r, f->ifi.fwdUnitsPerEm);
    std::lock_guard<std::mutex> guard(g_lock);
    Register(f, 0);
    return &f->fo;
}

bool SetFontGlyph(FONTOBJ *pfo, HGLYPH hg, POINTL ptlOrigin, SIZEL sizl,
                  const std::vector<BYTE> &bits, FIX fxAdvance)
{
    Font *f = FontOf(pfo);
    // The bytes needed with each row padded to a whole byte: 10 by 3 pixels need 2 * 3 = 6. A zero
    // width or height needs none and stores an empty glyph.
    size_t cb = sizl.cx > 0 && sizl.cy > 0 ? (size_t)(sizl.cx + 7) / 8 * (size_t)sizl.cy : 0;
    // Fonts with a face render their own glyphs and device fonts have no bitmaps, so both are
    // refused.
    if (f == nullptr || f->face != nullptr || f->bDevice || sizl.cx < 0 || sizl.cy < 0 ||
        bits.size() < cb) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    Glyph g;
    g.bits.assign(offsetof(GLYPHBITS, aj) + std::max<size_t>(cb, 4), 0);
    auto *pgb = reinterpret_cast<GLYPHBITS *>(g.bits.data());
    pgb->ptlOrigin = ptlOrigin;
    pgb->sizlBitmap = sizl;
    if (cb)
        memcpy(pgb->aj, bits.data(), cb);
    g.fxAdvX = fxAdvance;
    std::lock_guard<std::mutex> guard(g_lock);
    // A second call for the same handle replaces the glyph.
    f->glyphs[hg] = std::move(g);
    return true;
}

void DeleteEngineFont(FONTOBJ *pfo)
{
    Font *f = nullptr;
    {
        // Taking the entry out under the lock lets just one caller go on to delete the font. The
        // face is closed under it too, because it belongs to the shared FreeType library.
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = g_fonts.find(pfo);
        if (it == g_fonts.end())
            return;
        f = it->second;
        g_fonts.erase(it);
        if (f->face)
            FT_Done_Face(f->face);
    }
    DeleteEngineXform(f->pxo);
    delete f;
}

// Answers an empty string for an unknown font and for one that was not opened from a file.
std::string FontObjFile(FONTOBJ *pfo)
{
    Font *f = FontOf(pfo);
    return f ? f->file : std::string();
}

// Only the pointer is kept, so the transform must outlive its entry; passing nullptr removes the
// entry. It has no effect on the engine's own fonts, whose own transform is found first.
void SetFontObjXform(FONTOBJ *pfo, XFORMOBJ *pxo)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (pxo == nullptr)
        g_foreignXforms.erase(pfo);
    else
        g_foreignXforms[pfo] = pxo;
}

} // namespace zvplat

ZVAPI XFORMOBJ *APIENTRY FONTOBJ_pxoGetXform(FONTOBJ *pfo) noexcept
{
    return zvplat::QuietEntry(__func__, nullptr, [&]() -> XFORMOBJ * {
        if (zvplat::eng::Font *f = zvplat::eng::FontOf(pfo))
            return f->pxo;
        // Taken only after FontOf has returned and released the same mutex.
        std::lock_guard<std::mutex> guard(zvplat::eng::g_lock);
        auto it = zvplat::eng::g_foreignXforms.find(pfo);
        return it == zvplat::eng::g_foreignXforms.end() ? nullptr : it->second;
    });
}

ZVAPI IFIMETRICS *APIENTRY FONTOBJ_pifi(FONTOBJ *pfo) noexcept
{
    return zvplat::QuietEntry(__func__, nullptr, [&]() -> IFIMETRICS * {
        zvplat::eng::Font *f = zvplat::eng::FontOf(pfo);
        return f && f->bHasIfi ? &f->ifi : nullptr;
    });
}

// Serves exactly one glyph per call. The answer lives in the Font itself, so the next successful
// call for the same font overwrites it.
ZVAPI ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ *pfo, ULONG iMode, ULONG cGlyph, HGLYPH *phg,
                                        PVOID *ppvGlyph) noexcept
{
    return zvplat::Entry(__func__, 0UL, [&]() -> ULONG {
        zvplat::eng::Font *f = zvplat::eng::FontOf(pfo);
        if (f == nullptr || cGlyph != 1 || phg == NULL || ppvGlyph == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (iMode != FO_GLYPHBITS || f->bDevice) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return 0;
        }
        FIX fxX = 0, fxY = 0;
        const GLYPHBITS *pgb = zvplat::eng::GlyphBits(*f, *phg, &fxX, &fxY);
        if (pgb == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        f->gdef.pgb = const_cast<GLYPHBITS *>(pgb);
        f->gd.gdf = f->gdef;
        f->gd.hg = *phg;
        // The advance as a length along the baseline, whatever the rotation: (0, -160) gives 160.
        f->gd.fxD = (FIX)std::lround(std::hypot((double)fxX, (double)fxY));
        // Right and bottom are exclusive: a 10 by 20 bitmap at (1, -20) gives {1, -20, 11, 0}.
        f->gd.rclInk = {pgb->ptlOrigin.x, pgb->ptlOrigin.y, pgb->ptlOrigin.x + pgb->sizlBitmap.cx,
                        pgb->ptlOrigin.y + pgb->sizlBitmap.cy};
        *ppvGlyph = &f->gd;
        return 1;
    });
}
