// The printer's answers turned into the device property record: the status
// text of the bidirectional library by its selector, the older monitor's
// record, and the fillers that both share.
#include <cstdlib>
#include <cstring>

#include "bidi.h"
#include "settings.h"

namespace {

// Sizes the per-slot arrays and name lists below. The status texts fill three, four or six slots
// and format 1 of the monitor record five; cSources tells how many count.
const int kMaxSources = 6;
// The text "FFFF" decodes to this value. Any other word, 0 included, counts as an installed
// source.
const WORD kAbsent = 0xFFFF;

// What a status tells, whatever its form.
struct STATUSINFO
{
    // 0 means not told, and the memory in the record then stays as it was.
    DWORD dwMemoryMB;
    int aiFont[2]; // printer font codes; -1 none
    // Printer paper codes, not paper ids; 0 when the slot reports no paper.
    WORD awPaper[kMaxSources];
    WORD awSource[kMaxSources]; // kAbsent: not installed
    int cSources;
    int iDuplex;
    // Stay zero for forms without output units; Fill must then not hand them on, as zeros would
    // clear the trays already in the record.
    int iTrayFlag, iTrayType, iTrayKind;
    int iHdd;
};

// Name string ids that identify the source of each slot, 0 ends a list.
const WORD kPaperNames[kMaxSources][5] = {
    {126, 127, 135, 0}, {120, 121, 130, 131, 0}, {122, 132, 0}, {123, 0}, {124, 0}, {125, 0}};
// Takes the place of the sixth paper list under the packed rule, where name 136 is tried after
// 125.
const WORD kPaperNamesPacked6[] = {125, 136, 0};
const WORD kOptionNames[kMaxSources][5] = {
    {105, 106, 135, 0}, {101, 102, 109, 131, 0}, {103, 132, 0}, {104, 0}, {112, 0}, {125, 136, 0}};

// ---- The model's tables --------------------------------------------------

// Calls fn(group) for each group of a list (u16 id, u16 name id, u16 n, u16
// offset of n 16-byte rows, then n words) until it answers TRUE.
template <typename Fn>
PCMODELINFO EachGroup(PCMODELINFO pmi, int cGroups, size_t offField, Fn fn)
{
    // Returns the group at which fn stopped, or NULL after the last one. Callers that want a value
    // from inside the group capture it in fn.
    PCMODELINFO p = MITable(pmi, offField);
    for (int g = 0; g < cGroups; g++) {
        if (fn(p))
            return p;
        // The groups have no fixed size: 8 header bytes and n words. One with n = 3 takes 14
        // bytes, so a wrong n would misplace every group after it.
        p += 8 + 2 * (size_t)MIWord(p, 4);
    }
    return NULL;
}

// The source of the rows of a group whose name string id is given; 0 when none.
SHORT SourceInGroup(PCMODELINFO pmi, PCMODELINFO pGroup, WORD wNameId)
{
    // The offset counts from the start of the model record, not from the group, which is why both
    // pointers are passed in.
    PCMODELINFO pRows = pmi + MIWord(pGroup, 6);
    for (int k = 0; k < MIWord(pGroup, 4); k++)
        if (MIWord(pRows, (size_t)k * MI_SOURCE_ROW + 2) == wNameId)
            return MIShort(pRows, (size_t)k * MI_SOURCE_ROW);
    return 0;
}

// The standard sources: the groups counted at +148, at least the one source
// header that every model has.
int StandardGroups(PCMODELINFO pmi)
{
    WORD c = MIWord(pmi, 148);
    return c ? c : 1;
}

// The search stops at the first group that yields a non-zero id, so model order decides when
// several groups carry the name.
SHORT _GetOptionSourceID(PCMODELINFO pmi, WORD wNameId)
{
    SHORT s = 0;
    EachGroup(pmi, MIWord(pmi, MI_OPTGROUP_COUNT), MI_OPTGROUP_OFF, [&](PCMODELINFO g) {
        s = SourceInGroup(pmi, g, wNameId);
        return s != 0;
    });
    return s;
}

// Standard sources go first; the optional groups are searched when no standard one has the name.
// The result is 0 when neither has it.
SHORT _GetPaperSourceID(PCMODELINFO pmi, WORD wNameId)
{
    SHORT s = 0;
    EachGroup(pmi, StandardGroups(pmi), MI_SOURCE_OFF, [&](PCMODELINFO g) {
        s = SourceInGroup(pmi, g, wNameId);
        return s != 0;
    });
    return s ? s : _GetOptionSourceID(pmi, wNameId);
}

// Maps a printer font code (+6 of the row) to the font id (+0), or 0 for a code the model does not
// list.
WORD _GetOptionFontID(PCMODELINFO pmi, int iCode)
{
    PCMODELINFO pRows = MITable(pmi, MI_SLOT1_OFF);
    for (int i = 0; i < MIWord(pmi, MI_SLOT1_COUNT); i++)
        if (MIWord(pRows, (size_t)i * MI_SLOT_ROW + 6) == (WORD)iCode)
            return MIWord(pRows, (size_t)i * MI_SLOT_ROW);
    return 0;
}

// TRUE when a group of the option output units holds the tray.
BOOL _IsOptionOuttray(PCMODELINFO pmi, WORD wTray)
{
    // Here the words behind the group header are themselves the tray ids, so no rows are followed.
    // A model without such groups has no optional tray.
    return EachGroup(pmi, MIWord(pmi, MI_DEST2_COUNT), MI_DEST2_OFF, [&](PCMODELINFO g) {
               for (int k = 0; k < MIWord(g, 4); k++)
                   if (MIWord(g, 8 + 2 * (size_t)k) == wTray)
                       return true;
               return false;
           }) != NULL;
}

// The paper's printer code; -1 when none. The paper table holds it as the
// decimal first code text; the second code text is the paper size code of
// the page commands (letters), which the page command generator sends.
long PaperCode(const PAPERTABLE *pTable, SHORT sPaper)
{
    LPCSTR psz = (LPCSTR)ZVGetPaperInfo(pTable, sPaper, PI_CODE1, 0);
    if (psz == NULL)
        return -1;
    // The code text may fill its field with no terminator, so it is copied to a buffer one longer
    // before strtol sees it.
    char sz[sizeof(PAPERINFO::szCode1) + 1];
    memcpy(sz, psz, sizeof(PAPERINFO::szCode1));
    sz[sizeof(PAPERINFO::szCode1)] = 0;
    char *pEnd = NULL;
    long l = strtol(sz, &pEnd, 10);
    // The whole text must be a number: "12" gives 12, while an empty text, "A4" or "12 " gives -1.
    return pEnd == sz || *pEnd != 0 ? -1 : l;
}

// The first paper of the model's list whose printer code is the code; 0 when none.
SHORT ModelPaperOfCode(PUIDATA p, WORD wCode)
{
    // Papers without a numeric code yield -1 and cannot match, since a WORD widened to long is not
    // negative.
    PCMODELINFO pmi = p->pModelInfo;
    PCMODELINFO pRows = MITable(pmi, MI_PAPER_OFF);
    for (int i = 0; i < MIWord(pmi, MI_PAPER_COUNT); i++) {
        SHORT s = MIShort(pRows, (size_t)i * MI_PAPER_ROW);
        if (PaperCode(p->pPaperTable, s) == (long)wCode)
            return s;
    }
    return 0;
}

// ---- Fillers -------------------------------------------------------------

void _SetMemory(PDEVICEPROPERTY pdp, DWORD dwMB)
{
    // The record counts in kilobytes: 64 MB is stored as 65536. A status without a memory size
    // leaves the old value.
    if (dwMB != 0)
        pdp->lMemory = (LONG)(dwMB * 1024);
}

// Gives each distinct printer code one slot, in the order reported, up to the number of slots the
// model has. 0 and -1 mean no font and use up no slot.
void _SetOptionFont(PUIDATA p, const int *piCodes, PDEVICEPROPERTY pdp)
{
    memset(pdp->awFontIds, 0, sizeof pdp->awFontIds);
    int cSlots = MIByte(p->pModelInfo, MI_OPTSLOTS);
    if (cSlots > DP_MAX_FONTS)
        cSlots = DP_MAX_FONTS;
    // k is not reset between slots, so each code is looked at once. Codes {7, 7} give one font:
    // the second slot skips the duplicate, runs out of codes and ends the loop. Codes {0, 7} also
    // give one, in the first slot.
    int k = 0, cTaken = 0, aiTaken[2];
    WORD cFonts = 0;
    for (int s = 0; s < cSlots; s++) {
        int iCode = 0;
        while (k < 2 && iCode == 0) {
            int c = piCodes[k++];
            bool bTaken = false;
            for (int t = 0; t < cTaken; t++)
                bTaken = bTaken || aiTaken[t] == c;
            if (c != 0 && c != -1 && !bTaken)
                iCode = c;
        }
        if (iCode == 0)
            break;
        aiTaken[cTaken++] = iCode;
        // The count rises even when the model has no row for the code; the id stored is then 0.
        pdp->awFontIds[cFonts++] = _GetOptionFontID(p->pModelInfo, iCode);
    }
    pdp->wFontCount = cFonts;
}

void WriteRow(PUIDATA p, PDEVICEPROPERTY pdp, int iRow, SHORT sSource, SHORT sPaper)
{
    TRAYFORM tf;
    memset(&tf, 0, sizeof tf);
    tf.wSource = (WORD)sSource;
    tf.wPaper = (WORD)sPaper;
    // Without a paper the form name stays empty, as the row was cleared above.
    WORD wNameId = sPaper ? (WORD)ZVGetPaperInfo(p->pPaperTable, sPaper, PI_NAMEID, 0) : 0;
    if (wNameId != 0)
        ZVLoadString(p->hResource, wNameId, tf.szForm, 32, p->dwLangFlag == 0);
    // Keeps the name terminated even if the loaded string fills all 32 characters.
    tf.szForm[31] = 0;
    memcpy(&pdp->aTray[iRow], &tf, sizeof tf);
}

// Unused rows hold source 0, so a search for 0 would find an empty row; PlacePapers asks only for
// ids other than 0.
int RowHolding(const DEVICEPROPERTY *pdp, SHORT sSource)
{
    for (int r = 0; r < DP_MAX_TRAYROWS; r++) {
        WORD w;
        memcpy(&w, &pdp->aTray[r].wSource, sizeof w);
        if ((SHORT)w == sSource)
            return r;
    }
    return -1;
}

// The papers of the sources: the slot rule puts a source without a row in
// the row of its slot, the packed rule behind the rows written so far.
void PlacePapers(PUIDATA p, const STATUSINFO &si, PDEVICEPROPERTY pdp, bool bPacked)
{
    bool bAny = false;
    for (int j = 0; j < si.cSources; j++)
        bAny = bAny || si.awPaper[j] != 0;
    // When no slot reports a paper, the tray rows already in the record are kept; past this point
    // they are wiped and rebuilt.
    if (!bAny || p->pPaperTable == NULL)
        return;
    pdp->wTrayRows = 0;
    memset(pdp->aTray, 0, sizeof pdp->aTray);
    WORD cRows = 0;
    for (int j = 0; j < si.cSources; j++) {
        if (si.awSource[j] == kAbsent)
            continue;
        // A code the model does not know becomes paper 0. The source still gets its row, with no
        // form name.
        SHORT sPaper = si.awPaper[j] ? ModelPaperOfCode(p, si.awPaper[j]) : 0;
        const WORD *pwNames = bPacked && j == 5 ? kPaperNamesPacked6 : kPaperNames[j];
        SHORT sSource = 0;
        // The name ids are alternatives: the first one that the model has a source for wins.
        for (; *pwNames != 0 && sSource == 0; pwNames++)
            sSource = _GetPaperSourceID(p->pModelInfo, *pwNames);
        // Only rows written in this call can match, as the table was cleared before the loop.
        int iRow = sSource != 0 ? RowHolding(pdp, sSource) : -1;
        // With slot 1 absent and slots 0 and 2 installed, each with its own source, the slot rule
        // writes rows 0 and 2, the packed rule rows 0 and 1.
        if (iRow < 0)
            iRow = bPacked ? cRows : j;
        if (iRow >= DP_MAX_TRAYROWS)
            continue;
        WriteRow(p, pdp, iRow, sSource, sPaper);
        // Under the packed rule a slot whose source was not found does not advance the count, so
        // the next source without a row overwrites it.
        if (!bPacked || sSource != 0)
            cRows++;
    }
    pdp->wTrayRows = cRows;
    pdp->wValidRows = cRows;
}

// Looks in the record's own list of optional sources, so _SetOptionSource must have stored both
// the list and its count before.
BOOL Installed(const DEVICEPROPERTY *pdp, SHORT sSource)
{
    for (int i = 0; i < pdp->wOptSrcCount && i < DP_MAX_OPTSOURCES; i++) {
        WORD w;
        memcpy(&w, &pdp->awOptSrc[i], sizeof w);
        if ((SHORT)w == sSource)
            return TRUE;
    }
    return FALSE;
}

// Kinds 1 and 3: every unit that provides an installed source, in model order.
void ListUnits(PUIDATA p, PDEVICEPROPERTY pdp, bool bKind3)
{
    PCMODELINFO pmi = p->pModelInfo;
    // With source 260 installed, a kind 3 model leaves unit 517 out of the list.
    bool b260 = bKind3 && Installed(pdp, 260);
    WORD cUnits = 0;
    EachGroup(pmi, MIWord(pmi, MI_OPTGROUP_COUNT), MI_OPTGROUP_OFF, [&](PCMODELINFO g) {
        WORD wUnit = MIWord(g, 0);
        PCMODELINFO pRows = pmi + MIWord(g, 6);
        // One installed source is enough for the unit to be listed, and it is listed once however
        // many of its sources are installed.
        bool bProvides = false;
        for (int k = 0; k < MIWord(g, 4); k++)
            bProvides = bProvides || Installed(pdp, MIShort(pRows, (size_t)k * MI_SOURCE_ROW));
        if (bProvides && !(b260 && wUnit == 517))
            pdp->awOptIds[cUnits++] = wUnit;
        // Ends the walk once the list is full; the test follows each group, so the next store
        // cannot pass the end of the array.
        return cUnits >= DP_MAX_OPTIONS;
    });
    pdp->wOptCount = cUnits;
}

// Works in two steps: the reported slots become source ids of this model, then the units that hold
// them are derived by the rule the model names at +132.
void _SetOptionSource(PUIDATA p, const STATUSINFO &si, PDEVICEPROPERTY pdp)
{
    PCMODELINFO pmi = p->pModelInfo;
    memset(pdp->awOptSrc, 0, sizeof pdp->awOptSrc);
    WORD cSources = 0;
    for (int j = 0; j < si.cSources && cSources < DP_MAX_OPTSOURCES; j++) {
        if (si.awSource[j] == kAbsent)
            continue;
        SHORT s = 0;
        for (const WORD *pw = kOptionNames[j]; *pw != 0 && s == 0; pw++)
            s = _GetOptionSourceID(pmi, *pw);
        if (s != 0)
            pdp->awOptSrc[cSources++] = (WORD)s;
    }
    // Stored before the units are worked out, because ListUnits reads this list through Installed.
    pdp->wOptSrcCount = cSources;
    memset(pdp->awOptIds, 0, sizeof pdp->awOptIds);
    pdp->wOptCount = 0;
    if (MIWord(pmi, MI_OPTGROUP_COUNT) == 0)
        return;
    // Any other kind leaves the unit list empty, as cleared above.
    switch (MIWord(pmi, 132)) {
    case 1: ListUnits(p, pdp, false); break;
    case 3: ListUnits(p, pdp, true); break;
    case 2: {
        // Slots the status does not have count as absent. Selector 0x01 has three, so for it only
        // the tests on slot 2 below can succeed.
        auto present = [&](int j) { return j < si.cSources && si.awSource[j] != kAbsent; };
        auto word = [&](int j) { return j < si.cSources ? si.awSource[j] : kAbsent; };
        // At most one unit results, and a later match replaces an earlier one. Slot 3 at 500 with
        // slot 4 absent gives 514. Slot 4 installed, slot 3 absent and slot 2 at 500 gives 513,
        // not 515. Format 1 marks sources with 1, so there only the test on slot 4 can match.
        WORD wUnit = 0;
        if (present(4))
            wUnit = 515;
        if (word(3) == 500 && !present(4))
            wUnit = 514;
        if (word(3) == 2500 && !present(4))
            wUnit = 516;
        if (word(2) == 2500 && !present(3))
            wUnit = 512;
        if (word(2) == 500 && !present(3))
            wUnit = 513;
        if (wUnit != 0) {
            pdp->awOptIds[0] = wUnit;
            pdp->wOptCount = 1;
        }
        break;
    }
    }
}

// Rebuilds both lists from nothing and takes a tray only if the model lists it. With f = 1, t = 2,
// k = 2 and both trays listed, the trays are 301 and 306 and the units 371 and 374.
void _SetOptionOuttray(PUIDATA p, int f, int t, int k, PDEVICEPROPERTY pdp)
{
    PCMODELINFO pmi = p->pModelInfo;
    memset(pdp->awTrays, 0, sizeof pdp->awTrays);
    memset(pdp->awUnits, 0, sizeof pdp->awUnits);
    WORD cTrays = 0, cUnits = 0;
    bool bUnits = MIWord(pmi, MI_DEST2_COUNT) != 0;
    if (f == 1 && _IsOptionOuttray(pmi, 301)) {
        pdp->awTrays[cTrays++] = 301;
        if (bUnits)
            pdp->awUnits[cUnits++] = 371;
    }
    WORD wTray = 0;
    switch (t) {
    case 1: wTray = 302; break;
    case 2: wTray = k == 2 ? 306 : 305; break;
    case 3: wTray = 303; break;
    case 4: wTray = 304; break;
    // Kind 4 is recognised by k when the type is none of 1 to 4.
    default: wTray = k == 4 ? 307 : 0; break;
    }
    if (wTray != 0 && _IsOptionOuttray(pmi, wTray)) {
        pdp->awTrays[cTrays++] = wTray;
        // Indexed by k, not by the tray; entry 0 is a filler, as k must be 1 to 4 here.
        static const WORD kUnitOfKind[5] = {0, 373, 374, 372, 375};
        if (bUnits && k >= 1 && k <= 4)
            pdp->awUnits[cUnits++] = kUnitOfKind[k];
    }
    pdp->wTrayCount = cTrays;
    pdp->wUnitCount = cUnits;
}

void _SetDuplexUnit(PUIDATA p, int iValue, PDEVICEPROPERTY pdp)
{
    // A model without the capability keeps whatever flag the record had.
    if (!(MIByte(p->pModelInfo, MI_CAPS78) & MI78_DUPLEX))
        return;
    // Only 1 sets the flag; every other value clears it, also one that came from unreadable
    // digits.
    if (iValue == 1)
        pdp->dwUnitFlags |= DPU_DUPLEX;
    else
        pdp->dwUnitFlags &= ~(DWORD)DPU_DUPLEX;
}

void _SetHDDUnit(PUIDATA p, int iValue, PDEVICEPROPERTY pdp)
{
    // The sense is the reverse of the duplex test: here a set bit means that the flag is left
    // alone.
    if (MIByte(p->pModelInfo, MI_CAPS79) & 0x80)
        return;
    if (iValue == 1)
        pdp->dwUnitFlags |= DPU_HARDDISK;
    else
        pdp->dwUnitFlags &= ~(DWORD)DPU_HARDDISK;
}

void _SetMultiBinMode(int iType, PDEVICEPROPERTY pdp)
{
    // Types 1 to 4 become modes 1, 4, 2 and 3; anything else becomes mode 1, so the table is not
    // read outside its range.
    static const WORD kMode[5] = {1, 1, 4, 2, 3};
    pdp->wMultibin = iType >= 1 && iType <= 4 ? kMode[iType] : 1;
}

// The fillers in their order. bTrays: the status has output units (0x21 and
// later); bHdd: it has a hard disk (0x22, 0x41).
void Fill(PUIDATA p, const STATUSINFO &si, PDEVICEPROPERTY pdp, bool bTrays, bool bHdd,
          bool bPacked)
{
    // The record starts as a copy of the current one, so whatever a filler skips keeps its present
    // value.
    _SetMemory(pdp, si.dwMemoryMB);
    PlacePapers(p, si, pdp, bPacked);
    _SetOptionFont(p, si.aiFont, pdp);
    _SetOptionSource(p, si, pdp);
    // A form without output units carries zeros here, which would empty the tray lists; the same
    // reason guards the hard disk and the multi-bin mode below.
    if (bTrays)
        _SetOptionOuttray(p, si.iTrayFlag, si.iTrayType, si.iTrayKind, pdp);
    _SetDuplexUnit(p, si.iDuplex, pdp);
    if (bHdd)
        _SetHDDUnit(p, si.iHdd, pdp);
    if (bTrays)
        _SetMultiBinMode(si.iTrayType, pdp);
}

// ---- The status text -----------------------------------------------------

int Byte(LPCSTR psz, int iPos)
{
    // Positions count characters from the selector. The result can exceed 0xFF when a character is
    // no digit: "G1" gives 16 * 16 + 1 = 257.
    return (int)_GetApiInfoData(psz + iPos, 1);
}
WORD Word(LPCSTR psz, int iPos)
{
    return (WORD)_GetApiInfoData(psz + iPos, 2);
}

// Fields of the selectors 0x21, 0x22 and 0x41.
void ReadLater(LPCSTR psz, STATUSINFO *psi, bool bNoFontFF)
{
    // Slots 4 and 5 lie ahead of the others in the text. The paper of slot 3 at 100 is the last
    // field, so the text must hold 102 characters.
    static const int kPaperAt[] = {78, 80, 82, 100, 28, 36};
    static const int kSourceAt[] = {66, 70, 74, 96, 24, 32};
    psi->dwMemoryMB = Word(psz, 8);
    for (int i = 0; i < 2; i++) {
        psi->aiFont[i] = Byte(psz, 86 + 2 * i);
        // The font filler skips -1. Selector 0x21 does not ask for this, so there 0xFF goes on as
        // an ordinary code.
        if (bNoFontFF && psi->aiFont[i] == 0xFF)
            psi->aiFont[i] = -1;
    }
    psi->cSources = 6;
    for (int j = 0; j < 6; j++) {
        psi->awPaper[j] = (WORD)Byte(psz, kPaperAt[j]);
        psi->awSource[j] = Word(psz, kSourceAt[j]);
    }
    psi->iDuplex = Byte(psz, 84);
    psi->iTrayFlag = Byte(psz, 48);
    psi->iTrayType = Byte(psz, 50);
    psi->iTrayKind = Byte(psz, 52);
    // Read for 0x21 as well, but its Fill call does not use it.
    psi->iHdd = Byte(psz, 92);
}

// Fields of the selectors 0x01 (three sources) and 0x02 (four).
void ReadEarly(LPCSTR psz, STATUSINFO *psi, int cSources)
{
    static const int kPaperAt[] = {78, 80, 82, 100};
    static const int kSourceAt[] = {66, 70, 74, 96};
    // Memory is a single byte here, at the position where the later selectors have the hard disk.
    psi->dwMemoryMB = (DWORD)Byte(psz, 92);
    psi->aiFont[0] = Byte(psz, 86);
    psi->aiFont[1] = Byte(psz, 88);
    psi->cSources = cSources;
    for (int j = 0; j < cSources; j++) {
        psi->awPaper[j] = (WORD)Byte(psz, kPaperAt[j]);
        psi->awSource[j] = Word(psz, kSourceAt[j]);
    }
    psi->iDuplex = Byte(psz, 84);
}

} // namespace

