// The barcode renderer: a glyph run in a barcode font is recognised by the
// font's family name, cut into symbols and plain characters, put together
// with the carried symbol of the last text call when it continues it, and
// drawn as a clip, a blank rectangle, rows of bar glyphs and the
// human-readable line.
#include <cstdlib>
#include <cstring>

#include "settings.h"
#include "barcode.h"
#include "jnl_module.h"

namespace {

ULONG u(ULONG x, ULONG n)
{
    return BarUlDiv(x, n);
}

struct Segment
{
    ULONG iStart;
    ULONG cLen; // 0: the glyph at iStart, outside the character set
};

struct Run
{
    UINT uType;
    BARFAMILY f;
    LONG lEm;
    LONG lEsc;
    LONG ax, ay; // the writing direction
    ULONG n;     // carried and new glyphs
    ULONG cCarried;
    BYTE *pch;
    POINTL *pptl;
    HGLYPH *phg;
    Segment *pSeg;
    ULONG cSeg;
    // The application's clip, recorded by the text call before the run: a
    // clip path, a rectangle, or none.
    bool bAppPath;
    bool bAppRect;
    RECTL rclApp;
};

LONG EmPixels(XFORMOBJ *pxo, WORD wUnitsPerEm)
{
    POINTL in = {0, (LONG)wUnitsPerEm}, out = {0, 0};
    if (pxo == NULL || !XFORMOBJ_bApplyXform(pxo, XF_LTOFX, 1, &in, &out))
        return 0;
    LONG h = ZVHypot(out.x, out.y); // 28.4
    return (h + 15) / 16;
}

bool Near(POINTL a, POINTL b, LONG lTol)
{
    return labs(a.x - b.x) <= lTol && labs(a.y - b.y) <= lTol;
}

POINTL Advance(const Run &r, POINTL p, LONG d)
{
    return POINTL{p.x + r.ax * d, p.y + r.ay * d};
}

bool LineCheck(const Run &r, ULONG i)
{
    if (i == 0 || (r.cCarried != 0 && i == r.cCarried))
        return true;
    if (r.f == BARF_CODE128 && (r.pch[i] == ' ' || r.pch[i - 1] == ' '))
        return true;
    POINTL exp =
        Advance(r, r.pptl[i - 1], (LONG)BarScreenWidth(r.uType, r.pch[i - 1], (ULONG)r.lEm));
    return Near(r.pptl[i], exp, 2);
}

// ---- Geometry -------------------------------------------------------------------

struct Geometry
{
    ULONG U, M;
    LONG L, K, G, H, R, T;
    LONG aw[BAR_MAX_ENTRIES];
    LONG at[BAR_MAX_ENTRIES];
};

ULONG UnitA(UINT t)
{
    switch (t) {
    case 300:
    case 320: return 103;
    case 301:
    case 303: return 149;
    case 302:
    case 318:
    case 319:
    case 321: return 89;
    case 304:
    case 306: return 412;
    case 305:
    case 307: return 300;
    case 308:
    case 313:
    case 315:
    case 322:
    case 324: return 312;
    case 310:
    case 312: return 164;
    default: return 228;
    }
}

bool Nw7TwoWide(BYTE v)
{
    return v <= 11; // digits, '-' and '$'
}

// The JAN and UPC types whose bars and human-readable characters take their
// entry widths from JanWidth.
bool HasJanWidths(UINT t)
{
    return t == 300 || t == 320 || t == 301 || t == 302 || t == 321 || t == 303;
}

// The entry widths the JAN and UPC types share between their bars and their
// human-readable characters: the guards and the margins beside them are
// wider than the unit.
LONG JanWidth(UINT t, UINT i, bool bFirst, bool bLast, ULONG U)
{
    switch (t) {
    case 300:
    case 320: return (LONG)(bFirst || bLast ? u(44 * U, 103) : i == 5 ? u(74 * U, 103) : U);
    case 301: return (LONG)(bFirst || bLast ? u(64 * U, 149) : i == 5 ? u(106 * U, 149) : U);
    case 302:
    case 321:
        return (LONG)(bFirst            ? u(11 * U, 7)
                      : i == 1 || bLast ? u(38 * U, 89)
                      : i == 8          ? u(64 * U, 89)
                                        : U);
    case 303:
        return (LONG)(bFirst            ? u(11 * U, 7)
                      : i == 1 || bLast ? u(64 * U, 149)
                      : i == 8          ? u(106 * U, 149)
                                        : U);
    default: return (LONG)U;
    }
}

LONG BarWidth(UINT t, const BARSYMBOL &s, UINT i, ULONG U)
{
    bool bFirst = i == 0, bLast = i + 1 == s.cBar;
    if (HasJanWidths(t))
        return JanWidth(t, i, bFirst, bLast, U);
    switch (t) {
    case 308: return (LONG)(bLast ? u(13 * U, 11) : U);
    case 309:
    case 311: return (LONG)(bFirst ? u(112 * U, 228) : bLast ? u(128 * U, 228) : 2 * U);
    case 310:
    case 312: return (LONG)(bFirst ? u(84 * U, 164) : bLast ? u(92 * U, 164) : 2 * U);
    case 313:
    case 315:
    case 322:
    case 324: return (LONG)(Nw7TwoWide(s.aBar[i].bValue) ? U : u(356 * U, 312));
    case 314:
    case 316:
    case 323:
    case 325: return (LONG)(Nw7TwoWide(s.aBar[i].bValue) ? U : u(256 * U, 228));
    case 317: return (LONG)(bFirst || bLast ? u(684 * U, 1024) : U);
    case 318:
        return (LONG)(bFirst            ? u(9 * U, 7)
                      : i == 1 || bLast ? u(38 * U, 89)
                      : i == 8          ? u(64 * U, 89)
                                        : U);
    case 319:
        return (LONG)(bFirst ? u(9 * U, 7) : i == 1 ? u(38 * U, 89) : bLast ? u(77 * U, 89) : U);
    default: // CODE39
        return (LONG)U;
    }
}

LONG TextWidth(UINT t, const BARSYMBOL &s, UINT i, ULONG U)
{
    bool bFirst = i == 0, bLast = i + 1 == s.cText;
    if (HasJanWidths(t))
        return JanWidth(t, i, bFirst, bLast, U);
    switch (t) {
    case 318:
        return (LONG)(bFirst             ? u(9 * U, 7)
                      : bLast            ? u(4 * U, 7)
                      : i == 1           ? u(38 * U, 89)
                      : i + 2 == s.cText ? U
                      : i == 8           ? u(64 * U, 89)
                                         : U);
    case 319:
        return (LONG)(bFirst || bLast    ? u(9 * U, 7)
                      : i == 1           ? u(3 * U, 7)
                      : i + 2 == s.cText ? u(8 * U, 7)
                                         : U);
    default: return (LONG)U;
    }
}

ULONG ModuleWidth(UINT t, ULONG U)
{
    switch (BarFamily(t)) {
    case BARF_JAN8:
    case BARF_JAN13:
    case BARF_UPCA:
    case BARF_UPCE: return u(U, 7);
    case BARF_CODE39: return u(10 * U, 145);
    case BARF_ITF: return u(U, 8);
    case BARF_POSTAL: return u(U, 6);
    default: return u(U, 11);
    }
}

void Measure(UINT t, LONG E, const BARSYMBOL &s, Geometry *g)
{
    ULONG Ee = (ULONG)E;
    g->U = t == 317 ? Ee : u(Ee * UnitA(t), 1024);
    g->M = ModuleWidth(t, g->U);
    g->T = 0;
    for (UINT i = 0; i < s.cBar; i++) {
        g->aw[i] = BarWidth(t, s, i, g->U);
        g->T += g->aw[i];
    }
    if (t == 318)
        g->T += (LONG)u(9 * g->U, 7);
    if (t == 319)
        g->T += (LONG)g->U;
    for (UINT i = 0; i < s.cText; i++)
        g->at[i] = TextWidth(t, s, i, g->U);
    ULONG w0 = (ULONG)g->aw[0], w1 = s.cBar > 1 ? (ULONG)g->aw[1] : 0;
    bool bGrows = true;
    switch (t) {
    case 300:
    case 320:
        g->L = g->K = (LONG)w1;
        g->G = (LONG)u(1823 * Ee, 2131);
        bGrows = false;
        break;
    case 301:
    case 303:
        g->L = g->K = t == 301 ? (LONG)w1 : 0;
        g->G = (LONG)u(1166 * Ee, 1474);
        bGrows = false;
        break;
    case 302:
    case 318:
    case 319:
    case 321:
        g->L = g->K = 0;
        g->G = (LONG)u(2286 * Ee, 2591);
        break;
    case 304:
    case 306:
        g->L = (LONG)u(20 * w0, 29);
        g->K = 0;
        g->G = (LONG)u(12 * Ee, 13);
        break;
    case 305:
    case 307:
        g->L = (LONG)u(20 * w0, 29);
        g->K = g->L + (LONG)w0;
        g->G = (LONG)u(2 * Ee, 3);
        break;
    case 308:
        g->L = (LONG)u(10 * w0, 11);
        g->K = 0;
        g->G = (LONG)u(12 * Ee, 13);
        break;
    case 309:
    case 311:
    case 310:
    case 312:
        g->L = (LONG)u(5 * w1, 8);
        g->K = g->L + (LONG)w0;
        g->G = (LONG)(t == 309 || t == 311 ? u(12 * Ee, 13) : u(2 * Ee, 3));
        break;
    case 317:
        g->L = (LONG)u(557 * Ee, 1000);
        g->K = 0;
        g->G = E;
        bGrows = false;
        break;
    default: // NW-7
        g->L = g->K = (LONG)u(10 * w1, 11);
        g->G = (LONG)(BarHasText(t) ? u(2 * Ee, 3) : u(12 * Ee, 13));
        break;
    }
    g->R = 1;
    g->H = g->G;
    if (bGrows && g->G > 0) {
        LONG S = (LONG)u(3 * (ULONG)(g->T + 2 * g->L), 20);
        g->R = S / g->G + 1;
        if (g->R > 1)
            g->H = S;
    }
}

// The human-readable line's offset across the writing direction from the
// bar row 0 position: below the bars, as the upright symbol has it.
LONG TextOffset(UINT t, LONG E, LONG G, UINT i, UINT cText)
{
    ULONG D = (ULONG)(E > G ? E - G : 0);
    switch (t) {
    case 300:
    case 320:
    case 301:
    case 303: return G - 3 * (LONG)u(D, 10);
    case 302:
    case 321: return G + (LONG)u(D, 50);
    case 318:
    case 319: return G + (LONG)(i == 0 || i + 1 == cText ? u(D, 5) : u(D, 50));
    default: return G + 2 * (LONG)u(D, 10);
    }
}

// ---- Records --------------------------------------------------------------------

// A glyph's bitmap from the font, NULL when the font has none for it.
GLYPHBITS *GlyphBits(FONTOBJ *pfo, HGLYPH hg)
{
    GLYPHDATA *pgd = NULL;
    if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, (PVOID *)&pgd) != 1 || pgd == NULL)
        return NULL;
    return pgd->gdf.pgb;
}

