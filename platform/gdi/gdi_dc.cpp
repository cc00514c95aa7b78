// Device contexts: memory DCs with their selected bitmap, window DCs on the
// picture being painted (or a scratch surface), the drawing attributes, the
// canvas lock that every drawing call takes, and the device capabilities.
#include <algorithm>
#include <cairo.h>
#include <tuple>
#include <utility>

#include "gdi/gdi_objects.h"
#include "gdi/gdi_palette.h"
#include "win/user.h"
#include "zvplat/machine.h"

namespace zvgdi {

std::shared_ptr<Bitmap> MakeBitmap(int width, int height, int bpp, bool dib, bool bottomUp);
HGDIOBJ StockObject(int i);

namespace {

// The picture WritePng paints, and where the window being painted lies in it.
struct PaintTarget
{
    // The pushed window's handle. A device context asked for while its entry is on the stack draws
    // into the picture instead of a scratch surface.
    HWND window = nullptr;
    // Borrowed: pushing an entry takes no cairo reference, so the surface has to outlive the
    // entry. windowDc() takes a reference for each DC it makes.
    cairo_surface_t *surface = nullptr;
    POINT origin{0, 0};
    // In canvas pixels, not window coordinates, because ClipOf() compares it with the canvas size
    // directly.
    RECT clip{0, 0, 0, 0};
};
// A stack, innermost paint last. Being per thread, it is not seen by another thread, whose DC for
// the same window gets a scratch surface.
thread_local std::vector<PaintTarget> t_paint;

// The stock pen, brush and font are set here, so a DC has something to draw with before the first
// SelectObject, which then has an old handle to return.
std::shared_ptr<Dc> newDc()
{
    auto dc = std::make_shared<Dc>();
    dc->pen = StockObject(BLACK_PEN);
    dc->brush = StockObject(WHITE_BRUSH);
    dc->font = StockObject(SYSTEM_FONT);
    return dc;
}

// A one-pixel monochrome bitmap: what a new memory DC holds.
HBITMAP defaultBitmap()
{
    // Made once and shared by all memory DCs. That is why SelectObject never marks it as selected.
    static HBITMAP h = (HBITMAP)NewObject(MakeBitmap(1, 1, 1, false, false));
    return h;
}

// Both ways out leave the DC owning exactly one reference to its surface, which releaseDc() gives
// back.
HDC windowDc(HWND hWnd)
{
    auto dc = newDc();
    dc->window = hWnd;
    dc->font = StockObject(SYSTEM_FONT);
    // Newest first, so that with nested paints of the same window the innermost target wins.
    for (auto it = t_paint.rbegin(); it != t_paint.rend(); ++it)
        if (it->window == hWnd) {
            dc->surface = cairo_surface_reference(it->surface);
            dc->origin = it->origin;
            dc->clip = it->clip;
            return (HDC)NewObject(dc);
        }
    RECT c{0, 0, 1, 1};
    if (hWnd)
        GetClientRect(hWnd, &c);
    else
        c = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // A client area can be empty, as in a minimised window; at least one pixel each way keeps the
    // surface drawable.
    dc->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max<LONG>(1, c.right),
                                             std::max<LONG>(1, c.bottom));
    return (HDC)NewObject(dc);
}

void releaseDc(HDC hdc)
{
    // This shared pointer keeps the Dc alive to the end of the function, even after DeleteObject
    // drops the handle.
    auto dc = As<Dc>(hdc);
    if (dc == nullptr)
        return;
    if (dc->surface)
        cairo_surface_destroy(dc->surface);
    // Cleared because another holder of the Dc may outlive this call and must not reach the
    // destroyed surface.
    dc->surface = nullptr;
    if (dc->bitmap)
        dc->bitmap->selected = false;
    DeleteObject(hdc);
}

// The attributes RestoreDC puts back from a saved state.
auto restoredState(Dc &dc)
{
    // std::tie gives a tuple of references, so assigning one result to another copies the fields
    // one by one into the target DC. A new attribute that RestoreDC should bring back has to be
    // added here.
    return std::tie(dc.pen, dc.brush, dc.font, dc.text, dc.bk, dc.bkMode, dc.align, dc.rop2,
                    dc.origin, dc.clip, dc.palette);
}

} // namespace

void PushPaintTarget(HWND hwnd, cairo_surface_t *surface, POINT origin, RECT clip)
{
    t_paint.push_back(PaintTarget{hwnd, surface, origin, clip});
}

