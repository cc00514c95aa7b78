// The graphics DLL's engine entry points.
#pragma once

#include "win/engine.h"

// Declares the functions through which the graphics engine drives the printer, from loading to the
// end of a document. DrvEnableDriver hands the engine its table of entry points; a PDEV is then
// enabled and completed before its surface is enabled. Document, page and drawing calls work on
// that surface, and teardown runs in reverse, surface before PDEV. Signatures must match the
// engine's, since it calls through untyped pointers.
ZVEXPORT BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA *pded);
// A NULL result means failure. The cjCaps and cjDevInfo sizes limit how much may be written to the
// two records, whatever size this build gives them.
ZVEXPORT DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW *pdm, LPWSTR pwszLogAddress, ULONG cPat,
                                       HSURF *phsurfPatterns, ULONG cjCaps, ULONG *pdevcaps,
                                       ULONG cjDevInfo, DEVINFO *pdi, HDEV hdev,
                                       LPWSTR pwszDeviceName, HANDLE hDriver);
// The engine's own handle for the device becomes usable here; the hdev given to DrvEnablePDEV
// belongs to a device still being set up.
ZVEXPORT void APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev);
ZVEXPORT void APIENTRY DrvDisablePDEV(DHPDEV dhpdev);
ZVEXPORT HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev);
ZVEXPORT void APIENTRY DrvDisableSurface(DHPDEV dhpdev);
// Called when the document's settings change between pages: state that must outlive the change has
// to move from the old PDEV to the new one.
ZVEXPORT BOOL APIENTRY DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
ZVEXPORT BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *psoPattern,
                                       SURFOBJ *psoMask, XLATEOBJ *pxlo, ULONG iHatch);
ZVEXPORT ULONG APIENTRY DrvDitherColor(DHPDEV dhpdev, ULONG iMode, ULONG rgb, ULONG *pul);
ZVEXPORT BOOL APIENTRY DrvStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                     BRUSHOBJ *pbo, POINTL *pptlBrushOrg, LINEATTRS *plineattrs,
                                     MIX mix);
// FALSE tells the engine that the path is not handled here, so it may break the work into simpler
// calls; DDI_ERROR reports a real failure.
ZVEXPORT BOOL APIENTRY DrvFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo,
                                   POINTL *pptlBrushOrg, MIX mix, FLONG flOptions);
ZVEXPORT BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                            BRUSHOBJ *pboStroke, LINEATTRS *plineattrs,
                                            BRUSHOBJ *pboFill, POINTL *pptlBrushOrg, MIX mixFill,
                                            FLONG flOptions);
ZVEXPORT BOOL APIENTRY DrvLineTo(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1,
                                 LONG x2, LONG y2, RECTL *prclBounds, MIX mix);
ZVEXPORT BOOL APIENTRY DrvBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                 XLATEOBJ *pxlo, RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask,
                                 BRUSHOBJ *pbo, POINTL *pptlBrush, ROP4 rop4);
ZVEXPORT BOOL APIENTRY DrvCopyBits(SURFOBJ *psoDst, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                   RECTL *prclDst, POINTL *pptlSrc);
ZVEXPORT BOOL APIENTRY DrvStretchBlt(SURFOBJ *psoDst, SURFOBJ *psoSrc, SURFOBJ *psoMask,
                                     CLIPOBJ *pco, XLATEOBJ *pxlo, COLORADJUSTMENT *pca,
                                     POINTL *pptlHTOrg, RECTL *prclDst, RECTL *prclSrc,
                                     POINTL *pptlMask, ULONG iMode);
ZVEXPORT BOOL APIENTRY DrvTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco,
                                  RECTL *prclExtra, RECTL *prclOpaque, BRUSHOBJ *pboFore,
                                  BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix);
ZVEXPORT ULONG APIENTRY DrvEscape(SURFOBJ *pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut,
                                  PVOID pvOut);
ZVEXPORT BOOL APIENTRY DrvSendPage(SURFOBJ *pso);
ZVEXPORT BOOL APIENTRY DrvStartPage(SURFOBJ *pso);
// The ED_ABORTDOC bit in fl marks a cancelled document, so reaching this call does not prove that
// every page was sent.
ZVEXPORT BOOL APIENTRY DrvEndDoc(SURFOBJ *pso, FLONG fl);
ZVEXPORT BOOL APIENTRY DrvStartDoc(SURFOBJ *pso, LPWSTR pwszDocName, DWORD dwJobId);
ZVEXPORT ULONG APIENTRY DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ *pfo);
ZVEXPORT BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ *pfo, ULONG iMode, HGLYPH *phg,
                                             PVOID pvWidths, ULONG cGlyphs);
// Banding starts by writing the first band's origin to pptl. DrvNextBand then finishes the current
// band and writes the next origin, or -1, -1 when the page has no more.
ZVEXPORT BOOL APIENTRY DrvStartBanding(SURFOBJ *pso, POINTL *pptl);
ZVEXPORT BOOL APIENTRY DrvNextBand(SURFOBJ *pso, POINTL *pptl);

#ifndef ZV_KERNEL_MODE
// The user-mode build's own entries.
ZVEXPORT BOOL APIENTRY DrvStretchBltROP(SURFOBJ *psoDst, SURFOBJ *psoSrc, SURFOBJ *psoMask,
                                        CLIPOBJ *pco, XLATEOBJ *pxlo, COLORADJUSTMENT *pca,
                                        POINTL *pptlHTOrg, RECTL *prclDst, RECTL *prclSrc,
                                        POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo, ROP4 rop4);
// The dwMode value with which the engine asks DrvQueryDriverInfo whether the driver runs in user
// mode; the answer goes into pBuffer as a DWORD.
#define DRVQUERY_USERMODE 1
#ifndef DLL_PROCESS_ATTACH
// Supplied only where the platform headers have not defined it, with the value Windows uses.
#define DLL_PROCESS_ATTACH 1
#endif
ZVEXPORT BOOL APIENTRY DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf,
                                          PDWORD pcbNeeded);
ZVEXPORT void APIENTRY DrvDisableDriver(void);
ZVEXPORT BOOL APIENTRY DllEntryPoint(HINSTANCE hInstance, DWORD dwReason, PVOID pvReserved);
#endif
