// String objects of the engine: a string laid out into glyph positions from
// the advance widths (FreeType's for TrueType faces, DrvQueryAdvanceWidths
// for device fonts), their enumeration in batches, the engine's own drawing
// of text on a bitmap and the dispatch of a text call to the driver.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/eng_font.h"
#include "engine/eng_objects.h"
#include "zvplat/engine_objects.h"
#include "base/entry.h"

namespace zvplat::eng {
namespace {

// Lays strings out as glyph positions and draws them. CreateStrObj works the positions out from
// the advance widths, CreateStrObjAt takes them ready made; both build a Str and hand it to
// Publish, which fills the STROBJ and enters it in a table, where it stays until DeleteEngineStr.
// EngineTextOut sends a text call to the driver if the surface hooks it and to EngTextOut if not.
// EngTextOut reads the glyphs through STROBJ_bEnum, gathers them in one mask and blits the brush
// through it. The enumeration position lives in the Str, so STROBJ_vEnumStart has to come before a
// new pass.
struct Str
{
    STROBJ so = {};
    std::u16string text;
    std::vector<GLYPHPOS> pos;
    // Glyphs per STROBJ_bEnum call; 0 hands out all of them at once.
    ULONG cBatch = 0;
    ULONG iNext = 0;
};

Table<Str> g_strs;

Str *StrOf(const STROBJ *pstro)
{
    return g_strs.Find(pstro);
}

constexpr size_t kMaxGlyphs = 1u << 16; // characters in one string

// Characters of a UTF-16 string, surrogate pairs joined.
std::vector<char32_t> Characters(const std::u16string &s)
{
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size(); i++) {
        char32_t c = s[i];
        // An unpaired surrogate goes through as it is. A pair such as D83D DE00 becomes 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, and ++i steps over its second half.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        out.push_back(c);
    }
    return out;
}

// The box of the string's cell: from the origin to the end of the advance,
// ascender above and descender below the baseline, turned with the baseline.
RECTL CellBox(const Font &f, POINTL ptlOrigin, double fxRun)
{
    double em = f.r.lEmPixels, up = f.ifi.fwdUnitsPerEm;
    // Without usable font metrics the em is split 0.8 above the baseline and 0.2 below.
    double asc = f.bHasIfi && up ? f.ifi.fwdWinAscender * em / up : em * 0.8;
    double dsc = f.bHasIfi && up ? f.ifi.fwdWinDescender * em / up : em * 0.2;
    // lEscapement is in tenths of a degree: 900 gives an angle of 90 degrees and a baseline
    // direction of (0, -1), up the page, as y grows downwards.
    double a = f.r.lEscapement * M_PI / 1800.0, c = std::cos(a), s = std::sin(a);
    double run = fxRun / 16.0;
    // Baseline direction (c, -s); the glyph's up direction (-s, -c).
    double xs[4], ys[4];
    // The four corners, as distances along the baseline and above it. An unturned string at (100,
    // 200) with ascender 16, descender 4 and a run of 10 pixels gives {100, 184, 110, 204}.
    const double along[4] = {0, run, run, 0}, upv[4] = {asc, asc, -dsc, -dsc};
    for (int i = 0; i < 4; i++) {
        xs[i] = ptlOrigin.x + along[i] * c - upv[i] * s;
        ys[i] = ptlOrigin.y - along[i] * s - upv[i] * c;
    }
    return RECTL{(LONG)std::floor(*std::min_element(xs, xs + 4)),
                 (LONG)std::floor(*std::min_element(ys, ys + 4)),
                 (LONG)std::ceil(*std::max_element(xs, xs + 4)),
                 (LONG)std::ceil(*std::max_element(ys, ys + 4))};
}

Str *NewStr(const std::u16string &text, ULONG cBatch)
{
    auto *s = new Str;
    s->text = text;
    s->cBatch = cBatch;
    return s;
}

// Takes over s. pgp points into pos, so pos must not change after this; it is set only when there
// is no batch size, otherwise the glyphs have to be enumerated.
STROBJ *Publish(Str *s, const RECTL &rclBk)
{
    s->so.cGlyphs = (ULONG)s->pos.size();
    s->so.rclBkGround = rclBk;
    s->so.pgp = s->cBatch == 0 ? s->pos.data() : nullptr;
    // The string holds at least one character per glyph, so a driver reading
    // the characters beside the glyphs stays inside it.
    if (s->text.size() < s->pos.size())
        s->text.resize(s->pos.size(), u'\0');
    s->so.pwszOrg = reinterpret_cast<LPWSTR>(s->text.data());
    g_strs.Add(&s->so, s);
    return &s->so;
}

// r2 counts from 1: 0x0D reads kRop3[12], which is 0xF0, and a value outside 1 to 16 gives 0xF0 as
// well.
BYTE Rop3OfRop2(BYTE r2)
{
    static const BYTE kRop3[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                   0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
    return r2 >= 1 && r2 <= 16 ? kRop3[r2 - 1] : 0xF0;
}

BOOL FillRect(SURFOBJ *pso, CLIPOBJ *pco, RECTL rcl, BRUSHOBJ *pbo, POINTL *pptlOrg, MIX mix)
{
    rcl = Normalized(rcl);
    if (rcl.left == rcl.right || rcl.top == rcl.bottom)
        return TRUE;
    BYTE r3 = Rop3OfRop2((BYTE)(mix & 0xFF));
    return EngBitBlt(pso, NULL, NULL, pco, NULL, &rcl, NULL, NULL, pbo, pptlOrg,
                     (ROP4)((r3 << 8) | r3));
}

} // namespace
} // namespace zvplat::eng

