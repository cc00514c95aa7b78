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

// Bounds of the user paper size (dots) and of the print position shift.
struct PaperLimits
{
    unsigned minW, minL, maxW, maxL;
};
struct PositionLimits
{
    int minX, maxX, minY, maxY;
};

// The model's id, its driver name and its Windows language id.
struct ModelId
{
    unsigned id = 0;
    const char *name = "";
    unsigned language = 1033;
};

// Capability bytes 78..81, 84 and 85 of the model record.
struct ModelCaps
{
    unsigned b78 = 0, b79 = 0, b80 = 0, b81 = 0, b84 = 0, b85 = 0;
};

// What a model record holds. ModelRecord writes the head fields at their
// offsets and appends the sub-tables in the record's fixed order, whatever the
// order of the fields here. The defaults are what every model has unless its
// source says otherwise.
struct ModelDesc
{
    ModelId model{};
    unsigned resX = 600, resY = 600;
    // 48..54: the unprintable margins. Read as horizontal and vertical margin
    // by the graphics DLL and as left, top, right, bottom by the user paper
    // dialog; all four are equal, so both readings agree.
    unsigned marginX = 100, marginY = 100, marginR = 100, marginB = 100;
    unsigned maxCopies = 999;
    int maxBindMargin = 200;
    unsigned graphicsCtrls = 0;
    unsigned memoryFormula = 0;
    int defSource = 257, defTray = 300, defPaper = 9;
    unsigned ttSubstId = 0;
    ModelCaps caps{};
    unsigned overlayForms = 0;
    // 88: the number of option font slots (a byte); the overlay form dialog
    // reads 88 as a u16 capability word: byte 89 stays 0, so it reads the same.
    unsigned optSlots = 0;
    long collateMem = 0;
    std::vector<long> memory{};            // the memory sizes the printer may have
    std::vector<int> resolutions = {0, 1}; // shift per resolution
    std::vector<unsigned> fontLists{};
    std::vector<unsigned> slot1{}, slot2{}; // font lists of the option slots
    std::vector<PaperRow> papers{};
    PaperLimits limits{};
    PositionLimits positions{};
    std::vector<int> paperTypes{};
    std::vector<PrinterKind> printerKinds{};
    std::vector<PageKind> pageKinds{};
    // One standard group of sources. The sources that take no tray-to-form
    // row (263 and 264) come last: a rebuild of the option rows starts after
    // the group's entries less one.
    std::vector<Named> sources{};
    unsigned sourceListKind = 0; // MI_SOURCELIST_KIND
    std::vector<UnitGroup> optionGroups{};
    std::vector<UnitGroup> dest1{}; // output trays
    unsigned outputListKind = 0;    // MI_OUTPUTLIST_KIND
    unsigned outputClass = 0;       // MI_OUTPUT_CLASS
    std::vector<UnitGroup> dest2{}; // output units
    std::vector<MailboxRow> mailboxes{};
};

// The model record (resource type RES_MODELINFO) of the description.
std::vector<uint8_t> ModelRecord(const ModelDesc &d);

// The substitution table in its resource form.
std::vector<uint8_t> SubstTable(const std::vector<std::pair<std::string, std::string>> &rows);
// A tray row of the property record.
void PutTray(DEVICEPROPERTY *pdp, int i, unsigned source, unsigned paper, const char *pszForm);

// The lower cassette option unit (516, with source 259), and the model's own
// standard and face-up output trays (300, 301).
const UnitGroup &LowerCassetteUnit();
const UnitGroup &StandardAndFaceUpTrays();

// The paper kinds the office printers know (kind ids 0..9, the data
// interface's numbering) and the basic page's list of them with their codes.
const std::vector<PrinterKind> &OfficePrinterKinds();
const std::vector<PageKind> &OfficePageKinds();
