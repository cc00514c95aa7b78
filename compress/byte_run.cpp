// The byte-run scheme: runs are cut at 257 bytes (the pair plus a count of 255).
#include "byte_run.h"

void ZVByteRunOpen(BYTERUN *pbr, BYTE *pb, DWORD cb)
{
    ZVByteWriterOpen(&pbr->out, pb, cb);
    pbr->cRun = 0;
    pbr->bPrev = 0;
    pbr->fStarted = FALSE;
}

BOOL ZVByteRunFeed(BYTERUN *pbr, const BYTE *pbIn, DWORD cbIn)
{
    if (cbIn == 0 || pbr->out.fFull)
        return !pbr->out.fFull;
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
                if (!ZVPutByte(&pbr->out, 255))
                    return FALSE;
                pbr->cRun = 1;
            }
        } else {
            if (pbr->cRun >= 2 && !ZVPutByte(&pbr->out, (BYTE)(pbr->cRun - 2)))
                return FALSE;
            pbr->cRun = 1;
        }
        if (pbr->cRun <= 2 && !ZVPutByte(&pbr->out, b))
            return FALSE;
        pbr->bPrev = b;
    }
    return TRUE;
}

DWORD ZVByteRunClose(BYTERUN *pbr)
{
    if (!pbr->out.fFull && pbr->cRun >= 2)
        ZVPutByte(&pbr->out, (BYTE)(pbr->cRun - 2));
    pbr->cRun = 0;
    return pbr->out.fFull ? 0 : pbr->out.ib;
}
