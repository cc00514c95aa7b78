// Text output: a string in a device font, or in a TrueType font a device font
// replaces, becomes one JNL_TEXTOUT record of character codes and positions;
// every other string becomes one JNL_GLYPHBMP record per glyph.
#include <cmath>
#include <cstring>

#include "barcode.h"
#include "devfont.h"
#include "jnl_module.h"
#include "resource_types.h"
#include "split_clip.h"
#include "ttsubst.h"
#include "win/engine_fonts.h"

// The engine's face metrics and the device-font metrics resource share one layout.
static_assert(sizeof(IFIMETRICS) == sizeof(ZVIFIMETRICS));
static_assert(offsetof(IFIMETRICS, fwdWinDescender) == offsetof(ZVIFIMETRICS, fwdWinDescender));
static_assert(offsetof(IFIMETRICS, fsSimulations) == offsetof(ZVIFIMETRICS, fsSimulations));

#define DBCS_PLACE_HORIZONTAL 3
#define DBCS_PLACE_VERTICAL   5
#define PLACE_BASE            0x02
#define PLACE_FIXED           0x01
#define PLACE_VERTICAL        0x04
#define CODE_UNKNOWN          0x2E

// ---- Metrics ----------------------------------------------------------------------

static BOOL UsableMetrics(const ZVIFIMETRICS *pifi)
{
    // GetFontOffset divides by this value, in the TrueType metrics as well as in the entry's, so
    // metrics with a zero em are refused here before they can get there.
    return pifi->fwdUnitsPerEm != 0;
}

// The copy takes the whole structure at once, which holds only while the two layouts agree as the
// assertions above demand. The caller's buffer is already overwritten when the answer is FALSE
// because of a zero em.
static BOOL FontObjMetrics(FONTOBJ *pfo, ZVIFIMETRICS *pifi)
{
    IFIMETRICS *p = FONTOBJ_pifi(pfo);
    if (p == NULL)
        return FALSE;
    memcpy(pifi, p, sizeof(*pifi));
    return UsableMetrics(pifi);
}

// Entries are numbered from 1, which leaves 0 free to mean "no device font" in the callers. Entry
// 1 is element 0 of the array, and a number past cDevFonts gives NULL.
static const DEVFONTENTRY *DevFontEntry(PDEV *pPDev, DWORD dwEntry)
{
    if (pPDev->pDevFonts == NULL || dwEntry < 1 || dwEntry > pPDev->cDevFonts)
        return NULL;
    return &pPDev->pDevFonts[dwEntry - 1];
}

// The metrics of device-font entry dwEntry: the copy the graphics DLL keeps
// with the entry in the user-mode build, resource 519 otherwise.
static BOOL EntryMetrics(PDEV *pPDev, DWORD dwEntry, ZVIFIMETRICS *pifi)
{
    const DEVFONTENTRY *pe = DevFontEntry(pPDev, dwEntry);
    if (pe == NULL)
        return FALSE;
#ifndef ZV_KERNEL_MODE
    if (pe->pIfi != NULL) {
        *pifi = *pe->pIfi;
        return UsableMetrics(pifi);
    }
#endif
    ULONG cb = 0;
    HANDLE hRes = pPDev->aModules[KMSLOT_RESOURCE].hModule;
    PVOID pv = hRes ? EngFindResource(hRes, pe->wMetricsId, RES_IFIMETRICS, &cb) : NULL;
    // A resource shorter than the structure would be read past its end by the copy below. A longer
    // one is accepted and only its front part used.
    if (pv == NULL || cb < sizeof(*pifi))
        return FALSE;
    memcpy(pifi, pv, sizeof(*pifi));
    return UsableMetrics(pifi);
}

static BOOL IsDbcsCharSet(BYTE bCharSet)
{
    return bCharSet == SHIFTJIS_CHARSET || bCharSet == HANGEUL_CHARSET ||
           bCharSet == GB2312_CHARSET || bCharSet == CHINESEBIG5_CHARSET;
}

// Wide names of at most cch units, compared exactly.
static BOOL SameName(const WCHAR *a, const WCHAR *b, DWORD cch)
{
    // The walk ends at the first difference or at a shared terminator, so neither name is read
    // past its end. Names that agree for all cch units count as the same even when no terminator
    // was met.
    for (DWORD i = 0; i < cch; i++) {
        if (a[i] != b[i])
            return FALSE;
        if (a[i] == 0)
            return TRUE;
    }
    return TRUE;
}

// ---- TrueType substitution ---------------------------------------------------------

static DWORD ZVCheckFontAttribute(const ZVIFIMETRICS *pTT, const ZVIFIMETRICS *pDev, FONTOBJ *pfo)
{
    // The callers start their best score at 0xFFFF and take an entry only when it scores strictly
    // less, so this value rules the entry out whatever its name.
    if (pTT->jWinCharSet != pDev->jWinCharSet)
        return 0xFFFF;
    BOOL bItalic = (pfo->flFontType & FO_SIM_ITALIC) || (pTT->fsStyle & ZVIFI_ITALIC);
    BOOL bBold = (pfo->flFontType & FO_SIM_BOLD) || (pTT->fsStyle & ZVIFI_BOLD);
    DWORD dwScore = 0;
    // The score adds up what the device font lacks, and the lowest wins. Only styles the text asks
    // for are charged: a bold italic text against a font with real bold, no italic and no
    // simulations costs 32 + 2 + 0 + 1 = 35. A missing italic face (32) outweighs everything bold
    // can cost (17).
    if (bItalic)
        dwScore += (pDev->fsStyle & ZVIFI_ITALIC ? 0 : 32) +
                   (pDev->fsSimulations & ZVIFI_SIM_ITALIC ? 0 : 2);
    if (bBold)
        dwScore +=
            (pDev->fsStyle & ZVIFI_BOLD ? 0 : 16) + (pDev->fsSimulations & ZVIFI_SIM_BOLD ? 0 : 1);
    return dwScore;
}

