// Job-control module stand-in that makes the print road whole: each run of
// settings becomes a document of the page command generator, and each page
// file is read back record by record and handed to the generator's slots.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "despooljob.h"
#include "dspl.h"
#include "glyph_refs.h"
#include "jnl_reader.h"
#include "modulekey.h"
#include "pageheader.h"
#include "settings.h"
#include "win/loader.h"
#include "zvplat/machine.h"

#define MK_DRVPAGE 16 // the page command generator

namespace {

struct PageJob
{
    HMODULE hPageGen;
    HANDLE hResource;
    DSPLCONTEXT ctx;
    JobConGlyphs glyphs; // the widths downloaded under each glyph number
};

void FreeJob(PageJob *pJob)
{
    if (pJob->hResource != NULL)
        ZVFreeResDLL(pJob->hResource);
    if (pJob->hPageGen != NULL)
        FreeLibrary(pJob->hPageGen);
    delete pJob;
}

// Starts a generator document for the settings; NULL when anything is missing.
PageJob *StartJob(JOBSETTINGS *pSettings, OUTPUTOPS *pOps)
{
    if (pSettings == NULL || pOps == NULL)
        return NULL;
    auto *pJob = new PageJob();
    CHAR szPath[MAX_PATH];
    pSettings->szDataFile[MAX_PATH - 1] = 0;
    if (ZVGetModuleName(NULL, MK_DRVPAGE, szPath, pSettings->szDataFile))
        pJob->hPageGen = LoadLibraryA(szPath);
    pJob->hResource = ZVLoadResDLL(pSettings->szDataFile);
    auto pfnStart = pJob->hPageGen ? (PFN_DsplStartDoc)GetProcAddress(
                                         pJob->hPageGen, MAKEINTRESOURCEA(DSPL_ORDINAL_STARTDOC))
                                   : NULL;
    if (pfnStart == NULL || pJob->hResource == NULL) {
        FreeJob(pJob);
        return NULL;
    }
    pJob->ctx.js = *pSettings;
    pJob->ctx.pOps = pOps;
    pJob->ctx.hResource = pJob->hResource;
    pJob->ctx.pState = NULL;
    if (!pfnStart(&pJob->ctx) || pJob->ctx.pState == NULL) {
        FreeJob(pJob);
        return NULL;
    }
    return pJob;
}

PageJob *JobOf(HANDLE h)
{
    return static_cast<PageJob *>(h);
}

// Hands the records of a page (the bytes after its header) to the slots.
BOOL PlayRecords(PageJob *pJob, const BYTE *pb, DWORD cb)
{
    DSPLSTATE *pState = pJob->ctx.pState;
    DWORD dwPos = 0;
    while (dwPos < cb) {
        DWORD cbRecord = ZVJnlRecordSize(pb + dwPos, cb - dwPos);
        if (cbRecord == 0)
            return FALSE;
        const BYTE *pRecord = pb + dwPos;
        int iSlot = DsplSlotOfRecord(pRecord[0]);
        BOOL bOk = TRUE;
        if (iSlot == DSPL_SLOT_STARTPAGE)
            bOk = DsplStartPageSlot(pState)(&pJob->ctx, 0);
        else if (iSlot == DSPL_SLOT_ENDPAGE)
            bOk = DsplDocSlot(pState, DSPL_SLOT_ENDPAGE)(&pJob->ctx);
        else if (iSlot == DSPL_SLOT_GLYPHBITMAP || iSlot == DSPL_SLOT_GLYPHBITMAPLONG) {
            // A cached glyph goes to its slot as its reference in the
            // generator's form; a reference to a number no download filled is
            // not drawn.
            std::vector<BYTE> ref;
            switch (JobConGlyphRecord(&pJob->glyphs, pRecord, cbRecord, &ref)) {
            case GlyphHandOff::AsIs:
                bOk = DsplRecordSlot(pState, iSlot)(&pJob->ctx, pRecord, cbRecord);
                break;
            case GlyphHandOff::Converted:
                bOk = DsplRecordSlot(pState, iSlot)(&pJob->ctx, ref.data(), (DWORD)ref.size());
                break;
            case GlyphHandOff::Unknown:
                fprintf(stderr, "zvjobcon: a glyph reference at byte %u names no glyph sent\n",
                        (unsigned)dwPos);
                break;
            }
        } else if (iSlot == DSPL_SLOT_TEXTOUT || iSlot == DSPL_SLOT_TEXTOUTLONG) {
            // A text the generator cannot print (an unknown font) stops after
            // its background; the page goes on.
            if (!DsplRecordSlot(pState, iSlot)(&pJob->ctx, pRecord, cbRecord))
                fprintf(stderr, "zvjobcon: the text at byte %u was not printed\n", (unsigned)dwPos);
        } else if (iSlot >= 0)
            bOk = DsplRecordSlot(pState, iSlot)(&pJob->ctx, pRecord, cbRecord);
        if (!bOk)
            return FALSE;
        dwPos += cbRecord;
    }
    return TRUE;
}

} // namespace

