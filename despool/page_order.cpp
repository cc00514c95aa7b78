// Sheet ends, blank pages that complete a sheet, the held pages that are
// put in their final order (reverse order, booklet) and the collate tag.
//
// Tag file 2 holds the tags of pages that cannot go out yet: the sheets of
// reverse-order runs and the pages of the current booklet run, which begin
// at dwHoldRunStart. Tags moved into the play file are cut from tag file 2,
// so that no later sort or copy sees them again.
#include <cstring>

#include "despool.h"

static const BYTE s_abBlank[2] = {REPLAYTAG_PAGE, 0};
static const BYTE s_bEndSet = REPLAYTAG_ENDSET;

#define HELD_BLANK 0xFFFFFFFF // a page index entry that is a padding blank

static BOOL SheetComplete(PDESPOOLJOB pJob)
{
    DWORD dwN = pJob->dwPagesPerSheet ? pJob->dwPagesPerSheet : 1;
    return (pJob->dwRunPages + pJob->dwRunBlanks) % dwN == 0;
}

// After a page tag: ends the sheet when it holds N pages.
BOOL EndPageProc(PDESPOOLJOB pJob)
{
    if (!SheetComplete(pJob))
        return TRUE;
    return WriteReplayTag(pJob, &s_bEndSet, 1, TAGFILE_BYORDER);
}

// Completes the current sheet with blank pages and ends it; nothing when the
// sheet is complete already.
BOOL InsertNullPages(PDESPOOLJOB pJob)
{
    if (SheetComplete(pJob))
        return TRUE;
    while (!SheetComplete(pJob)) {
        if (!WriteReplayTag(pJob, s_abBlank, sizeof s_abBlank, TAGFILE_BYORDER))
            return FALSE;
        pJob->dwRunBlanks++;
    }
    return WriteReplayTag(pJob, &s_bEndSet, 1, TAGFILE_BYORDER);
}

// ---- Held tags ------------------------------------------------------------------

struct HELDTAGS
{
    HANDLE hMapping;
    PBYTE pbView;
    const BYTE *pb; // the tags, after the signature
    DWORD cb;       // tag bytes held
};

// Maps the tags of tag file 2; cb is 0 when nothing is held.
static BOOL MapHeld(PDESPOOLJOB pJob, HELDTAGS *pHeld)
{
    memset(pHeld, 0, sizeof *pHeld);
    LONG lWritten = InterlockedCompareExchange(&pJob->tag2.lWritten, 0, 0);
    if (pJob->tag2.hFile == NULL || lWritten <= 0)
        return TRUE;
    pHeld->pbView = MyCreateFileMapping(pJob->tag2.hFile, ZV_SIGNATURE_SIZE + (DWORD)lWritten,
                                        FALSE, &pHeld->hMapping);
    if (pHeld->pbView == NULL) {
        DsplMessage(pJob, DSPMSG_DESPOOL);
        return FALSE;
    }
    pHeld->pb = pHeld->pbView + ZV_SIGNATURE_SIZE;
    pHeld->cb = (DWORD)lWritten;
    return TRUE;
}

static void UnmapHeld(HELDTAGS *pHeld)
{
    MyCloseFileMapping(pHeld->pbView, pHeld->hMapping);
    memset(pHeld, 0, sizeof *pHeld);
}

