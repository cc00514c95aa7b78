// Brush objects with their realisation through the driver, colour
// translations and transforms.
#include <cmath>
#include <algorithm>
#include <cstring>

#include "engine/eng_objects.h"
#include "zvplat/engine_objects.h"
#include "base/entry.h"

namespace zvplat::eng {

namespace {
// The three tables lead from the public object a driver holds to the engine's record behind it.
// Callers treat a null result as an object that was not created here.
Table<Brush> g_brushes;
Table<Xlate> g_xlates;
Table<Xform> g_xforms;
std::mutex g_lockUniq;
ULONG g_ulXlateUniq = 0;

// Counts up under its own lock, so translations made on different threads get different numbers.
// The first is 1, and 0 is not handed out until the 32-bit counter wraps.
ULONG NextXlateUniq()
{
    std::lock_guard<std::mutex> guard(g_lockUniq);
    return ++g_ulXlateUniq;
}
} // namespace

// Row bytes of the six hatches, bit 7 the left pixel.
const BYTE g_aHatchRows[HS_DDI_MAX][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}, // HS_HORIZONTAL
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10}, // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // HS_BDIAGONAL
    {0x10, 0x10, 0x10, 0xFF, 0x10, 0x10, 0x10, 0x10}, // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // HS_DIAGCROSS
};

Brush *BrushOf(const BRUSHOBJ *pbo)
{
    return g_brushes.Find(pbo);
}
Xlate *XlateOf(const XLATEOBJ *pxlo)
{
    return g_xlates.Find(pxlo);
}
Xform *XformOf(const XFORMOBJ *pxo)
{
    return g_xforms.Find(pxo);
}