namespace zvplat {

using namespace eng;

// Works in 1/16 pixel. The checks and width lookups come before NewStr, so the early returns have
// no Str to free.
STROBJ *CreateStrObj(FONTOBJ *pfo, const std::u16string &text, POINTL ptlOrigin, ULONG cBatch)
{
    Font *f = FontOf(pfo);
    std::vector<char32_t> chars = Characters(text);
    if (f == nullptr || chars.size() > kMaxGlyphs) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<HGLYPH> hg(chars.size());
    std::vector<FIX> advX(chars.size()), advY(chars.size());
    for (size_t i = 0; i < chars.size(); i++)
        hg[i] = GlyphOfChar(*f, chars[i]);
    if (f->bDevice) {
        // The driver's widths, along the baseline.
        auto pfn =
            (PFN_DrvQueryAdvanceWidths)EngineDriverEntry(f->hdev, INDEX_DrvQueryAdvanceWidths);
        std::vector<USHORT> widths(chars.size());
        if (!chars.empty() && (pfn == nullptr || !pfn(f->dhpdev, pfo, QAW_GETWIDTHS, hg.data(),
                                                      widths.data(), (ULONG)chars.size()))) {
            if (pfn == nullptr)
                SetLastError(ERROR_NOT_SUPPORTED);
            return nullptr;
        }
        double a = f->r.lEscapement * M_PI / 1800.0;
        for (size_t i = 0; i < chars.size(); i++) {
            // Turns each width along the baseline: at an escapement of 900 a width of 160 gives
            // advX 0 and advY -160.
            advX[i] = (FIX)std::lround(widths[i] * std::cos(a));
            advY[i] = (FIX)std::lround(-widths[i] * std::sin(a));
        }
    } else {
        for (size_t i = 0; i < chars.size(); i++)
            if (GlyphBits(*f, hg[i], &advX[i], &advY[i]) == nullptr) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
    }
    Str *s = NewStr(text, cBatch);
    s->so.flAccel = SO_FLAG_DEFAULT_PLACEMENT | (f->r.lEscapement == 0 ? SO_HORIZONTAL : 0);
    // 64 bits, because an origin of 2^27 pixels or more times 16 does not fit a LONG.
    LONGLONG x = (LONGLONG)ptlOrigin.x * 16, y = (LONGLONG)ptlOrigin.y * 16;
    // Only a fixed-pitch face (or a device font) moves by one increment; a
    // proportional face's string is placed glyph by glyph even where its
    // advances happen to agree.
    bool bEqual = !chars.empty() &&
                  (f->bDevice || !f->bHasIfi || (f->ifi.jWinPitchAndFamily & IFI_FIXED_PITCH) != 0);
    // The pen stays in 1/16 pixel and only the stored position is rounded, so errors do not add
    // up: from x = 100, advances of 200 (12.5 pixels) give 100, 113 and 125.
    for (size_t i = 0; i < chars.size(); i++) {
        GLYPHPOS gp = {hg[i], nullptr, POINTL{(LONG)((x + 8) >> 4), (LONG)((y + 8) >> 4)}};
        s->pos.push_back(gp);
        x += advX[i], y += advY[i];
        bEqual = bEqual && advY[i] == 0 && advX[i] == advX[0] && advX[i] % 16 == 0;
    }
    // A fixed-pitch string on a level baseline moves by one whole-pixel increment.
    if (bEqual && advX[0] > 0)
        s->so.ulCharInc = (ULONG)(advX[0] / 16);
    // The distance between the two ends, so a turned string gets its full length and not just its
    // width.
    double run = std::hypot((double)(x - (LONGLONG)ptlOrigin.x * 16),
                            (double)(y - (LONGLONG)ptlOrigin.y * 16));
    return Publish(s, CellBox(*f, ptlOrigin, run));
}

STROBJ *CreateStrObjAt(FONTOBJ *pfo, const std::u16string &text, const std::vector<HGLYPH> &hg,
                       const std::vector<POINTL> &pos, ULONG ulCharInc, ULONG cBatch,
                       bool bVertical)
{
    Font *f = FontOf(pfo);
    if (f == nullptr || hg.size() != pos.size() || hg.size() > kMaxGlyphs) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Str *s = NewStr(text, cBatch);
    s->so.ulCharInc = ulCharInc;
    s->so.flAccel =
        (ulCharInc ? SO_FLAG_DEFAULT_PLACEMENT : 0) | (bVertical ? SO_VERTICAL : SO_HORIZONTAL);
    RECTL bk = {0, 0, 0, 0};
    for (size_t i = 0; i < hg.size(); i++) {
        s->pos.push_back(GLYPHPOS{hg[i], nullptr, pos[i]});
        // Advances are not looked up here, so each cell is taken to be one em wide.
        RECTL c = CellBox(*f, pos[i], f->r.lEmPixels * 16.0);
        bk = i == 0 ? c
                    : RECTL{std::min(bk.left, c.left), std::min(bk.top, c.top),
                            std::max(bk.right, c.right), std::max(bk.bottom, c.bottom)};
    }
    return Publish(s, bk);
}

void DeleteEngineStr(STROBJ *pstro)
{
    delete g_strs.Remove(pstro);
}

BOOL EngineTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                   RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg,
                   MIX mix)
{
    // The driver needs both the hook flag and a DrvTextOut entry; lacking either, the engine
    // draws.
    if (SurfaceHooks(pso) & HOOK_TEXTOUT) {
        if (auto pfn = (PFN_DrvTextOut)DriverEntryFor(pso, INDEX_DrvTextOut))
            return pfn(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg,
                       mix);
    }
    return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg,
                      mix);
}

} // namespace zvplat

