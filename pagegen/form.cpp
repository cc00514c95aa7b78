// Overlay forms: the form search at document start, the download of a form
// file as macro 0, and running the form on a page (slot 22).
#include "dsplform.h"
#include "modulekey.h"
#include "pagegen.h"
#include "settings.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/loader.h"

#define MI_MARGIN_RIGHT   0x34
#define MI_MARGIN_BOTTOM  0x36
#define MI_FORMLIST_COUNT 0xA4
#define MI_FORMLIST_OFF   0xE0
#define FORM_READ_BLOCK   1024

// Fills one size block; FALSE when the paper's data or its name is missing.
// A user size is the output user size when fOutUser is set, else the
// document's.
static BOOL SizeBlock(PDSPLCONTEXT pc, PCMODELINFO pmi, const PAPERTABLE *ppt, WORD wPaper,
                      BOOL fOutUser, FORMSIZEBLOCK *pb)
{
    // Resolutions are taken as unsigned words because they act as divisors and as shift operands
    // below.
    DWORD dwResX = (WORD)pc->js.ex.sResX;
    DWORD dwResY = (WORD)pc->js.ex.sResY;
    UINT uName;
    pb->wPaperId = wPaper;
    pb->wZero = 0;
    if (wPaper == ZV_PAPER_USER || wPaper >= ZV_PAPER_FIRST_USER) {
        const DRIVEREXTRA *px = &pc->js.ex;
        WORD wUnit = (WORD)(fOutUser ? px->sUserUnit2 : px->sUserUnit);
        LONG w = fOutUser ? px->wUserWidth2 : px->wUserWidth;
        LONG l = fOutUser ? px->wUserLength2 : px->wUserLength;
        // Any unit other than 1 is scaled by 2.54 with rounding, so 850 gives (850 * 127 + 25) /
        // 50 = 2159, in tenths of a millimetre like the margins below.
        if (wUnit != 1) {
            w = (w * 127 + 25) / 50;
            l = (l * 127 + 25) / 50;
        }
        // The margins are in dots at the model's base resolution, so the job's resolution is
        // shifted up to match it. Base 1200 with 300 gives 4 / 2 = 2, and 300 << 2 is 1200 again;
        // equal resolutions give a shift of 0. Half the ratio equals the needed shift for ratios
        // 1, 2 and 4.
        DWORD dwShift = (MIWord(pmi, MI_BASERES_X) / dwResX) / 2;
        if (dwShift > 16)
            dwShift = 16;
        LONG d = (LONG)(dwResX << dwShift);
        LONG e = (LONG)(dwResY << dwShift);
        pb->wWidth = (WORD)w;
        pb->wLength = (WORD)l;
        // Both margins of the axis are added in dots and turned into tenths of a millimetre, 254
        // to the inch, before they come off the paper size.
        pb->sPrintWidth =
            (SHORT)(w - (LONG)(MIWord(pmi, MI_MARGIN_X) + MIWord(pmi, MI_MARGIN_RIGHT)) * 254 / d);
        pb->sPrintLength =
            (SHORT)(l - (LONG)(MIWord(pmi, MI_MARGIN_Y) + MIWord(pmi, MI_MARGIN_BOTTOM)) * 254 / e);
        uName = STRID_USER_SIZE;
    } else {
        ULONG_PTR size = ZVGetPaperInfo(ppt, (SHORT)wPaper, PI_SIZE, (int)dwResX);
        ULONG_PTR area = ZVGetPaperInfo(ppt, (SHORT)wPaper, PI_PRINTABLE, (int)dwResX);
        ULONG_PTR name = ZVGetPaperInfo(ppt, (SHORT)wPaper, PI_NAMEID, (int)dwResX);
        if (size == 0 || area == 0 || name == 0)
            return FALSE;
        // Size and area each pack the width in the high word and the length in the low word. The
        // size is taken as it is, while the printable area is in dots: 4800 dots at 600 become
        // 4800 * 254 / 600 = 2032.
        pb->wWidth = (WORD)(size >> 16);
        pb->wLength = (WORD)size;
        pb->sPrintWidth = (SHORT)((LONG)(WORD)(area >> 16) * 254 / (LONG)dwResX);
        pb->sPrintLength = (SHORT)((LONG)(WORD)area * 254 / (LONG)dwResY);
        uName = (UINT)name;
    }
    // The name buffer holds DSPLFORM_NAME_CHARS wide characters with the NUL.
    pb->pszName =
        (LPWSTR)HeapAlloc(pc->pState->hHeap, HEAP_ZERO_MEMORY, DSPLFORM_NAME_CHARS * sizeof(WCHAR));
    if (pb->pszName == NULL)
        return FALSE;
    if (ZVLoadString(pc->hResource, uName, pb->pszName, DSPLFORM_NAME_CHARS, ZVBaseIds(pmi)) <= 0)
        return FALSE;
    pb->pszName[DSPLFORM_NAME_CHARS - 1] = 0;
    return TRUE;
}

