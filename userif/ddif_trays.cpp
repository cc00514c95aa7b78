// The data interface's output tray, stapling and form memory level.
#include <cstring>

#include "ddif_call.h"
#include "devcaps.h"

namespace {

// Tray number of the interface for a tray id; 0 for ids it has no number for.
WORD TrayNumber(SHORT sTray)
{
    // Ids 300 to 304 map to 1 to 5, so 302 is number 3. The three ids from 305 share number 6, and
    // the way back therefore needs FinisherTray.
    if (sTray >= 300 && sTray <= 304)
        return (WORD)(sTray - 299);
    if (sTray >= 305 && sTray <= 307)
        return 6;
    return 0;
}

// TRUE when the tray is in a group of destination list 1 or installed.
BOOL TrayOffered(const DDCALL *c, SHORT sTray)
{
    return MIDestinationsHave(c->pmi, MI_DEST1_COUNT, MI_DEST1_OFF, sTray) ||
           DPTrayInstalled(&c->dp, (WORD)sTray);
}

// The finisher tray the first installed finishing unit gives.
SHORT FinisherTray(const DDCALL *c)
{
    // The order of the units decides: the first one with a known id ends the search, and later
    // ones are not looked at. With no known unit the answer is 305.
    WORD cUnits = DPUnitCount(&c->dp);
    for (WORD i = 0; i < cUnits; i++) {
        WORD w;
        memcpy(&w, &c->dp.awUnits[i], sizeof w);
        if (w == 372 || w == 373)
            return 305;
        if (w == 374)
            return 306;
        if (w == 375)
            return 307;
    }
    return 305;
}

LONG OutputTray(DDCALL *c)
{
    DRIVERDEVMODE &dm = c->dm;
    if (c->op == DDOP_RANGE) {
        DDTRAYRANGE r;
        memcpy(&r, c->pData, sizeof r);
        // A negative result is reported as mailbox 0.
        int iLast = ZVGetMailboxRange(c->pmi, &c->dp, TRUE);
        r.wLastMailbox = (WORD)(iLast < 0 ? 0 : iLast);
        WORD k = 0;
        WORD cGroups = MIWord(c->pmi, MI_DEST1_COUNT);
        PCMODELINFO p = MITable(c->pmi, MI_DEST1_OFF);
        // Groups have variable length: the tray count is at byte 4, the ids start at byte 8 with
        // two bytes each, and the next group follows directly. A group of 3 trays takes 14 bytes.
        for (WORD g = 0; g < cGroups; g++) {
            WORD n = MIWord(p, 4);
            // k runs on through the groups and the installed trays, and counts ids without a
            // number too. Their slots are not written, and a tray listed twice appears twice. With
            // a NULL array the loops just count.
            for (WORD i = 0; i < n; i++, k++) {
                WORD w = TrayNumber(MIShort(p, 8 + 2 * (size_t)i));
                if (r.pwTrays != NULL && w != 0)
                    r.pwTrays[k] = w;
            }
            p += 8 + 2 * (size_t)n;
        }
        WORD cTrays = DPTrayCount(&c->dp);
        for (WORD i = 0; i < cTrays; i++, k++) {
            WORD t;
            memcpy(&t, &c->dp.awTrays[i], sizeof t);
            WORD w = TrayNumber((SHORT)t);
            if (r.pwTrays != NULL && w != 0)
                r.pwTrays[k] = w;
        }
        r.cTrays = k;
        memcpy(c->pData, &r, sizeof r);
        return DD_OK;
    }
    if (c->op == DDOP_GET) {
        DDTRAY t;
        memcpy(&t, c->pData, sizeof t);
        WORD w = TrayNumber(dm.ex.sOutputTray);
        // Nothing has been copied back yet, so the caller's record is unchanged on this return.
        if (w == 0)
            return DD_INVALID;
        t.wTray = w;
        // The mailbox word is filled in for tray 302 alone. A registry value of -1 falls back to
        // the mailbox flags of the installed options.
        if (dm.ex.sOutputTray == 302) {
            LONG l = ZVRegGetMailBoxNumFlag(c->hPrinter);
            t.dwMailbox = l == -1 ? c->dp.dwMailboxFlags : (DWORD)l;
        }
        memcpy(c->pData, &t, sizeof t);
        return DD_OK;
    }
    DDTRAY t;
    memcpy(&t, c->pData, sizeof t);
    SHORT sTray;
    // Tray 1 is accepted without asking whether it is offered, unlike the others.
    if (t.wTray == 1) {
        sTray = 300;
    } else if (t.wTray >= 2 && t.wTray <= 5) {
        sTray = (SHORT)(299 + t.wTray);
        if (!TrayOffered(c, sTray))
            return DD_INVALID;
    } else if (t.wTray == 6) {
        // One of the three finisher ids is enough to accept number 6; which id is stored then
        // depends on the installed units.
        if (!TrayOffered(c, 305) && !TrayOffered(c, 306) && !TrayOffered(c, 307))
            return DD_INVALID;
        sTray = FinisherTray(c);
    } else {
        return DD_INVALID;
    }
    // Number 3 is id 302, the tray with mailboxes. The printer's setting is written first, so a
    // failure there leaves the device mode as it was.
    if (t.wTray == 3) {
        if (ZVRegSetMailBoxNumFlag(c->hPrinter, t.dwMailbox) != 1)
            return DD_FAILURE;
        dm.ex.dwMailbox = t.dwMailbox;
    }
    dm.ex.sOutputTray = sTray;
    return DD_OK;
}

// Papers the stapler cannot take.
BOOL NoStaplePaper(WORD wPaper)
{
    // These are printer form ids as ZVGetPrnFormId returns them, not the driver's paper ids.
    static const WORD aw[] = {5, 7, 20, 27, 28, 31, 34, 37, 256, 516, 525};
    for (WORD w : aw)
        if (w == wPaper)
            return TRUE;
    return wPaper >= ZV_PAPER_FIRST_USER;
}

LONG Staple(DDCALL *c)
{
    DRIVERDEVMODE &dm = c->dm;
    if (c->op == DDOP_RANGE) {
        if (!(MIByte(c->pmi, MI_CAPS80) & MI80_STAPLE))
            return DD_UNSUPPORTED;
        WORD w = 1;
        memcpy(c->pData, &w, sizeof w);
        return DD_OK;
    }
    static const WORD kPosToNumber[] = {1, 3, 2, 4, 5}; // staple position 0..4
    if (c->op == DDOP_GET) {
        SHORT p = dm.ex.sStaplePos;
        // Guards the table lookup, since the stored position is used as an index.
        if (p < 0 || p > 4)
            return DD_INVALID;
        DDSTAPLE s = {(WORD)((dm.ex.wPaperFlags & PAPERF_STAPLE) ? 1 : 0), kPosToNumber[p]};
        memcpy(c->pData, &s, sizeof s);
        return DD_OK;
    }
    DDSTAPLE s;
    memcpy(&s, c->pData, sizeof s);
    // Handled before the position is checked, so switching off works with any position, and the
    // stored position is kept.
    if (s.wOn == 0) {
        // Asking for stapling off switches it off.
        dm.ex.wPaperFlags &= (WORD)~PAPERF_STAPLE;
        return DD_OK;
    }
    if (s.wOn != 1 || s.wPosition < 1 || s.wPosition > 5)
        return DD_INVALID;
    PFORMBASE pfb = ZVGetFormBase(c->hResource, c->hPrinter, c->pmi);
    if (pfb == NULL)
        return DD_UNSUPPORTED;
    PFORMBASE pUser =
        ZVChangeFormBase(c->hResource, c->hPrinter, c->pmi, pfb, ZVBaseIds(c->pmi) ? 0 : 1);
    BOOL bFit = (dm.ex.wLayout & LAYOUT_FIT) != 0;
    WORD wForm = (WORD)(bFit ? dm.ex.sOutputPaper : dm.dm.dmPaperSize);
    // The changed form base is preferred and the plain one is the fallback. The lookup must come
    // before both are freed.
    WORD wPaper = ZVGetPrnFormId(pUser ? pUser : pfb, wForm);
    ZVMemFree(pUser);
    ZVMemFree(pfb);
    // Form 0 means that no printer form was found.
    if (wPaper == 0 || NoStaplePaper(wPaper))
        return DD_INVALID;
    int iSide = dm.dm.dmOrientation == DMORIENT_LANDSCAPE ? 2 : 1;
    // Two pages side by side turn the sheet relative to the page, so the side flips: 1 becomes 2
    // and 2 becomes 1.
    if ((dm.ex.wLayout & LAYOUT_MERGE) && dm.ex.sMergeKind == 1)
        iSide = 3 - iSide;
    // Forms 8 and 12 behave the opposite way to the others. Form 9 in portrait without merging has
    // side 1, so position 3 is refused and 4 and 5 are allowed; form 8 in the same case refuses 4
    // and 5. Positions 1 and 2 pass in both.
    BOOL bPos3Refused = (iSide == 2 && (wPaper == 8 || wPaper == 12)) ||
                        (iSide == 1 && wPaper != 8 && wPaper != 12);
    if (bPos3Refused ? s.wPosition == 3 : (s.wPosition == 4 || s.wPosition == 5))
        return DD_INVALID;
    if ((dm.ex.wLayout & LAYOUT_MERGE) && dm.ex.sMergeKind == 2)
        return DD_INVALID;
    // The inverse of kPosToNumber, with an unused entry at 0: number 3 is position 1, and position
    // 1 reads back as 3. Keep the two tables in step.
    static const SHORT kNumberToPos[] = {0, 0, 2, 1, 3, 4}; // number 1..5
    dm.ex.wPaperFlags |= PAPERF_STAPLE;
    dm.ex.sStaplePos = kNumberToPos[s.wPosition];
    return DD_OK;
}

#define OVERLAY_FLAG 0x4000

LONG FormMemory(DDCALL *c)
{
    DRIVERDEVMODE &dm = c->dm;
    if (c->op == DDOP_RANGE)
        return DD_UNSUPPORTED;
    BYTE *pField = (BYTE *)c->pData + DD_FORMMEM_FIELD;
    if (c->op == DDOP_GET) {
        // The flag shares the field with the level and is masked off before the range test. Levels
        // 1 to 4 then read as 128, 256, 512 and 1024.
        WORD v = (WORD)(dm.ex.sOverlayMemory & ~OVERLAY_FLAG);
        if (v < 1 || v > 4)
            return DD_FAILURE;
        WORD w = (WORD)(64 << v);
        memcpy(pField, &w, sizeof w);
        return DD_OK;
    }
    WORD w;
    memcpy(&w, pField, sizeof w);
    // Level 4 can be read but not set: 1024 is refused here like any other size outside the three.
    SHORT sLevel = w == 128 ? 1 : w == 256 ? 2 : w == 512 ? 3 : 0;
    if (sLevel == 0)
        return DD_UNSUPPORTED;
    WORD n = MIWord(c->pmi, MI_FORMMEM_COUNT);
    PCMODELINFO p = MITable(c->pmi, MI_FORMMEM_OFF);
    BOOL bListed = FALSE;
    // The level must also be in the model's own list, and an empty list refuses every level.
    for (WORD i = 0; i < n; i++)
        bListed = bListed || MIShort(p, 2 * (size_t)i) == sLevel;
    if (!bListed)
        return DD_INVALID;
    // The overlay flag is carried over, so changing the memory level does not change it.
    dm.ex.sOverlayMemory = (SHORT)((dm.ex.sOverlayMemory & OVERLAY_FLAG) | sLevel);
    return DD_OK;
}

} // namespace

LONG DDTrays(DDCALL *c)
{
    switch (c->lId) {
    case DDID_OUTPUTTRAY: return OutputTray(c);
    case DDID_STAPLE: return Staple(c);
    case DDID_FORMMEMORY: return FormMemory(c);
    default: return DD_UNKNOWN;
    }
}
