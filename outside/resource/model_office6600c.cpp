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
    ModelBuilder m;
    m.U16(MI_MODELID, MODEL_OFFICE6600C);
    m.Name("ZV Office 6600C");
    m.U16(MI_LANGUAGE, 1033);
    m.U16(MI_BASERES_X, 600);
    m.U16(MI_BASERES_Y, 600);
    m.U16(MI_MARGIN_X, 100);
    m.U16(MI_MARGIN_Y, 100);
    m.U16(MI_MARGIN_R, 100);
    m.U16(MI_MARGIN_B, 100);
    m.U16(MI_MAXCOPIES, 999);
    m.S16(MI_MAXBINDMARGIN, 200);
    m.U16(MI_GRAPHICS_CTRLS, 0x0001);
    m.U16(MI_MEMORY_FORMULA, 3);
    m.S16(MI_DEFSOURCE, 257);
    m.S16(MI_DEFTRAY, 300);
    m.S16(MI_DEFPAPER, 9);
    m.U16(MI_TTSUBSTID, 1102);
    m.U8(MI_CAPS78, MI78_DUPLEX);
    m.U8(MI_CAPS79, 0);
    m.U8(MI_CAPS80, kCaps80PackedVectors);
    m.U8(MI_CAPS81, MI81_MATCHTABLE | MI81_COLOR | kCaps81WholeEdges);
    m.U8(MI_CAPS84, MI84_VEQ | MI84_GFLAG10);
    m.U8(MI_CAPS85, MI85_GFLAG02_FREE | MI85_DMCOLLATE);
    m.U16(MI_OVERLAYFORMS, 0);
    m.U8(MI_OPTSLOTS, 2);
    m.S32(MI_COLLATEMEM, 65536);
    PutResolutions(&m, {0, 1});
    PutFontLists(&m, {FONTLIST_STANDARD, FONTLIST_OFFICE});
    PutSlotTable(&m, MI_SLOT1_COUNT, MI_SLOT1_OFF, {FONTLIST_CARD_A, FONTLIST_CARD_B});
    PutSlotTable(&m, MI_SLOT2_COUNT, MI_SLOT2_OFF, {});
    PutPapers(&m, {{9, 1, true},
                   {1, 2, true},
                   {5, 3, true},
                   {8, 5, true},
                   {11, 6, false},
                   {13, 8, true},
                   {256, 0, false}});
    PutLimits(&m, 2126, 3496, 7016, 9921); // 90 x 148 mm to 297 x 420 mm
    PutPaperTypes(&m, {0, 1, 2});
    PutPaperKinds(&m, {}, {});
    // The special-media feeder comes last and takes no tray-to-form row, so
    // the three trays before it keep theirs when the option rows are rebuilt.
    PutSources(&m, {{257, STR_SRC_TRAY1},
                    {258, STR_SRC_TRAY2},
                    {261, STR_SRC_MPTRAY},
                    {263, STR_SRC_SPECIAL}});
    // One option unit, installed or not: stacked units.
    m.U16(MI_SOURCELIST_KIND, 1);
    PutOptionGroups(&m, {{516, STR_UNIT_LOWER, {{259, STR_SRC_LOWER}}}});
    PutDestinations(&m, MI_DEST1_COUNT, MI_DEST1_OFF,
                    {{0, 0, {{300, STR_TRAY_STANDARD}, {301, STR_TRAY_FACEUP}}}});
    PutDestinations(&m, MI_DEST2_COUNT, MI_DEST2_OFF, {});
    PutMailboxes(&m, {});
    PutPositionLimits(&m, -100, 100, -100, 100);
    PutMemory(&m, {32768, 65536});
    pw->AddRaw(RES_MODELINFO, MODEL_OFFICE6600C, m.Bytes());

    DRIVERDEVMODE dm;
    StartDevmode(&dm, "ZV Office 6600C");
    dm.dm.dmFields |= DM_DUPLEX;
    dm.dm.dmColor = DMCOLOR_COLOR;
    DRIVEREXTRA *x = &dm.ex;
    x->sColorCopy = DMCOLOR_COLOR;
    x->sColorPrintPath = 2;
    x->sColorPath = 30;
    x->sMatching = 2;
    x->sColorPreset = 4;
    x->aCM[0].sMode = 4;
    x->aCM[1].sMode = 4;
    x->aCM[2].sMode = 3;
    x->sMatchTable = 18;
    // High-speed graphics off: fills are drawn by the engine and complex
    // clips are broken into rectangles.
    x->wGraphicsFlags = 0;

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
