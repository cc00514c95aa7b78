// ZV Desk 1200J: the monochrome desk model for Japan (language 1041), with
// Japanese papers and fonts, no options.
#include "model_common.h"
#include "resource_types.h"

void AddDesk1200J(zvres::ContainerWriter *pw)
{
    const ModelDesc desc{
        .model = {MODEL_DESK1200J, "ZV Desk 1200J", 1041},
        .maxCopies = 99,
        .memoryFormula = 4, // unbounded: the page bitmap comes off the memory
        .ttSubstId = 1103,
        .caps = {.b79 = MI79_IMAGEMODE2,
                 // 80, 84: clear, so the panel-settings, ignore-size and paper-kind readings agree.
                 .b80 = 0,
                 .b84 = 0,
                 .b85 = 0},
        .optSlots = 0,
        .memory = {16384},
        .fontLists = {FONTLIST_JAPANESE, FONTLIST_STANDARD},
        .papers = {{9, 1, false},
                   {11, 6, false},
                   {12, 7, false},
                   {13, 8, false},
                   {1, 2, false},
                   {43, 43, false},
                   {256, 0, false}},
        .limits = {2126, 3307, 6070, 8598}, // 90 x 140 mm to 257 x 364 mm
        .positions = {-50, 50, -50, 50},
        .paperTypes = {0, 1, 2},
        // No option units, so the tray-to-form rows are never rebuilt: both
        // sources keep a row.
        .sources = {{257, STR_SRC_TRAY1}, {261, STR_SRC_MPTRAY}},
        .dest1 = {{0, 0, {{300, STR_TRAY_STANDARD}}}},
    };
    pw->AddRaw(RES_MODELINFO, MODEL_DESK1200J, ModelRecord(desc));

    DRIVERDEVMODE dm;
    StartDevmode(&dm, "ZV Desk 1200J");

    DEVICEPROPERTY dp{};
    dp.dwCodePage = 932;
    dp.bCharSet = 128;
    dp.lMemory = 16384;
    dp.wTrayRows = 2;
    dp.wValidRows = 2;
    PutTray(&dp, 0, 257, 9, "A4");
    PutTray(&dp, 1, 261, 9, "A4");
    dp.wMultibin = 1;
    pw->AddRaw(RES_DEFAULTS, MODEL_DESK1200J, DefaultsBytes(dm, dp));

    pw->AddRaw(RES_TTSUBST, 1103, SubstTable({{"MS Mincho", "Mincho"}, {"MS Gothic", "Gothic"}}));
}
