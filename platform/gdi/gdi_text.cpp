// Fonts and text: faces found through fontconfig and drawn by cairo with
// FreeType, text out with the DC's colours and alignment, extents, metrics,
// DrawText's layout, font enumeration, and the dialog font.
#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <map>
#include <mutex>
#include <set>

#include "gdi/gdi_objects.h"
#include "zvplat/gdi.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace zvgdi {
namespace {

// The sans face of the classic look, from Debian's fonts-dejavu-core.
constexpr const char *kSansFace = "DejaVu Sans";
// Replaces Courier-like names, and also the default names when the LOGFONT asks for fixed pitch.
constexpr const char *kMonoFace = "DejaVu Sans Mono";
constexpr const char *kSerifFace = "DejaVu Serif";

// The name is read up to its terminator or LF_FACESIZE units, whichever comes first, so a field
// filled to the end without a terminator is not read past.
std::u16string faceName(const LOGFONTW &lf)
{
    size_t n = 0;
    while (n < LF_FACESIZE && lf.lfFaceName[n])
        n++;
    return std::u16string(lf.lfFaceName, n);
}

// Returns a copy of the LOGFONT, so callers can measure and draw with it without holding the font
// object. A DC whose font handle yields no Font falls back to DefaultFont.
LOGFONTW fontOf(const Dc &dc)
{
    auto f = As<Font>(dc.font);
    return f ? f->lf : DefaultFont();
}

struct Metrics
{
    // All three are in pixels. The em is the font size itself, which can be smaller than ascent
    // plus descent; FillTextMetrics reports the difference as internal leading.
    double ascent, descent, em;
};

Metrics metricsOf(cairo_t *cr)
{
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    Metrics m{fe.ascent, fe.descent, 0};
    cairo_matrix_t mx;
    cairo_get_font_matrix(cr, &mx);
    // cairo_set_font_size makes the font matrix a plain scale, so its yy entry is the em size that
    // SetFont chose.
    m.em = mx.yy;
    return m;
}

// A scratch cairo context with the DC's font, for measuring.
struct Measure
{
    // A 1 by 1 surface is enough because only font and text extents are asked of it and nothing is
    // drawn. SetFont is the same routine drawLine uses, so measured and drawn text share face,
    // size and hinting.
    explicit Measure(const LOGFONTW &lf)
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        cr = cairo_create(surface);
        SetFont(cr, lf);
    }
    ~Measure()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    cairo_surface_t *surface;
    cairo_t *cr;
};

// The pen advance rather than the ink width, so leading and trailing spaces count. Alignment and
// word breaking rely on this.
double advance(cairo_t *cr, const std::string &utf8)
{
    cairo_text_extents_t te;
    cairo_text_extents(cr, utf8.c_str(), &te);
    return te.x_advance;
}

void setColor(cairo_t *cr, COLORREF c)
{
    // cairo takes each channel from 0 to 1, so a byte of 255 becomes 1.0 and 128 about 0.5.
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Draws one line at logical (x, y) = its top-left corner.
void drawLine(Dc &dc, int x, int y, const std::u16string &text, const RECT *clip, bool opaque)
{
    // Held until the function returns, so the whole line is drawn under one lock. A DC that gives
    // no cairo context draws nothing.
    CanvasLock lock(dc);
    cairo_t *cr = lock.Cairo();
    if (cr == nullptr)
        return;
    LOGFONTW lf = fontOf(dc);
    SetFont(cr, lf);
    if (clip) {
        // The clip is set before the background and the text, so it bounds both. cairo_clip also
        // clears the path, so the rectangle does not leak into the later fills.
        cairo_rectangle(cr, clip->left, clip->top, clip->right - clip->left,
                        clip->bottom - clip->top);
        cairo_clip(cr);
    }
    std::string s = zvplat::Utf16ToUtf8(text);
    Metrics m = metricsOf(cr);
    double w = advance(cr, s);
    // Ascent and descent are rounded separately, as in FillTextMetrics. Rounding the sum could
    // differ by a pixel: 10.5 and 3.5 give 11 + 4 = 15, not 14, and the backgrounds of stacked
    // lines would then overlap or leave gaps.
    double h = std::round(m.ascent) + std::round(m.descent);
    if (opaque) {
        setColor(cr, dc.bk);
        cairo_rectangle(cr, x, y, std::round(w), h);
        cairo_fill(cr);
    }
    // The background fill has changed the source colour, so the text colour must be set after it;
    // the underline then uses it too.
    setColor(cr, dc.text);
    // cairo places text by its baseline while callers pass the top edge, so the rounded ascent is
    // added.
    cairo_move_to(cr, x, y + std::round(m.ascent));
    cairo_show_text(cr, s.c_str());
    if (lf.lfUnderline) {
        cairo_rectangle(cr, x, y + std::round(m.ascent) + 1, std::round(w), 1);
        cairo_fill(cr);
    }
}

} // namespace

