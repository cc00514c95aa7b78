// Surfaces (engine bitmaps and device surfaces), palettes, and the binding of
// an engine device to the driver that draws on it.
#include <cstring>
#include <new>

#include "engine/eng_objects.h"
#include "zvplat/engine_objects.h"
#include "base/entry.h"

namespace zvplat::eng {

namespace {

// Keeps the engine's surfaces and palettes, and for each HDEV the driver entries and PDEV bound to
// it. A create call checks its arguments, builds the object under a unique_ptr and releases it
// into a table; the matching delete call takes it out and frees it. A handle is the object's own
// address. A device must be bound and its PDEV set before a surface is associated with it, since
// the association copies the PDEV at that moment; drawing code later reaches the driver through
// the surface's device.
struct DriverBinding
{
    std::vector<PFN> entries;
    DHPDEV dhpdev = nullptr;
};

// Held for every use of g_drivers, but not while a driver entry runs: a driver that called
// EngAssociateSurface from there would wait on its own lock.
std::mutex g_lockDrivers;
std::unordered_map<const void *, DriverBinding> g_drivers;

Table<Surface> g_surfaces;    // by HSURF
Table<Surface> g_surfaceObjs; // by SURFOBJ*
Table<Palette> g_palettes;
std::mutex g_lockUniq;
ULONG g_ulSurfaceUniq = 0;

// Takes ownership of s. Two keys lead to the same object, the handle and the SURFOBJ address, so
// both must go when it is deleted. The first surface gets iUniq 1.
HSURF Register(Surface *s)
{
    s->so.hsurf = reinterpret_cast<HSURF>(s);
    g_surfaces.Add(s->so.hsurf, s);
    g_surfaceObjs.Add(&s->so, s);
    std::lock_guard<std::mutex> guard(g_lockUniq);
    s->so.iUniq = ++g_ulSurfaceUniq;
    return s->so.hsurf;
}

} // namespace

Surface *SurfaceOf(const SURFOBJ *pso)
{
    return g_surfaceObjs.Find(pso);
}
Palette *PaletteOf(HPALETTE hpal)
{
    return g_palettes.Find(hpal);
}

// 0 means an unknown format, which the create calls refuse. The RLE formats give the depth of the
// decoded pixels.
ULONG FormatBits(ULONG iFormat)
{
    switch (iFormat) {
    case BMF_1BPP: return 1;
    case BMF_4BPP:
    case BMF_4RLE: return 4;
    case BMF_8BPP:
    case BMF_8RLE: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
    }
}

RECTL SurfaceRect(const SURFOBJ *pso)
{
    return RECTL{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
}

// NULL also when the surface's device has no binding or no such entry; the caller then needs a
// path of its own.
PFN DriverEntryFor(const SURFOBJ *pso, ULONG iFunc)
{
    return pso ? EngineDriverEntry(pso->hdev, iFunc) : nullptr;
}

} // namespace zvplat::eng

using namespace zvplat::eng;

namespace zvplat {

// Copies the entries, so later changes to the caller's array are not seen. Binding the same device
// again replaces them and keeps its PDEV.
void BindEngineDriver(HDEV hdev, const PFN *apfnEntries, ULONG cEntries)
{
    std::lock_guard<std::mutex> guard(g_lockDrivers);
    DriverBinding &b = g_drivers[hdev];
    b.entries.assign(apfnEntries, apfnEntries + cEntries);
}

// Creates an empty binding if hdev has none, so a call after UnbindEngineDriver would bring the
// device back into the map; the session clears the PDEV before it unbinds.
void SetEngineDriverPDev(HDEV hdev, DHPDEV dhpdev)
{
    std::lock_guard<std::mutex> guard(g_lockDrivers);
    g_drivers[hdev].dhpdev = dhpdev;
}

void UnbindEngineDriver(HDEV hdev)
{
    std::lock_guard<std::mutex> guard(g_lockDrivers);
    g_drivers.erase(hdev);
}

PFN EngineDriverEntry(HDEV hdev, ULONG iFunc)
{
    std::lock_guard<std::mutex> guard(g_lockDrivers);
    auto it = g_drivers.find(hdev);
    if (it == g_drivers.end() || iFunc >= it->second.entries.size())
        return nullptr;
    return it->second.entries[iFunc];
}

FLONG SurfaceHooks(const SURFOBJ *pso)
{
    Surface *s = SurfaceOf(pso);
    return s ? s->flHooks : 0;
}

} // namespace zvplat

// A bitmap of the engine's. lWidth is the row size in bytes (0: rows rounded
// up to 4 bytes); for the RLE formats it is the size of the encoded bits,
// which must be given.
ZVAPI HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl,
                                       PVOID pvBits) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HBITMAP {
        ULONG bpp = FormatBits(iFormat);
        if (bpp == 0 || sizl.cx <= 0 || sizl.cy <= 0 || lWidth < 0 || sizl.cx > 0x10000 ||
            sizl.cy > 0x10000) {
            EngSetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        if (fl &
            ~(FLONG)(BMF_TOPDOWN | BMF_NOZEROINIT | BMF_DONTCACHE | BMF_USERMEM | BMF_KMSPACE)) {
            EngSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return NULL;
        }
        auto s = std::make_unique<Surface>();
        SURFOBJ &so = s->so;
        so.iType = STYPE_BITMAP;
        so.iBitmapFormat = iFormat;
        so.sizlBitmap = sizl;
        so.fjBitmap = (USHORT)(fl & BMF_TOPDOWN);
        bool bRle = iFormat == BMF_4RLE || iFormat == BMF_8RLE;
        if (bRle) {
            // Encoded bits have no rows to address.
            if (pvBits == NULL || lWidth == 0) {
                EngSetLastError(ERROR_INVALID_PARAMETER);
                return NULL;
            }
            so.cjBits = (ULONG)lWidth;
            so.pvBits = pvBits;
            so.pvScan0 = pvBits;
            so.lDelta = 0;
        } else {
            // The least bytes a row can take: 10 pixels at 24 bits need 30. The default rounds up
            // to 32, and a given lWidth below 30 is refused. 64 bits are needed because 65536 by
            // 65536 at 32 bits is 2^34 bytes.
            uint64_t cbMin = ((uint64_t)bpp * (uint64_t)sizl.cx + 7) / 8;
            uint64_t cbRow =
                lWidth ? (uint64_t)lWidth : ((uint64_t)bpp * (uint64_t)sizl.cx + 31) / 32 * 4;
            uint64_t cb = cbRow * (uint64_t)sizl.cy;
            if (cbRow < cbMin || cb > 0x7FFFFFFF) {
                EngSetLastError(ERROR_INVALID_PARAMETER);
                return NULL;
            }
            // Bits from the caller are used in place and not freed with the surface, so they must
            // hold cb bytes and outlive it.
            BYTE *pb = (BYTE *)pvBits;
            if (pb == NULL) {
                s->owned.reset(new (std::nothrow) BYTE[cb]);
                if (!s->owned) {
                    EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
                    return NULL;
                }
                if (!(fl & BMF_NOZEROINIT))
                    memset(s->owned.get(), 0, cb);
                pb = s->owned.get();
            }
            so.cjBits = (ULONG)cb;
            so.pvBits = pb;
            if (fl & BMF_TOPDOWN) {
                so.pvScan0 = pb;
                so.lDelta = (LONG)cbRow;
            } else {
                // Bottom-up: the top scan is the last row in memory and the step is negative. With
                // 3 rows of 32 bytes pvScan0 is pb + 64 and lDelta is -32.
                so.pvScan0 = pb + cbRow * (uint64_t)(sizl.cy - 1);
                so.lDelta = -(LONG)cbRow;
            }
        }
        Surface *p = s.release();
        return Register(p);
    });
}

