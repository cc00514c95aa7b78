// Selecting the stored pen and brush for drawing: line attributes and line
// patterns (dash patterns from the pattern generator, the alternate and the
// user styles), pattern selection with hatch and pattern-brush downloads,
// and the grey level.
#include "modulekey.h"
#include "pagegen.h"
#include "zvlasterr.h"
#include "win/loader.h"

#define DASH_USER            0x20000000u // pattern 5 holds the user style sent last
#define DASH_ALTERNATE       0x40000000u // pattern 5 holds the alternate style
#define LINE_USER            5           // line pattern of the user and alternate styles
#define PATTERN_SQUARE_MAX   64
#define PATTERN_ROW_MAX      8 // bytes of a source row taken
// The pattern brush is downloaded under the record type plus 6.
#define PATTERN_BRUSH_NUMBER (JNL_SETBRUSH + 6)

// ---- Pattern generator ---------------------------------------------------------

// Asks the pattern generator twice (size, then contents). The result word,
// 0 on any failure; *ppv gets a heap block the caller frees.
static DWORD AskGenerator(PDSPLCONTEXT pc, DWORD dwPenWidth, DWORD dwKind, DWORD dwNumber,
                          DWORD cbUnit, PVOID *ppv)
{
    PDSPLSTATE ps = pc->pState;
    *ppv = NULL;
    HMODULE h = DsplLoadModule(pc, MK_PTNGEN);
    if (h == NULL)
        return 0;
    DWORD dwResult = 0;
    PFN_PtnGen pfn =
        reinterpret_cast<PFN_PtnGen>(GetProcAddress(h, MAKEINTRESOURCE(PTNGEN_ORDINAL)));
    if (pfn != NULL) {
        PTNGENREQUEST rq;
        rq.dwBaseResX = ps->adwModelRes[DSPL_X];
        rq.dwBaseResY = ps->adwModelRes[DSPL_Y];
        rq.dwResX = ps->adwJobRes[DSPL_X];
        rq.dwResY = ps->adwJobRes[DSPL_Y];
        rq.dwPenWidth = dwPenWidth;
        rq.dwKind = dwKind;
        rq.dwNumber = dwNumber;
        rq.pvResult = NULL;
        DWORD dwSize = pfn(&rq);
        DWORD cb = 0;
        if (dwKind == PTNGEN_KIND_DASH)
            cb = dwSize <= 0x10000 ? dwSize * cbUnit : 0;
        else if (dwSize != 0)
            cb = (dwSize & 0xFFFF) * ((dwSize >> 16) / 8);
        if (cb != 0 && ps->hHeap != NULL) {
            PVOID pv = HeapAlloc(ps->hHeap, HEAP_ZERO_MEMORY, cb);
            if (pv != NULL) {
                rq.pvResult = pv;
                dwResult = pfn(&rq);
                if (dwResult != dwSize) {
                    HeapFree(ps->hHeap, 0, pv);
                    dwResult = 0;
                } else
                    *ppv = pv;
            }
        }
    }
    FreeLibrary(h);
    return dwResult;
}

// "GS n;e1;...;ekdlG": a line pattern definition.
static void DefineLinePattern(PDSPLCONTEXT pc, DWORD dwNumber, const DWORD *pdw, DWORD c)
{
    VtText(pc, GS " ");
    VtFormat(pc, "%ul;", dwNumber);
    for (DWORD i = 0; i < c; i++)
        VtFormat(pc, i + 1 < c ? "%ul;" : "%ul", pdw[i]);
    VtText(pc, "dlG");
}

static void DashPattern(PDSPLCONTEXT pc, DWORD dwPattern, DWORD dwWidth)
{
    PDSPLSTATE ps = pc->pState;
    DWORD *pe = ps->adwDash[dwPattern - 1];
    if (pe[DSPL_DASH_WIDTH] == dwWidth && pe[DSPL_DASH_RESX] == ps->adwJobRes[DSPL_X] &&
        pe[DSPL_DASH_RESY] == ps->adwJobRes[DSPL_Y])
        return;
    PVOID pv;
    DWORD c = AskGenerator(pc, dwWidth, PTNGEN_KIND_DASH, dwPattern, sizeof(DWORD), &pv);
    if (c == 0)
        return;
    DefineLinePattern(pc, dwPattern, (const DWORD *)pv, c);
    HeapFree(ps->hHeap, 0, pv);
    pe[DSPL_DASH_WIDTH] = dwWidth;
    pe[DSPL_DASH_RESX] = ps->adwJobRes[DSPL_X];
    pe[DSPL_DASH_RESY] = ps->adwJobRes[DSPL_Y];
}

