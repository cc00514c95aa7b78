// Pen, brush, text colour and mix records. Each is written only when it
// differs from the last one of its kind on the page; the page starts with an
// implicit pen and brush that are never written.
#include <cstring>

#include "jnl_module.h"

#define PEN_STYLES_MAX 0x10000 // style entries a pen record can carry

// Grey on a monochrome device: g = (38 R + 76 G + 14 B) >> 7 in all three bytes.
DWORD BrushObj_TransColor(PDEV *pPDev, DWORD dwColor)
{
    if (pPDev->dwDriverMode & DRVMODE_COLOR)
        return dwColor & 0xFFFFFF;
    DWORD r = dwColor & 0xFF, g = (dwColor >> 8) & 0xFF, b = (dwColor >> 16) & 0xFF;
    DWORD grey = (38 * r + 76 * g + 14 * b) >> 7;
    return grey * 0x010101;
}

// The engine gives blue in the low byte: exchange bytes 0 and 2, then grey it.
DWORD JnlDeviceColor(PDEV *pPDev, ULONG iSolidColor)
{
    DWORD dwRgb =
        ((iSolidColor & 0xFF) << 16) | (iSolidColor & 0xFF00) | ((iSolidColor >> 16) & 0xFF);
    return BrushObj_TransColor(pPDev, dwRgb);
}

BOOL SendSetTextColor(PDEV *pPDev, DWORD dwColor)
{
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    if (dwColor == pJnl->dwLastTextColor)
        return TRUE;
    const JNLSETTEXTCOLOR rec = {JNL_SETTEXTCOLOR, (BYTE)dwColor, (BYTE)(dwColor >> 8),
                                 (BYTE)(dwColor >> 16)};
    JnlWrite(pPDev, &rec, sizeof(rec));
    pJnl->dwLastTextColor = dwColor;
    return TRUE;
}

BOOL SendSetRop2Mix(PDEV *pPDev, MIX mix)
{
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    if ((mix & 0xFFFF) == pJnl->dwLastMix)
        return TRUE;
    JNLSETROP2MIX rec = {JNL_SETROP2MIX, 0, (WORD)mix};
    JnlWrite(pPDev, &rec, sizeof(rec));
    pJnl->dwLastMix = mix & 0xFFFF;
    return TRUE;
}

// A length of the line attributes on the device: the integer parts of the
// transform's first row times the length, as a vector length. The length is
// transformed as the engine gives it, fraction included.
LONG TransCoordinate(XFORMOBJ *pxo, FLOATL eLength)
{
    LONG lPlain = (LONG)eLength;
    if (pxo == NULL)
        return lPlain ? lPlain : 1;
    FLOATOBJ_XFORM fx;
    if (XFORMOBJ_iGetFloatObjXform(pxo, &fx) == DDI_ERROR)
        return lPlain ? lPlain : 1;
    LONG x = (LONG)(fx.eM11 * eLength);
    LONG y = (LONG)(fx.eM12 * eLength);
    LONG l = ZVHypot(x, y);
    return l ? l : 1;
}