// A surface the driver draws on itself; the engine keeps no bits for it.
ZVAPI HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HSURF {
        // FormatBits knows the RLE formats, so they are refused by name: a device surface takes
        // only plain pixel formats.
        if (sizl.cx <= 0 || sizl.cy <= 0 || FormatBits(iFormatCompat) == 0 ||
            iFormatCompat == BMF_4RLE || iFormatCompat == BMF_8RLE) {
            EngSetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        auto s = std::make_unique<Surface>();
        s->so.dhsurf = dhsurf;
        s->so.iType = STYPE_DEVICE;
        s->so.sizlBitmap = sizl;
        s->so.iBitmapFormat = iFormatCompat;
        s->iFormatCompat = iFormatCompat;
        return Register(s.release());
    });
}

// Ties a surface to a device: it takes the device's PDEV, and for a device
// surface the hooks say which drawing entries the driver handles itself.
ZVAPI BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) noexcept
{
    Surface *s = g_surfaces.Find(hsurf);
    if (s == nullptr || hdev == NULL) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (flHooks & ~(FLONG)HOOK_FLAGS) {
        EngSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    DHPDEV dhpdev = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lockDrivers);
        auto it = g_drivers.find(hdev);
        if (it == g_drivers.end()) {
            EngSetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        dhpdev = it->second.dhpdev;
    }
    // Set only after the checks have passed, so a refused call leaves the surface as it was. A
    // later SetEngineDriverPDev does not reach this copy.
    s->so.hdev = hdev;
    s->so.dhpdev = dhpdev;
    s->flHooks = flHooks;
    return TRUE;
}

