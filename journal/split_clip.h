// Breaking a complex clip into rectangle clips: with split clips on, a
// handler calls itself once per clip rectangle.
#pragma once

#include <cstring>

#include "jnl_module.h"

#define SPLIT_BUFFER 600
#define SPLIT_BATCH  30

// TRUE when split clips are on and the clip is complex.
inline BOOL NeedsSplit(PDEV *pPDev, CLIPOBJ *pco)
{
    return (ZVJnlPDev(pPDev)->dwFlags & JNLF_SPLITCLIP) && pco != NULL &&
           pco->iDComplexity == DC_COMPLEX;
}

// Calls draw with a rectangle clip for every rectangle of the complex clip;
// FALSE when the buffer cannot be had or one call fails.
template <typename DRAW>
BOOL SplitClip(CLIPOBJ *pco, DRAW draw)
{
    ULONG *pBuffer = (ULONG *)ZVMemAlloc(SPLIT_BUFFER);
    if (pBuffer == NULL)
        return FALSE;
    ENUMRECTS *pRects = (ENUMRECTS *)pBuffer;
    const ULONG cMax = (SPLIT_BUFFER - sizeof(ULONG)) / sizeof(RECTL);
    CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_LEFTUP, SPLIT_BATCH);
    BOOL bMore;
    do {
        bMore = CLIPOBJ_bEnum(pco, SPLIT_BUFFER, pBuffer);
        ULONG c = pRects->c < cMax ? pRects->c : cMax;
        for (ULONG i = 0; i < c; i++) {
            CLIPOBJ rc;
            memset(&rc, 0, sizeof(rc));
            rc.rclBounds = pRects->arcl[i];
            rc.iDComplexity = DC_RECT;
            rc.iFComplexity = 1; // FC_RECT
            if (!draw(&rc)) {
                ZVMemFree(pBuffer);
                return FALSE;
            }
        }
    } while (bMore);
    ZVMemFree(pBuffer);
    return TRUE;
}