ZVAPI void APIENTRY STROBJ_vEnumStart(STROBJ *pstro) noexcept
{
    if (zvplat::eng::Str *s = zvplat::eng::StrOf(pstro))
        s->iNext = 0;
}

ZVAPI BOOL APIENTRY STROBJ_bEnum(STROBJ *pstro, ULONG *pc, GLYPHPOS **ppgpos) noexcept
{
    return zvplat::Entry(__func__, (BOOL)DDI_ERROR, [&]() -> BOOL {
        zvplat::eng::Str *s = zvplat::eng::StrOf(pstro);
        if (s == nullptr || pc == NULL || ppgpos == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return (BOOL)DDI_ERROR;
        }
        ULONG cAll = (ULONG)s->pos.size();
        ULONG cBatch = s->cBatch ? s->cBatch : cAll;
        ULONG iFirst = std::min(s->iNext, cAll);
        // With 5 glyphs and batches of 2, the calls give 2, 2 and 1 and return TRUE, TRUE and
        // FALSE: the FALSE call still carries glyphs. A call past the end gives 0 and a null
        // pointer.
        ULONG c = std::min(cBatch, cAll - iFirst);
        *pc = c;
        *ppgpos = c ? s->pos.data() + iFirst : nullptr;
        s->iNext = iFirst + c;
        return s->iNext < cAll ? TRUE : FALSE;
    });
}

