// Brush realisation: the realised brush is the JNL_SETBRUSH record itself,
// kept in the engine's memory for the brush object.
#include <cstring>

#include "bitmap_part.h"
#include "jnl_module.h"

namespace {

// The engine owns this memory and ties it to the brush object, so callers never free it, even when
// they fail later. Zeroing gives any bytes a maker does not set a fixed value.
PBYTE AllocRecord(BRUSHOBJ *pbo, DWORD cb)
{
    PBYTE pb = (PBYTE)BRUSHOBJ_pvAllocRbrush(pbo, cb);
    if (pb != NULL)
        memset(pb, 0, cb);
    return pb;
}

// Expects a colour already in the device's form; the callers translate it with JnlDeviceColor or
// through IsOnlyOneColorBrush.
BOOL MakeSolid(PDEV *pPDev, BRUSHOBJ *pbo, DWORD dwColorValue)
{
    PBYTE pb = AllocRecord(pbo, sizeof(JNLSETBRUSH));
    if (pb == NULL)
        return FALSE;
    const JNLSETBRUSH brush = {JNL_SETBRUSH, 0, JNL_BRUSH_SOLID, 0, dwColorValue, 0};
    memcpy(pb, &brush, sizeof brush);
    (void)pPDev;
    return TRUE;
}

// A hatch: the colours of pattern indexes 1 and 0 from the translation.
BOOL MakeHatch(PDEV *pPDev, BRUSHOBJ *pbo, XLATEOBJ *pxlo, ULONG iHatch)
{
    PBYTE pb = AllocRecord(pbo, sizeof(JNLSETBRUSH));
    if (pb == NULL)
        return FALSE;
    // These defaults go into the record without passing through BrushObj_TransColor.
    DWORD adw[2] = {0, 0xFFFFFF}; // index 1 and index 0 when the translation has no table
    if (pxlo != NULL && pxlo->pulXlate != NULL && pxlo->cEntries >= 2) {
        for (int i = 0; i < 2; i++) {
            // The index runs backwards, so entry 1 lands in the record's first colour and entry 0
            // in its second.
            DWORD dw = pxlo->pulXlate[1 - i];
            // BrushObj_TransColor is given red in the low byte. Palettes of other types are taken
            // as having blue there, so the outer bytes change places: 0xFF8000 becomes 0x0080FF.
            if (pxlo->iSrcType != PAL_RGB)
                dw = ((dw & 0xFF) << 16) | (dw & 0xFF00) | ((dw >> 16) & 0xFF);
            adw[i] = BrushObj_TransColor(pPDev, dw);
        }
    }
    const JNLSETBRUSH brush = {JNL_SETBRUSH, 0, JNL_BRUSH_HATCH, (BYTE)iHatch, adw[0], adw[1]};
    memcpy(pb, &brush, sizeof brush);
    return TRUE;
}

// Header and bitmap part lie in one block, so the part is measured before anything is allocated.
// The pixels are written into the record itself, and the caller may delete the pattern surface
// afterwards.
BOOL MakePattern(PDEV *pPDev, BRUSHOBJ *pbo, SURFOBJ *psoPattern, XLATEOBJ *pxlo)
{
    DWORD cbPart = BitmapObj_GetFullSize(psoPattern, pxlo);
    if (cbPart == 0)
        return FALSE;
    PBYTE pb = AllocRecord(pbo, sizeof(JNLSETBRUSHPATTERN) + cbPart);
    if (pb == NULL)
        return FALSE;
    const JNLSETBRUSHPATTERN pattern = {{JNL_SETBRUSH, 0, JNL_BRUSH_PATTERN, 0, 0, 0}, cbPart};
    memcpy(pb, &pattern, sizeof pattern);
    return BitmapObj_Fill(pPDev, psoPattern, pxlo, pb + sizeof(JNLSETBRUSHPATTERN), cbPart);
}

// TRUE when every pixel of the pattern has one colour; the colour value out.
BOOL IsOnlyOneColorBrush(PDEV *pPDev, SURFOBJ *pso, XLATEOBJ *pxlo, DWORD *pdwColor)
{
    LONG cx = pso->sizlBitmap.cx, cy = pso->sizlBitmap.cy;
    if (cx <= 0 || cy <= 0 || pso->pvScan0 == NULL)
        return FALSE;
    const BYTE *pRow0 = (const BYTE *)pso->pvScan0;
    // pvScan0 is the top row and lDelta may be negative, so this reaches the rows of bottom-up
    // patterns too.
    auto row = [&](LONG y) { return pRow0 + (LONG_PTR)y * pso->lDelta; };
    switch (pso->iBitmapFormat) {
    case BMF_4BPP:
    case BMF_8BPP: {
        // Without a table the indexes cannot be turned into colours, so the answer is FALSE and
        // the caller takes another way.
        if (pxlo == NULL || !(pxlo->flXlate & XO_TABLE) || pxlo->pulXlate == NULL)
            return FALSE;
        BOOL b4 = pso->iBitmapFormat == BMF_4BPP;
        auto index = [&](LONG x, LONG y) {
            // Two pixels share a byte at four bits, the left one in the high half: 0xA3 holds
            // index 10 at even x and 3 at odd x.
            BYTE v = b4 ? row(y)[x / 2] : row(y)[x];
            return b4 ? ((x & 1) ? (v & 0x0F) : (v >> 4)) : v;
        };
        ULONG first = index(0, 0);
        if (first >= pxlo->cEntries)
            return FALSE;
        ULONG ulFirst = pxlo->pulXlate[first];
        for (LONG y = 0; y < cy; y++)
            for (LONG x = 0; x < cx; x++) {
                ULONG i = index(x, y);
                // Colours are compared, not indexes, so two indexes with the same table entry
                // still count as one colour. An index beyond the table ends the test with FALSE.
                if (i >= pxlo->cEntries || pxlo->pulXlate[i] != ulFirst)
                    return FALSE;
            }
        DWORD dw = ulFirst & 0xFFFFFF;
        if (pxlo->iSrcType != PAL_RGB)
            dw = ((dw & 0xFF) << 16) | (dw & 0xFF00) | ((dw >> 16) & 0xFF);
        *pdwColor = BrushObj_TransColor(pPDev, dw);
        return TRUE;
    }
    case BMF_24BPP: {
        const BYTE *p0 = row(0);
        for (LONG y = 0; y < cy; y++)
            for (LONG x = 0; x < cx; x++)
                if (memcmp(row(y) + 3 * x, p0, 3) != 0)
                    return FALSE;
        // With a PAL_RGB source the first byte is red; otherwise it is blue, the usual order of
        // 24-bit bitmaps. Either way red ends up in the low byte.
        BOOL bRgb = pxlo != NULL && pxlo->iSrcType == PAL_RGB;
        DWORD dw =
            bRgb ? (p0[0] | (p0[1] << 8) | (p0[2] << 16)) : (p0[2] | (p0[1] << 8) | (p0[0] << 16));
        *pdwColor = BrushObj_TransColor(pPDev, dw);
        return TRUE;
    }
    case BMF_16BPP:
    case BMF_32BPP: {
        DWORD cbPixel = pso->iBitmapFormat == BMF_16BPP ? 2 : 4;
        const BYTE *p0 = row(0);
        // Whole pixels are compared, so at 32 bits a difference in bits outside the colour masks
        // also counts as a second colour.
        for (LONG y = 0; y < cy; y++)
            for (LONG x = 0; x < cx; x++)
                if (memcmp(row(y) + cbPixel * x, p0, cbPixel) != 0)
                    return FALSE;
        DWORD dwPixel = 0;
        memcpy(&dwPixel, p0, cbPixel);
        // Defaults for five bits a channel at 16 bits and eight at 32, listed red, green, blue; a
        // translation may replace them with the bitmap's own masks.
        ULONG aMasks[3] = {cbPixel == 2 ? 0x7C00u : 0xFF0000u, cbPixel == 2 ? 0x03E0u : 0x00FF00u,
                           cbPixel == 2 ? 0x001Fu : 0x0000FFu};
        if (pxlo != NULL)
            XLATEOBJ_cGetPalette(pxlo, XO_SRCBITFIELDS, 3, aMasks);
        DWORD dw = 0;
        for (int c = 0; c < 3; c++) {
            ULONG mask = aMasks[c];
            // A zero mask would keep the shift loop below from ever ending; its channel stays 0.
            if (mask == 0)
                continue;
            int shift = 0, width = 0;
            while (!((mask >> shift) & 1))
                shift++;
            while (shift + width < 32 && ((mask >> (shift + width)) & 1))
                width++;
            // Scales a channel of any width to 0..255. With the default mask 0x7C00, pixel 0x4000
            // gives shift 10, width 5 and value 16, and 16 * 255 / 31 = 131.
            DWORD v = ((dwPixel & mask) >> shift) * 255 / ((1u << width) - 1);
            dw |= (v & 0xFF) << (8 * c); // red first
        }
        *pdwColor = BrushObj_TransColor(pPDev, dw);
        return TRUE;
    }
    // One-bit patterns end here too, so they are never reduced to a solid colour.
    default: return FALSE;
    }
}

// A 24-bit top-down work bitmap of the given side with the brush painted in.
HSURF PaintWork(BRUSHOBJ *pbo, LONG lSide, SURFOBJ **ppso)
{
    // On success the caller owns a locked surface and must unlock and then delete it; on failure
    // everything has been released. Rows are padded to four bytes: side 8 needs 24, side 10 needs
    // 30 and gets 32.
    SIZEL sizl = {lSide, lSide};
    HSURF hsurf =
        (HSURF)EngCreateBitmap(sizl, ((lSide * 3) + 3) & ~3, BMF_24BPP, BMF_TOPDOWN, NULL);
    if (hsurf == NULL)
        return NULL;
    SURFOBJ *pso = EngLockSurface(hsurf);
    RECTL rcl = {0, 0, lSide, lSide};
    POINTL ptlOrigin = {0, 0};
    // 0xF0F0 copies the pattern alone, so no source is needed, and the brush repeats from the top
    // left corner over the whole square.
    if (pso == NULL ||
        !EngBitBlt(pso, NULL, NULL, NULL, NULL, &rcl, NULL, NULL, pbo, &ptlOrigin, 0xF0F0)) {
        if (pso)
            EngUnlockSurface(pso);
        EngDeleteSurface(hsurf);
        return NULL;
    }
    *ppso = pso;
    return hsurf;
}

// Rounds up to the sides the colour path records directly: 10 gives 16, 20 gives 32, and anything
// above 32 also gives 32.
LONG SquareSide(LONG l)
{
    return l <= 8 ? 8 : l <= 16 ? 16 : 32;
}

} // namespace