// Finds the device font that stands in for a TrueType face: first one with the same family name,
// then one named for it in the substitution table. The result is an entry number from 1, or 0 when
// nothing fits and the string has to go out as glyphs.
static DWORD ZVGetSubstFontID(PDEV *pPDev, FONTOBJ *pfo, const ZVIFIMETRICS *pTT)
{
    const WCHAR *pwszTT = pTT->wszFamilyName;
    if (pwszTT[0] == 0)
        return 0;
    DWORD dwBest = 0, dwBestScore = 0xFFFF;
    for (DWORD n = 1; n <= pPDev->cDevFonts; n++) {
        ZVIFIMETRICS ifi;
        // Besides ending the search, this return covers the case of a NULL device-font array with
        // a nonzero count. The table search below uses the entry pointer without testing it and
        // relies on that.
        if (!EntryMetrics(pPDev, n, &ifi))
            return 0;
        if (!SameName(ifi.wszFamilyName, pwszTT, ZVIFI_FAMILY_CCH))
            continue;
        DWORD dwScore = ZVCheckFontAttribute(pTT, &ifi, pfo);
        // The strict comparison keeps the earlier entry when two score the same, so the order of
        // the device fonts decides ties.
        if (dwScore < dwBestScore)
            dwBest = n, dwBestScore = dwScore;
    }
    // An entry with the face's own name wins at any score; the table is consulted only if there
    // was none with the same character set. The best score is therefore still 0xFFFF when the
    // table search starts.
    if (dwBest != 0)
        return dwBest;

    const TTSUBSTTABLE *pTable = pPDev->pSubstTable;
    if (pTable == NULL)
        return 0;
    // "@" names a vertical face: it is matched without the sign, against
    // vertical device fonts whose names lose their first character too.
    BOOL bVertical = pwszTT[0] == u'@';
    const WCHAR *pwszName = bVertical ? pwszTT + 1 : pwszTT;
    for (WORD r = 0; r < pTable->cRows; r++) {
        const TTSUBSTROW *pRow = &pTable->aRows[r];
        if (!SameName(pRow->szTrueType, pwszName, 32))
            continue;
        for (DWORD n = 1; n <= pPDev->cDevFonts; n++) {
            const DEVFONTENTRY *pe = DevFontEntry(pPDev, n);
            ZVIFIMETRICS ifi;
            // A nonzero lTwin marks a vertical entry. Vertical faces are matched only with
            // vertical entries and upright faces only with upright ones; an entry without usable
            // metrics is passed over here.
            if ((pe->lTwin != 0) != (bVertical != 0) || !EntryMetrics(pPDev, n, &ifi))
                continue;
            const WCHAR *pwszDev = ifi.wszFamilyName + (bVertical && ifi.wszFamilyName[0] ? 1 : 0);
            if (!SameName(pRow->szDevice, pwszDev, 32))
                continue;
            DWORD dwScore = ZVCheckFontAttribute(pTT, &ifi, pfo);
            // The best score is carried over from row to row, so when several rows name the same
            // face the closest style among all of them is chosen, not the first row's.
            if (dwScore < dwBestScore)
                dwBest = n, dwBestScore = dwScore;
        }
    }
    return dwBest;
}

BOOL _CheckSubstStr(XFORMOBJ *pxo)
{
    FLOATOBJ_XFORM m;
    if (pxo == NULL || XFORMOBJ_iGetFloatObjXform(pxo, &m) == DDI_ERROR)
        return FALSE;
    // A zero on the diagonal, as in an exact quarter turn, is refused; it would also be the
    // divisor below.
    if (m.eM11 == 0 || m.eM22 == 0)
        return FALSE;
    double a = m.eM11 > m.eM22 ? m.eM11 : m.eM22;
    double b = m.eM11 > m.eM22 ? m.eM22 : m.eM11;
    return (a - b) / b <= 0.005;
}

// ---- Geometry ------------------------------------------------------------------

LONG ZVGetOrientation(XFORMOBJ *pxo)
{
    // The text direction is found by sending a long horizontal vector through the font's transform
    // and measuring the angle of what comes out, in tenths of a degree. Only the direction counts,
    // so the fixed-point scale of the result does not matter. Without a transform the answer is 0.
    POINTL in = {10000, 0}, out = {0, 0};
    if (pxo == NULL || !XFORMOBJ_bApplyXform(pxo, XF_LTOFX, 1, &in, &out))
        return 0;
    LONG x = out.x, y = out.y;
    // Directions along an axis are answered exactly here, which also keeps zero out of the
    // divisions below. Device y grows downwards, so a negative y is a turn of 90 degrees
    // counter-clockwise.
    if (y == 0)
        return x < 0 ? 1800 : 0;
    if (x == 0)
        return y < 0 ? 900 : 2700;
    double ax = std::fabs((double)x), ay = std::fabs((double)y);
    BOOL bSteep = ay > ax;
    // The ratio is taken smaller over larger so that it stays between 0 and 1, where the continued
    // fraction converges quickly. A steep vector yields the complementary angle, which is turned
    // back by subtracting from a quarter turn (355/226, half of the approximation 355/113 for pi).
    double s = bSteep ? ax / ay : ay / ax, s2 = s * s;
    double t = 17; // s / (1 + 1s²/(3 + 4s²/(5 + ... + 64s²/17))), from the innermost term
    for (int k = 8; k >= 1; k--)
        t = (2 * k - 1) + k * k * s2 / t;
    double dAngle = s / t;
    if (bSteep)
        dAngle = 355.0 / 226.0 - dAngle;
    // The factor is 1800 divided by 355/113, so half a turn gives 1800, and the cast drops the
    // fraction. For an output of (300, -400) the ratio is 0.75, the angle 53.13 degrees and a is
    // 531.
    LONG a = (LONG)(dAngle * 203400.0 / 355.0);
    LONG X = x, Y = -y; // the angle is taken counter-clockwise with y up
    // The angle so far lies in the first quadrant, and the signs place it. With a = 531, (-300,
    // -400) gives 1269, (-300, 400) gives 2331 and (300, 400) gives 3069. The final remainder
    // turns 3600 into 0 when a was cut to zero.
    if (X > 0 && Y > 0)
        return a;
    if (X < 0 && Y > 0)
        return 1800 - a;
    if (X < 0)
        return 1800 + a;
    return (3600 - a) % 3600;
}

