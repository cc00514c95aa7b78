// The table of GDI objects, the stock objects, pens, brushes, fonts, object
// queries and the system colours of the classic look.
#include "gdi/gdi_objects.h"
#include "gdi/gdi_palette.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "zvplat/machine.h"
#include "base/entry.h"

namespace zvgdi {
namespace {

// Maps handles to shared objects and builds the GDI entry points on that map. Creating calls fill
// in an object and pass it to NewObject, which alone adds handles; other calls turn a handle back
// into a shared pointer through Lookup, and a dynamic cast then picks the kind. One lock covers
// the map and the handle counter for the length of a map access. It is not recursive, so neither
// function may be called while it is held. Objects flagged as stock survive DeleteObject. Bitmap's
// pixel access, which converts between stored formats and 0x00RRGGBB, is here too.
std::mutex g_lock;
std::unordered_map<HGDIOBJ, std::shared_ptr<GdiObject>> g_objects;
// Advanced by 4 before each use, so the first handle is 0x20004. The counter never steps back for
// a deleted object, so a stale handle finds nothing instead of a newer object.
uintptr_t g_next = 0x20000;

// The classic scheme.
const COLORREF kSysColors[] = {
    RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128),
    RGB(192, 192, 192), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(192, 192, 192), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),
    RGB(255, 255, 225),
};
// Derived from the table, which has 25 entries (indices 0 to 24), so the range checks and the
// brush cache below follow its length.
constexpr int kSysColorCount = (int)(sizeof kSysColors / sizeof kSysColors[0]);

HGDIOBJ stockObject(int i);

} // namespace

HGDIOBJ NewObject(std::shared_ptr<GdiObject> o)
{
    std::lock_guard<std::mutex> guard(g_lock);
    HGDIOBJ h = (HGDIOBJ)(g_next += 4);
    g_objects[h] = std::move(o);
    return h;
}

// Returns a share of the object, not a bare pointer: a caller can go on using it after the lock is
// released, even if another thread deletes the handle meanwhile.
std::shared_ptr<GdiObject> Lookup(HGDIOBJ h)
{
    if (h == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_objects.find(h);
    return it == g_objects.end() ? nullptr : it->second;
}

// COLORREF keeps red in the low byte, pixels keep it in the third. RGB(255, 0, 128) is 0x008000FF
// and becomes 0x00FF0080.
uint32_t ToRgb(COLORREF c)
{
    return ((uint32_t)GetRValue(c) << 16) | ((uint32_t)GetGValue(c) << 8) | GetBValue(c);
}

COLORREF ToColorref(uint32_t rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

LOGFONTW DefaultFont()
{
    LOGFONTW lf{};
    lf.lfHeight = -11; // 8 points at 96 dpi
    lf.lfWeight = FW_NORMAL;
    const char16_t *face = u"MS Shell Dlg";
    // Copies the name without its terminator; the zeroed structure supplies it.
    std::memcpy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face) * 2);
    return lf;
}