ZVAPI BOOL APIENTRY EngTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco,
                               RECTL *prclExtra, RECTL *prclOpaque, BRUSHOBJ *pboFore,
                               BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix) noexcept
{
    using namespace zvplat::eng;
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        Font *f = FontOf(pfo);
        if (pso == NULL || pstro == NULL || f == nullptr || pboFore == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (f->bDevice) { // the printer draws its own fonts; the engine has no glyphs for them
            SetLastError(ERROR_NOT_SUPPORTED);
            return FALSE;
        }
        // The opaque rectangle has to go first, or it would cover the glyphs.
        if (prclOpaque != NULL && pboOpaque != NULL &&
            !FillRect(pso, pco, *prclOpaque, pboOpaque, pptlOrg, 0x0D0D))
            return FALSE;
        // Every glyph into one mask over the glyphs' box, then the brush through it.
        std::vector<std::pair<POINTL, const GLYPHBITS *>> glyphs;
        RECTL box = {0, 0, 0, 0};
        bool bAny = false;
        STROBJ_vEnumStart(pstro);
        BOOL bMore;
        do {
            ULONG c = 0;
            GLYPHPOS *pgp = nullptr;
            bMore = STROBJ_bEnum(pstro, &c, &pgp);
            if (bMore == (BOOL)DDI_ERROR)
                return FALSE;
            for (ULONG i = 0; i < c; i++) {
                const GLYPHBITS *pgb = GlyphBits(*f, pgp[i].hg, nullptr, nullptr);
                if (pgb == nullptr) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return FALSE;
                }
                // A glyph without pixels, such as a space, needs no place in the mask; its advance
                // is already in the positions.
                if (pgb->sizlBitmap.cx <= 0 || pgb->sizlBitmap.cy <= 0)
                    continue;
                POINTL tl = {pgp[i].ptl.x + pgb->ptlOrigin.x, pgp[i].ptl.y + pgb->ptlOrigin.y};
                RECTL r = {tl.x, tl.y, tl.x + pgb->sizlBitmap.cx, tl.y + pgb->sizlBitmap.cy};
                box = bAny ? RECTL{std::min(box.left, r.left), std::min(box.top, r.top),
                                   std::max(box.right, r.right), std::max(box.bottom, r.bottom)}
                           : r;
                bAny = true;
                // Only the pointer is kept, so the glyph bits must stay valid until the mask is
                // filled.
                glyphs.push_back({tl, pgb});
            }
        } while (bMore);
        RECTL onSurface;
        if (bAny && Intersect(box, SurfaceRect(pso), onSurface)) {
            box = onSurface;
            SIZEL sz = {box.right - box.left, box.bottom - box.top};
            LONG cbRow = ((sz.cx + 31) / 32) * 4;
            // Null bits without BMF_NOZEROINIT give zeroed memory, which the OR below depends on;
            // BMF_TOPDOWN makes pvScan0 the top row.
            HBITMAP hbm = EngCreateBitmap(sz, cbRow, BMF_1BPP, BMF_TOPDOWN, NULL);
            SURFOBJ *psoMask = hbm ? EngLockSurface((HSURF)hbm) : NULL;
            if (psoMask == NULL) {
                if (hbm)
                    EngDeleteSurface((HSURF)hbm);
                return FALSE;
            }
            BYTE *pbMask = (BYTE *)psoMask->pvScan0;
            for (auto &[tl, pgb] : glyphs) {
                // Glyph rows are padded to bytes, mask rows to 4 bytes: 33 pixels take 5 bytes in
                // a glyph and 8 in the mask.
                LONG cbGlyphRow = (pgb->sizlBitmap.cx + 7) / 8;
                for (LONG y = 0; y < pgb->sizlBitmap.cy; y++) {
                    LONG my = tl.y + y - box.top;
                    if (my < 0 || my >= sz.cy)
                        continue;
                    for (LONG x = 0; x < pgb->sizlBitmap.cx; x++) {
                        LONG mx = tl.x + x - box.left;
                        if (mx < 0 || mx >= sz.cx ||
                            !(pgb->aj[y * cbGlyphRow + x / 8] & (0x80 >> (x % 8))))
                            continue;
                        // The leftmost pixel is the top bit: mx = 10 sets 0x20 in byte 1. ORing
                        // lets glyphs overlap.
                        pbMask[(LONG_PTR)my * psoMask->lDelta + mx / 8] |= (BYTE)(0x80 >> (mx % 8));
                    }
                }
            }
            POINTL ptlMask = {0, 0};
            BYTE r3 = Rop3OfRop2((BYTE)(mix & 0xFF));
            // The low ROP4 byte applies where the mask is set; the high byte, 0xAA, leaves the
            // surface as it is elsewhere. The mask is deleted before bOk is tested, so it goes
            // either way.
            BOOL bOk = EngBitBlt(pso, NULL, psoMask, pco, NULL, &box, NULL, &ptlMask, pboFore,
                                 pptlOrg, (ROP4)(0xAA00 | r3));
            EngUnlockSurface(psoMask);
            EngDeleteSurface((HSURF)hbm);
            if (!bOk)
                return FALSE;
        }
        // The list ends at an all-zero rectangle, so the caller has to supply one; the rectangles
        // are filled with the foreground brush, after the text.
        if (prclExtra != NULL)
            for (RECTL *p = prclExtra; p->left || p->top || p->right || p->bottom; p++)
                if (!FillRect(pso, pco, *p, pboFore, pptlOrg, mix))
                    return FALSE;
        return TRUE;
    });
}