// Length of a font vector on the device, in whole pixels. The transform answers in sixteenths of a
// pixel and the sum rounds up: 160 gives 10, 161 gives 11. Taking the length of the vector keeps
// the result right for rotated text, and 0 comes back when there is no transform.
static LONG XformLength(XFORMOBJ *pxo, LONG x, LONG y)
{
    POINTL in = {x, y}, out = {0, 0};
    if (pxo == NULL || !XFORMOBJ_bApplyXform(pxo, XF_LTOFX, 1, &in, &out))
        return 0;
    return (ZVHypot(out.x, out.y) + 15) >> 4;
}

static LONG DbcsBaseline(const ZVIFIMETRICS *pifi)
{
    SHORT sSum = (SHORT)(pifi->fwdWinAscender + pifi->fwdWinDescender);
    // Takes 144/1168 of the sum; 584 is half the divisor, so a positive result is rounded to the
    // nearest unit. A sum of 1000 gives 144584 / 1168 = 123.
    return ((LONG)sSum * 144 + 584) / 1168;
}

static BOOL GetFontOffset(PDEV *pPDev, XFORMOBJ *pxo, FONTOBJ *pfo, const ZVIFIMETRICS *pDev,
                          const ZVIFIMETRICS *pTT, BOOL bVertical, POINTL *pptl)
{
    // The offset is first worked out in font units, by vertical or horizontal text and by whether
    // TrueType metrics were passed, and then sent through the font's transform. Text that needs no
    // shift returns zeros without touching the transform, so a missing transform fails only in the
    // other cases.
    BOOL bTT = (pfo->flFontType & FO_TYPE_TRUETYPE) && pTT != NULL;
    BOOL bBaseline = (pPDev->dwFlags & PDEVF_DBCSBASELINE) != 0;
    POINTL ptl = {0, 0};
    if (bVertical && bTT) {
        SHORT sSum = (SHORT)(pTT->fwdWinAscender + pTT->fwdWinDescender);
        // The product comes before the division so that no fraction is lost early: a sum of 1200
        // with a widest advance of 1000 on an em of 1000 gives 1200.
        ptl.x = (LONG)sSum * pTT->fwdMaxCharInc / pTT->fwdUnitsPerEm;
        ptl.y = pTT->fwdWinDescender;
    } else if (bVertical) {
        ptl.x = (LONG)pDev->fwdWinAscender * pDev->fwdMaxCharInc / pDev->fwdUnitsPerEm;
        ptl.y = bBaseline ? DbcsBaseline(pDev) : 0;
    } else if (bTT && IsDbcsCharSet(pTT->jWinCharSet)) {
        // Moves the string by the difference of the two descents, so that the device glyphs sit
        // where the TrueType ones would: 250 against 200 gives 50.
        ptl.y = (LONG)pTT->fwdWinDescender - pDev->fwdWinDescender;
    } else if (!bTT && IsDbcsCharSet(pDev->jWinCharSet) && bBaseline) {
        ptl.y = DbcsBaseline(pDev);
    } else {
        pptl->x = pptl->y = 0;
        return TRUE;
    }
    if (pxo == NULL || !XFORMOBJ_bApplyXform(pxo, XF_LTOL, 1, &ptl, pptl))
        return FALSE;
    return TRUE;
}

// Proportional double-byte substitutes: the glyph is centred on its cell.
static void AdjustCurrentPoint(BOOL bVertical, FONTOBJ *pfo, const GLYPHPOS *pgp, WORD wCode,
                               LONG lCharWidth, LONG lEmHeight, POINTL *pptl)
{
    *pptl = pgp->ptl;
    GLYPHDATA *pgd = NULL;
    HGLYPH hg = pgp->hg;
    // When the bitmap cannot be had, the engine's own position, already stored above, stays in
    // force.
    if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, (PVOID *)&pgd) != 1 || pgd == NULL ||
        pgd->gdf.pgb == NULL)
        return;
    const GLYPHBITS *pgb = pgd->gdf.pgb;
    // A code with a second byte lies above 254 and fills the whole cell; a single byte fills half,
    // so half of its cell is a quarter of the width. With a cell of 24, a double-byte glyph at x =
    // 100 with origin 2 and width 20 lands at 100 + 2 + 10 - 12 = 100.
    BOOL bDouble = wCode > 254;
    if (!bVertical)
        pptl->x = pgp->ptl.x + pgb->ptlOrigin.x + pgb->sizlBitmap.cx / 2 -
                  (bDouble ? lCharWidth / 2 : lCharWidth / 4);
    else
        pptl->y = pgp->ptl.y + pgb->ptlOrigin.y + pgb->sizlBitmap.cy / 2 -
                  (bDouble ? lEmHeight / 2 : lEmHeight / 4);
}

