// Sub-table builders shared by the model sources.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model_builder.h"
#include "ttsubst.h"

// u16 at 66: the page command generator's image-buffer formula kind (1..6).
#define MI_MEMORY_FORMULA 66

// Paper list row: paper id, printer paper code, duplex capable.
struct PaperRow
{
    int id;
    unsigned code;
    bool duplex;
};
// Option group: option id and the sources it brings.
struct OptionGroup
{
    unsigned id;
    std::vector<int> sources;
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
void PutPaperKinds(ModelBuilder *m, const std::vector<int> &ids);
void PutSources(ModelBuilder *m, const std::vector<int> &ids);
void PutOptionGroups(ModelBuilder *m, const std::vector<OptionGroup> &groups);
void PutDestinations(ModelBuilder *m, size_t offCount, size_t offTable,
                     const std::vector<std::vector<int>> &groups);
void PutMailboxes(ModelBuilder *m, const std::vector<MailboxRow> &rows);
void PutPositionLimits(ModelBuilder *m, int minX, int maxX, int minY, int maxY);
void PutMemory(ModelBuilder *m, const std::vector<long> &values);

// The substitution table in its resource form.
std::vector<uint8_t> SubstTable(const std::vector<std::pair<std::string, std::string>> &rows);
// A tray row of the property record.
void PutTray(DEVICEPROPERTY *pdp, int i, unsigned source, unsigned paper, const char *pszForm);