static void AlternatePattern(PDSPLCONTEXT pc)
{
    PDSPLSTATE ps = pc->pState;
    if (ps->dwDashMask & DASH_ALTERNATE)
        return;
    static const DWORD s_adw[2] = {1, 1};
    DefineLinePattern(pc, LINE_USER, s_adw, 2);
    ps->dwDashMask |= DASH_USER | DASH_ALTERNATE;
    if (ps->pdwDash != NULL && ps->hHeap != NULL)
        HeapFree(ps->hHeap, 0, ps->pdwDash);
    ps->pdwDash = NULL;
    ps->cDash = 0;
}

static void UserPattern(PDSPLCONTEXT pc, const BYTE *pPen, DWORD cbPen)
{
    PDSPLSTATE ps = pc->pState;
    if (cbPen < sizeof(JNLSETPENSTYLED))
        return;
    JNLSETPENSTYLED styled = JnlRead<JNLSETPENSTYLED>(pPen);
    DWORD n = styled.cEntries;
    if (n > (cbPen - sizeof(JNLSETPENSTYLED)) / 4)
        return;
    BOOL fGap = (styled.pen.bStyle & JNL_PEN_STARTGAP) != 0;
    DWORD c = n + (fGap ? 1 : 0);
    // Without entries there is no pattern to define.
    if (n == 0 || ps->hHeap == NULL)
        return;
    DWORD q = (styled.pen.bStyle & JNL_PEN_GEOMETRIC) ? 1 : ps->adwJobRes[DSPL_X] / 72;
    DWORD *pdw = (DWORD *)HeapAlloc(ps->hHeap, 0, c * sizeof(DWORD));
    if (pdw == NULL)
        return;
    DWORD k = 0;
    if (fGap)
        pdw[k++] = 0;
    for (DWORD i = 0; i < n; i++)
        pdw[k++] = LeGet32(pPen + sizeof(JNLSETPENSTYLED) + 4 * i) * q;
    if ((ps->dwDashMask & DASH_USER) && (ps->dwDashMask & DASH_ALTERNATE) == 0 &&
        ps->pdwDash != NULL && ps->cDash == c && memcmp(ps->pdwDash, pdw, c * sizeof(DWORD)) == 0) {
        HeapFree(ps->hHeap, 0, pdw);
        return;
    }
    if (ps->pdwDash != NULL)
        HeapFree(ps->hHeap, 0, ps->pdwDash);
    ps->pdwDash = pdw;
    ps->cDash = c;
    ps->dwDashMask = (ps->dwDashMask | DASH_USER) & ~DASH_ALTERNATE;
    DefineLinePattern(pc, LINE_USER, pdw, c);
}

// ---- Pen -------------------------------------------------------------------------

DWORD DsplPenPattern(const BYTE *pPen)
{
    BYTE bStyle = pPen[offsetof(JNLSETPEN, bStyle)];
    BYTE bNibble = bStyle & DSPL_PEN_NIBBLE;
    // The alternate bit decides whatever the styled bits say.
    if (bStyle & JNL_PEN_ALTERNATE)
        return LINE_USER;
    if (bNibble == 0 || bNibble == 6)
        return 0;
    if (bNibble >= 1 && bNibble <= 4)
        return bNibble;
    return LINE_USER;
}

BOOL DsplPenIsNull(const BYTE *pPen)
{
    return (pPen[offsetof(JNLSETPEN, bStyle)] & DSPL_PEN_NIBBLE) == DSPL_PEN_NONE;
}

