// Graphics-state commands sent only on change, the clip, the origin and the
// position commands, grey levels and the mix conversion.
#include "pagegen.h"
#include "zvlasterr.h"

// Remembers what the printer was last told, so that a graphics command goes out only when its
// value changes. The Vt functions compare with the cache, update it and then send; this function
// marks some of those values unknown, which forces the next call of each to send. DsplSetClip
// stores a clip record and DsplSendClip turns the stored block into a rectangle, a path clip or no
// clip. DsplSetOrigin puts the attribute blocks back to their defaults before it sends a new
// origin.
void DsplForgetCaches(PDSPLSTATE ps)
{
    ps->dwDrawMode = DSPL_CACHE_NONE;
    ps->dwGlyphComp = DSPL_CACHE_NONE;
    ps->dwImageRotation = DSPL_CACHE_NONE;
    for (DWORD &dw : ps->adwWriteFunc)
        dw = DSPL_CACHE_NONE;
}

void VtClipMode(PDSPLCONTEXT pc, DWORD dwMode)
{
    if (pc->pState->dwClipMode == dwMode)
        return;
    pc->pState->dwClipMode = dwMode;
    VtFormat(pc, GS "%ulcmE", dwMode);
}

void VtDrawMode(PDSPLCONTEXT pc, DWORD dwMode)
{
    if (pc->pState->dwDrawMode == dwMode)
        return;
    pc->pState->dwDrawMode = dwMode;
    VtFormat(pc, GS "%uldmG", dwMode);
}

void VtImageRotation(PDSPLCONTEXT pc, DWORD dwValue)
{
    if (pc->pState->dwImageRotation == dwValue)
        return;
    pc->pState->dwImageRotation = dwValue;
    VtFormat(pc, GS "%ulirG", dwValue);
}

void VtWriteFunction(PDSPLCONTEXT pc, DWORD dwKind, DWORD dwRop)
{
    // Kinds count from 1 and the cache from 0. The check keeps the index inside the four entries,
    // and other kinds are ignored without a command.
    if (dwKind < 1 || dwKind > 4)
        return;
    DWORD &dwCache = pc->pState->adwWriteFunc[dwKind - 1];
    if (dwCache == dwRop)
        return;
    dwCache = dwRop;
    VtFormat(pc, GS "%ul;%ulwfE", dwKind, dwRop);
}

void VtGrey(PDSPLCONTEXT pc, DWORD dwKind, DWORD dwGrey)
{
    // There are two grey caches, one for each kind, so a larger kind is dropped before it can
    // index past them.
    if (dwKind > 1)
        return;
    DWORD &dwCache = pc->pState->adwGrey[dwKind];
    if (dwCache == dwGrey)
        return;
    dwCache = dwGrey;
    VtFormat(pc, GS "1;%ul;%ulccE", dwKind, dwGrey);
}

// dwValue is 100 for solid, else the pattern number; the cache holds a
// pattern number as number << 16.
void VtPatternSelect(PDSPLCONTEXT pc, DWORD dwKind, DWORD fPatterned, DWORD dwValue)
{
    if (dwKind > 1)
        return;
    // Pattern 3 is stored as 196608 and shifted back to 3 for the command. The shift leaves room
    // for 16 bits, so a pattern number must not exceed 65535.
    DWORD dwStored = fPatterned ? dwValue << 16 : dwValue;
    DWORD *pdw = pc->pState->adwPatternSel[dwKind];
    if (pdw[DSPL_PATSEL_PATTERNED] == fPatterned && pdw[DSPL_PATSEL_VALUE] == dwStored)
        return;
    pdw[DSPL_PATSEL_PATTERNED] = fPatterned;
    pdw[DSPL_PATSEL_VALUE] = dwStored;
    VtFormat(pc, GS "%ul;%ul;%ulspE", dwKind, fPatterned, fPatterned ? dwStored >> 16 : dwStored);
}

void VtGlyphCompression(PDSPLCONTEXT pc, DWORD dwValue)
{
    if (pc->pState->dwGlyphComp == dwValue)
        return;
    pc->pState->dwGlyphComp = dwValue;
    VtFormat(pc, GS "%ulbcI", dwValue);
}

// X is always sent. Y is sent when it differs from the remembered one or when fBoth asks for it,
// which a caller needs when the printer's position is not known.
void VtAbsolutePosition(PDSPLCONTEXT pc, LONG x, LONG y, BOOL fBoth)
{
    PDSPLSTATE ps = pc->pState;
    ps->lPosX = x;
    if (fBoth) {
        ps->lPosY = y;
        VtFormat(pc, GS "%lX" GS " %lY", x, y);
        return;
    }
    VtFormat(pc, GS "%lX", x);
    if (y != ps->lPosY) {
        ps->lPosY = y;
        VtFormat(pc, GS "%lY", y);
    }
}

