// Font objects of the engine: the transform of a realised font, as the
// engine hands it to a driver through its font service.
#include <mutex>
#include <unordered_map>

#include "win/engine_fonts.h"
#include "zvplat/engine_objects.h"
#include "base/entry.h"

namespace {

std::mutex g_lock;
std::unordered_map<FONTOBJ *, XFORMOBJ *> g_fontXforms;

} // namespace

namespace zvplat {

void SetFontObjXform(FONTOBJ *pfo, XFORMOBJ *pxo)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (pxo == nullptr)
        g_fontXforms.erase(pfo);
    else
        g_fontXforms[pfo] = pxo;
}

} // namespace zvplat

ZVAPI XFORMOBJ *APIENTRY FONTOBJ_pxoGetXform(FONTOBJ *pfo) noexcept
{
    return zvplat::QuietEntry(__func__, nullptr, [&]() -> XFORMOBJ * {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = g_fontXforms.find(pfo);
        return it == g_fontXforms.end() ? nullptr : it->second;
    });
}
