// VOLTRA command writers: plain commands through the output's entries, and the
// packed vector encoder (4-bit units, two to a byte, high half first).
#include "pagegen.h"

// The fifteen packed commands run together in code order: a command's code
// is its position in this block.
const char g_szPackedDeclaration[] = "lGbGpGmvpGlnpGbzpGclpGbgpGenpGrrpGcapGrGeavpGefvpGdrpG";
static_assert(sizeof(g_szPackedDeclaration) == 54 + 1, "the declaration block is 54 bytes");

static const char *const s_apszPacked[16] = {NULL,   "lG",    "bG",    "pG",   "mvpG", "lnpG",
                                             "bzpG", "clpG",  "bgpG",  "enpG", "rrpG", "capG",
                                             "rG",   "eavpG", "efvpG", "drpG"};

#define VT_PACKED_ENDPATH 9
#define VT_UNIT_CODE      15
#define VT_BYTE_LEAVE     0xF0

void VtPacked(PDSPLCONTEXT pc, BOOL fOn)
{
    PDSPLSTATE ps = pc->pState;
    if (fOn) {
        if ((ps->bPacked & DSPL_PACKED_ALLOWED) == 0 || (ps->bPacked & DSPL_PACKED_ON) != 0)
            return;
        VtFormatOps(pc->pOps, GS "%l;1ecE", (LONG)1);
        ps->bPacked |= DSPL_PACKED_ON;
    } else {
        if ((ps->bPacked & DSPL_PACKED_ON) == 0)
            return;
        BYTE b = VT_BYTE_LEAVE;
        pc->pOps->pfnWrite(pc->pOps, &b, 1);
        ps->bPacked &= (BYTE)~DSPL_PACKED_ON;
    }
}

void VtText(PDSPLCONTEXT pc, LPCSTR pszText)
{
    VtPacked(pc, FALSE);
    pc->pOps->pfnWriteString(pc->pOps, pszText);
}

void VtBytes(PDSPLCONTEXT pc, const void *pv, DWORD cb)
{
    VtPacked(pc, FALSE);
    if (cb != 0)
        pc->pOps->pfnWrite(pc->pOps, pv, cb);
}

void VtPackInit(VTPACK *pp)
{
    pp->cb = 0;
    pp->fHeld = FALSE;
    pp->bHeld = 0;
    pp->pSink = NULL;
    pp->fOverflow = FALSE;
}

void VtPackInitFor(VTPACK *pp, PDSPLCONTEXT pc)
{
    VtPackInit(pp);
    pp->pSink = pc;
}

static void PutByte(VTPACK *pp, BYTE b)
{
    if (pp->cb == VTPACK_BUFFER) {
        if (pp->pSink == NULL) {
            pp->fOverflow = TRUE;
            return;
        }
        VtPackWrite(pp->pSink, pp);
    }
    pp->ab[pp->cb++] = b;
}

void VtPackUnit(VTPACK *pp, BYTE bUnit)
{
    bUnit &= 0x0F;
    if (!pp->fHeld) {
        pp->bHeld = bUnit;
        pp->fHeld = TRUE;
        return;
    }
    PutByte(pp, (BYTE)((pp->bHeld << 4) | bUnit));
    pp->fHeld = FALSE;
}

void VtPackNumber(VTPACK *pp, LONG lValue)
{
    if (lValue == 0) {
        VtPackUnit(pp, 5);
        return;
    }
    BOOL fNegative = lValue < 0;
    if (lValue >= 65535 || lValue <= -65535) {
        // Long form: type, the unit 8, then the 32-bit two's complement.
        DWORD dw = (DWORD)lValue;
        VtPackUnit(pp, fNegative ? 12 : 4);
        VtPackUnit(pp, 8);
        for (int i = 7; i >= 0; i--)
            VtPackUnit(pp, (BYTE)((dw >> (4 * i)) & 0x0F));
        return;
    }
    DWORD dwMag = (DWORD)(fNegative ? -lValue : lValue);
    int cUnits = dwMag <= 15 ? 1 : dwMag <= 255 ? 2 : dwMag <= 4095 ? 3 : 4;
    VtPackUnit(pp, (BYTE)((fNegative ? 8 : 0) + cUnits - 1));
    for (int i = cUnits - 1; i >= 0; i--)
        VtPackUnit(pp, (BYTE)((dwMag >> (4 * i)) & 0x0F));
}

int VtPackedCode(LPCSTR pszMnemonic)
{
    if (pszMnemonic == NULL)
        return 0;
    for (int i = 1; i < 16; i++)
        if (strcmp(s_apszPacked[i], pszMnemonic) == 0)
            return i;
    return 0;
}

BOOL VtPackCommand(VTPACK *pp, LPCSTR pszMnemonic)
{
    int iCode = VtPackedCode(pszMnemonic);
    if (iCode == 0)
        return FALSE;
    if (iCode == VT_PACKED_ENDPATH && !pp->fHeld) {
        PutByte(pp, (BYTE)((VT_UNIT_CODE << 4) | VT_PACKED_ENDPATH));
        return TRUE;
    }
    // Mid-byte: held unit and 15 share a byte; the code is followed by a 0
    // unit. On a byte boundary the code is one byte 0xF<code>.
    BOOL fMid = pp->fHeld;
    VtPackUnit(pp, VT_UNIT_CODE);
    VtPackUnit(pp, (BYTE)iCode);
    if (fMid)
        VtPackUnit(pp, 0);
    return TRUE;
}

void VtPackWrite(PDSPLCONTEXT pc, VTPACK *pp)
{
    if (pp->cb != 0)
        pc->pOps->pfnWrite(pc->pOps, pp->ab, pp->cb);
    pp->cb = 0;
}