void PopPaintTarget()
{
    // Must pair with an earlier PushPaintTarget on the same thread, since popping an empty vector
    // is undefined.
    t_paint.pop_back();
}

// The drawable area in canvas pixels. An empty clip in the DC means no clipping at all, so a clip
// that blocks everything has to be a non-empty rectangle outside the canvas.
RECT ClipOf(const Dc &dc, const Canvas &c)
{
    RECT all{0, 0, c.width, c.height};
    if (dc.clip.right <= dc.clip.left || dc.clip.bottom <= dc.clip.top)
        return all;
    RECT r{std::max(all.left, dc.clip.left), std::max(all.top, dc.clip.top),
           std::min(all.right, dc.clip.right), std::min(all.bottom, dc.clip.bottom)};
    // Keeps a clip that misses the canvas from giving a negative extent. With a 100 by 50 canvas
    // and the clip {-2, -2, -1, -1}, the intersection is {0, 0, -1, -1}, and the two tests turn it
    // into {0, 0, 0, 0}.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// A memory DC is drawn on through a 32-bit copy of its bitmap, which the destructor writes back; a
// window DC exposes the pixels of its surface directly. Two overlapping locks on one memory DC
// hold separate copies, and the one released last overwrites the other's drawing.
CanvasLock::CanvasLock(Dc &dc) : m_dc(dc)
{
    if (dc.memory && dc.bitmap) {
        Bitmap &b = *dc.bitmap;
        m_temp.resize((size_t)b.width * (size_t)b.height);
        for (int y = 0; y < b.height; y++)
            for (int x = 0; x < b.width; x++)
                m_temp[(size_t)y * b.width + x] = b.Get(x, y);
        m_canvas = Canvas{m_temp.data(), b.width, b.height, b.width, b.bpp == 1};
    } else if (dc.surface) {
        // cairo requires a flush before its pixels are touched directly, and the mark_dirty in the
        // destructor afterwards.
        cairo_surface_flush(dc.surface);
        m_canvas.data = (uint32_t *)cairo_image_surface_get_data(dc.surface);
        m_canvas.width = cairo_image_surface_get_width(dc.surface);
        m_canvas.height = cairo_image_surface_get_height(dc.surface);
        // cairo counts the stride in bytes, Canvas in 32-bit pixels.
        m_canvas.stride = cairo_image_surface_get_stride(dc.surface) / 4;
    }
}

CanvasLock::~CanvasLock()
{
    // The context goes before its surface, and the surface is flushed before m_temp is read, so
    // that everything cairo drew is in the copy. The bitmap selected in the DC must still be the
    // one the constructor copied.
    if (m_cr)
        cairo_destroy(m_cr);
    if (m_surface) {
        cairo_surface_flush(m_surface);
        cairo_surface_destroy(m_surface);
    }
    if (m_dc.memory && m_dc.bitmap) {
        Bitmap &b = *m_dc.bitmap;
        for (int y = 0; y < b.height; y++)
            for (int x = 0; x < b.width; x++) {
                uint32_t v = m_temp[(size_t)y * b.width + x] & 0xFFFFFF;
                if (b.bpp == 1) {
                    // Monochrome: the nearer of black and white.
                    unsigned luma =
                        ((v >> 16) * 30 + ((v >> 8) & 0xFF) * 59 + (v & 0xFF) * 11) / 100;
                    // Pure green has luma 255 * 59 / 100 = 150 and becomes white; pure red has 76
                    // and becomes black.
                    v = luma >= 128 ? 0xFFFFFF : 0;
                }
                b.Set(x, y, v);
            }
    } else if (m_dc.surface)
        cairo_surface_mark_dirty(m_dc.surface);
}

// Made on first use and kept for the life of the lock. It draws on the same pixels that Get()
// exposes, and stays owned by the lock.
cairo_t *CanvasLock::Cairo()
{
    if (m_cr)
        return m_cr;
    if (m_canvas.data == nullptr)
        return nullptr;
    m_surface =
        cairo_image_surface_create_for_data((unsigned char *)m_canvas.data, CAIRO_FORMAT_RGB24,
                                            m_canvas.width, m_canvas.height, m_canvas.stride * 4);
    m_cr = cairo_create(m_surface);
    // The clip is in canvas pixels, so it is set before the origin is translated; the other way
    // round it would be shifted by the origin.
    RECT c = ClipOf(m_dc, m_canvas);
    cairo_rectangle(m_cr, c.left, c.top, c.right - c.left, c.bottom - c.top);
    cairo_clip(m_cr);
    cairo_translate(m_cr, m_dc.origin.x, m_dc.origin.y);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    return m_cr;
}

} // namespace zvgdi