// ---- Codes ----------------------------------------------------------------------

// Windows-1252 codes 0x80..0x9F; the five it leaves undefined carry their own value.
static const WORD s_awCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The character-code table: codes 0x20..0xFF with their Unicode values.
struct ZVCODE
{
    BYTE bCode;
    BYTE bZero;
    WORD wUnicode;
};

static const ZVCODE *ZvCode()
{
    static ZVCODE s_aTable[224];
    static BOOL s_bMade = FALSE;
    if (!s_bMade) {
        for (int i = 0; i < 224; i++) {
            BYTE b = (BYTE)(0x20 + i);
            s_aTable[i].bCode = b;
            s_aTable[i].bZero = 0;
            // Outside 0x80..0x9F the code and its Unicode value are the same number. Inside it the
            // table above decides: code 0x93 becomes 0x201C.
            s_aTable[i].wUnicode = (b >= 0x80 && b <= 0x9F) ? s_awCp1252High[b - 0x80] : b;
        }
        s_bMade = TRUE;
    }
    return s_aTable;
}

// Searches the table backwards from the Unicode value to the code: U+20AC gives 0x80. A character
// with no entry, including the 0 used when the string has no text, becomes CODE_UNKNOWN.
static WORD SingleByteCode(WCHAR wc)
{
#ifndef ZV_KERNEL_MODE
    if (wc >= 0xF000) // U+F000..U+FFFF (symbol faces' private area) by the low byte
        wc = (WCHAR)(wc & 0xFF);
#endif
    const ZVCODE *pTable = ZvCode();
    for (int i = 0; i < 224; i++)
        if (pTable[i].wUnicode == wc)
            return pTable[i].bCode;
    return CODE_UNKNOWN;
}

// The character as the device's double-byte code page writes it: lead byte
// first (in the low byte of the word), a single byte leaving the second 0.
static WORD DoubleByteCode(WCHAR wc)
{
    CHAR ab[2] = {0, 0};
    ULONG cb = 0;
    EngUnicodeToMultiByteN(ab, 2, &cb, &wc, sizeof(WCHAR));
    if (cb == 0)
        return CODE_UNKNOWN;
    // The casts to BYTE matter, as a CHAR of 0x80 or more may be negative and would fill the upper
    // bits. The bytes 0x82 0xA0 become the word 0xA082, which a little-endian write puts out in
    // the order lead, trail.
    return (WORD)((BYTE)ab[0] | (cb > 1 ? (WORD)(BYTE)ab[1] << 8 : 0));
}

// ---- Colours ---------------------------------------------------------------------