std::string FaceOf(const LOGFONTW &lf)
{
    std::u16string f = faceName(lf);
    std::u16string u;
    for (char16_t c : f)
        u += (c >= u'a' && c <= u'z') ? (char16_t)(c - 32) : c;
    // The low two bits of lfPitchAndFamily hold the pitch; the family bits above them are masked
    // off so that they cannot upset the comparison.
    if (u.empty() || u == u"MS SHELL DLG" || u == u"MS SHELL DLG 2" || u == u"MS SANS SERIF" ||
        u == u"MICROSOFT SANS SERIF" || u == u"TAHOMA" || u == u"ARIAL" || u == u"SYSTEM" ||
        u == u"MS UI GOTHIC")
        return (lf.lfPitchAndFamily & 3) == FIXED_PITCH ? kMonoFace : kSansFace;
    if (u == u"COURIER" || u == u"COURIER NEW" || u == u"FIXEDSYS" || u == u"TERMINAL")
        return kMonoFace;
    if (u == u"TIMES NEW ROMAN" || u == u"TIMES")
        return kSerifFace;
    // Any other name goes through in its original spelling, not the upper-case copy, and cairo's
    // font lookup resolves it.
    return zvplat::Utf16ToUtf8(f);
}

// Selects face, size and rendering options on a context. Both measuring and drawing come through
// here, so a change to sizing or hinting affects extents and output alike.
void SetFont(cairo_t *cr, const LOGFONTW &lf)
{
    // Only two weights are asked for: FW_SEMIBOLD and above is bold, anything lighter is normal.
    cairo_select_font_face(
        cr, FaceOf(lf).c_str(), lf.lfItalic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
        lf.lfWeight >= FW_SEMIBOLD ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // Used when lfHeight is 0, meaning the caller leaves the size open. A negative height is the
    // em size directly, so -13 gives 13 pixels.
    double em = 11;
    if (lf.lfHeight < 0)
        em = -lf.lfHeight;
    else if (lf.lfHeight > 0) {
        // A positive height is the cell: ascent plus descent.
        cairo_set_font_size(cr, 100);
        // The font is measured at a trial size of 100 and scaled in proportion. If ascent plus
        // descent come to 125 there, a height of 20 gives an em of 20 * 100 / 125 = 16.
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        em = lf.lfHeight * 100.0 / (fe.ascent + fe.descent);
    }
    cairo_set_font_size(cr, em);
    cairo_font_options_t *o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_FULL);
    // Metric hinting rounds advances and font extents to whole device pixels, which keeps measured
    // widths in step with the drawn glyphs.
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, o);
    // cairo_set_font_options keeps its own copy, so the options object can go at once.
    cairo_font_options_destroy(o);
}

// The height comes from the font and not from the characters, so an empty string still has the
// full line height, with a width of 0.
SIZE TextExtent(const LOGFONTW &lf, const std::u16string &text)
{
    Measure m(lf);
    Metrics mt = metricsOf(m.cr);
    return SIZE{(LONG)std::lround(advance(m.cr, zvplat::Utf16ToUtf8(text))),
                (LONG)(std::lround(mt.ascent) + std::lround(mt.descent))};
}