BOOL OutGlyph(PDEV *pPDev, BRUSHOBJ *pboFore, FONTOBJ *pfo, POINTL ptl, HGLYPH hg)
{
    GLYPHBITS *pgb = GlyphBits(pfo, hg);
    if (pgb == NULL)
        return FALSE;
    ptl.x += pgb->ptlOrigin.x;
    ptl.y += pgb->ptlOrigin.y;
    return SendDrawGlyphBmp(pPDev, ptl, pboFore, pfo, hg);
}

void SendRectClip(PDEV *pPDev, const RECTL &rcl)
{
    CLIPOBJ co;
    memset(&co, 0, sizeof(co));
    co.iDComplexity = DC_RECT;
    co.rclBounds = rcl;
    SendClip(pPDev, &co);
}

// The symbol's clip lies inside the application's: a rectangle clip is
// intersected with it; under a clip path the path stays in force alone (the
// record has no intersection). TRUE when a clip of the symbol's was recorded.
bool SendSymbolClip(PDEV *pPDev, const Run &r, RECTL rcl)
{
    if (r.bAppPath)
        return false;
    if (r.bAppRect) {
        RECTL a = JnlOrderedRect(r.rclApp);
        rcl.left = rcl.left > a.left ? rcl.left : a.left;
        rcl.top = rcl.top > a.top ? rcl.top : a.top;
        rcl.right = rcl.right < a.right ? rcl.right : a.right;
        rcl.bottom = rcl.bottom < a.bottom ? rcl.bottom : a.bottom;
        if (rcl.right < rcl.left)
            rcl.right = rcl.left; // nothing of the symbol is inside
        if (rcl.bottom < rcl.top)
            rcl.bottom = rcl.top;
    }
    SendRectClip(pPDev, rcl);
    return true;
}

