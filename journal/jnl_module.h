// The journal module's handlers and record writers.
#pragma once

#include "devmode.h"
#include "jnlpdev.h"
#include "journal.h"
#include "settings.h"
#include "zvlasterr.h"
#include "win/engine.h"

// ---- Handlers (the module's table) ------------------------------------------
BOOL JnlEnablePDEV(PDEV *pPDev, DRIVERDEVMODE *pdm, ULONG *pGdiInfo, DEVINFO *pDevInfo);
void JnlDisablePDEV(PDEV *pPDev);
HSURF JnlEnableSurface(PDEV *pPDev);
void JnlDisableSurface(PDEV *pPDev);
BOOL JnlResetPDEV(PDEV *pOld, PDEV *pNew);
BOOL JnlStartDoc(SURFOBJ *pso, LPWSTR pwszDocName, DWORD dwJobId);
BOOL JnlEndDoc(SURFOBJ *pso, FLONG fl);
BOOL JnlStartPage(SURFOBJ *pso);
BOOL JnlSendPage(SURFOBJ *pso);
BOOL JnlStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                   POINTL *pptlBrushOrg, LINEATTRS *pla, MIX mix);
BOOL JnlFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg,
                 MIX mix, FLONG flOptions);
BOOL JnlStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                          BRUSHOBJ *pboStroke, LINEATTRS *pla, BRUSHOBJ *pboFill,
                          POINTL *pptlBrushOrg, MIX mixFill, FLONG flOptions);
BOOL JnlLineTo(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2, LONG y2,
               RECTL *prclBounds, MIX mix);
BOOL JnlRealizeBrush(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *psoPattern, SURFOBJ *psoMask,
                     XLATEOBJ *pxlo, ULONG iHatch);
BOOL JnlBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
               RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo, POINTL *pptlBrush,
               ROP4 rop4);
BOOL JnlStretchBlt(SURFOBJ *psoDst, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                   COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDst, RECTL *prclSrc,
                   POINTL *pptlMask, ULONG iMode);
BOOL JnlStretchBltROP(SURFOBJ *psoDst, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                      XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDst,
                      RECTL *prclSrc, POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo, ROP4 rop4);
BOOL JnlCopyBits(SURFOBJ *psoDst, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo, RECTL *prclDst,
                 POINTL *pptlSrc);
BOOL JnlTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg,
                MIX mix);

// ---- Writing ---------------------------------------------------------------
// The PDEV of a surface handed to a handler.
inline PDEV *JnlSurfacePDev(SURFOBJ *pso)
{
    return pso ? (PDEV *)pso->dhpdev : NULL;
}
// One write through the output module; FALSE when it failed.
BOOL JnlWrite(PDEV *pPDev, LPCVOID pv, DWORD cb);
BOOL JnlWriteZeros(PDEV *pPDev, DWORD cb);
// TRUE when a value needs the long (32-bit) form.
inline BOOL JnlNeedsLong(LONG l)
{
    return l > JNL_SHORT_MAX || l < -JNL_SHORT_MAX;
}
BOOL JnlRectNeedsLong(const RECTL *prcl);
// The rectangle with left <= right and top <= bottom.
RECTL JnlOrderedRect(RECTL rcl);
// Writes a rectangle (or count points) in the short or long form.
BOOL JnlWriteRect(PDEV *pPDev, const RECTL *prcl, BOOL bLong);
BOOL JnlWritePoints(PDEV *pPDev, const POINTL *pptl, DWORD c, BOOL bLong);

// ---- Colour and state records ---------------------------------------------------
DWORD BrushObj_TransColor(PDEV *pPDev, DWORD dwColor);
DWORD JnlDeviceColor(PDEV *pPDev, ULONG iSolidColor); // engine colour to the record's colour value
BOOL SendSetTextColor(PDEV *pPDev, DWORD dwColor);
BOOL SendSetRop2Mix(PDEV *pPDev, MIX mix);
BOOL SendSetPen(PDEV *pPDev, LINEATTRS *pla, XFORMOBJ *pxo, BRUSHOBJ *pbo);
BOOL SendSetBrush(PDEV *pPDev, BRUSHOBJ *pbo);
LONG TransCoordinate(XFORMOBJ *pxo, FLOATL eLength);
BOOL JnlStartPageState(PDEV *pPDev);
void JnlEndPageState(PDEV *pPDev);