using namespace zvgdi;

ZVAPI HDC WINAPI GetDC(HWND hWnd) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HDC {
        if (hWnd != NULL && !IsWindow(hWnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return NULL;
        }
        return windowDc(hWnd);
    });
}

ZVAPI int WINAPI ReleaseDC(HWND, HDC hDC) noexcept
{
    return DcEntry(__func__, 0, hDC, [&](Dc &dc) -> int {
        // Memory DCs are refused here; DeleteDC is the call that ends them.
        if (dc.memory)
            return 0;
        releaseDc(hDC);
        return 1;
    });
}

ZVAPI HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HDC {
        HDC hdc = GetDC(hWnd);
        if (lpPaint) {
            *lpPaint = PAINTSTRUCT{};
            lpPaint->hdc = hdc;
            // The whole client area is reported as needing paint; no smaller update region is
            // worked out.
            GetClientRect(hWnd, &lpPaint->rcPaint);
        }
        return hdc;
    });
}

ZVAPI BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT *lpPaint) noexcept
{
    return zvplat::QuietEntry(__func__, TRUE, [&]() -> BOOL {
        if (lpPaint)
            ReleaseDC(hWnd, lpPaint->hdc);
        return TRUE;
    });
}

ZVAPI HDC WINAPI CreateCompatibleDC(HDC hdc) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HDC {
        // The given DC is only checked. Nothing is copied from it into the new one.
        if (hdc != NULL && As<Dc>(hdc) == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return NULL;
        }
        auto dc = newDc();
        dc->memory = true;
        dc->bitmapHandle = defaultBitmap();
        dc->bitmap = As<Bitmap>(dc->bitmapHandle);
        return (HDC)NewObject(dc);
    });
}

ZVAPI BOOL WINAPI DeleteDC(HDC hdc) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        auto dc = AsValid<Dc>(hdc);
        if (dc == nullptr)
            return FALSE;
        if (!dc->memory) {
            releaseDc(hdc);
            return TRUE;
        }
        // Frees the bitmap to be selected into another DC. The bitmap itself is not deleted.
        if (dc->bitmap)
            dc->bitmap->selected = false;
        return DeleteObject(hdc);
    });
}

ZVAPI HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HGDIOBJ {
        auto dc = As<Dc>(hdc);
        auto o = Lookup(h);
        if (dc == nullptr || o == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return NULL;
        }
        HGDIOBJ old = NULL;
        switch (o->Type()) {
        case OBJ_PEN:
            old = dc->pen;
            dc->pen = h;
            return old;
        case OBJ_BRUSH:
            old = dc->brush;
            dc->brush = h;
            return old;
        case OBJ_FONT:
            old = dc->font;
            dc->font = h;
            return old;
        case OBJ_BITMAP: {
            auto b = std::dynamic_pointer_cast<Bitmap>(o);
            // Only memory DCs take bitmaps, and a bitmap sits in one DC at a time.
            if (!dc->memory || (b->selected && b != dc->bitmap))
                return NULL;
            old = dc->bitmapHandle;
            // The old bitmap is released before the new one is marked, so selecting the same
            // bitmap again leaves it marked.
            if (dc->bitmap)
                dc->bitmap->selected = false;
            dc->bitmap = b;
            dc->bitmapHandle = (HBITMAP)h;
            // Marking the shared default bitmap would stop every other memory DC from taking it
            // back.
            if ((HBITMAP)h != defaultBitmap())
                b->selected = true;
            return old;
        }
        }
        return NULL;
    });
}

ZVAPI HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) noexcept
{
    return DcEntry(__func__, NULL, hdc, [&](Dc &dc) -> HGDIOBJ {
        switch (type) {
        case OBJ_PEN: return dc.pen;
        case OBJ_BRUSH: return dc.brush;
        case OBJ_FONT: return dc.font;
        case OBJ_BITMAP: return dc.bitmapHandle;
        }
        return NULL;
    });
}

