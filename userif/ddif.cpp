// The data interface: single print settings read and changed by data id in a
// device mode that lives in the caller's own block.
#include <cstring>

#include "ddif_call.h"
#include "devcaps.h"
#include "modulekey.h"
#include "resource_types.h"
#include "win/loader.h"

namespace {

// The value tables between the interface's numbers and the device mode's ids.
const SHORT kMedia[][2] = {{1, 0}, {1000, 1}, {1002, 2}, {1001, 3}, {2, 4}};
// Neither column of either table repeats a value, so a lookup has one answer in both directions.
// Both lookups stop at the first match, so a repeated number or id would hide the later row.
const SHORT kKinds[][2] = {{1, 0}, {2, 1}, {4, 2},  {6, 3}, {7, 4},
                           {8, 5}, {9, 6}, {10, 7}, {3, 8}, {5, 9}};

// Turns an interface number into a device mode id: in kMedia 1002 gives id 2 and 1001 gives id 3.
// On FALSE *psId is left unwritten, so callers must test the result first.
template <size_t N>
BOOL ToId(const SHORT (&t)[N][2], WORD wNumber, SHORT *psId)
{
    for (const auto &r : t)
        if ((WORD)r[0] == wNumber) {
            *psId = r[1];
            return TRUE;
        }
    return FALSE;
}
// The reverse of ToId, with the same rule: *pwNumber is written only on TRUE. An id outside the
// table, such as 5 with kMedia, has no number.
template <size_t N>
BOOL ToNumber(const SHORT (&t)[N][2], SHORT sId, WORD *pwNumber)
{
    for (const auto &r : t)
        if (r[1] == sId) {
            *pwNumber = (WORD)r[0];
            return TRUE;
        }
    return FALSE;
}

// The caller's address is untyped and may be unaligned, so words are copied in and out instead of
// being reached through a WORD pointer.
void PutWord(PVOID pv, WORD w)
{
    memcpy(pv, &w, sizeof w);
}
WORD GetWord(LPCVOID pv)
{
    WORD w;
    memcpy(&w, pv, sizeof w);
    return w;
}

// Fills a list answer: the count always, the values when the caller gave an
// array.
void PutList(PVOID pOut, const WORD *pw, WORD c)
{
    // The answer record is also input: pwValues is the caller's, so the record must be filled in
    // before the call. The incoming cValues is not used as a limit; a non-NULL array must have
    // room for all c values. A NULL array gets the count alone, which lets a caller ask for the
    // size first.
    DDLIST l;
    memcpy(&l, pOut, sizeof l);
    l.cValues = c;
    l.cbValue = sizeof(WORD);
    if (l.pwValues != NULL && c > 0)
        memcpy(l.pwValues, pw, (size_t)c * sizeof(WORD));
    memcpy(pOut, &l, sizeof l);
}

// The bins of the model's source list, then the installed option bins.
WORD SourceList(const DDCALL *c, WORD *pw, WORD cMax)
{
    WORD n = 0;
    // The list header holds the row count at byte 4 and the rows' offset at byte 6. That offset
    // counts from the start of the model record, not from the header.
    PCMODELINFO pHead = MITable(c->pmi, MI_SOURCE_OFF);
    PCMODELINFO pRows = c->pmi + MIWord(pHead, 6);
    WORD cModel = MIWord(pHead, 4);
    for (WORD i = 0; i < cModel && n < cMax; i++)
        pw[n++] = (WORD)MIShort(pRows, (size_t)i * MI_SOURCE_ROW);
    // The count comes from the stored property record, so it is held to the size of awOptSrc
    // before it drives the loop.
    WORD cOpt = c->dp.wOptSrcCount > DP_MAX_OPTSOURCES ? DP_MAX_OPTSOURCES : c->dp.wOptSrcCount;
    for (WORD i = 0; i < cOpt && n < cMax; i++)
        memcpy(&pw[n++], &c->dp.awOptSrc[i], sizeof(WORD));
    return n;
}

// The length limit follows the unit in which the user size is stored: 4216 when sUserUnit is 1,
// else 1660. Papers other than the user size are not long by this rule, whatever wUserLength still
// holds.
BOOL LongUserPaper(const DRIVERDEVMODE &dm)
{
    if (dm.dm.dmPaperSize != ZV_PAPER_USER)
        return FALSE;
    return dm.ex.sUserUnit == 1 ? dm.ex.wUserLength > 4216 : dm.ex.wUserLength > 1660;
}

// A 0/1 switch of a flag word.
template <typename T>
LONG Switch(DDCALL *c, T *pFlags, T mask)
{
    // Range answers with the highest value, 1. Get reduces the masked bit to 0 or 1, so the mask's
    // position in the flag word does not show.
    if (c->op == DDOP_RANGE) {
        PutWord(c->pData, 1);
        return DD_OK;
    }
    if (c->op == DDOP_GET) {
        PutWord(c->pData, (*pFlags & mask) ? 1 : 0);
        return DD_OK;
    }
    // Only the masked bit changes. With mask 0x0001, a flag word of 0x0005 becomes 0x0004 for
    // value 0 and stays 0x0005 for value 1. Other values are refused with the word untouched.
    if (c->uValue == 0)
        *pFlags = (T)(*pFlags & ~mask);
    else if (c->uValue == 1)
        *pFlags = (T)(*pFlags | mask);
    else
        return DD_INVALID;
    return DD_OK;
}

LONG Copies(DDCALL *c)
{
    DEVMODEW &dm = c->dm.dm;
    if (c->op == DDOP_RANGE) {
        PutWord(c->pData, MIWord(c->pmi, MI_MAXCOPIES));
        return DD_OK;
    }
    // Without DM_COPIES the copies field carries no meaning, so Get and Set are both refused.
    // Range comes before this test because its answer depends on the model alone.
    if (!(dm.dmFields & DM_COPIES))
        return DD_INVALID;
    if (c->op == DDOP_GET)
        PutWord(c->pData, (WORD)dm.dmCopies);
    else
        dm.dmCopies = (SHORT)(WORD)c->uValue;
    return DD_OK;
}

LONG Orientation(DDCALL *c)
{
    DEVMODEW &dm = c->dm.dm;
    // Orientation has no range answer; the two values Set accepts are fixed, 1 for portrait and 2
    // for landscape.
    if (c->op == DDOP_RANGE)
        return DD_UNKNOWN;
    if (c->op == DDOP_GET) {
        if (!(dm.dmFields & DM_ORIENTATION))
            return DD_INVALID;
        if (dm.dmOrientation == 1 || dm.dmOrientation == 2)
            PutWord(c->pData, (WORD)dm.dmOrientation);
        return DD_OK;
    }
    if (c->uValue != 1 && c->uValue != 2)
        return DD_INVALID;
    dm.dmOrientation = (SHORT)c->uValue;
    return DD_OK;
}

LONG Source(DDCALL *c)
{
    DEVMODEW &dm = c->dm.dm;
    if (c->op == DDOP_RANGE) {
        WORD aw[64];
        WORD n = SourceList(c, aw, 64);
        PutList(c->pData, aw, n);
        return DD_OK;
    }
    if (c->op == DDOP_GET) {
        if (!(dm.dmFields & DM_DEFAULTSOURCE))
            return DD_INVALID;
        PutWord(c->pData, (WORD)dm.dmDefaultSource);
        return DD_OK;
    }
    // A Set is checked against the same list that Range reports, so a bin can be chosen only if
    // the model or an installed option provides it.
    WORD aw[64];
    WORD n = SourceList(c, aw, 64);
    BOOL bKnown = FALSE;
    for (WORD i = 0; i < n; i++)
        bKnown = bKnown || aw[i] == (WORD)c->uValue;
    // The list was compared with the value cut to a word, where 65537 looks like 1. The upper
    // bound refuses such values, which would otherwise be taken for a listed bin.
    if (!bKnown || c->uValue > 0xFFFF)
        return DD_INVALID;
    // A user paper over the length limit can be fed from source 261 only, even when the model
    // lists other bins.
    if (LongUserPaper(c->dm) && c->uValue != 261)
        return DD_INVALID;
    dm.dmDefaultSource = (SHORT)c->uValue;
    return DD_OK;
}

// Builds a Range answer from the model's rows, in their order, by turning the id at the start of
// each row into its number. Ids that the table does not know are left out, so the count can be
// smaller than the model's row count. At most 64 values are returned.
template <size_t N>
LONG TypeList(DDCALL *c, const SHORT (&t)[N][2], size_t offCount, size_t offTable, size_t cbRow)
{
    WORD n = MIWord(c->pmi, offCount);
    PCMODELINFO p = MITable(c->pmi, offTable);
    WORD aw[64];
    WORD k = 0;
    for (WORD i = 0; i < n && k < 64; i++) {
        WORD w;
        if (ToNumber(t, MIShort(p, (size_t)i * cbRow), &w))
            aw[k++] = w;
    }
    PutList(c->pData, aw, k);
    return DD_OK;
}

// A device mode field the data interface codes through a table: its number
// read, or a number set when the table and the model's rows both have it.
template <size_t N>
LONG CodedField(DDCALL *c, const SHORT (&t)[N][2], size_t offCount, size_t offTable, size_t cbRow,
                SHORT *psField)
{
    // Get reads the stored id back through the table. An id without a number leaves the caller's
    // output as it was, and the result is still DD_OK.
    if (c->op == DDOP_GET) {
        WORD w;
        if (ToNumber(t, *psField, &w))
            PutWord(c->pData, w);
        return DD_OK;
    }
    // The number must pass three tests before the field changes: it fits a word, the table knows
    // it, and the model lists its id. With kKinds, number 3 becomes id 8, and the Set succeeds
    // only if the model has a row for 8.
    SHORT sId;
    if (c->uValue > 0xFFFF || !ToId(t, (WORD)c->uValue, &sId) ||
        !MITableHas(c->pmi, offCount, offTable, cbRow, (WORD)sId))
        return DD_INVALID;
    *psField = sId;
    return DD_OK;
}

LONG Media(DDCALL *c)
{
    if (!(MIByte(c->pmi, MI_CAPS84) & MI84_PAPERTYPES))
        return DD_UNSUPPORTED;
    if (c->op == DDOP_RANGE)
        return TypeList(c, kMedia, MI_PTYPE_COUNT, MI_PTYPE_OFF, MI_PTYPE_ROW);
    LONG lResult =
        CodedField(c, kMedia, MI_PTYPE_COUNT, MI_PTYPE_OFF, MI_PTYPE_ROW, &c->dm.ex.sPaperType);
    // A paper type other than 0 switches two-sided printing off. Media 1002 stores type 2 and
    // clears duplex; media 1 stores type 0 and leaves duplex alone. The test reads the field after
    // CodedField has stored the new id.
    if (lResult == DD_OK && c->op != DDOP_GET && c->dm.ex.sPaperType != 0)
        DDDuplexOff(&c->dm);
    return lResult;
}

LONG PaperKind(DDCALL *c)
{
    if (c->op == DDOP_RANGE)
        return TypeList(c, kKinds, MI_PKIND_COUNT, MI_PKIND_OFF, MI_PKIND_ROW);
    if (!(MIByte(c->pmi, MI_CAPS84) & MI84_PRINTERKINDS))
        return DD_UNSUPPORTED;
    return CodedField(c, kKinds, MI_PKIND_COUNT, MI_PKIND_OFF, MI_PKIND_ROW, &c->dm.ex.sPaperKind);
}

LONG TTSubst(DDCALL *c)
{
    if (c->op == DDOP_RANGE) {
        // Range reports whether the model has a substitution id at all, and so does not use the
        // fixed answer of Switch.
        PutWord(c->pData, MIWord(c->pmi, MI_TTSUBSTID) != 0 ? 1 : 0);
        return DD_OK;
    }
    return Switch<WORD>(c, &c->dm.ex.wFontFlags, 0x0001);
}

LONG Resolution(DDCALL *c)
{
    if (c->op == DDOP_RANGE) {
        WORD n = MIWord(c->pmi, MI_RES_COUNT);
        WORD aw[64];
        WORD k = 0;
        // Each row holds a shift, not a resolution: the base X resolution is halved that many
        // times. A base of 600 with shifts 0 and 1 gives 600 and 300.
        for (WORD i = 0; i < n && k < 64; i++)
            aw[k++] = (WORD)(MIWord(c->pmi, MI_BASERES_X) >>
                             MIShort(MITable(c->pmi, MI_RES_OFF), (size_t)i * 2));
        PutList(c->pData, aw, k);
        return DD_OK;
    }
    if (c->op == DDOP_GET) {
        PutWord(c->pData, (WORD)c->dm.ex.sResX);
        return DD_OK;
    }
    return DDResolutionSet(c);
}

// The model's print position limits: smallest X, largest X, smallest Y,
// largest Y. The record holds no step: positions move by one.
LONG Position(DDCALL *c)
{
    PCMODELINFO p = MITable(c->pmi, MI_POSLIMITS_OFF);
    SHORT sMinX = MIShort(p, 0), sMaxX = MIShort(p, 2), sMinY = MIShort(p, 4),
          sMaxY = MIShort(p, 6);
    if (c->op == DDOP_RANGE) {
        // The answer puts the maxima first, while the model record starts with the smallest X. The
        // order in this initializer does the conversion, and the last member is the step of 1.
        DDPOSRANGE r = {(WORD)sMaxX, (WORD)sMaxY, (WORD)sMinX, (WORD)sMinY, 1};
        memcpy(c->pData, &r, sizeof r);
        return DD_OK;
    }
    if (c->op == DDOP_GET) {
        DDPOS pos = {c->dm.ex.sOffsetX, c->dm.ex.sOffsetY};
        memcpy(c->pData, &pos, sizeof pos);
        return DD_OK;
    }
    DDPOS pos;
    memcpy(&pos, c->pData, sizeof pos);
    // Both axes are checked before either is stored, so a refused position changes neither offset.
    // The limits themselves are allowed.
    if (pos.sX < sMinX || pos.sX > sMaxX || pos.sY < sMinY || pos.sY > sMaxY)
        return DD_INVALID;
    c->dm.ex.sOffsetX = pos.sX;
    c->dm.ex.sOffsetY = pos.sY;
    return DD_OK;
}

LONG Collate(DDCALL *c)
{
    // Turning collation on needs either the model's minimum memory or a hard disk. Turning it off,
    // Range and Get skip this test.
    if (c->op == DDOP_SET && c->uValue == 1 && c->dp.lMemory < MILong(c->pmi, MI_COLLATEMEM) &&
        !(c->dp.dwUnitFlags & DPU_HARDDISK))
        return DD_INVALID;
    return Switch<DWORD>(c, &c->dm.ex.dwJobFlags, JOB_COLLATE);
}

LONG PrintMode(DDCALL *c)
{
    if (c->op == DDOP_RANGE) {
        // The record is read first to get the caller's array pointer, then written back whole. A
        // non-NULL pwValues must have room for two words.
        DDPRINTMODERANGE r;
        memcpy(&r, c->pData, sizeof r);
        r.wKind = 3;
        r.cValues = 2;
        r.cbValue = sizeof(WORD);
        if (r.pwValues != NULL) {
            r.pwValues[0] = 8;
            r.pwValues[1] = 9;
        }
        memcpy(c->pData, &r, sizeof r);
        return DD_OK;
    }
    if (c->op == DDOP_GET) {
        // The interface speaks of modes 8 and 9, the device mode of 0 and 1. Any stored value but
        // 1 reads back as 8.
        DDPRINTMODE m = {3, (WORD)(c->dm.ex.sPrintMode == 1 ? 9 : 8)};
        memcpy(c->pData, &m, sizeof m);
        return DD_OK;
    }
    DDPRINTMODE m;
    memcpy(&m, c->pData, sizeof m);
    if (m.wMode != 8 && m.wMode != 9)
        return DD_INVALID;
    c->dm.ex.sPrintMode = m.wMode == 9 ? 1 : 0;
    return DD_OK;
}

LONG Shift(DDCALL *c)
{
    if (c->op == DDOP_RANGE && !(MIByte(c->pmi, MI_CAPS79) & MI79_SHIFT))
        return DD_UNSUPPORTED;
    return Switch<WORD>(c, &c->dm.ex.wPaperFlags, PAPERF_SHIFT);
}

// Routes the call by id once Run has filled in the printer, model, paper table and property
// record, which the handlers take for granted. The ids handled here are the same as those in
// ZVDD_GetCmdLevelImpl, so a new id belongs in both.
LONG Dispatch(DDCALL *c)
{
    switch (c->lId) {
    case DDID_COPIES: return Copies(c);
    case DDID_ORIENTATION: return Orientation(c);
    case DDID_PAPERSIZE: return DDPaperSize(c, FALSE);
    case DDID_PAPERSIZE_EX: return DDPaperSize(c, TRUE);
    case DDID_SOURCE: return Source(c);
    case DDID_MEDIA: return Media(c);
    case DDID_PAGESPERSHEET: return DDPagesPerSheet(c);
    case DDID_ZOOM: return DDZoom(c);
    case DDID_HALFTONE: return DDHalftone(c);
    case DDID_TTSUBST: return TTSubst(c);
    case DDID_DUPLEX: return DDDuplex(c);
    case DDID_RESOLUTION: return Resolution(c);
    case DDID_UPSIDEDOWN: return Switch<WORD>(c, &c->dm.ex.wLayout, LAYOUT_UPSIDEDOWN);
    case DDID_POSITION: return Position(c);
    case DDID_COLLATE: return Collate(c);
    case DDID_PRINTMODE: return PrintMode(c);
    case DDID_PAPERKIND: return PaperKind(c);
    case DDID_SHIFT: return Shift(c);
    case DDID_OVERLAY: return DDOverlay(c);
    case DDID_OVERLAY_EX: return DDOverlayEx(c);
    case DDID_WATERMARK: return DDWatermark(c);
    case DDID_MAILBOX: return DDMailbox(c);
    case DDID_OUTPUTTRAY:
    case DDID_FORMMEMORY:
    case DDID_STAPLE: return DDTrays(c);
    default: return DD_UNKNOWN;
    }
}

// The ids whose Set takes the value itself in place of an input address.
BOOL TakesValue(LONG lId)
{
    // This list must agree with the handlers. Run fills uValue for these ids and pData for the
    // others, so a handler reading the other member on a Set would find zero or NULL.
    switch (lId) {
    case DDID_COPIES:
    case DDID_ORIENTATION:
    case DDID_SOURCE:
    case DDID_MEDIA:
    case DDID_TTSUBST:
    case DDID_RESOLUTION:
    case DDID_UPSIDEDOWN:
    case DDID_COLLATE:
    case DDID_PAPERKIND:
    case DDID_SHIFT: return TRUE;
    default: return FALSE;
    }
}

// The block's device mode parts lie after the block's own fields and do not
// overlap each other; the printer name ends inside its field.
BOOL CheckBlock(const BYTE *pBlock, WORD *poffPublic, WORD *poffExtra)
{
    // The name is later used in place as a C string, so its terminator has to be found within the
    // field first.
    if (memchr(pBlock + DDB_PRINTER, 0, DDB_PRINTER_CCH) == NULL)
        return FALSE;
    WORD offPublic = GetWord(pBlock + DDB_DEVMODE_OFF);
    WORD offExtra = GetWord(pBlock + DDB_EXTRA_OFF);
    if (offPublic < DDB_FIXED_SIZE || offExtra < DDB_FIXED_SIZE)
        return FALSE;
    // Two ranges overlap when each starts before the other ends. Parts that merely touch pass: an
    // extra part starting exactly at offPublic + sizeof(DEVMODEW) is accepted, in either order of
    // the two parts.
    if (offPublic < offExtra + ZV_DRIVEREXTRA_SIZE && offExtra < offPublic + sizeof(DEVMODEW))
        return FALSE;
    *poffPublic = offPublic;
    *poffExtra = offExtra;
    return TRUE;
}

BOOL LoadModel(DDCALL *c)
{
    int iModel = ZVGetPrinterModelID(c->hPrinter, c->hResource);
    // Resource ids are words, so a model id that is not positive or does not fit is treated as no
    // model instead of being cut to another model's id.
    if (iModel <= 0 || iModel > 0xFFFF)
        return FALSE;
    c->pmi = (PMODELINFO)ZVGetResource(c->hResource, (WORD)iModel, RES_MODELINFO);
    return c->pmi != NULL;
}

// The common frame of Range, Get and Set. It checks the block, gathers what the handlers need,
// lets Dispatch work on a copy of the device mode, and releases everything at one exit. The block
// must stay valid during the call, because pszPrinter points into it.
LONG Run(DDOP op, PVOID pBlock, LONG lId, PVOID pData)
{
    if (pBlock == NULL)
        return DD_INVALID;
    BYTE *pb = (BYTE *)pBlock;
    WORD offPublic, offExtra;
    if (!CheckBlock(pb, &offPublic, &offExtra))
        return DD_INVALID;
    DDCALL *c = (DDCALL *)ZVMemAlloc(sizeof(DDCALL));
    if (c == NULL)
        return DD_UNKNOWN;
    // The zeroed record lets the exit path run after a failure at any stage: handles and pointers
    // not yet obtained are NULL there.
    memset(c, 0, sizeof *c);
    c->op = op;
    c->lId = lId;
    c->pszPrinter = (LPCSTR)(pb + DDB_PRINTER);
    if (op == DDOP_SET && TakesValue(lId))
        c->uValue = (ULONG_PTR)pData;
    else
        c->pData = pData;
    memcpy(&c->dm.dm, pb + offPublic, sizeof(DEVMODEW));
    memcpy(&c->dm.ex, pb + offExtra, ZV_DRIVEREXTRA_SIZE);

    // The chain below stops at the first stage that fails and leaves this result in place. Range
    // alone reports a missing model separately, as DD_NOMODEL.
    LONG lResult = DD_FAILURE;
    PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ACCESS_USE};
    if (!OpenPrinterA((LPSTR)c->pszPrinter, &c->hPrinter, &defaults)) {
        c->hPrinter = NULL;
    } else if ((c->hResource = ZVLoadResDLL(c->hPrinter)) == NULL) {
    } else if (!LoadModel(c)) {
        if (op == DDOP_RANGE)
            lResult = DD_NOMODEL;
    } else if ((c->pTable = (PAPERTABLE *)ZVGetResource(c->hResource, RESID_PAPERTABLE,
                                                        RES_PAPERTABLE)) != NULL) {
        // A printer without a readable stored property record gets the model's defaults, so the
        // handlers find dp filled either way.
        if (ZVGetPrinterData(c->hPrinter, ZV_DEVPROP_VALUE, &c->dp, ZV_DEVPROP_SIZE) != 0)
            ZVGetDefProperty(c->hResource, &c->dp, MIWord(c->pmi, MI_MODELID));
        lResult = Dispatch(c);
        // The two parts go back to their own offsets, and only after a successful Set. A handler
        // may therefore change the copy and still fail without the caller's block showing it.
        if (lResult == DD_OK && op == DDOP_SET) {
            memcpy(pb + offPublic, &c->dm.dm, sizeof(DEVMODEW));
            memcpy(pb + offExtra, &c->dm.ex, ZV_DRIVEREXTRA_SIZE);
        }
    }
    // The paper table and model record came from the resource module, so they are released before
    // it. The printer handle is closed after the module that was loaded through it.
    ZVFreeResource(c->pTable);
    ZVFreeResource(c->pmi);
    ZVFreeResDLL(c->hResource);
    if (c->hPrinter != NULL)
        ClosePrinter(c->hPrinter);
    ZVMemFree(c);
    return lResult;
}

} // namespace

