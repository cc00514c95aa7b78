// Sub-table builders shared by the model sources.
#include "model_common.h"

#include <cstring>

void PutResolutions(ModelBuilder *m, const std::vector<int> &shifts)
{
    Bytes b;
    for (int s : shifts)
        b.s16(s);
    m->U16(MI_RES_COUNT, (unsigned)shifts.size());
    m->Table(MI_RES_OFF, b.b);
}

void PutFontLists(ModelBuilder *m, const std::vector<unsigned> &ids)
{
    Bytes b;
    for (unsigned id : ids)
        b.u16(id);
    m->U16(MI_FONTLIST_COUNT, (unsigned)ids.size());
    m->Table(MI_FONTLIST_OFF, b.b);
}

void PutSlotTable(ModelBuilder *m, size_t offCount, size_t offTable,
                  const std::vector<unsigned> &ids)
{
    Bytes b;
    for (unsigned id : ids)
        b.u16(id).zeros(MI_SLOT_ROW - 2);
    m->U16(offCount, (unsigned)ids.size());
    m->Table(offTable, b.b);
}

void PutPapers(ModelBuilder *m, const std::vector<PaperRow> &rows)
{
    Bytes b;
    for (const PaperRow &r : rows)
        b.s16(r.id).u16(r.code).s32(r.duplex ? 1 : 0);
    m->U16(MI_PAPER_COUNT, (unsigned)rows.size());
    m->Table(MI_PAPER_OFF, b.b);
}

void PutLimits(ModelBuilder *m, unsigned minW, unsigned minL, unsigned maxW, unsigned maxL)
{
    m->Table(MI_LIMITS_OFF, Bytes().u16(minW).u16(minL).u16(maxW).u16(maxL).b);
}

void PutPaperTypes(ModelBuilder *m, const std::vector<int> &ids)
{
    Bytes b;
    for (int id : ids)
        b.s16(id).u16(3000 + (unsigned)id); // type id, name string id
    m->U16(MI_PTYPE_COUNT, (unsigned)ids.size());
    m->Table(MI_PTYPE_OFF, b.b);
}

void PutPaperKinds(ModelBuilder *m, const std::vector<PrinterKind> &kinds,
                   const std::vector<PageKind> &page)
{
    // The printer's kinds: 10-byte rows {kind id, name string, 6-byte text}.
    Bytes b;
    for (const PrinterKind &k : kinds) {
        b.s16(k.id).u16(k.nameId);
        char sz[6] = {0};
        std::strncpy(sz, k.text, 5);
        for (char c : sz)
            b.b.push_back((uint8_t)c);
    }
    m->U16(MI_PKIND_COUNT, (unsigned)kinds.size());
    m->Table(MI_PKIND_OFF, b.b);
    // The basic page's list: 8-byte rows {flags, code, kind, type}. Each row
    // names a kind of the printer's table and a type of the paper type list,
    // so that what the page writes passes the validation.
    Bytes k;
    for (const PageKind &r : page)
        k.u16(r.flags).u16((unsigned)(unsigned char)r.code).s16(r.kind).s16(r.type);
    m->U16(MI_PAGEKIND_COUNT, (unsigned)page.size());
    m->Table(MI_PAGEKIND_OFF, k.b);
}

// 16-byte rows {id, name string, 12 bytes}.
static uint16_t NamedRows(ModelBuilder *m, const std::vector<Named> &entries)
{
    Bytes rows;
    for (const Named &e : entries)
        rows.s16(e.id).u16(e.nameId).zeros(12);
    return m->Table(0, rows.b);
}

// Groups of a head {unit id, name string, n, offset of the n rows} and the n ids.
static void PutGroups(ModelBuilder *m, size_t offCount, size_t offTable,
                      const std::vector<UnitGroup> &groups)
{
    std::vector<uint16_t> offRows;
    for (const UnitGroup &g : groups)
        offRows.push_back(NamedRows(m, g.entries));
    Bytes b;
    for (size_t i = 0; i < groups.size(); i++) {
        const UnitGroup &g = groups[i];
        b.u16(g.id).u16(g.nameId).u16((unsigned)g.entries.size()).u16(offRows[i]);
        for (const Named &e : g.entries)
            b.s16(e.id);
    }
    m->U16(offCount, (unsigned)groups.size());
    m->Table(offTable, b.b);
}

