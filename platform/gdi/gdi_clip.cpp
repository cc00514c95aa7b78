// Clipping to a rectangle: IntersectClipRect narrows a DC's clip, and
// SelectClipRgn with no region gives the DC back the clip it had before the
// first narrowing (the whole canvas for a memory DC, the window's own area
// for a DC of a window being painted). There are no region objects, so a
// region handle is refused. Every drawing call already honours Dc::clip.
#include <algorithm>
#include <map>
#include <mutex>

#include "gdi/gdi_objects.h"
#include "base/entry.h"

namespace zvgdi {

namespace {

// The clip a DC had before it was first narrowed, kept beside the DC so that
// the DC's own layout stays as it is. An entry whose DC is gone is stale.
struct BaseClip
{
    std::weak_ptr<Dc> dc;
    RECT clip;
};
std::mutex s_mutex;
std::map<const Dc *, BaseClip> s_base;

bool NoClip(const RECT &r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// A clip that nothing passes: a rectangle outside every canvas, which
// ClipOf cuts down to nothing (an empty rectangle would mean "no clip").
constexpr RECT kNothing{-2, -2, -1, -1};

void ForgetStale()
{
    for (auto it = s_base.begin(); it != s_base.end();)
        it = it->second.dc.expired() ? s_base.erase(it) : std::next(it);
}

} // namespace

} // namespace zvgdi

using namespace zvgdi;

ZVAPI int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        auto dc = AsValid<Dc>(hdc);
        if (dc == nullptr)
            return 0;
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            ForgetStale();
            auto it = s_base.find(dc.get());
            if (it == s_base.end() || it->second.dc.lock() != dc)
                s_base[dc.get()] = BaseClip{dc, dc->clip};
        }
        RECT r{left + dc->origin.x, top + dc->origin.y, right + dc->origin.x,
               bottom + dc->origin.y};
        if (!NoClip(dc->clip)) {
            r.left = std::max(r.left, dc->clip.left);
            r.top = std::max(r.top, dc->clip.top);
            r.right = std::min(r.right, dc->clip.right);
            r.bottom = std::min(r.bottom, dc->clip.bottom);
        }
        if (NoClip(r)) {
            dc->clip = kNothing;
            return NULLREGION;
        }
        dc->clip = r;
        return SIMPLEREGION;
    });
}

ZVAPI int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) noexcept
{
    return zvplat::Entry(__func__, 0, [&]() -> int {
        auto dc = As<Dc>(hdc);
        if (dc == nullptr || hrgn != NULL) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        std::lock_guard<std::mutex> lock(s_mutex);
        auto it = s_base.find(dc.get());
        if (it != s_base.end()) {
            if (it->second.dc.lock() == dc)
                dc->clip = it->second.clip;
            s_base.erase(it);
        }
        return SIMPLEREGION;
    });
}
