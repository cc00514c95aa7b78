// A fake driver for the engine tests: a device surface whose pixels live in
// a bitmap the fake DrvCopyBits reads and writes, and entries that record
// their calls. Header only, since the test program is built from *_test.cpp.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "win/engine.h"
#include "zvplat/engine.h"
#include "zvplat/engine_objects.h"

struct FakeDevice
{
    explicit FakeDevice(FLONG flHooks, LONG cx = 64, LONG cy = 64);
    ~FakeDevice();

    SURFOBJ *pso = nullptr;        // the device surface
    SURFOBJ *psoBacking = nullptr; // what the device "printed", 32 bpp
    HDEV hdev = nullptr;
    HSURF hsurf = nullptr;
    HSURF hsurfBacking = nullptr;

    // Each call as "Name args"; the entries below read these switches.
    static inline std::vector<std::string> calls;
    static inline BOOL bFillPathResult = TRUE;
    static inline BOOL bRealizeResult = TRUE;
    static inline bool bReadBackWhite = false; // answer read-backs with white, as a journal does
    static inline bool bPaintBlits = true;     // DrvBitBlt paints into the backing bitmap
    // The rectangles of the last complex clip DrvBitBlt was given, enumerated.
    static inline std::vector<RECTL> blitClipRects;
    // The last pattern DrvRealizeBrush was given: its format, and pixel
    // (1, 0) of the top row through the brush's translation.
    static inline ULONG patternFormat = 0;
    static inline ULONG patternPixel1 = 0;
};

namespace fake {

inline FakeDevice *g_pDevice = nullptr;

inline std::string Rect(const RECTL *p)
{
    char b[64];
    snprintf(b, sizeof(b), "%d,%d,%d,%d", p->left, p->top, p->right, p->bottom);
    return b;
}

inline BOOL FakeCopyBits(SURFOBJ *psoDst, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                         RECTL *prclDst, POINTL *pptlSrc)
{
    bool bToDevice = psoDst->iType == STYPE_DEVICE;
    FakeDevice::calls.push_back(
        std::string(bToDevice ? "CopyBits to-device " : "CopyBits from-device ") + Rect(prclDst));
    if (bToDevice)
        return EngCopyBits(g_pDevice->psoBacking, psoSrc, pco, pxlo, prclDst, pptlSrc);
    if (FakeDevice::bReadBackWhite)
        return EngEraseSurface(psoDst, prclDst, 0xFFFFFF);
    return EngCopyBits(psoDst, g_pDevice->psoBacking, pco, pxlo, prclDst, pptlSrc);
}

inline BOOL FakeBitBlt(SURFOBJ *, SURFOBJ *, SURFOBJ *, CLIPOBJ *pco, XLATEOBJ *, RECTL *prclTrg,
                       POINTL *, POINTL *, BRUSHOBJ *pbo, POINTL *, ROP4 rop4)
{
    char b[32];
    snprintf(b, sizeof(b), "BitBlt %04X ", (unsigned)rop4);
    FakeDevice::calls.push_back(b + Rect(prclTrg) +
                                (pco && pco->iDComplexity == DC_COMPLEX ? " complex"
                                 : pco && pco->iDComplexity == DC_RECT  ? " clipped"
                                                                        : ""));
    if (pco && pco->iDComplexity == DC_COMPLEX) {
        FakeDevice::blitClipRects.clear();
        ULONG buf[1 + 4 * 8];
        CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
        BOOL bMore;
        do {
            bMore = CLIPOBJ_bEnum(pco, sizeof(buf), buf);
            auto *per = reinterpret_cast<ENUMRECTS *>(buf);
            FakeDevice::blitClipRects.insert(FakeDevice::blitClipRects.end(), per->arcl,
                                             per->arcl + per->c);
        } while (bMore);
    }
    // Paint the rectangle into the backing bitmap so the result can be seen.
    if (!FakeDevice::bPaintBlits)
        return TRUE;
    return EngBitBlt(g_pDevice->psoBacking, NULL, NULL, pco, NULL, prclTrg, NULL, NULL, pbo, NULL,
                     rop4);
}

inline BOOL FakeFillPath(SURFOBJ *, PATHOBJ *, CLIPOBJ *, BRUSHOBJ *, POINTL *, MIX,
                         FLONG flOptions)
{
    FakeDevice::calls.push_back("FillPath " + std::to_string(flOptions));
    return FakeDevice::bFillPathResult;
}

inline BOOL FakeStrokeAndFillPath(SURFOBJ *, PATHOBJ *, CLIPOBJ *, XFORMOBJ *, BRUSHOBJ *,
                                  LINEATTRS *, BRUSHOBJ *, POINTL *, MIX, FLONG)
{
    FakeDevice::calls.push_back("StrokeAndFillPath");
    return FakeDevice::bFillPathResult;
}

inline BOOL FakeStrokePath(SURFOBJ *, PATHOBJ *, CLIPOBJ *, XFORMOBJ *, BRUSHOBJ *, POINTL *,
                           LINEATTRS *, MIX)
{
    FakeDevice::calls.push_back("StrokePath");
    return TRUE;
}

inline BOOL FakeRealizeBrush(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *psoPattern, SURFOBJ *,
                             XLATEOBJ *pxlo, ULONG iHatch)
{
    char b[96];
    snprintf(b, sizeof(b), "RealizeBrush %lu pattern=%s xlate=%lu", (unsigned long)iHatch,
             psoPattern ? "yes" : "no", pxlo ? (unsigned long)pxlo->cEntries : 0ul);
    FakeDevice::calls.push_back(b);
    (void)psoTarget;
    if (psoPattern != NULL) {
        FakeDevice::patternFormat = psoPattern->iBitmapFormat;
        const BYTE *row = (const BYTE *)psoPattern->pvScan0;
        ULONG raw = 0;
        switch (psoPattern->iBitmapFormat) {
        case BMF_1BPP: raw = (row[0] >> 6) & 1; break;
        case BMF_4BPP: raw = row[0] & 0x0F; break;
        case BMF_8BPP: raw = row[1]; break;
        case BMF_16BPP: raw = (ULONG)(row[2] | (row[3] << 8)); break;
        case BMF_24BPP: raw = (ULONG)(row[3] | (row[4] << 8) | (row[5] << 16)); break;
        case BMF_32BPP: raw = (ULONG)(row[4] | (row[5] << 8) | (row[6] << 16)); break;
        }
        FakeDevice::patternPixel1 = pxlo ? XLATEOBJ_iXlate(pxlo, raw) : raw;
    }
    if (!FakeDevice::bRealizeResult)
        return FALSE;
    ULONG *pul = (ULONG *)BRUSHOBJ_pvAllocRbrush(pbo, 8);
    if (pul == NULL)
        return FALSE;
    pul[0] = iHatch;
    pul[1] = pxlo ? XLATEOBJ_iXlate(pxlo, 1) : 0;
    return TRUE;
}

} // namespace fake