ZVAPI int WINAPI GetDeviceCaps(HDC hdc, int index) noexcept
{
    return zvplat::QuietEntry(__func__, 0, [&]() -> int {
        auto dc = As<Dc>(hdc);
        if (dc == nullptr)
            return 0;
        int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        // A memory DC answers with the size of its bitmap rather than that of the screen.
        if (dc->memory && dc->bitmap) {
            w = dc->bitmap->width;
            h = dc->bitmap->height;
        }
        switch (index) {
        case DRIVERVERSION: return 0x4000;
        case TECHNOLOGY: return DT_RASDISPLAY;
        case HORZRES: return w;
        case VERTRES: return h;
        // Millimetres at 96 dots per inch: w * 25.4 / 96, kept in integers. A width of 1920 gives
        // 508.
        case HORZSIZE: return w * 254 / 960;
        case VERTSIZE: return h * 254 / 960;
        case BITSPIXEL: return dc->memory && dc->bitmap ? dc->bitmap->bpp : ScreenBpp();
        case PLANES: return 1;
        case NUMCOLORS: return ScreenColorCount();
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        case RASTERCAPS:
            return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP | (PaletteScreen() ? RC_PALETTE : 0);
        case SIZEPALETTE: return PaletteScreen() ? 256 : 0;
        }
        return 0;
    });
}

// Defines a setter that returns the previous value and a getter for one Dc field. Both give 0 for
// a bad handle, which for a colour looks the same as black.
#define DC_ATTR(get, set, T, field)                                                                \
    ZVAPI T WINAPI set(HDC hdc, T value) noexcept                                                  \
    {                                                                                              \
        return DcEntry(__func__, (T)0, hdc,                                                        \
                       [&](Dc &dc) -> T { return (T)std::exchange(dc.field, value); });            \
    }                                                                                              \
    ZVAPI T WINAPI get(HDC hdc) noexcept                                                           \
    {                                                                                              \
        return DcEntry(__func__, (T)0, hdc, [&](Dc &dc) -> T { return (T)dc.field; });             \
    }

DC_ATTR(GetTextColor, SetTextColor, COLORREF, text)
DC_ATTR(GetBkColor, SetBkColor, COLORREF, bk)
DC_ATTR(GetBkMode, SetBkMode, int, bkMode)

ZVAPI UINT WINAPI SetTextAlign(HDC hdc, UINT align) noexcept
{
    // Failure is -1 because 0 is a valid alignment, left and top.
    return DcEntry(__func__, (UINT)-1, hdc,
                   [&](Dc &dc) -> UINT { return std::exchange(dc.align, align); });
}

ZVAPI int WINAPI SetStretchBltMode(HDC hdc, int) noexcept
{
    // The mode asked for is ignored: stretch() takes one source pixel for each target pixel, which
    // is what COLORONCOLOR means.
    return zvplat::Entry(__func__, 0, [&]() -> int { return As<Dc>(hdc) ? COLORONCOLOR : 0; });
}

ZVAPI int WINAPI SetROP2(HDC hdc, int rop2) noexcept
{
    return DcEntry(__func__, 0, hdc, [&](Dc &dc) -> int { return std::exchange(dc.rop2, rop2); });
}

ZVAPI BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) noexcept
{
    return DcEntry(__func__, FALSE, hdc,
                   [&](Dc &dc) -> BOOL { return MovePoint(dc.origin, x, y, lppt); });
}

ZVAPI int WINAPI SaveDC(HDC hdc) noexcept
{
    return DcEntry(__func__, 0, hdc, [&](Dc &dc) -> int {
        Dc copy = dc;
        // Without this each saved state would carry copies of all earlier ones, and the stack
        // would double with every save.
        copy.saved.clear();
        dc.saved.push_back(copy);
        // The level just saved, counted from 1, as RestoreDC expects it.
        return (int)dc.saved.size();
    });
}

ZVAPI BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC) noexcept
{
    return DcEntry(__func__, FALSE, hdc, [&](Dc &dc) -> BOOL {
        if (dc.saved.empty())
            return FALSE;
        size_t n = dc.saved.size();
        // Negative counts back from the newest state, positive is a level from SaveDC. With three
        // saved, -1 gives index 2 and level 2 gives index 1; -4 wraps round to a huge value, which
        // the range test below rejects.
        size_t at = nSavedDC < 0 ? n - (size_t)(-nSavedDC) : (size_t)nSavedDC - 1;
        if (nSavedDC == 0 || at >= n)
            return FALSE;
        // Copied out first, because the resize destroys this state along with all newer ones.
        Dc s = dc.saved[at];
        dc.saved.resize(at);
        restoredState(dc) = restoredState(s);
        return TRUE;
    });
}
