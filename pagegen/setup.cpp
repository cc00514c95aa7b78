// Job and page setup: module binding and the job-language bracket, the job
// setup commands, the image-buffer size, halftone and density, the page
// start and end commands and the end of the document.
#include "compress.h"
#include "modulekey.h"
#include "pagegen.h"
#include "resource_types.h"
#include "settings.h"
#include "zjlgen.h"
#include "zvlasterr.h"
#include "win/loader.h"

// Opens and closes a print job and brackets its pages. DsplDocumentStart sizes the bands and the
// image buffer, looks for an overlay form, binds the job-language and compression modules, and has
// DsplJobSetup send the initial printer commands. Pages then pass through DsplPageStartCommands
// and DsplPageEndCommands, which share the page count and the form flags kept in the state.
// DsplDocumentEnd sends the closing commands, unloads the compression module and flushes the
// output. The image units and page offsets must be in the state before DsplJobSetup reads them.
#define DSPL_FORM_NONE 0xFFFF

// ---- Image buffer --------------------------------------------------------------

static LONGLONG StepK(LONGLONG d)
{
    // Each step is reached 1024 early: 31744 already counts as 32768, and 3072 as 4096. A smaller
    // or negative difference counts as no extra memory.
    if (d > 31743)
        return 32768;
    if (d > 15359)
        return 16384;
    if (d > 7167)
        return 8192;
    if (d >= 3072)
        return 4096;
    return 0;
}

// Rounds the extra memory down to a listed size. The first match wins, so the table must stay in
// descending order: 20000 gives 16384, and a value below 8192 gives 0.
static LONGLONG StepJ(LONGLONG d)
{
    static const LONGLONG s_al[] = {245760, 131072, 65536, 32768, 16384, 8192};
    for (LONGLONG l : s_al)
        if (d >= l)
            return l;
    return 0;
}

