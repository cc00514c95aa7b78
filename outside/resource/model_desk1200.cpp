// ZV Desk 1200: monochrome desk model, 600 dpi, one tray and the bypass feed,
// one option tray, one option font slot, no duplex unit.
#include "model_common.h"
#include "resource_types.h"

void AddDesk1200(zvres::ContainerWriter *pw)
{
    ModelBuilder m;
    m.U16(MI_MODELID, MODEL_DESK1200);
    m.Name("ZV Desk 1200");
    m.U16(MI_LANGUAGE, 1033);
    m.U16(MI_BASERES_X, 600);
    m.U16(MI_BASERES_Y, 600);
    // 48..54: the unprintable margins. Read as horizontal and vertical margin
    // by the graphics DLL and as left, top, right, bottom by the user paper
    // dialog; all four are equal, so both readings agree.
    m.U16(MI_MARGIN_X, 100);
    m.U16(MI_MARGIN_Y, 100);
    m.U16(MI_MARGIN_R, 100);
    m.U16(MI_MARGIN_B, 100);
    m.U16(MI_MAXCOPIES, 999);
    m.S16(MI_MAXBINDMARGIN, 200);
    m.U16(MI_GRAPHICS_CTRLS, 0);
    m.U16(MI_MEMORY_FORMULA, 1);
    m.S16(MI_DEFSOURCE, 257);
    m.S16(MI_DEFTRAY, 300);
    m.S16(MI_DEFPAPER, 9);
    m.U16(MI_TTSUBSTID, 1101);
    m.U8(MI_CAPS78, 0);               // no duplex unit
    m.U8(MI_CAPS79, MI79_IMAGEMODE2); // pages always recorded with device fonts
    // 80: bit 0x04 is read as "panel settings" by the interface pages, while the
    // library takes panel settings from 84 bit 0x01; both are clear here.
    m.U8(MI_CAPS80, 0);
    m.U8(MI_CAPS81, 0); // monochrome, no headers, no reserve jobs
    // 84: bit 0x01 is "panel settings" to the library and "ignore the paper
    // size" to the extended settings dialog; bit 0x08 is "paper types" to the
    // library and "paper kinds" to the basic page. All clear: this model has
    // neither, so every reader agrees.
    m.U8(MI_CAPS84, 0);
    m.U8(MI_CAPS85, 0); // graphics flag 0x02 forced on
    m.U16(MI_OVERLAYFORMS, 0);
    // 88: the number of option font slots (a byte); the overlay form dialog
    // reads 88 as a u16 capability word: byte 89 stays 0, so it reads the same.
    m.U8(MI_OPTSLOTS, 1);
    m.S32(MI_COLLATEMEM, 0);
    PutResolutions(&m, {0, 1});
    PutFontLists(&m, {FONTLIST_STANDARD});
    PutSlotTable(&m, MI_SLOT1_COUNT, MI_SLOT1_OFF, {FONTLIST_CARD_A});
    PutSlotTable(&m, MI_SLOT2_COUNT, MI_SLOT2_OFF, {});
    PutPapers(&m, {{9, 1, false},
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
                   {256, 0, false}});
    PutLimits(&m, 2126, 3496, 5102, 8409); // 90 x 148 mm to 216 x 356 mm
    PutPaperTypes(&m, {0, 1, 2});
    PutPaperKinds(&m, {}, {});
    PutSources(&m, {{257, STR_SRC_TRAY1}, {263, STR_SRC_SPECIAL}});
    // One option unit, the lower cassette: the list takes one unit.
    m.U16(MI_SOURCELIST_KIND, 2);
    PutOptionGroups(&m, {{516, STR_UNIT_LOWER, {{259, STR_SRC_LOWER}}}});
    PutDestinations(&m, MI_DEST1_COUNT, MI_DEST1_OFF,
                    {{0, 0, {{300, STR_TRAY_STANDARD}, {301, STR_TRAY_FACEUP}}}});
    PutDestinations(&m, MI_DEST2_COUNT, MI_DEST2_OFF, {});
    PutMailboxes(&m, {});
    PutPositionLimits(&m, -50, 50, -50, 50);
    PutMemory(&m, {16384, 32768});
    pw->AddRaw(RES_MODELINFO, MODEL_DESK1200, m.Bytes());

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
