// The engine stand-in's own side of its objects: making the brushes, clips,
// translations and transforms an application's drawing produces, binding a
// device to its driver, and the engine's dispatch of a drawing call to the
// driver's hooked entry or to its own fallback. Not a Windows interface.
#pragma once

#include <vector>

#include "win/engine.h"

namespace zvplat {

// The driver behind an engine device: its entries (indexed by INDEX_Drv...)
// and its PDEV once DrvEnablePDEV returned. EngAssociateSurface takes the
// PDEV from here; the engine calls DrvRealizeBrush and DrvCopyBits through it.
void BindEngineDriver(HDEV hdev, const PFN *apfnEntries, ULONG cEntries);
void SetEngineDriverPDev(HDEV hdev, DHPDEV dhpdev);
void UnbindEngineDriver(HDEV hdev);
PFN EngineDriverEntry(HDEV hdev, ULONG iFunc);

// The hooks a device surface was associated with (0 for bitmaps or unknown).
FLONG SurfaceHooks(const SURFOBJ *pso);

// Brushes. psoTarget is the surface the brush is realised for (it names the
// driver); colours are in the target's colour form. The pattern bits are
// copied. Free with DeleteEngineBrush, which frees the realisation.
BRUSHOBJ *CreateSolidBrushObj(ULONG iSolidColor, SURFOBJ *psoTarget);
BRUSHOBJ *CreateHatchBrushObj(ULONG iHatch, ULONG clrFore, ULONG clrBack, SURFOBJ *psoTarget);
// An 8x8 two-colour pattern: one byte per row, bit 7 the left pixel, a set
// bit takes the foreground colour.
BRUSHOBJ *CreatePatternBrushObj(const BYTE abRows[8], ULONG clrFore, ULONG clrBack,
                                SURFOBJ *psoTarget);
// A pattern of any size and depth: cx x cy colours (0x00RRGGBB, row by row
// from the top) held as a top-down bitmap of the format (BMF_1BPP to
// BMF_32BPP) with the translation the engine gives such a bitmap. NULL (last
// error 87) when a 1-, 4- or 8-bit bitmap cannot hold that many colours.
BRUSHOBJ *CreateImageBrushObj(LONG cx, LONG cy, const std::vector<ULONG> &pixels, ULONG iFormat,
                              SURFOBJ *psoTarget);
void DeleteEngineBrush(BRUSHOBJ *pbo);
// How many times the engine asked the driver to realise this brush.
ULONG BrushRealizeCalls(BRUSHOBJ *pbo);

// Clips. The bounds given to the trivial clip are the area drawing may reach.
CLIPOBJ *CreateTrivialClipObj(const RECTL &rclBounds);
// The union of the rectangles (empty ones dropped): DC_RECT for one
// rectangle, DC_COMPLEX for more. NULL for none left.
CLIPOBJ *CreateRegionClipObj(const std::vector<RECTL> &rects);
// The same region with a path as its outline (what CLIPOBJ_ppoGetPath gives),
// for a region the engine made from that path under the fill mode.
CLIPOBJ *CreateRegionClipObj(const std::vector<RECTL> &rects, PATHOBJ *ppoOutline,
                             FLONG flFillMode);
// The inside of a path under a fill mode, limited to rclLimit.
CLIPOBJ *CreatePathClipObj(PATHOBJ *ppo, FLONG flFillMode, const RECTL &rclLimit);
void DeleteEngineClip(CLIPOBJ *pco);

// Translations: trivial, or a table of source index -> destination colour.
XLATEOBJ *CreateTrivialXlateObj();
XLATEOBJ *CreateTableXlateObj(const std::vector<ULONG> &table, USHORT iSrcType, USHORT iDstType);
// From one palette to another (EngCreatePalette handles), as the engine does
// for a blit between surfaces of the two palettes.
XLATEOBJ *CreatePaletteXlateObj(HPALETTE hpalSrc, HPALETTE hpalDst);
void DeleteEngineXlate(XLATEOBJ *pxlo);

XFORMOBJ *CreateXformObj(const FLOATOBJ_XFORM &m);
// The transform the engine reports for a font object (nullptr: none).
void SetFontObjXform(FONTOBJ *pfo, XFORMOBJ *pxo);
void DeleteEngineXform(XFORMOBJ *pxo);

// The engine's dispatch of one drawing call on a surface: the driver's entry
// when the device surface hooks it, the engine's fallback otherwise. A fill
// or stroke-and-fill the driver refuses (FALSE) is drawn by other calls: the
// fill as one DrvBitBlt with the brush over the fill's region, the region as
// a complex clip (a rectangle clip when it is one rectangle), and the outline
// as a stroke.
BOOL EngineBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                  RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo,
                  POINTL *pptlBrush, ROP4 rop4);
BOOL EngineStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                      POINTL *pptlBrushOrg, LINEATTRS *pla, MIX mix);
BOOL EngineFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg,
                    MIX mix, FLONG flOptions);
BOOL EngineStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                             BRUSHOBJ *pboStroke, LINEATTRS *pla, BRUSHOBJ *pboFill,
                             POINTL *pptlBrushOrg, MIX mixFill, FLONG flOptions);
BOOL EngineLineTo(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                  RECTL *prclBounds, MIX mix);

} // namespace zvplat