// Reads exactly 2 * cBytes characters without stopping at a terminator, so callers must have
// checked the length. "1F" gives 1 * 16 + 15 = 31.
DWORD _GetApiInfoData(LPCSTR pszText, int cBytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    DWORD dw = 0;
    for (int i = 0; i < 2 * cBytes; i++) {
        // The table has capitals only, so "1f" gives 1 * 16 + 16 = 32, not 31.
        const char *pc = pszText[i] ? strchr(kDigits, pszText[i]) : NULL;
        dw = dw * 16 + (pc ? (DWORD)(pc - kDigits) : 16);
    }
    return dw;
}

void _MakeApiProperty01(PUIDATA p, LPCSTR psz, PDEVICEPROPERTY pdp)
{
    STATUSINFO si = {};
    // Three sources are read, which is why this selector can do with a shorter text than the
    // others.
    ReadEarly(psz, &si, 3);
    Fill(p, si, pdp, false, false, false);
}

void _MakeApiProperty02(PUIDATA p, LPCSTR psz, PDEVICEPROPERTY pdp)
{
    STATUSINFO si = {};
    ReadEarly(psz, &si, 4);
    Fill(p, si, pdp, false, false, false);
}

void _MakeApiProperty21(PUIDATA p, LPCSTR psz, PDEVICEPROPERTY pdp)
{
    STATUSINFO si = {};
    ReadLater(psz, &si, false);
    // Output units are filled but the hard disk flag is not touched.
    Fill(p, si, pdp, true, false, false);
}