WORD DDPaperNumber(const DDCALL *c, SHORT sPaper)
{
    // The user size is answered before the model's rows are consulted, so it has a number even
    // when the model does not list it. DDPaperFromNumber gives it back only if a row holds it.
    if (sPaper == ZV_PAPER_USER)
        return ZV_PAPER_USER;
    if (!MITableHas(c->pmi, MI_PAPER_COUNT, MI_PAPER_OFF, MI_PAPER_ROW, (WORD)sPaper))
        return 0;
    return (WORD)ZVGetPaperInfo(c->pTable, sPaper, PI_DATANUMBER, 0);
}

SHORT DDPaperFromNumber(const DDCALL *c, WORD wNumber)
{
    WORD n = MIWord(c->pmi, MI_PAPER_COUNT);
    PCMODELINFO p = MITable(c->pmi, MI_PAPER_OFF);
    for (WORD i = 0; i < n; i++) {
        SHORT sPaper = MIShort(p, (size_t)i * MI_PAPER_ROW);
        WORD w = sPaper == ZV_PAPER_USER
                     ? (WORD)ZV_PAPER_USER
                     : (WORD)ZVGetPaperInfo(c->pTable, sPaper, PI_DATANUMBER, 0);
        // Number 0 is also the default for a paper without a number, so it must not match. If
        // several rows share a number, the first one wins.
        if (w == wNumber && wNumber != 0)
            return sPaper;
    }
    return 0;
}

