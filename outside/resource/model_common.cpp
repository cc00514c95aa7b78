// Sub-table builders shared by the model sources.
#include "model_common.h"

#include <cstring>

namespace {

// A counted table: each row written by row(bytes, row), the count at the head
// field offCount, the rows appended as the sub-table whose offset goes to offTable.
template <class T, class F>
void PutRows(ModelBuilder *m, size_t offCount, size_t offTable, const std::vector<T> &rows, F row)
{
    Bytes b;
    for (const T &r : rows)
        row(b, r);
    m->Rows(offCount, offTable, rows.size(), b.b);
}

// The printer's kinds: 10-byte rows {kind id, name string, 6-byte text}.
void PrinterKindRow(Bytes &b, const PrinterKind &k)
{
    b.s16(k.id).u16(k.nameId);
    char sz[6] = {0};
    std::strncpy(sz, k.text, 5);
    for (char c : sz)
        b.b.push_back((uint8_t)c);
}

// 16-byte rows {id, name string, 12 bytes}.
uint16_t NamedRows(ModelBuilder *m, const std::vector<Named> &entries)
{
    Bytes rows;
    for (const Named &e : entries)
        rows.s16(e.id).u16(e.nameId).zeros(12);
    return m->Table(0, rows.b);
}

// Groups of a head {unit id, name string, n, offset of the n rows} and the n ids.
void PutGroups(ModelBuilder *m, size_t offCount, size_t offTable,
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
    m->Rows(offCount, offTable, groups.size(), b.b);
}

} // namespace

// The runs of fields written at once lie back to back in the record.
static_assert(MI_MARGIN_B == MI_BASERES_X + 10 && MI_DEFPAPER == MI_MAXBINDMARGIN + 10);
static_assert(MI_MEMORY_FORMULA == MI_GRAPHICS_CTRLS + 2 && MI_DEFSOURCE == MI_MEMORY_FORMULA + 2);
static_assert(MI_CAPS81 == MI_CAPS78 + 3 && MI_CAPS85 == MI_CAPS84 + 1);
static_assert(MI_OUTPUTLIST_KIND == MI_SOURCELIST_KIND + 2);

std::vector<uint8_t> ModelRecord(const ModelDesc &d)
{
    ModelBuilder m;
    m.U16(MI_MODELID, d.model.id);
    m.Name(d.model.name);
    m.U16(MI_LANGUAGE, d.model.language);
    // 44..54: the base resolution and the four margins.
    m.Words(MI_BASERES_X, {d.resX, d.resY, d.marginX, d.marginY, d.marginR, d.marginB});
    m.U16(MI_MAXCOPIES, d.maxCopies);
    // 62..72: binding margin, graphics controls, memory formula, the defaults.
    m.Words(MI_MAXBINDMARGIN, {d.maxBindMargin, d.graphicsCtrls, d.memoryFormula, d.defSource,
                               d.defTray, d.defPaper});
    m.U16(MI_TTSUBSTID, d.ttSubstId);
    m.Octets(MI_CAPS78, {d.caps.b78, d.caps.b79, d.caps.b80, d.caps.b81});
    m.Octets(MI_CAPS84, {d.caps.b84, d.caps.b85});
    m.U16(MI_OVERLAYFORMS, d.overlayForms);
    m.U8(MI_OPTSLOTS, d.optSlots);
    m.U16(MI_OUTPUT_CLASS, d.outputClass);
    m.S32(MI_COLLATEMEM, d.collateMem);
    m.Words(MI_SOURCELIST_KIND, {d.sourceListKind, d.outputListKind});

    // The sub-tables, each appended behind the last.
    PutRows(&m, MI_RES_COUNT, MI_RES_OFF, d.resolutions, [](Bytes &b, int s) { b.s16(s); });
    PutRows(&m, MI_FONTLIST_COUNT, MI_FONTLIST_OFF, d.fontLists,
            [](Bytes &b, unsigned id) { b.u16(id); });
    auto slotRow = [](Bytes &b, unsigned id) { b.u16(id).zeros(MI_SLOT_ROW - 2); };
    PutRows(&m, MI_SLOT1_COUNT, MI_SLOT1_OFF, d.slot1, slotRow);
    PutRows(&m, MI_SLOT2_COUNT, MI_SLOT2_OFF, d.slot2, slotRow);
    PutRows(&m, MI_PAPER_COUNT, MI_PAPER_OFF, d.papers,
            [](Bytes &b, const PaperRow &r) { b.s16(r.id).u16(r.code).s32(r.duplex ? 1 : 0); });
    const PaperLimits &l = d.limits;
    m.Table(MI_LIMITS_OFF, Bytes().u16(l.minW).u16(l.minL).u16(l.maxW).u16(l.maxL).b);
    // Paper types: type id, name string id.
    PutRows(&m, MI_PTYPE_COUNT, MI_PTYPE_OFF, d.paperTypes,
            [](Bytes &b, int id) { b.s16(id).u16(3000 + (unsigned)id); });
    PutRows(&m, MI_PKIND_COUNT, MI_PKIND_OFF, d.printerKinds, PrinterKindRow);
    // The basic page's list: 8-byte rows {flags, code, kind, type}. Each row
    // names a kind of the printer's table and a type of the paper type list,
    // so that what the page writes passes the validation.
    PutRows(&m, MI_PAGEKIND_COUNT, MI_PAGEKIND_OFF, d.pageKinds, [](Bytes &b, const PageKind &r) {
        b.u16(r.flags).u16((unsigned)(unsigned char)r.code).s16(r.kind).s16(r.type);
    });
    PutGroups(&m, MI_STDSOURCE_GROUPS, MI_SOURCE_OFF, {{0, 0, d.sources}});
    PutGroups(&m, MI_OPTGROUP_COUNT, MI_OPTGROUP_OFF, d.optionGroups);
    PutGroups(&m, MI_DEST1_COUNT, MI_DEST1_OFF, d.dest1);
    PutGroups(&m, MI_DEST2_COUNT, MI_DEST2_OFF, d.dest2);
    // Mailbox rows: unit, first and last mailbox, a zero word.
    PutRows(&m, MI_MAILBOX_COUNT, MI_MAILBOX_OFF, d.mailboxes,
            [](Bytes &b, const MailboxRow &r) { b.u16(r.unit).u16(r.first).u16(r.last).u16(0); });
    const PositionLimits &p = d.positions;
    m.Table(MI_POSLIMITS_OFF, Bytes().s16(p.minX).s16(p.maxX).s16(p.minY).s16(p.maxY).b);
    PutRows(&m, MI_MEMORY_COUNT, MI_MEMORY_OFF, d.memory, [](Bytes &b, long v) { b.s32(v); });
    return m.Bytes();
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

const UnitGroup &LowerCassetteUnit()
{
    static const UnitGroup unit = {516, STR_UNIT_LOWER, {{259, STR_SRC_LOWER}}};
    return unit;
}

const UnitGroup &StandardAndFaceUpTrays()
{
    static const UnitGroup trays = {0, 0, {{300, STR_TRAY_STANDARD}, {301, STR_TRAY_FACEUP}}};
    return trays;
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