// Turns a brush into what the transfer loops sample: one colour, an image, or eight rows with two
// colours. Returns false with the last error set if there is nothing to paint with.
bool BrushPaintOf(BRUSHOBJ *pbo, const POINTL *pptlOrg, BrushPaint &paint)
{
    if (pbo == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    paint.org = pptlOrg ? *pptlOrg : POINTL{0, 0};
    Brush *b = BrushOf(pbo);
    // A brush the table does not know can be used only through its public iSolidColor, so it is
    // handled like a solid one and fails if it is marked as not solid.
    if (b == nullptr || b->kind == BrushKind::Solid) {
        if (pbo->iSolidColor == BR_NOT_SOLID) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        paint.bSolid = true;
        paint.color = pbo->iSolidColor;
        return true;
    }
    paint.bSolid = false;
    if (b->kind == BrushKind::Image) {
        // Points into the brush's own pixels, so the brush has to outlive the paint. The rows of
        // hatches and patterns are copied instead.
        paint.pImage = &b->image;
        paint.cxImage = b->cxImage;
        paint.cyImage = b->cyImage;
        return true;
    }
    paint.fore = b->clrFore;
    paint.back = b->clrBack;
    memcpy(paint.rows, b->rows, 8);
    return true;
}

// The lowest bit of a channel's mask (not 0), and the channel's largest value.
static int MaskShift(ULONG mask, ULONG *pMax)
{
    // With a mask of 0 this loop would not end, which is why Expand and Pack test for it first.
    // For 0x7C00 the shift is 10 and the largest value 31.
    int shift = 0;
    while (!((mask >> shift) & 1))
        shift++;
    *pMax = mask >> shift;
    return shift;
}

static ULONG Expand(ULONG v, ULONG mask)
{
    if (mask == 0)
        return 0;
    ULONG max;
    int shift = MaskShift(mask, &max);
    // Scales to 0..255, and adding max / 2 rounds to the nearest. A 5-bit 16 gives (4080 + 15) /
    // 31 = 132, and 31 gives 255.
    return (((v & mask) >> shift) * 255 + max / 2) / max;
}

static ULONG Pack(ULONG c8, ULONG mask)
{
    if (mask == 0)
        return 0;
    ULONG max;
    int shift = MaskShift(mask, &max);
    // The reverse of Expand, rounded as well: 132 in 5 bits gives (4092 + 127) / 255 = 16, so the
    // value survives the round trip.
    return ((c8 * max + 127) / 255) << shift;
}

// Through red, green and blue; an indexed target takes the nearest entry.
ULONG ConvertColor(ULONG v, const Palette &from, const Palette &to)
{
    // Both steps meet at 8 bits per channel: the first switch unpacks the source form, the second
    // packs the target form.
    ULONG r = 0, g = 0, b = 0;
    switch (from.iMode) {
    case PAL_INDEXED:
        // An index beyond the palette falls back to entry 0. An empty palette has no such entry,
        // so the test that follows returns 0 before it would be read.
        if (v >= from.colors.size())
            v = 0;
        if (from.colors.empty())
            return 0;
        // Palette entries hold red in the low byte, as in the PAL_RGB form.
        v = from.colors[v];
        r = v & 0xFF, g = (v >> 8) & 0xFF, b = (v >> 16) & 0xFF;
        break;
    case PAL_BITFIELDS:
        r = Expand(v, from.masks[0]), g = Expand(v, from.masks[1]), b = Expand(v, from.masks[2]);
        break;
    case PAL_RGB: r = v & 0xFF, g = (v >> 8) & 0xFF, b = (v >> 16) & 0xFF; break;
    default: // PAL_BGR
        b = v & 0xFF, g = (v >> 8) & 0xFF, r = (v >> 16) & 0xFF;
        break;
    }
    switch (to.iMode) {
    case PAL_INDEXED: {
        // Smallest squared distance over the three channels. The strict comparison makes the first
        // of equally near entries win, and an empty palette gives index 0.
        ULONG best = 0, bestD = 0xFFFFFFFF;
        for (size_t i = 0; i < to.colors.size(); i++) {
            ULONG c = to.colors[i];
            long dr = long(c & 0xFF) - long(r), dg = long((c >> 8) & 0xFF) - long(g),
                 db = long((c >> 16) & 0xFF) - long(b);
            ULONG d = ULONG(dr * dr + dg * dg + db * db);
            if (d < bestD)
                bestD = d, best = (ULONG)i;
        }
        return best;
    }
    case PAL_BITFIELDS: return Pack(r, to.masks[0]) | Pack(g, to.masks[1]) | Pack(b, to.masks[2]);
    case PAL_RGB: return r | (g << 8) | (b << 16);
    default: return b | (g << 8) | (r << 16);
    }
}

// Last step of each translation constructor. The public object points straight into the vector's
// storage, so the table must be complete by now and must not grow afterwards.
static XLATEOBJ *RegisterXlate(std::unique_ptr<Xlate> x)
{
    x->xo.iUniq = NextXlateUniq();
    if (!x->table.empty()) {
        x->xo.cEntries = (ULONG)x->table.size();
        x->xo.pulXlate = x->table.data();
    }
    // Ownership passes from the smart pointer to the registry here; DeleteEngineXlate later
    // removes the record and frees it.
    Xlate *raw = x.release();
    g_xlates.Add(&raw->xo, raw);
    return &raw->xo;
}

} // namespace zvplat::eng

using namespace zvplat::eng;