// Coordinates are not checked, so x and y must lie inside the bitmap. y counts from the top: with
// bottomUp and a height of 10, y = 0 reads stored row 9.
uint32_t Bitmap::Get(int x, int y) const
{
    const BYTE *row = bits + (size_t)(bottomUp ? height - 1 - y : y) * stride;
    // A colour table may be shorter than the depth allows; an index past its end reads as black.
    auto table = [&](unsigned i) -> uint32_t {
        if (i >= colors.size())
            return 0;
        return ((uint32_t)colors[i].rgbRed << 16) | ((uint32_t)colors[i].rgbGreen << 8) |
               colors[i].rgbBlue;
    };
    switch (bpp) {
    // The leftmost pixel is the top bit of its byte: x = 10 is in byte 1, shifted down by 5.
    case 1: return table((row[x >> 3] >> (7 - (x & 7))) & 1);
    // Two pixels share a byte, the even x in the high half.
    case 4: return table((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
    case 8: return table(row[x]);
    case 16: {
        unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
        unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        // Widens 5 bits to 8 by repeating the top bits below, so that 31 gives 255 and not 248; 16
        // gives 132.
        return ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
    }
    case 24: return ((uint32_t)row[3 * x + 2] << 16) | ((uint32_t)row[3 * x + 1] << 8) | row[3 * x];
    default: return ((uint32_t)row[4 * x + 2] << 16) | ((uint32_t)row[4 * x + 1] << 8) | row[4 * x];
    }
}

// Writes in the layout Get reads, with the same need for coordinates in range. At 8 bits and below
// the colour is replaced by the closest table entry, so Get may return a different colour from the
// one set.
void Bitmap::Set(int x, int y, uint32_t rgb)
{
    BYTE *row = bits + (size_t)(bottomUp ? height - 1 - y : y) * stride;
    BYTE r = (BYTE)(rgb >> 16), g = (BYTE)(rgb >> 8), b = (BYTE)rgb;
    // Picks the smallest squared distance over red, green and blue. The strict comparison keeps
    // the lowest index among equals, and an empty table gives index 0.
    auto nearest = [&]() -> unsigned {
        unsigned best = 0;
        long bestD = -1;
        for (unsigned i = 0; i < colors.size(); i++) {
            long dr = (long)colors[i].rgbRed - r, dg = (long)colors[i].rgbGreen - g,
                 db = (long)colors[i].rgbBlue - b;
            long d = dr * dr + dg * dg + db * db;
            if (bestD < 0 || d < bestD) {
                bestD = d;
                best = i;
            }
        }
        return best;
    };
    switch (bpp) {
    case 1: {
        unsigned v = nearest();
        BYTE m = (BYTE)(0x80 >> (x & 7));
        row[x >> 3] = v ? (row[x >> 3] | m) : (row[x >> 3] & ~m);
        break;
    }
    case 4: {
        unsigned v = nearest();
        BYTE &p = row[x >> 1];
        // Replaces one half of the byte and keeps the neighbouring pixel in the other. The index
        // must fit 4 bits, so the table may hold at most 16 colours.
        p = (x & 1) ? (BYTE)((p & 0xF0) | v) : (BYTE)((p & 0x0F) | (v << 4));
        break;
    }
    case 8: row[x] = (BYTE)nearest(); break;
    case 16: {
        // Drops the low 3 bits of each channel, which undoes the widening in Get: 132 goes back to
        // 16.
        unsigned v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        row[2 * x] = (BYTE)v;
        row[2 * x + 1] = (BYTE)(v >> 8);
        break;
    }
    case 24:
        row[3 * x] = b;
        row[3 * x + 1] = g;
        row[3 * x + 2] = r;
        break;
    default:
        row[4 * x] = b;
        row[4 * x + 1] = g;
        row[4 * x + 2] = r;
        row[4 * x + 3] = 0;
        break;
    }
}

namespace {

HGDIOBJ makeStock(std::shared_ptr<GdiObject> o)
{
    // Set before the handle exists, so DeleteObject can never find the object unflagged.
    o->stock = true;
    return NewObject(std::move(o));
}

HGDIOBJ stockObject(int i)
{
    static HGDIOBJ table[20] = {};
    static std::once_flag once;
    // Builds the whole table once, on the first request from whichever thread comes first. The
    // body reaches NewObject, which takes g_lock, so a caller must not hold that lock.
    std::call_once(once, [] {
        auto brush = [](int style, COLORREF c) {
            auto b = std::make_shared<Brush>();
            b->style = style;
            b->color = c;
            return makeStock(b);
        };
        auto pen = [](int style, COLORREF c) {
            auto p = std::make_shared<Pen>();
            p->style = style;
            p->color = c;
            return makeStock(p);
        };
        auto font = [](const char16_t *face, LONG height, LONG weight) {
            auto f = std::make_shared<Font>();
            f->lf = DefaultFont();
            f->lf.lfHeight = height;
            f->lf.lfWeight = weight;
            // Clears the default name first, because the copy below adds no terminator: "System"
            // over "MS Shell Dlg" would otherwise read "Systemll Dlg".
            std::memset(f->lf.lfFaceName, 0, sizeof f->lf.lfFaceName);
            std::memcpy(f->lf.lfFaceName, face, std::char_traits<char16_t>::length(face) * 2);
            return makeStock(f);
        };
        table[WHITE_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
        table[LTGRAY_BRUSH] = brush(BS_SOLID, RGB(192, 192, 192));
        table[GRAY_BRUSH] = brush(BS_SOLID, RGB(128, 128, 128));
        table[DKGRAY_BRUSH] = brush(BS_SOLID, RGB(64, 64, 64));
        table[BLACK_BRUSH] = brush(BS_SOLID, RGB(0, 0, 0));
        table[NULL_BRUSH] = brush(BS_NULL, 0);
        table[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
        table[BLACK_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
        table[NULL_PEN] = pen(PS_NULL, 0);
        table[SYSTEM_FONT] = font(u"System", 16, FW_BOLD);
        table[DEFAULT_GUI_FONT] = font(u"MS Shell Dlg", -11, FW_NORMAL);
        table[ANSI_VAR_FONT] = font(u"MS Sans Serif", -11, FW_NORMAL);
        table[ANSI_FIXED_FONT] = font(u"Courier", -13, FW_NORMAL);
        // These slots share the handle of another slot, so they compare equal to it, and the slot
        // copied from must be filled first.
        table[OEM_FIXED_FONT] = table[ANSI_FIXED_FONT];
        table[SYSTEM_FIXED_FONT] = table[ANSI_FIXED_FONT];
        table[DEVICE_DEFAULT_FONT] = table[SYSTEM_FONT];
        table[DC_BRUSH] = table[WHITE_BRUSH];
        table[DC_PEN] = table[BLACK_PEN];
        table[DEFAULT_PALETTE] = makeStock(MakeDefaultPalette());
    });
    // An index in range whose slot was not filled also gives null.
    return i >= 0 && i < 20 ? table[i] : nullptr;
}

} // namespace

// Gives other source files, such as the palette code, access to the file-local function.
HGDIOBJ StockObject(int i)
{
    return stockObject(i);
}

} // namespace zvgdi

using namespace zvgdi;

ZVAPI HGDIOBJ WINAPI GetStockObject(int i) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HGDIOBJ { return stockObject(i); });
}

ZVAPI BOOL WINAPI DeleteObject(HGDIOBJ ho) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        auto o = Lookup(ho);
        if (o == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (o->stock)
            return TRUE;
        if (auto b = std::dynamic_pointer_cast<Bitmap>(o); b && b->selected)
            return FALSE; // selected into a DC: Windows refuses too
        // Taken only now because Lookup locks the same mutex. The share in o outlives this guard,
        // so the erase does not run the object's destructor under the lock.
        std::lock_guard<std::mutex> guard(g_lock);
        g_objects.erase(ho);
        return TRUE;
    });
}

