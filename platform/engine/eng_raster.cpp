// Pixel access, raster operations, path coverage through cairo, and the work
// bitmap through which the engine's drawing reaches a device surface.
#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>

#include "engine/eng_objects.h"
#include "zvplat/engine_objects.h"

namespace zvplat::eng {

// Coordinates are in the space of origin, which Target::Open sets for a work bitmap. There is no
// range check, so the caller must keep x and y inside the bitmap.
ULONG Bits::Get(LONG x, LONG y) const
{
    x -= origin.x;
    y -= origin.y;
    // The signed product lets lDelta be negative, as it is for bitmaps whose rows run upwards in
    // memory.
    const BYTE *row = pbScan0 + (ptrdiff_t)y * lDelta;
    switch (bpp) {
    // The leftmost pixel is the top bit: x = 10 reads byte 1, shifted right by 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // An even x is the high half of the byte, an odd x the low half.
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8: return row[x];
    case 16: return row[2 * x] | (row[2 * x + 1] << 8);
    case 24: return row[3 * x] | (row[3 * x + 1] << 8) | ((ULONG)row[3 * x + 2] << 16);
    default:
        // Lowest byte first. The cast to ULONG comes before the shift by 24, since a byte of 0x80
        // or more would not fit a signed int there.
        return row[4 * x] | (row[4 * x + 1] << 8) | ((ULONG)row[4 * x + 2] << 16) |
               ((ULONG)row[4 * x + 3] << 24);
    }
}

// The counterpart of Get, with the same layout and the same demand on x and y. Bits of v above the
// pixel depth are dropped, so results of Rop3 and Rop2 can be passed unmasked.
void Bits::Set(LONG x, LONG y, ULONG v)
{
    x -= origin.x;
    y -= origin.y;
    BYTE *row = pbScan0 + (ptrdiff_t)y * lDelta;
    switch (bpp) {
    case 1: {
        // For x = 10 the mask is 0x80 >> 2 = 0x20 in byte 1; the other seven pixels of the byte
        // keep their values.
        BYTE bit = (BYTE)(0x80 >> (x & 7));
        row[x >> 3] = (v & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
        break;
    }
    case 4:
        if (x & 1)
            row[x >> 1] = (BYTE)((row[x >> 1] & 0xF0) | (v & 0x0F));
        else
            row[x >> 1] = (BYTE)((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
        break;
    case 8: row[x] = (BYTE)v; break;
    case 16: row[2 * x] = (BYTE)v, row[2 * x + 1] = (BYTE)(v >> 8); break;
    case 24:
        row[3 * x] = (BYTE)v, row[3 * x + 1] = (BYTE)(v >> 8), row[3 * x + 2] = (BYTE)(v >> 16);
        break;
    default:
        row[4 * x] = (BYTE)v, row[4 * x + 1] = (BYTE)(v >> 8), row[4 * x + 2] = (BYTE)(v >> 16);
        row[4 * x + 3] = (BYTE)(v >> 24);
        break;
    }
}

// Fills a view onto the surface's own memory without copying pixels, so bits must not outlive the
// surface. On failure the last error is set and bits is left as it was.
bool BitsOf(SURFOBJ *pso, Bits &bits)
{
    if (pso == NULL || pso->pvScan0 == NULL || pso->iType != STYPE_BITMAP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Run-length data has no fixed place for a pixel, so Get and Set cannot address it.
    // Target::Open decodes such a bitmap first when it is just read.
    if (pso->iBitmapFormat == BMF_4RLE || pso->iBitmapFormat == BMF_8RLE) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    ULONG bpp = FormatBits(pso->iBitmapFormat);
    if (bpp == 0 || pso->sizlBitmap.cx <= 0 || pso->sizlBitmap.cy <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    bits.pbScan0 = (BYTE *)pso->pvScan0;
    bits.lDelta = pso->lDelta;
    bits.cx = pso->sizlBitmap.cx;
    bits.cy = pso->sizlBitmap.cy;
    bits.bpp = bpp;
    bits.origin = POINTL{0, 0};
    return true;
}

// Bit i of a ROP3 is the result for pattern, source, destination bits
// (i >> 2) & 1, (i >> 1) & 1 and i & 1; a ROP2 (1-based) likewise over pen
// and destination.
ULONG Rop3(BYTE rop3, ULONG p, ULONG s, ULONG d)
{
    switch (rop3) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0xAA: return d;
    default: break;
    }
    // Each set bit of the code adds one combination of the inputs, worked out for all 32 bit
    // positions at once. For 0x88, bits 3 and 7 are set, giving (~p & s & d) | (p & s & d), which
    // is s & d.
    ULONG r = 0;
    for (int i = 0; i < 8; i++)
        if ((rop3 >> i) & 1)
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

ULONG Rop2(BYTE rop2, ULONG p, ULONG d)
{
    // The code counts from 1, so 13 becomes 12, binary 1100: bits 2 and 3 give (p & ~d) | (p & d),
    // which is p. The mask makes 0 act like 16.
    int t = (rop2 - 1) & 0x0F;
    ULONG r = 0;
    for (int i = 0; i < 4; i++)
        if ((t >> i) & 1)
            r |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
    return r;
}

bool RopUsesSource(BYTE r)
{
    // Compares the result bits that differ in the source alone, bit i with bit i + 2 for i = 0, 1,
    // 4, 5. For 0xF0 the pairs agree, so no source is needed; for 0xCC they differ.
    return (((r >> 2) ^ r) & 0x33) != 0;
}
bool RopUsesPattern(BYTE r)
{
    // The same test for the pattern, bit i against bit i + 4 for i = 0 to 3: 0xCC gives 0 and 0xF0
    // gives 0x0F.
    return (((r >> 4) ^ r) & 0x0F) != 0;
}

// Right and bottom are exclusive, so rectangles that merely touch do not overlap. out is written
// even when the result is false and may then be inverted.
bool Intersect(const RECTL &a, const RECTL &b, RECTL &out)
{
    out.left = std::max(a.left, b.left);
    out.top = std::max(a.top, b.top);
    out.right = std::min(a.right, b.right);
    out.bottom = std::min(a.bottom, b.bottom);
    return out.left < out.right && out.top < out.bottom;
}

RECTL BoundsOf(const std::vector<RECTL> &rects)
{
    // Starts from the first rectangle, so the list must not be empty.
    RECTL bounds = rects.front();
    for (const RECTL &r : rects) {
        bounds.left = std::min(bounds.left, r.left), bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right),
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    return bounds;
}

// Adds to out without clearing it. out must be a different vector from a and b, as push_back may
// move the elements the loops refer to.
void AppendOverlaps(const std::vector<RECTL> &a, const std::vector<RECTL> &b,
                    std::vector<RECTL> &out)
{
    for (const RECTL &ra : a)
        for (const RECTL &rb : b) {
            RECTL r;
            if (Intersect(ra, rb, r))
                out.push_back(r);
        }
}

// Accepts corners given in either order: left 10 and right 4 come back as 4 and 10. Intersect and
// EmptyArea would take such a rectangle for empty.
RECTL Normalized(const RECTL &r)
{
    return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
}

namespace {

// A cairo A8 surface over an area, without antialiasing so that a pixel is in
// or out; the coverage is copied into the mask.
class Coverage
{
  public:
    explicit Coverage(const RECTL &area) : m_area(area)
    {
        LONG cx = area.right - area.left, cy = area.bottom - area.top;
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_A8, cx, cy);
        m_cr = cairo_create(m_surface);
        cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
        // Moves the area's top left corner to pixel 0,0 of the surface, so callers draw in the
        // coordinates of the area.
        cairo_translate(m_cr, -area.left, -area.top);
    }
    ~Coverage()
    {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    // A context made on a failed surface is itself in an error state, so this one test covers both
    // creation calls.
    bool Ok() const { return cairo_status(m_cr) == CAIRO_STATUS_SUCCESS; }
    cairo_t *Cr() { return m_cr; }

    bool Take(Mask &mask)
    {
        // Cairo may hold back drawing, so it has to be flushed before the pixels are read
        // directly.
        cairo_surface_flush(m_surface);
        // Errors stay on the context, so a failure in any earlier drawing call shows up here,
        // before the mask is touched.
        if (cairo_status(m_cr) != CAIRO_STATUS_SUCCESS)
            return false;
        LONG cx = m_area.right - m_area.left, cy = m_area.bottom - m_area.top;
        mask.area = m_area;
        mask.cov.assign(size_t(cx) * size_t(cy), 0);
        const unsigned char *data = cairo_image_surface_get_data(m_surface);
        int stride = cairo_image_surface_get_stride(m_surface);
        // Cairo pads its rows to the stride, while the mask is packed at cx entries a row; the two
        // indexes must not be mixed.
        for (LONG y = 0; y < cy; y++)
            for (LONG x = 0; x < cx; x++)
                mask.cov[size_t(y) * size_t(cx) + size_t(x)] =
                    data[size_t(y) * size_t(stride) + size_t(x)] >= 128;
        return true;
    }

  private:
    RECTL m_area;
    cairo_surface_t *m_surface = nullptr;
    cairo_t *m_cr = nullptr;
};

void TracePath(cairo_t *cr, const Path &path, double offset)
{
    // Converts 28.4 fixed point to pixels: 40 becomes 2.5, or 3.0 with the offset of 0.5 that
    // strokes use.
    auto at = [offset](FIX v) { return v / 16.0 + offset; };
    for (const Figure &f : path.figures) {
        cairo_move_to(cr, at(f.start.x), at(f.start.y));
        for (const PathRun &r : f.runs) {
            if (r.bBezier) {
                // The current point is the first point of the curve, so three stored points make
                // one call. An incomplete group at the end would be skipped.
                for (size_t i = 0; i + 2 < r.pts.size(); i += 3)
                    cairo_curve_to(cr, at(r.pts[i].x), at(r.pts[i].y), at(r.pts[i + 1].x),
                                   at(r.pts[i + 1].y), at(r.pts[i + 2].x), at(r.pts[i + 2].y));
            } else {
                for (const POINTFIX &p : r.pts)
                    cairo_line_to(cr, at(p.x), at(p.y));
            }
        }
        if (f.bClosed)
            cairo_close_path(cr);
    }
}

bool EmptyArea(const RECTL &r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

// A coverage mask of the limit's pixels, drawn on by draw; false where the
// limit holds no pixel or cairo fails.
template <typename Draw>
bool Rasterize(const RECTL &rclLimit, Mask &mask, Draw draw)
{
    // The mask is left untouched on this and the other failures, so it must not be used after a
    // false result.
    if (EmptyArea(rclLimit))
        return false;
    Coverage cov(rclLimit);
    if (!cov.Ok())
        return false;
    draw(cov.Cr());
    return cov.Take(mask);
}

} // namespace

// Pixels whose centres lie inside the path (corners at integer coordinates).
bool RasterFill(const Path &path, FLONG flFillMode, const RECTL &rclLimit, Mask &mask)
{
    return Rasterize(rclLimit, mask, [&](cairo_t *cr) {
        cairo_set_fill_rule(cr, flFillMode == FP_WINDINGMODE ? CAIRO_FILL_RULE_WINDING
                                                             : CAIRO_FILL_RULE_EVEN_ODD);
        // Every figure is filled as closed.
        TracePath(cr, path, 0.0);
        cairo_fill(cr);
    });
}

namespace {

// The pen of a stroke. Cosmetic pens are elWidth.l pixels wide (at least one)
// with flat ends; geometric pens take the width through the transform, and
// the joins, caps and miter limit.
void setStroke(cairo_t *cr, const LINEATTRS *pla, XFORMOBJ *pxo)
{
    double width = 1.0, scale = 1.0;
    bool bGeometric = pla && (pla->fl & LA_GEOMETRIC);
    if (bGeometric) {
        FLOATOBJ_XFORM m = {1, 0, 0, 1, 0, 0};
        if (pxo != NULL && XformOf(pxo) != nullptr)
            XFORMOBJ_iGetFloatObjXform(pxo, &m);
        // The length of the x unit vector after the transform, which is right under rotation too:
        // eM11 = 3 and eM12 = 4 give 5, so a width of 2 becomes 10 pixels.
        scale = std::hypot((double)m.eM11, (double)m.eM12);
        width = std::max(1.0, pla->elWidth.e * scale);
        cairo_set_line_join(cr, pla->iJoin == JOIN_BEVEL   ? CAIRO_LINE_JOIN_BEVEL
                                : pla->iJoin == JOIN_MITER ? CAIRO_LINE_JOIN_MITER
                                                           : CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, pla->iEndCap == ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                               : pla->iEndCap == ENDCAP_BUTT ? CAIRO_LINE_CAP_BUTT
                                                             : CAIRO_LINE_CAP_ROUND);
        // A limit below 1 is passed over and cairo's default stays in force.
        if (pla->eMiterLimit >= 1)
            cairo_set_miter_limit(cr, pla->eMiterLimit);
    } else {
        width = pla ? std::max<LONG>(1, pla->elWidth.l) : 1;
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    }
    // The context is just shifted, not scaled, so this width is in device pixels. That is why the
    // scale was applied by hand above.
    cairo_set_line_width(cr, width);

    // Dashes: cosmetic style entries are pixels, geometric ones world units.
    std::vector<double> dashes;
    if (pla && (pla->fl & LA_ALTERNATE) && !bGeometric) {
        dashes = {1.0, 1.0};
    } else if (pla && pla->cstyle != 0 && pla->pstyle != NULL) {
        for (ULONG i = 0; i < pla->cstyle && i < 1024; i++)
            dashes.push_back(bGeometric ? pla->pstyle[i].e * scale : (double)pla->pstyle[i].l);
    }
    // Cairo puts the context in an error state if the dashes are all 0, which would lose the
    // stroke; such a style draws a solid line instead.
    double sum = 0;
    for (double d : dashes)
        sum += d;
    if (!dashes.empty() && sum > 0) {
        // An odd list is doubled so that dashes and gaps alternate evenly and the rotation below
        // ends on an odd place: {3,1,2} becomes {3,1,2,3,1,2}.
        if (dashes.size() % 2)
            dashes.insert(dashes.end(), dashes.begin(), dashes.end());
        double offset = 0;
        // pla cannot be null here, since dashes are filled in just when it is set.
        if (pla->fl & LA_STARTGAP) {
            // Start on the first entry as a gap: rotate it to the end (an odd
            // place, so a gap) and begin there.
            std::rotate(dashes.begin(), dashes.begin() + 1, dashes.end());
            // For {5,2} the rotated list is {2,5} and the offset 2, so the line begins with a gap
            // of 5 followed by a dash of 2.
            for (size_t i = 0; i + 1 < dashes.size(); i++)
                offset += dashes[i];
        }
        cairo_set_dash(cr, dashes.data(), (int)dashes.size(), offset);
    }
}

} // namespace

// A stroke centred on the pixel centres the points name, with the pen above.
bool RasterStroke(const Path &path, const LINEATTRS *pla, XFORMOBJ *pxo, const RECTL &rclLimit,
                  Mask &mask)
{
    return Rasterize(rclLimit, mask, [&](cairo_t *cr) {
        setStroke(cr, pla, pxo);
        // Half a pixel moves whole coordinates from pixel corners to pixel centres, so a one-pixel
        // line covers one row of pixels and does not straddle two. RasterFill passes 0.0.
        TracePath(cr, path, 0.5);
        cairo_stroke(cr);
    });
}

// ---- Reaching the device ----

// Encoded rows: (count, index) runs; 0 0 ends a row, 0 1 the bitmap, 0 2 dx dy
// moves, 0 n copies n indexes (padded to an even byte count). Rows run
// bottom-up unless the bitmap is top-down. Pixels never set stay 0.
HSURF DecodeRle(SURFOBJ *pso)
{
    bool b4 = pso->iBitmapFormat == BMF_4RLE;
    LONG cx = pso->sizlBitmap.cx, cy = pso->sizlBitmap.cy;
    // The result has one byte per index for both encodings, with rows top-down whatever the source
    // order. The caller owns the handle and has to delete it.
    HSURF h = EngCreateBitmap(pso->sizlBitmap, 0, BMF_8BPP, BMF_TOPDOWN, NULL);
    SURFOBJ *out = h ? EngLockSurface(h) : NULL;
    if (out == NULL)
        return NULL;
    const BYTE *pb = (const BYTE *)pso->pvBits;
    size_t cb = pso->cjBits, i = 0;
    LONG x = 0, row = 0;
    bool bTopDown = (pso->fjBitmap & BMF_TOPDOWN) != 0;
    auto put = [&](BYTE v) {
        // Pixels outside the bitmap are dropped but still advance x. x and row start at 0 and do
        // not go back below it, so the upper limits are enough.
        if (x < cx && row < cy) {
            LONG y = bTopDown ? row : cy - 1 - row;
            ((BYTE *)out->pvScan0)[(ptrdiff_t)y * out->lDelta + x] = v;
        }
        x++;
    };
    bool bEnd = false;
    while (!bEnd && row < cy) {
        if (i + 2 > cb)
            break;
        BYTE n = pb[i], v = pb[i + 1];
        i += 2;
        if (n != 0) {
            // In the 4-bit form the two halves of the byte take turns: a count of 3 with 0x12
            // gives 1, 2, 1.
            for (BYTE k = 0; k < n; k++)
                put(b4 ? ((k & 1) ? (v & 0x0F) : (v >> 4)) : v);
            continue;
        }
        if (v == 0) {
            x = 0, row++;
        } else if (v == 1) {
            bEnd = true;
        } else if (v == 2) {
            if (i + 2 > cb)
                break;
            // Both distances are unsigned, so a move goes right and onward through the rows, not
            // back.
            x += pb[i], row += pb[i + 1];
            i += 2;
        } else {
            // Two 4-bit indexes share a byte, rounded up: 5 indexes take 3 bytes, and the padding
            // below moves i on by 4.
            size_t cbRun = b4 ? (v + 1u) / 2 : v;
            if (i + cbRun > cb)
                break;
            for (BYTE k = 0; k < v; k++)
                put(b4 ? ((k & 1) ? (pb[i + k / 2] & 0x0F) : (pb[i + k / 2] >> 4)) : pb[i + k]);
            i += (cbRun + 1) & ~size_t(1);
        }
    }
    // Reaching the last row is as good as an end mark. Data that stops earlier, even inside a run,
    // is an error and the partial bitmap is deleted.
    if (!bEnd && row < cy) {
        // The data ended before the bitmap did.
        EngDeleteSurface(h);
        SetLastError(ERROR_INVALID_DATA);
        return NULL;
    }
    return h;
}

Target::~Target()
{
    // Deleting the work bitmap does not write it back: without a successful Commit, drawing on a
    // device surface is lost. The view in m_bits ends here too if it pointed into one of these
    // bitmaps.
    if (m_hsurfWork)
        EngDeleteSurface(m_hsurfWork);
    if (m_hsurfDecoded)
        EngDeleteSurface(m_hsurfDecoded);
}

// Gives m_bits pixels to work on in one of three ways: a decoded copy for run-length bitmaps being
// read, the bitmap's own memory, or a copy of the area for a device surface. Call it once per
// object, as the handles are overwritten.
bool Target::Open(SURFOBJ *pso, const RECTL &rclArea, bool bWrite)
{
    m_pso = pso;
    m_area = rclArea;
    if (pso == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (pso->iType == STYPE_BITMAP && !bWrite &&
        (pso->iBitmapFormat == BMF_4RLE || pso->iBitmapFormat == BMF_8RLE)) {
        m_hsurfDecoded = DecodeRle(pso);
        return m_hsurfDecoded != nullptr && BitsOf(EngLockSurface(m_hsurfDecoded), m_bits);
    }
    // An encoded bitmap opened for writing ends up here and is refused by BitsOf with
    // ERROR_CALL_NOT_IMPLEMENTED.
    if (pso->iType == STYPE_BITMAP)
        return BitsOf(pso, m_bits);
    // A device surface: read the area back into a work bitmap of its format.
    auto pfnCopy = reinterpret_cast<PFN_DrvCopyBits>(DriverEntryFor(pso, INDEX_DrvCopyBits));
    Surface *s = SurfaceOf(pso);
    if (pfnCopy == nullptr || s == nullptr || EmptyArea(rclArea)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    SIZEL sizl = {rclArea.right - rclArea.left, rclArea.bottom - rclArea.top};
    m_hsurfWork = EngCreateBitmap(sizl, 0, s->iFormatCompat ? s->iFormatCompat : BMF_24BPP,
                                  BMF_TOPDOWN, NULL);
    m_psoWork = m_hsurfWork ? EngLockSurface(m_hsurfWork) : NULL;
    if (m_psoWork == NULL)
        return false;
    // The work bitmap takes on the device's handles, so the driver's copy function sees its own
    // device on both surfaces.
    m_psoWork->hdev = pso->hdev;
    m_psoWork->dhpdev = pso->dhpdev;
    // White until the driver says otherwise.
    memset(m_psoWork->pvBits, 0xFF, m_psoWork->cjBits);
    if (!BitsOf(m_psoWork, m_bits))
        return false;
    // Has to follow BitsOf, which resets the origin to 0,0. With an area starting at x = 100, Get
    // for x = 103 reads column 3 of the work bitmap.
    m_bits.origin = POINTL{rclArea.left, rclArea.top};
    RECTL rclWork = {0, 0, sizl.cx, sizl.cy};
    POINTL ptlSrc = {rclArea.left, rclArea.top};
    // The target rectangle is in work bitmap coordinates and the source point in device ones. No
    // clip or colour translation is passed, so the whole area is read.
    return pfnCopy(m_psoWork, pso, NULL, NULL, &rclWork, &ptlSrc) != FALSE;
}

// Writes the composed area back to the device, within the clip.
bool Target::Commit(CLIPOBJ *pco)
{
    // Without a work bitmap there is nothing to copy: a plain bitmap was changed in place, and pco
    // is not applied to it.
    if (m_psoWork == nullptr)
        return true;
    auto pfnCopy = reinterpret_cast<PFN_DrvCopyBits>(DriverEntryFor(m_pso, INDEX_DrvCopyBits));
    if (pfnCopy == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The reverse of the copy in Open: the area on the device is now the target and the source
    // starts at 0,0 of the work bitmap.
    RECTL rclDst = m_area;
    POINTL ptlSrc = {0, 0};
    return pfnCopy(m_pso, m_psoWork, pco, NULL, &rclDst, &ptlSrc) != FALSE;
}

} // namespace zvplat::eng