void _MakeApiProperty22(PUIDATA p, LPCSTR psz, PDEVICEPROPERTY pdp)
{
    STATUSINFO si = {};
    ReadLater(psz, &si, true);
    Fill(p, si, pdp, true, true, false);
}

void _MakeApiProperty41(PUIDATA p, LPCSTR psz, PDEVICEPROPERTY pdp)
{
    STATUSINFO si = {};
    ReadLater(psz, &si, true);
    // The one selector that uses the packed rule for the tray rows.
    Fill(p, si, pdp, true, true, true);
}

int ZVDecodeStatus(PUIDATA p, LPCSTR pszSelector, size_t cchText, PDEVICEPROPERTY pdp)
{
    // The selector itself takes two characters, so a shorter text cannot even be identified.
    if (p == NULL || p->pModelInfo == NULL || pszSelector == NULL || cchText < 2)
        return 0;
    // Every field of the selector must lie inside the text.
    DWORD dwSelector = _GetApiInfoData(pszSelector, 1);
    // The end of the last field read: the memory byte at 92 for 0x01, the paper of slot 3 at 100
    // for the rest. Adding a field further back means raising these.
    size_t cchNeeded = dwSelector == 0x01 ? 94 : 102;
    if (cchText < cchNeeded)
        return 0;
    switch (dwSelector) {
    case 0x01: _MakeApiProperty01(p, pszSelector, pdp); return 1;
    case 0x02: _MakeApiProperty02(p, pszSelector, pdp); return 1;
    case 0x21: _MakeApiProperty21(p, pszSelector, pdp); return 1;
    case 0x22: _MakeApiProperty22(p, pszSelector, pdp); return 1;
    case 0x41: _MakeApiProperty41(p, pszSelector, pdp); return 1;
    }
    return 0;
}