ZVEXPORT HANDLE ZVJobConOpen(JOBSETTINGS *pSettings, PVOID, OUTPUTOPS *pOps, PVOID, PVOID)
{
    try {
        return StartJob(pSettings, pOps);
    } catch (...) {
        return NULL;
    }
}

// Ends the generator document: its job end, modules and heap go.
ZVEXPORT void ZVJobConClose(HANDLE hJob)
{
    PageJob *pJob = JobOf(hJob);
    if (pJob == NULL)
        return;
    if (pJob->ctx.pState != NULL)
        DsplDocSlot(pJob->ctx.pState, DSPL_SLOT_ENDDOC)(&pJob->ctx);
    FreeJob(pJob);
}

ZVEXPORT PVOID ZVJobConReserved(void)
{
    return NULL;
}

// A page file: its header, then the page's records; NULL is a blank page.
ZVEXPORT BOOL ZVJobConPage(HANDLE hJob, LPCSTR pszPageFile, BOOL /*bDelete*/, PVOID, JOBINFO *)
{
    try {
        PageJob *pJob = JobOf(hJob);
        if (pJob == NULL || pJob->ctx.pState == NULL)
            return FALSE;
        if (pszPageFile == NULL) {
            static const BYTE s_abBlank[8] = {JNL_STARTPAGE, 0, 0, 0, JNL_ENDPAGE, 0, 0, 0};
            return PlayRecords(pJob, s_abBlank, sizeof(s_abBlank));
        }
        std::ifstream in(zvplat::HostPath(zvplat::AnsiToUtf8(pszPageFile)), std::ios::binary);
        if (!in)
            return FALSE;
        std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        if (bytes.size() < PAGEHEADER_SIZE ||
            memcmp(bytes.data(), ZV_FILE_SIGNATURE, ZV_SIGNATURE_SIZE) != 0)
            return FALSE;
        return PlayRecords(pJob, bytes.data() + PAGEHEADER_SIZE,
                           (DWORD)(bytes.size() - PAGEHEADER_SIZE));
    } catch (...) {
        return FALSE;
    }
}

// An orientation-only change: the document's state moves into a context with
// the new settings (slot 23), so the job goes on without a new job header.
ZVEXPORT HANDLE ZVJobConSettings(HANDLE hJob, JOBSETTINGS *pSettings, PVOID, OUTPUTOPS *pOps, PVOID,
                                 PVOID)
{
    try {
        PageJob *pJob = JobOf(hJob);
        if (pJob == NULL || pSettings == NULL || pJob->ctx.pState == NULL)
            return NULL;
        DSPLCONTEXT next = pJob->ctx;
        next.js = *pSettings;
        if (pOps != NULL)
            next.pOps = pOps;
        next.pState = NULL;
        if (!DsplCopyStateSlot(pJob->ctx.pState)(&next, &pJob->ctx))
            return NULL;
        pJob->ctx = next;
        return pJob;
    } catch (...) {
        return NULL;
    }
}

ZVEXPORT const ZVORDINALEXPORT ZvOrdinalExports[] = {
    {JOBCON_ORDINAL_OPEN, "ZVJobConOpen"},         {JOBCON_ORDINAL_CLOSE, "ZVJobConClose"},
    {JOBCON_ORDINAL_RESERVED, "ZVJobConReserved"}, {JOBCON_ORDINAL_PAGE, "ZVJobConPage"},
    {JOBCON_ORDINAL_SETTINGS, "ZVJobConSettings"}, {0, NULL}};
