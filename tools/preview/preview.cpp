// The page preview's drawing: each decoded command changes the printer state
// or paints on the page. Shapes become coverage masks drawn by cairo without
// antialiasing (a dot is in or out, as on the printer); a mask is then
// combined with the page through the command's raster operation, on grey
// levels, bit by bit as the three-operand codes are defined.
#include "preview.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <iconv.h>

#include "decoders.h"
#include "preview_model.h"

namespace zvpreview {

namespace {

// Turns the decoded items of a printer stream into grey page pictures. Render checks the options
// and hands the items to one Renderer, which takes them in order; an item changes the printer
// state or draws. Drawing goes through Cover, which has cairo make a mask in preview pixels, and
// then through Composite, which mixes paint, source and page under that mask. Fonts, paths,
// patterns and glyphs are kept by number, so they have to be defined before an item uses them. A
// form feed moves the finished page into the result.
constexpr double kPi = 3.14159265358979323846;
constexpr long long kMaxDots = 1 << 20; // coordinates beyond this are refused as malformed
constexpr int kMaxSide = 14000;         // preview pixels a page side, at most (196 MB a page)

// Paper codes of the paper kind command, portrait sizes in 0.1 mm.
struct PaperSize
{
    const char *code;
    int width, length;
};
// The width is the shorter side in each row. ApplyOrientation swaps the two for landscape, so
// turned sizes need no entries.
const PaperSize kPapers[] = {
    {"LT", 2159, 2794},  {"LG", 2159, 3556}, {"EX", 1842, 2667}, {"A3", 2970, 4200},
    {"A4", 2100, 2970},  {"A5", 1480, 2100}, {"B4", 2570, 3640}, {"B5", 1820, 2570},
    {"C10", 1048, 2413}, {"DL", 1100, 2200}, {"C5", 1620, 2290}, {"MO", 984, 1905},
    {"PC", 1000, 1480},  {"A2", 4200, 5940}, {"HL", 1397, 2159}, {"IC", 1270, 2032},
    {"GL", 2159, 3302},  {"US", 2100, 2970},
};

// The raster operation on grey levels: for each bit of the result, the bit of
// the code that the pattern, source and destination bits select.
inline uint8_t Rop3(unsigned rop, uint8_t p, uint8_t s, uint8_t d)
{
    // These codes give the same result as the loop below and merely save its work, as Rop3 runs
    // once for each covered pixel.
    switch (rop) {
    case 0xF0: return p;
    case 0xCC: return s;
    case 0xAA: return d;
    case 0x00: return 0;
    case 0xFF: return 0xFF;
    default: break;
    }
    uint8_t r = 0;
    // Code 184 is binary 10111000, so cases 3, 4, 5 and 7 count. Cases 4 and 5 take the pattern
    // where the source bit is 0; cases 3 and 7 keep the page where it is 1.
    for (int i = 0; i < 8; i++) {
        if (!(rop & (1u << i)))
            continue;
        uint8_t m = (uint8_t)(((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d));
        r |= m;
    }
    return r;
}

// Coverage of a shape over an area of the page (preview pixels).
struct Mask
{
    // The corner is in page pixels, and `in` holds cy rows of cx bytes, 1 where the shape covers.
    // Cover keeps the area within the page, and Composite relies on that when it indexes the page
    // rows.
    int x0 = 0, y0 = 0, cx = 0, cy = 0;
    std::vector<uint8_t> in;
};

// Mode and shape come from separate commands, so a rectangle may be stored while the mode is still
// 0. A mode other than 1 or 2, or mode 2 without a path, clips nothing. StartPage and EndPage put
// the clip back to none.
struct Clip
{
    int mode = 0; // 0 none, 1 rectangle, 2 path
    long long rect[4] = {};
    bool hasPath = false;
    Path path;
    bool evenOdd = false;
};

// Borrows the options and the result from the caller, so both must outlive it. Beyond the open
// page and its clip, the state carries over from page to page: fonts, patterns, pens, position and
// paper stay as the last command left them.
class Renderer
{
  public:
    Renderer(const Options &o, Result *r) : m_opt(o), m_res(r)
    {
        m_iconvLatin = iconv_open("UTF-8", "CP1252");
        m_iconvJis = iconv_open("UTF-8", "EUC-JP");
    }
    ~Renderer()
    {
        for (iconv_t cd : {m_iconvLatin, m_iconvJis})
            if (cd != (iconv_t)-1)
                iconv_close(cd);
    }
    // The destructor closes the two converters, so a copy would close them a second time.
    Renderer(const Renderer &) = delete;
    Renderer &operator=(const Renderer &) = delete;

    bool Run(const std::vector<zvvoltra::Item> &items)
    {
        for (size_t i = 0; i < items.size(); i++) {
            const zvvoltra::Item &it = items[i];
            // While a form is being recorded, items are stored unseen, form feeds and unknown
            // commands included. Only the end command is acted on.
            if (m_recording) {
                if (it.kind == zvvoltra::Kind::Command && it.terminator == "emM")
                    m_recording = false;
                else
                    m_macro.push_back(it);
                continue;
            }
            if (!Item(it))
                return false;
        }
        if (m_pageOpen) {
            Note(0, "the last page has no form feed; shown all the same");
            EndPage();
        }
        return true;
    }

  private:
    // ---- Reporting ----
    void Note(size_t offset, const std::string &what)
    {
        char at[32];
        snprintf(at, sizeof at, "%08zx  ", offset);
        m_res->notes.push_back(at + what);
    }
    // Made to stand in a return statement. In strict mode it stores the error and returns false,
    // which means stop; otherwise it leaves a note and returns true, and the item counts as done.
    bool Fault(const zvvoltra::Item &it, const std::string &what)
    {
        if (m_opt.strict) {
            m_res->ok = false;
            m_res->error = what;
            m_res->errorOffset = it.offset;
            return false;
        }
        Note(it.offset, what + "; skipped");
        return true;
    }

    // ---- Parameters ----
    bool Nums(const zvvoltra::Item &it, std::vector<long long> *out, size_t minCount)
    {
        // Extra values are accepted and left for the caller to ignore. On failure `out` may hold
        // the values read before the bad one, so callers use it only after a true result.
        out->clear();
        for (size_t i = 0; i < it.params.size(); i++) {
            const std::string &s = it.params[i];
            // The image head ends with a separator: no value after it.
            if (s.empty() && i + 1 == it.params.size() && it.terminator == "srI")
                break;
            char *end = nullptr;
            // The whole parameter must be a number, so "0.12" fails at its dot. An overflow makes
            // strtoll return its largest or smallest value, which the range check then refuses.
            long long v = strtoll(s.c_str(), &end, 10);
            if (end == s.c_str() || *end != '\0' || v > kMaxDots || v < -kMaxDots)
                return false;
            out->push_back(v);
        }
        return out->size() >= minCount;
    }

    // ---- Pages ----
    double Scale() const { return double(m_opt.dpi) / double(m_dpi); }
    // An inch is 254 tenths of a millimetre: A4 at 100 dpi is 2100 / 254 * 100 = 827 by 1169
    // pixels. The clamp limits the picture but not Scale, so an oversized page is cut rather than
    // shrunk.
    void PaperPixels(int *w, int *h) const
    {
        double pw = m_paperW, ph = m_paperH; // 0.1 mm, as oriented
        if (m_paperDots) {
            *w = (int)std::lround(pw * Scale());
            *h = (int)std::lround(ph * Scale());
        } else {
            *w = (int)std::lround(pw / 254.0 * m_opt.dpi);
            *h = (int)std::lround(ph / 254.0 * m_opt.dpi);
        }
        *w = std::clamp(*w, 1, kMaxSide);
        *h = std::clamp(*h, 1, kMaxSide);
    }
    void StartPage()
    {
        // Called by whatever first needs a page. The paper size is read at that moment only, so a
        // paper command that comes later shows from the next page on.
        if (m_pageOpen)
            return;
        m_page = Page{};
        PaperPixels(&m_page.width, &m_page.height);
        m_page.grey.assign(size_t(m_page.width) * size_t(m_page.height), 255);
        m_pageOpen = true;
        m_clip = Clip{};
    }
    void EndPage()
    {
        // A form feed with nothing drawn before it still yields a page, a white one.
        StartPage();
        m_res->pages.push_back(std::move(m_page));
        m_page = Page{};
        m_pageOpen = false;
        m_clip = Clip{};
    }

    // The origin on the paper, in device dots: until the stream moves it,
    // the printer's page offset, which the stream does not carry.
    double Origin(int i) const
    {
        // The offset in the options is in dots of 600 per inch: 100 becomes 200 when the stream
        // works at 1200.
        return m_originSet ? (double)m_origin[i] : m_opt.pageOffset600[i] * m_dpi / 600.0;
    }

    // ---- Masks ----
    // Device dots to preview pixels, with the origin.
    void ToPage(cairo_t *cr) const
    {
        // The scale is set first, so the translation after it counts in device dots. Dot 300 with
        // an origin of 60, at 100 dpi for a 600 dpi stream, lands on pixel 360 / 6 = 60.
        cairo_scale(cr, Scale(), Scale());
        cairo_translate(cr, Origin(0), Origin(1));
    }
    // What a segment's numbers mean depends on its type. A curve has three points. A rectangle has
    // left and top, right and bottom, then the corner radii. An arc has its centre, its radii,
    // then the start angle in x[2] and the end angle in y[2].
    static void Trace(cairo_t *cr, const Path &path, bool stroke)
    {
        double off = stroke ? 0.5 : 0.0;
        for (const Segment &s : path.segs) {
            switch (s.type) {
            case Segment::Move: cairo_move_to(cr, s.x[0] + off, s.y[0] + off); break;
            case Segment::Line: cairo_line_to(cr, s.x[0] + off, s.y[0] + off); break;
            case Segment::Curve:
                cairo_curve_to(cr, s.x[0] + off, s.y[0] + off, s.x[1] + off, s.y[1] + off,
                               s.x[2] + off, s.y[2] + off);
                break;
            case Segment::Close: cairo_close_path(cr); break;
            case Segment::Rect: {
                // A fill covers the dots from left to right; a stroke runs
                // through the centres of the edge dots.
                double l = s.x[0] + off, t = s.y[0] + off;
                // From 10 to 19 a fill spans 10 to 20, which is ten dots, while a stroke runs from
                // 10.5 to 19.5.
                double r = s.x[1] + (stroke ? off : 1.0), b = s.y[1] + (stroke ? off : 1.0);
                // Radii larger than half a side would make the corners overlap. A radius of zero
                // or less on either axis leaves a plain rectangle.
                double rx = std::min(s.x[2], (r - l) / 2), ry = std::min(s.y[2], (b - t) / 2);
                if (rx <= 0 || ry <= 0) {
                    cairo_new_sub_path(cr);
                    cairo_rectangle(cr, l, t, r - l, b - t);
                    break;
                }
                // cairo_arc draws a line from the current point to its start. Without a new
                // sub-path the outline would be tied to whatever was traced before.
                cairo_new_sub_path(cr);
                // Adds a quarter of a unit circle stretched to the radii. The matrix is restored
                // before anything is stroked, so the pen is not stretched as well. The four calls
                // go clockwise from the top right, and cairo adds the straight sides between them.
                auto corner = [&](double cx, double cy, double a0) {
                    cairo_save(cr);
                    cairo_translate(cr, cx, cy);
                    cairo_scale(cr, rx, ry);
                    cairo_arc(cr, 0, 0, 1, a0, a0 + kPi / 2);
                    cairo_restore(cr);
                };
                corner(r - rx, t + ry, -kPi / 2);
                corner(r - rx, b - ry, 0);
                corner(l + rx, b - ry, kPi / 2);
                corner(l + rx, t + ry, kPi);
                cairo_close_path(cr);
                break;
            }
            case Segment::Arc:
                // A zero radius would give cairo a matrix it cannot invert. That error stays with
                // the context, and Cover would drop the whole shape.
                if (s.x[1] <= 0 || s.y[1] <= 0)
                    break;
                cairo_save(cr);
                cairo_translate(cr, s.x[0] + off, s.y[0] + off);
                cairo_scale(cr, s.x[1], s.y[1]);
                // Runs towards smaller angles, counterclockwise on a page whose y grows downwards,
                // so the end angle must lie below the start. No sub-path is begun: within a path,
                // a line joins the current point to the arc.
                cairo_arc_negative(cr, 0, 0, 1, s.x[2], s.y[2]);
                cairo_restore(cr);
                break;
            }
        }
    }
    void ApplyClip(cairo_t *cr) const
    {
        // Expects the page transformation to be set already, since the clip is in device dots.
        // Right and bottom are not included here, unlike those of a rectangle segment.
        if (m_clip.mode == 1) {
            const long long *r = m_clip.rect;
            cairo_rectangle(cr, (double)r[0], (double)r[1], double(r[2] - r[0]),
                            double(r[3] - r[1]));
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            cairo_clip(cr);
        } else if (m_clip.mode == 2 && m_clip.hasPath) {
            cairo_new_path(cr);
            Trace(cr, m_clip.path, false);
            cairo_set_fill_rule(cr, m_clip.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                   : CAIRO_FILL_RULE_WINDING);
            cairo_clip(cr);
        }
        cairo_new_path(cr);
    }
    void SetStroke(cairo_t *cr) const
    {
        // A line is at least one picture pixel wide, so that thin lines show
        // at a low resolution.
        double width = std::max(m_pen.width, 1.0 / Scale());
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, m_pen.cap == 0   ? CAIRO_LINE_CAP_BUTT
                               : m_pen.cap == 2 ? CAIRO_LINE_CAP_SQUARE
                                                : CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, m_pen.join == 2   ? CAIRO_LINE_JOIN_BEVEL
                                : m_pen.join == 3 ? CAIRO_LINE_JOIN_MITER
                                                  : CAIRO_LINE_JOIN_ROUND);
        cairo_set_miter_limit(cr, std::max(1.0, m_pen.miterLimit));
        // Number 0 means a solid line. A number that was never defined, or has no lengths, draws
        // solid as well.
        auto it = m_linePatterns.find(m_pen.linePattern);
        if (m_pen.linePattern != 0 && it != m_linePatterns.end() && !it->second.empty()) {
            std::vector<double> d = it->second;
            // An odd list is written out twice, so that dashes and gaps change places on the
            // repeat: 5, 3, 2 gives 5 on, 3 off, 2 on, 5 off, 3 on, 2 off.
            if (d.size() % 2)
                d.insert(d.end(), it->second.begin(), it->second.end());
            cairo_set_dash(cr, d.data(), (int)d.size(), 0);
        }
    }

    // The coverage of a shape: draw(cr) traces it in device dots and paints.
    bool Cover(const std::function<void(cairo_t *)> &draw, Mask *mask)
    {
        // Calls draw twice. In the first pass m_extentOnly is set, and draw must only store its
        // bounds in m_extent, in device dots. In the second it paints on the real surface. The
        // result is false when nothing falls on the page or cairo fails, and the mask is then left
        // as it was.
        StartPage();
        // The clip rectangle and the shape's own extent keep the mask small.
        int x0 = 0, y0 = 0, x1 = m_page.width, y1 = m_page.height;
        // Low edges round down and high edges up, so that pixels cut by the clip stay in the area.
        // The exact cut is left to ApplyClip.
        if (m_clip.mode == 1) {
            double s = Scale();
            x0 = std::max(x0, (int)std::floor((m_clip.rect[0] + Origin(0)) * s));
            y0 = std::max(y0, (int)std::floor((m_clip.rect[1] + Origin(1)) * s));
            x1 = std::min(x1, (int)std::ceil((m_clip.rect[2] + Origin(0)) * s));
            y1 = std::min(y1, (int)std::ceil((m_clip.rect[3] + Origin(1)) * s));
        } else if (m_clip.mode == 2 && m_clip.hasPath) {
            double s = Scale();
            // Uses the same m_extent as the probe below, so the values have to be taken before
            // draw is called.
            Extent(m_clip.path, 1);
            x0 = std::max(x0, (int)std::floor((m_extent[0] + Origin(0)) * s));
            y0 = std::max(y0, (int)std::floor((m_extent[1] + Origin(1)) * s));
            x1 = std::min(x1, (int)std::ceil((m_extent[2] + Origin(0)) * s));
            y1 = std::min(y1, (int)std::ceil((m_extent[3] + Origin(1)) * s));
        }
        // The drawing's own extent narrows it further.
        {
            cairo_surface_t *probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
            cairo_t *pc = cairo_create(probe);
            ToPage(pc);
            // The flag is a member because draw receives nothing but the cairo context. It must be
            // off again before the painting pass, or that pass would draw nothing.
            m_extentOnly = true;
            draw(pc);
            m_extentOnly = false;
            double e0 = m_extent[0], e1 = m_extent[1], e2 = m_extent[2], e3 = m_extent[3];
            // The probe carries the page transformation and no offset, so the bounds come out in
            // page pixels.
            cairo_user_to_device(pc, &e0, &e1);
            cairo_user_to_device(pc, &e2, &e3);
            cairo_destroy(pc);
            cairo_surface_destroy(probe);
            // Two pixels of margin on each side make up for rounding at the edges of the shape.
            x0 = std::max(x0, (int)std::floor(std::min(e0, e2)) - 2);
            y0 = std::max(y0, (int)std::floor(std::min(e1, e3)) - 2);
            x1 = std::min(x1, (int)std::ceil(std::max(e0, e2)) + 2);
            y1 = std::min(y1, (int)std::ceil(std::max(e1, e3)) + 2);
        }
        if (x0 >= x1 || y0 >= y1)
            return false;
        cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, x1 - x0, y1 - y0);
        cairo_t *cr = cairo_create(surface);
        // This covers paths. Text takes its smoothing from the font options, so SetFont turns it
        // off there too.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        // Comes before ToPage so that the shift counts in pixels; after it, x0 and y0 would be
        // taken as device dots.
        cairo_translate(cr, -x0, -y0);
        ToPage(cr);
        ApplyClip(cr);
        draw(cr);
        cairo_surface_flush(surface);
        // cairo keeps its first error in the context, so this one look covers every call made on
        // it, a failed surface included.
        bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        if (ok) {
            mask->x0 = x0;
            mask->y0 = y0;
            mask->cx = x1 - x0;
            mask->cy = y1 - y0;
            mask->in.assign(size_t(mask->cx) * size_t(mask->cy), 0);
            const unsigned char *data = cairo_image_surface_get_data(surface);
            int stride = cairo_image_surface_get_stride(surface);
            // cairo may pad the rows of its surface, so they are copied by stride into the closely
            // packed rows of the mask. Values are 0 or 255 without smoothing, and 128 parts them.
            for (int y = 0; y < mask->cy; y++)
                for (int x = 0; x < mask->cx; x++)
                    mask->in[size_t(y) * size_t(mask->cx) + size_t(x)] =
                        data[size_t(y) * size_t(stride) + size_t(x)] >= 128;
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return ok;
    }

    // The extent of a path in device dots, for Cover's probe pass.
    void Extent(const Path &path, double grow)
    {
        // The bounds start inside out, so the first point sets all four. Curves add their control
        // points, which enclose the curve, and an arc counts as its whole ellipse; the result may
        // be too large but does not cut the shape.
        double l = 1e18, t = 1e18, r = -1e18, b = -1e18;
        auto add = [&](double x, double y) {
            l = std::min(l, x);
            t = std::min(t, y);
            r = std::max(r, x);
            b = std::max(b, y);
        };
        for (const Segment &s : path.segs) {
            switch (s.type) {
            case Segment::Move:
            case Segment::Line: add(s.x[0], s.y[0]); break;
            case Segment::Curve:
                for (int i = 0; i < 3; i++)
                    add(s.x[i], s.y[i]);
                break;
            case Segment::Rect:
                add(s.x[0], s.y[0]);
                add(s.x[1] + 1, s.y[1] + 1);
                break;
            case Segment::Arc:
                add(s.x[0] - s.x[1], s.y[0] - s.y[1]);
                add(s.x[0] + s.x[1], s.y[0] + s.y[1]);
                break;
            case Segment::Close: break;
            }
        }
        // Still inside out means that the path had no points; the extent then shrinks to the
        // corner at 0.
        if (l > r) {
            l = t = 0;
            r = b = 0;
        }
        // A dot at x reaches to x + 1, hence the extra 1 on the far sides.
        m_extent[0] = l - grow;
        m_extent[1] = t - grow;
        m_extent[2] = r + grow + 1;
        m_extent[3] = b + grow + 1;
    }

    // ---- Painting ----
    uint8_t PaintAt(const Paint &paint, int px, int py) const
    {
        // A pattern number with no definition also ends in the plain grey, so a missing pattern
        // shows as a solid area.
        if (!paint.patterned)
            return (uint8_t)paint.grey;
        auto it = m_patterns.find(paint.pattern);
        if (it == m_patterns.end() || it->second.width <= 0 || it->second.height <= 0)
            return (uint8_t)paint.grey;
        // Patterns are laid from the device origin, in device dots. Below
        // the device resolution a pixel takes the share of ink over the dots
        // it stands for, so that fine hatches show as the grey they make.
        double s = Scale(), ox = Origin(0), oy = Origin(1);
        // Here a pixel is no larger than a dot, and the dot under its centre decides: at scale 2
        // pixel 7 gives 7.5 / 2 = 3.75, dot 3.
        if (s >= 1) {
            long long dx = (long long)std::floor((px + 0.5) / s - ox);
            long long dy = (long long)std::floor((py + 0.5) / s - oy);
            return it->second.Bit(dx, dy) ? (uint8_t)paint.grey : 255;
        }
        // The dots a pixel stands for, from x0 up to but not including x1: at scale 0.5 with no
        // origin, pixel 10 covers dots 20 and 21. The two lines after this keep at least one dot
        // each way.
        long long x0 = (long long)std::floor(px / s - ox),
                  x1 = (long long)std::floor((px + 1) / s - ox);
        long long y0 = (long long)std::floor(py / s - oy),
                  y1 = (long long)std::floor((py + 1) / s - oy);
        x1 = std::max(x1, x0 + 1);
        y1 = std::max(y1, y0 + 1);
        const Pattern &pat = it->second;
        const std::vector<int> &sat = InkSums(paint.pattern, pat);
        int k = (int)std::ceil(1 / s) + 1, w = pat.width + k;
        // The remainder of a negative number is negative, so the width is added before the second
        // one: dot -3 in a pattern 8 wide gives 5.
        int ax = int(((x0 % pat.width) + pat.width) % pat.width);
        int ay = int(((y0 % pat.height) + pat.height) % pat.height);
        // The table reaches k dots beyond the pattern, so a span held to k stays inside it even
        // when it starts at the last column.
        int bx = ax + int(std::min<long long>(x1 - x0, k)),
            by = ay + int(std::min<long long>(y1 - y0, k));
        auto at = [&](int x, int y) { return sat[size_t(y) * size_t(w + 1) + size_t(x)]; };
        // The sum over a rectangle from four table entries: the far corner, less the strips to the
        // left and above, plus the corner that was taken off twice.
        long long ink = at(bx, by) - at(ax, by) - at(bx, ay) + at(ax, ay);
        long long all = (long long)(bx - ax) * (by - ay);
        // Ink darkens white by its share: black paint with 3 inked dots of 36 gives 255 - 255 * 3
        // / 36 = 234.
        return (uint8_t)(255 - (255 - paint.grey) * ink / all);
    }
    // Sums of ink from the pattern's corner (an integral image) over the
    // pattern and as many dots beyond it as a picture pixel spans, for the
    // share of ink under a pixel.
    const std::vector<int> &InkSums(int number, const Pattern &pat) const
    {
        // Built at the first use of a pattern number and kept; the command that stores a new
        // pattern under the number drops the entry.
        auto it = m_inkSums.find(number);
        if (it != m_inkSums.end())
            return it->second;
        int k = (int)std::ceil(1 / Scale()) + 1;
        int w = pat.width + k, h = pat.height + k;
        std::vector<int> sat(size_t(w + 1) * size_t(h + 1), 0);
        // Each entry holds the ink above and to the left of it. The table has one more row and
        // column than there are dots, and these first ones stay 0, so sums at the edge need no
        // special case.
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                sat[size_t(y + 1) * size_t(w + 1) + size_t(x + 1)] =
                    pat.Bit(x, y) + sat[size_t(y) * size_t(w + 1) + size_t(x + 1)] +
                    sat[size_t(y + 1) * size_t(w + 1) + size_t(x)] -
                    sat[size_t(y) * size_t(w + 1) + size_t(x)];
        // A std::map does not move its elements when others are added, so the reference stays good
        // until this entry is erased.
        return m_inkSums[number] = std::move(sat);
    }
    // Works in place: the page byte is the destination operand and then receives the result. The
    // paint is asked for by page position, not by place in the mask, so neighbouring shapes share
    // one unbroken pattern.
    void Composite(const Mask &m, unsigned rop, const Paint &paint,
                   const std::function<uint8_t(int, int)> *source)
    {
        for (int y = 0; y < m.cy; y++) {
            int py = m.y0 + y;
            uint8_t *row = &m_page.grey[size_t(py) * size_t(m_page.width)];
            const uint8_t *in = &m.in[size_t(y) * size_t(m.cx)];
            for (int x = 0; x < m.cx; x++) {
                if (!in[x])
                    continue;
                int px = m.x0 + x;
                // Fills, strokes and device text have no source and count as 0. Under the default
                // code 184 for text that selects the paint; code 240 for fills and strokes does
                // not look at the source.
                uint8_t s = source ? (*source)(px, py) : 0;
                row[px] = Rop3(rop, PaintAt(paint, px, py), s, row[px]);
            }
        }
    }
    void FillPath(const Path &path, bool evenOdd)
    {
        Mask m;
        bool ok = Cover(
            [&](cairo_t *cr) {
                if (m_extentOnly) {
                    Extent(path, 0);
                    return;
                }
                Trace(cr, path, false);
                cairo_set_fill_rule(cr,
                                    evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
                cairo_fill(cr);
            },
            &m);
        if (ok)
            Composite(m, m_rop[1], m_paint[0], nullptr);
    }
    void StrokePath(const Path &path)
    {
        Mask m;
        bool ok = Cover(
            [&](cairo_t *cr) {
                if (m_extentOnly) {
                    // A mitred corner can reach beyond the path by up to half the width times the
                    // limit. Taking the full product, plus 2, leaves room for line ends too.
                    Extent(path, m_pen.width * std::max(1.0, m_pen.miterLimit) + 2);
                    return;
                }
                Trace(cr, path, true);
                SetStroke(cr);
                cairo_stroke(cr);
            },
            &m);
        if (ok)
            Composite(m, m_rop[2], m_paint[1], nullptr);
    }
    // Paints a figure by the drawing mode: 0 stroke, 1 fill, 2 both.
    void Figure(const Path &path, bool evenOdd)
    {
        // The fill comes first, because the stroke covers the inner half of its line over it. A
        // mode other than 0, 1 or 2 draws nothing.
        if (m_drawMode == 1 || m_drawMode == 2)
            FillPath(path, evenOdd);
        if (m_drawMode == 0 || m_drawMode == 2)
            StrokePath(path);
    }
    // An image or glyph over a rectangle of device dots; source(px, py) gives
    // the source value at a picture pixel.
    void Blit(double x, double y, double w, double h, unsigned rop, const Paint &paint,
              const std::function<uint8_t(int, int)> &source)
    {
        Path box;
        Segment s{Segment::Rect};
        s.x[0] = x;
        s.y[0] = y;
        // Rectangle segments name their last dot, so 50 dots from 100 end at 149; Trace adds the
        // dot back when it fills.
        s.x[1] = x + w - 1;
        s.y[1] = y + h - 1;
        box.segs.push_back(s);
        Mask m;
        bool ok = Cover(
            [&](cairo_t *cr) {
                if (m_extentOnly) {
                    Extent(box, 0);
                    return;
                }
                Trace(cr, box, false);
                cairo_fill(cr);
            },
            &m);
        if (ok)
            Composite(m, rop, paint, &source);
    }
    // Picture pixel to a source pixel of an image of sw x sh drawn over
    // (x, y, w, h) device dots.
    std::pair<long long, long long> SourceAt(int px, int py, double x, double y, double w, double h,
                                             int sw, int sh) const
    {
        // Goes from the pixel's centre to a device dot, then to a place within the box, then to a
        // source pixel. With 300 source pixels over 600 dots, a distance of 250.5 gives source
        // pixel 125. The clamp catches edge pixels whose centre lies just outside the box.
        double s = Scale();
        double dx = (px + 0.5) / s - Origin(0) - x, dy = (py + 0.5) / s - Origin(1) - y;
        long long sx = (long long)std::floor(dx * sw / w), sy = (long long)std::floor(dy * sh / h);
        return {std::clamp<long long>(sx, 0, sw - 1), std::clamp<long long>(sy, 0, sh - 1)};
    }

    // ---- Point lists ----
    // Relative points (each from the one before) after a start point.
    static void AddPoints(Path *path, const std::vector<long long> &v, size_t from, size_t count,
                          bool relative, double *cx, double *cy, bool curve)
    {
        // The point in cx, cy moves with each point read and goes back to the caller, so a
        // following list continues from there. From 100, 100 the relative points 10, 0 and 0, 20
        // become 110, 100 and 110, 120.
        std::vector<std::pair<double, double>> pts;
        for (size_t i = 0; i < count && from + 2 * i + 1 < v.size(); i++) {
            double x = (double)v[from + 2 * i], y = (double)v[from + 2 * i + 1];
            if (relative) {
                x += *cx;
                y += *cy;
            }
            *cx = x;
            *cy = y;
            pts.push_back({x, y});
        }
        if (curve) {
            // A curve takes three points, two controls and its end. Points left over at the end
            // are dropped: seven points make two curves.
            for (size_t i = 0; i + 2 < pts.size(); i += 3) {
                Segment s{Segment::Curve};
                for (int k = 0; k < 3; k++) {
                    s.x[k] = pts[i + k].first;
                    s.y[k] = pts[i + k].second;
                }
                path->segs.push_back(s);
            }
            return;
        }
        for (auto &p : pts) {
            Segment s{Segment::Line};
            s.x[0] = p.first;
            s.y[0] = p.second;
            path->segs.push_back(s);
        }
    }
    static void MoveTo(Path *path, double x, double y)
    {
        Segment s{Segment::Move};
        s.x[0] = x;
        s.y[0] = y;
        path->segs.push_back(s);
    }
    // An elliptic arc: centre, radii, start and end relative to the centre.
    static Segment ArcOf(const std::vector<long long> &v, size_t at)
    {
        Segment s{Segment::Arc};
        s.x[0] = (double)v[at];
        s.y[0] = (double)v[at + 1];
        s.x[1] = (double)std::llabs(v[at + 2]);
        s.y[1] = (double)std::llabs(v[at + 3]);
        // Dividing by the radii gives the angle on the unit circle that Trace stretches, not the
        // angle seen on paper. With radii 100 and 50 the point 100, 50 is at 45 degrees. The lower
        // bound of 1 avoids a division by zero.
        double rx = std::max(1.0, s.x[1]), ry = std::max(1.0, s.y[1]);
        s.x[2] = std::atan2((double)v[at + 5] / ry, (double)v[at + 4] / rx);
        s.y[2] = std::atan2((double)v[at + 7] / ry, (double)v[at + 6] / rx);
        // Puts the end below the start, as the tracing direction needs: from 0 to 90 degrees
        // becomes 0 to -270. Equal angles make a full turn.
        if (s.y[2] >= s.x[2])
            s.y[2] -= 2 * kPi;
        return s;
    }

    // ---- Images and glyphs ----
    struct Image
    {
        // Gathered over several commands: a head sets the sizes, data commands append, and the end
        // command draws. The source size w, h is in pixels, and dw, dh is the size on paper in
        // device dots.
        bool grey = false;
        int method = 0; // grey data: 0 raw, 10 or 11
        long long w = 0, h = 0, dw = 0, dh = 0;
        std::vector<uint8_t> data;
        bool compressed = false;
    };
    void DrawImage(const zvvoltra::Item &it)
    {
        Image &im = m_image;
        // Also catches an end command without a head, as a fresh Image has sizes of 0.
        if (im.w <= 0 || im.h <= 0 || im.dw <= 0 || im.dh <= 0 || im.w > 65535 || im.h > 65535)
            return void(Fault(it, "image of no size"));
        size_t sw = size_t(im.w), sh = size_t(im.h);
        // Far beyond any image of a page; keeps a malformed head from
        // claiming gigabytes.
        if (sw * sh > (size_t(1) << 28))
            return void(Fault(it, "image larger than a page can hold"));
        Bytes pixels;
        if (!im.grey) {
            size_t row = (sw + 7) / 8;
            if (im.compressed) {
                if (!DecodeMethod005(im.data, row, sh, &pixels))
                    return void(Fault(it, "one-bit image data does not expand"));
            } else {
                pixels = im.data;
            }
            // SourceAt stays within sw and sh, so this one check is what keeps the reads in the
            // function below inside the data. Data longer than needed is accepted.
            if (pixels.size() < row * sh)
                return void(Fault(it, "one-bit image data is short"));
            // A 1 bit is ink: the foreground grey through the raster operation.
            auto src = [&](int px, int py) -> uint8_t {
                auto [x, y] = SourceAt(px, py, (double)m_pos[0], (double)m_pos[1], (double)im.dw,
                                       (double)im.dh, (int)sw, (int)sh);
                // The leftmost pixel is the highest bit of its byte; pixel 10 is bit 5 of byte 1.
                bool ink = (pixels[size_t(y) * row + size_t(x) / 8] >> (7 - x % 8)) & 1;
                return ink ? (uint8_t)m_paint[1].grey : 255;
            };
            Blit((double)m_pos[0], (double)m_pos[1], (double)im.dw, (double)im.dh, m_rop[3],
                 m_paint[1], src);
            return;
        }
        // A method other than 10 or 11 is taken as raw bytes, one grey level to a pixel.
        if (im.method == 10) {
            if (!DecodeMethod010(im.data, sw, sh, &pixels))
                return void(Fault(it, "grey image data (method 10) does not expand"));
        } else if (im.method == 11) {
            std::vector<HadamardBlock> blocks;
            if (!DecodeMethod011(im.data, sw, sh, 0, &blocks, &pixels))
                return void(Fault(it, "grey image data (method 11) does not expand"));
        } else {
            pixels = im.data;
        }
        if (pixels.size() < sw * sh)
            return void(Fault(it, "grey image data is short"));
        auto src = [&](int px, int py) -> uint8_t {
            auto [x, y] = SourceAt(px, py, (double)m_pos[0], (double)m_pos[1], (double)im.dw,
                                   (double)im.dh, (int)sw, (int)sh);
            return pixels[size_t(y) * sw + size_t(x)];
        };
        Blit((double)m_pos[0], (double)m_pos[1], (double)im.dw, (double)im.dh, m_rop[3], m_paint[1],
             src);
    }
    // The current position is the upper left corner of the glyph. A glyph that fails the checks
    // neither draws nor moves the position.
    void DrawGlyph(const Glyph &g)
    {
        if (g.width <= 0 || g.height <= 0)
            return;
        size_t row = size_t(g.width + 7) / 8;
        if (g.bits.size() < row * size_t(g.height))
            return;
        double x = (double)m_pos[0], y = (double)m_pos[1];
        // As for one-bit images, ink is a source of 0 (black) and the rest
        // white: the write function's 184 takes the brush where the source
        // is 0 and keeps the page elsewhere.
        auto src = [&](int px, int py) -> uint8_t {
            auto [sx, sy] = SourceAt(px, py, x, y, g.width, g.height, g.width, g.height);
            return ((g.bits[size_t(sy) * row + size_t(sx) / 8] >> (7 - sx % 8)) & 1) ? 0 : 0xFF;
        };
        Blit(x, y, g.width, g.height, m_rop[3], m_paint[1], src);
        // Moves on by the glyph's width, so glyphs drawn one after another stand side by side
        // without a position command.
        m_pos[0] += g.width;
    }
    bool GlyphBits(const zvvoltra::Item &it, long long w, long long h, Glyph *g)
    {
        // Fault reports, and the "&& false" makes the result false in both modes. Callers look at
        // m_res->ok to learn whether to stop or just skip the glyph.
        if (w <= 0 || h <= 0 || w > 4096 || h > 4096)
            return Fault(it, "glyph of no size") && false;
        g->width = (int)w;
        g->height = (int)h;
        // Rows are whole bytes: 20 by 30 pixels need 3 * 30 = 90.
        size_t need = size_t(w + 7) / 8 * size_t(h);
        if (m_glyphCompressed) {
            if (!DecodeMethod003(it.data, need, &g->bits))
                return Fault(it, "compressed glyph does not expand") && false;
        } else {
            g->bits = it.data;
        }
        if (g->bits.size() < need)
            return Fault(it, "glyph data is short") && false;
        return true;
    }

    // ---- Device-font text ----
    // The printer's faces are approximated by TrueType faces of similar
    // metrics, found through fontconfig: serif, sans and monospaced faces
    // by the face name of the selection data, a face with the Japanese set
    // for two-byte codes.
    struct Face
    {
        const char *family;
        bool fixed; // every character advances by the font's width
    };
    static Face FaceOf(const DeviceFont &f)
    {
        // Two-byte fonts are settled before the name is looked at. For the others the part behind
        // the first semicolon is used, if there is one, in lower case. The single-byte companion
        // of a two-byte font keeps a fixed pitch even in a proportional face.
        if (f.twoByte)
            return {"Droid Sans Fallback", true};
        std::string n = f.face;
        size_t sep = n.find(';');
        if (sep != std::string::npos)
            n = n.substr(sep + 1);
        std::transform(n.begin(), n.end(), n.begin(), [](char c) { return (char)tolower(c); });
        auto has = [&](const char *w) { return n.find(w) != std::string::npos; };
        if (has("mono") || has("ocr") || has("courier") || has("barcode"))
            return {"Liberation Mono", true};
        if (has("roman") || has("serif") || has("mincho") || has("script") || has("times"))
            return {"Liberation Serif", f.companion};
        return {"Liberation Sans", f.companion};
    }
    // One character's text as UTF-8: single bytes in the Windows Latin set,
    // two-byte codes in JIS X 0208 (given to the converter as EUC-JP).
    std::string Utf8(const uint8_t *b, size_t n)
    {
        iconv_t &cd = n == 2 ? m_iconvJis : m_iconvLatin;
        if (cd == (iconv_t)-1)
            return n == 1 && b[0] < 0x80 ? std::string(1, (char)b[0]) : std::string("?");
        // Setting the high bit of both bytes turns a JIS code into EUC-JP: 0x30 0x21 becomes 0xB0
        // 0xA1.
        char in[2] = {(char)(b[0] | (n == 2 ? 0x80 : 0)), (char)(n == 2 ? (b[1] | 0x80) : 0)};
        char out[16];
        char *pi = in, *po = out;
        size_t li = n, lo = sizeof out;
        // Puts the converter back to its starting state, so a character that failed leaves nothing
        // behind for this one. A failure below prints a question mark instead of ending the run.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &pi, &li, &po, &lo) == (size_t)-1 || po == out)
            return "?";
        return std::string(out, size_t(po - out));
    }
    // The font's outline matrix in device dots: its size, the slant (a lean
    // to the right for italic) and the rotation, counterclockwise on the page.
    static cairo_matrix_t FontMatrix(const DeviceFont &f, double sx)
    {
        // Glyphs are scaled, then slanted, then turned; cairo_matrix_multiply applies its second
        // argument first. Slanting after the turn would lean the text along the page instead of
        // along its baseline.
        cairo_matrix_t m, shear, rot, t;
        cairo_matrix_init_scale(&m, sx, f.height);
        double s = std::fmod(f.slant, 360.0);
        if (s > 180)
            s -= 360;
        // A slant of 345 has become -15 here. Glyph tops lie at negative y, so a negative tangent
        // moves them to the right. The limit of 60 degrees keeps the tangent from growing without
        // bound near 90.
        cairo_matrix_init(&shear, 1, 0, std::tan(std::clamp(s, -60.0, 60.0) * kPi / 180), 1, 0, 0);
        // cairo turns clockwise for positive angles when y grows downwards, hence the minus.
        cairo_matrix_init_rotate(&rot, -f.rotation * kPi / 180);
        cairo_matrix_multiply(&t, &m, &shear);
        cairo_matrix_multiply(&m, &t, &rot);
        return m;
    }
    static void SetFont(cairo_t *cr, const Face &face, const cairo_matrix_t &m)
    {
        cairo_select_font_face(cr, face.family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_matrix(cr, &m);
        cairo_font_options_t *fo = cairo_font_options_create();
        cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_NONE);
        // Without this, advances could be rounded to whole pixels, and the probe would measure
        // other widths than the scaled page shows.
        cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(cr, fo);
        cairo_font_options_destroy(fo);
    }
    // Prints the character bytes of a text run at the current position in
    // the current font, each character advancing the position: by the
    // font's width in a fixed-pitch face, by the face's own advance
    // otherwise. The position names the character origin of the cell (the
    // origin command's offset from the baseline's start).
    bool DrawText(const zvvoltra::Item &it)
    {
        // The values come from the stored font, not from m_next, so value commands sent after a
        // definition do not change the text until the font is defined again.
        auto cur = m_fonts.find(m_font);
        if (cur == m_fonts.end())
            return Fault(it, "text with no font selected");
        const DeviceFont &f = cur->second;
        if (f.height <= 0 || f.height > 20000 || f.width < 0 || f.width > 20000)
            return Fault(it, "text in a font of no size");
        Face face = FaceOf(f);
        size_t step = f.twoByte ? 2 : 1;
        if (it.data.size() % step)
            Note(it.offset, "two-byte text of an odd length; its last byte not drawn");
        struct Placed
        {
            std::string utf8;
            double x, y;
        };
        std::vector<Placed> placed;
        // Used for measuring only. It has no page transformation, so advances come out in device
        // dots.
        cairo_surface_t *probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t *pc = cairo_create(probe);
        // A monospaced face is drawn as wide as the font's cells.
        double sx = f.height;
        // The advance of "0" at size 1000 gives the ratio: if it is 600 and the cells are 60 dots
        // wide, the face is drawn at a width of 60 * 1000 / 600 = 100.
        if (face.fixed && !f.twoByte && f.width > 0) {
            cairo_matrix_t unit;
            cairo_matrix_init_scale(&unit, 1000, 1000);
            SetFont(pc, face, unit);
            cairo_text_extents_t e;
            cairo_text_extents(pc, "0", &e);
            if (e.x_advance > 0)
                sx = f.width * 1000 / e.x_advance;
        }
        cairo_matrix_t fm = FontMatrix(f, sx);
        SetFont(pc, face, fm);
        // The direction of the advance: along the rotated baseline, or for
        // a rotated (vertical) font a quarter turn clockwise from it, down
        // the column of upright characters.
        double a = (f.rotation - (f.rotated ? 90 : 0)) * kPi / 180;
        // The sine is negated because y grows downwards: a rotation of 90 advances up the page. A
        // rotated font with no rotation has an angle of -90 and advances down.
        double ux = std::cos(a), uy = -std::sin(a);
        double lo[2] = {1e18, 1e18}, hi[2] = {-1e18, -1e18};
        for (size_t i = 0; i + step <= it.data.size(); i += step) {
            Placed p{Utf8(&it.data[i], step), double(m_pos[0] - m_co[0]),
                     double(m_pos[1] - m_co[1])};
            double adv = f.width;
            // Under a turned matrix the advance has a part along both axes, so its length is taken
            // from the two together.
            if (!face.fixed) {
                cairo_text_extents_t e;
                cairo_text_extents(pc, p.utf8.c_str(), &e);
                adv = std::hypot(e.x_advance, e.y_advance);
            }
            double ax = adv * ux, ay = adv * uy;
            for (int k = 0; k < 2; k++) {
                lo[k] = std::min(lo[k], k ? p.y : p.x);
                hi[k] = std::max(hi[k], k ? p.y : p.x);
            }
            // Each advance is rounded by itself, as positions are whole dots: 10.4 moves by 10
            // each time. The characters are drawn at these rounded places, so the picture agrees
            // with where the next run starts.
            m_pos[0] += std::lround(ax);
            m_pos[1] += std::lround(ay);
            placed.push_back(std::move(p));
        }
        cairo_destroy(pc);
        cairo_surface_destroy(probe);
        if (placed.empty())
            return true;
        // lo and hi know only the origins of the characters. The pad allows for the glyph bodies
        // around them, in whatever direction they are turned.
        double pad = 2 * std::max(f.height, sx) + 2;
        Mask m;
        bool ok = Cover(
            [&](cairo_t *cr) {
                if (m_extentOnly) {
                    m_extent[0] = lo[0] - pad;
                    m_extent[1] = lo[1] - pad;
                    m_extent[2] = hi[0] + pad;
                    m_extent[3] = hi[1] + pad;
                    return;
                }
                SetFont(cr, face, fm);
                // Drawn one by one, as a single string would advance by cairo's own widths rather
                // than by the places worked out above.
                for (const Placed &p : placed) {
                    cairo_move_to(cr, p.x, p.y);
                    cairo_show_text(cr, p.utf8.c_str());
                }
            },
            &m);
        if (ok)
            Composite(m, m_rop[4], m_paint[1], nullptr);
        return true;
    }

    // ---- Commands ----
    bool Item(const zvvoltra::Item &it)
    {
        // The selection data's face name comes as text right after its
        // "ss" command.
        bool afterSelect = m_afterSelect;
        // Cleared for each item and set again only by "ssF", so just the item right behind that
        // command can be a face name. Later text is printed.
        m_afterSelect = false;
        switch (it.kind) {
        case zvvoltra::Kind::Zjl:
        case zvvoltra::Kind::PackedEnd: return true;
        case zvvoltra::Kind::FormFeed: EndPage(); return true;
        case zvvoltra::Kind::Text:
            if (afterSelect) {
                m_next.face.assign(it.data.begin(), it.data.end());
                return true;
            }
            return DrawText(it);
        case zvvoltra::Kind::Command:
        case zvvoltra::Kind::Packed: break;
        }
        if (!it.known)
            return Fault(it, "unknown command " + zvvoltra::Describe(it) +
                                 (it.why.empty() ? "" : " (" + it.why + ")"));
        const std::string &t = it.terminator;
        std::vector<long long> v;
        if (t == "muE") {
            // The unit: "0.12" is 7200 / 12 dots an inch.
            if (it.params.size() >= 2) {
                const std::string &u = it.params[1];
                size_t dot = u.find('.');
                long long n = dot == std::string::npos ? 0 : atoll(u.c_str() + dot + 1);
                // More than 7200 would make the resolution 0, and Scale divides by it. A unit
                // without a usable fraction leaves the old resolution in force.
                if (n > 0 && n <= 7200)
                    m_dpi = (int)(7200 / n);
            }
            return true;
        }
        if (t == "psE") {
            // A first value of "-1" gives the two sides in device dots; otherwise the first
            // parameter is a paper code.
            if (it.params.size() == 3 && it.params[0] == "-1") {
                if (!Nums(it, &v, 3) || v[1] <= 0 || v[2] <= 0)
                    return Fault(it, "paper size of no size");
                m_paperDots = true;
                m_paperW = (double)v[1];
                m_paperH = (double)v[2];
                m_landscapeGiven = true; // given as the page lies
                return true;
            }
            std::string code = it.params.empty() ? "" : it.params[0];
            for (const PaperSize &p : kPapers)
                if (code == p.code) {
                    m_paperDots = false;
                    m_paperW = p.width;
                    m_paperH = p.length;
                    m_landscapeGiven = false;
                    // Applied here and in the orientation command, so the two may come in either
                    // order.
                    ApplyOrientation();
                    return true;
                }
            Note(it.offset, "paper code \"" + code + "\" unknown; the page stays as it was");
            return true;
        }
        if (t == "poE") {
            if (!Nums(it, &v, 1))
                return Fault(it, "orientation without a value");
            m_landscape = v[0] == 1 || v[0] == 3;
            ApplyOrientation();
            return true;
        }
        if (t == "loE") {
            // An origin that cannot be read is passed over and the old one stays. A valid one
            // moves shapes and patterns alike, as both go through Origin.
            if (Nums(it, &v, 2)) {
                m_origin[0] = v[0];
                m_origin[1] = v[1];
                m_originSet = true;
            }
            return true;
        }
        if (t == "ccE") { // 1; kind; grey
            if (!Nums(it, &v, 3) || v[1] < 0 || v[1] > 1)
                return Fault(it, "colour of an unknown kind");
            m_paint[v[1]].grey = (int)std::clamp<long long>(v[2], 0, 255);
            return true;
        }
        if (t == "spE") { // kind; patterned; value
            if (!Nums(it, &v, 3) || v[0] < 0 || v[0] > 1)
                return Fault(it, "pattern select of an unknown kind");
            // Only the number is stored. The pattern is looked up when something is painted, so it
            // may be defined or replaced after this command.
            m_paint[v[0]].patterned = v[1] != 0;
            m_paint[v[0]].pattern = (int)v[2];
            return true;
        }
        if (t == "sp{E") { // size; number; width; height
            if (!Nums(it, &v, 4) || v[2] <= 0 || v[3] <= 0 || v[2] > 4096 || v[3] > 4096)
                return Fault(it, "pattern of no size");
            Pattern p;
            p.width = (int)v[2];
            p.height = (int)v[3];
            p.bits = it.data;
            // Rows are whole bytes: a pattern 20 wide and 8 high needs 3 * 8 = 24.
            if (p.bits.size() < size_t(p.width + 7) / 8 * size_t(p.height))
                return Fault(it, "pattern data is short");
            m_patterns[(int)v[1]] = std::move(p);
            // The ink sums were made from the pattern just replaced.
            m_inkSums.erase((int)v[1]);
            return true;
        }
        if (t == "wfE") { // kind; raster operation
            if (!Nums(it, &v, 2) || v[0] < 1 || v[0] > 4)
                return Fault(it, "write function of an unknown kind");
            // The kind is the index: 1 for fills, 2 for strokes, 3 for images and glyphs, 4 for
            // device text. The code has 8 bits, so anything higher is masked off.
            m_rop[v[0]] = (unsigned)(v[1] & 0xFF);
            return true;
        }
        if (t == "cmE") {
            if (!Nums(it, &v, 1))
                return Fault(it, "clip mode without a value");
            // The page has to be open before the clip is touched. StartPage resets the clip, so a
            // mode set earlier would be lost at the first drawing.
            StartPage();
            m_clip.mode = (int)v[0];
            return true;
        }
        if (t == "caE") {
            if (!Nums(it, &v, 4))
                return Fault(it, "clip rectangle without its corners");
            StartPage();
            std::copy(v.begin(), v.begin() + 4, m_clip.rect);
            return true;
        }
        if (t == "capG") { // path; fill code (0: nothing to clip to)
            if (!Nums(it, &v, 2))
                return Fault(it, "clip path without its values");
            StartPage();
            m_clip.hasPath = v[1] != 0 && m_paths.count((int)v[0]);
            if (m_clip.hasPath) {
                // A copy, so the clip stays as it is when the path number is used again for
                // another shape.
                m_clip.path = m_paths[(int)v[0]];
                m_clip.evenOdd = v[1] == 2;
            }
            m_clip.mode = 2;
            return true;
        }
        if (t == "dmG") {
            if (!Nums(it, &v, 1))
                return Fault(it, "drawing mode without a value");
            m_drawMode = (int)v[0];
            return true;
        }
        if (t == "irG") {
            if (!Nums(it, &v, 1))
                return Fault(it, "fill rule without a value");
            m_polygonEvenOdd = v[0] == 1;
            return true;
        }
        if (t == "lwG") { // width; cap; join
            if (!Nums(it, &v, 3))
                return Fault(it, "line attributes without their values");
            // A width of 0 or less is drawn one dot wide.
            m_pen.width = (double)std::max<long long>(1, v[0]);
            m_pen.cap = (int)v[1];
            m_pen.join = (int)v[2];
            return true;
        }
        if (t == "mlG") {
            if (Nums(it, &v, 2))
                m_pen.miterLimit = (double)v[1];
            return true;
        }
        if (t == "lpG") { // on; pattern number
            if (!Nums(it, &v, 2))
                return Fault(it, "line pattern without its values");
            m_pen.linePattern = v[0] ? (int)v[1] : 0;
            return true;
        }
        if (t == "dlG") { // number; lengths
            if (!Nums(it, &v, 2))
                return Fault(it, "line pattern definition without lengths");
            std::vector<double> d;
            // The first value is the number, so the lengths start at the second. cairo refuses
            // negative ones, which is why they become 0.
            for (size_t i = 1; i < v.size(); i++)
                d.push_back((double)std::max<long long>(0, v[i]));
            m_linePatterns[(int)v[0]] = d;
            return true;
        }
        if (t == "X" || t == "Y" || t == "H" || t == "V") {
            if (!Nums(it, &v, 1))
                return Fault(it, "position without a value");
            if (t == "X")
                m_pos[0] = v[0];
            else if (t == "Y")
                m_pos[1] = v[0];
            else if (t == "H")
                m_pos[0] += v[0];
            else
                m_pos[1] += v[0];
            return true;
        }
        // ---- Fonts ----
        // The value commands change the current font's values; "mcF" 0
        // defines a font number with them and selects it, "mcF" 1 selects a
        // defined font and takes its values up.
        if (t == "ssF" || t == "wmF" || t == "hmF" || t == "slF" || t == "roF") {
            if (!Nums(it, &v, 1))
                return Fault(it, "font value missing");
            if (t == "ssF") {
                m_next.rotated = v[0] == 2;
                m_afterSelect = true;
            } else if (t == "wmF")
                m_next.width = (double)v[0];
            else if (t == "hmF")
                m_next.height = (double)v[0];
            else if (t == "slF")
                m_next.slant = (double)v[0];
            else
                m_next.rotation = (double)v[0];
            return true;
        }
        if (t == "mcF") { // 0 define, 1 select; printer font number
            if (!Nums(it, &v, 2))
                return Fault(it, "font number missing");
            // Defining leaves the values in m_next, so the next font can be made by changing just
            // some of them. Selecting loads m_next from the stored font, and later value commands
            // start from there.
            if (v[0] == 0) {
                DeviceFont f = m_next;
                // The double-byte part of a pair takes the first font and
                // pattern number: 1, or 16 in a recorded form.
                f.twoByte = v[1] == 1 || v[1] == 16;
                f.companion = v[1] == 2 || v[1] == 17;
                m_fonts[v[1]] = f;
            } else {
                auto f = m_fonts.find(v[1]);
                if (f == m_fonts.end())
                    return Fault(it,
                                 "font " + std::to_string(v[1]) + " selected before it is defined");
                m_next = f->second;
            }
            // Reached only after a definition or a selection that was found, so a failed selection
            // keeps the font in use.
            m_font = v[1];
            return true;
        }
        if (t == "coP") {
            if (!Nums(it, &v, 2))
                return Fault(it, "character origin without its offset");
            m_co[0] = v[0];
            m_co[1] = v[1];
            return true;
        }
        // Printing a run more than once (simulated bold): "mP" 1 marks where
        // the run starts and 2 where it ends; "cP" 1 goes back to the start
        // and 2 on to the end.
        if (t == "mP" || t == "cP") {
            if (!Nums(it, &v, 1))
                return Fault(it, "mark without its kind");
            long long *at = v[0] == 1 ? m_mark[0] : m_mark[1];
            // For bold: mark 1 at 100, print, mark 2 at 400, go back to 100, print again over the
            // first run, then go on to 400. A kind other than 1 uses the second mark.
            if (t == "mP")
                std::copy(m_pos, m_pos + 2, at);
            else
                std::copy(at, at + 2, m_pos);
            return true;
        }
        // ---- Paths ----
        if (t == "bgpG") {
            // Without a readable number the path becomes number 0. Starting a path empties an
            // older one of the same number.
            long long id = 0;
            if (Nums(it, &v, 1))
                id = v[0];
            m_pathId = (int)id;
            m_paths[m_pathId] = Path{};
            m_inPath = true;
            return true;
        }
        if (t == "enpG") {
            m_inPath = false;
            return true;
        }
        if (t == "mvpG") { // 0; x; y
            if (!Nums(it, &v, 3))
                return Fault(it, "move without its point");
            // The start is kept apart from the current point, because closing the path has to
            // return to it.
            m_cur[0] = m_start[0] = (double)v[1];
            m_cur[1] = m_start[1] = (double)v[2];
            MoveTo(&Current(), m_cur[0], m_cur[1]);
            return true;
        }
        if (t == "lnpG" || t == "bzpG") { // relative flag; count; points
            // The count comes from the stream and is checked against the values present: 3 points
            // need 2 + 6 = 8. Nums has bounded it, so the doubling cannot overflow.
            if (!Nums(it, &v, 2) || v[1] < 0 || size_t(2 + 2 * v[1]) > v.size())
                return Fault(it, "point list shorter than its count");
            // The current point is shared with the other path commands, so a relative list starts
            // where the last move, line or curve ended.
            AddPoints(&Current(), v, 2, size_t(v[1]), v[0] == 1, &m_cur[0], &m_cur[1], t == "bzpG");
            return true;
        }
        if (t == "rrpG") { // 0; left; top; right; bottom; corner x; corner y
            if (!Nums(it, &v, 7))
                return Fault(it, "rectangle without its corners");
            // Corners may come in any order; Trace and Extent need left before right and top
            // before bottom.
            Segment s{Segment::Rect};
            s.x[0] = (double)std::min(v[1], v[3]);
            s.y[0] = (double)std::min(v[2], v[4]);
            s.x[1] = (double)std::max(v[1], v[3]);
            s.y[1] = (double)std::max(v[2], v[4]);
            s.x[2] = (double)v[5];
            s.y[2] = (double)v[6];
            Current().segs.push_back(s);
            return true;
        }
        if (t == "eavpG" || t == "efvpG") { // 0; centre; radii; start; end; 0 [; kind]
            if (!Nums(it, &v, 10))
                return Fault(it, "arc without its points");
            Segment a = ArcOf(v, 1);
            Current().segs.push_back(a);
            // The filled form is closed, through the centre if the kind is 1 and straight from end
            // to start otherwise.
            if (t == "efvpG")
                CloseArc(&Current(), a, v.size() > 10 && v[10] == 1);
            return true;
        }
        if (t == "clpG") {
            Segment s{Segment::Close};
            Current().segs.push_back(s);
            // Closing takes the pen back to the start of the figure, and relative points after it
            // count from there.
            m_cur[0] = m_start[0];
            m_cur[1] = m_start[1];
            return true;
        }
        if (t == "drpG") { // path; paint code
            if (!Nums(it, &v, 2))
                return Fault(it, "path paint without its values");
            auto p = m_paths.find((int)v[0]);
            if (p == m_paths.end())
                return Fault(it, "path " + std::to_string(v[0]) + " painted before it is made");
            // Code 0 strokes. Codes 1 and 3 fill by winding and 2 and 4 by even-odd, with 3 and 4
            // stroking on top.
            long long d = v[1];
            if (d >= 1)
                FillPath(p->second, d == 2 || d == 4);
            if (d == 0 || d == 3 || d == 4)
                StrokePath(p->second);
            return true;
        }
        // ---- Direct figures ----
        if (t == "lG") { // a polyline: first point, then each from the one before
            if (!Nums(it, &v, 4) || v.size() % 2)
                return Fault(it, "line with an odd number of values");
            Path path;
            double cx = 0, cy = 0;
            cx = (double)v[0];
            cy = (double)v[1];
            MoveTo(&path, cx, cy);
            AddPoints(&path, v, 2, (v.size() - 2) / 2, true, &cx, &cy, false);
            StrokePath(path);
            return true;
        }
        if (t == "rG") { // left; top; right; bottom; corner radius
            if (!Nums(it, &v, 5))
                return Fault(it, "rectangle without its corners");
            Path path;
            Segment s{Segment::Rect};
            s.x[0] = (double)std::min(v[0], v[2]);
            s.y[0] = (double)std::min(v[1], v[3]);
            s.x[1] = (double)std::max(v[0], v[2]);
            s.y[1] = (double)std::max(v[1], v[3]);
            // One value serves both directions, so the corners are round rather than elliptic.
            s.x[2] = s.y[2] = (double)v[4];
            path.segs.push_back(s);
            Figure(path, false);
            return true;
        }
        if (t == "eG") { // centre; radii; 0
            if (!Nums(it, &v, 4))
                return Fault(it, "ellipse without its box");
            Path path;
            Segment s{Segment::Arc};
            s.x[0] = (double)v[0];
            s.y[0] = (double)v[1];
            s.x[1] = (double)std::llabs(v[2]);
            s.y[1] = (double)std::llabs(v[3]);
            // A full turn, written downwards because arcs are traced towards smaller angles.
            s.x[2] = 0;
            s.y[2] = -2 * kPi;
            path.segs.push_back(s);
            path.segs.push_back(Segment{Segment::Close});
            Figure(path, false);
            return true;
        }
        if (t == "eavG" || t == "efvG") { // centre; radii; start; end; 0 [; kind]
            if (!Nums(it, &v, 9))
                return Fault(it, "arc without its points");
            Path path;
            // The zero in front moves the values to where the path form of the command has them,
            // so ArcOf reads both from index 1.
            std::vector<long long> w(1, 0);
            w.insert(w.end(), v.begin(), v.end());
            Segment a = ArcOf(w, 1);
            path.segs.push_back(a);
            if (t == "efvG") {
                CloseArc(&path, a, v.size() > 9 && v[9] == 1);
                Figure(path, false);
            } else {
                StrokePath(path);
            }
            return true;
        }
        if (t == "bG") { // 1; 0; 1; [n;] x; y; 3; n - 1; points
            if (!Nums(it, &v, 7))
                return Fault(it, "curve without its points");
            // The two forms differ by one value, which shows in whether the rest is odd. Four
            // points with the count make 14 values, 11 after the first three, so the start point
            // is at 4; without the count 13 values leave 10, and it is at 3.
            size_t at = (v.size() - 3) % 2 ? 4 : 3; // the short form carries the count
            if (at + 4 > v.size())
                return Fault(it, "curve without its points");
            Path path;
            double cx = (double)v[at], cy = (double)v[at + 1];
            MoveTo(&path, cx, cy);
            size_t n = (v.size() - (at + 4)) / 2;
            AddPoints(&path, v, at + 4, n, true, &cx, &cy, true);
            StrokePath(path);
            return true;
        }
        if (t == "pG") { // polygons; their point counts; all points
            if (!Nums(it, &v, 1) || v[0] <= 0 || size_t(1 + v[0]) > v.size())
                return Fault(it, "polygon without its counts");
            Path path;
            size_t at = 1 + size_t(v[0]);
            double cx = 0, cy = 0;
            for (long long k = 0; k < v[0]; k++) {
                long long n = v[1 + size_t(k)];
                if (n <= 0 || at + 2 * size_t(n) > v.size())
                    return Fault(it, "polygon shorter than its count");
                // The first point of a polygon counts from the last point of the one before, and
                // for the first polygon from 0, 0. So 1; 3; 100; 100; 50; 0; 0; 50 is a triangle
                // through 100, 100, then 150, 100 and 150, 150.
                cx += (double)v[at];
                cy += (double)v[at + 1];
                MoveTo(&path, cx, cy);
                AddPoints(&path, v, at + 2, size_t(n - 1), true, &cx, &cy, false);
                path.segs.push_back(Segment{Segment::Close});
                at += 2 * size_t(n);
            }
            Figure(path, m_polygonEvenOdd);
            return true;
        }
        // ---- Images ----
        if (t == "srI") { // 5; width; height; destination width; height; 0
            if (!Nums(it, &v, 5))
                return Fault(it, "image head without its sizes");
            // A new head throws away data left from an image that was never ended.
            m_image = Image{};
            m_image.w = v[1];
            m_image.h = v[2];
            m_image.dw = v[3];
            m_image.dh = v[4];
            return true;
        }
        if (t == "scrI") { // 1; 1; 1; 0; method; width; height; destination width; height; 0
            if (!Nums(it, &v, 9))
                return Fault(it, "grey image head without its sizes");
            m_image = Image{};
            m_image.grey = true;
            m_image.method = (int)v[4];
            m_image.w = v[5];
            m_image.h = v[6];
            m_image.dw = v[7];
            m_image.dh = v[8];
            return true;
        }
        if (t == "u{I" || t == "r{I" || t == "cr{I" || t == "cu{I") {
            m_image.compressed = t == "r{I" || t == "cr{I";
            if (t == "cu{I")
                m_image.method = 0;
            // Appended, so an image may arrive in several blocks; they are joined before anything
            // is expanded.
            m_image.data.insert(m_image.data.end(), it.data.begin(), it.data.end());
            return true;
        }
        if (t == "erI" || t == "ecrI") {
            DrawImage(it);
            m_image = Image{};
            return true;
        }
        if (t == "bcI") {
            if (Nums(it, &v, 1))
                m_glyphCompressed = v[0] == 3;
            return true;
        }
        if (t == "db{I") { // size; number; width; height; 0 (size 0: delete)
            if (!Nums(it, &v, 4))
                return Fault(it, "glyph download without its sizes");
            if (v[0] == 0) {
                m_glyphs.erase(v[1]);
                return true;
            }
            Glyph g;
            // An unusable glyph leaves an earlier one of the same number in place. The run stops
            // only if Fault has cleared m_res->ok, which it does in strict mode.
            if (!GlyphBits(it, v[2], v[3], &g))
                return !m_res->ok ? false : true;
            m_glyphs[v[1]] = std::move(g);
            return true;
        }
        if (t == "dbI") {
            if (!Nums(it, &v, 1))
                return Fault(it, "glyph draw without its number");
            auto g = m_glyphs.find(v[0]);
            if (g == m_glyphs.end())
                return Fault(it, "glyph " + std::to_string(v[0]) + " drawn before it is loaded");
            DrawGlyph(g->second);
            return true;
        }
        if (t == "bi{I") { // size; width; height; 0
            if (!Nums(it, &v, 3))
                return Fault(it, "glyph without its sizes");
            Glyph g;
            if (!GlyphBits(it, v[1], v[2], &g))
                return !m_res->ok ? false : true;
            DrawGlyph(g);
            return true;
        }
        // ---- Form overlays ----
        if (t == "bmM") {
            m_recording = true;
            m_macro.clear();
            return true;
        }
        if (t == "smM") {
            // There is one macro, so one that calls itself would go on without end.
            if (m_running)
                return Fault(it, "macro run inside a macro");
            m_running = true;
            // Runs from a copy, because a recorded start command would clear m_macro while the
            // loop still reads it.
            std::vector<zvvoltra::Item> body = m_macro;
            bool ok = true;
            for (const zvvoltra::Item &b : body)
                if (!(ok = Item(b)))
                    break;
            m_running = false;
            return ok;
        }
        // Everything else sets what the picture does not show: job control,
        // halftone, density, trays.
        return true;
    }

    // Creates the path if it does not exist yet, so path commands without a start command collect
    // under number 0.
    Path &Current() { return m_paths[m_pathId]; }
    // Adds a line to the centre for a pie; without it the closing line is the chord.
    static void CloseArc(Path *path, const Segment &a, bool pie)
    {
        if (pie) {
            Segment l{Segment::Line};
            l.x[0] = a.x[0];
            l.y[0] = a.y[0];
            path->segs.push_back(l);
        }
        path->segs.push_back(Segment{Segment::Close});
    }
    void ApplyOrientation()
    {
        if (m_landscapeGiven)
            return;
        // Sorts the sides before choosing, so a repeated call gives the same result instead of
        // swapping back. A4 in landscape is 2970 by 2100 however often it is set.
        double w = std::min(m_paperW, m_paperH), h = std::max(m_paperW, m_paperH);
        m_paperW = m_landscape ? h : w;
        m_paperH = m_landscape ? w : h;
    }

    const Options &m_opt;
    Result *m_res;
    int m_dpi = 600;
    double m_paperW = 2100, m_paperH = 2970; // 0.1 mm, or dots when m_paperDots
    bool m_paperDots = false;
    bool m_landscape = false;
    bool m_landscapeGiven = false;
    long long m_origin[2] = {0, 0}; // paper dots, once the stream sets it
    bool m_originSet = false;
    bool m_pageOpen = false;
    Page m_page;
    Clip m_clip;
    Paint m_paint[2];                            // 0 fills, 1 foreground
    // Entry 0 is unused. 240 puts down the paint, 204 the source, and 184 the paint where the
    // source is 0.
    unsigned m_rop[5] = {0, 240, 240, 204, 184}; // by write-function kind 1..4
    int m_drawMode = 0;
    bool m_polygonEvenOdd = false;
    Pen m_pen;
    std::map<int, std::vector<double>> m_linePatterns;
    std::map<int, Pattern> m_patterns;
    // Mutable because the const PaintAt fills it through InkSums while painting.
    mutable std::map<int, std::vector<int>> m_inkSums; // by pattern number
    std::map<long long, Glyph> m_glyphs;
    bool m_glyphCompressed = false;
    std::map<int, Path> m_paths;
    int m_pathId = 0;
    bool m_inPath = false;
    double m_cur[2] = {0, 0};
    double m_start[2] = {0, 0};
    long long m_pos[2] = {0, 0};
    Image m_image;
    bool m_recording = false;
    bool m_running = false;
    std::vector<zvvoltra::Item> m_macro;
    bool m_extentOnly = false;
    double m_extent[4] = {};
    DeviceFont m_next; // the current font's values
    std::map<long long, DeviceFont> m_fonts;
    long long m_font = -1;
    bool m_afterSelect = false;
    long long m_co[2] = {0, 0};
    long long m_mark[2][2] = {};
    iconv_t m_iconvLatin = (iconv_t)-1, m_iconvJis = (iconv_t)-1;
};

} // namespace

Result Render(const zvvoltra::Result &stream, const Options &options)
{
    Result r;
    // The lower bound also keeps Scale above zero, which the drawing code divides by.
    if (options.dpi < 10 || options.dpi > 2400) {
        r.ok = false;
        r.error = "resolution out of range (10 to 2400 dpi)";
        return r;
    }
    // Outside strict mode a stream that broke off is still drawn as far as it was read.
    if (!stream.ok && options.strict) {
        r.ok = false;
        r.error = stream.error;
        r.errorOffset = stream.errorOffset;
        return r;
    }
    try {
        Renderer renderer(options, &r);
        // The returned flag is not needed, as the error is already stored in r.
        renderer.Run(stream.items);
    } catch (const std::bad_alloc &) {
        // Pages finished before the memory ran out stay in the result.
        r.ok = false;
        r.error = "out of memory";
    }
    return r;
}

// The same strict option governs the reading and the drawing.
Result Render(const uint8_t *p, size_t n, const Options &options)
{
    zvvoltra::Result stream = zvvoltra::Read(p, n, options.strict);
    return Render(stream, options);
}

} // namespace zvpreview