// The application's clip back in force, for plain glyphs after a symbol.
void RestoreAppClip(PDEV *pPDev, const Run &r)
{
    if (r.bAppRect)
        SendRectClip(pPDev, r.rclApp);
    else
        SendClip(pPDev, NULL);
}

// A point of the symbol's own frame: a along the writing direction from the
// first glyph, c across it towards the side the glyphs hang to (down the page
// at escapement 0). The symbol is laid out in this frame as at escapement 0
// and turned with the font, so that turned glyphs land where the upright
// ones would.
POINTL Place(const Run &r, POINTL first, LONG a, LONG c)
{
    return POINTL{first.x + a * r.ax - c * r.ay, first.y + a * r.ay + c * r.ax};
}

// A glyph bitmap's origin in the symbol's frame: where its upright bitmap's
// corner lies from the glyph's position, taken back from the turned bitmap.
POINTL FrameOrigin(const Run &r, FONTOBJ *pfo, HGLYPH hg)
{
    GLYPHBITS *pgb = GlyphBits(pfo, hg);
    if (pgb == NULL)
        return POINTL{0, 0};
    POINTL o = pgb->ptlOrigin;
    LONG cx = pgb->sizlBitmap.cx, cy = pgb->sizlBitmap.cy;
    switch (r.lEsc) {
    case 900: return POINTL{-o.y - cy, o.x};
    case 1800: return POINTL{-o.x - cx, -o.y - cy};
    case 2700: return POINTL{o.y, -o.x - cx};
    default: return o;
    }
}

