// Tests shared by the validation and the property pages: paper sources,
// output trays, papers, mailbox ranges and font ids.
#include "internal.h"
#include "settings.h"

// Answers whether a source, tray, paper or font is one that the model and its installed options
// offer, and which mailbox numbers the units span. Each test walks tables inside the model record;
// those for sources, mailboxes and fonts also read the device property, which lists what is
// installed. The functions keep no state and change neither record, so they can be called in any
// order. A record offset leads to a table head or straight to rows; for sources the head holds the
// row count at byte 4 and the rows' offset, counted from the record's start, at byte 6.
int ZVModelSources(PCMODELINFO pmi, PCMODELINFO *ppRows)
{
    PCMODELINFO pHead = MITable(pmi, MI_SOURCE_OFF);
    *ppRows = pmi + MIWord(pHead, 6);
    return MIWord(pHead, 4);
}

BOOL SupportSource(PCMODELINFO pmi, SHORT sSource, const DEVICEPROPERTY *pdp)
{
    if (pmi == NULL)
        return FALSE;
    // Without a property there are no option sources, and a stored count larger than the array is
    // cut to it so the loop below stays inside awOptSrc.
    WORD cOptSources = pdp ? pdp->wOptSrcCount : 0;
    if (cOptSources > DP_MAX_OPTSOURCES)
        cOptSources = DP_MAX_OPTSOURCES;
    PCMODELINFO pRows = NULL;
    int cModel = ZVModelSources(pmi, &pRows);
    for (int i = 0; i < cModel; i++) {
        // Sources 263 and 264 with two model sources and no option give a total of 2, so the row
        // is refused; one option source makes it 3 and the row counts.
        if (MIShort(pRows, (size_t)i * MI_SOURCE_ROW) != sSource)
            continue;
        // 263 and 264 need more than two sources in all.
        if ((sSource != 263 && sSource != 264) || cModel + cOptSources > 2)
            return TRUE;
        break;
    }
    if (pdp == NULL || pdp->wOptCount == 0)
        return FALSE;
    for (WORD i = 0; i < cOptSources; i++) {
        WORD w;
        ZVMemcpy(&w, &pdp->awOptSrc[i], sizeof w);
        if ((SHORT)w == sSource)
            return TRUE;
    }
    return FALSE;
}

BOOL SupportDestination(PCMODELINFO pmi, SHORT sTray)
{
    if (pmi == NULL)
        return FALSE;
    return MIDestinationsHave(pmi, MI_DEST1_COUNT, MI_DEST1_OFF, sTray) ||
           MIDestinationsHave(pmi, MI_DEST2_COUNT, MI_DEST2_OFF, sTray);
}

BOOL SupportPaper(SHORT sPaper, const FORMBASE *pfb, BOOL bFullSizeOnly)
{
    // User papers pass without a look at the form table, so a TRUE here does not promise that
    // ZVFindFormEntry has an entry for the id.
    if (sPaper == ZV_PAPER_USER || sPaper >= ZV_PAPER_FIRST_USER)
        return TRUE;
    if (sPaper <= 0)
        return FALSE;
    const FORMBASEENTRY *pe = ZVFindFormEntry(pfb, (WORD)sPaper);
    if (pe == NULL)
        return FALSE;
    return !bFullSizeOnly || (pe->wFlags & FBF_OUTSIDE) == 0;
}

int ZVGetMailboxRange(PCMODELINFO pmi, const DEVICEPROPERTY *pdp, BOOL bLast)
{
    // The first installed unit with a row in the model's table decides the range, and 0 means that
    // the model has no mailbox rows.
    if (pmi == NULL)
        return 0;
    int cRows = MIWord(pmi, MI_MAILBOX_COUNT);
    if (cRows == 0)
        return 0;
    PCMODELINFO pRows = MITable(pmi, MI_MAILBOX_OFF);
    WORD cUnits = DPUnitCount(pdp);
    for (WORD u = 0; u < cUnits; u++) {
        WORD wUnit;
        ZVMemcpy(&wUnit, &pdp->awUnits[u], sizeof wUnit);
        for (int r = 0; r < cRows; r++) {
            if (MIWord(pRows, (size_t)r * MI_MAILBOX_ROW) == wUnit)
                return MIWord(pRows, (size_t)r * MI_MAILBOX_ROW + (bLast ? 4 : 2));
        }
    }
    return bLast ? 99 : 1;
}

// One font list (type 516): a u16 count and 32-byte rows, font id first.
// -1 when the list is missing, else whether it holds the id.
static int FontListHas(HANDLE hModule, WORD wList, WORD wFontId)
{
    DWORD cb = 0;
    const BYTE *pb = (const BYTE *)ZVFindResourceData(hModule, wList, RES_FONTLIST, &cb);
    if (pb == NULL || cb < sizeof(WORD))
        return -1;
    DWORD n = MIWord(pb, 0);
    // A row is read only if it ends inside the resource, whatever the count says: with 66 bytes,
    // rows 0 and 1 end at 34 and 66, and a third would need 98.
    for (DWORD i = 0; i < n && 2 + (i + 1) * FONTLIST_ROW <= cb; i++)
        if (MIWord(pb, 2 + i * FONTLIST_ROW) == wFontId)
            return 1;
    return 0;
}

BOOL ValidateFontId(HANDLE hModule, PCMODELINFO pmi, const DEVICEPROPERTY *pdp, WORD wFontId)
{
    int cLists = MIWord(pmi, MI_FONTLIST_COUNT);
    PCMODELINFO pIds = MITable(pmi, MI_FONTLIST_OFF);
    for (int i = 0; i < cLists; i++) {
        int r = FontListHas(hModule, MIWord(pIds, 2 * (size_t)i), wFontId);
        if (r < 0)
            return FALSE; // a model list that is missing fails the check
        if (r > 0)
            return TRUE;
    }
    WORD cOption = DPFontCount(pdp);
    for (WORD i = 0; i < cOption; i++) {
        WORD wList;
        ZVMemcpy(&wList, &pdp->awFontIds[i], sizeof wList);
        int r = FontListHas(hModule, wList, wFontId);
        if (r < 0)
            break; // a missing option list ends the search
        if (r > 0)
            return TRUE;
    }
    return FALSE;
}
