// Sub-table builders shared by the model sources.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model_builder.h"
#include "ttsubst.h"

// u16 at 66: the page command generator's image-buffer formula kind (1..6).
#define MI_MEMORY_FORMULA   66
// Fields of the interface pages.
#define MI_OUTPUT_CLASS     124  // u16 output-option class 0..5 of the paper checks
#define MI_SOURCELIST_KIND  132  // u16 paper source unit list: 1 stacked, 2 one, 3 free
#define MI_OUTPUTLIST_KIND  134  // u16 output unit list: 1 listed
#define MI_STDSOURCE_GROUPS 148  // u16 number of standard paper source groups
#define MI_PAGEKIND_COUNT   172  // u16 rows of the basic page's paper kind list
#define MI_PAGEKIND_OFF     232  // 8-byte rows: flags, code, kind, type
#define MI80_STAPLING       0x01 // byte 80: stapling offered
#define MI84_PAGEKINDS      0x08 // byte 84: the basic page offers paper kinds
#define MI84_PRINTERKINDS   0x40 // byte 84: paper kinds to the data interface and the panel

// Paper list row: paper id, printer paper code, duplex capable.
struct PaperRow
{
    int id;
    unsigned code;
    bool duplex;
};
// A named entry of a source or tray group: its id and the resource string
// that names it.
struct Named
{
    int id;
    unsigned nameId;
};
// A unit (a paper source option or an output unit; 0 for the model's own
// trays): its id, its name string and the sources or trays it brings.
struct UnitGroup
{
    unsigned id;
    unsigned nameId;
    std::vector<Named> entries;
};
// A printer paper kind (the table of paper kinds the printer knows, read by
// the validation, the data interface, the panel settings and the page command
// generator): kind id, name string, the printer's kind text.
struct PrinterKind
{
    int id;
    unsigned nameId;
    const char *text;
};
// A row of the basic page's paper kind list: flags (0x0002 any source), the
// kind code (also its name string), the printer paper kind it selects and
// the paper type it prints with.
struct PageKind
{
    unsigned flags;
    char code;
    int kind;
    int type;
};
// Mailbox row: unit id, first and last mailbox number.
struct MailboxRow
{
    unsigned unit, first, last;
};

void PutResolutions(ModelBuilder *m, const std::vector<int> &shifts);
void PutFontLists(ModelBuilder *m, const std::vector<unsigned> &ids);
void PutSlotTable(ModelBuilder *m, size_t offCount, size_t offTable,
                  const std::vector<unsigned> &ids);
void PutPapers(ModelBuilder *m, const std::vector<PaperRow> &rows);
void PutLimits(ModelBuilder *m, unsigned minW, unsigned minL, unsigned maxW, unsigned maxL);
void PutPaperTypes(ModelBuilder *m, const std::vector<int> &ids);
void PutPaperKinds(ModelBuilder *m, const std::vector<PrinterKind> &kinds,
                   const std::vector<PageKind> &page);
void PutSources(ModelBuilder *m, const std::vector<Named> &sources);
void PutOptionGroups(ModelBuilder *m, const std::vector<UnitGroup> &groups);
void PutDestinations(ModelBuilder *m, size_t offCount, size_t offTable,
                     const std::vector<UnitGroup> &groups);
void PutMailboxes(ModelBuilder *m, const std::vector<MailboxRow> &rows);
void PutPositionLimits(ModelBuilder *m, int minX, int maxX, int minY, int maxY);
void PutMemory(ModelBuilder *m, const std::vector<long> &values);

// The substitution table in its resource form.
std::vector<uint8_t> SubstTable(const std::vector<std::pair<std::string, std::string>> &rows);
// A tray row of the property record.
void PutTray(DEVICEPROPERTY *pdp, int i, unsigned source, unsigned paper, const char *pszForm);

// The paper kinds the office printers know (kind ids 0..9, the data
// interface's numbering) and the basic page's list of them with their codes.
const std::vector<PrinterKind> &OfficePrinterKinds();
const std::vector<PageKind> &OfficePageKinds();