static LONGLONG Clamp(LONGLONG v, LONGLONG lo, LONGLONG hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// Limits for formulas 1 to 3, in bytes. At resolutions other than 300 the lower limit doubles from
// 102400 to 204800 once s reaches 4096.
static LONGLONG BoundA(LONGLONG v, DWORD dwRes, LONGLONG s)
{
    if (dwRes == 300)
        return Clamp(v, 51200, 409600);
    return Clamp(v, s >= 4096 ? 204800 : 102400, 1638400);
}

// Limits for formulas 5 and 6, in bytes. A resolution that is neither 600 nor 1200 takes the
// smallest pair.
static LONGLONG BoundB(LONGLONG v, DWORD dwRes)
{
    if (dwRes == 600)
        return Clamp(v, 204800, 1818624);
    if (dwRes == 1200)
        return Clamp(v, 614400, 5962752);
    return Clamp(v, 51200, 634880);
}

// Derives the image buffer from the job's memory, the model's standard memory and the page size,
// using the formula the model names. The byte size goes to pdwBytes and the same size in printer
// units to pdwUnits; both are 0 for an unknown formula.
void DsplImageBuffer(PCMODELINFO pmi, DWORD dwMemoryKB, LONG lWidth, LONG lHeight, DWORD dwResX,
                     DWORD dwResY, DWORD *pdwBytes, DWORD *pdwUnits)
{
    LONGLONG m = dwMemoryKB;
    // The DWORD cast keeps a stored value with its top bit set from turning negative when it is
    // widened.
    LONGLONG s = (DWORD)MILong(pmi, MIWord(pmi, MI_STDMEMORY_OFF));
    // The bytes of a page at one bit per dot. Multiplying as 64 bits keeps large pages at high
    // resolution from overflowing.
    LONGLONG p = ((LONGLONG)lWidth * (LONGLONG)lHeight) / 8;
    LONGLONG k = StepK(m - s);
    LONGLONG j = StepJ(m - s);
    LONGLONG c;
    LONGLONG bytes;
    BOOL fKnown = TRUE;
    switch (MIWord(pmi, MI_FORMULA)) {
    case 1: bytes = BoundA((m * 8192 / 10 - p) / 3, dwResX, s); break;
    // With m = 8192, s = 4096 and a page of 4800 by 6400 dots at 600 dpi, p is 3840000, k is 4096
    // and c is 500. That gives (8388608 - 2548 * 1024 - 3840000) / 3 = 646485, which lies within
    // the limits and stays as it is.
    case 2:
        c = dwResX == 300 ? 390 : 500;
        bytes = BoundA((m * 1024 - (k / 2 + c) * 1024 - p) / 3, dwResX, s);
        break;
    case 3:
        c = dwResX == 300 ? 336 : 446;
        bytes = BoundA((m * 1024 - ((k / 1024) * 120 + c) * 1024 - p) / 3, dwResX, s);
        break;
    case 4:
        // Not bounded above; a page larger than the memory left gives no
        // buffer rather than a negative size.
        bytes = (((m - s) * 64 / 100 + s - 2 * (p / 1024) - 6144) / 3) * 1024;
        if (bytes < 0)
            bytes = 0;
        break;
    // Formulas 5 and 6 start from the standard memory and add the stepped extra memory less a
    // share of 24 or 36 percent. With j = 8192, formula 5 adds 8192 - 1966 = 6226.
    case 5: bytes = BoundB(((s - 24 * j / 100 + j - 6005) * 1024 - p) / 3, dwResX); break;
    case 6: bytes = BoundB(((s - 36 * j / 100 + j - 8826) * 1024 - p) / 3, dwResX); break;
    default:
        bytes = 0;
        fKnown = FALSE;
        break;
    }
    // The result goes out as a DWORD, so a larger value is capped here. Formula 4 is the one that
    // can get this far, since the others pass through BoundA or BoundB.
    if (bytes > 0xFFFFFFFFLL)
        bytes = 0xFFFFFFFFLL;
    *pdwBytes = (DWORD)bytes;
    *pdwUnits = 0;
    if (!fKnown)
        return;
    // The bytes in one unit grow with both resolutions: 600 by 600 gives 352 * 2 = 704.
    LONGLONG unit = dwResX == 1200 ? 704 : dwResX == 600 ? 352 : 176;
    if (dwResY == 1200)
        unit *= 4;
    else if (dwResY == 600)
        unit *= 2;
    LONGLONG q = bytes / unit;
    // Two units are held back: 646485 / 704 is 918, so 916 is reported. Quotients above 32767 are
    // reported as 32758, and a quotient below 2 ends as 0.
    LONGLONG units = q > 32767 ? 32758 : q - 2;
    *pdwUnits = units < 0 ? 0 : (DWORD)units;
}

// ---- Halftone and density --------------------------------------------------------

static const BYTE s_abDensity[6][8] = {
    {0}, {0, 0, 20, 40, 60, 80, 100, 100}, {0, 0, 30, 40, 60, 70, 100, 100},
    {0}, {0, 0, 40, 30, 70, 60, 100, 100}, {0, 0, 40, 20, 80, 60, 100, 100}};

// Sends the halftone screen for the job's resolution and then, if the job sets one, the density
// curve. It is called from DsplJobSetup and again from DsplSendStateAgain, so it depends on the
// settings alone and keeps no cache.
void DsplHalftoneDensity(PDSPLCONTEXT pc)
{
    static const DWORD s_adwT[5] = {0, 141, 106, 71, 53};
    static const DWORD s_adwT300[5] = {0, 106, 71, 71, 53};
    static const DWORD s_adwR[5] = {0, 1, 2, 2, 2};
    DWORD dwRes = (WORD)pc->js.ex.sResX;
    WORD wScreen = pc->js.ex.wGraphicsFlags;
    WORD h = pc->js.ex.wHalftone;
    // Both screen bits together override the halftone choice with one fixed value for each
    // resolution. At a resolution other than 300, 600 or 1200 no screen command is sent in this
    // case.
    if ((wScreen & JS_SCREEN_BOTH) == JS_SCREEN_BOTH) {
        if (dwRes == 300)
            VtFormat(pc, GS "1;45;%ulhtmE", (DWORD)71);
        else if (dwRes == 600)
            VtFormat(pc, GS "1;45;%ulhtmE", (DWORD)106);
        else if (dwRes == 1200)
            VtFormat(pc, GS "1;%ulraE", (DWORD)1);
    } else {
        // Values outside 1 to 4 fall back to 1, which also keeps the table index in range and off
        // the unused entry 0.
        if (h < 1 || h > 4)
            h = 1;
        if (dwRes == 1200)
            VtFormat(pc, GS "1;%ulraE", s_adwR[h]);
        else
            VtFormat(pc, GS "1;45;%ulhtmE", dwRes == 300 ? s_adwT300[h] : s_adwT[h]);
    }
    WORD d = pc->js.ex.wDensity;
    // Rows 0 and 3 of the table are all zero, so those values must send no curve. Larger values
    // would index past the table.
    if (d == 1 || d == 2 || d == 4 || d == 5) {
        VtText(pc, GS "8;1ccr{E");
        // The 8 in the command just sent announces these bytes, so the two must change together.
        VtBytes(pc, s_abDensity[d], 8);
    }
}

// ---- Job setup -------------------------------------------------------------------

// The paper kind text of the model's table for the job's paper kind; FALSE for none.
static BOOL PaperKindText(PCMODELINFO pmi, WORD wKind, CHAR szText[7])
{
    WORD cRows = MIWord(pmi, MI_PKIND_COUNT);
    PCMODELINFO pRows = MITable(pmi, MI_PKIND_OFF);
    for (WORD i = 0; i < cRows; i++) {
        PCMODELINFO pRow = pRows + (size_t)i * MI_PKIND_ROW;
        // A row holds the paper kind in its first two bytes and six characters of text from byte
        // 4. The text has no terminator of its own, so one is added in the seventh byte.
        if ((WORD)MIShort(pRow, 0) == wKind) {
            memcpy(szText, pRow + 4, 6);
            szText[6] = 0;
            return TRUE;
        }
    }
    return FALSE;
}

// Sends the commands that put the printer into the job's state. While a form is being recorded,
// the reset, the duplex choice, the paper and the orientation are left out. Both resolutions must
// be nonzero, which DsplDocumentStart has checked.
void DsplJobSetup(PDSPLCONTEXT pc, const PAPERTABLE *ppt, PCMODELINFO pmi)
{
    PDSPLSTATE ps = pc->pState;
    BOOL fRecording = DsplRecording(pc);
    BYTE bLayout = (BYTE)pc->js.ex.wLayout;
    DWORD dwResX = (WORD)pc->js.ex.sResX;

    if (!fRecording) {
        VtText(pc, GS "rhE");
        if (bLayout & LAYOUT_DUPLEX)
            VtFormat(pc, GS "%uldpsE",
                     (DWORD)(((BYTE)pc->js.ex.dwJobFlags & JOB_BACKFIRST) ? 2 : 1));
    }
    VtFormat(pc, GS "%ul;0mmE", (DWORD)1);
    // 7200 / dpi is a number of hundredths, so its digits must land in the right decimal places.
    // 600 dpi gives 12 and is sent as 0.12; 1200 dpi gives 6 and needs the extra zero, as 0.06.
    if (dwResX <= 720)
        VtFormat(pc, GS "%ul;0.%ulmuE", (DWORD)0, (DWORD)(7200 / dwResX));
    else
        VtFormat(pc, GS "%ul;0.0%ulmuE", (DWORD)0, (DWORD)(7200 / dwResX));
    VtFormat(pc, GS "%ulcsE", (DWORD)1);
    VtFormat(pc, GS "%ultsE", (DWORD)2);
    VtFormat(pc, GS "%ul;%ul;%uldrE", (DWORD)2, dwResX, dwResX);
    VtFormat(pc, GS "%ul;%ul;%uldrE", (DWORD)0, dwResX, dwResX);
    VtFormat(pc, GS "%ul;%ul;%uldrE", (DWORD)9, dwResX, dwResX);
    DsplHalftoneDensity(pc);
    // The declaration is binary data of exactly 54 bytes, the count named in the command before
    // it.
    if (ps->bPacked & DSPL_PACKED_ALLOWED) {
        VtText(pc, GS "54;1ec{E");
        VtBytes(pc, g_szPackedDeclaration, 54);
    }
    if (!fRecording)
        VtFormat(pc, GS "%lsarG", (LONG)2);
    VtText(pc, GS "0alfP");
    VtText(pc, GS "0affP");
    VtFormat(pc, GS "%ul;%ul;%ulclfP", (DWORD)0, (DWORD)0, (DWORD)0);
    VtFormat(pc, GS "%ulpmP", (DWORD)0);
    // The setup commands may have changed what the printer holds, so the cached draw mode, glyph
    // compression, rotation and write functions are dropped and the next use of each sends its
    // command again.
    DsplForgetCaches(ps);
    VtFormat(pc, GS "%ulibI", ps->dwImageUnits);
    VtFormat(pc, GS "%uliaF", (DWORD)32);

    if (bLayout & LAYOUT_DUPLEX) {
        LONG a = pc->js.ex.sBindMargin1;
        LONG b = pc->js.ex.sBindMargin2;
        // Each margin is cut to the model's largest. With a limit of 35, margins of 50 and 30 on
        // edge 0 move the front by +35 and the back by -30, so that both sides clear the same edge
        // of the sheet.
        LONG l = MIWord(pmi, MI_MAXBINDMARGIN);
        LONG ma = a < l ? a : l;
        LONG mb = b < l ? b : l;
        LONG fx = 0, fy = 0, bx = 0, by = 0;
        switch ((WORD)pc->js.ex.sBindEdge) {
        case 0:
            fx = ma;
            bx = -mb;
            break;
        case 1:
            fy = ma;
            by = -mb;
            break;
        case 2:
            fx = -ma;
            bx = mb;
            break;
        // Another edge value leaves the four shifts at 0, and the zero offsets are still sent.
        default: break;
        }
        LONG r = (LONG)dwResX;
        VtFormat(pc, GS "%l;%l;%lfsoO", (LONG)3, ConvertmmDot(fx, r, 1), ConvertmmDot(fy, r, 1));
        VtFormat(pc, GS "%l;%l;%lbsoO", (LONG)3, ConvertmmDot(bx, r, 1), ConvertmmDot(by, r, 1));
    }

    if (!fRecording) {
        CHAR szKind[7];
        if (PaperKindText(pmi, (WORD)pc->js.ex.sPaperKind, szKind))
            VtFormat(pc, GS "%sptE", (LPCSTR)szKind);

        // When the page is fitted or zoomed, the sheet in the printer is the output paper, not the
        // paper the document was laid out for.
        WORD wPaper =
            (bLayout & (LAYOUT_FIT | LAYOUT_ZOOM)) ? (WORD)pc->js.ex.sOutputPaper : pc->js.wPaper;
        LPCSTR pszCode = NULL;
        // User papers have no code in the table. They leave pszCode NULL and are described by
        // their size below.
        if (wPaper != ZV_PAPER_USER && wPaper < ZV_PAPER_FIRST_USER)
            pszCode = (LPCSTR)ZVGetPaperInfo(ppt, (SHORT)wPaper, PI_CODE2, 0);
        if (pszCode != NULL) {
            // The code field may fill its whole width without a terminator, so it is copied into a
            // buffer one byte longer before it is formatted as a string.
            CHAR szCode[sizeof(PAPERINFO::szCode2) + 1];
            memcpy(szCode, pszCode, sizeof(PAPERINFO::szCode2));
            szCode[sizeof(PAPERINFO::szCode2)] = 0;
            VtFormat(pc, GS "%spsE", (LPCSTR)szCode);
        } else {
            // The printable size comes with the job: summed wide, sent as 32 bits.
            DWORD w = (DWORD)((LONGLONG)(LONG)pc->js.dwPrintableWidth +
                              2 * (LONGLONG)ps->alPageOffset[DSPL_X]);
            DWORD h = (DWORD)((LONGLONG)(LONG)pc->js.dwPrintableLength +
                              2 * (LONGLONG)ps->alPageOffset[DSPL_Y]);
            // Width and length are swapped unless the orientation is 1, so the size describes the
            // sheet and not the turned page.
            if ((SHORT)pc->js.wOrientation == 1)
                VtFormat(pc, GS "-1;%ul;%ulpsE", w, h);
            else
                VtFormat(pc, GS "-1;%ul;%ulpsE", h, w);
        }
        LONG o = (SHORT)pc->js.wOrientation;
        // Orientations 1 and 2 are sent as 0 and 1, or as 2 and 3 when the page is upside down.
        VtFormat(pc, GS "%lpoE", (bLayout & LAYOUT_UPSIDEDOWN) ? o + 1 : o - 1);
    }
    // DsplDocumentStart has already searched for the form. An index still at DSPL_FORM_NONE means
    // it has to be sent with the job.
    if ((WORD)pc->js.ex.sOverlayMode == DSPL_FORM_PRINT && ps->wFormIndex == DSPL_FORM_NONE)
        DsplFormDownload(pc);
    VtFormat(pc, GS "%ulabP", (DWORD)1);
    if (MIByte(pmi, MI_EDGE_BYTE) & MI_EDGE_BIT)
        VtFormat(pc, GS "%ulcfmO", (DWORD)1);
}

// ---- Document start --------------------------------------------------------------

static void FillJobParam(PDSPLCONTEXT pc, ZJLGENPARAM *pp, PMODELINFO pmi, PVOID pPaper,
                         WORD wFormIndex)
{
    // Clearing first leaves NULL or 0 in fields not set here. The settings are passed by pointer,
    // so a change made to pc->js before the generator is called is seen by it.
    memset(pp, 0, sizeof *pp);
    pp->pOps = pc->pOps;
    pp->pSettings = &pc->js;
    pp->pfnPrintf = pc->pOps->pfnPrintf;
    pp->pfnWriteString = pc->pOps->pfnWriteString;
    pp->pModelInfo = pmi;
    pp->pPaperTable = pPaper;
    pp->wFormIndex = wFormIndex;
    pp->dwJobId = 0;
}

// Takes over pmi and releases it on success and on every failure path, so the caller must not use
// it afterwards. On failure the last error is set and DsplJobSetup has not run.
BOOL DsplDocumentStart(PDSPLCONTEXT pc, PMODELINFO pmi)
{
    PDSPLSTATE ps = pc->pState;
    DWORD dwResX = (WORD)pc->js.ex.sResX;
    DWORD dwResY = (WORD)pc->js.ex.sResY;
    ps->adwModelRes[DSPL_X] = MIWord(pmi, MI_BASERES_X);
    ps->adwModelRes[DSPL_Y] = MIWord(pmi, MI_BASERES_Y);
    ps->adwJobRes[DSPL_X] = dwResX;
    ps->adwJobRes[DSPL_Y] = dwResY;
    // The job resolution divides in DsplJobSetup and the model resolution in the page offset
    // below, so a zero in any of the four ends the job here.
    if (dwResX == 0 || dwResY == 0 || ps->adwModelRes[DSPL_X] == 0 ||
        ps->adwModelRes[DSPL_Y] == 0) {
        ZVFreeResource(pmi);
        ZVSetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    DWORD dwBand = dwResX == 1200 ? 768 : dwResX == 600 ? 384 : 192;
    ps->adwBand[DSPL_BAND_ZERO] = 0;
    ps->adwBand[DSPL_BAND_FIRST] = dwBand;
    ps->adwBand[DSPL_BAND_SECOND] = dwBand;
    DsplImageBuffer(pmi, pc->js.dwMemory, (LONG)pc->js.dwPrintableWidth,
                    (LONG)pc->js.dwPrintableLength, dwResX, dwResY, &ps->dwImageBytes,
                    &ps->dwImageUnits);
    if (DsplRecording(pc)) {
        // SelectFont uses this number and the next two for fonts: 16 to 18 while recording,
        // otherwise 1 to 3. The two ranges therefore do not overlap.
        ps->adwFirstNumbers[DSPL_FIRST_HATCH] = 16;
        ps->adwFirstNumbers[DSPL_FIRST_FONT] = 16;
    } else {
        ps->adwFirstNumbers[DSPL_FIRST_HATCH] = 0;
        ps->adwFirstNumbers[DSPL_FIRST_FONT] = 1;
    }
    PPAPERTABLE ppt = (PPAPERTABLE)ZVGetResource(pc->hResource, RESID_PAPERTABLE, RES_PAPERTABLE);
    if (ppt == NULL) {
        ZVFreeResource(pmi);
        ZVSetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    // Has to be set before the search, because DsplJobSetup takes a value that is still
    // DSPL_FORM_NONE as a request to download the form.
    ps->wFormIndex = DSPL_FORM_NONE;
    if ((WORD)pc->js.ex.sOverlayMode == DSPL_FORM_PRINT) {
        DsplFormSearch(pc, pmi, ppt);
        if (ps->dwFormResult == 0)
            ps->szFormFile[0] = 0;
    }

    HMODULE hZjl = DsplLoadModule(pc, MK_ZJLGEN);
    HMODULE hComp = hZjl != NULL ? DsplLoadModule(pc, MK_COMPRESS) : NULL;
    PFN_ZjlGen pfnStart = NULL;
    if (hZjl != NULL && hComp != NULL) {
        pfnStart = reinterpret_cast<PFN_ZjlGen>(
            GetProcAddress(hZjl, MAKEINTRESOURCE(ZJLGEN_ORDINAL_PAGESTART)));
        ps->pfnGetCompressBufferSize = reinterpret_cast<PFN_ZVGetCompressBufferSize>(
            GetProcAddress(hComp, MAKEINTRESOURCE(ZVCOMPUM_ORD_GETCOMPRESSBUFFERSIZE)));
        ps->pfnCompressImage = reinterpret_cast<PFN_ZVCompressImage>(
            GetProcAddress(hComp, MAKEINTRESOURCE(ZVCOMPUM_ORD_COMPRESSIMAGE)));
        ps->pfnCompressGlyph = reinterpret_cast<PFN_ZVCompressGlyph>(
            GetProcAddress(hComp, MAKEINTRESOURCE(ZVCOMPUM_ORD_COMPRESSGLYPH)));
        ps->pfnExpandRLE = reinterpret_cast<PFN_ZVExpandRLE>(
            GetProcAddress(hComp, MAKEINTRESOURCE(ZVCOMPUM_ORD_EXPANDRLE)));
    }
    // Stored before the check so that DsplUnloadCompress, which gets only the state, can also
    // release the module on the failure path.
    ps->hCompress = hComp;
    if (pfnStart == NULL || ps->pfnGetCompressBufferSize == NULL || ps->pfnCompressImage == NULL ||
        ps->pfnCompressGlyph == NULL || ps->pfnExpandRLE == NULL) {
        if (hZjl != NULL)
            FreeLibrary(hZjl);
        DsplUnloadCompress(ps);
        ZVFreeResource(ppt);
        ZVFreeResource(pmi);
        ZVSetLastError(hZjl == NULL || hComp == NULL ? ERROR_MOD_NOT_FOUND : ERROR_PROC_NOT_FOUND);
        return FALSE;
    }

    ZJLGENPARAM param;
    FillJobParam(pc, &param, pmi, ppt, ps->wFormIndex);
    WORD wColor = pc->js.wColor;
    // The generator reads the settings through a pointer, so it sees colour mode 1 for the length
    // of this call. The job's own value is put back straight afterwards.
    pc->js.wColor = 1;
    pfnStart(&param);
    pc->js.wColor = wColor;
    FreeLibrary(hZjl);

    // Scales the model's margin from its base resolution to the job's: 100 dots at 600 become 200
    // at 1200. DsplJobSetup needs the offsets for user paper sizes, and DsplSetOrigin adds them
    // later.
    ps->alPageOffset[DSPL_X] =
        (LONG)((LONGLONG)MIWord(pmi, MI_MARGIN_X) * dwResX / ps->adwModelRes[DSPL_X]);
    ps->alPageOffset[DSPL_Y] =
        (LONG)((LONGLONG)MIWord(pmi, MI_MARGIN_Y) * dwResY / ps->adwModelRes[DSPL_Y]);

    DsplJobSetup(pc, ppt, pmi);
    ZVFreeResource(ppt);
    ZVFreeResource(pmi);
    return TRUE;
}

// ---- Pages -----------------------------------------------------------------------

// Sends the state again after a resident form's page-end commands.
void DsplSendStateAgain(PDSPLCONTEXT pc)
{
    PDSPLSTATE ps = pc->pState;
    // These commands are not sent at once. Clearing the caches makes the next Vt call for each
    // value send it, whatever was sent before.
    ps->dwGlyphComp = DSPL_CACHE_NONE;
    ps->dwImageRotation = DSPL_CACHE_NONE;
    for (DWORD &dw : ps->adwWriteFunc)
        dw = DSPL_CACHE_NONE;
    VtFormat(pc, GS "%ultsE", (DWORD)2);
    for (int i = 0; i < 2; i++) {
        ps->adwPatternSel[i][DSPL_PATSEL_PATTERNED] = DSPL_CACHE_NONE;
        ps->adwPatternSel[i][DSPL_PATSEL_VALUE] = DSPL_CACHE_NONE;
        ps->adwGrey[i] = DSPL_CACHE_NONE;
    }
    DsplHalftoneDensity(pc);
}

void DsplPageStartCommands(PDSPLCONTEXT pc)
{
    PDSPLSTATE ps = pc->pState;
    if (!DsplRecording(pc)) {
        WORD wPanel = pc->js.ex.wPaperFlags;
        if (wPanel & PAPERF_MANUALFEED) {
            // The number of page sides on the first sheet. With PAPERF_CONTINUOUS, manual feed is
            // on for that sheet and switched off at the first side of the second: at page 2, or
            // page 3 for duplex.
            DWORD dwSecond = ((BYTE)pc->js.ex.wLayout & LAYOUT_DUPLEX) ? 2 : 1;
            if (ps->cPages == 0)
                VtFormat(pc, GS "%lmfO", (LONG)1);
            else if ((wPanel & PAPERF_CONTINUOUS) && ps->cPages == dwSecond)
                VtFormat(pc, GS "%lmfO", (LONG)0);
        }
        // DsplPageEndCommands sets bit 0 after changing the printer's state for a resident form.
        // It is not cleared here, so the state is restored at each later page start as well.
        if (ps->wFormIndex != DSPL_FORM_NONE && (ps->dwFormFlags & 1)) {
            VtFormat(pc, GS "%ulcsE", (DWORD)1);
            VtFormat(pc, GS "%lsarG", (LONG)2);
            DsplSendStateAgain(pc);
        }
    }
    ps->cPages++;
}

void DsplPageEndCommands(PDSPLCONTEXT pc)
{
    PDSPLSTATE ps = pc->pState;
    if (!DsplRecording(pc) && (WORD)pc->js.ex.sOverlayMode == DSPL_FORM_PRINT &&
        ps->wFormIndex != DSPL_FORM_NONE) {
        VtFormat(pc, GS "%ulcsE", (DWORD)0);
        VtFormat(pc, GS "%ulbcI", (DWORD)0);
        // The bcI command above bypasses VtGlyphCompression, so its cache is set by hand to match.
        ps->dwGlyphComp = 0;
        VtFormat(pc, GS "%lsarG", (LONG)0);
        ps->dwFormFlags |= 1;
    }
}

// ---- Document end ----------------------------------------------------------------

// Without the job-language generator the compression module is unloaded
// and the output flushed all the same; the result is then FALSE.
BOOL DsplDocumentEnd(PDSPLCONTEXT pc)
{
    PDSPLSTATE ps = pc->pState;
    if (!DsplRecording(pc))
        VtText(pc, GS "rhE");
    // Comes before the generator's end call, which is handed the same output functions and writes
    // after this point.
    VtPacked(pc, FALSE);
    HMODULE hZjl = DsplLoadModule(pc, MK_ZJLGEN);
    PFN_ZjlGen pfnEnd = hZjl != NULL ? reinterpret_cast<PFN_ZjlGen>(GetProcAddress(
                                           hZjl, MAKEINTRESOURCE(ZJLGEN_ORDINAL_PAGEEND)))
                                     : NULL;
    if (pfnEnd != NULL) {
        ZJLGENPARAM param;
        // The end call gets no model, no paper table and form index 0.
        FillJobParam(pc, &param, NULL, NULL, 0);
        pfnEnd(&param);
    }
    if (hZjl != NULL)
        FreeLibrary(hZjl);
    DsplUnloadCompress(ps);
    // Flushed last so that whatever the generator wrote at the end goes out too.
    BOOL bFlushed = pc->pOps->pfnFlush(pc->pOps);
    if (pfnEnd == NULL) {
        ZVSetLastError(hZjl == NULL ? ERROR_MOD_NOT_FOUND : ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return bFlushed;
}
