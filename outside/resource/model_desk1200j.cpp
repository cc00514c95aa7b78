// ZV Desk 1200J: the monochrome desk model for Japan (language 1041), with
// Japanese papers and fonts, no options.
#include "model_common.h"
#include "resource_types.h"

void AddDesk1200J(zvres::ContainerWriter *pw)
{
    ModelBuilder m;
    m.U16(MI_MODELID, MODEL_DESK1200J);
    m.Name("ZV Desk 1200J");
    m.U16(MI_LANGUAGE, 1041);
    m.U16(MI_BASERES_X, 600);
    m.U16(MI_BASERES_Y, 600);
    // 48..54: equal margins, so the two readings of these words agree.
    m.U16(MI_MARGIN_X, 100);
    m.U16(MI_MARGIN_Y, 100);
    m.U16(MI_MARGIN_R, 100);
    m.U16(MI_MARGIN_B, 100);
    m.U16(MI_MAXCOPIES, 99);
    m.S16(MI_MAXBINDMARGIN, 200);
    m.U16(MI_MEMORY_FORMULA, 4); // unbounded: the page bitmap comes off the memory
    m.S16(MI_DEFSOURCE, 257);
    m.S16(MI_DEFTRAY, 300);
    m.S16(MI_DEFPAPER, 9);
    m.U16(MI_TTSUBSTID, 1103);
    m.U8(MI_CAPS79, MI79_IMAGEMODE2);
    // 80, 84: clear, so the panel-settings, ignore-size and paper-kind readings agree.
    m.U8(MI_CAPS80, 0);
    m.U8(MI_CAPS84, 0);
    m.U8(MI_CAPS85, 0);
    // 88: no option slots; byte 89 stays 0 for the u16 reading of 88.
    m.U8(MI_OPTSLOTS, 0);
    PutResolutions(&m, {0, 1});
    PutFontLists(&m, {FONTLIST_JAPANESE, FONTLIST_STANDARD});
    PutSlotTable(&m, MI_SLOT1_COUNT, MI_SLOT1_OFF, {});
    PutSlotTable(&m, MI_SLOT2_COUNT, MI_SLOT2_OFF, {});
    PutPapers(&m, {{9, 1, false},
                   {11, 6, false},
                   {12, 7, false},
                   {13, 8, false},
                   {1, 2, false},
                   {43, 43, false},
                   {256, 0, false}});
    PutLimits(&m, 2126, 3307, 6070, 8598); // 90 x 140 mm to 257 x 364 mm
    PutPaperTypes(&m, {0, 1, 2});
    PutPaperKinds(&m, {}, {});
    // No option units, so the tray-to-form rows are never rebuilt: both
    // sources keep a row.
    PutSources(&m, {{257, STR_SRC_TRAY1}, {261, STR_SRC_MPTRAY}});
    PutOptionGroups(&m, {});
    PutDestinations(&m, MI_DEST1_COUNT, MI_DEST1_OFF, {{0, 0, {{300, STR_TRAY_STANDARD}}}});
    PutDestinations(&m, MI_DEST2_COUNT, MI_DEST2_OFF, {});
    PutMailboxes(&m, {});
    PutPositionLimits(&m, -50, 50, -50, 50);
    PutMemory(&m, {16384});
    pw->AddRaw(RES_MODELINFO, MODEL_DESK1200J, m.Bytes());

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