// The SURFOBJ stays valid until the surface is deleted; locking takes no count.
ZVAPI SURFOBJ *APIENTRY EngLockSurface(HSURF hsurf) noexcept
{
    Surface *s = g_surfaces.Find(hsurf);
    if (s == nullptr) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    return &s->so;
}

// Nothing to undo, as locking takes no count; the surface still has to be deleted.
ZVAPI void APIENTRY EngUnlockSurface(SURFOBJ * /*pso*/) noexcept {}

ZVAPI BOOL APIENTRY EngDeleteSurface(HSURF hsurf) noexcept
{
    Surface *s = g_surfaces.Remove(hsurf);
    if (s == nullptr) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Register made two keys, so both are removed. This one is an address inside the object and
    // has to go before the delete.
    g_surfaceObjs.Remove(&s->so);
    delete s;
    return TRUE;
}

// PAL_INDEXED takes cColors entries (0x00BBGGRR); PAL_BITFIELDS the three
// masks; PAL_RGB and PAL_BGR nothing more.
ZVAPI HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG *pulColors, FLONG flRed,
                                         FLONG flGreen, FLONG flBlue) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HPALETTE {
        auto p = std::make_unique<Palette>();
        p->iMode = iMode;
        switch (iMode) {
        case PAL_INDEXED:
            if (cColors == 0 || cColors > 65536 || pulColors == NULL) {
                EngSetLastError(ERROR_INVALID_PARAMETER);
                return NULL;
            }
            // The colours are copied, so the caller's array need not outlive the call.
            p->colors.assign(pulColors, pulColors + cColors);
            break;
        case PAL_BITFIELDS:
            if (flRed == 0 || flGreen == 0 || flBlue == 0) {
                EngSetLastError(ERROR_INVALID_PARAMETER);
                return NULL;
            }
            p->masks[0] = flRed;
            p->masks[1] = flGreen;
            p->masks[2] = flBlue;
            break;
        case PAL_RGB:
        case PAL_BGR: break;
        default: EngSetLastError(ERROR_CALL_NOT_IMPLEMENTED); return NULL;
        }
        Palette *raw = p.release();
        g_palettes.Add(raw, raw);
        return reinterpret_cast<HPALETTE>(raw);
    });
}

ZVAPI BOOL APIENTRY EngDeletePalette(HPALETTE hpal) noexcept
{
    Palette *p = g_palettes.Remove(hpal);
    if (p == nullptr) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    delete p;
    return TRUE;
}
