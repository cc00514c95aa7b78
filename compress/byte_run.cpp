// The byte-run scheme: runs are cut at 257 bytes (the pair plus a count of 255).
#include "compress/byte_run.h"

static BOOL PutByte(BYTERUN *pbr, BYTE b)
{
    if (pbr->ib >= pbr->cb) {
        pbr->fFull = TRUE;
        return FALSE;
    }
    pbr->pb[pbr->ib++] = b;
    return TRUE;
}

void ZVByteRunOpen(BYTERUN *pbr, BYTE *pb, DWORD cb)
{
    pbr->pb = pb;
    pbr->cb = cb;
    pbr->ib = 0;
    pbr->cRun = 0;
    pbr->bPrev = 0;
    pbr->fStarted = FALSE;
    pbr->fFull = FALSE;
}

BOOL ZVByteRunFeed(BYTERUN *pbr, const BYTE *pbIn, DWORD cbIn)
{
    if (cbIn == 0 || pbr->fFull)
        return !pbr->fFull;
    if (!pbr->fStarted) {
        // The previous byte starts as the complement of the first, so the first differs.
        pbr->bPrev = (BYTE)~pbIn[0];
        pbr->fStarted = TRUE;
    }
    for (DWORD i = 0; i < cbIn; i++) {
        BYTE b = pbIn[i];
        if (b == pbr->bPrev) {
            if (pbr->cRun <= 256)
                pbr->cRun++;
            else {
                if (!PutByte(pbr, 255))
                    return FALSE;
                pbr->cRun = 1;
            }
        } else {
            if (pbr->cRun >= 2 && !PutByte(pbr, (BYTE)(pbr->cRun - 2)))
                return FALSE;
            pbr->cRun = 1;
        }
        if (pbr->cRun <= 2 && !PutByte(pbr, b))
            return FALSE;
        pbr->bPrev = b;
    }
    return TRUE;
}

DWORD ZVByteRunClose(BYTERUN *pbr)
{
    if (!pbr->fFull && pbr->cRun >= 2)
        PutByte(pbr, (BYTE)(pbr->cRun - 2));
    pbr->cRun = 0;
    return pbr->fFull ? 0 : pbr->ib;
}
