// Sub-table builders shared by the model sources.
#include "model_common.h"

#include <cstring>

void PutResolutions(ModelBuilder *m, const std::vector<int> &shifts)
{
    Bytes b;
    for (int s : shifts)
        b.s16(s);
    m->Rows(MI_RES_COUNT, MI_RES_OFF, shifts.size(), b.b);
}

void PutFontLists(ModelBuilder *m, const std::vector<unsigned> &ids)
{
    Bytes b;
    for (unsigned id : ids)
        b.u16(id);
    m->Rows(MI_FONTLIST_COUNT, MI_FONTLIST_OFF, ids.size(), b.b);
}

void PutSlotTable(ModelBuilder *m, size_t offCount, size_t offTable,
                  const std::vector<unsigned> &ids)
{
    Bytes b;
    for (unsigned id : ids)
        b.u16(id).zeros(MI_SLOT_ROW - 2);
    m->Rows(offCount, offTable, ids.size(), b.b);
}

void PutPapers(ModelBuilder *m, const std::vector<PaperRow> &rows)
{
    Bytes b;
    for (const PaperRow &r : rows)
        b.s16(r.id).u16(r.code).s32(r.duplex ? 1 : 0);
    m->Rows(MI_PAPER_COUNT, MI_PAPER_OFF, rows.size(), b.b);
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
    m->Rows(MI_PTYPE_COUNT, MI_PTYPE_OFF, ids.size(), b.b);
}

void PutPaperKinds(ModelBuilder *m, const std::vector<int> &ids)
{
    // 10-byte rows read as {kind id, name id} by the panel settings too.
    Bytes b;
    for (int id : ids)
        b.s16(id).u16(3100 + (unsigned)id).zeros(6);
    m->Rows(MI_PKIND_COUNT, MI_PKIND_OFF, ids.size(), b.b);
    // The basic page reads its kind list as 8-byte rows at 232 with the count
    // at 172: the same ids, so both readers offer the same kinds.
    Bytes k;
    for (int id : ids)
        k.s16(id).u16(3100 + (unsigned)id).zeros(4);
    m->Rows(172, 232, ids.size(), k.b);
}

// Source rows of 16 bytes: the source id and its name string id.
static std::vector<uint8_t> SourceRows(const std::vector<int> &ids)
{
    Bytes rows;
    for (int id : ids)
        rows.s16(id).u16(4000 + (unsigned)id).zeros(12);
    return rows.b;
}

void PutSources(ModelBuilder *m, const std::vector<int> &ids)
{
    uint16_t offRows = m->Table(0, SourceRows(ids));
    m->Table(MI_SOURCE_OFF, Bytes().u16(0).u16(0).u16((unsigned)ids.size()).u16(offRows).b);
}

void PutOptionGroups(ModelBuilder *m, const std::vector<OptionGroup> &groups)
{
    std::vector<uint16_t> offRows;
    for (const OptionGroup &g : groups) {
        offRows.push_back(m->Table(0, SourceRows(g.sources)));
    }
    Bytes b;
    for (size_t i = 0; i < groups.size(); i++) {
        b.u16(groups[i].id).u16(0).u16((unsigned)groups[i].sources.size()).u16(offRows[i]);
        for (int s : groups[i].sources)
            b.s16(s);
    }
    m->Rows(MI_OPTGROUP_COUNT, MI_OPTGROUP_OFF, groups.size(), b.b);
}

void PutDestinations(ModelBuilder *m, size_t offCount, size_t offTable,
                     const std::vector<std::vector<int>> &groups)
{
    // Group head: four words, the third the tray count; then the tray ids.
    Bytes b;
    for (const auto &g : groups) {
        b.u16(0).u16(0).u16((unsigned)g.size()).u16(0);
        for (int t : g)
            b.s16(t);
    }
    m->Rows(offCount, offTable, groups.size(), b.b);
}

void PutMailboxes(ModelBuilder *m, const std::vector<MailboxRow> &rows)
{
    Bytes b;
    for (const MailboxRow &r : rows)
        b.u16(r.unit).u16(r.first).u16(r.last).u16(0);
    m->Rows(MI_MAILBOX_COUNT, MI_MAILBOX_OFF, rows.size(), b.b);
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
    m->Rows(MI_MEMORY_COUNT, MI_MEMORY_OFF, values.size(), b.b);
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