// ---- Bit-block transfers -----------------------------------------------------------
// One JNL_BITBLT record with its brush, source image and mask as the ROP uses them.
BOOL SendBitBlt(PDEV *pPDev, SURFOBJ *psoSrc, SURFOBJ *psoMask, BRUSHOBJ *pbo, XLATEOBJ *pxlo,
                RECTL *prclSrc, POINTL *pptlMask, POINTL *pptlBrush, RECTL *prclDst, ROP4 rop4);

// ---- Clip and paths ---------------------------------------------------------------
void SendClip(PDEV *pPDev, CLIPOBJ *pco);
BOOL SendResetClip(PDEV *pPDev);
BOOL SendBeginPath(PDEV *pPDev, PATHOBJ *ppo, MIX mix, BOOL bClipPath);
BOOL SendOutput(PDEV *pPDev, PATHOBJ *ppo);
BOOL SendEndPath(PDEV *pPDev, FLONG flFillMode, BRUSHOBJ *pboStroke, XFORMOBJ *pxo, LINEATTRS *pla,
                 BRUSHOBJ *pboFill);
BOOL SendLine(PDEV *pPDev, BRUSHOBJ *pbo, POINTL ptlStart, POINTL ptlEnd, LINEATTRS *pla,
              XFORMOBJ *pxo, MIX mix);
// Opaque and extra rectangles: one rectangle (bSingle) or a list ending with
// an all-zero rectangle.
BOOL SendRects(PDEV *pPDev, BRUSHOBJ *pbo, const RECTL *prcl, BOOL bSingle, MIX mix);
DWORD GetExtraRects(const RECTL *prcl);
DWORD CheckPathCount(PATHOBJ *ppo, POINTFIX *pptfxFirst, POINTFIX *pptfxSecond);

// ---- Glyph bank -------------------------------------------------------------------
BOOL ConfigBlankBank(PVOID pvMemory, DWORD cbNode, DWORD cNodes, GLYPHQUEUE *pqFree);
BOOL JnlResetGlyphBank(JNLPDEV *pJnl);
void JnlFreeGlyphBank(JNLPDEV *pJnl);
void CreateQueue(GLYPHQUEUE *pq);
// Puts the node at the front of the queue (the insertion point is set to the
// front first).
void InsertEntry(GLYPHQUEUE *pq, GLYPHNODE *pNode);
// Unlinks the node from its queue.
void TakeEntry(GLYPHQUEUE *pq, GLYPHNODE *pNode);
// The cache number of a glyph sent earlier (moved to the front of its
// queue), or 0.
WORD SearchGlyph(PDEV *pPDev, HGLYPH hg, FONTOBJ *pfo);
// Enters a glyph, evicting the least recently used when the cache is full;
// its cache number, 0 when no node is left.
WORD CacheGlyph(PDEV *pPDev, HGLYPH hg, FONTOBJ *pfo);
void AdjustGlyphCacheInfo(PDEV *pPDev);

// ---- Text ------------------------------------------------------------------------
// One glyph bitmap (or its cache reference) with its top-left pixel at ptl.
BOOL SendDrawGlyphBmp(PDEV *pPDev, POINTL ptl, BRUSHOBJ *pboFore, FONTOBJ *pfo, HGLYPH hg);
// The text and glyph colour of a foreground brush.
DWORD JnlTextColor(PDEV *pPDev, BRUSHOBJ *pboFore);
LONG ZVGetOrientation(XFORMOBJ *pxo);
BOOL _CheckSubstStr(XFORMOBJ *pxo);
// The barcode renderer's hand-off point: TRUE when it took the run over.
BOOL JnlOfferBarcode(PDEV *pPDev, ULONG c, GLYPHPOS *pgp, FONTOBJ *pfo, BRUSHOBJ *pboFore,
                     BOOL *pbOk);