// A 32-bpp top-down bitmap filled with one value.
inline HSURF MakeBitmap32(LONG cx, LONG cy, ULONG fill, SURFOBJ **ppso)
{
    HSURF h = EngCreateBitmap(SIZEL{cx, cy}, 0, BMF_32BPP, BMF_TOPDOWN, NULL);
    SURFOBJ *pso = EngLockSurface(h);
    RECTL all = {0, 0, cx, cy};
    EngEraseSurface(pso, &all, fill);
    *ppso = pso;
    return h;
}

inline ULONG Pixel32(SURFOBJ *pso, LONG x, LONG y)
{
    return ((ULONG *)((BYTE *)pso->pvScan0 + (ptrdiff_t)y * pso->lDelta))[x] & 0xFFFFFF;
}

inline FakeDevice::FakeDevice(FLONG flHooks, LONG cx, LONG cy)
{
    calls.clear();
    bFillPathResult = TRUE;
    bRealizeResult = TRUE;
    bReadBackWhite = false;
    bPaintBlits = true;
    fake::g_pDevice = this;
    hdev = zvplat::CreateEngineDevice(zvplat::EngineDeviceSetup{});
    PFN entries[INDEX_LAST] = {};
    entries[INDEX_DrvCopyBits] = (PFN)fake::FakeCopyBits;
    entries[INDEX_DrvBitBlt] = (PFN)fake::FakeBitBlt;
    entries[INDEX_DrvFillPath] = (PFN)fake::FakeFillPath;
    entries[INDEX_DrvStrokeAndFillPath] = (PFN)fake::FakeStrokeAndFillPath;
    entries[INDEX_DrvStrokePath] = (PFN)fake::FakeStrokePath;
    entries[INDEX_DrvRealizeBrush] = (PFN)fake::FakeRealizeBrush;
    zvplat::BindEngineDriver(hdev, entries, INDEX_LAST);
    zvplat::SetEngineDriverPDev(hdev, reinterpret_cast<DHPDEV>(this));
    // What the device printed; a very large device keeps only its top left.
    hsurfBacking =
        MakeBitmap32(std::min<LONG>(cx, 2048), std::min<LONG>(cy, 2048), 0xFFFFFF, &psoBacking);
    hsurf = EngCreateDeviceSurface(NULL, SIZEL{cx, cy}, BMF_32BPP);
    EngAssociateSurface(hsurf, hdev, flHooks);
    pso = EngLockSurface(hsurf);
}

inline FakeDevice::~FakeDevice()
{
    EngDeleteSurface(hsurf);
    EngDeleteSurface(hsurfBacking);
    zvplat::UnbindEngineDriver(hdev);
    zvplat::DeleteEngineDevice(hdev);
    fake::g_pDevice = nullptr;
}
