// Form jobs: the first page after the settings that ask for an overlay form
// becomes the form that the form-overlay module registers; the replay writes
// the page into the form file from the offset the file's first four bytes
// give.
#include <cstring>

#include "despool.h"
#include "settings.h"

// Paper information of a paper id: user sizes from the device mode's user
// size less the model's unprintable margins, table papers from the paper
// table; printable sizes in dots become 0.1 mm at the model's resolution.
static void FillPaperInfo(FORMPAPERINFO *pfp, SHORT sPaper, SHORT sUnit, WORD wWidth, WORD wLength,
                          PCMODELINFO pmi, const PAPERTABLE *ppt)
{
    memset(pfp, 0, sizeof *pfp);
    pfp->wPaperId = (WORD)sPaper;
    DWORD dwResX = MIWord(pmi, MI_BASERES_X), dwResY = MIWord(pmi, MI_BASERES_Y);
    if (sPaper == ZV_PAPER_USER || sPaper >= ZV_PAPER_FIRST_USER) {
        DWORD dwW = sUnit == 1 ? wWidth : ((DWORD)wWidth * 254 + 50) / 100;
        DWORD dwL = sUnit == 1 ? wLength : ((DWORD)wLength * 254 + 50) / 100;
        pfp->wWidth = (WORD)dwW;
        pfp->wLength = (WORD)dwL;
        DWORD dwMarginW =
            dwResX ? (DWORD)(MIWord(pmi, MI_MARGIN_X) + MIWord(pmi, MI_MARGIN_R)) * 254 / dwResX
                   : 0;
        DWORD dwMarginL =
            dwResY ? (DWORD)(MIWord(pmi, MI_MARGIN_Y) + MIWord(pmi, MI_MARGIN_B)) * 254 / dwResY
                   : 0;
        pfp->wPrintableWidth = (WORD)(dwW > dwMarginW ? dwW - dwMarginW : 0);
        pfp->wPrintableLength = (WORD)(dwL > dwMarginL ? dwL - dwMarginL : 0);
    } else if (ppt != NULL) {
        ULONG_PTR size = ZVGetPaperInfo(ppt, sPaper, PI_SIZE, 0);
        pfp->wWidth = HIWORD(size);
        pfp->wLength = LOWORD(size);
        ULONG_PTR prnX = ZVGetPaperInfo(ppt, sPaper, PI_PRINTABLE, (int)dwResX);
        ULONG_PTR prnY = ZVGetPaperInfo(ppt, sPaper, PI_PRINTABLE, (int)dwResY);
        pfp->wPrintableWidth = (WORD)(dwResX ? (DWORD)HIWORD(prnX) * 254 / dwResX : 0);
        pfp->wPrintableLength = (WORD)(dwResY ? (DWORD)LOWORD(prnY) * 254 / dwResY : 0);
    }
}

static WORD PrintKind(const JOBSETTINGS *pjs)
{
    const DRIVEREXTRA *pex = &pjs->ex;
    if (pex->sImageMode == 0)
        return 3;
    if (pjs->wColor == 2)
        return pex->sImageMode == 2 ? 2 : 0;
    if (!(pex->wGraphicsFlags & 0x20))
        return 0x20;
    return (pex->wGraphicsFlags & 0x40) ? 0 : 0x10;
}

static void BuildFormInfo(FORMINFO *pfi, const JOBSETTINGS *pjs, PCMODELINFO pmi,
                          const PAPERTABLE *ppt)
{
    const DRIVEREXTRA *pex = &pjs->ex;
    memset(pfi, 0, sizeof *pfi);
    pfi->wOrientation = pjs->wOrientation == 1 ? 1 : 2;
    FillPaperInfo(&pfi->paper, (SHORT)pjs->wPaper, pex->sUserUnit, pex->wUserWidth,
                  pex->wUserLength, pmi, ppt);
    if (pex->wLayout & LAYOUT_MERGE)
        pfi->wMerge = (pex->sMergeKind == 1 || pex->sMergeKind == 2) ? 2
                      : pex->sMergeKind == 3                         ? 4
                                                                     : 0;
    WORD wZoom = pex->wZoomX;
    if (pex->wLayout & LAYOUT_FIT) {
        wZoom = pex->wZoomX < pex->wZoomY ? pex->wZoomX : pex->wZoomY;
        if (wZoom < 50)
            wZoom = 50;
        if (wZoom > 200)
            wZoom = 200;
    }
    pfi->wZoom = wZoom;
    FillPaperInfo(&pfi->outPaper, pex->sOutputPaper, pex->sUserUnit2, pex->wUserWidth2,
                  pex->wUserLength2, pmi, ppt);
    pfi->wResX = (WORD)pex->sResX;
    pfi->wTwo = 2;
    pfi->wColor = pjs->wColor == 2 ? 1 : 2;
    pfi->wCarried290 = (WORD)pex->sOverlayMemory;
    pfi->wModelId = pjs->wModelId;
    pfi->wPrintKind = PrintKind(pjs);
    pfi->pSettings = pjs;
}

