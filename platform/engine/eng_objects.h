// The engine stand-in's records behind the objects it hands to drivers, the
// tables that find them again from the public record, and the pixel and
// raster helpers its fallbacks share. Private to the engine files.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "win/engine.h"

namespace zvplat::eng {

// A table from a public record (SURFOBJ*, CLIPOBJ* ...) to the engine record
// that holds it. Objects the driver built itself are not in it.
template <typename T>
class Table
{
  public:
    void Add(const void *key, T *obj)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_map[key] = obj;
    }
    T *Find(const void *key)
    {
        if (key == nullptr)
            return nullptr;
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : it->second;
    }
    T *Remove(const void *key)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_map.find(key);
        if (it == m_map.end())
            return nullptr;
        T *obj = it->second;
        m_map.erase(it);
        return obj;
    }

  private:
    std::mutex m_lock;
    std::unordered_map<const void *, T *> m_map;
};

// ---- Surfaces and palettes ----

struct Surface
{
    SURFOBJ so = {};
    std::unique_ptr<BYTE[]> owned; // bits the engine allocated
    FLONG flHooks = 0;
    ULONG iFormatCompat = 0; // device surfaces: the format of their bitmaps
};
Surface *SurfaceOf(const SURFOBJ *pso);
ULONG FormatBits(ULONG iFormat); // bits per pixel, 0 for an unknown format

struct Palette
{
    ULONG iMode = 0;
    std::vector<ULONG> colors; // PAL_INDEXED, 0x00BBGGRR
    ULONG masks[3] = {};       // PAL_BITFIELDS: red, green, blue
};
Palette *PaletteOf(HPALETTE hpal);

// ---- Paths ----

struct PathRun
{
    bool bBezier = false;
    std::vector<POINTFIX> pts; // Béziers: two controls and the end, per curve
};
struct Figure
{
    POINTFIX start = {};
    std::vector<PathRun> runs;
    bool bClosed = false;
};
struct Path
{
    PATHOBJ po = {};
    std::vector<Figure> figures;
    bool bOpenFigure = false; // the last figure may still grow
    // Enumeration state.
    size_t iFigure = 0;
    size_t iRun = 0;
    std::vector<POINTFIX> batch;
};
Path *PathOf(const PATHOBJ *ppo);
Path *NewPath(); // registered, as EngCreatePath makes it
void AddRect(Path *path, const RECTL &rcl);

// ---- Clips ----

struct Clip
{
    CLIPOBJ co = {};
    std::vector<RECTL> rects;   // disjoint, top to bottom then left to right
    std::unique_ptr<Path> path; // the outline the region came from, if any (unregistered copy)
    FLONG flFillMode = FP_ALTERNATEMODE;
    std::vector<RECTL> order; // current enumeration
    size_t next = 0;
};
Clip *ClipOf(const CLIPOBJ *pco);
ULONG NewClipUniq();

// ---- Brushes, translations, transforms ----

enum class BrushKind
{
    Solid,
    Hatch,
    Pattern,
    Image // a pattern bitmap of any depth
};
struct Brush
{
    BRUSHOBJ bo = {};
    BrushKind kind = BrushKind::Solid;
    ULONG clrFore = 0;
    ULONG clrBack = 0;
    ULONG iHatch = 0;
    BYTE rows[8] = {}; // bit 7 = left pixel, 1 = foreground
    LONG cxImage = 0;  // image patterns: size and colours, 0x00RRGGBB
    LONG cyImage = 0;
    std::vector<ULONG> image;
    SURFOBJ *psoTarget = nullptr;
    HSURF hsurfPattern = nullptr; // 8x8 1-bpp bitmap of rows
    XLATEOBJ *pxlo = nullptr;     // {back, fore}
    std::vector<void *> allocs;   // BRUSHOBJ_pvAllocRbrush blocks
    void *pvPending = nullptr;    // last block, becomes pvRbrush on success
    bool bRealizeTried = false;
    bool bRealizing = false;
    ULONG cRealizeCalls = 0;
};
Brush *BrushOf(const BRUSHOBJ *pbo);
extern const BYTE g_aHatchRows[HS_DDI_MAX][8];

enum class XlateKind
{
    Trivial,
    Table,
    Convert
};
struct Xlate
{
    XLATEOBJ xo = {};
    XlateKind kind = XlateKind::Trivial;
    std::vector<ULONG> table;
    Palette src; // copies: the palettes may go first
    Palette dst;
};
Xlate *XlateOf(const XLATEOBJ *pxlo);
// Colour value of a palette form converted to another (RGB, BGR, bit fields).
ULONG ConvertColor(ULONG v, const Palette &from, const Palette &to);

struct Xform
{
    XFORMOBJ xo = {};
    FLOATOBJ_XFORM m = {};
};
Xform *XformOf(const XFORMOBJ *pxo);

// ---- Pixels and rasterisation ----

// Direct access to a bitmap's pixels as raw values, in the coordinates of
// the surface it stands for (origin = where pixel (0, 0) of the bits is).
struct Bits
{
    BYTE *pbScan0 = nullptr;
    LONG lDelta = 0;
    LONG cx = 0;
    LONG cy = 0;
    ULONG bpp = 0;
    POINTL origin = {};

