// Sheet ends, blank pages that complete a sheet, the held pages that are
// put in their final order (reverse order, booklet) and the collate tag.
//
// Tag file 2 holds the tags of pages that cannot go out yet: in reverse
// order every sheet of the job, booklet sheets included, in the order they
// would print forwards; and the pages of the current booklet run, which
// begin at dwHoldRunStart. Reverse order turns the job's whole sequence of
// sheets round at its end, whatever runs it holds. Tags moved into the play
// file are cut from tag file 2, so that no later sort or copy sees them again.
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
        DspMessage(pJob, DSPMSG_DESPOOL);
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
        DspMessage(pJob, DSPMSG_TEMPFILE);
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
        LONG cbTag = DspTagLength(pHeld->pb + off, pHeld->cb - off);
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
BOOL DspCopyReverseSheets(PDESPOOLJOB pJob)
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
            DspMessage(pJob, DSPMSG_MEMORY);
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
        DspMessage(pJob, DSPMSG_DESPOOL);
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

// Sorted sheets, gathered before they are written in one piece.
struct SHEETBUF
{
    PBYTE pb;
    DWORD cb;
};

#define BOOKLET_SHEET_MAX (4 * (1 + PAGEHEADER_NAME_SIZE) + 1) // four tags and a 255

// Appends one sheet of four tags (numbers from 1 within the index) and its 255.
static BOOL AddBookletSheet(SHEETBUF *pOut, const HELDTAGS *pHeld, const DWORD *paoff,
                            const DWORD anTag[4])
{
    for (int i = 0; i < 4; i++) {
        DWORD off = paoff[anTag[i] - 1];
        if (off == HELD_BLANK) {
            memcpy(pOut->pb + pOut->cb, s_abBlank, sizeof s_abBlank);
            pOut->cb += sizeof s_abBlank;
            continue;
        }
        LONG cbTag = DspTagLength(pHeld->pb + off, pHeld->cb - off);
        if (cbTag <= 0 || (DWORD)cbTag > 1 + PAGEHEADER_NAME_SIZE)
            return FALSE;
        memcpy(pOut->pb + pOut->cb, pHeld->pb + off, (size_t)cbTag);
        pOut->cb += (DWORD)cbTag;
    }
    pOut->pb[pOut->cb++] = REPLAYTAG_ENDSET;
    return TRUE;
}

// Saddle-stitch order of one booklet or section of s sheets: the tags
// F + 1 ... L with L = F + 4s, inner sheet first.
static BOOL DsplSortNPTags(PDESPOOLJOB pJob, SHEETBUF *pOut, const HELDTAGS *pHeld,
                           const DWORD *paoff, DWORD dwLast, DWORD dwFirst)
{
    DWORD s = (dwLast - dwFirst) / 4;
    for (DWORD j = s; j-- > 0;) {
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
        if (!AddBookletSheet(pOut, pHeld, paoff, anTag))
            return FALSE;
    }
    return TRUE;
}

// Sorts the held pages of the current booklet run into sheets: the run is
// padded with blank pages to a multiple of 4 and goes out as one booklet, or
// in sections of 4N pages (the last one may be shorter). The sheets go to
// the play file; in reverse order they take the place of the run's page
// tags in tag file 2, in their printed order, so that the reverse copy at
// the end of the job turns them round with the job's other sheets. Pages
// sorted earlier (a full section at its last page) are no longer held, so
// nothing is sorted twice; nothing is done when no page of the run is held.
BOOL CreateTag_NPBOOK(PDESPOOLJOB pJob)
{
    HELDTAGS held;
    if (!MapHeld(pJob, &held))
        return FALSE;
    DWORD dwFrom = pJob->dwHoldRunStart <= held.cb ? pJob->dwHoldRunStart : held.cb;
    DWORD cPages = 0, cSheets = 0;
    if (!WalkHeld(&held, dwFrom, NULL, &cPages, &cSheets, NULL)) {
        UnmapHeld(&held);
        DspMessage(pJob, DSPMSG_DESPOOL);
        return FALSE;
    }
    if (cPages == 0) {
        UnmapHeld(&held);
        return TRUE;
    }
    DWORD cPad = (4 - cPages % 4) % 4;
    DWORD cAll = cPages + cPad;
    DWORD *paoff = (DWORD *)GlobalAlloc(GPTR, (SIZE_T)cAll * sizeof(DWORD));
    SHEETBUF out = {(PBYTE)GlobalAlloc(GPTR, (SIZE_T)(cAll / 4) * BOOKLET_SHEET_MAX), 0};
    if (paoff == NULL || out.pb == NULL) {
        if (paoff)
            GlobalFree(paoff);
        if (out.pb)
            GlobalFree(out.pb);
        UnmapHeld(&held);
        DspMessage(pJob, DSPMSG_MEMORY);
        return FALSE;
    }
    WalkHeld(&held, dwFrom, paoff, &cPages, &cSheets, NULL);
    for (DWORD i = cPages; i < cAll; i++)
        paoff[i] = HELD_BLANK;
    pJob->dwRunBlanks += cPad;

    // A section is 4N pages; without sections the run is one booklet.
    DWORD dwSection = cAll;
    if (DspHasFlag(pJob, DSP_SECTIONS))
        dwSection = 4 * (pJob->dwPagesPerSheet ? pJob->dwPagesPerSheet : 1);
    BOOL bOk = TRUE;
    for (DWORD dwFirst = 0; bOk && dwFirst < cAll; dwFirst += dwSection) {
        DWORD cTags = cAll - dwFirst < dwSection ? cAll - dwFirst : dwSection;
        bOk = DsplSortNPTags(pJob, &out, &held, paoff, dwFirst + cTags, dwFirst);
    }
    GlobalFree(paoff);
    if (!bOk) {
        UnmapHeld(&held);
        GlobalFree(out.pb);
        DspMessage(pJob, DSPMSG_DESPOOL);
        return FALSE;
    }
    if (DspHasFlag(pJob, DSP_REVERSE)) {
        UnmapHeld(&held);
        bOk = CutHeld(pJob, dwFrom) && WriteReplayTag(pJob, out.pb, out.cb, TAGFILE_HOLD);
    } else {
        bOk = WriteReplayTag(pJob, out.pb, out.cb, TAGFILE_PLAY);
        UnmapHeld(&held);
        bOk = bOk && CutHeld(pJob, dwFrom);
    }
    GlobalFree(out.pb);
    return bOk;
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
// sorted, the held reverse-order sheets moved (the last run's sheets among
// them), the collate tag. FALSE when a tag could not be written.
BOOL DspOrderTail(PDESPOOLJOB pJob)
{
    LONG lFlags = DspFlags(pJob);
    if (!(lFlags & DSP_BOOKLET) && !InsertNullPages(pJob))
        return FALSE;
    if ((lFlags & DSP_BOOKLET) && !CreateTag_NPBOOK(pJob))
        return FALSE;
    if ((lFlags & DSP_REVERSE) && !DspCopyReverseSheets(pJob))
        return FALSE;
    if ((lFlags & DSP_COLLATE) && pJob->dwCopies > 1 && !CreateTag_COLLATE(pJob))
        return FALSE;
    return TRUE;
}