BOOL ZVDeviceIdMatches(PCMODELINFO pmi, LPCSTR pszDeviceId)
{
    // One byte longer than the field, so that a name filling it completely is still terminated.
    char szModel[MI_NAME_SIZE + 1];
    memcpy(szModel, pmi + MI_NAME, MI_NAME_SIZE);
    szModel[MI_NAME_SIZE] = 0;
    // The model name after the maker's name and its blank.
    const char *pszOwn = strlen(szModel) > 6 ? szModel + 6 : "";
    for (const char *psz = strstr(pszDeviceId, "MDL:"); psz; psz = strstr(psz + 1, "MDL:")) {
        const char *pszValue = psz + 4;
        // The value ends at the semicolon or at the end of the ID and need only be a beginning of
        // the model's name. For the name "AB 120" the value "AB 12" matches, while "AB 1200" is
        // too long.
        size_t cch = strcspn(pszValue, ";");
        // An empty value names no model.
        if (cch > 0 && cch <= strlen(pszOwn) && strncmp(pszValue, pszOwn, cch) == 0)
            return TRUE;
    }
    return FALSE;
}

// ---- The older monitor's record ------------------------------------------

namespace {

DWORD Get32(const BYTE *pb)
{
    // Puts the value together from single bytes, lowest first, so pb needs no alignment. The casts
    // keep a top byte of 0x80 or more from shifting into the sign of an int.
    return (DWORD)pb[0] | (DWORD)pb[1] << 8 | (DWORD)pb[2] << 16 | (DWORD)pb[3] << 24;
}

// The name of a font with the 0xA5 byte and what follows cut off.
void CutName(char *psz)
{
    char *pc = strchr(psz, (char)0xA5);
    if (pc)
        *pc = 0;
}

// The printer code of the option font whose name string is the entry's name; 0 when none.
int FontCodeOfName(PUIDATA p, const char *pszEntry)
{
    PCMODELINFO pmi = p->pModelInfo;
    PCMODELINFO pRows = MITable(pmi, MI_SLOT1_OFF);
    for (int i = 0; i < MIWord(pmi, MI_SLOT1_COUNT); i++) {
        WCHAR szWide[64];
        // A row whose name cannot be loaded is passed over, not treated as a failure.
        if (ZVLoadString(p->hResource, MIWord(pRows, (size_t)i * MI_SLOT_ROW + 4), szWide, 64,
                         p->dwLangFlag == 0) <= 0)
            continue;
        LPSTR pszName = ZVUnicodeToMultiByte(szWide);
        if (pszName == NULL)
            continue;
        CutName(pszName);
        // The comparison is kept in a variable because the converted name must be freed before
        // either way out of this pass.
        bool bSame = strcmp(pszName, pszEntry) == 0;
        ZVMemFree(pszName);
        if (bSame)
            return MIWord(pRows, (size_t)i * MI_SLOT_ROW + 6);
    }
    return 0;
}

// Four bytes of flags and 32 of name.
const DWORD kFontEntry = 36;

// Format 1: memory, two fonts by name, five sources by paper list index, duplex.
int Format1(PUIDATA p, const BYTE *pb, DWORD cb, PDEVICEPROPERTY pdp)
{
    if (cb < 48)
        return 0;
    STATUSINFO si = {};
    si.dwMemoryMB = (DWORD)pb[36] | (DWORD)pb[37] << 8;
    si.iDuplex = pb[44];
    DWORD cPapers = Get32(pb + 20), offPapers = Get32(pb + 24);
    DWORD cFonts = Get32(pb + 28), offFonts = Get32(pb + 32);
    // The caps match the slots of STATUSINFO and also keep the products below small, so they
    // cannot overflow.
    if (cPapers > 5)
        cPapers = 5;
    if (cFonts > 2)
        cFonts = 2;
    // The offset is checked first so that cb minus the offset cannot wrap; the list must then fit
    // in what remains.
    if (offPapers > cb || cPapers * 4 > cb - offPapers || offFonts > cb ||
        cFonts * kFontEntry > cb - offFonts)
        return 0;
    WORD cModelPapers = MIWord(p->pModelInfo, MI_PAPER_COUNT);
    PCMODELINFO pRows = MITable(p->pModelInfo, MI_PAPER_OFF);
    si.cSources = 5;
    for (int j = 0; j < 5; j++) {
        si.awPaper[j] = 0;
        if ((DWORD)j < cPapers) {
            DWORD dwIndex = Get32(pb + offPapers + 4 * (DWORD)j);
            // One index outside the model's paper list rejects the whole record. Fill has not run
            // yet, so pdp is still untouched.
            if (dwIndex >= cModelPapers)
                return 0;
            long l = PaperCode(p->pPaperTable, MIShort(pRows, (size_t)dwIndex * MI_PAPER_ROW));
            si.awPaper[j] = l > 0 && l <= 0xFF ? (WORD)l : 0;
        }
        // This format does not report sources, so a usable paper code stands for an installed
        // source. The 1 is a mere marker that differs from kAbsent.
        si.awSource[j] = si.awPaper[j] ? 1 : kAbsent;
    }
    for (DWORD i = 0; i < cFonts; i++) {
        const BYTE *pe = pb + offFonts + i * kFontEntry;
        DWORD dwFlags = Get32(pe);
        // Bits 31 and 16 must be set and the low word must be 0: 0x80010000 passes, 0x80010001
        // does not. A skipped entry leaves code 0, which the font filler ignores.
        if ((dwFlags & 0x80010000) != 0x80010000 || (dwFlags & 0xFFFF) != 0)
            continue;
        char szName[kFontEntry - 4 + 1];
        memcpy(szName, pe + 4, kFontEntry - 4);
        // The name may use all 32 bytes, so the terminator goes behind them.
        szName[kFontEntry - 4] = 0;
        CutName(szName);
        // The matched row's printer code: the font filler maps codes to ids.
        si.aiFont[i] = FontCodeOfName(p, szName);
    }
    Fill(p, si, pdp, false, false, false);
    return 1;
}

// Format 2: a byte image of a 0x21 status from +24 on.
int Format2(PUIDATA p, const BYTE *pb, DWORD cb, PDEVICEPROPERTY pdp)
{
    if (cb < 76 || pb[24] != 0x21)
        return 0;
    // A field at character c of the 0x21 text is at byte 24 + c / 2 here: the paper at 78 is at
    // 63, the source at 66 at 57. A change to the positions in ReadLater must be carried over to
    // these tables.
    static const int kPaperAt[] = {63, 64, 65, 74, 38, 42};
    static const int kSourceAt[] = {57, 59, 61, 72, 36, 40};
    STATUSINFO si = {};
    // High byte first, as in the text and unlike the memory size of format 1.
    si.dwMemoryMB = (DWORD)pb[28] << 8 | pb[29];
    for (int i = 0; i < 2; i++)
        si.aiFont[i] = pb[67 + i] == 0xFF ? -1 : pb[67 + i];
    si.cSources = 6;
    for (int j = 0; j < 6; j++) {
        si.awPaper[j] = pb[kPaperAt[j]];
        // Some of these offsets are odd, so the word is copied and not read through a pointer.
        memcpy(&si.awSource[j], pb + kSourceAt[j], sizeof(WORD));
    }
    si.iDuplex = pb[66];
    si.iTrayFlag = pb[48];
    si.iTrayType = pb[49];
    si.iTrayKind = pb[50];
    Fill(p, si, pdp, true, false, false);
    return 1;
}

} // namespace

int ZVDecodeMonitorRecord(PUIDATA p, const BYTE *pb, DWORD cb, PDEVICEPROPERTY pdp)
{
    // The first two values of four bytes are the format mark and a number that must be 1, hence
    // the minimum of 8 bytes; each format then checks its own length.
    if (p == NULL || p->pModelInfo == NULL || pb == NULL || cb < 8 || Get32(pb + 4) != 1)
        return 0;
    switch (Get32(pb)) {
    case 48: return Format1(p, pb, cb, pdp);
    case 24: return Format2(p, pb, cb, pdp);
    }
    return 0;
}