BOOL DDPaperDuplex(const DDCALL *c, SHORT sPaper)
{
    WORD n = MIWord(c->pmi, MI_PAPER_COUNT);
    PCMODELINFO p = MITable(c->pmi, MI_PAPER_OFF);
    // The row's flags are a long at byte 4, and bit 0x01 stands for two-sided printing. The first
    // row with the paper decides; a paper without a row counts as one-sided.
    for (WORD i = 0; i < n; i++)
        if (MIShort(p, (size_t)i * MI_PAPER_ROW) == sPaper)
            return (MILong(p, (size_t)i * MI_PAPER_ROW + 4) & 0x01) != 0;
    return FALSE;
}

void DDDuplexOff(DRIVERDEVMODE *pdm)
{
    // Duplex is recorded in both the driver's layout flags and the public dmDuplex, where 1 is
    // simplex. Both change together so that the two parts of the device mode agree.
    pdm->ex.wLayout &= (WORD)~LAYOUT_DUPLEX;
    pdm->dm.dmDuplex = 1;
}

BOOL DDDuplexAvailable(const DDCALL *c)
{
    // The duplex capability bit is required in any case. Beyond that, the unit must either be
    // built in or be marked as installed in the property record.
    BYTE b = MIByte(c->pmi, MI_CAPS78);
    return (b & MI78_DUPLEX) &&
           ((b & MI78_DUPLEX_BUILTIN) || (c->dp.dwUnitFlags & DPU_DUPLEX) != 0);
}

