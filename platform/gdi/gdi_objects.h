// GDI objects behind their handles: pens, brushes, fonts, bitmaps and device
// contexts, and the pixel canvas every drawing call works on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "win/gdi.h"
#include "base/entry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace zvgdi {

struct GdiObject
{
    virtual ~GdiObject() = default;
    virtual DWORD Type() const = 0;
    bool stock = false;
};

struct Pen : GdiObject
{
    DWORD Type() const override { return OBJ_PEN; }
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct Bitmap;

struct Brush : GdiObject
{
    DWORD Type() const override { return OBJ_BRUSH; }
    int style = BS_SOLID;
    COLORREF color = 0;
    std::shared_ptr<Bitmap> pattern;
};

struct Font : GdiObject
{
    DWORD Type() const override { return OBJ_FONT; }
    LOGFONTW lf{};
};

// Bits as Windows keeps them: rows of `stride` bytes, top-down unless
// bottomUp, 1, 4, 8, 16, 24 or 32 bits a pixel with a colour table below 16.
struct Bitmap : GdiObject
{
    DWORD Type() const override { return OBJ_BITMAP; }
    int width = 0, height = 0, bpp = 1;
    int stride = 0;
    bool bottomUp = false;
    bool dib = false;
    std::vector<RGBQUAD> colors;
    BYTE *bits = nullptr; // into `store`
    std::vector<BYTE> store;
    bool selected = false;
    bool systemPalette = false; // a palette screen's: `colors` follows the system palette

    // Pixels as 0x00RRGGBB, top-down.
    uint32_t Get(int x, int y) const;
    void Set(int x, int y, uint32_t rgb);
};

// The picture a DC draws on: 0x00RRGGBB pixels, top-down.
struct Canvas
{
    uint32_t *data = nullptr;
    int width = 0, height = 0, stride = 0; // stride in pixels
    bool mono = false; // draws into a 1-bit bitmap: colours become black or white
};

struct Dc : GdiObject
{
    DWORD Type() const override { return memory ? OBJ_MEMDC : OBJ_DC; }
    bool memory = false;
    HWND window = nullptr;
    std::shared_ptr<Bitmap> bitmap; // memory DC
    HBITMAP bitmapHandle = nullptr;
    cairo_surface_t *surface = nullptr; // window DC: the picture painted, or a scratch one
    bool ownsSurface = false;
    POINT origin{0, 0};    // device position of logical (0, 0)
    RECT clip{0, 0, 0, 0}; // device clip; empty means the whole canvas
    HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr;
    HGDIOBJ palette = nullptr; // nullptr: DEFAULT_PALETTE
    COLORREF text = 0, bk = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT align = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    POINT pos{0, 0};
    std::vector<Dc> saved;
};

HGDIOBJ NewObject(std::shared_ptr<GdiObject> o);
std::shared_ptr<GdiObject> Lookup(HGDIOBJ h);
template <typename T>
std::shared_ptr<T> As(HGDIOBJ h)
{
    return std::dynamic_pointer_cast<T>(Lookup(h));
}
// As As, with ERROR_INVALID_HANDLE for a handle that names no object of the
// type.
template <typename T>
std::shared_ptr<T> AsValid(HGDIOBJ h)
{
    auto o = As<T>(h);
    if (o == nullptr)
        SetLastError(ERROR_INVALID_HANDLE);
    return o;
}

// The wall of an entry that works on one device context: the failure result
// (last error untouched) where hdc names none, else the body on the context.
// The entry passes its own name, as to zvplat::Entry.
template <typename Fn, typename R = std::invoke_result_t<Fn &, Dc &>>
R DcEntry(const char *name, std::type_identity_t<R> failure, HDC hdc, Fn &&body) noexcept
{
    return zvplat::Entry(name, failure, [&]() -> R {
        auto dc = As<Dc>(hdc);
        return dc == nullptr ? failure : body(*dc);
    });
}

// Moves a point of a device context (current position, origin) to (x, y);
// the one it had goes to *old when old is given.
inline BOOL MovePoint(POINT &at, int x, int y, LPPOINT old)
{
    if (old)
        *old = at;
    at = POINT{x, y};
    return TRUE;
}

// Locks the DC's canvas for one drawing call; the destructor writes a
// bitmap's pixels back into its bits.
class CanvasLock
{
  public:
    explicit CanvasLock(Dc &dc);
    ~CanvasLock();
    Canvas &Get() { return m_canvas; }
    // A cairo context on the canvas, translated to the DC's origin and clipped.
    cairo_t *Cairo();

  private:
    Dc &m_dc;
    Canvas m_canvas;
    std::vector<uint32_t> m_temp;
    cairo_surface_t *m_surface = nullptr;
    cairo_t *m_cr = nullptr;
};

// Device clip in canvas coordinates (the whole canvas when none).
RECT ClipOf(const Dc &dc, const Canvas &c);

// Fonts: the face for a LOGFONT, pixel size, and metrics.
std::string FaceOf(const LOGFONTW &lf);
void SetFont(cairo_t *cr, const LOGFONTW &lf);
LOGFONTW DefaultFont();

void OffsetRectBy(RECT &r, POINT o);
inline void InflateRectBy(RECT &r, int d)
{
    r.left -= d;
    r.top -= d;
    r.right += d;
    r.bottom += d;
}
void FillSolid(Dc &dc, const RECT &r, COLORREF color);

uint32_t ToRgb(COLORREF c);
COLORREF ToColorref(uint32_t rgb);

} // namespace zvgdi
