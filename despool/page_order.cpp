// Sheet ends, blank pages that complete a sheet, and the collate tag. Pages
// play in the order they were recorded: reverse order and booklet sorting
// come with the page ordering and hook in at CreateTag_NPBOOK and
// DsplCopyReverseSheets.
#include <cstring>

#include "despool.h"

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
    static const BYTE bEnd = REPLAYTAG_ENDSET;
    return WriteReplayTag(pJob, &bEnd, 1, TAGFILE_BYORDER);
}

// Completes the current sheet with blank pages and ends it; nothing when the
// sheet is complete already.
BOOL InsertNullPages(PDESPOOLJOB pJob)
{
    if (SheetComplete(pJob))
        return TRUE;
    static const BYTE abBlank[2] = {REPLAYTAG_PAGE, 0};
    while (!SheetComplete(pJob)) {
        if (!WriteReplayTag(pJob, abBlank, sizeof abBlank, TAGFILE_BYORDER))
            return FALSE;
        pJob->dwRunBlanks++;
    }
    static const BYTE bEnd = REPLAYTAG_ENDSET;
    return WriteReplayTag(pJob, &bEnd, 1, TAGFILE_BYORDER);
}

// Booklet sorting of the sheets gathered so far; with pages in recorded
// order there is nothing to sort.
BOOL CreateTag_NPBOOK(PDESPOOLJOB pJob)
{
    (void)pJob;
    return TRUE;
}

// Moves the held sheets into the play file, last sheet first; nothing is
// held while pages play in recorded order.
BOOL DsplCopyReverseSheets(PDESPOOLJOB pJob)
{
    (void)pJob;
    return TRUE;
}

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

// The tail of a job with pages: the last sheet completed, held sheets moved,
// the collate tag. FALSE when a tag could not be written.
BOOL DsplOrderTail(PDESPOOLJOB pJob)
{
    LONG lFlags = DsplFlags(pJob);
    if (!(lFlags & DSPL_BOOKLET) && !InsertNullPages(pJob))
        return FALSE;
    if ((lFlags & DSPL_REVERSE) && !(lFlags & DSPL_BOOKLET) && !DsplCopyReverseSheets(pJob))
        return FALSE;
    if ((lFlags & DSPL_BOOKLET) && !CreateTag_NPBOOK(pJob))
        return FALSE;
    if ((lFlags & DSPL_COLLATE) && pJob->dwCopies > 1 && !CreateTag_COLLATE(pJob))
        return FALSE;
    return TRUE;
}