LONG ZVDD_GetDrivInfoImpl(PVOID pBlock, PVOID pOut)
{
    // With a block but no output address the size is still returned, so a caller can ask how much
    // room to provide. A NULL block gives 0.
    if (pBlock == NULL)
        return 0;
    if (pOut != NULL) {
        // At most 31 characters and a terminator, whatever the block holds.
        BYTE ab[DD_DRIVINFO_SIZE] = {0};
        // The leading word is the size of the text field, not the length of the text. The
        // characters follow from byte 2, and the zeroed buffer supplies the terminator.
        PutWord(ab, DDB_DRIVINFO_CCH);
        const BYTE *psz = (const BYTE *)pBlock + DDB_DRIVINFO;
        for (int i = 0; i < DDB_DRIVINFO_CCH - 1 && psz[i] != 0; i++)
            ab[2 + i] = psz[i];
        memcpy(pOut, ab, sizeof ab);
    }
    return DD_DRIVINFO_SIZE;
}

// The level depends on the id alone; the block is not read and no printer is opened. An id that
// Dispatch does not know gives -1.
LONG ZVDD_GetCmdLevelImpl(PVOID /*pBlock*/, LONG lId)
{
    switch (lId) {
    case DDID_COPIES:
    case DDID_ORIENTATION:
    case DDID_PAPERSIZE:
    case DDID_ZOOM:
    case DDID_OVERLAY:
    case DDID_HALFTONE:
    case DDID_TTSUBST:
    case DDID_PAPERSIZE_EX:
    case DDID_WATERMARK:
    case DDID_OVERLAY_EX:
    case DDID_FORMMEMORY: return 2;
    case DDID_SOURCE:
    case DDID_MEDIA:
    case DDID_PAGESPERSHEET:
    case DDID_DUPLEX:
    case DDID_RESOLUTION:
    case DDID_UPSIDEDOWN:
    case DDID_POSITION:
    case DDID_COLLATE:
    case DDID_OUTPUTTRAY:
    case DDID_PRINTMODE:
    case DDID_PAPERKIND:
    case DDID_MAILBOX:
    case DDID_SHIFT:
    case DDID_STAPLE: return 3;
    default: return -1;
    }
}

