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
