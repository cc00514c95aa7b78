// Clip records: a rectangle, a recorded clip path, or no clip, each written
// only when it differs from the clip in force.
#include "jnl_module.h"

// Clears both records of the clip in force, the path flag and the last rectangle, so the next
// rectangle clip is written even if it equals the one before the reset.
BOOL SendResetClip(PDEV *pPDev)
{
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    const JNLHEAD head = {JNL_RESETCLIP, 0, 0};
    pJnl->dwFlags &= ~JNLF_CLIPPATH;
    pJnl->rclLastClip.left = pJnl->rclLastClip.top = pJnl->rclLastClip.right =
        pJnl->rclLastClip.bottom = -1;
    return JnlWrite(pPDev, &head, sizeof(head));
}

static BOOL NoRectClip(const RECTL &rcl)
{
    // Four -1 edges mark that no rectangle is in force.
    return rcl.left == -1 && rcl.top == -1 && rcl.right == -1 && rcl.bottom == -1;
}

void SendClip(PDEV *pPDev, CLIPOBJ *pco)
{
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    if (pco == NULL || pco->iDComplexity == DC_TRIVIAL) {
        // With neither a path nor a rectangle in force, a further reset would be redundant, so
        // nothing is written.
        if ((pJnl->dwFlags & JNLF_CLIPPATH) || !NoRectClip(pJnl->rclLastClip))
            SendResetClip(pPDev);
    } else if (pco->iDComplexity == DC_RECT) {
        RECTL rcl = JnlOrderedRect(pco->rclBounds);
        const RECTL &last = pJnl->rclLastClip;
        BOOL bSame = rcl.left == last.left && rcl.top == last.top && rcl.right == last.right &&
                     rcl.bottom == last.bottom;
        if ((pJnl->dwFlags & JNLF_CLIPPATH) || !bSame) {
            // The same bLong sets the header flag and the coordinate width; the two must agree for
            // the record to be framed correctly.
            BOOL bLong = JnlRectNeedsLong(&rcl);
            const JNLHEAD head = {JNL_SETCLIP, (BYTE)(JNL_CLIP_RECT | (bLong ? JNL_FLAG_LONG : 0)),
                                  0};
            JnlWrite(pPDev, &head, sizeof(head));
            JnlWriteRect(pPDev, &rcl, bLong);
            pJnl->rclLastClip = rcl;
            pJnl->dwFlags &= ~JNLF_CLIPPATH;
        }
    } else {
        // Coming from a rectangle or no clip, the remembered id is zeroed, so no nonzero iUniq can
        // match and the path is sent again.
        if (!(pJnl->dwFlags & JNLF_CLIPPATH)) {
            pJnl->dwLastClipUniq = 0;
            pJnl->dwFlags |= JNLF_CLIPPATH;
            pJnl->rclLastClip.left = pJnl->rclLastClip.top = pJnl->rclLastClip.right =
                pJnl->rclLastClip.bottom = -1;
        }
        // An iUniq of 0 means the engine gives no identity to compare, so the path is sent every
        // time. An unchanged nonzero id skips the path and writes just the short SetClip below.
        if (pco->iUniq == 0 || pco->iUniq != pJnl->dwLastClipUniq) {
            PATHOBJ *ppo = CLIPOBJ_ppoGetPath(pco);
            if (ppo != NULL) {
                SendBeginPath(pPDev, ppo, JNL_MIX_DEFAULT, TRUE);
                SendOutput(pPDev, ppo);
                SendEndPath(pPDev, FP_ALTERNATEMODE, NULL, NULL, NULL, NULL);
                // The path from CLIPOBJ_ppoGetPath belongs to the caller and must be deleted here.
                EngDeletePath(ppo);
            }
        }
        const JNLHEAD head = {JNL_SETCLIP, 0, 0};
        JnlWrite(pPDev, &head, sizeof(head));
    }
    pJnl->dwLastClipUniq = pco ? pco->iUniq : 0xFFFFFFFF;
}