// Tries the cheapest form first: dithered colours become solid records, hatches carry only their
// number and two colours, and other brushes need a pattern. A colour device takes the pattern as
// it is or repainted in a square. A monochrome device takes one-bit patterns directly, reduces
// single-colour ones to solid, and has the engine halftone the rest, which returns through
// JnlCopyBits and JnlCapturePattern.
BOOL JnlRealizeBrush(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *psoPattern, SURFOBJ * /*psoMask*/,
                     XLATEOBJ *pxlo, ULONG iHatch)
{
    PDEV *pPDev = JnlSurfacePDev(psoTarget);
    if (pPDev == NULL || pbo == NULL)
        return FALSE;
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);

    if (iHatch & RB_DITHERCOLOR) {
        // The brush's own solid colour wins; otherwise the colour is in the low 24 bits of iHatch,
        // below the flag.
        ULONG iColor = pbo->iSolidColor != BR_NOT_SOLID ? pbo->iSolidColor : (iHatch & 0xFFFFFF);
        return MakeSolid(pPDev, pbo, JnlDeviceColor(pPDev, iColor));
    }
    if (iHatch < HS_DDI_MAX)
        return MakeHatch(pPDev, pbo, pxlo, iHatch);
    if (psoPattern == NULL)
        return FALSE;

    LONG cx = psoPattern->sizlBitmap.cx, cy = psoPattern->sizlBitmap.cy;
    if (pPDev->dwDriverMode & DRVMODE_COLOR) {
        if (cx == cy && (cx == 8 || cx == 16 || cx == 32))
            return MakePattern(pPDev, pbo, psoPattern, pxlo);
        SURFOBJ *psoWork = NULL;
        HSURF hWork = PaintWork(pbo, SquareSide(cx > cy ? cx : cy), &psoWork);
        if (hWork == NULL)
            return FALSE;
        // No translation goes along, because the painted pixels are already final 24-bit colours.
        BOOL bOk = MakePattern(pPDev, pbo, psoWork, NULL);
        EngUnlockSurface(psoWork);
        EngDeleteSurface(hWork);
        return bOk;
    }

    // Monochrome device.
    pJnl->dwFlags |= JNLF_PATCAPTURE;
    BOOL bOk;
    DWORD dwColor = 0;
    // With JNLF_SQUAREPATTERN set, only 8 x 8 and 16 x 16 patterns go out as they are; without it
    // any one-bit size does.
    if (psoPattern->iBitmapFormat == BMF_1BPP &&
        (!(pJnl->dwFlags & JNLF_SQUAREPATTERN) || (cx == cy && (cx == 8 || cx == 16)))) {
        bOk = MakePattern(pPDev, pbo, psoPattern, pxlo);
    } else if (IsOnlyOneColorBrush(pPDev, psoPattern, pxlo, &dwColor)) {
        bOk = MakeSolid(pPDev, pbo, dwColor);
    } else {
        // Halftone through the engine: the result comes back through JnlCopyBits.
        LONG lSide = cx > cy ? cx : cy;
        if (pJnl->dwFlags & JNLF_SQUAREPATTERN)
            lSide = lSide <= 8 ? 8 : 16;
        SURFOBJ *psoWork = NULL;
        HSURF hWork = PaintWork(pbo, lSide, &psoWork);
        bOk = FALSE;
        if (hWork != NULL) {
            // JnlCapturePattern has no other way to learn which brush to fill. The pointer is set
            // only around the stretch, so a later copy cannot write into a brush that is no longer
            // being realised.
            pJnl->pboCapture = pbo;
            pJnl->iCaptureHatch = iHatch;
            SURFOBJ *psoDevice = EngLockSurface(pPDev->hsurf);
            RECTL rcl = {0, 0, lSide, lSide};
            if (psoDevice != NULL) {
                // Source and destination are the same size, so nothing is scaled; the call is made
                // for its HALFTONE mode, which reduces the colours to the device's dots.
                bOk = EngStretchBlt(psoDevice, psoWork, NULL, NULL, NULL, NULL, NULL, &rcl, &rcl,
                                    NULL, HALFTONE);
                EngUnlockSurface(psoDevice);
            }
            pJnl->pboCapture = NULL;
            EngUnlockSurface(psoWork);
            EngDeleteSurface(hWork);
        }
    }
    // Every monochrome path passes here. A flag left set would make JnlCopyBits treat ordinary
    // copies as patterns and drop them from the page.
    pJnl->dwFlags &= ~JNLF_PATCAPTURE;
    return bOk;
}

// The halftoned pattern of the brush being realised arrives as a copy to the device.
BOOL JnlCapturePattern(PDEV *pPDev, SURFOBJ *psoSrc, XLATEOBJ *pxlo)
{
    // Runs inside the EngStretchBlt call of JnlRealizeBrush, and fails when no brush is waiting
    // there.
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    if (pJnl->pboCapture == NULL || psoSrc == NULL)
        return FALSE;
    return MakePattern(pPDev, pJnl->pboCapture, psoSrc, pxlo);
}