// Turns the move to the nearest quarter turn of an angle in tenths of a degree, from 0 to 3599. At
// 900 the move (1, 0) becomes (0, -1). The remembered position is not updated, so the caller has
// to allow for the move.
void VtRelativeMove(PDSPLCONTEXT pc, LONG dx, LONG dy, LONG lAngle)
{
    LONG x = dx, y = dy;
    if (lAngle > 450 && lAngle <= 1350) {
        x = dy;
        y = -dx;
    } else if (lAngle > 1350 && lAngle <= 2250) {
        x = -dx;
        y = -dy;
    } else if (lAngle > 2250 && lAngle <= 3150) {
        x = -dy;
        y = dx;
    }
    if (x != 0)
        VtFormat(pc, GS "%lH", x);
    if (y != 0)
        VtFormat(pc, GS "%lV", y);
}

// Maps a binary mix code, 1 to 16 in the low byte, to the matching ternary code; 7 (exclusive or)
// gives 90. The table zeros at 11 and 13 are fillers that are never returned: those codes and
// invalid ones give 240, or 160 when the high byte is 11.
DWORD DsplRop2ToRop3(WORD wMix)
{
    static const DWORD s_adw[17] = {0,   0,   5, 10,  15, 80,  85,  90, 95,
                                    160, 165, 0, 175, 0,  245, 250, 255};
    BYTE bLow = (BYTE)(wMix & 0xFF);
    if (bLow >= 1 && bLow <= 16 && bLow != 11 && bLow != 13)
        return s_adw[bLow];
    return (wMix >> 8) == 11 ? 160 : 240;
}

// The weights add up to 100, so white gives 255 and the result always fits a byte. Red is the low
// byte: 0x0000FF gives 7650 / 100 = 76.
DWORD DsplGreyOfColor(DWORD dwColor)
{
    DWORD r = dwColor & 0xFF, g = (dwColor >> 8) & 0xFF, b = (dwColor >> 16) & 0xFF;
    return (r * 30 + g * 59 + b * 11) / 100;
}

DWORD DsplGreyOfTextColor(const BYTE *pRecord)
{
    JNLSETTEXTCOLOR tc = JnlRead<JNLSETTEXTCOLOR>(pRecord);
    return (tc.bRed * 30u + tc.bGreen * 59u + tc.bBlue * 11u) / 100;
}

// ---- Clip ------------------------------------------------------------------------

// The rectangle of the clip block; FALSE when the block holds none.
static BOOL ClipRectangle(const DSPLSTATE *ps, LONG al[4])
{
    const BYTE *pb = ps->apBlocks[DSPL_BLOCK_CLIP];
    if (pb == NULL || ps->acbBlocks[DSPL_BLOCK_CLIP] < sizeof(JNLHEAD))
        return FALSE;
    JNLHEAD head = JnlRead<JNLHEAD>(pb);
    if ((head.bFlags & JNL_CLIP_RECT) == 0)
        return FALSE;
    BOOL fLong = (head.bFlags & JNL_FLAG_LONG) != 0;
    // The rectangle's size depends on the coordinate width, so the length can be checked only
    // after the flag is read. al is left untouched when the result is FALSE.
    if (ps->acbBlocks[DSPL_BLOCK_CLIP] < sizeof(JNLHEAD) + DsplRectSize(fLong))
        return FALSE;
    JNLRECTL rcl = DsplRecordRect(pb + sizeof(JNLHEAD), fLong);
    al[0] = rcl.left;
    al[1] = rcl.top;
    al[2] = rcl.right;
    al[3] = rcl.bottom;
    return TRUE;
}