BOOL DrawSymbol(PDEV *pPDev, const Run &r, const Segment &seg, bool bBlank, bool bSingleSpace,
                BRUSHOBJ *pboFore, FONTOBJ *pfo, BARSYMBOL *ps, Geometry *g, bool *pbClipped)
{
    if (!BarEncode(r.uType, r.pch + seg.iStart, seg.cLen, ps))
        return FALSE;
    Measure(r.uType, r.lEm, *ps, g);
    const UINT t = r.uType;
    const LONG E = r.lEm, G = g->G;
    const POINTL first = r.pptl[seg.iStart];
    // In the symbol's frame bar 0 lies after the quiet zone L, each bar after
    // its predecessor's advance; (X, Y) is bar 0's bitmap corner.
    POINTL o = FrameOrigin(r, pfo, BarBarGlyph(r.f, ps->aBar[0]));
    LONG X = g->L + o.x, Y = o.y, L = g->L, T = g->T, H = g->H, D = E - G;
    if (!bSingleSpace) {
        POINTL c0 = Place(r, first, X - L, Y), c1 = Place(r, first, X + T, Y + 4 * D / 3 + H);
        POINTL b1 = Place(r, first, X + T, Y + H + D);
        RECTL rcClip = {c0.x, c0.y, c1.x, c1.y}, rcBlank = {c0.x, c0.y, b1.x, b1.y};
        if (SendSymbolClip(pPDev, r, JnlOrderedRect(rcClip)))
            *pbClipped = true;
        if (bBlank) {
            BRUSHOBJ white = {0xFFFFFF, NULL, 0};
            if (!SendRects(pPDev, &white, &rcBlank, TRUE, 0xF0F0))
                return FALSE;
        }
    }
    // Each glyph moves by its ink offset inside its advance, the bars
    // against bar 0's. A turned glyph keeps its ink where the upright one has
    // it from its position, so the offsets from the front serve every
    // escapement.
    auto barOffset = [&](UINT i) {
        return (LONG)(g->M * BarInkOffset(t, BarBarGlyph(r.f, ps->aBar[i]), FALSE));
    };
    const LONG lOff0 = barOffset(0);
    for (LONG row = 0; row < g->R; row++) {
        LONG lStep = row * G;
        if (row > 0 && H - row * G < G)
            lStep = (row - 1) * G + (H - row * G);
        LONG a = L;
        for (UINT i = 0; i < ps->cBar; i++) {
            POINTL q = Place(r, first, a + barOffset(i) - lOff0, D / 3 + lStep);
            if (!bSingleSpace && !OutGlyph(pPDev, pboFore, pfo, q, BarBarGlyph(r.f, ps->aBar[i])))
                return FALSE;
            a += g->aw[i];
        }
    }
    if (bSingleSpace)
        return TRUE;
    LONG a = g->K - lOff0;
    const ULONG b = UnitA(t); // the text base width
    for (UINT i = 0; i < ps->cText; i++) {
        LONG lOff = TextOffset(t, E, G, i, ps->cText);
        HGLYPH hg = BarTextGlyph(r.f, ps->aText[i]);
        LONG lInk = (LONG)u(BarInkOffset(t, hg, FALSE) * (ULONG)g->at[i], b);
        POINTL q = Place(r, first, a + lInk, D / 3 + lOff);
        if (!OutGlyph(pPDev, pboFore, pfo, q, hg))
            return FALSE;
        a += g->at[i];
    }
    return TRUE;
}