BOOL DsplSelectPen(PDSPLCONTEXT pc, const BYTE *pPen, DWORD cbPen)
{
    if (pPen == NULL || cbPen < sizeof(JNLSETPEN) || DsplPenIsNull(pPen))
        return FALSE;
    PDSPLSTATE ps = pc->pState;
    JNLSETPEN pen = JnlRead<JNLSETPEN>(pPen);
    BYTE bStyle = pen.bStyle;
    BYTE bJoinCap = pen.bJoinCap;
    LONG lWidth = pen.sWidth;
    DWORD dwWidth = lWidth <= 0 ? 1 : (DWORD)lWidth;
    DWORD dwCap = 1, dwJoin = 1;
    if (bStyle & JNL_PEN_GEOMETRIC) {
        dwCap = (bJoinCap & JNL_PEN_CAP_FLAT) ? 0 : (bJoinCap & JNL_PEN_CAP_SQUARE) ? 2 : 1;
        dwJoin = (bJoinCap & JNL_PEN_JOIN_MITER) ? 3 : (bJoinCap & JNL_PEN_JOIN_BEVEL) ? 2 : 1;
    }
    DWORD dwPattern = DsplPenPattern(pPen);
    if (bStyle & JNL_PEN_ALTERNATE)
        AlternatePattern(pc);
    else if (dwPattern >= 1 && dwPattern <= 4)
        DashPattern(pc, dwPattern, dwWidth);
    else if (dwPattern == LINE_USER)
        UserPattern(pc, pPen, cbPen);

    DWORD dwMiter = (DWORD)(LONG)pen.sMiter;
    DWORD dwCapJoin = (dwCap << 8) | dwJoin;
    // The miter limit is compared too: a change of it alone reaches the printer.
    if (ps->adwLine[DSPL_LINE_WIDTH] != dwWidth || ps->adwLine[DSPL_LINE_MITER] != dwMiter ||
        ps->adwLine[DSPL_LINE_CAPJOIN] != dwCapJoin) {
        ps->adwLine[DSPL_LINE_WIDTH] = dwWidth;
        ps->adwLine[DSPL_LINE_MITER] = dwMiter;
        ps->adwLine[DSPL_LINE_CAPJOIN] = dwCapJoin;
        VtFormat(pc, GS "%ul;%ul;%ullwG", dwWidth, dwCap, dwJoin);
        if (dwMiter != 0)
            VtFormat(pc, GS "%ul;%ulmlG", (DWORD)1, dwMiter);
    }
    if (ps->adwLine[DSPL_LINE_PATTERN] != dwPattern) {
        ps->adwLine[DSPL_LINE_PATTERN] = dwPattern;
        VtFormat(pc, GS "%ul;%ullpG", (DWORD)(dwPattern == 0 ? 0 : 1), dwPattern);
    }
    VtPatternSelect(pc, DSPL_CK_FORE, 0, DSPL_PATTERN_SOLID);
    VtGrey(pc, DSPL_CK_FORE, DsplGreyOfColor(pen.dwColor));
    return TRUE;
}

// ---- Brush -----------------------------------------------------------------------

static BOOL HatchDownload(PDSPLCONTEXT pc, const JNLSETBRUSH *pBrush, DWORD dwNumber)
{
    PDSPLSTATE ps = pc->pState;
    DWORD s = pBrush->bHatch;
    DWORD dwFore = pBrush->dwColor, dwBack = pBrush->dwBack;
    if (dwNumber < 32 && (ps->dwHatchMask & (1u << dwNumber)) &&
        ps->adwHatchRes[s][DSPL_X] == ps->adwJobRes[DSPL_X] &&
        ps->adwHatchRes[s][DSPL_Y] == ps->adwJobRes[DSPL_Y] && ps->adwHatchFore[s] == dwFore &&
        ps->adwHatchBack[s] == dwBack)
        return TRUE;
    PVOID pv;
    DWORD dwSize = AskGenerator(pc, 0, PTNGEN_KIND_HATCH, s, 1, &pv);
    if (dwSize == 0)
        return FALSE;
    DWORD cx = dwSize >> 16, cy = dwSize & 0xFFFF;
    DWORD cb = cy * (cx / 8);
    VtFormat(pc, GS "%ul;%ul;%ul;%ulsp{E", cb, dwNumber, cx, cy);
    VtBytes(pc, pv, cb);
    HeapFree(ps->hHeap, 0, pv);
    if (dwNumber < 32)
        ps->dwHatchMask |= 1u << dwNumber;
    ps->adwHatchRes[s][DSPL_X] = ps->adwJobRes[DSPL_X];
    ps->adwHatchRes[s][DSPL_Y] = ps->adwJobRes[DSPL_Y];
    ps->adwHatchFore[s] = dwFore;
    ps->adwHatchBack[s] = dwBack;
    return TRUE;
}