// Text, glyph and pen colour: the black-text rule, else the device conversion.
static DWORD PenColor(PDEV *pPDev, ULONG iSolidColor)
{
    if (ZVJnlPDev(pPDev)->dwFlags & JNLF_BLACKTEXT)
        return (iSolidColor & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0;
    return JnlDeviceColor(pPDev, iSolidColor);
}

// Whether the pen record carries a style array: a style is given and the
// record is not marked alternate, which only a cosmetic pen can be. The size
// and the writer both follow this one rule.
static BOOL PenHasStyleArray(const LINEATTRS *pla)
{
    if (pla == NULL || pla->pstyle == NULL || pla->cstyle == 0)
        return FALSE;
    return (pla->fl & LA_GEOMETRIC) || !(pla->fl & LA_ALTERNATE);
}

// Size of the pen record for these attributes; 0 when the style cannot be carried.
static DWORD PenObj_GetFullSize(LINEATTRS *pla)
{
    if (!PenHasStyleArray(pla))
        return JNL_SETPEN_SIZE;
    DWORD n = pla->cstyle * ((pla->cstyle & 1) ? 2 : 1);
    if (pla->cstyle > PEN_STYLES_MAX)
        return 0;
    return JNL_SETPEN_STYLED_SIZE + 4 * n;
}

// 1 when the record differs from the last pen of the page.
static int CheckCurrentPen(PDEV *pPDev, const BYTE *pbPen, DWORD cbPen)
{
    const BYTE *pbLast = ZVJnlPDev(pPDev)->pbLastPen;
    if (pbLast == NULL)
        return 1;
    // Type, style, join and cap, miter, width and colour; not the last word.
    if (memcmp(pbLast, pbPen, offsetof(JNLSETPEN, dwLast)) != 0)
        return 1;
    JNLSETPEN penNew, penOld;
    memcpy(&penNew, pbPen, sizeof penNew);
    memcpy(&penOld, pbLast, sizeof penOld);
    if (JnlPenHasEntries(penNew.bStyle) && JnlPenHasEntries(penOld.bStyle)) {
        JNLSETPENSTYLED styledNew, styledOld;
        memcpy(&styledNew, pbPen, sizeof styledNew);
        memcpy(&styledOld, pbLast, sizeof styledOld);
        DWORD n = styledNew.cEntries;
        if (n != styledOld.cEntries || cbPen != sizeof(JNLSETPENSTYLED) + 4 * n ||
            memcmp(pbPen + sizeof(JNLSETPENSTYLED), pbLast + sizeof(JNLSETPENSTYLED), 4 * n) != 0)
            return 1;
    }
    return 0;
}

static void KeepLastPen(PDEV *pPDev, PBYTE pbPen)
{
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    ZVMemFree(pJnl->pbLastPen);
    pJnl->pbLastPen = pbPen;
}

BOOL SendSetPen(PDEV *pPDev, LINEATTRS *pla, XFORMOBJ *pxo, BRUSHOBJ *pbo)
{
    DWORD cbPen = PenObj_GetFullSize(pla);
    if (cbPen == 0)
        return FALSE;
    PBYTE pb = (PBYTE)ZVMemAlloc(cbPen);
    if (pb == NULL)
        return FALSE;
    JNLSETPEN pen = {};
    pen.bType = JNL_SETPEN;
    BYTE bStyle = 0, bJoinCap = 0;
    SHORT sMiter = 0, sWidth = 1;
    if (pla != NULL) {
        if (pla->fl & LA_GEOMETRIC) {
            bStyle |= JNL_PEN_GEOMETRIC;
            if (pla->iJoin == JOIN_BEVEL)
                bJoinCap |= JNL_PEN_JOIN_BEVEL;
            else if (pla->iJoin == JOIN_MITER)
                bJoinCap |= JNL_PEN_JOIN_MITER;
            if (pla->iEndCap == ENDCAP_SQUARE)
                bJoinCap |= JNL_PEN_CAP_SQUARE;
            else if (pla->iEndCap == ENDCAP_BUTT)
                bJoinCap |= JNL_PEN_CAP_FLAT;
            sMiter = (SHORT)pla->eMiterLimit;
            sWidth = (SHORT)TransCoordinate(pxo, pla->elWidth.e);
        } else {
            if (pla->fl & LA_ALTERNATE)
                bStyle |= JNL_PEN_ALTERNATE;
            sWidth = (SHORT)pla->elWidth.l;
        }
        if (pla->pstyle != NULL && pla->cstyle != 0) {
            bStyle |= JNL_PEN_STYLED;
            if (pla->fl & LA_STARTGAP)
                bStyle |= JNL_PEN_STARTGAP;
            if (PenHasStyleArray(pla)) {
                // An odd style array is written twice in a row.
                DWORD nRepeat = (pla->cstyle & 1) ? 2 : 1;
                DWORD n = pla->cstyle * nRepeat;
                memcpy(pb + offsetof(JNLSETPENSTYLED, cEntries), &n, 4);
                for (DWORD r = 0; r < nRepeat; r++)
                    for (DWORD i = 0; i < pla->cstyle; i++) {
                        LONG l = (pla->fl & LA_GEOMETRIC) ? TransCoordinate(pxo, pla->pstyle[i].e)
                                                          : pla->pstyle[i].l;
                        memcpy(pb + sizeof(JNLSETPENSTYLED) + 4 * (r * pla->cstyle + i), &l, 4);
                    }
            }
        }
    }
    pen.bStyle = bStyle;
    pen.bJoinCap = bJoinCap;
    pen.sMiter = sMiter;
    pen.sWidth = sWidth;
    pen.dwColor =
        (pbo == NULL || pbo->iSolidColor == BR_NOT_SOLID) ? 0 : PenColor(pPDev, pbo->iSolidColor);
    memcpy(pb, &pen, sizeof pen);

    if (!CheckCurrentPen(pPDev, pb, cbPen)) {
        ZVMemFree(pb);
        return TRUE;
    }
    JnlWrite(pPDev, pb, cbPen);
    KeepLastPen(pPDev, pb);
    return TRUE;
}

// Size of a realised brush record: 12, or 16 and its bitmap part.
static DWORD RealisedSize(const BYTE *pbRealised)
{
    JNLSETBRUSH brush;
    memcpy(&brush, pbRealised, sizeof brush);
    if (brush.bKind != JNL_BRUSH_PATTERN)
        return sizeof(JNLSETBRUSH);
    JNLSETBRUSHPATTERN pattern;
    memcpy(&pattern, pbRealised, sizeof pattern);
    return sizeof(JNLSETBRUSHPATTERN) + pattern.cbPart;
}

// 1 when the brush differs from the last brush of the page.
static int CheckCurrentBrush(PDEV *pPDev, const BYTE *pbNew, DWORD cbNew)
{
    const BYTE *pbLast = ZVJnlPDev(pPDev)->pbLastBrush;
    if (pbLast == NULL || pbNew == NULL)
        return 1;
    JNLSETBRUSH brushNew, brushOld;
    memcpy(&brushNew, pbNew, sizeof brushNew);
    memcpy(&brushOld, pbLast, sizeof brushOld);
    if (brushOld.bType != brushNew.bType || brushOld.bKind != brushNew.bKind ||
        brushOld.bHatch != brushNew.bHatch)
        return 1;
    switch (brushNew.bKind) {
    case JNL_BRUSH_SOLID: return brushOld.dwColor != brushNew.dwColor;
    case JNL_BRUSH_HATCH:
        return brushOld.dwColor != brushNew.dwColor || brushOld.dwBack != brushNew.dwBack;
    default: {
        // The part size and the bitmap head, then the table and the data.
        const size_t offPart = offsetof(JNLSETBRUSHPATTERN, cbPart);
        if (RealisedSize(pbLast) != cbNew ||
            memcmp(pbLast + offPart, pbNew + offPart, 4 + sizeof(JNLBITMAPHEAD)) != 0)
            return 1;
        // Colour-table entries count by their first three bytes; the data by every byte.
        JNLBITMAPHEAD head;
        memcpy(&head, pbNew + sizeof(JNLSETBRUSHPATTERN), sizeof(head));
        const BYTE *pTableNew = pbNew + sizeof(JNLSETBRUSHPATTERN) + sizeof(head);
        const BYTE *pTableOld = pbLast + sizeof(JNLSETBRUSHPATTERN) + sizeof(head);
        for (DWORD i = 0; i + 4 <= head.cbTable; i += 4)
            if (memcmp(pTableNew + i, pTableOld + i, 3) != 0)
                return 1;
        return memcmp(pTableNew + head.cbTable, pTableOld + head.cbTable, head.cbData) != 0;
    }
    }
}

BOOL SendSetBrush(PDEV *pPDev, BRUSHOBJ *pbo)
{
    if (pbo == NULL)
        return FALSE;
    JNLSETBRUSH solid = {JNL_SETBRUSH, 0, JNL_BRUSH_SOLID, 0, 0, 0};
    const BYTE *pbRecord;
    DWORD cbRecord;
    if (pbo->iSolidColor != BR_NOT_SOLID) {
        solid.dwColor = JnlDeviceColor(pPDev, pbo->iSolidColor);
        pbRecord = (const BYTE *)&solid;
        cbRecord = sizeof solid;
    } else {
        pbRecord = (const BYTE *)BRUSHOBJ_pvGetRbrush(pbo);
        if (pbRecord == NULL)
            return FALSE;
        cbRecord = RealisedSize(pbRecord);
    }
    if (!CheckCurrentBrush(pPDev, pbRecord, cbRecord))
        return TRUE;

    // Without its copy the record could not be compared later: nothing is
    // written and the last brush stays.
    PBYTE pbCopy = (PBYTE)ZVMemAlloc(cbRecord);
    if (pbCopy == NULL)
        return FALSE;
    memcpy(pbCopy, pbRecord, cbRecord);
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    ZVMemFree(pJnl->pbLastBrush);
    pJnl->pbLastBrush = pbCopy;
    JnlWrite(pPDev, pbRecord, cbRecord);
    return TRUE;
}

// The page's implicit state: pen {97, 0, 0, 0, 10, 1, 0, 0xFFFFFF}, brush
// {98, 0, 0, 0, 0, 0xFFFFFF}, text colour 0 and mix 0x0D0D.
BOOL JnlStartPageState(PDEV *pPDev)
{
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    JnlEndPageState(pPDev);
    PBYTE pbPen = (PBYTE)ZVMemAlloc(sizeof(JNLSETPEN));
    PBYTE pbBrush = (PBYTE)ZVMemAlloc(sizeof(JNLSETBRUSH));
    if (pbPen == NULL || pbBrush == NULL) {
        ZVMemFree(pbPen);
        ZVMemFree(pbBrush);
        return FALSE;
    }
    const JNLSETPEN pen = {JNL_SETPEN, 0, 0, 0, 10, 1, 0, 0xFFFFFF};
    const JNLSETBRUSH brush = {JNL_SETBRUSH, 0, JNL_BRUSH_SOLID, 0, 0, 0xFFFFFF};
    memcpy(pbPen, &pen, sizeof pen);
    memcpy(pbBrush, &brush, sizeof brush);
    pJnl->pbLastPen = pbPen;
    pJnl->pbLastBrush = pbBrush;
    pJnl->dwLastTextColor = 0;
    pJnl->dwLastMix = JNL_MIX_DEFAULT;
    return TRUE;
}

void JnlEndPageState(PDEV *pPDev)
{
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    ZVMemFree(pJnl->pbLastPen);
    ZVMemFree(pJnl->pbLastBrush);
    pJnl->pbLastPen = NULL;
    pJnl->pbLastBrush = NULL;
}