DWORD JnlTextColor(PDEV *pPDev, BRUSHOBJ *pboFore)
{
    ULONG iColor = pboFore ? pboFore->iSolidColor : 0;
    // A pattern brush has no single colour to give, so its text is printed black, as is text
    // without a brush.
    if (iColor == BR_NOT_SOLID)
        iColor = 0;
    // Black-text mode leaves white alone, so white lettering on a dark ground does not vanish into
    // it. Every other colour becomes black.
    if (ZVJnlPDev(pPDev)->dwFlags & JNLF_BLACKTEXT)
        return (iColor & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0;
    return JnlDeviceColor(pPDev, iColor);
}

// ---- The string's glyphs ---------------------------------------------------------

// The next batch of the string's glyph positions, *pbMore as the enumeration
// answers; FALSE when it fails or gives glyphs without their positions.
static BOOL NextGlyphs(STROBJ *pstro, ULONG *pc, GLYPHPOS **ppgp, BOOL *pbMore)
{
    *pc = 0;
    *ppgp = NULL;
    *pbMore = STROBJ_bEnum(pstro, pc, ppgp);
    // DDI_ERROR is not zero, so without this test a failed enumeration would look like one with
    // more to come. An empty batch may come without an array.
    return *pbMore != (BOOL)DDI_ERROR && (*pc == 0 || *ppgp != NULL);
}

// Walks the enumerated batches of a string without a position array from the
// start: batch(c, pgp, cDone) gets each batch with the count of the glyphs
// before it and answers whether to go on. FALSE when the enumeration fails.
template <typename Batch>
static BOOL EachGlyphBatch(STROBJ *pstro, Batch batch)
{
    ULONG cDone = 0;
    STROBJ_vEnumStart(pstro);
    BOOL bMore;
    do {
        ULONG c;
        GLYPHPOS *pgp;
        if (!NextGlyphs(pstro, &c, &pgp, &bMore))
            return FALSE;
        // Stopping on the callback's wish still returns TRUE, because FALSE is kept for a failing
        // enumeration. A callback that stops over an error of its own has to leave that in a
        // variable of the caller.
        if (!batch(c, pgp, cDone))
            break;
        cDone += c;
    } while (bMore);
    return TRUE;
}

// Every glyph position of the string in one array (ZVMemFree); NULL when the
// string cannot give them.
static GLYPHPOS *AllGlyphs(STROBJ *pstro)
{
    ULONG cAll = pstro->cGlyphs;
    GLYPHPOS *pgpAll = (GLYPHPOS *)ZVMemAlloc((SIZE_T)cAll * sizeof(GLYPHPOS));
    if (pgpAll == NULL)
        return NULL;
    // The positions are copied even when the string already holds them, so the caller frees the
    // result the same way in both cases.
    if (pstro->pgp != NULL) {
        memcpy(pgpAll, pstro->pgp, (SIZE_T)cAll * sizeof(GLYPHPOS));
        return pgpAll;
    }
    ULONG cCopied = 0;
    BOOL bFits = TRUE;
    BOOL bEnum = EachGlyphBatch(pstro, [&](ULONG c, GLYPHPOS *pgp, ULONG cDone) {
        // Batches are checked against the room left before anything is copied. With 10 glyphs
        // announced, batches of 6 and 5 fail at the second, since 5 is more than 4, and the whole
        // string is given up. Too few glyphs are caught after the walk.
        bFits = c <= cAll - cDone;
        if (bFits) {
            memcpy(pgpAll + cDone, pgp, (SIZE_T)c * sizeof(GLYPHPOS));
            cCopied = cDone + c;
        }
        return bFits && cCopied < cAll;
    });
    if (!bEnum || !bFits || cCopied != cAll) {
        ZVMemFree(pgpAll);
        return NULL;
    }
    return pgpAll;
}

// For such strings only the first glyph's position is used; the others are worked out from the
// constant advance, here and in DrawGlyphs alike.
static BOOL IsFixedPlacement(STROBJ *pstro)
{
    return pstro->ulCharInc != 0 && (pstro->flAccel & SO_FLAG_DEFAULT_PLACEMENT);
}

// ---- JNL_TEXTOUT -----------------------------------------------------------------

struct TEXTCHAR
{
    WORD wCode;
    POINTL ptl;
};

// The short form cuts each value to 16 bits without a test, so the caller must have checked the
// values with JnlNeedsLong first. The write stands before bOk so that it still takes place after
// an earlier one failed.
static BOOL WriteLongs(PDEV *pPDev, const LONG *pl, DWORD c, BOOL bLong)
{
    BOOL bOk = TRUE;
    for (DWORD i = 0; i < c; i++) {
        if (bLong) {
            bOk = JnlWrite(pPDev, &pl[i], sizeof(LONG)) && bOk;
        } else {
            SHORT s = (SHORT)pl[i];
            bOk = JnlWrite(pPDev, &s, sizeof(s)) && bOk;
        }
    }
    return bOk;
}

// Writes one text record: head, attributes, extra rectangles, opaque rectangle with its colour,
// glyph count, base offset, then the characters. All codes and positions are gathered first,
// because the choice of short or long form must be known before the head goes out. dwEntry must be
// a valid entry number; its entry is used untested.
static BOOL SendTextOut(PDEV *pPDev, STROBJ *pstro, FONTOBJ *pfo, XFORMOBJ *pxo, RECTL *prclExtra,
                        RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, DWORD dwEntry,
                        const ZVIFIMETRICS *pDev, const ZVIFIMETRICS *pTT)
{
    const DEVFONTENTRY *pe = DevFontEntry(pPDev, dwEntry);
    // The record's font number is the entry's font id; verticality travels in
    // attribute bit 2 alone, the u16 word has no room for bit 31.
    BOOL bVertical = pe->lTwin != 0;
    BOOL bSubst = (pfo->flFontType & FO_TYPE_TRUETYPE) && pTT != NULL;
    const ZVIFIMETRICS *pm = bSubst ? pTT : pDev;
    BOOL bDbcs = IsDbcsCharSet(pm->jWinCharSet);
    DWORD dwPlace = 0;
    if ((pm->jWinPitchAndFamily & ZVIFI_VARIABLE_PITCH) && bDbcs)
        dwPlace = bVertical ? DBCS_PLACE_VERTICAL : DBCS_PLACE_HORIZONTAL;

    ULONG cGlyphs = pstro->cGlyphs;
    if (cGlyphs == 0)
        return FALSE; // nothing is written for an empty string

    LONG lCharWidth = XformLength(pxo, bDbcs ? pm->fwdMaxCharInc : pm->fwdAveCharWidth, 0);
    LONG lEmHeight = XformLength(pxo, 0, pm->fwdUnitsPerEm);

    GLYPHPOS *pgp = AllGlyphs(pstro);
    TEXTCHAR *pChars = (TEXTCHAR *)ZVMemAlloc((SIZE_T)cGlyphs * sizeof(TEXTCHAR));
    POINTL ptlBase = {0, 0};
    // Everything that can fail before output is tried here, while no part of the record has been
    // written.
    if (pgp == NULL || pChars == NULL ||
        !GetFontOffset(pPDev, pxo, pfo, pDev, pTT, bVertical, &ptlBase)) {
        ZVMemFree(pgp);
        ZVMemFree(pChars);
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL bDbcsSubst = bSubst && IsDbcsCharSet(pDev->jWinCharSet);
    for (ULONG i = 0; i < cGlyphs; i++) {
        WCHAR wc = pstro->pwszOrg ? pstro->pwszOrg[i] : 0;
        // For a device font the glyph handle itself carries the code in its low 16 bits. For a
        // substituted face the handle belongs to the TrueType font, so the code is made from the
        // string's text, which is read in step with the glyphs.
        if (!bSubst)
            pChars[i].wCode = (WORD)(pgp[i].hg & 0xFFFF);
        else if (bDbcsSubst)
            pChars[i].wCode = DoubleByteCode(wc);
        else
            pChars[i].wCode = SingleByteCode(wc);
        // Each position builds on the one before: a first x of 100 and an advance of 12 give 100,
        // 112, 124.
        if (IsFixedPlacement(pstro) && i > 0) {
            pChars[i].ptl = pChars[i - 1].ptl;
            if (pstro->flAccel & SO_VERTICAL)
                pChars[i].ptl.y += (LONG)pstro->ulCharInc;
            else
                pChars[i].ptl.x += (LONG)pstro->ulCharInc;
        } else if (IsFixedPlacement(pstro)) {
            pChars[i].ptl = pgp[i].ptl;
        } else if (bDbcsSubst && dwPlace != 0) {
            AdjustCurrentPoint(dwPlace == DBCS_PLACE_VERTICAL, pfo, &pgp[i], pChars[i].wCode,
                               lCharWidth, lEmHeight, &pChars[i].ptl);
        } else {
            pChars[i].ptl = pgp[i].ptl;
        }
    }
    ZVMemFree(pgp);

    // The form follows every value the record carries, not the background
    // rectangle alone: any of them beyond 16 bits takes the long form.
    DWORD cExtra = GetExtraRects(prclExtra);
    // The attributes hold the number of rectangles in 16 bits, so any beyond 65535 are left out.
    // The same capped count drives the size and the loop that writes them.
    if (cExtra > 0xFFFF)
        cExtra = 0xFFFF;
    BOOL bLong = JnlRectNeedsLong(&pstro->rclBkGround) || JnlNeedsLong(lCharWidth) ||
                 JnlNeedsLong(lEmHeight) || JnlNeedsLong(ptlBase.x) || JnlNeedsLong(ptlBase.y) ||
                 (prclOpaque != NULL && JnlRectNeedsLong(prclOpaque));
    for (DWORD i = 0; i < cExtra && !bLong; i++)
        bLong = JnlRectNeedsLong(&prclExtra[i]);
    for (ULONG i = 0; i < cGlyphs && !bLong; i++)
        bLong = JnlNeedsLong(pChars[i].ptl.x) || JnlNeedsLong(pChars[i].ptl.y);

    // The colour is a record of its own and has to precede the head; any later it would land in
    // the middle of this record's data.
    SendSetTextColor(pPDev, JnlTextColor(pPDev, pboFore));

    BYTE bFlags = JNL_TEXT_ATTRIBUTES | JNL_TEXT_CHARACTERS | (prclOpaque ? JNL_TEXT_OPAQUE : 0);
    BOOL bOk;
    if (bLong) {
        JNLTEXTOUTL head = {JNL_TEXTOUT_L, bFlags, pe->wFontId, {}, lCharWidth, lEmHeight};
        head.rcBackground = {pstro->rclBkGround.left, pstro->rclBkGround.top,
                             pstro->rclBkGround.right, pstro->rclBkGround.bottom};
        bOk = JnlWrite(pPDev, &head, sizeof(head));
    } else {
        JNLTEXTOUT head = {JNL_TEXTOUT,       bFlags,          pe->wFontId, {},
                           (SHORT)lCharWidth, (SHORT)lEmHeight};
        head.rcBackground = {(SHORT)pstro->rclBkGround.left, (SHORT)pstro->rclBkGround.top,
                             (SHORT)pstro->rclBkGround.right, (SHORT)pstro->rclBkGround.bottom};
        bOk = JnlWrite(pPDev, &head, sizeof(head));
    }

    JNLTEXTATTR attr;
    memset(&attr, 0, sizeof(attr));
    // A rectangle takes four 16-bit or four 32-bit values. Three extra rectangles make 8 + 24 = 32
    // in the short form and 8 + 48 = 56 in the long one.
    attr.cbRest = 8 + cExtra * (bLong ? 16 : 8);
    attr.bAttributes = (BYTE)(((pfo->flFontType & FO_SIM_ITALIC) ? JNL_TEXTATTR_ITALIC : 0) |
                              ((pfo->flFontType & FO_SIM_BOLD) ? JNL_TEXTATTR_BOLD : 0) |
                              (bVertical ? JNL_TEXTATTR_VERTICAL : 0));
    attr.sEscapement = (SHORT)ZVGetOrientation(pxo);
    attr.cExtra = (WORD)cExtra;
    bOk = JnlWrite(pPDev, &attr, sizeof(attr)) && bOk;
    for (DWORD i = 0; i < cExtra; i++)
        bOk = JnlWriteRect(pPDev, &prclExtra[i], bLong) && bOk;

    if (prclOpaque != NULL) {
        DWORD dwOpaque = pboOpaque ? JnlDeviceColor(pPDev, pboOpaque->iSolidColor) : 0xFFFFFF;
        bOk = JnlWriteRect(pPDev, prclOpaque, bLong) && bOk;
        bOk = JnlWrite(pPDev, &dwOpaque, sizeof(dwOpaque)) && bOk;
    }

    // The count is stored negated: five glyphs are written as 0xFFFFFFFB.
    DWORD dwCount = (DWORD)(-(LONG)cGlyphs);
    bOk = JnlWrite(pPDev, &dwCount, sizeof(dwCount)) && bOk;
    const LONG alBase[2] = {ptlBase.x, ptlBase.y};
    bOk = WriteLongs(pPDev, alBase, 2, bLong) && bOk;
    // Each character is its code, a zero word and its position, 8 bytes in the short form and 12
    // in the long one.
    for (ULONG i = 0; i < cGlyphs; i++) {
        const WORD aw[2] = {pChars[i].wCode, 0};
        const LONG al[2] = {pChars[i].ptl.x, pChars[i].ptl.y};
        bOk = JnlWrite(pPDev, aw, sizeof(aw)) && bOk;
        bOk = WriteLongs(pPDev, al, 2, bLong) && bOk;
    }
    ZVMemFree(pChars);
    // The page has device-font text once a record was written.
    ZVJnlPDev(pPDev)->dwFlags &= ~JNLF_NODEVTEXT;
    return bOk;
}

// ---- Glyph records ----------------------------------------------------------------

static BOOL FetchGlyph(FONTOBJ *pfo, HGLYPH hg, GLYPHBITS **ppgb)
{
    GLYPHDATA *pgd = NULL;
    if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, (PVOID *)&pgd) != 1 || pgd == NULL ||
        pgd->gdf.pgb == NULL)
        return FALSE;
    *ppgb = pgd->gdf.pgb;
    return TRUE;
}

