// What the generator collects: one call per model, one for the papers, one
// for the strings.
#pragma once

#include "res_writer.h"

// Font list ids shared by the models.
#define FONTLIST_STANDARD 2001
#define FONTLIST_OFFICE   2002
#define FONTLIST_JAPANESE 2003
#define FONTLIST_CARD_A   2101 // option font cards
#define FONTLIST_CARD_B   2102

void AddPaperTable(zvres::ContainerWriter *pw);
void AddStrings(zvres::ContainerWriter *pw);
void AddFontLists(zvres::ContainerWriter *pw);
void AddDesk1200(zvres::ContainerWriter *pw);
void AddOffice5500C(zvres::ContainerWriter *pw);
void AddDesk1200J(zvres::ContainerWriter *pw);
void AddOffice6600C(zvres::ContainerWriter *pw);

// Model ids: the range resource names the first and the last.
#define MODEL_DESK1200    1
#define MODEL_OFFICE5500C 2
#define MODEL_DESK1200J   3
#define MODEL_OFFICE6600C 4

// Name strings of the paper sources. The ids are those the reading of the
// installed options looks for, slot by slot, in the printer's status: an
// option source in slot 3 or 6 carries an id that both the paper placement
// and the option source lookup try, so its paper is placed too.
#define STR_SRC_TRAY1      120 // 257, status slot 2
#define STR_SRC_TRAY2      122 // 258, slot 3
#define STR_SRC_MPTRAY     126 // 261, slot 1
#define STR_SRC_SPECIAL    128 // 263, the special-media feeder (not reported)
#define STR_SRC_LOWER      132 // 259, option, slot 3
#define STR_SRC_TRAY4      104 // 260, option, slot 4
#define STR_SRC_TRAY5      112 // 262, option, slot 5
#define STR_SRC_LCF        125 // 264, option, slot 6
// Paper source units.
#define STR_UNIT_LOWER     140 // 516
#define STR_UNIT_TWOBIN    141 // 517
#define STR_UNIT_LCF       142 // 518
// Output trays and output units.
#define STR_TRAY_STANDARD  150 // 300
#define STR_TRAY_FACEUP    151 // 301
#define STR_TRAY_MAILBOX   152 // 302
#define STR_TRAY_SORTER    153 // 303
#define STR_TRAY_COLLATOR  154 // 304
#define STR_TRAY_STACKER   155 // 305
#define STR_TRAY_STAPLE    156 // 306
#define STR_UNIT_MAILBOX10 160 // 372
#define STR_UNIT_MAILBOX5  161 // 373
#define STR_UNIT_FINISHER  162 // 374
// Printer paper kinds: 3100 + kind id. Paper types: 3000 + type id.
#define STR_PKIND_BASE     3100
