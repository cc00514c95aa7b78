// ZV Office 5500C: colour office model with a duplex unit, option paper
// sources, mailbox and staple output units, a hard disk, headers and reserve jobs.
#include "model_common.h"
#include "resource_types.h"

void AddOffice5500C(zvres::ContainerWriter *pw)
{
    // Output units: two mailbox units (the multibin mode picks one of their
    // four trays) and the staple finisher; one of them at a time.
    const std::vector<Named> mailboxTrays = {{302, STR_TRAY_MAILBOX},
                                             {303, STR_TRAY_SORTER},
                                             {304, STR_TRAY_COLLATOR},
                                             {305, STR_TRAY_STACKER}};
    const ModelDesc desc{
        .model = {MODEL_OFFICE5500C, "ZV Office 5500C", 1033},
        .graphicsCtrls = 0x0001,
        .memoryFormula = 6,
        .ttSubstId = 1102,
        .caps =
            {.b78 = MI78_DUPLEX,
             .b79 = 0,
             // 80: bit 0x04 (panel settings to the interface pages) stays clear, as 84 bit 0x01.
             .b80 = MI80_STAPLING,
             .b81 = MI81_MATCHTABLE | MI81_HEADER | MI81_COLOR | MI81_RESERVE,
             // 84: 0x02 Veq switch, 0x04 graphics flag 0x10 allowed, 0x08 paper types to
             // the library and paper kinds to the basic page: the model has both tables.
             // Bit 0x01 (panel settings, or "ignore the paper size" to the extended
             // settings dialog) stays clear for both readers.
             // 0x40: paper kinds to the data interface (and the panel's paper types).
             .b84 = MI84_VEQ | MI84_GFLAG10 | MI84_PAPERTYPES | MI84_PRINTERKINDS,
             .b85 = MI85_GFLAG02_FREE | MI85_DMCOLLATE | MI85_SOURCE_TRAYTABLE},
        .overlayForms = 1,
        .optSlots = 2,
        .collateMem = 65536,
        .memory = {32768, 65536, 131072},
        .fontLists = {FONTLIST_STANDARD, FONTLIST_OFFICE},
        .slot1 = {FONTLIST_CARD_A, FONTLIST_CARD_B},
        .slot2 = {2201},
        .papers = {{9, 1, true},
                   {1, 2, true},
                   {5, 3, true},
                   {7, 4, false},
                   {8, 5, true},
                   {11, 6, false},
                   {12, 7, true},
                   {13, 8, true},
                   {20, 20, false},
                   {27, 27, false},
                   {28, 28, false},
                   {37, 37, false},
                   {523, 523, false},
                   {527, 527, false},
                   {528, 528, false},
                   {256, 0, false}},
        .limits = {2126, 3496, 7016, 10205}, // 90 x 148 mm to 297 x 432 mm
        .positions = {-100, 100, -100, 100},
        .paperTypes = {0, 1, 2, 3, 4},
        .printerKinds = OfficePrinterKinds(),
        .pageKinds = OfficePageKinds(),
        .sources = {{257, STR_SRC_TRAY1},
                    {258, STR_SRC_TRAY2},
                    {261, STR_SRC_MPTRAY},
                    {263, STR_SRC_SPECIAL}},
        // Free units: the lower cassette with either the two-tray feeder or the
        // large capacity feeder (517 and 518 exclude each other).
        .sourceListKind = 3,
        .optionGroups = {LowerCassetteUnit(),
                         {517, STR_UNIT_TWOBIN, {{260, STR_SRC_TRAY4}, {262, STR_SRC_TRAY5}}},
                         {518, STR_UNIT_LCF, {{264, STR_SRC_LCF}}}},
        .dest1 = {StandardAndFaceUpTrays()},
        .outputListKind = 1,
        .outputClass = 2, // mailboxes and stapler
        .dest2 = {{373, STR_UNIT_MAILBOX5, mailboxTrays},
                  {372, STR_UNIT_MAILBOX10, mailboxTrays},
                  {374, STR_UNIT_FINISHER, {{306, STR_TRAY_STAPLE}}}},
        .mailboxes = {{373, 1, 5}, {372, 1, 10}},
    };
    pw->AddRaw(RES_MODELINFO, MODEL_OFFICE5500C, ModelRecord(desc));

    DRIVERDEVMODE dm;
    StartOfficeDevmode(&dm, "ZV Office 5500C");
    // High-speed graphics on: fills and complex clips reach the printer as
    // paths, as on the monochrome models, which have it always on.
    dm.ex.wGraphicsFlags = 0x02;
    dm.ex.sPaperKind = 0; // plain paper: the basic page's "P"

    DEVICEPROPERTY dp{};
    dp.dwCodePage = 1252;
    dp.wSlotCount = 2;
    dp.lMemory = 32768;
    dp.wOptCount = 1;
    dp.awOptIds[0] = 516;
    dp.wOptSrcCount = 1;
    dp.awOptSrc[0] = 259;
    // The 5-bin mailbox is installed; multibin mode 1 gives its mailbox tray.
    dp.wTrayCount = 1;
    dp.awTrays[0] = 302;
    dp.wUnitCount = 1;
    dp.awUnits[0] = 373;
    dp.wTrayRows = 8; // four model sources and the four sources of the option groups
    dp.wValidRows = 4;
    PutTray(&dp, 0, 257, 9, "A4");
    PutTray(&dp, 1, 258, 1, "Letter");
    PutTray(&dp, 2, 261, 9, "A4");
    PutTray(&dp, 3, 259, 9, "A4");
    PutTray(&dp, 4, 263, 0, "No Paper");
    dp.dwUnitFlags = DPU_DUPLEX | DPU_HARDDISK;
    dp.wMultibin = 1;
    pw->AddRaw(RES_DEFAULTS, MODEL_OFFICE5500C, DefaultsBytes(dm, dp));

    pw->AddRaw(RES_TTSUBST, 1102,
               SubstTable({{"Arial", "Sans"},
                           {"Arial Narrow", "Sans Narrow"},
                           {"Times New Roman", "Roman"},
                           {"Courier New", "Mono"}}));
}
