// ZV Desk 1200: monochrome desk model, 600 dpi, one tray and the bypass feed,
// one option tray, one option font slot, no duplex unit.
#include "model_common.h"
#include "resource_types.h"

void AddDesk1200(zvres::ContainerWriter *pw)
{
    const ModelDesc desc{
        .model = {MODEL_DESK1200, "ZV Desk 1200", 1033},
        .memoryFormula = 1,
        .ttSubstId = 1101,
        .caps = {.b78 = 0,               // no duplex unit
                 .b79 = MI79_IMAGEMODE2, // pages always recorded with device fonts
                 // 80: bit 0x04 is read as "panel settings" by the interface pages, while
                 // the library takes panel settings from 84 bit 0x01; both are clear here.
                 .b80 = 0,
                 .b81 = 0, // monochrome, no headers, no reserve jobs
                 // 84: bit 0x01 is "panel settings" to the library and "ignore the paper
                 // size" to the extended settings dialog; bit 0x08 is "paper types" to the
                 // library and "paper kinds" to the basic page. All clear: this model has
                 // neither, so every reader agrees.
                 .b84 = 0,
                 .b85 = 0}, // graphics flag 0x02 forced on
        .overlayForms = 0,
        .optSlots = 1,
        .memory = {16384, 32768},
        .fontLists = {FONTLIST_STANDARD},
        .slot1 = {FONTLIST_CARD_A},
        .papers = {{9, 1, false},
                   {1, 2, false},
                   {5, 3, false},
                   {7, 4, false},
                   {11, 6, false},
                   {13, 8, false},
                   {20, 20, false},
                   {27, 27, false},
                   {28, 28, false},
                   {37, 37, false},
                   {523, 523, false},
                   {527, 527, false},
                   {528, 528, false},
                   {256, 0, false}},
        .limits = {2126, 3496, 5102, 8409}, // 90 x 148 mm to 216 x 356 mm
        .positions = {-50, 50, -50, 50},
        .paperTypes = {0, 1, 2},
        .sources = {{257, STR_SRC_TRAY1}, {263, STR_SRC_SPECIAL}},
        // One option unit, the lower cassette: the list takes one unit.
        .sourceListKind = 2,
        .optionGroups = {LowerCassetteUnit()},
        .dest1 = {StandardAndFaceUpTrays()},
    };
    pw->AddRaw(RES_MODELINFO, MODEL_DESK1200, ModelRecord(desc));

    DRIVERDEVMODE dm;
    StartDevmode(&dm, "ZV Desk 1200");

    DEVICEPROPERTY dp{};
    dp.dwCodePage = 1252;
    dp.wSlotCount = 1;
    dp.lMemory = 16384;
    dp.wTrayRows = 3; // two model sources and the option tray
    dp.wValidRows = 1;
    PutTray(&dp, 0, 257, 9, "A4");
    PutTray(&dp, 1, 263, 0, "No Paper"); // 263 only with the option tray; never kept
    dp.wMultibin = 1;
    pw->AddRaw(RES_DEFAULTS, MODEL_DESK1200, DefaultsBytes(dm, dp));

    pw->AddRaw(
        RES_TTSUBST, 1101,
        SubstTable({{"Arial", "Sans"}, {"Times New Roman", "Roman"}, {"Courier New", "Mono"}}));
    pw->AddRaw(RES_TTSUBST, RESID_TTSUBST_UI,
               SubstTable({{"Arial", "Sans"}, {"Times New Roman", "Roman"}}));
}
