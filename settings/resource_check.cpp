// Checks of the resource data that the library's readers trust: every count
// and offset of a model record, and the paper table's row count, measured
// against the resource's own size before a copy is handed out. The readers
// then walk the tables without bounds of their own.
#include "internal.h"
#include "settings.h"

namespace {

// The bytes off..off + cb lie inside a resource of cbAll bytes.
bool Inside(ULONGLONG off, ULONGLONG cb, DWORD cbAll)
{
    return off <= cbAll && cb <= cbAll - off;
}

// Tables of fixed-size rows: count field, offset field, row size.
struct RowTable
{
    WORD offCount, offTable, cbRow;
};
const RowTable kRowTables[] = {
    {MI_RES_COUNT, MI_RES_OFF, sizeof(WORD)},
    {MI_FONTLIST_COUNT, MI_FONTLIST_OFF, sizeof(WORD)},
    {MI_SLOT1_COUNT, MI_SLOT1_OFF, MI_SLOT_ROW},
    {MI_PAPER_COUNT, MI_PAPER_OFF, MI_PAPER_ROW},
    {MI_PTYPE_COUNT, MI_PTYPE_OFF, MI_PTYPE_ROW},
    {MI_MAILBOX_COUNT, MI_MAILBOX_OFF, MI_MAILBOX_ROW},
    {MI_MEMORY_COUNT, MI_MEMORY_OFF, sizeof(LONG)},
    {MI_SLOT2_COUNT, MI_SLOT2_OFF, MI_SLOT_ROW},
    {MI_FORMMEM_COUNT, MI_FORMMEM_OFF, sizeof(WORD)},
    {MI_PKIND_COUNT, MI_PKIND_OFF, MI_PKIND_ROW},
};

// Records at a fixed offset field: the size limits, the print position
// limits and the source header (its count and row offset at +4 and +6).
const WORD kFixedRecords[][2] = {
    {MI_LIMITS_OFF, 4 * sizeof(WORD)},
    {MI_POSLIMITS_OFF, 4 * sizeof(SHORT)},
    {MI_SOURCE_OFF, 4 * sizeof(WORD)},
};

// Groups of a four-word head (word 2 = n) and n further words. With
// bSourceRows, head word 3 is the offset of n source rows, which must fit too.
bool GroupsInside(PCMODELINFO pmi, DWORD cb, WORD offCount, WORD offTable, bool bSourceRows)
{
    ULONGLONG off = MIWord(pmi, offTable);
    for (DWORD g = 0, c = MIWord(pmi, offCount); g < c; g++) {
        if (!Inside(off, 4 * sizeof(WORD), cb))
            return false;
        WORD n = MIWord(pmi, (size_t)off + 4);
        if (!Inside(off + 4 * sizeof(WORD), (ULONGLONG)n * sizeof(WORD), cb))
            return false;
        if (bSourceRows && !Inside(MIWord(pmi, (size_t)off + 6), (ULONGLONG)n * MI_SOURCE_ROW, cb))
            return false;
        off += 4 * sizeof(WORD) + (ULONGLONG)n * sizeof(WORD);
    }
    return true;
}

} // namespace

BOOL ZVCheckModelInfo(PCMODELINFO pmi, DWORD cb)
{
    if (pmi == NULL || cb < MI_HEAD_SIZE)
        return FALSE;
    for (const RowTable &t : kRowTables)
        if (!Inside(MIWord(pmi, t.offTable), (ULONGLONG)MIWord(pmi, t.offCount) * t.cbRow, cb))
            return FALSE;
    // The page command generator takes the first memory value as the model's
    // standard memory, whatever the count says.
    if (!Inside(MIWord(pmi, MI_MEMORY_OFF), sizeof(LONG), cb))
        return FALSE;
    for (const WORD *p : kFixedRecords)
        if (!Inside(MIWord(pmi, p[0]), p[1], cb))
            return FALSE;
    WORD offSources = MIWord(pmi, MI_SOURCE_OFF);
    if (!Inside(MIWord(pmi, (size_t)offSources + 6),
                (ULONGLONG)MIWord(pmi, (size_t)offSources + 4) * MI_SOURCE_ROW, cb))
        return FALSE;
    return GroupsInside(pmi, cb, MI_OPTGROUP_COUNT, MI_OPTGROUP_OFF, true) &&
           GroupsInside(pmi, cb, MI_DEST1_COUNT, MI_DEST1_OFF, false) &&
           GroupsInside(pmi, cb, MI_DEST2_COUNT, MI_DEST2_OFF, false);
}

BOOL ZVCheckPaperTable(const PAPERTABLE *pTable, DWORD cb)
{
    if (pTable == NULL || cb < PAPERTABLE_HEAD)
        return FALSE;
    return Inside(PAPERTABLE_HEAD, (ULONGLONG)pTable->cRows * sizeof(PAPERINFO), cb);
}