void FillTextMetrics(const LOGFONTW &lf, TEXTMETRICW *tm)
{
    Measure m(lf);
    Metrics mt = metricsOf(m.cr);
    cairo_font_extents_t fe;
    cairo_font_extents(m.cr, &fe);
    *tm = TEXTMETRICW{};
    tm->tmAscent = std::lround(mt.ascent);
    tm->tmDescent = std::lround(mt.descent);
    tm->tmHeight = tm->tmAscent + tm->tmDescent;
    // The part of the cell beyond the em square: a height of 16 with an em of 13 gives 3. It is
    // held at 0 for faces whose cell is smaller than their em.
    tm->tmInternalLeading = std::max<LONG>(0, tm->tmHeight - std::lround(mt.em));
    tm->tmExternalLeading = 0;
    std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The mean over the 52 letters of both cases: a total advance of 364 gives 7.
    tm->tmAveCharWidth = (LONG)std::lround(advance(m.cr, letters) / 52.0);
    tm->tmMaxCharWidth = std::lround(fe.max_x_advance);
    // A weight of 0 means "don't care" in a LOGFONT, so it is reported as normal.
    tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = u'?';
    tm->tmBreakChar = u' ';
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    tm->tmPitchAndFamily = 0x06 | FF_SWISS; // variable pitch, vector, TrueType
    tm->tmCharSet = lf.lfCharSet;
}

// Guards g_families, which is set through SetFontFamilies and read by EnumFontFamiliesExW.
std::mutex g_familyLock;
std::vector<zvplat::gdi::FontFamily> g_families;

} // namespace zvgdi

// Replaces the whole list. Passing an empty one brings back the fontconfig lookup, since
// enumeration treats an empty list as not set.
void zvplat::gdi::SetFontFamilies(std::vector<FontFamily> families)
{
    std::lock_guard<std::mutex> guard(zvgdi::g_familyLock);
    zvgdi::g_families = std::move(families);
}

namespace zvui {

// Dialog units stay fixed against the build of the font library: 6 by 13
// pixels for an 8-point face, scaled by the point size.
void DialogBaseUnits(const std::u16string &, int pointSize, int *cx, int *cy)
{
    // The added 4 rounds the division by 8 to the nearest pixel. At 9 points, (54 + 4) / 8 is 7
    // and (117 + 4) / 8 is 15.
    if (pointSize <= 0)
        pointSize = 8;
    *cx = (6 * pointSize + 4) / 8;
    *cy = (13 * pointSize + 4) / 8;
}

// The returned handle is shared with later callers that ask for the same face and size, so it
// belongs to this cache and not to the caller.
HANDLE DialogFont(const std::u16string &face, int pointSize)
{
    // One font per face and size, kept for the process like a system font.
    static std::mutex lock;
    static std::map<std::pair<std::u16string, int>, HANDLE> fonts;
    std::lock_guard<std::mutex> guard(lock);
    // A reference into the map: a new key starts as a null handle and is filled in below. If
    // CreateFontW fails the entry stays null and the next call tries again.
    HANDLE &h = fonts[{face, pointSize}];
    if (h == nullptr) {
        // Points to pixels at 96 dpi, with 36 added to round to nearest: 8 points give (768 + 36)
        // / 72 = 11. The value is passed on negated so that it sets the em size and not the cell
        // height.
        int px = (pointSize * 96 + 36) / 72;
        h = CreateFontW(-px, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                        face.c_str());
    }
    return h;
}

} // namespace zvui

using namespace zvgdi;