    bool Contains(LONG x, LONG y) const
    {
        x -= origin.x;
        y -= origin.y;
        return x >= 0 && y >= 0 && x < cx && y < cy;
    }
    ULONG Get(LONG x, LONG y) const;
    void Set(LONG x, LONG y, ULONG v);
    ULONG ValueMask() const { return bpp >= 32 ? 0xFFFFFFFFu : ((1u << bpp) - 1); }
};
// false (last error set) for surfaces without drawable bits: device, RLE.
bool BitsOf(SURFOBJ *pso, Bits &bits);
// An RLE bitmap's pixels as an 8-bpp top-down bitmap of its indexes; NULL
// (last error set) for encoded bits that run past their end.
HSURF DecodeRle(SURFOBJ *pso);

ULONG Rop3(BYTE rop3, ULONG p, ULONG s, ULONG d);
ULONG Rop2(BYTE rop2, ULONG p, ULONG d);
bool RopUsesSource(BYTE rop3);
bool RopUsesPattern(BYTE rop3);

bool Intersect(const RECTL &a, const RECTL &b, RECTL &out);
// The box around a list of rectangles that is not empty.
RECTL BoundsOf(const std::vector<RECTL> &rects);
// Appends to out every overlap of a rectangle of a with one of b, in a's
// order and, within one of a's, in b's.
void AppendOverlaps(const std::vector<RECTL> &a, const std::vector<RECTL> &b,
                    std::vector<RECTL> &out);
RECTL Normalized(const RECTL &r);

// A coverage mask over an area: 1 where a pixel is inside.
struct Mask
{
    RECTL area = {};
    std::vector<BYTE> cov;
    bool At(LONG x, LONG y) const
    {
        if (x < area.left || y < area.top || x >= area.right || y >= area.bottom)
            return false;
        return cov[size_t(y - area.top) * size_t(area.right - area.left) + size_t(x - area.left)] !=
               0;
    }
};
bool RasterFill(const Path &path, FLONG flFillMode, const RECTL &rclLimit, Mask &mask);
bool RasterStroke(const Path &path, const LINEATTRS *pla, XFORMOBJ *pxo, const RECTL &rclLimit,
                  Mask &mask);
std::vector<RECTL> MaskRects(const Mask &mask);
// The rectangles of a clip object inside rclLimit (a trivial or absent clip
// gives rclLimit itself).
std::vector<RECTL> VisibleRects(CLIPOBJ *pco, const RECTL &rclLimit);

// The pixels a brush paints, in the target's raw values.
struct BrushPaint
{
    bool bSolid = true;
    ULONG color = 0;
    ULONG fore = 0;
    ULONG back = 0;
    BYTE rows[8] = {};
    const std::vector<ULONG> *pImage = nullptr; // image patterns: every pixel a colour
    LONG cxImage = 0;
    LONG cyImage = 0;
    POINTL org = {};
    // Value at a pixel and whether it is a foreground pixel (background pixels
    // of a hatch take the mix's background ROP2).
    ULONG At(LONG x, LONG y, bool &bFore) const
    {
        if (bSolid) {
            bFore = true;
            return color;
        }
        if (pImage != nullptr) {
            LONG ix = ((x - org.x) % cxImage + cxImage) % cxImage;
            LONG iy = ((y - org.y) % cyImage + cyImage) % cyImage;
            bFore = true;
            return (*pImage)[size_t(iy) * size_t(cxImage) + size_t(ix)];
        }
        LONG px = ((x - org.x) % 8 + 8) % 8;
        LONG py = ((y - org.y) % 8 + 8) % 8;
        bFore = (rows[py] >> (7 - px)) & 1;
        return bFore ? fore : back;
    }
};
// false (last error 87) for a brush that is neither solid nor the engine's.
bool BrushPaintOf(BRUSHOBJ *pbo, const POINTL *pptlOrg, BrushPaint &paint);

// ---- Reaching the device ----

// Where the engine's own drawing lands: the bitmap itself, or for a device
// surface a work bitmap of the area, read back through the driver's
// DrvCopyBits first and written back through it by Commit.
class Target
{
  public:
    Target() = default;
    Target(const Target &) = delete;
    Target &operator=(const Target &) = delete;
    ~Target();
    // bWrite false: a source only (encoded bitmaps are decoded for reading).
    bool Open(SURFOBJ *pso, const RECTL &rclArea, bool bWrite = true);
    bool Commit(CLIPOBJ *pco);
    Bits &Pixels() { return m_bits; }
    bool IsDevice() const { return m_psoWork != nullptr; }

  private:
    SURFOBJ *m_pso = nullptr;
    HSURF m_hsurfWork = nullptr;
    SURFOBJ *m_psoWork = nullptr;
    HSURF m_hsurfDecoded = nullptr;
    RECTL m_area = {};
    Bits m_bits;
};

// The area of a surface (0, 0, cx, cy).
RECTL SurfaceRect(const SURFOBJ *pso);
PFN DriverEntryFor(const SURFOBJ *pso, ULONG iFunc);

} // namespace zvplat::eng