ZVAPI DWORD WINAPI GetObjectType(HGDIOBJ h) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> DWORD {
        auto o = Lookup(h);
        return o ? o->Type() : 0;
    });
}

ZVAPI int WINAPI GetObjectW(HGDIOBJ h, int c, LPVOID pv) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        auto o = Lookup(h);
        if (o == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        // Follows the size protocol: a null buffer asks for the size, a buffer that is too small
        // gets 0 and no partial data, otherwise the structure is copied and its size returned.
        auto give = [&](const void *p, int size) {
            if (pv == NULL)
                return size;
            if (c < size)
                return 0;
            std::memcpy(pv, p, (size_t)size);
            return size;
        };
        if (auto b = std::dynamic_pointer_cast<Bitmap>(o)) {
            // Rows of a bitmap that is not a DIB are reported as padded to 16 bits: 10 pixels at 1
            // bit give 2 bytes. A DIB reports its real stride and a pointer to its live bits,
            // which are not copied.
            BITMAP bm{0,
                      b->width,
                      b->height,
                      ((b->width * b->bpp + 15) / 16) * 2,
                      1,
                      (WORD)b->bpp,
                      b->dib ? b->bits : nullptr};
            if (b->dib)
                bm.bmWidthBytes = b->stride;
            return give(&bm, (int)sizeof bm);
        }
        if (auto p = std::dynamic_pointer_cast<Pen>(o)) {
            LOGPEN lp{(UINT)p->style, {p->width, 0}, p->color};
            return give(&lp, (int)sizeof lp);
        }
        if (auto b = std::dynamic_pointer_cast<Brush>(o)) {
            LOGBRUSH lb{(UINT)b->style, b->color, 0};
            return give(&lb, (int)sizeof lb);
        }
        if (auto f = std::dynamic_pointer_cast<Font>(o))
            return give(&f->lf, (int)sizeof f->lf);
        // Kinds with no structure here, such as device contexts and palettes, give 0 and leave the
        // last error alone.
        return 0;
    });
}