void PutSources(ModelBuilder *m, const std::vector<Named> &sources)
{
    // One standard group. The sources that take no tray-to-form row (263 and
    // 264) come last: a rebuild of the option rows starts after the group's
    // entries less one.
    PutGroups(m, MI_STDSOURCE_GROUPS, MI_SOURCE_OFF, {{0, 0, sources}});
}

void PutOptionGroups(ModelBuilder *m, const std::vector<UnitGroup> &groups)
{
    PutGroups(m, MI_OPTGROUP_COUNT, MI_OPTGROUP_OFF, groups);
}

void PutDestinations(ModelBuilder *m, size_t offCount, size_t offTable,
                     const std::vector<UnitGroup> &groups)
{
    PutGroups(m, offCount, offTable, groups);
}

void PutMailboxes(ModelBuilder *m, const std::vector<MailboxRow> &rows)
{
    Bytes b;
    for (const MailboxRow &r : rows)
        b.u16(r.unit).u16(r.first).u16(r.last).u16(0);
    m->U16(MI_MAILBOX_COUNT, (unsigned)rows.size());
    m->Table(MI_MAILBOX_OFF, b.b);
}

void PutPositionLimits(ModelBuilder *m, int minX, int maxX, int minY, int maxY)
{
    m->Table(MI_POSLIMITS_OFF, Bytes().s16(minX).s16(maxX).s16(minY).s16(maxY).b);
}

void PutMemory(ModelBuilder *m, const std::vector<long> &values)
{
    Bytes b;
    for (long v : values)
        b.s32(v);
    m->U16(MI_MEMORY_COUNT, (unsigned)values.size());
    m->Table(MI_MEMORY_OFF, b.b);
}

std::vector<uint8_t> SubstTable(const std::vector<std::pair<std::string, std::string>> &rows)
{
    std::vector<uint8_t> b(2 + rows.size() * sizeof(TTSUBSTROWRES), 0);
    b[0] = (uint8_t)rows.size();
    b[1] = (uint8_t)(rows.size() >> 8);
    for (size_t i = 0; i < rows.size(); i++) {
        uint8_t *p = b.data() + 2 + i * sizeof(TTSUBSTROWRES);
        std::strncpy((char *)p, rows[i].first.c_str(), 31);
        std::strncpy((char *)p + 32, rows[i].second.c_str(), 31);
    }
    return b;
}

void PutTray(DEVICEPROPERTY *pdp, int i, unsigned source, unsigned paper, const char *pszForm)
{
    TRAYFORM t{};
    t.wSource = (WORD)source;
    t.wPaper = (WORD)paper;
    PutWide(t.szForm, 32, pszForm);
    std::memcpy(&pdp->aTray[i], &t, sizeof t);
}

const std::vector<PrinterKind> &OfficePrinterKinds()
{
    // Kind ids as the panel settings name them too: 2 letterhead, 4 recycled,
    // 5 colour, 6 transparency, 7 labels, 8 preprinted (6 and 7 only from the
    // multi-purpose tray); the texts are the printer's.
    static const std::vector<PrinterKind> kinds = {
        {0, STR_PKIND_BASE + 0, "PLN"}, {1, STR_PKIND_BASE + 1, "THK"},
        {2, STR_PKIND_BASE + 2, "LHD"}, {3, STR_PKIND_BASE + 3, "ENV"},
        {4, STR_PKIND_BASE + 4, "RCY"}, {5, STR_PKIND_BASE + 5, "COL"},
        {6, STR_PKIND_BASE + 6, "OHP"}, {7, STR_PKIND_BASE + 7, "LBL"},
        {8, STR_PKIND_BASE + 8, "PPR"}, {9, STR_PKIND_BASE + 9, "XTK"},
    };
    return kinds;
}

const std::vector<PageKind> &OfficePageKinds()
{
    // Paper types: 0 plain, 1 thick, 2 labels, 3 envelopes, 4 transparencies.
    // "P" may come from any source; "Q" and "R" need the special-media feeder
    // (263); "3" and ":" the multi-purpose tray (261); "9" always 261; "V" and
    // "W" would need 261 but carry the any-source flag.
    static const std::vector<PageKind> rows = {
        {0x0002, 'P', 0, 0}, // plain
        {0x0000, 'Q', 1, 1}, // thick
        {0x0000, 'R', 9, 1}, // extra thick
        {0x0000, '3', 6, 4}, // transparency
        {0x0000, ':', 7, 2}, // labels
        {0x0000, '9', 3, 3}, // envelope
        {0x0002, 'V', 4, 0}, // recycled
        {0x0002, 'W', 2, 0}, // letterhead
    };
    return rows;
}
