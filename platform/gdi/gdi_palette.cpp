// Logical palettes and the system palette of a screen of 8 bits a pixel.
//
// The system palette holds the 20 fixed colours at 0-9 and 246-255; the 236
// entries between are free. Realising a DC's logical palette keeps the free
// entries that already hold one of its colours, gives its other colours the
// remaining entries in order (a colour that finds none is matched to the
// nearest entry when drawn), and frees the entries of earlier palettes it
// does not use. A freed entry keeps its colour until it is given again.
// Device bitmaps of the screen hold indices into the system palette: their
// colour table is the system palette and follows it, so pixels drawn before
// an entry changes show its new colour, as on such a screen.
#include "gdi/gdi_palette.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "zvplat/machine.h"
#include "base/entry.h"

namespace zvgdi {

HGDIOBJ StockObject(int i);

namespace {

constexpr int kSystemSize = 256;
constexpr int kFirstFree = 10, kEndFree = 246; // free entries: 10..245

// The 20 fixed colours, red, green, blue: the first ten go to 0-9, the last
// ten to 246-255.
const BYTE kFixed[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                            {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                            {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                            {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                            {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

int fixedSlot(int i)
{
    return i < 10 ? i : kEndFree + (i - 10);
}

RGBQUAD quad(BYTE r, BYTE g, BYTE b)
{
    return RGBQUAD{b, g, r, 0};
}

bool same(const RGBQUAD &q, const PALETTEENTRY &e)
{
    return q.rgbRed == e.peRed && q.rgbGreen == e.peGreen && q.rgbBlue == e.peBlue;
}

struct SystemPalette
{
    std::array<RGBQUAD, kSystemSize> colors{};
    std::array<bool, kSystemSize> used{}; // a free entry given to a realised colour
    std::vector<std::weak_ptr<Bitmap>> followers;

    SystemPalette() { Reset(); }
    void Reset()
    {
        colors.fill(RGBQUAD{0, 0, 0, 0});
        used.fill(false);
        for (int i = 0; i < 20; i++)
            colors[(size_t)fixedSlot(i)] = quad(kFixed[i][0], kFixed[i][1], kFixed[i][2]);
        followers.clear();
    }
    std::vector<RGBQUAD> Table() const
    {
        return std::vector<RGBQUAD>(colors.begin(), colors.end());
    }
    void Publish()
    {
        auto table = Table();
        followers.erase(std::remove_if(followers.begin(), followers.end(),
                                       [&](const std::weak_ptr<Bitmap> &w) {
                                           auto b = w.lock();
                                           if (b == nullptr)
                                               return true;
                                           b->colors = table;
                                           return false;
                                       }),
                        followers.end());
    }
    // The entries changed.
    UINT Realize(const std::vector<PALETTEENTRY> &entries)
    {
        std::array<bool, kSystemSize> keep{};
        std::vector<PALETTEENTRY> need;
        for (const PALETTEENTRY &e : entries) {
            bool found = false;
            for (int i = 0; i < 20 && !found; i++)
                found = same(colors[(size_t)fixedSlot(i)], e);
            for (int i = kFirstFree; i < kEndFree && !found; i++)
                if (used[(size_t)i] && same(colors[(size_t)i], e))
                    found = keep[(size_t)i] = true;
            if (!found && std::none_of(need.begin(), need.end(), [&](const PALETTEENTRY &n) {
                    return n.peRed == e.peRed && n.peGreen == e.peGreen && n.peBlue == e.peBlue;
                }))
                need.push_back(e);
        }
        for (int i = kFirstFree; i < kEndFree; i++)
            used[(size_t)i] = keep[(size_t)i];
        UINT changed = 0;
        size_t next = 0;
        for (int i = kFirstFree; i < kEndFree && next < need.size(); i++) {
            if (used[(size_t)i])
                continue;
            const PALETTEENTRY &e = need[next++];
            RGBQUAD q = quad(e.peRed, e.peGreen, e.peBlue);
            if (std::memcmp(&colors[(size_t)i], &q, sizeof q) != 0)
                changed++;
            colors[(size_t)i] = q;
            used[(size_t)i] = true;
        }
        if (changed)
            Publish();
        return changed;
    }
};

std::mutex g_lock;
SystemPalette *g_system = nullptr;

void dropSystemPalette()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_system)
        g_system->Reset();
}

// Held under g_lock. A new machine root starts from the fixed colours.
SystemPalette &systemPalette()
{
    static std::once_flag once;
    std::call_once(once, [] { zvplat::AddRootChangeHook(dropSystemPalette); });
    if (g_system == nullptr)
        g_system = new SystemPalette();
    return *g_system;
}

// Red, green and blue of the 16 standard colours.
std::vector<RGBQUAD> standard16()
{
    std::vector<RGBQUAD> c;
    for (int i = 0; i < 8; i++)
        c.push_back(quad(kFixed[i][0], kFixed[i][1], kFixed[i][2]));
    for (int i = 12; i < 20; i++)
        c.push_back(quad(kFixed[i][0], kFixed[i][1], kFixed[i][2]));
    return c;
}

// The standard table of 256 colours: the fixed colours at their places, a
// cube of 6 x 6 x 6 colours from 10 and 20 greys from 226.
std::vector<RGBQUAD> standard256()
{
    std::vector<RGBQUAD> c(kSystemSize);
    for (int i = 0; i < 20; i++)
        c[(size_t)fixedSlot(i)] = quad(kFixed[i][0], kFixed[i][1], kFixed[i][2]);
    size_t at = kFirstFree;
    for (int r = 0; r < 6; r++)
        for (int g = 0; g < 6; g++)
            for (int b = 0; b < 6; b++)
                c[at++] = quad((BYTE)(r * 51), (BYTE)(g * 51), (BYTE)(b * 51));
    for (int k = 1; at < kEndFree; at++, k++) {
        BYTE v = (BYTE)(k * 255 / 21);
        c[at] = quad(v, v, v);
    }
    return c;
}

HGDIOBJ defaultPalette()
{
    return StockObject(DEFAULT_PALETTE);
}

// A DC's palette; one deleted while selected leaves the DC the default one.
std::shared_ptr<Palette> paletteOf(HGDIOBJ h)
{
    auto p = As<Palette>(h);
    return p ? p : As<Palette>(defaultPalette());
}

} // namespace

int ScreenBpp()
{
    return zvplat::ScreenBitsPerPixel();
}

bool PaletteScreen()
{
    return ScreenBpp() == 8;
}

int ScreenColorCount()
{
    switch (ScreenBpp()) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 20;
    }
    return -1;
}

std::shared_ptr<GdiObject> MakeDefaultPalette()
{
    auto p = std::make_shared<Palette>();
    for (auto &c : kFixed)
        p->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    return p;
}

void FollowSystemPalette(const std::shared_ptr<Bitmap> &b)
{
    std::lock_guard<std::mutex> guard(g_lock);
    SystemPalette &s = systemPalette();
    b->systemPalette = true;
    b->colors = s.Table();
    s.followers.push_back(b);
}

std::vector<RGBQUAD> DeliveredColors(const Bitmap &src, int bpp)
{
    if (src.bpp == bpp && !src.colors.empty())
        return src.colors;
    if (bpp == 1)
        return {quad(0, 0, 0), quad(255, 255, 255)};
    if (bpp == 4)
        return standard16();
    if (PaletteScreen()) {
        std::lock_guard<std::mutex> guard(g_lock);
        return systemPalette().Table();
    }
    return standard256();
}

} // namespace zvgdi

using namespace zvgdi;

ZVAPI HPALETTE WINAPI CreatePalette(const LOGPALETTE *plpal) noexcept
{
    return zvplat::Entry(__func__, (HPALETTE)NULL, [&]() -> HPALETTE {
        if (plpal == NULL || plpal->palVersion != 0x300 || plpal->palNumEntries == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        auto p = std::make_shared<Palette>();
        p->entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
        return (HPALETTE)NewObject(p);
    });
}

ZVAPI HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL) noexcept
{
    return zvplat::Entry(__func__, (HPALETTE)NULL, [&]() -> HPALETTE {
        auto dc = As<Dc>(hdc);
        if (dc == nullptr || As<Palette>(hPal) == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return NULL;
        }
        HGDIOBJ old = As<Palette>(dc->palette) ? dc->palette : defaultPalette();
        dc->palette = (HGDIOBJ)hPal;
        return (HPALETTE)old;
    });
}

ZVAPI UINT WINAPI RealizePalette(HDC hdc) noexcept
{
    return zvplat::Entry(__func__, (UINT)GDI_ERROR, [&]() -> UINT {
        auto dc = AsValid<Dc>(hdc);
        if (dc == nullptr)
            return (UINT)GDI_ERROR;
        if (!PaletteScreen())
            return 0;
        auto p = paletteOf(dc->palette);
        std::lock_guard<std::mutex> guard(g_lock);
        return systemPalette().Realize(p->entries);
    });
}

ZVAPI UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries,
                                    LPPALETTEENTRY lppe) noexcept
{
    return zvplat::Entry(__func__, 0u, [&]() -> UINT {
        auto p = AsValid<Palette>(hpal);
        if (p == nullptr)
            return 0;
        UINT n = (UINT)p->entries.size();
        if (lppe == NULL)
            return n;
        if (iStart >= n)
            return 0;
        UINT c = std::min(cEntries, n - iStart);
        std::memcpy(lppe, p->entries.data() + iStart, c * sizeof(PALETTEENTRY));
        return c;
    });
}
