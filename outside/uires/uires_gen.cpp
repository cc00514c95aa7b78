// Writes a UI resource module: the strings in both languages, the tool-tip
// text table, the help tables, the bitmaps and the dialog templates. "standard" writes the module of key
// UIResourceModule, "highend" the one of UIResourceModuleHighend.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <set>
#include <stdexcept>
#include <string>

#include "resource_types.h"
#include "uires.h"
#include "dialog_builder.h"
#include "dib_builder.h"
#include "le.h"
#include "uires_data.h"

namespace {

using uires::AddString;

void PutPair(std::vector<uint8_t> *pb, uint32_t a, uint32_t b)
{
    LeAppend32(*pb, a);
    LeAppend32(*pb, b);
}

// The tool-tip text table and its strings: string ids are handed out in
// order from the first tip string, passing over the ones that code chooses.
void AddTooltips(zvres::ContainerWriter *pw)
{
    const std::set<unsigned> reserved = {7081, 7082, 7261, 7262};
    std::set<unsigned> seen;
    std::vector<uint8_t> table;
    unsigned uString = UISTR_TOOLTIP_FIRST;
    for (const TooltipGroup &g : TooltipGroups()) {
        int n = 0;
        for (unsigned control : g.controls) {
            if (!seen.insert(control).second)
                continue;
            while (reserved.count(uString))
                uString++;
            if (uString > UISTR_TOOLTIP_LAST || control < 10003 || control > 17412)
                throw std::invalid_argument("tool-tip table out of its range");
            n++;
            AddString(pw, uString, g.english + ", item " + std::to_string(n),
                      g.japanese + " 項目" + std::to_string(n));
            PutPair(&table, control, uString);
            uString++;
        }
    }
    PutPair(&table, 0, 0);
    pw->AddRaw(RES_UI_TOOLTIPS, RESID_UI_TOOLTIPS, table);
}

void AddHelpTables(zvres::ContainerWriter *pw)
{
    for (const HelpTable &t : HelpTables()) {
        std::vector<uint8_t> data;
        PutPair(&data, t.dialogId, t.dialogId);
        for (unsigned control : t.controls)
            PutPair(&data, control, control);
        PutPair(&data, 0, 0);
        pw->AddRaw(RES_UI_HELPIDS, (uint16_t)t.tableId, data);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || (std::string(argv[1]) != "standard" && std::string(argv[1]) != "highend")) {
        std::fprintf(stderr, "usage: zvuires_gen standard|highend <output file>\n");
        return 2;
    }
    try {
        zvres::ContainerWriter w;
        for (const UiString &s : UiStrings(std::string(argv[1]) == "highend"))
            AddString(&w, s.id, s.english, s.japanese);
        AddTooltips(&w);
        AddHelpTables(&w);
        AddBitmaps(&w);
        AddPageDialogs(&w);
        AddWatermarkDialogs(&w);
        AddSettingsDialogs(&w);
        AddLayoutPageDialogs(&w);
        AddDeviceDialogs(&w);
        AddDocPageDialogs(&w);
        AddDevPageDialogs(&w);
        w.WriteFile(argv[2]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zvuires_gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