// Pattern pictures of more than one bit a pixel that can be made one-bit.
static BOOL DitheredFormat(WORD wFormat)
{
    return wFormat >= 1 && wFormat <= 7;
}

static DWORD BitsOfPatternFormat(WORD wFormat)
{
    static const DWORD adw[8] = {1, 4, 8, 8, 16, 24, 24, 32};
    return wFormat < 8 ? adw[wFormat] : 0;
}

// One channel of a 16- or 32-bit pixel under its mask, as 0..255.
static DWORD MaskedChannel(DWORD dwPixel, DWORD dwMask)
{
    if (dwMask == 0)
        return 0;
    DWORD dwShift = 0;
    while (((dwMask >> dwShift) & 1) == 0)
        dwShift++;
    DWORD dwTop = dwMask >> dwShift;
    return (DWORD)(((unsigned long long)((dwPixel & dwMask) >> dwShift) * 255) / dwTop);
}

// The grey of pixel x of a source row: through the colour table (entries
// 0x00RRGGBB, an index past it is white) for 4 and 8 bits, the grey itself
// for grey pictures and 8 bits without a table, by the grey formula for 24
// bits (blue first in memory, red first for format 6).
static DWORD PatternPixelGrey(const JNLBITMAPHEAD *pHead, const BYTE *pTable, const BYTE *pRow,
                              DWORD x)
{
    DWORD dwIndex;
    switch (pHead->wFormat) {
    case 1: dwIndex = (pRow[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F; break;
    case 2:
    case 3: dwIndex = pRow[x]; break;
    case 4:
    case 7: {
        // Plain 16 bits are 5-5-5 and plain 32 bits 0x00RRGGBB; bit fields
        // give the red, green and blue masks in the table.
        BOOL f16 = pHead->wFormat == 4;
        DWORD dwPixel = f16 ? LeGet16(pRow + 2 * (size_t)x) : LeGet32(pRow + 4 * (size_t)x);
        DWORD adwMask[3] = {f16 ? 0x7C00u : 0xFF0000u, f16 ? 0x03E0u : 0xFF00u,
                            f16 ? 0x001Fu : 0xFFu};
        if (pHead->wEncoding == 3)
            for (int i = 0; i < 3; i++)
                adwMask[i] = LeGet32(pTable + 4 * i);
        return (MaskedChannel(dwPixel, adwMask[0]) * 30 + MaskedChannel(dwPixel, adwMask[1]) * 59 +
                MaskedChannel(dwPixel, adwMask[2]) * 11) /
               100;
    }
    default: {
        const BYTE *p = pRow + 3 * (size_t)x;
        DWORD r = pHead->wFormat == 6 ? p[0] : p[2], b = pHead->wFormat == 6 ? p[2] : p[0];
        return (r * 30 + p[1] * 59 + b * 11) / 100;
    }
    }
    if (pHead->wFormat == 3 || (pHead->wFormat == 2 && pHead->cbTable == 0))
        return dwIndex;
    if (dwIndex >= pHead->cbTable / 4)
        return 255;
    DWORD e = LeGet32(pTable + 4 * dwIndex);
    return (((e >> 16) & 0xFF) * 30 + ((e >> 8) & 0xFF) * 59 + (e & 0xFF) * 11) / 100;
}

// A pattern picture of more than one bit a pixel made one bit a pixel for the
// printer, whose patterns are one-bit: an ordered dither sets a bit where the
// picture is dark, so that the dots, printed in black, stand for its greys by
// their density. Rows of cbLine bytes; NULL when it cannot be had.
static BYTE *DitheredRows(PDSPLSTATE ps, const JNLBITMAPHEAD *pHead, const BYTE *pTable,
                          const BYTE *pRows, DWORD cx, DWORD cRows, DWORD cbLine)
{
    static const BYTE s_abBayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    BYTE *pb = (BYTE *)HeapAlloc(ps->hHeap, HEAP_ZERO_MEMORY, (SIZE_T)cbLine * cRows);
    if (pb == NULL)
        return NULL;
    for (DWORD y = 0; y < cRows; y++) {
        const BYTE *pRow = pRows + (size_t)y * (DWORD)pHead->lRowBytes;
        for (DWORD x = 0; x < cx; x++) {
            DWORD dwThreshold = s_abBayer[y % 8][x % 8] * 4u + 2;
            if (PatternPixelGrey(pHead, pTable, pRow, x) < dwThreshold)
                pb[y * cbLine + x / 8] |= (BYTE)(0x80 >> (x % 8));
        }
    }
    return pb;
}

BOOL DsplDownloadPattern(PDSPLCONTEXT pc, const BYTE *pPart, DWORD cbPart, DWORD dwNumber)
{
    PDSPLSTATE ps = pc->pState;
    const DWORD cbHead = sizeof(JNLBITMAPHEAD);
    if (pPart == NULL || cbPart < cbHead || ps->hHeap == NULL)
        return FALSE;
    JNLBITMAPHEAD head = JnlRead<JNLBITMAPHEAD>(pPart);
    LONG cx = head.lWidth, cy = head.lHeight, cbRow = head.lRowBytes;
    DWORD cbTable = head.cbTable, cbData = head.cbData;
    // Plain bitmaps only, one-bit or of a depth that is dithered to one bit,
    // with every row read inside the image data.
    BOOL fDither = DitheredFormat(head.wFormat);
    BOOL fBitFields = (head.wFormat == 4 || head.wFormat == 7) && head.wEncoding == 3;
    if ((head.wFormat != 0 && !fDither) || (head.wEncoding != 0 && !fBitFields) || cx <= 0 ||
        cy <= 0 || cbRow <= 0 || cbTable > cbPart - cbHead || cbData > cbPart - cbHead - cbTable ||
        (fBitFields && cbTable < 12))
        return FALSE;
    DWORD cRows = (DWORD)(cy < PATTERN_SQUARE_MAX ? cy : PATTERN_SQUARE_MAX);
    DWORD cbTake = (DWORD)((cx + 7) / 8);
    if (cbTake > PATTERN_ROW_MAX)
        cbTake = PATTERN_ROW_MAX;
    // The source bytes a row is read from.
    DWORD cxTake = cbTake * 8 < (DWORD)cx ? cbTake * 8 : (DWORD)cx;
    DWORD cbRead = fDither ? (cxTake * BitsOfPatternFormat(head.wFormat) + 7) / 8 : cbTake;
    if (cbRead > (DWORD)cbRow || (unsigned long long)(cRows - 1) * (DWORD)cbRow + cbRead > cbData)
        return FALSE;
    const BYTE *pTable = pPart + cbHead;
    const BYTE *pRows = pTable + cbTable;
    BOOL fInvert = !(cbTable >= 8 && LeGet32(pTable + 4) < LeGet32(pTable));
    BYTE *pDithered = NULL;
    if (fDither) {
        pDithered = DitheredRows(ps, &head, pTable, pRows, cxTake, cRows, cbTake);
        if (pDithered == NULL)
            return FALSE;
        pRows = pDithered;
        cbRow = (LONG)cbTake;
        fInvert = FALSE;
    }
    DWORD dwSide;
    if (cx == 8)
        dwSide = ps->adwJobRes[DSPL_X] == 600 ? 32 : 16;
    else {
        dwSide = (DWORD)(cx > cy ? cx : cy);
        if (dwSide > PATTERN_SQUARE_MAX)
            dwSide = PATTERN_SQUARE_MAX;
    }
    DWORD cbLine = (dwSide + 7) / 8;
    DWORD cb = cbLine * dwSide;
    BYTE *pb = (BYTE *)HeapAlloc(ps->hHeap, HEAP_ZERO_MEMORY, cb);
    if (pb == NULL) {
        if (pDithered != NULL)
            HeapFree(ps->hHeap, 0, pDithered);
        return FALSE;
    }
    DWORD cRowsUsed = cx == 8 ? (cRows < 8 ? cRows : 8) : cRows;
    for (DWORD y = 0; y < dwSide; y++) {
        const BYTE *pSrc = pRows + (size_t)(y % cRowsUsed) * (DWORD)cbRow;
        for (DWORD i = 0; i < cbLine; i++) {
            BYTE b = pSrc[i % cbTake];
            pb[y * cbLine + i] = fInvert ? (BYTE)~b : b;
        }
    }
    if (pDithered != NULL)
        HeapFree(ps->hHeap, 0, pDithered);
    VtFormat(pc, GS "%ul;%ul;%ul;%ulsp{E", cb, dwNumber, dwSide, dwSide);
    VtBytes(pc, pb, cb);
    HeapFree(ps->hHeap, 0, pb);
    return TRUE;
}

BOOL DsplSelectBrush(PDSPLCONTEXT pc, const BYTE *pBrush, DWORD cbBrush, DWORD dwGreyKind,
                     DWORD dwPatternKind)
{
    if (pBrush == NULL || cbBrush < sizeof(JNLSETBRUSH))
        return FALSE;
    JNLSETBRUSH brush = JnlRead<JNLSETBRUSH>(pBrush);
    switch (brush.bKind) {
    case JNL_BRUSH_SOLID:
        VtPatternSelect(pc, dwPatternKind, 0, DSPL_PATTERN_SOLID);
        VtGrey(pc, dwGreyKind, DsplGreyOfColor(brush.dwColor));
        return TRUE;
    case JNL_BRUSH_HATCH: {
        if (brush.bHatch > 5)
            return FALSE;
        DWORD dwNumber = brush.bHatch + pc->pState->adwFirstNumbers[DSPL_FIRST_HATCH];
        // A hatch that cannot be made must not fill with the pattern another
        // brush left selected: it fills solid in its colour instead.
        if (HatchDownload(pc, &brush, dwNumber))
            VtPatternSelect(pc, dwPatternKind, 1, dwNumber);
        else
            VtPatternSelect(pc, dwPatternKind, 0, DSPL_PATTERN_SOLID);
        VtGrey(pc, dwGreyKind, DsplGreyOfColor(brush.dwColor));
        return TRUE;
    }
    case JNL_BRUSH_PATTERN: {
        if (cbBrush < sizeof(JNLSETBRUSHPATTERN))
            return FALSE;
        const BYTE *pPart = pBrush + sizeof(JNLSETBRUSHPATTERN);
        DWORD cbPart = cbBrush - sizeof(JNLSETBRUSHPATTERN);
        BOOL fDownloaded = DsplDownloadPattern(pc, pPart, cbPart, PATTERN_BRUSH_NUMBER);
        const DWORD cbHead = sizeof(JNLBITMAPHEAD);
        const BYTE *pTable = pPart + cbHead;
        DWORD dwGrey = 0;
        DWORD cbTable = cbPart >= cbHead ? JnlRead<JNLBITMAPHEAD>(pPart).cbTable : 0;
        // A dithered pattern's dots are black.
        if (cbPart >= cbHead && DitheredFormat(JnlRead<JNLBITMAPHEAD>(pPart).wFormat))
            dwGrey = 0;
        else if (cbTable >= 8 && cbPart >= cbHead + 8) {
            DWORD c0 = LeGet32(pTable), c1 = LeGet32(pTable + 4);
            dwGrey = DsplGreyOfColor(c0 < c1 ? c0 : c1);
        } else if (cbTable >= 4 && cbPart >= cbHead + 4)
            dwGrey = DsplGreyOfColor(LeGet32(pTable));
        // The printer still holds the last pattern downloaded under this
        // number, another brush's: a pattern that could not be sent fills
        // solid in the brush's grey instead.
        if (fDownloaded)
            VtPatternSelect(pc, dwPatternKind, 1, PATTERN_BRUSH_NUMBER);
        else
            VtPatternSelect(pc, dwPatternKind, 0, DSPL_PATTERN_SOLID);
        VtGrey(pc, dwGreyKind, dwGrey);
        return TRUE;
    }
    default: return FALSE;
    }
}