// The tests run in order of precedence: modes other than 0 and 2 give 0 whatever the colour, and
// only mode 2 looks at the colour and then at the screen flags. Bit 0x40 counts only when bit 0x20
// is set.
static WORD ImageCode(PDSPLCONTEXT pc)
{
    WORD wMode = (WORD)pc->js.ex.sImageMode;
    WORD wScreen = pc->js.ex.wGraphicsFlags;
    if (wMode == 0)
        return 3;
    if (wMode != 2)
        return 0;
    if (pc->js.wColor == 2)
        return 2;
    if ((wScreen & 0x20) == 0)
        return 32;
    return (wScreen & 0x40) ? 0 : 16;
}

static BOOL BuildSearch(PDSPLCONTEXT pc, PCMODELINFO pmi, const PAPERTABLE *ppt, FORMSEARCH *ps)
{
    memset(ps, 0, sizeof *ps);
    BYTE bLayout = (BYTE)pc->js.ex.wLayout;
    WORD wMerge = (WORD)pc->js.ex.sMergeKind;
    WORD wOrient = pc->js.wOrientation;
    // Merge kinds 1 and 2, which put two pages on a sheet, swap orientations 1 and 2; other
    // orientation values pass unchanged.
    if ((bLayout & LAYOUT_MERGE) && (wMerge == 1 || wMerge == 2))
        wOrient = wOrient == 1 ? 2 : wOrient == 2 ? 1 : wOrient;
    ps->wOrientation = wOrient;
    if (!SizeBlock(pc, pmi, ppt, pc->js.wPaper, FALSE, &ps->doc))
        return FALSE;
    if (bLayout & LAYOUT_MERGE)
        ps->wPagesPerSheet = (WORD)(wMerge == 1 || wMerge == 2 ? 2 : wMerge == 3 ? 4 : 0);
    WORD wZoom = pc->js.ex.wZoomX;
    // When fitting, the smaller of the two zooms counts, held to 50 to 200: 130 and 40 give 40,
    // then 50. Without fitting, the X zoom goes in unlimited.
    if (bLayout & LAYOUT_FIT) {
        WORD w2 = pc->js.ex.wZoomY;
        wZoom = wZoom < w2 ? wZoom : w2;
        wZoom = wZoom < 50 ? 50 : wZoom > 200 ? 200 : wZoom;
    }
    ps->wScale = wZoom;
    BOOL fOut = (bLayout & LAYOUT_FIT) != 0;
    // Without fitting this repeats the document's paper, but the block still gets a name buffer of
    // its own, so the two names are freed separately.
    if (!SizeBlock(pc, pmi, ppt, fOut ? (WORD)pc->js.ex.sOutputPaper : pc->js.wPaper, fOut,
                   &ps->out))
        return FALSE;
    ps->wResolution = (WORD)pc->js.ex.sResX;
    ps->wTwo = 2;
    // The search numbers the colour modes the other way round: 1 becomes 2, 2 becomes 1, anything
    // else 0.
    ps->wColor = (WORD)(pc->js.wColor == 1 ? 2 : pc->js.wColor == 2 ? 1 : 0);
    ps->wSearchValue = (WORD)pc->js.ex.sOverlayMemory;
    ps->wModelId = pc->js.wModelId;
    ps->wImageCode = ImageCode(pc);
    return TRUE;
}

void DsplFormSearch(PDSPLCONTEXT pc, PCMODELINFO pmi, const PAPERTABLE *ppt)
{
    PDSPLSTATE pst = pc->pState;
    // Set before anything can fail, so each early return leaves the job without a form.
    pst->wFormIndex = DSPLFORM_NONE;
    pst->dwFormResult = 0;
    HMODULE hForm = DsplLoadModule(pc, MK_FORM3);
    if (hForm == NULL)
        return;
    PFN_ZVSearchForm pfnSearch =
        reinterpret_cast<PFN_ZVSearchForm>(GetProcAddress(hForm, DSPLFORM_SEARCH_ENTRY));
    FORMSEARCH search;
    if (pfnSearch != NULL && BuildSearch(pc, pmi, ppt, &search)) {
        WORD aw[DSPLFORM_LIST_MAX] = {};
        DWORD c = MIWord(pmi, MI_FORMLIST_COUNT);
        // The model's count is limited to the size of the array filled below.
        if (c > DSPLFORM_LIST_MAX)
            c = DSPLFORM_LIST_MAX;
        for (DWORD i = 0; i < c; i++)
            aw[i] = MIWord(MITable(pmi, MI_FORMLIST_OFF), 2 * i);
        pst->szFormFile[0] = 0;
        pst->dwFormResult = pfnSearch(&search, c, aw, (WORD)pc->js.ex.lOverlayNumber,
                                      &pst->wFormIndex, pst->szFormFile);
        // The search entry fills this buffer, so the end is forced before the name is used as a
        // string.
        pst->szFormFile[MAX_PATH - 1] = 0;
        if (pst->dwFormResult == 0)
            pst->wFormIndex = DSPLFORM_NONE;
    } else
        memset(&search, 0, sizeof search);
    if (search.doc.pszName != NULL)
        HeapFree(pst->hHeap, 0, search.doc.pszName);
    if (search.out.pszName != NULL)
        HeapFree(pst->hHeap, 0, search.out.pszName);
    FreeLibrary(hForm);
}

