// Selecting the stored pen and brush for drawing: line attributes and line
// patterns (dash patterns from the pattern generator, the alternate and the
// user styles), pattern selection with hatch and pattern-brush downloads,
// and the grey level.
#include "include/modulekey.h"
#include "include/zvlasterr.h"
#include "pagegen/pagegen.h"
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

BOOL DsplDownloadPattern(PDSPLCONTEXT pc, const BYTE *pPart, DWORD cbPart, DWORD dwNumber)
{
    PDSPLSTATE ps = pc->pState;
    const DWORD cbHead = sizeof(JNLBITMAPHEAD);
    if (pPart == NULL || cbPart < cbHead || ps->hHeap == NULL)
        return FALSE;
    JNLBITMAPHEAD head = JnlRead<JNLBITMAPHEAD>(pPart);
    LONG cx = head.lWidth, cy = head.lHeight, cbRow = head.lRowBytes;
    DWORD cbTable = head.cbTable, cbData = head.cbData;
    // One-bit plain bitmaps only, with every row read inside the image data.
    if (head.wFormat != 0 || head.wEncoding != 0 || cx <= 0 || cy <= 0 || cbRow <= 0 ||
        cbTable > cbPart - cbHead || cbData > cbPart - cbHead - cbTable)
        return FALSE;
    DWORD cRows = (DWORD)(cy < PATTERN_SQUARE_MAX ? cy : PATTERN_SQUARE_MAX);
    DWORD cbTake = (DWORD)((cx + 7) / 8);
    if (cbTake > PATTERN_ROW_MAX)
        cbTake = PATTERN_ROW_MAX;
    if (cbTake > (DWORD)cbRow || (unsigned long long)(cRows - 1) * (DWORD)cbRow + cbTake > cbData)
        return FALSE;
    const BYTE *pTable = pPart + cbHead;
    const BYTE *pRows = pTable + cbTable;
    BOOL fInvert = !(cbTable >= 8 && LeGet32(pTable + 4) < LeGet32(pTable));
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
    if (pb == NULL)
        return FALSE;
    DWORD cRowsUsed = cx == 8 ? (cRows < 8 ? cRows : 8) : cRows;
    for (DWORD y = 0; y < dwSide; y++) {
        const BYTE *pSrc = pRows + (size_t)(y % cRowsUsed) * (DWORD)cbRow;
        for (DWORD i = 0; i < cbLine; i++) {
            BYTE b = pSrc[i % cbTake];
            pb[y * cbLine + i] = fInvert ? (BYTE)~b : b;
        }
    }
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
        // A hatch that cannot be made leaves the printer's selection as it is.
        if (!HatchDownload(pc, &brush, dwNumber))
            return TRUE;
        VtPatternSelect(pc, dwPatternKind, 1, dwNumber);
        VtGrey(pc, dwGreyKind, DsplGreyOfColor(brush.dwColor));
        return TRUE;
    }
    case JNL_BRUSH_PATTERN: {
        if (cbBrush < sizeof(JNLSETBRUSHPATTERN))
            return FALSE;
        const BYTE *pPart = pBrush + sizeof(JNLSETBRUSHPATTERN);
        DWORD cbPart = cbBrush - sizeof(JNLSETBRUSHPATTERN);
        DsplDownloadPattern(pc, pPart, cbPart, PATTERN_BRUSH_NUMBER);
        const DWORD cbHead = sizeof(JNLBITMAPHEAD);
        const BYTE *pTable = pPart + cbHead;
        DWORD dwGrey = 0;
        DWORD cbTable = cbPart >= cbHead ? JnlRead<JNLBITMAPHEAD>(pPart).cbTable : 0;
        if (cbTable >= 8 && cbPart >= cbHead + 8) {
            DWORD c0 = LeGet32(pTable), c1 = LeGet32(pTable + 4);
            dwGrey = DsplGreyOfColor(c0 < c1 ? c0 : c1);
        } else if (cbTable >= 4 && cbPart >= cbHead + 4)
            dwGrey = DsplGreyOfColor(LeGet32(pTable));
        VtPatternSelect(pc, dwPatternKind, 1, PATTERN_BRUSH_NUMBER);
        VtGrey(pc, dwGreyKind, dwGrey);
        return TRUE;
    }
    default: return FALSE;
    }
}
