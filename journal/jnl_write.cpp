// Writing through the output module, and the short and long coordinate forms.
#include "bitmap_part.h"
#include "jnl_module.h"
#include "le.h"
#include "outputops.h"

// Sends journal bytes to the output module found in the device's module table. A rectangle is
// turned into two points, JnlWritePoints packs points in the short or long form, and each packed
// group leaves through JnlWrite. A failed write ends the call with FALSE, although earlier groups
// may already have gone out. The form is the caller's choice, and JnlRectNeedsLong tells whether a
// rectangle requires the long one.
BOOL JnlWrite(PDEV *pPDev, LPCVOID pv, DWORD cb)
{
    PFN_OutWrite pfnWrite = (PFN_OutWrite)pPDev->aModules[KMSLOT_OUTPUT].apfn[OUTIDX_WRITE];
    if (pfnWrite == NULL || pPDev->pOutputContext == NULL)
        return FALSE;
    // The module and its context are tested first, so even an empty write fails when no output is
    // open.
    if (cb == 0)
        return TRUE;
    return pfnWrite(pPDev->pOutputContext, pv, cb);
}

// A sink without a buffer writes through the output module.
BOOL JnlWriteZeros(PDEV *pPDev, DWORD cb)
{
    JNLSINK sink = {pPDev, NULL, 0, 0};
    return JnlSinkZeros(&sink, cb);
}

BOOL JnlRectNeedsLong(const RECTL *prcl)
{
    return JnlNeedsLong(prcl->left) || JnlNeedsLong(prcl->top) || JnlNeedsLong(prcl->right) ||
           JnlNeedsLong(prcl->bottom);
}

RECTL JnlOrderedRect(RECTL rcl)
{
    if (rcl.left > rcl.right) {
        LONG l = rcl.left;
        rcl.left = rcl.right;
        rcl.right = l;
    }
    if (rcl.top > rcl.bottom) {
        LONG l = rcl.top;
        rcl.top = rcl.bottom;
        rcl.bottom = l;
    }
    return rcl;
}

BOOL JnlWriteRect(PDEV *pPDev, const RECTL *prcl, BOOL bLong)
{
    POINTL apt[2] = {{prcl->left, prcl->top}, {prcl->right, prcl->bottom}};
    return JnlWritePoints(pPDev, apt, 2, bLong);
}

// Points go out in groups, one write per group of at most 64.
BOOL JnlWritePoints(PDEV *pPDev, const POINTL *pptl, DWORD c, BOOL bLong)
{
    BYTE ab[64 * 8];
    while (c > 0) {
        DWORD n = c < 64 ? c : 64;
        DWORD cb = 0;
        for (DWORD i = 0; i < n; i++) {
            if (bLong) {
                LePut32(ab + cb, (DWORD)pptl[i].x);
                LePut32(ab + cb + 4, (DWORD)pptl[i].y);
                cb += 8;
            } else {
                // Keeps only the low 16 bits: 70000 would go out as 4464, so such values need
                // bLong.
                LePut16(ab + cb, (WORD)pptl[i].x);
                LePut16(ab + cb + 2, (WORD)pptl[i].y);
                cb += 4;
            }
        }
        if (!JnlWrite(pPDev, ab, cb))
            return FALSE;
        pptl += n;
        c -= n;
    }
    return TRUE;
}
