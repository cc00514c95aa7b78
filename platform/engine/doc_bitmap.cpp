// The document player into the engine's own bitmaps: each page is a fresh
// white 24-bit bitmap without hooks, so every drawing call takes the engine's
// own drawing; the page bracket copies the bitmap out as colours.
#include <cstring>

#include "zvplat/docbitmap.h"

namespace zvplat {

namespace {

class BitmapTarget : public DocTarget
{
  public:
    BitmapTarget(LONG cx, LONG cy, std::vector<DocBitmapPage> *pPages)
        : m_cx(cx), m_cy(cy), m_pPages(pPages)
    {}
    ~BitmapTarget() override { Release(); }

    // The bitmap exists from the start, so that objects made before the
    // first page (brushes for the surface's format) have a surface to go by.
    bool Make()
    {
        Release();
        SIZEL sizl = {m_cx, m_cy};
        m_hbm = EngCreateBitmap(sizl, 0, BMF_24BPP, BMF_TOPDOWN, NULL);
        m_pso = m_hbm ? EngLockSurface((HSURF)m_hbm) : nullptr;
        if (m_pso == nullptr)
            return false;
        for (LONG y = 0; y < m_cy; y++)
            memset((BYTE *)m_pso->pvScan0 + y * m_pso->lDelta, 0xFF, size_t(m_cx) * 3);
        return true;
    }
    SURFOBJ *Surface() override { return m_pso ? m_pso : &m_empty; }
    bool StartDoc(const std::u16string &, DWORD) override { return m_pso != nullptr; }
    bool StartPage() override
    {
        if (m_pso == nullptr)
            return false;
        for (LONG y = 0; y < m_cy; y++)
            memset((BYTE *)m_pso->pvScan0 + y * m_pso->lDelta, 0xFF, size_t(m_cx) * 3);
        return true;
    }
    bool SendPage() override
    {
        if (m_pso == nullptr)
            return false;
        DocBitmapPage page;
        page.cx = m_cx;
        page.cy = m_cy;
        page.pixels.resize(size_t(m_cx) * size_t(m_cy));
        for (LONG y = 0; y < m_cy; y++) {
            const BYTE *row = (const BYTE *)m_pso->pvScan0 + y * m_pso->lDelta;
            for (LONG x = 0; x < m_cx; x++) {
                const BYTE *p = row + 3 * x; // blue, green, red
                page.pixels[size_t(y) * size_t(m_cx) + size_t(x)] =
                    ((ULONG)p[2] << 16) | ((ULONG)p[1] << 8) | p[0];
            }
        }
        m_pPages->push_back(std::move(page));
        return true;
    }
    bool EndDoc() override { return true; }

  private:
    void Release()
    {
        if (m_pso)
            EngUnlockSurface(m_pso);
        if (m_hbm)
            EngDeleteSurface((HSURF)m_hbm);
        m_pso = nullptr;
        m_hbm = NULL;
    }

    LONG m_cx, m_cy;
    std::vector<DocBitmapPage> *m_pPages;
    HBITMAP m_hbm = NULL;
    SURFOBJ *m_pso = nullptr;
    SURFOBJ m_empty = {};
};

} // namespace

bool RenderDocumentPages(const std::vector<DocCommand> &commands, LONG cx, LONG cy,
                         std::vector<DocBitmapPage> *pPages, std::string *pError)
{
    pPages->clear();
    try {
        BitmapTarget target(cx, cy, pPages);
        if (!target.Make()) {
            if (pError)
                *pError = "no bitmap of " + std::to_string(cx) + " x " + std::to_string(cy);
            return false;
        }
        return PlayDocumentTo(target, commands, 1, pError);
    } catch (...) {
        if (pError)
            *pError = "out of memory";
        return false;
    }
}

} // namespace zvplat