ZVAPI int WINAPI GetObjectA(HGDIOBJ h, int c, LPVOID pv) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        // Fonts are the only objects whose ANSI form differs; driver code asks for bitmaps.
        if (GetObjectType(h) == OBJ_FONT) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return 0;
        }
        // An unknown handle has type 0, so it passes the font test and gets its error from
        // GetObjectW.
        return GetObjectW(h, c, pv);
    });
}

ZVAPI HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HPEN {
        auto p = std::make_shared<Pen>();
        p->style = iStyle;
        // Zero and negative widths become 1 pixel.
        p->width = cWidth < 1 ? 1 : cWidth;
        p->color = color;
        return NewObject(p);
    });
}

ZVAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HBRUSH {
        auto b = std::make_shared<Brush>();
        b->color = color;
        return NewObject(b);
    });
}

ZVAPI HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HBRUSH {
        auto bm = AsValid<Bitmap>(hbm);
        if (bm == nullptr)
            return NULL;
        auto b = std::make_shared<Brush>();
        b->style = BS_PATTERN;
        // The brush owns a full copy, so drawing into hbm or deleting it later does not change the
        // pattern.
        b->pattern = std::make_shared<Bitmap>(*bm);
        // The copied pointer still refers to the source bitmap's store and must be moved to the
        // copy's own.
        b->pattern->bits = b->pattern->store.data();
        b->pattern->selected = false;
        return NewObject(b);
    });
}

ZVAPI HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH *plbrush) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HBRUSH {
        if (plbrush == NULL)
            return NULL;
        // Hands out the shared stock handle; the caller may still delete it, which has no effect.
        if (plbrush->lbStyle == BS_NULL)
            return GetStockObject(NULL_BRUSH);
        // For a pattern brush lbHatch carries the bitmap handle.
        if (plbrush->lbStyle == BS_PATTERN)
            return CreatePatternBrush((HBITMAP)plbrush->lbHatch);
        return CreateSolidBrush(plbrush->lbColor);
    });
}

ZVAPI HFONT WINAPI CreateFontIndirectW(const LOGFONTW *lplf) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HFONT {
        if (lplf == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        auto f = std::make_shared<Font>();
        f->lf = *lplf;
        // The caller's name may fill the array without a terminator, so the last character is
        // given up for one.
        f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
        return NewObject(f);
    });
}

ZVAPI HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation,
                               int cWeight, DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut,
                               DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                               DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HFONT {
        LOGFONTW lf{cHeight,
                    cWidth,
                    cEscapement,
                    cOrientation,
                    cWeight,
                    (BYTE)bItalic,
                    (BYTE)bUnderline,
                    (BYTE)bStrikeOut,
                    (BYTE)iCharSet,
                    (BYTE)iOutPrecision,
                    (BYTE)iClipPrecision,
                    (BYTE)iQuality,
                    (BYTE)iPitchAndFamily,
                    {}};
        if (pszFaceName) {
            // Cuts a long name to leave room for the terminator, which comes from the zeroed
            // array. A null name leaves the face empty.
            size_t n =
                std::min<size_t>(std::char_traits<char16_t>::length(pszFaceName), LF_FACESIZE - 1);
            std::memcpy(lf.lfFaceName, pszFaceName, n * 2);
        }
        return CreateFontIndirectW(&lf);
    });
}

// An index out of range gives 0, which is also black, so the result alone does not show the
// failure.
ZVAPI DWORD WINAPI GetSysColor(int nIndex) noexcept
{
    return nIndex >= 0 && nIndex < kSysColorCount ? kSysColors[nIndex] : 0;
}

ZVAPI HBRUSH WINAPI GetSysColorBrush(int nIndex) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HBRUSH {
        // Guards the cache only. It is held while NewObject takes g_lock, so the two must not be
        // taken in the opposite order.
        static std::mutex lock;
        static HBRUSH brushes[kSysColorCount] = {};
        if (nIndex < 0 || nIndex >= kSysColorCount)
            return NULL;
        std::lock_guard<std::mutex> guard(lock);
        // Each index gets one brush, made on first request; later calls return the same handle,
        // which stays valid because the brush is flagged as stock.
        if (brushes[nIndex] == NULL) {
            auto b = std::make_shared<Brush>();
            b->color = kSysColors[nIndex];
            b->stock = true; // deleting it does nothing, as on Windows
            brushes[nIndex] = NewObject(b);
        }
        return brushes[nIndex];
    });
}