// Brings the printer's clip in line with the clip block, where mode 1 is a rectangle and mode 2 a
// path. The two state flags record which kind of mode 2 clip was sent last. fUpdate is TRUE when a
// drawing call only wants the current clip confirmed, and FALSE after a new clip record.
void DsplSendClip(PDSPLCONTEXT pc, BOOL fUpdate)
{
    PDSPLSTATE ps = pc->pState;
    LONG al[4];
    if (ClipRectangle(ps, al)) {
        ps->dwStateFlags &= ~(DWORD)(DSPL_SF_PATHCLIP | DSPL_SF_NOCLIP);
        // The rectangle can be skipped only while mode 1 is still active; after a path clip the
        // same rectangle has to be sent again.
        if (ps->dwClipMode == 1 && memcmp(al, ps->alClip, sizeof al) == 0)
            return;
        memcpy(ps->alClip, al, sizeof al);
        VtClipMode(pc, 1);
        VtFormat(pc, GS "%l;%l;%l;%lcaE", al[0], al[1], al[2], al[3]);
        return;
    }
    // A reset record, like the page start or the origin that leave no clip
    // block, ends every clip. The paint value of the last clip path names the
    // path of the latest painted figure by now (or a path of an earlier
    // page), so no clip is sent as a clip to nothing (fill code 0) rather
    // than to that path.
    const BYTE *pb = ps->apBlocks[DSPL_BLOCK_CLIP];
    if (pb == NULL || pb[offsetof(JNLHEAD, bType)] == JNL_RESETCLIP) {
        // Mode 2 alone is not enough, since a path clip uses it too. The flag tells the two apart.
        if (ps->dwClipMode == 2 && (ps->dwStateFlags & DSPL_SF_NOCLIP))
            return;
        VtClipMode(pc, 2);
        ps->dwClipFromPath = 0;
        VtFormat(pc, GS "%ul;%ulcapG", 0u, 0u);
        ps->dwStateFlags &= ~(DWORD)DSPL_SF_PATHCLIP;
        ps->dwStateFlags |= DSPL_SF_NOCLIP;
        return;
    }
    ps->dwStateFlags &= ~(DWORD)DSPL_SF_NOCLIP;
    // The path clip has already been sent and stands until a rectangle or the no-clip case clears
    // the flag.
    if (ps->dwStateFlags & DSPL_SF_PATHCLIP)
        return;
    if (fUpdate && ps->dwClipFromPath == 0 && ps->dwClipMode == 2)
        return;
    VtClipMode(pc, 2);
    ps->dwClipFromPath = 0;
    VtFormat(pc, GS "%ul;%ulcapG", ps->adwPathValues[DSPL_PATH_PAINT],
             ps->adwPathValues[DSPL_PATH_FILL]);
    ps->dwStateFlags |= DSPL_SF_PATHCLIP;
}

BOOL DsplSetClip(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord)
{
    if (!DsplUsable(pc) || !DsplCheckRecord(pRecord, cbRecord, JNL_SETCLIP, JNL_RESETCLIP))
        return FALSE;
    // The block has to be stored first, because DsplSendClip takes the clip from the state and not
    // from the record.
    if (!DsplStoreBlock(pc->pState, DSPL_BLOCK_CLIP, pRecord, cbRecord, FALSE))
        return FALSE;
    DsplSendClip(pc, FALSE);
    return TRUE;
}

// ---- Attributes and origin -------------------------------------------------------

void DsplResetAttributes(PDSPLCONTEXT pc)
{
    PDSPLSTATE ps = pc->pState;
    // With no clip block the next DsplSendClip removes the clip. In the same way, a missing text
    // colour block makes text black.
    DsplFreeBlock(ps, DSPL_BLOCK_CLIP);
    // A solid cosmetic pen of width 1 and a solid brush, both of colour 0.
    const JNLSETPEN pen = {JNL_SETPEN, 0, 0, 0, 0, 1, 0, 0};
    DsplStoreBlock(ps, DSPL_BLOCK_PEN, (const BYTE *)&pen, sizeof pen, FALSE);
    const JNLSETBRUSH brush = {JNL_SETBRUSH, 0, JNL_BRUSH_SOLID, 0, 0, 0};
    DsplStoreBlock(ps, DSPL_BLOCK_BRUSH, (const BYTE *)&brush, sizeof brush, FALSE);
    DsplFreeBlock(ps, DSPL_BLOCK_TEXTCOLOR);
    DsplFreeBlock(ps, DSPL_BLOCK_MIX);
    // Marks the position as unknown, so the next positioning call does not leave out Y.
    ps->lPosX = DSPL_NOPOS_X;
    ps->lPosY = DSPL_NOPOS_Y;
}

BOOL DsplSetOrigin(PDSPLCONTEXT pc, LONG x, LONG y)
{
    if (!DsplUsable(pc))
        return FALSE;
    // The attributes are reset even while a form is recorded; only the origin command is left out
    // then. The sums are unsigned so that they wrap instead of overflowing.
    DsplResetAttributes(pc);
    if (!DsplRecording(pc))
        VtFormat(pc, GS "%ul;%ulloE", (DWORD)x + (DWORD)pc->pState->alPageOffset[DSPL_X],
                 (DWORD)y + (DWORD)pc->pState->alPageOffset[DSPL_Y]);
    return TRUE;
}