// Cuts tag file 2 back to dwOffset: the tags behind it are in the play file.
static BOOL CutHeld(PDESPOOLJOB pJob, DWORD dwOffset)
{
    if (pJob->tag2.hFile == NULL)
        return TRUE;
    if (SetFilePointer(pJob->tag2.hFile, (LONG)(ZV_SIGNATURE_SIZE + dwOffset), NULL, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER ||
        !SetEndOfFile(pJob->tag2.hFile)) {
        DsplMessage(pJob, DSPMSG_TEMPFILE);
        return FALSE;
    }
    InterlockedExchange(&pJob->tag2.lWritten, (LONG)dwOffset);
    return TRUE;
}

// Walks the held tags from dwFrom on, tag by tag (a 255 or a 1 inside a name
// or a count is no tag). Page tags' offsets go to paoff when given; the
// counts of page tags and of sheet ends are returned. FALSE on a byte that
// is no page tag or sheet end, or on a cut tag.
static BOOL WalkHeld(const HELDTAGS *pHeld, DWORD dwFrom, DWORD *paoff, DWORD *pcPages,
                     DWORD *pcSheets, DWORD *paEnds)
{
    DWORD cPages = 0, cSheets = 0;
    for (DWORD off = dwFrom; off < pHeld->cb;) {
        LONG cbTag = DsplTagLength(pHeld->pb + off, pHeld->cb - off);
        if (cbTag <= 0)
            return FALSE;
        if (pHeld->pb[off] == REPLAYTAG_PAGE) {
            if (paoff)
                paoff[cPages] = off;
            cPages++;
        } else if (pHeld->pb[off] == REPLAYTAG_ENDSET) {
            if (paEnds)
                paEnds[cSheets] = off + 1;
            cSheets++;
        } else {
            return FALSE;
        }
        off += (DWORD)cbTag;
    }
    *pcPages = cPages;
    *pcSheets = cSheets;
    return TRUE;
}

// ---- Reverse order ------------------------------------------------------------

// Moves the held sheets into the play file, last sheet first; the pages of
// a sheet keep their order. Nothing when nothing is held.
BOOL DsplCopyReverseSheets(PDESPOOLJOB pJob)
{
    HELDTAGS held;
    if (!MapHeld(pJob, &held))
        return FALSE;
    if (held.cb == 0)
        return TRUE;
    DWORD cPages = 0, cSheets = 0;
    BOOL bOk = WalkHeld(&held, 0, NULL, &cPages, &cSheets, NULL);
    DWORD *paEnds = NULL;
    if (bOk && cSheets > 0) {
        paEnds = (DWORD *)GlobalAlloc(GPTR, (SIZE_T)cSheets * sizeof(DWORD));
        if (paEnds == NULL) {
            UnmapHeld(&held);
            DsplMessage(pJob, DSPMSG_MEMORY);
            return FALSE;
        }
        bOk = WalkHeld(&held, 0, NULL, &cPages, &cSheets, paEnds);
    }
    // Every held sheet ends in 255: a tail without one would be a sheet
    // never ended, which the play file cannot take.
    if (!bOk || cSheets == 0 || paEnds[cSheets - 1] != held.cb) {
        if (paEnds)
            GlobalFree(paEnds);
        UnmapHeld(&held);
        DsplMessage(pJob, DSPMSG_DESPOOL);
        return FALSE;
    }
    for (DWORD i = cSheets; bOk && i-- > 0;) {
        DWORD dwStart = i > 0 ? paEnds[i - 1] : 0;
        bOk = WriteReplayTag(pJob, held.pb + dwStart, paEnds[i] - dwStart, TAGFILE_PLAY);
    }
    GlobalFree(paEnds);
    UnmapHeld(&held);
    return bOk && CutHeld(pJob, 0);
}

// ---- Booklet --------------------------------------------------------------------

// Appends one sheet of four tags (numbers from 1 within the index) and its 255.
static BOOL WriteBookletSheet(PDESPOOLJOB pJob, const HELDTAGS *pHeld, const DWORD *paoff,
                              const DWORD anTag[4])
{
    BYTE abSheet[4 * (1 + PAGEHEADER_NAME_SIZE) + 1];
    DWORD cb = 0;
    for (int i = 0; i < 4; i++) {
        DWORD off = paoff[anTag[i] - 1];
        if (off == HELD_BLANK) {
            memcpy(abSheet + cb, s_abBlank, sizeof s_abBlank);
            cb += sizeof s_abBlank;
            continue;
        }
        LONG cbTag = DsplTagLength(pHeld->pb + off, pHeld->cb - off);
        if (cbTag <= 0 || (DWORD)cbTag > 1 + PAGEHEADER_NAME_SIZE)
            return FALSE;
        memcpy(abSheet + cb, pHeld->pb + off, (size_t)cbTag);
        cb += (DWORD)cbTag;
    }
    abSheet[cb++] = REPLAYTAG_ENDSET;
    return WriteReplayTag(pJob, abSheet, cb, TAGFILE_PLAY);
}

// Saddle-stitch order of one booklet or section of s sheets: the tags
// F + 1 ... L with L = F + 4s, inner sheet first (outer first in reverse).
static BOOL DsplSortNPTags(PDESPOOLJOB pJob, const HELDTAGS *pHeld, const DWORD *paoff,
                           DWORD dwLast, DWORD dwFirst)
{
    DWORD s = (dwLast - dwFirst) / 4;
    BOOL bReverse = DsplHasFlag(pJob, DSPL_REVERSE);
    for (DWORD k = s; k-- > 0;) {
        DWORD j = bReverse ? s - 1 - k : k;
        DWORD L = dwLast, F = dwFirst;
        DWORD anTag[4];
        if (pJob->wBookletOrder == 0) {
            anTag[0] = L - 2 * j - 1;
            anTag[1] = F + 2 * j + 2;
            anTag[2] = F + 2 * j + 1;
            anTag[3] = L - 2 * j;
        } else {
            anTag[0] = F + 2 * j + 2;
            anTag[1] = L - 2 * j - 1;
            anTag[2] = L - 2 * j;
            anTag[3] = F + 2 * j + 1;
        }
        if (!WriteBookletSheet(pJob, pHeld, paoff, anTag))
            return FALSE;
    }
    return TRUE;
}

// Sorts the held pages of the current booklet run into the play file: the
// run is padded with blank pages to a multiple of 4 and goes out as one
// booklet, or in sections of 4N pages (the last one may be shorter; in
// reverse order the sections go last first). Pages sorted earlier (a full
// section at its last page) are no longer held, so nothing is sorted twice;
// nothing is done when no page of the run is held.
BOOL CreateTag_NPBOOK(PDESPOOLJOB pJob)
{
    HELDTAGS held;
    if (!MapHeld(pJob, &held))
        return FALSE;
    DWORD dwFrom = pJob->dwHoldRunStart <= held.cb ? pJob->dwHoldRunStart : held.cb;
    DWORD cPages = 0, cSheets = 0;
    if (!WalkHeld(&held, dwFrom, NULL, &cPages, &cSheets, NULL)) {
        UnmapHeld(&held);
        DsplMessage(pJob, DSPMSG_DESPOOL);
        return FALSE;
    }
    if (cPages == 0) {
        UnmapHeld(&held);
        return TRUE;
    }
    DWORD cPad = (4 - cPages % 4) % 4;
    DWORD cAll = cPages + cPad;
    DWORD *paoff = (DWORD *)GlobalAlloc(GPTR, (SIZE_T)cAll * sizeof(DWORD));
    if (paoff == NULL) {
        UnmapHeld(&held);
        DsplMessage(pJob, DSPMSG_MEMORY);
        return FALSE;
    }
    WalkHeld(&held, dwFrom, paoff, &cPages, &cSheets, NULL);
    for (DWORD i = cPages; i < cAll; i++)
        paoff[i] = HELD_BLANK;
    pJob->dwRunBlanks += cPad;

    // A section is 4N pages; without sections the run is one booklet.
    DWORD dwSection = cAll;
    if (DsplHasFlag(pJob, DSPL_SECTIONS))
        dwSection = 4 * (pJob->dwPagesPerSheet ? pJob->dwPagesPerSheet : 1);
    DWORD cSections = (cAll + dwSection - 1) / dwSection;
    BOOL bReverse = DsplHasFlag(pJob, DSPL_REVERSE);
    BOOL bOk = TRUE;
    for (DWORD i = 0; bOk && i < cSections; i++) {
        DWORD iSection = bReverse ? cSections - 1 - i : i;
        DWORD dwFirst = iSection * dwSection;
        DWORD cTags = cAll - dwFirst < dwSection ? cAll - dwFirst : dwSection;
        bOk = DsplSortNPTags(pJob, &held, paoff, dwFirst + cTags, dwFirst);
    }
    GlobalFree(paoff);
    UnmapHeld(&held);
    if (!bOk)
        return FALSE;
    return CutHeld(pJob, dwFrom);
}

// ---- Collation and the tail -------------------------------------------------------

// The collate tag: play the whole play file copies - 1 more times. Written
// in one piece, so that the replay never sees half of it.
BOOL CreateTag_COLLATE(PDESPOOLJOB pJob)
{
    BYTE ab[REPLAYTAG_COLLATE_SIZE];
    DWORD dwCount = pJob->dwCopies - 1;
    ab[0] = REPLAYTAG_COLLATE;
    memcpy(ab + 1, &dwCount, sizeof dwCount);
    ab[5] = REPLAYTAG_ENDSET;
    return WriteReplayTag(pJob, ab, sizeof ab, TAGFILE_PLAY);
}

// The tail of a job with pages: the last sheet completed, the booklet run
// sorted, the held reverse-order sheets moved, the collate tag. The booklet
// goes before the held sheets: in reverse order they are the job's earlier
// runs. FALSE when a tag could not be written.
BOOL DsplOrderTail(PDESPOOLJOB pJob)
{
    LONG lFlags = DsplFlags(pJob);
    if (!(lFlags & DSPL_BOOKLET) && !InsertNullPages(pJob))
        return FALSE;
    if ((lFlags & DSPL_BOOKLET) && !CreateTag_NPBOOK(pJob))
        return FALSE;
    if ((lFlags & DSPL_REVERSE) && !DsplCopyReverseSheets(pJob))
        return FALSE;
    if ((lFlags & DSPL_COLLATE) && pJob->dwCopies > 1 && !CreateTag_COLLATE(pJob))
        return FALSE;
    return TRUE;
}
