// The pen, brush, text colour and mix slots.
// Each takes its record only when the record's framing checks to exactly
// the length it is given; the attribute slots keep a copy of the record.
#include "pagegen.h"
#include "zvlasterr.h"

static BOOL Accept(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord, BYTE bType1, BYTE bType2)
{
    return DsplUsable(pc) && DsplCheckRecord(pRecord, cbRecord, bType1, bType2);
}

BOOL DsplSetPen(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord)
{
    if (!Accept(pc, pRecord, cbRecord, JNL_SETPEN, JNL_SETPEN))
        return FALSE;
    // A style array follows only for a styled pen that is not alternate.
    BOOL fArray = JnlPenHasEntries(pRecord[offsetof(JNLSETPEN, bStyle)]);
    return DsplStoreBlock(pc->pState, DSPL_BLOCK_PEN, pRecord, cbRecord, fArray);
}

BOOL DsplSetBrush(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord)
{
    if (!Accept(pc, pRecord, cbRecord, JNL_SETBRUSH, JNL_SETBRUSH))
        return FALSE;
    return DsplStoreBlock(pc->pState, DSPL_BLOCK_BRUSH, pRecord, cbRecord,
                          pRecord[offsetof(JNLSETBRUSH, bKind)] == JNL_BRUSH_PATTERN);
}

BOOL DsplSetTextColor(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord)
{
    if (!Accept(pc, pRecord, cbRecord, JNL_SETTEXTCOLOR, JNL_SETTEXTCOLOR))
        return FALSE;
    return DsplStoreBlock(pc->pState, DSPL_BLOCK_TEXTCOLOR, pRecord, cbRecord, FALSE);
}

BOOL DsplSetRop2Mix(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord)
{
    if (!Accept(pc, pRecord, cbRecord, JNL_SETROP2MIX, JNL_SETROP2MIX))
        return FALSE;
    return DsplStoreBlock(pc->pState, DSPL_BLOCK_MIX, pRecord, cbRecord, FALSE);
}