// Sends a glyph either in full or, if it was sent before, as a reference to its cache number. The
// sign of the follow field separates the two: a positive value is the size of the glyph head and
// padded bitmap behind it, a negative one is the cache number with nothing behind it.
BOOL SendDrawGlyphBmp(PDEV *pPDev, POINTL ptl, BRUSHOBJ *pboFore, FONTOBJ *pfo, HGLYPH hg)
{
    GLYPHBITS *pgb = NULL;
    if (!FetchGlyph(pfo, hg, &pgb))
        return FALSE;
    LONG cx = pgb->sizlBitmap.cx, cy = pgb->sizlBitmap.cy;
    if (cx <= 0 || cy <= 0)
        return TRUE; // a glyph without pixels (a space) draws nothing
    // Rows are padded to whole bytes and the bitmap as a whole to 4 bytes: 20 by 30 pixels take 3
    // * 30 = 90 bytes, padded to 92. The limit below leaves room for the padding and the head
    // within a LONG.
    ULONGLONG cbBits = (ULONGLONG)((cx + 7) / 8) * (ULONGLONG)cy;
    if (cbBits > 0x7FFFFF00) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD cbPadded = (DWORD)((cbBits + 3) & ~3ULL);
    // The short follow holds the glyph head plus the padded bitmap; it takes
    // the short form only when that whole size fits its 16 bits.
    BOOL bLong = JnlNeedsLong(cx) || JnlNeedsLong(cy) || JnlNeedsLong(ptl.x) ||
                 JnlNeedsLong(ptl.y) || sizeof(JNLGLYPHHEAD) + cbPadded > JNL_SHORT_MAX;

    WORD wCache = 0;
    BOOL bReference = FALSE;
    // A font whose iUniq is 0 is one the engine asks drivers not to cache. Empty and oversized
    // glyphs have returned by now, so no cache number is entered for a bitmap that would then not
    // be sent.
    if ((pPDev->dwFlags & PDEVF_GLYPHCACHE) && ZVJnlPDev(pPDev)->pGlyphBank != NULL &&
        pfo->iUniq != 0) {
        wCache = SearchGlyph(pPDev, hg, pfo);
        bReference = wCache != 0;
        // A new glyph gets its number now and carries it in its head, so that later references can
        // name it. With 0, when no node is left, it is sent in full without being cached.
        if (!bReference)
            wCache = CacheGlyph(pPDev, hg, pfo);
    }
    SendSetTextColor(pPDev, JnlTextColor(pPDev, pboFore));

    BOOL bOk;
    if (bLong) {
        LONG lFollow = bReference ? -(LONG)wCache : (LONG)(sizeof(JNLGLYPHHEADL) + cbPadded);
        JNLGLYPHBMPL head = {JNL_GLYPHBMP_L, {0, 0, 0}, lFollow, ptl.x, ptl.y};
        bOk = JnlWrite(pPDev, &head, sizeof(head));
        if (!bReference) {
            JNLGLYPHHEADL gh = {wCache, 0, (DWORD)cbBits, cx, cy};
            bOk = JnlWrite(pPDev, &gh, sizeof(gh)) && bOk;
        }
    } else {
        SHORT sFollow =
            bReference ? (SHORT) - (LONG)wCache : (SHORT)(sizeof(JNLGLYPHHEAD) + cbPadded);
        JNLGLYPHBMP head = {JNL_GLYPHBMP, 0, sFollow, (SHORT)ptl.x, (SHORT)ptl.y};
        bOk = JnlWrite(pPDev, &head, sizeof(head));
        if (!bReference) {
            JNLGLYPHHEAD gh = {wCache, (WORD)cbBits, (SHORT)cx, (SHORT)cy};
            bOk = JnlWrite(pPDev, &gh, sizeof(gh)) && bOk;
        }
    }
    if (!bReference) {
        // The head gives the size without padding, while the follow field counts it, so the zeros
        // must make up exactly the difference: 90 bytes of bitmap and 2 zeros in the example
        // above.
        bOk = JnlWrite(pPDev, pgb->aj, (DWORD)cbBits) && bOk;
        bOk = JnlWriteZeros(pPDev, cbPadded - (DWORD)cbBits) && bOk;
    }
    return bOk;
}

