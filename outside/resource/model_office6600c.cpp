// ZV Office 6600C: colour office model that takes packed vector commands,
// sends rectangles with their edges unchanged, holds two option font cards
// and leaves high-speed graphics off by default (complex clips reach the
// printer as rectangles).
#include "model_common.h"
#include "resource_types.h"

namespace {

// Capability bits this model adds to the shared set.
constexpr unsigned kCaps80PackedVectors = 0x20; // packed vector commands allowed
constexpr unsigned kCaps81WholeEdges = 0x40;    // rectangles keep their right and bottom edges

} // namespace

void AddOffice6600C(zvres::ContainerWriter *pw)
{
    const ModelDesc desc{
        .model = {MODEL_OFFICE6600C, "ZV Office 6600C", 1033},
        .graphicsCtrls = 0x0001,
        .memoryFormula = 3,
        .ttSubstId = 1102,
        .caps = {.b78 = MI78_DUPLEX,
                 .b79 = 0,
                 .b80 = kCaps80PackedVectors,
                 .b81 = MI81_MATCHTABLE | MI81_COLOR | kCaps81WholeEdges,
                 .b84 = MI84_VEQ | MI84_GFLAG10,
                 .b85 = MI85_GFLAG02_FREE | MI85_DMCOLLATE},
        .overlayForms = 0,
        .optSlots = 2,
        .collateMem = 65536,
        .memory = {32768, 65536},
        .fontLists = {FONTLIST_STANDARD, FONTLIST_OFFICE},
        .slot1 = {FONTLIST_CARD_A, FONTLIST_CARD_B},
        .papers = {{9, 1, true},
                   {1, 2, true},
                   {5, 3, true},
                   {8, 5, true},
                   {11, 6, false},
                   {13, 8, true},
                   {256, 0, false}},
        .limits = {2126, 3496, 7016, 9921}, // 90 x 148 mm to 297 x 420 mm
        .positions = {-100, 100, -100, 100},
        .paperTypes = {0, 1, 2},
        // The special-media feeder comes last and takes no tray-to-form row, so
        // the three trays before it keep theirs when the option rows are rebuilt.
        .sources = {{257, STR_SRC_TRAY1},
                    {258, STR_SRC_TRAY2},
                    {261, STR_SRC_MPTRAY},
                    {263, STR_SRC_SPECIAL}},
        // One option unit, installed or not: stacked units.
        .sourceListKind = 1,
        .optionGroups = {LowerCassetteUnit()},
        .dest1 = {StandardAndFaceUpTrays()},
    };
    pw->AddRaw(RES_MODELINFO, MODEL_OFFICE6600C, ModelRecord(desc));

    DRIVERDEVMODE dm;
    StartOfficeDevmode(&dm, "ZV Office 6600C");
    // High-speed graphics off: fills are drawn by the engine and complex
    // clips are broken into rectangles.
    dm.ex.wGraphicsFlags = 0;

    DEVICEPROPERTY dp{};
    dp.dwCodePage = 1252;
    dp.wSlotCount = 2;
    dp.wFontCount = 2; // both option font cards installed
    dp.awFontIds[0] = FONTLIST_CARD_A;
    dp.awFontIds[1] = FONTLIST_CARD_B;
    dp.lMemory = 65536;
    dp.wOptCount = 1;
    dp.awOptIds[0] = 516;
    dp.wOptSrcCount = 1;
    dp.awOptSrc[0] = 259;
    dp.wTrayRows = 5; // four model sources and the option tray; 263 takes no row
    dp.wValidRows = 4;
    PutTray(&dp, 0, 257, 9, "A4");
    PutTray(&dp, 1, 258, 1, "Letter");
    PutTray(&dp, 2, 261, 9, "A4");
    PutTray(&dp, 3, 259, 8, "A3");
    dp.dwUnitFlags = DPU_DUPLEX;
    dp.wMultibin = 1;
    pw->AddRaw(RES_DEFAULTS, MODEL_OFFICE6600C, DefaultsBytes(dm, dp));
}