ZVAPI BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT *lprect,
                              LPCWSTR lpString, UINT c, const INT *lpDx) noexcept
{
    return DcEntry(__func__, FALSE, hdc, [&](Dc &dc) -> BOOL {
        // The rectangle is filled before the text and even when there is none, so a call with an
        // empty string serves as a plain solid fill.
        if ((options & ETO_OPAQUE) && lprect)
            FillSolid(dc, *lprect, dc.bk);
        if (lpString == NULL || c == 0)
            return TRUE;
        // c is the length, so the string needs no terminator.
        std::u16string text(lpString, c);
        LOGFONTW lf = fontOf(dc);
        SIZE ext = TextExtent(lf, text);
        // TA_CENTER contains the TA_RIGHT bit, so centring must be tested first and against its
        // full mask. With x = 100 and a width of 40, centred text starts at 80 and right-aligned
        // text at 60.
        if ((dc.align & TA_CENTER) == TA_CENTER)
            x -= ext.cx / 2;
        else if (dc.align & TA_RIGHT)
            x -= ext.cx;
        // TA_BASELINE likewise contains the TA_BOTTOM bit, hence the full-mask test first. Here y
        // is the baseline, and taking off the ascent gives the top edge that drawLine expects.
        if ((dc.align & TA_BASELINE) == TA_BASELINE) {
            TEXTMETRICW tm;
            FillTextMetrics(lf, &tm);
            y -= tm.tmAscent;
        } else if (dc.align & TA_BOTTOM)
            y -= ext.cy;
        const RECT *clip = (options & ETO_CLIPPED) ? lprect : nullptr;
        // With ETO_OPAQUE the background is the caller's rectangle, so the text does not paint its
        // own box as well.
        bool opaque = dc.bkMode == OPAQUE && !(options & ETO_OPAQUE);
        // With a spacing array each unit is drawn alone and the pen moves by the caller's distance
        // instead of the font's advance. The array must hold c entries.
        if (lpDx) {
            for (UINT i = 0; i < c; i++) {
                drawLine(dc, x, y, text.substr(i, 1), clip, opaque);
                x += lpDx[i];
            }
            return TRUE;
        }
        drawLine(dc, x, y, text, clip, opaque);
        return TRUE;
    });
}

ZVAPI BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        // Refused before the cast to UINT, which would turn -1 into a length of over four billion.
        if (c < 0)
            return FALSE;
        return ExtTextOutW(hdc, x, y, 0, NULL, lpString, (UINT)c, NULL);
    });
}

ZVAPI BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (lpString == NULL || c < 0)
            return FALSE;
        // The count is in bytes of the ANSI string. Conversion can change the length, so the
        // converted size is what goes on.
        std::u16string s = zvplat::AnsiToUtf16(std::string(lpString, (size_t)c));
        return ExtTextOutW(hdc, x, y, 0, NULL, s.c_str(), (UINT)s.size(), NULL);
    });
}

ZVAPI BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        auto dc = As<Dc>(hdc);
        // A null string is accepted only with a count of 0, and then measures as empty text.
        if (dc == nullptr || psizl == NULL || c < 0 || (c > 0 && lpString == NULL)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *psizl = TextExtent(fontOf(*dc), std::u16string(lpString ? lpString : u"", (size_t)c));
        return TRUE;
    });
}

ZVAPI BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (lpString == NULL || c < 0)
            return FALSE;
        std::u16string s = zvplat::AnsiToUtf16(std::string(lpString, (size_t)c));
        return GetTextExtentPoint32W(hdc, s.c_str(), (int)s.size(), psizl);
    });
}

ZVAPI BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) noexcept
{
    return DcEntry(__func__, FALSE, hdc, [&](Dc &dc) -> BOOL {
        if (lptm == NULL)
            return FALSE;
        FillTextMetrics(fontOf(dc), lptm);
        return TRUE;
    });
}

ZVAPI int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName) noexcept
{
    return DcEntry(__func__, 0, hdc, [&](Dc &dc) -> int {
        std::u16string f = faceName(fontOf(dc));
        // Without a buffer the result is the size needed, terminator included.
        if (lpName == NULL)
            return (int)f.size() + 1;
        if (c <= 0)
            return 0;
        // One unit is kept back for the terminator: with c = 5, "Tahoma" is cut to "Taho". The
        // check above ensures that c - 1 cannot wrap.
        size_t n = std::min(f.size(), (size_t)c - 1);
        std::memcpy(lpName, f.data(), n * 2);
        lpName[n] = 0;
        return (int)n;
    });
}

