// The figure writer: one command at a time, plain or packed.
#include "pagegen.h"

// Writes drawing commands through a DRAWOUT, either as text gathered in a buffer or in packed
// form. DrawOpen fixes the form once; each command then runs DrawBegin, its DrawNum calls and
// DrawEnd, which sends it. One opened DRAWOUT can carry several commands in a row.
void DrawOpen(DRAWOUT *po, PDSPLCONTEXT pc, BOOL fPackable)
{
    po->pc = pc;
    po->fPacked =
        fPackable && !DsplRecording(pc) && (pc->pState->bPacked & DSPL_PACKED_ALLOWED) != 0;
    po->cch = 0;
    po->fFirst = TRUE;
    if (po->fPacked)
        VtPackInitFor(&po->pack, pc);
}

static void FlushText(DRAWOUT *po)
{
    po->sz[po->cch] = 0;
    if (po->cch != 0)
        po->pc->pOps->pfnWriteString(po->pc->pOps, po->sz);
    po->cch = 0;
}

static void Append(DRAWOUT *po, LPCSTR psz)
{
    size_t cch = strlen(psz);
    // The extra byte keeps room for the terminator FlushText stores; a long command goes out in
    // several writes.
    if (po->cch + cch + 1 > sizeof po->sz)
        FlushText(po);
    memcpy(po->sz + po->cch, psz, cch);
    po->cch += (DWORD)cch;
}

void DrawBegin(DRAWOUT *po, BOOL fSpace)
{
    po->fFirst = TRUE;
    if (po->fPacked) {
        VtPacked(po->pc, TRUE);
        return;
    }
    VtPacked(po->pc, FALSE);
    po->cch = 0;
    Append(po, fSpace ? GS " " : GS);
}

void DrawNum(DRAWOUT *po, LONG l)
{
    if (po->fPacked)
        VtPackNumber(&po->pack, l);
    else {
        char sz[16];
        DWORD cch = po->fFirst ? 0 : 1;
        // The first number overwrites this separator: 5 then -3 gives "5" and ";-3".
        sz[0] = ';';
        cch += VtDecimalSigned(sz + cch, l);
        sz[cch] = 0;
        Append(po, sz);
    }
    po->fFirst = FALSE;
}

void DrawEnd(DRAWOUT *po, LPCSTR pszMnemonic)
{
    if (po->fPacked) {
        VtPackCommand(&po->pack, pszMnemonic);
        VtPackWrite(po->pc, &po->pack);
        return;
    }
    Append(po, pszMnemonic);
    FlushText(po);
}

void DrawMoveTo(PDSPLCONTEXT pc, LONG x, LONG y)
{
    DRAWOUT o;
    DrawOpen(&o, pc, TRUE);
    DrawBegin(&o, FALSE);
    DrawNum(&o, 0);
    DrawNum(&o, x);
    DrawNum(&o, y);
    DrawEnd(&o, "mvpG");
}

void DrawSpan(DRAWOUT *po, LONG xl, LONG xr, LONG y, LONG a, BOOL fRec)
{
    DrawBegin(po, FALSE);
    DrawNum(po, xl);
    DrawNum(po, y);
    // The end point is relative unless recording: xl 10, xr 20, a 1 gives 9;0, or 19;y when
    // recording.
    DrawNum(po, fRec ? xr - a : xr - a - xl);
    DrawNum(po, fRec ? y : 0);
    DrawEnd(po, "lG");
}
