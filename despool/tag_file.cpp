// Tag files: the play file the replay thread reads and the holding file for
// pages reordered later. Tags are appended whole, and the byte count is
// raised only after the bytes are in the file.
#include <cstring>

#include "despool.h"

BOOL DspCreateTagFile(PDESPOOLJOB pJob, DSPTAGFILE *pTag)
{
    pTag->hFile = MyCreateTempFile(pJob, GENERIC_READ | GENERIC_WRITE, TRUE, pTag->szPath);
    InterlockedExchange(&pTag->lWritten, 0);
    if (pTag->hFile == INVALID_HANDLE_VALUE) {
        pTag->hFile = NULL;
        return FALSE;
    }
    return TRUE;
}

// Appends tag bytes to a tag file: TAGFILE_PLAY, TAGFILE_HOLD, or by order
// (the holding file while pages are reordered). A failed or short write shows
// message 504; the file is cut back to the bytes counted so far, so that the
// next tag lands where the reader expects it.
BOOL WriteReplayTag(PDESPOOLJOB pJob, const BYTE *pb, DWORD cb, int iWhich)
{
    DSPTAGFILE *pTag = &pJob->tag1;
    if (iWhich == TAGFILE_HOLD ||
        (iWhich == TAGFILE_BYORDER && DspHasFlag(pJob, DSP_REVERSE | DSP_BOOKLET)))
        pTag = &pJob->tag2;
    if (pTag->hFile == NULL) {
        DspMessage(pJob, DSPMSG_TEMPFILE);
        return FALSE;
    }
    DWORD cbWritten = 0;
    BOOL bPlay = pTag == &pJob->tag1;
    if (bPlay)
        DspEnterTagLock(pJob); // the replay does not read the play file meanwhile
    if (!WriteFile(pTag->hFile, pb, cb, &cbWritten, NULL) || cbWritten != cb) {
        LONG lCounted = InterlockedCompareExchange(&pTag->lWritten, 0, 0);
        SetFilePointer(pTag->hFile, ZV_SIGNATURE_SIZE + lCounted, NULL, FILE_BEGIN);
        SetEndOfFile(pTag->hFile);
        if (bPlay)
            DspLeaveTagLock(pJob);
        DspMessage(pJob, DSPMSG_TEMPFILE);
        return FALSE;
    }
    if (bPlay)
        DspLeaveTagLock(pJob);
    InterlockedExchangeAdd(&pTag->lWritten, (LONG)cb);
    if (pTag == &pJob->tag1 && pJob->hTagWritten != NULL)
        SetEvent(pJob->hTagWritten);
    return TRUE;
}

// The length of the tag at pb, cbLeft bytes being available: 0 when the tag
// is not complete yet, -1 when the byte is no tag.
LONG DspTagLength(const BYTE *pb, DWORD cbLeft)
{
    if (cbLeft == 0)
        return 0;
    switch (pb[0]) {
    case REPLAYTAG_PAGE: {
        const BYTE *pNul = (const BYTE *)memchr(pb + 1, 0, cbLeft - 1);
        if (pNul == NULL)
            return cbLeft - 1 >= PAGEHEADER_NAME_SIZE ? -1 : 0; // a name longer than any we write
        if (pNul - (pb + 1) >= PAGEHEADER_NAME_SIZE)
            return -1;
        return (LONG)(pNul - pb) + 1;
    }
    case REPLAYTAG_COLLATE:
        if (cbLeft < REPLAYTAG_COLLATE_SIZE)
            return 0;
        return pb[REPLAYTAG_COLLATE_SIZE - 1] == REPLAYTAG_ENDSET ? REPLAYTAG_COLLATE_SIZE : -1;
    case REPLAYTAG_ENDJOB:
    case REPLAYTAG_ENDSET: return 1;
    default: return -1;
    }
}