// A settings record that turns the job into a form job after pages: those
// pages print as a document of their own, ended (their last sheet, reverse
// order and collated copies as they asked) and played out before the form
// begins. The play file then begins anew, so that the form's page gets a
// replay of its own, which writes into the form file. FALSE when the
// earlier document failed or the play file cannot be emptied (504).
static BOOL EndEarlierPages(PDESPOOLJOB pJob)
{
    if (pJob->hReplayThread == NULL)
        return TRUE;
    if (!DspFinishTags(pJob))
        DspSetFlags(pJob, DSP_FAILED);
    DspJoinReplay(pJob);
    if (DspHasFlag(pJob, DSP_FAILED))
        return FALSE;
    if (SetFilePointer(pJob->tag1.hFile, ZV_SIGNATURE_SIZE, NULL, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER ||
        !SetEndOfFile(pJob->tag1.hFile)) {
        DspMessage(pJob, DSPMSG_TEMPFILE);
        return FALSE;
    }
    InterlockedExchange(&pJob->tag1.lWritten, 0);
    pJob->dwHoldRunStart = 0; // tag file 2 went with the earlier document
    pJob->dwSheetsPlayed = 0;
    DspJobInfo(pJob)->dwCopyNumber = 1;
    return TRUE;
}

// Turns the job into a form job: the form module builds the form file, whose
// first four bytes give the offset where the page goes. Pages taken before
// print first, as a document of their own. FALSE after message 505 (module,
// ordinal, resource or form file missing) or 508 (no form built).
BOOL DspStartFormJob(PDESPOOLJOB pJob)
{
    if (!EndEarlierPages(pJob))
        return FALSE;
    // The earlier pages' replay has ended: the form job takes the data file
    // its record names (the record's field is checked as terminated).
    strcpy(pJob->szDataFile, pJob->js.szDataFile);
    CHAR szModule[MAX_PATH];
    HMODULE hForm = NULL;
    if (!ZVGetModuleName(NULL, MK_FORM3, szModule, pJob->szDataFile) ||
        (hForm = LoadLibraryA(szModule)) == NULL) {
        DspMessage(pJob, DSPMSG_DESPOOL);
        return FALSE;
    }
    PMODELINFO pmi = DspCopyModelRecord(pJob->szDataFile, pJob->js.wModelId);
    if (pmi == NULL) {
        FreeLibrary(hForm);
        DspMessage(pJob, DSPMSG_DESPOOL);
        return FALSE;
    }
    PAPERTABLE *ppt = DspCopyPaperTable(pJob->szDataFile);
    FORMINFO fi;
    BuildFormInfo(&fi, &pJob->js, pmi, ppt);
    JOBINFO *pji = DspJobInfo(pJob);
    PFN_FormBuild pfnBuild =
        (PFN_FormBuild)GetProcAddress(hForm, MAKEINTRESOURCEA(FORM_ORDINAL_BUILD));
    BOOL bBuilt = FALSE;
    if (pfnBuild != NULL) {
        memset(pji->szFormFile, 0, sizeof pji->szFormFile);
        bBuilt = pfnBuild(&fi, pji->szDocument, (DWORD)pJob->js.ex.lOverlayNumber, pji->szFormFile);
        pji->szFormFile[sizeof pji->szFormFile - 1] = 0;
    }
    DspFreeModelRecord(pmi);
    if (ppt)
        ZVFreeResource(ppt);
    FreeLibrary(hForm);
    if (pfnBuild == NULL) {
        DspMessage(pJob, DSPMSG_DESPOOL);
        return FALSE;
    }
    if (!bBuilt) {
        DspMessage(pJob, DSPMSG_FORM);
        return FALSE;
    }

    HANDLE hFile = CreateFileA(pji->szFormFile, GENERIC_READ | GENERIC_WRITE, 0, NULL,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    DWORD dwOffset = 0, cbRead = 0;
    if (hFile == INVALID_HANDLE_VALUE ||
        !ReadFile(hFile, &dwOffset, sizeof dwOffset, &cbRead, NULL) || cbRead != sizeof dwOffset ||
        dwOffset == 0 ||
        SetFilePointer(hFile, (LONG)dwOffset, NULL, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        if (hFile != INVALID_HANDLE_VALUE)
            CloseHandle(hFile);
        DspMessage(pJob, DSPMSG_DESPOOL);
        return FALSE;
    }
    pJob->hPrinter = hFile;
    DspSetFlags(pJob, DSP_FORMJOB);
    DspClearFlags(pJob, DSP_COLLATE | DSP_REVERSE);
    pJob->dwCopies = 1;
    return TRUE;
}

// Tells the form module that the form of this job was not completed.
void FormErrorHandler(PDESPOOLJOB pJob)
{
    CHAR szModule[MAX_PATH];
    if (!ZVGetModuleName(NULL, MK_FORM3, szModule, pJob->szDataFile))
        return;
    HMODULE hForm = LoadLibraryA(szModule);
    if (hForm == NULL)
        return;
    PFN_FormError pfn = (PFN_FormError)GetProcAddress(hForm, MAKEINTRESOURCEA(FORM_ORDINAL_ERROR));
    if (pfn != NULL)
        pfn(DspJobInfo(pJob)->dwFormValue, DspJobInfo(pJob)->szFormFile);
    FreeLibrary(hForm);
}