// Lines of DrawText: '&' marks the next character (removed unless
// DT_NOPREFIX), lines break at '\n' and, with DT_WORDBREAK, between words.
ZVAPI int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc,
                           UINT format) noexcept
{
    return DcEntry(__func__, 0, hdc, [&](Dc &dc) -> int {
        if (lpchText == NULL || lprc == NULL)
            return 0;
        // A negative count means the text is null-terminated; otherwise exactly cchText units are
        // taken.
        std::u16string text =
            cchText < 0 ? std::u16string(lpchText) : std::u16string(lpchText, (size_t)cchText);
        if (!(format & DT_NOPREFIX)) {
            std::u16string t;
            for (size_t i = 0; i < text.size(); i++) {
                // Skipping to the next character also handles the doubled form: "&File" becomes
                // "File" and "A&&B" becomes "A&B". A lone '&' at the very end is kept.
                if (text[i] == u'&' && i + 1 < text.size())
                    i++;
                t += text[i];
            }
            text = t;
        }
        LOGFONTW lf = fontOf(dc);
        TEXTMETRICW tm;
        FillTextMetrics(lf, &tm);
        LONG width = lprc->right - lprc->left;
        std::vector<std::u16string> lines;
        std::u16string cur;
        auto flush = [&] {
            lines.push_back(cur);
            cur.clear();
        };
        for (size_t i = 0; i < text.size(); i++) {
            char16_t ch = text[i];
            // Dropped so that "\r\n" makes one line break and no stray glyph.
            if (ch == u'\r')
                continue;
            if (ch == u'\n' && !(format & DT_SINGLELINE)) {
                flush();
                continue;
            }
            cur += ch;
            if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) &&
                TextExtent(lf, cur).cx > width) {
                // The line has just become too wide, so it is cut at its last space, which is
                // dropped, and the remainder starts the next line. If "one tw" overflows, "one" is
                // flushed and "tw" carries on. A word with no space before it is left whole and
                // may run past the width.
                size_t sp = cur.find_last_of(u' ');
                if (sp != std::u16string::npos && sp > 0) {
                    std::u16string rest = cur.substr(sp + 1);
                    cur.resize(sp);
                    flush();
                    cur = rest;
                }
            }
        }
        // Stores the last line, which no break has ended. There is therefore at least one line,
        // even for empty text.
        flush();
        LONG total = (LONG)lines.size() * tm.tmHeight;
        LONG maxW = 0;
        for (auto &l : lines)
            maxW = std::max(maxW, TextExtent(lf, l).cx);
        if (format & DT_CALCRECT) {
            // Only measures: left and top stay, right and bottom move, and nothing is drawn. With
            // word breaking the width never grows past the one given, even when a single word is
            // wider.
            lprc->right = lprc->left + ((format & DT_WORDBREAK) ? std::min(maxW, width) : maxW);
            lprc->bottom = lprc->top + total;
            return total;
        }
        LONG y = lprc->top;
        // Vertical placement applies to single-line text alone; otherwise the block starts at the
        // top. A rectangle 30 high with a line height of 14 centres at top + 8.
        if (format & DT_SINGLELINE) {
            if (format & DT_VCENTER)
                y = lprc->top + (lprc->bottom - lprc->top - tm.tmHeight) / 2;
            else if (format & DT_BOTTOM)
                y = lprc->bottom - tm.tmHeight;
        }
        bool opaque = dc.bkMode == OPAQUE;
        for (auto &l : lines) {
            LONG w = TextExtent(lf, l).cx;
            LONG x = lprc->left;
            if (format & DT_CENTER)
                x = lprc->left + (width - w) / 2;
            else if (format & DT_RIGHT)
                x = lprc->right - w;
            drawLine(dc, x, y, l, (format & DT_NOCLIP) ? nullptr : lprc, opaque);
            y += tm.tmHeight;
        }
        return total;
    });
}