void Direction(Run *r)
{
    r->ax = r->lEsc == 0 ? 1 : r->lEsc == 1800 ? -1 : 0;
    r->ay = r->lEsc == 900 ? -1 : r->lEsc == 2700 ? 1 : 0;
}

} // namespace

void BarForgetSymbol(BARCODECONTROL *pCtrl)
{
    if (pCtrl == NULL)
        return;
    pCtrl->cCarried = 0;
    pCtrl->uLastType = 0;
    pCtrl->bContinue = FALSE;
}

BOOL BarOfferRun(PDEV *pPDev, BARCODECONTROL *pCtrl, ULONG c, const GLYPHPOS *pgp, FONTOBJ *pfo,
                 BRUSHOBJ *pboFore, BOOL *pbOk)
{
    *pbOk = TRUE;
    if (pCtrl == NULL || c == 0 || pgp == NULL || pfo == NULL)
        return FALSE;
    pCtrl->bContinue = FALSE;
    IFIMETRICS *pifi = FONTOBJ_pifi(pfo);
    if (pifi == NULL || pifi->fwdUnitsPerEm == 0)
        return FALSE;
    WCHAR wszFamily[IFI_FAMILY_CCH + 1];
    memcpy(wszFamily, pifi->wszFamilyName, sizeof(pifi->wszFamilyName));
    wszFamily[IFI_FAMILY_CCH] = 0;
    Run r;
    memset(&r, 0, sizeof(r));
    XFORMOBJ *pxo = FONTOBJ_pxoGetXform(pfo);
    r.lEm = EmPixels(pxo, pifi->fwdUnitsPerEm);
    r.uType = BarTypeOfName(wszFamily, pPDev->aModules[KMSLOT_RESOURCE].hModule);
    if (r.uType == 0 || r.lEm <= 0 ||
        !BarSizeCheck(r.uType, (ULONG)r.lEm, pPDev->dwDeviceResY ? pPDev->dwDeviceResY : 300))
        return FALSE;
    r.lEsc = ZVGetOrientation(pxo);
    if (r.lEsc % 900 != 0)
        return FALSE;
    r.f = BarFamily(r.uType);
    Direction(&r);
    {
        const JNLPDEV *pJnl = ZVJnlPDev(pPDev);
        const RECTL &l = pJnl->rclLastClip;
        r.bAppPath = (pJnl->dwFlags & JNLF_CLIPPATH) != 0;
        r.bAppRect =
            !r.bAppPath && !(l.left == -1 && l.top == -1 && l.right == -1 && l.bottom == -1);
        r.rclApp = l;
    }

    // The carried symbol continues when this run starts where its next
    // character was expected.
    BYTE chFirst = BarGlyphChar(r.f, pgp[0].hg);
    bool bCont = pCtrl->cCarried != 0 && pCtrl->uLastType == r.uType &&
                 BarInSet(r.uType, chFirst) && Near(pgp[0].ptl, pCtrl->ptlNext, c == 1 ? 5 : 2);
    r.cCarried = bCont ? pCtrl->cCarried : 0;
    if (c > 0x7FFFFFFF - r.cCarried)
        return FALSE;
    r.n = r.cCarried + c;
    SIZE_T cbEach = sizeof(BYTE) + sizeof(POINTL) + sizeof(HGLYPH) + sizeof(Segment);
    BYTE *pMem = (BYTE *)ZVMemAlloc((SIZE_T)(r.n + 1) * cbEach);
    BARSYMBOL *ps = (BARSYMBOL *)ZVMemAlloc(sizeof(BARSYMBOL));
    Geometry *pg = (Geometry *)ZVMemAlloc(sizeof(Geometry));
    if (pMem == NULL || ps == NULL || pg == NULL) {
        ZVMemFree(pMem);
        ZVMemFree(ps);
        ZVMemFree(pg);
        return FALSE; // without a work area the run is drawn as glyphs
    }
    r.pptl = (POINTL *)pMem;
    r.phg = (HGLYPH *)(r.pptl + r.n + 1);
    r.pSeg = (Segment *)(r.phg + r.n + 1);
    r.pch = (BYTE *)(r.pSeg + r.n + 1);

    // The carried characters go in front, spread between the remembered
    // first position and the new first glyph in proportion to their advances.
    ULONG ulAll = 0;
    for (ULONG k = 0; k < r.cCarried; k++)
        ulAll += BarScreenWidth(r.uType, pCtrl->achCarried[k], (ULONG)r.lEm);
    ULONG ulSoFar = 0;
    for (ULONG k = 0; k < r.cCarried; k++) {
        BYTE ch = pCtrl->achCarried[k];
        LONG dx = pgp[0].ptl.x - pCtrl->ptlFirst.x, dy = pgp[0].ptl.y - pCtrl->ptlFirst.y;
        r.pptl[k].x = pCtrl->ptlFirst.x + (LONG)((LONGLONG)dx * ulSoFar / (ulAll ? ulAll : 1));
        r.pptl[k].y = pCtrl->ptlFirst.y + (LONG)((LONGLONG)dy * ulSoFar / (ulAll ? ulAll : 1));
        r.pch[k] = ch;
        r.phg[k] = BarCharGlyph(r.f, ch);
        ulSoFar += BarScreenWidth(r.uType, ch, (ULONG)r.lEm);
    }
    for (ULONG k = 0; k < c; k++) {
        r.pptl[r.cCarried + k] = pgp[k].ptl;
        r.phg[r.cCarried + k] = pgp[k].hg;
        r.pch[r.cCarried + k] = BarGlyphChar(r.f, pgp[k].hg);
    }

    // Segments: glyphs of the set on one line; a glyph outside the set is a
    // segment of its own with length 0.
    bool bOpen = false, bAny = false;
    for (ULONG i = 0; i < r.n; i++) {
        if (BarInSet(r.uType, r.pch[i])) {
            if (bOpen && LineCheck(r, i)) {
                r.pSeg[r.cSeg - 1].cLen++;
            } else {
                r.pSeg[r.cSeg++] = Segment{i, 1};
                bOpen = true;
            }
            bAny = true;
        } else {
            r.pSeg[r.cSeg++] = Segment{i, 0};
            bOpen = false;
        }
    }
    bool bSingleSpace = r.uType == 308 && c == 1 && r.cCarried == 0 && r.pch[0] == ' ';
    BOOL bTaken = bAny;
    if (!bAny) {
        pCtrl->uLastType = 0;
        pCtrl->cCarried = 0;
    } else {
        pCtrl->bContinue = bCont;
        BOOL bOk = TRUE;
        bool bLastSymbol = false;
        bool bClipped = false; // a symbol's clip is in force
        for (ULONG s = 0; s < r.cSeg && bOk; s++) {
            const Segment &seg = r.pSeg[s];
            UINT uCount = seg.cLen ? BarCheckCount(r.uType, r.pch + seg.iStart, seg.cLen) : 0;
            bLastSymbol = false;
            if (uCount != 1 && bClipped) {
                RestoreAppClip(pPDev, r);
                bClipped = false;
            }
            if (uCount == 0) {
                bOk = OutGlyph(pPDev, pboFore, pfo, r.pptl[seg.iStart], r.phg[seg.iStart]);
                pCtrl->cCarried = 0;
            } else if (uCount == 2) {
                for (ULONG i = seg.iStart; i < seg.iStart + seg.cLen && bOk; i++)
                    if (i >= r.cCarried) // carried glyphs were drawn by the earlier call
                        bOk = OutGlyph(pPDev, pboFore, pfo, r.pptl[i], r.phg[i]);
            } else {
                bool bBlank = bCont && seg.iStart == 0;
                bOk = DrawSymbol(pPDev, r, seg, bBlank, bSingleSpace, pboFore, pfo, ps, pg,
                                 &bClipped);
                bLastSymbol = true;
            }
            if (s + 1 == r.cSeg) {
                if (bLastSymbol && seg.cLen <= BAR_MAX_CHARS) {
                    // Kept for a continuation by the next text call.
                    pCtrl->uLastType = r.uType;
                    pCtrl->cCarried = seg.cLen;
                    memcpy(pCtrl->achCarried, r.pch + seg.iStart, seg.cLen);
                    pCtrl->ptlFirst = r.pptl[seg.iStart];
                    ULONG iLast = seg.iStart + seg.cLen - 1;
                    pCtrl->ptlNext =
                        Advance(r, r.pptl[iLast],
                                (LONG)BarScreenWidth(r.uType, r.pch[iLast], (ULONG)r.lEm));
                } else {
                    pCtrl->uLastType = 0;
                    pCtrl->cCarried = 0;
                }
            }
        }
        // The application's clip is in force again when the run ends, for the
        // next batch of the same text call.
        if (bClipped)
            RestoreAppClip(pPDev, r);
        *pbOk = bOk;
    }
    ZVMemFree(pMem);
    ZVMemFree(ps);
    ZVMemFree(pg);
    return bTaken;
}