// The form file as macro 0. A form that cannot be sent is no form: the pages
// must not run a macro 0 that this job never defined.
void DsplFormDownload(PDSPLCONTEXT pc)
{
    PDSPLSTATE pst = pc->pState;
    HANDLE h = CreateFileA(pst->szFormFile, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        pst->dwFormResult = 0;
        return;
    }
    BYTE *pb = (BYTE *)HeapAlloc(pst->hHeap, 0, FORM_READ_BLOCK);
    if (pb == NULL) {
        CloseHandle(h);
        pst->dwFormResult = 0;
        return;
    }
    size_t cch = strlen(pst->szFormFile);
    const char *pszExt = cch >= 4 ? pst->szFormFile + cch - 4 : "";
    // Or-ing 0x20 folds letter case, so both .ZFP and .zfp match; names shorter than four
    // characters never do.
    BOOL fPartial = (pszExt[0] == '.' && (pszExt[1] | 0x20) == 'z' && (pszExt[2] | 0x20) == 'f' &&
                     (pszExt[3] | 0x20) == 'p');
    // Such a file starts with a four-byte offset to the data to send. If those bytes can't be
    // read, the offset is 0 and the file goes out from its start.
    if (fPartial) {
        DWORD dwOffset = 0, cbRead = 0;
        if (!ReadFile(h, &dwOffset, 4, &cbRead, NULL) || cbRead != 4)
            dwOffset = 0;
        // A failed seek moves to the end instead, so the loop below sends nothing and macro 0 is
        // defined empty.
        if (SetFilePointer(h, (LONG)dwOffset, NULL, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
            dwOffset != 0)
            SetFilePointer(h, 0, NULL, FILE_END);
    }
    VtText(pc, GS "0bmM");
    for (;;) {
        DWORD cbRead = 0;
        if (!ReadFile(h, pb, FORM_READ_BLOCK, &cbRead, NULL) || cbRead == 0)
            break;
        VtBytes(pc, pb, cbRead);
    }
    // Sent even when a read fails midway, since the definition opened above must be closed before
    // page data follows.
    VtText(pc, GS "emM");
    HeapFree(pst->hHeap, 0, pb);
    CloseHandle(h);
}

// Called with fBefore for each side of the page content; the low two bits of the search result
// pick the call that runs the form. A call with nothing to run still returns TRUE, and FALSE means
// an unusable context.
BOOL DsplFormOverlay(PDSPLCONTEXT pc, LONG x, LONG y, BOOL fBefore)
{
    if (!DsplUsable(pc))
        return FALSE;
    PDSPLSTATE ps = pc->pState;
    DWORD dwLayer = ps->dwFormResult & 3;
    if ((WORD)pc->js.ex.sOverlayMode != DSPL_FORM_PRINT || ps->wFormIndex != DSPLFORM_NONE ||
        dwLayer != (fBefore ? (DWORD)DSPLFORM_BEFORE : (DWORD)DSPLFORM_AFTER))
        return TRUE;
    VtPacked(pc, FALSE);
    BOOL fMoved = x != 0 || y != 0;
    // The shift is added to the page offset for the macro only: x 100 on an offset of 50 sends
    // 150, and 50 is sent again afterwards.
    if (fMoved)
        VtFormat(pc, GS "%ul;%ulloE", (DWORD)x + (DWORD)ps->alPageOffset[DSPL_X],
                 (DWORD)y + (DWORD)ps->alPageOffset[DSPL_Y]);
    VtFormat(pc, GS "%ulcsE", (DWORD)0);
    VtFormat(pc, GS "%ulbcI", (DWORD)0);
    // The command above went out directly, not through VtGlyphCompression, so the recorded mode is
    // set by hand to match.
    ps->dwGlyphComp = 0;
    VtText(pc, GS "0sarG");
    VtText(pc, GS "0;0smM");
    VtText(pc, GS "2sarG");
    if (fMoved)
        VtFormat(pc, GS "%ul;%ulloE", (DWORD)ps->alPageOffset[DSPL_X],
                 (DWORD)ps->alPageOffset[DSPL_Y]);
    VtFormat(pc, GS "%ulcsE", (DWORD)1);
    // The macro's content comes from a file and may change printer settings, so the state the
    // generator relies on is sent again.
    DsplSendStateAgain(pc);
    return TRUE;
}