BOOL JnlOfferBarcode(PDEV *pPDev, ULONG c, GLYPHPOS *pgp, FONTOBJ *pfo, BRUSHOBJ *pboFore,
                     BOOL *pbOk)
{
    return BarOfferRun(pPDev, ZVJnlPDev(pPDev)->pBarcode, c, pgp, pfo, pboFore, pbOk);
}

static BOOL DrawGlyphs(PDEV *pPDev, ULONG c, GLYPHPOS *pgp, FONTOBJ *pfo, BRUSHOBJ *pboFore,
                       POINTL ptlStart, LONG lInc, DWORD dwPlace)
{
    BOOL bBarOk = TRUE;
    // The barcode renderer is offered only runs in which every glyph has its own position. Once it
    // takes the run, its result is the answer and no glyph is sent here.
    if (!(dwPlace & PLACE_FIXED) && JnlOfferBarcode(pPDev, c, pgp, pfo, pboFore, &bBarOk))
        return bBarOk;
    for (ULONG k = 0; k < c; k++) {
        POINTL ptl = pgp[k].ptl;
        if (dwPlace & PLACE_FIXED) {
            ptl = ptlStart;
            if (dwPlace & PLACE_VERTICAL)
                ptl.y += (LONG)k * lInc;
            else
                ptl.x += (LONG)k * lInc;
        }
        GLYPHBITS *pgb = NULL;
        if (!FetchGlyph(pfo, pgp[k].hg, &pgb))
            return FALSE;
        // The origin leads from the pen position to the top-left pixel of the bitmap, which is
        // what SendDrawGlyphBmp expects: a pen y of 200 with an origin of -18 gives 182.
        ptl.x += pgb->ptlOrigin.x;
        ptl.y += pgb->ptlOrigin.y;
        if (!SendDrawGlyphBmp(pPDev, ptl, pboFore, pfo, pgp[k].hg))
            return FALSE;
    }
    return TRUE;
}