LONG ZVDD_GetRangeImpl(PVOID pBlock, LONG lId, PVOID pOut)
{
    if (pOut == NULL)
        return DD_INVALID;
    return Run(DDOP_RANGE, pBlock, lId, pOut);
}

LONG ZVDD_GetDataImpl(PVOID pBlock, LONG lId, PVOID pOut)
{
    if (pOut == NULL)
        return DD_INVALID;
    return Run(DDOP_GET, pBlock, lId, pOut);
}

LONG ZVDD_SetDataImpl(PVOID pBlock, LONG lId, PVOID pIn)
{
    // For ids that take the value itself a NULL argument is simply the value 0, for example to
    // turn a switch off. For the others it is a missing record.
    if (pIn == NULL && !TakesValue(lId))
        return DD_INVALID;
    return Run(DDOP_SET, pBlock, lId, pIn);
}

HMODULE LoadOurDll(LPCSTR pszPrinter, int iKey)
{
    if (pszPrinter == NULL)
        return NULL;
    HANDLE hPrinter = NULL;
    PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ACCESS_USE};
    if (!OpenPrinterA((LPSTR)pszPrinter, &hPrinter, &defaults))
        return NULL;
    CHAR szPath[MAX_PATH];
    // The printer is needed only to find the module's path, so it is closed before the load on
    // success and failure alike. A module returned from here belongs to the caller, who must free
    // it.
    int iOk = ZVGetModuleName(hPrinter, iKey, szPath);
    ClosePrinter(hPrinter);
    return iOk ? LoadLibraryA(szPath) : NULL;
}