namespace zvplat {

static BRUSHOBJ *RegisterBrush(std::unique_ptr<Brush> b)
{
    Brush *raw = b.release();
    g_brushes.Add(&raw->bo, raw);
    return &raw->bo;
}

BRUSHOBJ *CreateSolidBrushObj(ULONG iSolidColor, SURFOBJ *psoTarget)
{
    try {
        auto b = std::make_unique<Brush>();
        b->kind = BrushKind::Solid;
        // Clearing the top byte keeps a colour from ever equalling BR_NOT_SOLID, which has all
        // bits set.
        b->bo.iSolidColor = iSolidColor & 0x00FFFFFF;
        b->clrFore = b->bo.iSolidColor;
        b->psoTarget = psoTarget;
        return RegisterBrush(std::move(b));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// Hatches and patterns keep an 8x8 1-bpp bitmap and a {back, fore}
// translation for DrvRealizeBrush.
static BRUSHOBJ *CreateTwoColourBrush(BrushKind kind, ULONG iHatch, const BYTE rows[8], ULONG fore,
                                      ULONG back, SURFOBJ *psoTarget)
{
    try {
        auto b = std::make_unique<Brush>();
        b->kind = kind;
        b->bo.iSolidColor = BR_NOT_SOLID;
        b->iHatch = iHatch;
        b->clrFore = fore & 0x00FFFFFF;
        b->clrBack = back & 0x00FFFFFF;
        memcpy(b->rows, rows, 8);
        b->psoTarget = psoTarget;
        // Eight 1-bpp pixels need one byte, but each row takes 4 because bitmap rows are aligned
        // to 32 bits.
        b->hsurfPattern = EngCreateBitmap(SIZEL{8, 8}, 4, BMF_1BPP, BMF_TOPDOWN, NULL);
        SURFOBJ *pso = b->hsurfPattern ? EngLockSurface(b->hsurfPattern) : NULL;
        if (pso == NULL)
            return nullptr;
        // Steps by the surface's own lDelta, so the single pattern byte lands at the start of each
        // row whatever the row distance is.
        for (int y = 0; y < 8; y++)
            ((BYTE *)pso->pvScan0)[y * pso->lDelta] = rows[y];
        // The order matters: a clear pattern bit is index 0 and takes the background, a set bit is
        // index 1 and takes the foreground.
        b->pxlo = CreateTableXlateObj({b->clrBack, b->clrFore}, 0, PAL_BGR);
        if (b->pxlo == nullptr) {
            // The smart pointer frees only the record, so a bitmap made before the failure has to
            // be deleted by hand.
            EngDeleteSurface(b->hsurfPattern);
            return nullptr;
        }
        return RegisterBrush(std::move(b));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BRUSHOBJ *CreateHatchBrushObj(ULONG iHatch, ULONG clrFore, ULONG clrBack, SURFOBJ *psoTarget)
{
    // Also guards the index into g_aHatchRows, which has exactly HS_DDI_MAX rows.
    if (iHatch >= HS_DDI_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateTwoColourBrush(BrushKind::Hatch, iHatch, g_aHatchRows[iHatch], clrFore, clrBack,
                                psoTarget);
}

BRUSHOBJ *CreatePatternBrushObj(const BYTE abRows[8], ULONG clrFore, ULONG clrBack,
                                SURFOBJ *psoTarget)
{
    if (abRows == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // HS_DDI_MAX is one past the last stock hatch, so the driver receives a number that matches
    // none of them and has to use the pattern bitmap.
    return CreateTwoColourBrush(BrushKind::Pattern, HS_DDI_MAX, abRows, clrFore, clrBack,
                                psoTarget);
}

namespace {

// A palette handle that goes with the scope.
struct ScopedPalette
{
    HPALETTE h;
    ~ScopedPalette()
    {
        if (h)
            EngDeletePalette(h);
    }
};

// The pattern's pixels in the bitmap's format, and the translation the
// engine gives a bitmap of that format: a colour table for 1, 4 and 8 bits,
// 5-5-5 bit fields for 16 bits, blue-green-red for 24 and 32 bits.
bool FillImagePattern(Brush *b, ULONG iFormat, SURFOBJ *pso)
{
    // Writes the pixels and sets b->pxlo to match them. Returns false when the colours do not fit
    // the format or the translation cannot be made; the bitmap stays with the caller, who deletes
    // it.
    BYTE *pbScan0 = (BYTE *)pso->pvScan0;
    std::vector<ULONG> table;
    ULONG bpp = FormatBits(iFormat);
    for (LONG y = 0; y < b->cyImage; y++) {
        BYTE *row = pbScan0 + (ptrdiff_t)y * pso->lDelta;
        for (LONG x = 0; x < b->cxImage; x++) {
            ULONG c = b->image[size_t(y) * size_t(b->cxImage) + size_t(x)] & 0x00FFFFFF;
            if (bpp <= 8) {
                // Colours are numbered in order of first appearance, and the same number goes into
                // the pixel, so the table built here is the one the translation needs.
                auto it = std::find(table.begin(), table.end(), c);
                ULONG i = (ULONG)(it - table.begin());
                if (it == table.end()) {
                    // A new colour beyond 2, 16 or 256 entries cannot be represented. The pattern
                    // is refused and not approximated.
                    if (table.size() >= (1u << bpp))
                        return false;
                    table.push_back(c);
                }
                // The leftmost pixel takes the highest bits of the byte: at 4 bpp, x = 0 shifts by
                // 4 and x = 1 by 0. The OR keeps the neighbours in the same byte and counts on the
                // pixel's own bits being 0 beforehand.
                ULONG perByte = 8 / bpp, shift = (perByte - 1 - x % perByte) * bpp;
                row[x / perByte] = (BYTE)(row[x / perByte] | (i << shift));
            } else if (bpp == 16) {
                ULONG r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, bl = c & 0xFF;
                // Keeps the top five bits of each channel: 0xFF8040 becomes 31, 16 and 8, packed
                // as 0x7E08.
                USHORT v = (USHORT)(((r >> 3) << 10) | ((g >> 3) << 5) | (bl >> 3));
                memcpy(row + 2 * x, &v, 2);
            } else if (bpp == 24) {
                // The low byte of c is blue, so the bytes lie in memory as blue, green, red.
                row[3 * x] = (BYTE)c;
                row[3 * x + 1] = (BYTE)(c >> 8);
                row[3 * x + 2] = (BYTE)(c >> 16);
            } else {
                memcpy(row + 4 * x, &c, 4);
            }
        }
    }
    if (bpp <= 8) {
        // Padded with black to the full size, so that every index the format can hold has an
        // entry: three colours at 4 bpp still give 16.
        table.resize(size_t(1) << bpp, 0);
        b->pxlo = CreateTableXlateObj(table, 0, PAL_BGR);
        return b->pxlo != nullptr;
    }
    // Both palettes can go when this function returns, because CreatePaletteXlateObj copies them
    // into the translation.
    ScopedPalette dst{EngCreatePalette(PAL_BGR, 0, NULL, 0, 0, 0)};
    // The bit fields match the 5-5-5 packing above. For 24 and 32 bits the two palettes are made
    // alike, and the translation comes out as trivial.
    ScopedPalette src{bpp == 16 ? EngCreatePalette(PAL_BITFIELDS, 0, NULL, 0x7C00, 0x03E0, 0x001F)
                                : EngCreatePalette(PAL_BGR, 0, NULL, 0, 0, 0)};
    if (!dst.h || !src.h)
        return false;
    b->pxlo = CreatePaletteXlateObj(src.h, dst.h);
    return b->pxlo != nullptr;
}

} // namespace

BRUSHOBJ *CreateImageBrushObj(LONG cx, LONG cy, const std::vector<ULONG> &pixels, ULONG iFormat,
                              SURFOBJ *psoTarget)
{
    ULONG bpp = FormatBits(iFormat);
    // The signs are tested before the casts to size_t, and the 1024 limit on each side keeps the
    // product small. The RLE formats are refused because the pixels are written uncompressed.
    if (cx <= 0 || cy <= 0 || cx > 1024 || cy > 1024 || pixels.size() != size_t(cx) * size_t(cy) ||
        bpp == 0 || iFormat == BMF_4RLE || iFormat == BMF_8RLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto b = std::make_unique<Brush>();
        b->kind = BrushKind::Image;
        b->bo.iSolidColor = BR_NOT_SOLID;
        b->iHatch = HS_DDI_MAX;
        b->cxImage = cx;
        b->cyImage = cy;
        b->image = pixels;
        // Drops the top byte so that the pixels painted by the engine are the same plain colours
        // that go into the driver's bitmap.
        for (ULONG &c : b->image)
            c &= 0x00FFFFFF;
        b->psoTarget = psoTarget;
        b->hsurfPattern = EngCreateBitmap(SIZEL{cx, cy}, 0, iFormat, BMF_TOPDOWN, NULL);
        SURFOBJ *pso = b->hsurfPattern ? EngLockSurface(b->hsurfPattern) : NULL;
        if (pso == NULL)
            return nullptr;
        // Whatever the cause, too many colours or a failed translation, the caller sees
        // ERROR_INVALID_PARAMETER. The bitmap is deleted by hand, as the record does not do it.
        if (!FillImagePattern(b.get(), iFormat, pso)) {
            EngDeleteSurface(b->hsurfPattern);
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return RegisterBrush(std::move(b));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

void DeleteEngineBrush(BRUSHOBJ *pbo)
{
    // Taken out of the table first, so lookups stop finding the brush before its parts are freed.
    // An unknown pointer is ignored.
    Brush *b = g_brushes.Remove(pbo);
    if (b == nullptr)
        return;
    // Frees every block handed out by BRUSHOBJ_pvAllocRbrush, including one that pvRbrush points
    // to, so a driver must not use its realisation after this.
    for (void *pv : b->allocs)
        EngFreeMem(pv);
    if (b->hsurfPattern)
        EngDeleteSurface(b->hsurfPattern);
    if (b->pxlo)
        DeleteEngineXlate(b->pxlo);
    delete b;
}

// Counts the calls made into DrvRealizeBrush, not the requests for a realisation: a cached result
// or a missing driver entry adds nothing.
ULONG BrushRealizeCalls(BRUSHOBJ *pbo)
{
    Brush *b = BrushOf(pbo);
    return b ? b->cRealizeCalls : 0;
}

XLATEOBJ *CreateTrivialXlateObj()
{
    try {
        auto x = std::make_unique<Xlate>();
        x->kind = XlateKind::Trivial;
        // The flag alone does the work: XLATEOBJ_iXlate sees it and returns the colour unchanged,
        // with no table needed.
        x->xo.flXlate = XO_TRIVIAL;
        return RegisterXlate(std::move(x));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

XLATEOBJ *CreateTableXlateObj(const std::vector<ULONG> &table, USHORT iSrcType, USHORT iDstType)
{
    if (table.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto x = std::make_unique<Xlate>();
        x->kind = XlateKind::Table;
        x->table = table;
        x->xo.flXlate = XO_TABLE;
        x->xo.iSrcType = iSrcType;
        x->xo.iDstType = iDstType;
        // Only the palette modes are recorded, not their colours, so XLATEOBJ_cGetPalette reports
        // no entries for an indexed side of such a translation.
        x->src.iMode = iSrcType;
        x->dst.iMode = iDstType;
        return RegisterXlate(std::move(x));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// Indexed sources become tables; equal palettes are trivial; anything else
// converts each colour through red, green and blue.
XLATEOBJ *CreatePaletteXlateObj(HPALETTE hpalSrc, HPALETTE hpalDst)
{
    Palette *src = PaletteOf(hpalSrc);
    Palette *dst = PaletteOf(hpalDst);
    if (src == nullptr || dst == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto x = std::make_unique<Xlate>();
        // Copies, so the translation stays usable after the caller deletes the palettes.
        x->src = *src;
        x->dst = *dst;
        x->xo.iSrcType = (USHORT)src->iMode;
        x->xo.iDstType = (USHORT)dst->iMode;
        // Mode, entries and masks must all match before pixels may pass unchanged.
        bool bSame = src->iMode == dst->iMode && src->colors == dst->colors &&
                     memcmp(src->masks, dst->masks, sizeof(src->masks)) == 0;
        if (bSame) {
            x->kind = XlateKind::Trivial;
            x->xo.flXlate = XO_TRIVIAL;
        } else if (src->iMode == PAL_INDEXED) {
            x->kind = XlateKind::Table;
            x->xo.flXlate = XO_TABLE;
            // All conversions are done now, once per palette entry, which spares each later pixel
            // a nearest-colour search.
            for (size_t i = 0; i < src->colors.size(); i++)
                x->table.push_back(ConvertColor((ULONG)i, *src, *dst));
        } else {
            x->kind = XlateKind::Convert;
            // No flag is set: a driver finds no table to index and has to call XLATEOBJ_iXlate for
            // each colour.
            x->xo.flXlate = 0;
        }
        return RegisterXlate(std::move(x));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

void DeleteEngineXlate(XLATEOBJ *pxlo)
{
    // Deleting a null pointer does nothing, so a null result from Remove needs no test.
    delete g_xlates.Remove(pxlo);
}

XFORMOBJ *CreateXformObj(const FLOATOBJ_XFORM &m)
{
    try {
        auto *x = new Xform;
        x->m = m;
        g_xforms.Add(&x->xo, x);
        return &x->xo;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

void DeleteEngineXform(XFORMOBJ *pxo)
{
    delete g_xforms.Remove(pxo);
}

} // namespace zvplat

// The driver's realisation of the brush, made once through its
// DrvRealizeBrush and kept until the brush goes. NULL when the brush cannot be
// realised (no driver entry, the driver refused, or a brush of the driver's own).
ZVAPI PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ *pbo) noexcept
{
    if (pbo == NULL) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    // Answers repeated requests from the cached pointer, without a table lookup or a driver call.
    if (pbo->pvRbrush != NULL)
        return pbo->pvRbrush;
    Brush *b = BrushOf(pbo);
    // The driver is asked only once, so a refusal is final for this brush. bRealizing stops a
    // request made from inside DrvRealizeBrush from calling the driver again without end.
    if (b == nullptr || b->bRealizeTried || b->bRealizing)
        return NULL;
    auto pfn =
        reinterpret_cast<PFN_DrvRealizeBrush>(DriverEntryFor(b->psoTarget, INDEX_DrvRealizeBrush));
    // Returns before bRealizeTried is set, so a missing entry does not use up the single attempt.
    if (pfn == nullptr) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    b->bRealizing = true;
    b->cRealizeCalls++;
    BOOL bOk;
    if (b->kind == BrushKind::Solid) {
        // A solid brush has no pattern to pass. Its colour travels in the low 24 bits of the hatch
        // argument, marked by RB_DITHERCOLOR.
        bOk = pfn(pbo, b->psoTarget, NULL, NULL, NULL,
                  RB_DITHERCOLOR | (pbo->iSolidColor & 0x00FFFFFF));
    } else {
        SURFOBJ *psoPattern = EngLockSurface(b->hsurfPattern);
        bOk = pfn(pbo, b->psoTarget, psoPattern, NULL, b->pxlo, b->iHatch);
    }
    b->bRealizing = false;
    b->bRealizeTried = true;
    // If the driver set pvRbrush itself, that pointer stands. Otherwise the last block it took
    // from BRUSHOBJ_pvAllocRbrush becomes the realisation.
    if (bOk && pbo->pvRbrush == NULL)
        pbo->pvRbrush = b->pvPending;
    // A pointer the driver left behind before refusing is not kept. Blocks it allocated stay in
    // allocs until the brush is deleted.
    if (!bOk)
        pbo->pvRbrush = NULL;
    b->pvPending = nullptr;
    return pbo->pvRbrush;
}

// Memory for the driver's realisation, owned by the engine and freed with the
// brush.
ZVAPI PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ *pbo, ULONG cj) noexcept
{
    Brush *b = BrushOf(pbo);
    if (b == nullptr || cj == 0) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    return zvplat::Entry(__func__, NULL, [&]() -> PVOID {
        // Room in the list is made before the block is allocated, so push_back cannot throw and
        // lose a block that nobody would free.
        b->allocs.reserve(b->allocs.size() + 1);
        PVOID pv = EngAllocMem(FL_ZERO_MEMORY, cj, 0x76627A72); // pool tag "rzbv"
        if (pv == NULL) {
            EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return NULL;
        }
        b->allocs.push_back(pv);
        // Remembered for BRUSHOBJ_pvGetRbrush. With several allocations in one realisation the
        // latest one counts, though all of them are freed with the brush.
        b->pvPending = pv;
        return pv;
    });
}

ZVAPI ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ *pbo) noexcept
{
    if (pbo == NULL) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return BR_NOT_SOLID;
    }
    return pbo->iSolidColor;
}

// A source colour or index as the destination takes it. Out-of-range table
// indexes give 0.
ZVAPI ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ *pxlo, ULONG iColor) noexcept
{
    if (pxlo == NULL || (pxlo->flXlate & XO_TRIVIAL))
        return iColor;
    Xlate *x = XlateOf(pxlo);
    // Tables are read through the public fields, so an object the registry does not know still
    // works if it carries its own table.
    if (x == nullptr || x->kind == XlateKind::Table || (pxlo->flXlate & XO_TABLE)) {
        if (pxlo->pulXlate == NULL || iColor >= pxlo->cEntries)
            return 0;
        return pxlo->pulXlate[iColor];
    }
    // Reached for sources that are not indexed, where a table over all possible colours would be
    // too large; each call converts afresh.
    if (x->kind == XlateKind::Convert)
        return ConvertColor(iColor, x->src, x->dst);
    return iColor;
}

// The colours of the source or destination palette (indexed: its entries;
// bit fields: the three masks). With pPal NULL, the count.
ZVAPI ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ *pxlo, ULONG iPal, ULONG cPal,
                                          ULONG *pPal) noexcept
{
    Xlate *x = XlateOf(pxlo);
    if (x == nullptr) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Palette *p;
    switch (iPal) {
    case XO_SRCPALETTE:
    case XO_SRCBITFIELDS: p = &x->src; break;
    case XO_DESTPALETTE:
    case XO_DESTBITFIELDS:
    case XO_DESTDCPALETTE: p = &x->dst; break;
    default: EngSetLastError(ERROR_CALL_NOT_IMPLEMENTED); return 0;
    }
    // Indexed: its entries; bit fields: the three masks; RGB and BGR: none.
    bool bFields = iPal == XO_SRCBITFIELDS || iPal == XO_DESTBITFIELDS;
    // Both stay empty for RGB and BGR palettes and for an indexed palette asked for its bit
    // fields, so those requests return 0 and copy nothing.
    const ULONG *pul = nullptr;
    size_t c = 0;
    if (p->iMode == PAL_BITFIELDS)
        pul = p->masks, c = 3;
    else if (!bFields && p->iMode == PAL_INDEXED)
        pul = p->colors.data(), c = p->colors.size();
    if (pPal == NULL)
        return (ULONG)c;
    // Copies no more than the caller's buffer holds and returns the number copied, which can be
    // less than the count reported for a NULL buffer.
    ULONG n = (ULONG)std::min<size_t>(cPal, c);
    for (ULONG i = 0; i < n; i++)
        pPal[i] = pul[i];
    return n;
}

ZVAPI ULONG APIENTRY XFORMOBJ_iGetFloatObjXform(XFORMOBJ *pxo, FLOATOBJ_XFORM *pfxo) noexcept
{
    Xform *x = XformOf(pxo);
    if (x == nullptr || pfxo == NULL) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return DDI_ERROR;
    }
    *pfxo = x->m;
    const FLOATOBJ_XFORM &m = x->m;
    // The order goes from the most general class to the simplest, and each test relies on the
    // earlier ones having failed. A scale of 2 with an offset is GX_SCALE, so GX_OFFSET implies a
    // scale of exactly 1.
    if (m.eM12 != 0 || m.eM21 != 0)
        return GX_GENERAL;
    if (m.eM11 != 1 || m.eM22 != 1)
        return GX_SCALE;
    if (m.eDx != 0 || m.eDy != 0)
        return GX_OFFSET;
    return GX_IDENTITY;
}

// Points through the transform (or its inverse); 28.4 results for XF_LTOFX,
// 28.4 inputs for XF_INV_FXTOL. Results are rounded to the nearest.
ZVAPI BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ *pxo, ULONG iMode, ULONG cPoints, PVOID pvIn,
                                         PVOID pvOut) noexcept
{
    Xform *x = XformOf(pxo);
    // NULL arrays are accepted when there are no points to convert.
    if (x == nullptr || (cPoints != 0 && (pvIn == NULL || pvOut == NULL))) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (iMode > XF_INV_FXTOL) {
        EngSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    const FLOATOBJ_XFORM &m = x->m;
    double a = m.eM11, b = m.eM12, c = m.eM21, d = m.eM22, dx = m.eDx, dy = m.eDy;
    bool bInverse = iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL;
    if (bInverse) {
        // A determinant of 0 means the transform flattens the plane, so no inverse exists.
        double det = a * d - b * c;
        if (det == 0) {
            EngSetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Inverts the matrix first and then carries the offset through it. With a = 2, d = 4, dx =
        // 10 and the rest 0, det is 8, ia is 0.5 and idx is -5: x = 10 maps to 30, and 30 * 0.5 -
        // 5 gives 10 again.
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        double idx = -(dx * ia + dy * ic), idy = -(dx * ib + dy * id);
        a = ia, b = ib, c = ic, d = id, dx = idx, dy = idy;
    }
    // 28.4 numbers count sixteenths, so an input of 24 means 1.5, and an output of 1.5 is stored
    // as 24.
    double inScale = iMode == XF_INV_FXTOL ? 1.0 / 16 : 1.0;
    double outScale = iMode == XF_LTOFX ? 16.0 : 1.0;
    const LONG *in = static_cast<const LONG *>(pvIn);
    LONG *out = static_cast<LONG *>(pvOut);
    for (ULONG i = 0; i < cPoints; i++) {
        // Both coordinates are read before either is written, so input and output may be the same
        // array.
        double px = in[2 * i] * inScale, py = in[2 * i + 1] * inScale;
        double qx = (px * a + py * c + dx) * outScale;
        double qy = (px * b + py * d + dy) * outScale;
        // Checked before the conversion, since a value beyond 32 bits would not survive the cast
        // to LONG. Points converted before the failing one have already been written.
        if (std::fabs(qx) > 2147483647.0 || std::fabs(qy) > 2147483647.0) {
            EngSetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        out[2 * i] = (LONG)std::lround(qx);
        out[2 * i + 1] = (LONG)std::lround(qy);
    }
    return TRUE;
}