// Picks the way a string goes out. dwEntry ends up as the device font to print with, chosen by
// substitution or named by the font itself, and SendTextOut writes the record; with 0 the opaque
// rectangle, the glyph bitmaps and the extra rectangles are sent one after another.
BOOL JnlTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix)
{
    PDEV *pPDev = JnlSurfacePDev(pso);
    if (pPDev == NULL || pstro == NULL || pfo == NULL) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    pJnl->dwSubstFont = 0;
    XFORMOBJ *pxo = FONTOBJ_pxoGetXform(pfo);

    // Splitting comes before any output, so that each clip rectangle gets a complete call with its
    // own clip.
    if (NeedsSplit(pPDev, pco))
        return SplitClip(pco, [&](CLIPOBJ *prc) {
            return JnlTextOut(pso, pstro, pfo, prc, prclExtra, prclOpaque, pboFore, pboOpaque,
                              pptlOrg, mix);
        });

    ZVIFIMETRICS ifiDev, ifiTT;
    memset(&ifiDev, 0, sizeof(ifiDev));
    memset(&ifiTT, 0, sizeof(ifiTT));
    DWORD dwEntry = 0;
    BOOL bHaveTT = FALSE;
    if ((pPDev->dwFlags & PDEVF_TTSUBST) && (pfo->flFontType & FO_TYPE_TRUETYPE)) {
        bHaveTT = FontObjMetrics(pfo, &ifiTT);
        if (bHaveTT)
            dwEntry = ZVGetSubstFontID(pPDev, pfo, &ifiTT);
        if (dwEntry != 0) {
            if (!EntryMetrics(pPDev, dwEntry, &ifiDev)) {
                ZVSetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            if (!_CheckSubstStr(pxo))
                dwEntry = 0; // a distorted transform: the string goes out as glyphs
        }
        pJnl->dwSubstFont = dwEntry;
    } else if (pfo->flFontType & FO_TYPE_DEVICE) {
        // The face number of a device font is its entry number, counted from 1.
        dwEntry = pfo->iFace;
        BOOL bMetrics = DevFontEntry(pPDev, dwEntry) != NULL;
#ifndef ZV_KERNEL_MODE
        if (bMetrics && pPDev->pDevFonts[dwEntry - 1].pIfi != NULL)
            bMetrics = EntryMetrics(pPDev, dwEntry, &ifiDev);
        else
#endif
            // A font object without metrics takes those of the entry itself.
            bMetrics =
                bMetrics && (FontObjMetrics(pfo, &ifiDev) || EntryMetrics(pPDev, dwEntry, &ifiDev));
        if (!bMetrics) {
            ZVSetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }

    SendClip(pPDev, pco);

    // The TrueType metrics are passed on only for a substituted face. NULL tells SendTextOut that
    // the glyph handles already hold device codes.
    if (dwEntry != 0)
        return SendTextOut(pPDev, pstro, pfo, pxo, prclExtra, prclOpaque, pboFore, pboOpaque,
                           dwEntry, &ifiDev,
                           bHaveTT && (pfo->flFontType & FO_TYPE_TRUETYPE) ? &ifiTT : NULL);

    // The background has to be sent before the glyphs, or it would cover them.
    if (prclOpaque != NULL)
        SendRects(pPDev, pboOpaque, prclOpaque, TRUE, mix);
    DWORD dwPlace = PLACE_BASE;
    if (IsFixedPlacement(pstro))
        dwPlace |= PLACE_FIXED;
    if (pstro->flAccel & SO_VERTICAL)
        dwPlace |= PLACE_VERTICAL;
    LONG lInc = (LONG)pstro->ulCharInc;

    BOOL bOk = TRUE;
    if (pstro->pgp != NULL) {
        if (pstro->cGlyphs != 0)
            bOk = DrawGlyphs(pPDev, pstro->cGlyphs, pstro->pgp, pfo, pboFore, pstro->pgp[0].ptl,
                             lInc, dwPlace);
    } else {
        POINTL ptlFirst = {0, 0};
        // The first glyph of the first batch that is not empty stays the origin for the whole
        // string. With x = 100, an advance of 12 and ten glyphs done, the next batch starts at
        // 220.
        BOOL bEnum = EachGlyphBatch(pstro, [&](ULONG c, GLYPHPOS *pgp, ULONG cDone) {
            if (c == 0)
                return TRUE;
            if (cDone == 0)
                ptlFirst = pgp[0].ptl;
            POINTL ptlStart = ptlFirst;
            if (dwPlace & PLACE_VERTICAL)
                ptlStart.y += (LONG)cDone * lInc;
            else
                ptlStart.x += (LONG)cDone * lInc;
            bOk = DrawGlyphs(pPDev, c, pgp, pfo, pboFore, ptlStart, lInc, dwPlace);
            return bOk;
        });
        // A glyph that fails ends the walk early, but EachGlyphBatch still answers TRUE, so both
        // results are needed.
        bOk = bOk && bEnum;
    }
    if (bOk && GetExtraRects(prclExtra) > 0)
        SendRects(pPDev, pboFore, prclExtra, FALSE, mix);
    return bOk;
}