ZVAPI int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        if (lpchText == NULL)
            return 0;
        std::string a =
            cchText < 0 ? std::string(lpchText) : std::string(lpchText, (size_t)cchText);
        // Converted with an explicit length, which is passed on, so DrawTextW does not look for a
        // terminator.
        std::u16string s = zvplat::AnsiToUtf16(a);
        return DrawTextW(hdc, s.c_str(), (int)s.size(), lprc, format);
    });
}

// The machine's font families from fontconfig, each once, in name order, or
// the list a test set.
ZVAPI int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc,
                                     LPARAM lParam, DWORD) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        if (As<Dc>(hdc) == nullptr || lpProc == NULL)
            return 0;
        // An empty name, or no LOGFONT at all, asks for every family; otherwise only an exact,
        // case-sensitive match is reported.
        std::u16string want = lpLogfont ? faceName(*lpLogfont) : u"";
        std::vector<zvplat::gdi::FontFamily> list;
        {
            // The list is copied and the lock released before any callback runs, so a callback may
            // itself enumerate or set the families without a deadlock.
            std::lock_guard<std::mutex> guard(g_familyLock);
            list = g_families;
        }
        if (list.empty()) {
            std::set<std::pair<std::string, bool>> families;
            // A pattern with no properties matches every font, and the object set limits what is
            // returned to family and format.
            FcPattern *pat = FcPatternCreate();
            FcObjectSet *os = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, (char *)0);
            FcFontSet *fs = FcFontList(NULL, pat, os);
            for (int i = 0; fs && i < fs->nfont; i++) {
                FcChar8 *fam = nullptr, *fmt = nullptr;
                if (FcPatternGetString(fs->fonts[i], FC_FAMILY, 0, &fam) != FcResultMatch)
                    continue;
                bool tt =
                    FcPatternGetString(fs->fonts[i], FC_FONTFORMAT, 0, &fmt) == FcResultMatch &&
                    (std::strcmp((const char *)fmt, "TrueType") == 0 ||
                     std::strcmp((const char *)fmt, "CFF") == 0);
                // The strings belong to the font set, so the name is copied here, before the set
                // is destroyed below.
                families.insert({(const char *)fam, tt});
            }
            if (fs)
                FcFontSetDestroy(fs);
            FcObjectSetDestroy(os);
            FcPatternDestroy(pat);
            std::string prev;
            for (const auto &[name, tt] : families) {
                // The set is sorted by name first, so entries of the same family are neighbours
                // and comparing with the previous name is enough to drop repeats.
                if (name == prev)
                    continue;
                prev = name;
                list.push_back({zvplat::Utf8ToUtf16(name), tt});
            }
        }
        // The result when no family matches and the callback is never called.
        int last = 1;
        for (const zvplat::gdi::FontFamily &fam : list) {
            const std::u16string &face = fam.face;
            if (!want.empty() && face != want)
                continue;
            LOGFONTW lf = DefaultFont();
            // Clearing the whole field first, then copying at most LF_FACESIZE - 1 units,
            // guarantees a terminator and leaves nothing of the default name behind.
            std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
            std::memcpy(lf.lfFaceName, face.data(),
                        std::min<size_t>(face.size(), LF_FACESIZE - 1) * 2);
            TEXTMETRICW tm;
            FillTextMetrics(lf, &tm);
            last = lpProc(&lf, &tm, fam.trueType ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE, lParam);
            // A callback ends the enumeration by returning 0, and that 0 is also the result of the
            // call.
            if (last == 0)
                break;
        }
        return last;
    });
}

ZVAPI int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc,
                                   LPARAM lParam) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        // Zero-filled, so the name stays terminated after the copy below, and a null family name
        // becomes an empty one, which lists every family.
        LOGFONTW lf{};
        if (lpLogfont) {
            size_t n =
                std::min<size_t>(std::char_traits<char16_t>::length(lpLogfont), LF_FACESIZE - 1);
            std::memcpy(lf.lfFaceName, lpLogfont, n * 2);
        }
        return EnumFontFamiliesExW(hdc, &lf, lpProc, lParam, 0);
    });
}
