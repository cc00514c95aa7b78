// Device mode validation: each illegal field takes the model default's value,
// and later steps see what earlier ones repaired.
#include <cstring>
#include <filesystem>
#include <vector>

#include "internal.h"
#include "res_writer.h"
#include "settings_fixture.h"
#include "zvplat/machine.h"

// Feeds the validation device modes that start as the model's default and carry a few changes,
// then checks what it made of them. Many tests go through the fixture's Validated; those that need
// other printer properties call ZVValidateDevMode on copies of their own, since it may change both
// records. Table rows do not affect each other, because each starts again from m_def. The last
// test loads a resource container with unusual defaults to prove where repaired values come from.
struct RepairCase
{
    const char *what;
    // Plain function pointers are enough, as the lambdas in the tables capture nothing.
    void (*change)(DRIVERDEVMODE *);
    void (*check)(const DRIVERDEVMODE &got, const DRIVERDEVMODE &def);
};

// The statement reaches the device mode as p. One that changes two fields joins them with a comma
// and needs its own parentheses, or the preprocessor would split it into two arguments.
#define FIELD_CASE(what, stmt, field)                                                              \
    {                                                                                              \
        what, [](DRIVERDEVMODE *p) { stmt; },                                                      \
            [](const DRIVERDEVMODE &g, const DRIVERDEVMODE &d) { EXPECT_EQ(g.field, d.field); }    \
    }

// Values are chosen just past a limit where there is one, such as scale 49 and 201 or offsets 101
// and -101. The rows that clear a dmFields bit show a second rule: a public field whose bit is
// missing counts as not set, even if its value would be legal.
TEST_F(SettingsTest, EachIllegalFieldTakesTheDefault)
{
    ASSERT_TRUE(Setup(OFFICE));
    const RepairCase cases[] = {
        FIELD_CASE("orientation 3", p->dm.dmOrientation = 3, dm.dmOrientation),
        FIELD_CASE("orientation without its bit",
                   (p->dm.dmOrientation = 2, p->dm.dmFields &= ~DM_ORIENTATION), dm.dmOrientation),
        FIELD_CASE("copies 0", p->dm.dmCopies = 0, dm.dmCopies),
        FIELD_CASE("copies above the model's", p->dm.dmCopies = 1000, dm.dmCopies),
        FIELD_CASE("copies without their bit", (p->dm.dmCopies = 5, p->dm.dmFields &= ~DM_COPIES),
                   dm.dmCopies),
        FIELD_CASE("colour 3", p->dm.dmColor = 3, dm.dmColor),
        FIELD_CASE("collate 2", p->dm.dmCollate = 2, dm.dmCollate),
        FIELD_CASE("scale 49", p->dm.dmScale = 49, dm.dmScale),
        FIELD_CASE("scale 201", p->dm.dmScale = 201, dm.dmScale),
        FIELD_CASE("unknown source", p->dm.dmDefaultSource = 999, dm.dmDefaultSource),
        FIELD_CASE("option source not installed", p->dm.dmDefaultSource = 260, dm.dmDefaultSource),
        FIELD_CASE("unknown output tray", p->ex.sOutputTray = 999, ex.sOutputTray),
        FIELD_CASE("paper type 99", p->ex.sPaperType = 99, ex.sPaperType),
        FIELD_CASE("paper kind 99", p->ex.sPaperKind = 99, ex.sPaperKind),
        FIELD_CASE("graphics switch 2", p->ex.sGraphicsSwitch = 2, ex.sGraphicsSwitch),
        FIELD_CASE("resolution class -1", p->ex.sResClass = -1, ex.sResClass),
        FIELD_CASE("offset X 101", p->ex.sOffsetX = 101, ex.sOffsetX),
        FIELD_CASE("offset Y -101", p->ex.sOffsetY = -101, ex.sOffsetY),
        FIELD_CASE("overlay mode 4", p->ex.sOverlayMode = 4, ex.sOverlayMode),
        FIELD_CASE("overlay sub-value 2 in mode 2", (p->ex.sOverlayMode = 2, p->ex.sOverlaySub = 2),
                   ex.sOverlaySub),
        FIELD_CASE("colour print path 1", p->ex.sColorPrintPath = 1, ex.sColorPrintPath),
        FIELD_CASE("halftone 5", p->ex.wHalftone = 5, ex.wHalftone),
        FIELD_CASE("density 0", p->ex.wDensity = 0, ex.wDensity),
        FIELD_CASE("matching 5", p->ex.sMatching = 5, ex.sMatching),
        FIELD_CASE("matching sub-mode 5", p->ex.sMatchSub = 5, ex.sMatchSub),
        FIELD_CASE("matching intent 4", p->ex.lMatchIntent = 4, ex.lMatchIntent),
        FIELD_CASE("matching level 0", p->ex.lMatchLevel = 0, ex.lMatchLevel),
        FIELD_CASE("block flag 3", p->ex.aCM[1].sFlag = 3, ex.aCM[1].sFlag),
        FIELD_CASE("unknown paper", p->dm.dmPaperSize = 999, dm.dmPaperSize),
        FIELD_CASE("paper without its bit",
                   (p->dm.dmPaperSize = 1, p->dm.dmFields &= ~DM_PAPERSIZE), dm.dmPaperSize),
    };
    for (const RepairCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each row means that the field under test is the only one changed, so a
        // failure points at its own repair.
        DRIVERDEVMODE dm = m_def;
        c.change(&dm);
        c.check(Validated(dm), m_def);
    }
}

TEST_F(SettingsTest, LaterStepsSeeEarlierRepairs)
{
    ASSERT_TRUE(Setup(DESK));
    // The checks here compare with fixed numbers and not with the default, because the interest
    // lies in fields derived from a repaired one.
    struct Case
    {
        const char *what;
        void (*change)(DRIVERDEVMODE *);
        void (*check)(const DRIVERDEVMODE &);
    } cases[] = {
        {"colour on a monochrome model: the copy of dmColor is the repaired one",
         [](DRIVERDEVMODE *p) {
             // Both the field and its private copy ask for colour. If the copy were taken before
             // the repair, it would stay 2 while dmColor became 1.
             p->dm.dmColor = 2;
             p->ex.sColorCopy = 2;
         },
         [](const DRIVERDEVMODE &g) {
             EXPECT_EQ(g.dm.dmColor, 1);
             EXPECT_EQ(g.ex.sColorCopy, 1);
             EXPECT_EQ(g.ex.sImageMode, 2); // this model always records
         }},
        {"a resolution the model lacks: the copies follow the repair",
         [](DRIVERDEVMODE *p) { p->ex.sResX = p->ex.sResY = 1234; },
         [](const DRIVERDEVMODE &g) {
             EXPECT_EQ(g.ex.sResX, 600);
             EXPECT_EQ(g.ex.sResY, 600);
             EXPECT_EQ(g.ex.sResCopyX, 600);
         }},
        {"300 dpi is one of the model's", [](DRIVERDEVMODE *p) { p->ex.sResX = 300; },
         [](const DRIVERDEVMODE &g) {
             EXPECT_EQ(g.ex.sResX, 300);
             EXPECT_EQ(g.ex.sResY, 300);
             EXPECT_EQ(g.ex.sResCopyY, 300);
         }},
        {"an unknown paper takes the model's, and its name and size",
         [](DRIVERDEVMODE *p) {
             p->dm.dmPaperSize = 999;
             p->dm.dmPaperWidth = 1;
             // Eight characters and the terminator, two bytes each, make 18.
             memcpy(p->dm.dmFormName, u"Nonsense", 18);
         },
         [](const DRIVERDEVMODE &g) {
             EXPECT_EQ(g.dm.dmPaperSize, 9);
             EXPECT_EQ(std::u16string(g.dm.dmFormName), u"A4");
             EXPECT_EQ(g.dm.dmPaperWidth, 2100);
             EXPECT_EQ(g.ex.sOutputPaper, 9); // the layout step sees the repaired paper
         }},
        {"the form name chooses the paper",
         [](DRIVERDEVMODE *p) {
             p->dm.dmFields |= DM_FORMNAME;
             // The copy below brings only the 12 bytes of the six letters, so the cleared array
             // supplies the terminator.
             memset(p->dm.dmFormName, 0, sizeof p->dm.dmFormName);
             memcpy(p->dm.dmFormName, u"Letter", 12);
         },
         [](const DRIVERDEVMODE &g) {
             EXPECT_EQ(g.dm.dmPaperSize, 1);
             EXPECT_EQ(g.dm.dmPaperLength, 2794);
         }},
        {"an unterminated form name",
         [](DRIVERDEVMODE *p) {
             p->dm.dmFields |= DM_FORMNAME;
             // With every element filled, nothing inside the array ends the name. The lookup has
             // to stop at the array's size, find no such form and fall back to the model's paper.
             for (WCHAR &c : p->dm.dmFormName)
                 c = u'Q';
         },
         [](const DRIVERDEVMODE &g) {
             EXPECT_EQ(g.dm.dmPaperSize, 9);
             EXPECT_EQ(std::u16string(g.dm.dmFormName), u"A4");
         }},
        {"a user size from the public fields is held to the model's limits",
         [](DRIVERDEVMODE *p) {
             // Paper 0 with a width and length asks for a user size in 0.1 mm. 500 is raised to
             // 900 and 9000 is cut to 3560, and the results land in the private user size fields.
             p->dm.dmPaperSize = 0;
             p->dm.dmPaperWidth = 500;
             p->dm.dmPaperLength = 9000;
         },
         [](const DRIVERDEVMODE &g) {
             EXPECT_EQ(g.dm.dmPaperSize, ZV_PAPER_USER);
             EXPECT_EQ(g.ex.wUserWidth, 900);
             EXPECT_EQ(g.ex.wUserLength, 3560);
         }},
        {"no duplex unit: duplex off",
         [](DRIVERDEVMODE *p) {
             // Duplex is requested in three places, and all three must be cleared; one left behind
             // would contradict the others.
             p->dm.dmDuplex = 2;
             p->dm.dmFields |= DM_DUPLEX;
             p->ex.wLayout |= LAYOUT_DUPLEX;
         },
         [](const DRIVERDEVMODE &g) {
             EXPECT_EQ(g.dm.dmDuplex, 1);
             EXPECT_EQ(g.dm.dmFields & DM_DUPLEX, 0u);
             EXPECT_EQ(g.ex.wLayout & LAYOUT_DUPLEX, 0);
         }},
        {"no reserve jobs on this model", [](DRIVERDEVMODE *p) { p->ex.dwJobFlags |= JOB_RESERVE; },
         [](const DRIVERDEVMODE &g) { EXPECT_EQ(g.ex.dwJobFlags & JOB_RESERVE, 0u); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DRIVERDEVMODE dm = m_def;
        c.change(&dm);
        c.check(Validated(dm));
    }
}

// A user size is carried in the device mode but also written into the last entry of the form base.
// Validated passes the fixture's own m_pfb, so the entry can be read here after the call.
TEST_F(SettingsTest, UserSizeReachesTheFormBase)
{
    ASSERT_TRUE(Setup(DESK));
    DRIVERDEVMODE dm = m_def;
    dm.dm.dmPaperSize = ZV_PAPER_USER;
    dm.dm.dmFields &= ~(DM_PAPERWIDTH | DM_PAPERLENGTH); // the private user size counts
    // Unit 0 means 0.01 inch and unit 1 means 0.1 mm; the form base itself keeps 0.1 mm whatever
    // the unit.
    dm.ex.sUserUnit = 0;
    dm.ex.wUserWidth = 100; // 0.01 inch, below the smallest paper
    dm.ex.wUserLength = 1100;
    DRIVERDEVMODE g = Validated(dm);
    EXPECT_EQ(g.ex.sUserUnit, 0);
    // 90 mm is 3.543 inches, which gives 354.
    EXPECT_EQ(g.ex.wUserWidth, 354); // 90 mm in 0.01 inch
    const FORMBASEENTRY &e = m_pfb->aEntry[m_pfb->cEntries - 1];
    // Adding 50 before the division rounds to nearest: 354 * 254 is 89916, plus 50 and divided by
    // 100 gives 899. The length 1100 gives 2794 in the same way.
    EXPECT_EQ(e.lWidth, (354 * 254 + 50) / 100);
    EXPECT_EQ(e.lLength, (1100 * 254 + 50) / 100);
    // The printable area ends 5 mm before the right edge, so at 899 - 50 = 849.
    EXPECT_EQ(e.lRight, e.lWidth - 50);
    // A unit other than 0 and 1 is taken as 0.1 mm.
    dm.ex.sUserUnit = 7;
    EXPECT_EQ(Validated(dm).ex.sUserUnit, 1);
}

// Covers how the zoom factors depend on the layout bits and the output paper. With both bits the
// given factors count, within limits; with fit alone they are computed from the two papers; in the
// remaining rows the feature goes off and 100 percent and A4 return.
TEST_F(SettingsTest, ZoomAndFitToPaper)
{
    ASSERT_TRUE(Setup(OFFICE));
    struct Case
    {
        WORD layout, zoomX, zoomY;
        SHORT outputPaper;
        WORD wantLayout, wantX, wantY;
        SHORT wantOutput;
    } cases[] = {
        {LAYOUT_FIT | LAYOUT_ZOOM, 40, 50, 9, LAYOUT_FIT | LAYOUT_ZOOM, 50, 50, 9},
        {LAYOUT_FIT | LAYOUT_ZOOM, 40, 150, 9, LAYOUT_FIT | LAYOUT_ZOOM, 40, 150, 9},
        {LAYOUT_FIT | LAYOUT_ZOOM, 250, 190, 9, LAYOUT_FIT | LAYOUT_ZOOM, 200, 200, 9},
        {LAYOUT_FIT, 0, 0, 8, LAYOUT_FIT, 141, 141, 8}, // A4 onto A3
        {LAYOUT_FIT, 0, 0, 66, 0, 100, 100, 9},         // A2 is not a full-size paper
        {LAYOUT_ZOOM, 70, 70, 8, 0, 100, 100, 9},       // zoom without fit
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.layout) + " " + std::to_string(c.zoomX) + "/" +
                     std::to_string(c.zoomY));
        DRIVERDEVMODE dm = m_def;
        dm.ex.wLayout = c.layout;
        dm.ex.wZoomX = c.zoomX;
        dm.ex.wZoomY = c.zoomY;
        dm.ex.sOutputPaper = c.outputPaper;
        DRIVERDEVMODE g = Validated(dm);
        EXPECT_EQ(g.ex.wLayout & (LAYOUT_FIT | LAYOUT_ZOOM), c.wantLayout);
        EXPECT_EQ(g.ex.wZoomX, c.wantX);
        EXPECT_EQ(g.ex.wZoomY, c.wantY);
        EXPECT_EQ(g.ex.sOutputPaper, c.wantOutput);
    }
}

// Binding edge, arrangement and page order are not independent. The rows give combinations that do
// not fit the orientation or the duplex mode and check what they are turned into.
TEST_F(SettingsTest, DuplexBindingAndPageMerge)
{
    ASSERT_TRUE(Setup(OFFICE));
    struct Case
    {
        const char *what;
        SHORT orientation, duplex, kind;
        WORD arrange, order;
        SHORT edge;
        WORD wantArrange, wantOrder;
        SHORT wantEdge;
        bool wantMerge;
    } cases[] = {
        {"booklet portrait order 1", 1, 2, 2, 4, 1, 0, 4, 1, 2, true},
        {"booklet portrait order 0", 1, 2, 2, 4, 0, 1, 4, 0, 0, true},
        {"booklet portrait arrangement 6", 1, 2, 2, 6, 1, 1, 4, 0, 0, true},
        {"booklet portrait arrangement 9", 1, 2, 2, 9, 0, 0, 4, 1, 2, true},
        {"booklet landscape", 2, 2, 2, 4, 0, 0, 6, 2, 1, true},
        {"booklet without duplex", 1, 1, 2, 4, 1, 0, 4, 1, 0, false},
        {"two per sheet portrait, arrangement 6", 1, 1, 1, 6, 0, 0, 4, 0, 0, true},
        {"two per sheet landscape, arrangement 4", 2, 1, 1, 4, 0, 0, 6, 0, 0, true},
        {"four per sheet, arrangement 5", 1, 1, 3, 5, 0, 0, 0, 0, 0, true},
        {"long-edge portrait, edge 1", 1, 2, 0, 0, 0, 1, 0, 0, 0, false},
        {"short-edge portrait, edge 0", 1, 3, 0, 0, 0, 0, 0, 0, 1, false},
        {"edge 7 in landscape", 2, 3, 0, 0, 0, 7, 0, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DRIVERDEVMODE dm = m_def;
        dm.dm.dmOrientation = c.orientation;
        dm.dm.dmDuplex = c.duplex;
        // The merge bit is set even for kind 0 and the duplex bit is left out in every row, so the
        // final state of both bits is the validation's own work.
        dm.ex.wLayout = LAYOUT_MERGE | LAYOUT_FRAME;
        dm.ex.sMergeKind = c.kind;
        dm.ex.wMergeArrange = c.arrange;
        dm.ex.wMergeOrder = c.order;
        dm.ex.sBindEdge = c.edge;
        DRIVERDEVMODE g = Validated(dm);
        EXPECT_EQ(g.ex.wMergeArrange, c.wantArrange);
        EXPECT_EQ(g.ex.wMergeOrder, c.wantOrder);
        EXPECT_EQ(g.ex.sBindEdge, c.wantEdge);
        EXPECT_EQ((g.ex.wLayout & LAYOUT_MERGE) != 0, c.wantMerge);
        EXPECT_EQ((g.ex.wLayout & LAYOUT_DUPLEX) != 0, c.duplex != 1);
    }
}

TEST_F(SettingsTest, ColourMatchingThreeOnlyInTheWindows2000Build)
{
    ASSERT_TRUE(Setup(OFFICE));
    DRIVERDEVMODE dm = m_def;
    dm.ex.sMatching = 3;
    DRIVERDEVMODE g = Validated(dm);
    const DWORD dwIcm = DM_ICMMETHOD | DM_ICMINTENT | DM_MEDIATYPE | DM_DITHERTYPE;
    // Only this build accepts matching 3 and then also fills the system colour management fields.
    // The others treat 3 as illegal, take the default and leave the four field bits clear.
    if (kZvW2k) {
        EXPECT_EQ(g.ex.sMatching, 3);
        EXPECT_EQ(g.ex.sColorPreset, 1);
        EXPECT_EQ(g.ex.aCM[0].sMode, 4);
        EXPECT_EQ(g.dm.dmFields & dwIcm, dwIcm);
        EXPECT_EQ(g.dm.dmICMMethod, (DWORD)DMICMMETHOD_SYSTEM);
    } else {
        EXPECT_EQ(g.ex.sMatching, m_def.ex.sMatching);
        EXPECT_EQ(g.dm.dmFields & dwIcm, 0u);
    }
    // Manual matching keeps the adjustments; the others zero them.
    dm = m_def;
    dm.ex.sMatching = 1;
    dm.ex.sColorPreset = 3;
    // 26 is out of range for an adjustment and takes the default's value, while -7 in another
    // block is legal and must survive.
    dm.ex.aCM[2].asValue[5] = 26;
    dm.ex.aCM[0].asValue[0] = -7;
    g = Validated(dm);
    EXPECT_EQ(g.ex.aCM[2].asValue[5], m_def.ex.aCM[2].asValue[5]);
    EXPECT_EQ(g.ex.aCM[0].asValue[0], -7);
    EXPECT_EQ(g.ex.aCM[0].sMode, 4);
    EXPECT_EQ(g.ex.aCM[1].sMode, 3);
    // Validated works on a copy, so dm still holds the -7 here; only the changed matching mode can
    // turn it into 0.
    dm.ex.sMatching = 4;
    g = Validated(dm);
    EXPECT_EQ(g.ex.aCM[0].asValue[0], 0);
    EXPECT_EQ(g.ex.sMatchTable, 22);
}

TEST_F(SettingsTest, StandardColourSettingIsForcedWithTheSwitchOff)
{
    ASSERT_TRUE(Setup(OFFICE));
    for (SHORT sClass : {0, 1}) {
        DRIVERDEVMODE dm = m_def;
        dm.ex.sGraphicsSwitch = 0;
        dm.ex.sResClass = sClass;
        // Print path 0 would select image rendering with the switch on, as the second half of the
        // test shows. With the switch off it must have no such effect.
        dm.ex.sColorPrintPath = 0;
        DRIVERDEVMODE g = Validated(dm);
        // With the switch off the resolution follows from the class alone: class 0 gives 300 dpi
        // and class 1 gives 600.
        SHORT sRes = sClass ? 600 : 300;
        EXPECT_EQ(g.ex.sResX, sRes);
        EXPECT_EQ(g.ex.sResCopyY, sRes);
        EXPECT_EQ(g.ex.sImageMode, 2);
        EXPECT_EQ(g.ex.sColorPath, 30);
        EXPECT_EQ(g.ex.sPrintMode, 1);
    }
    // With the switch on and print path 0 the page is rendered as an image,
    // which turns page merge and the watermark off.
    DRIVERDEVMODE dm = m_def;
    dm.ex.sColorPrintPath = 0;
    dm.ex.wLayout = LAYOUT_WATERMARK;
    dm.ex.sOverlayMode = 1;
    DRIVERDEVMODE g = Validated(dm);
    EXPECT_EQ(g.ex.sImageMode, 0);
    EXPECT_EQ(g.ex.sColorPath, 21);
    // The watermark bit and the overlay mode were both set above, so both must have been cleared
    // as a result of the image mode.
    EXPECT_EQ(g.ex.wLayout & LAYOUT_WATERMARK, 0);
    EXPECT_EQ(g.ex.sOverlayMode, 0);
}

static void SetWatermark(DRIVERDEVMODE *p, WORD wKind, WORD wFont, const char *pszFile)
{
    // Both bits are set together so that the test can check that they are also cleared together.
    p->ex.wLayout |= LAYOUT_WATERMARK | LAYOUT_BIT200;
    // The watermark is a byte block with fields at fixed offsets. Copying the bytes avoids any
    // demand on their alignment.
    memcpy(p->ex.abWatermark + WMB_KIND, &wKind, 2);
    memcpy(p->ex.abWatermark + WMB_FONTID, &wFont, 2);
    strcpy((char *)p->ex.abWatermark + WMB_IMAGEFILE, pszFile);
}

// A watermark stays on only if it names a file and, for kind 1, a font that the model or an
// installed font card offers. Kind 0 is a bitmap, so its font number is not looked at.
TEST_F(SettingsTest, WatermarkNeedsAnOfferedFontAndAFile)
{
    ASSERT_TRUE(Setup(OFFICE));
    struct Case
    {
        const char *what;
        WORD kind, font;
        const char *file;
        bool fontCard;
        bool on;
    } cases[] = {
        {"model font", 1, 4, "WAT1.WBF", false, true},
        {"font nobody offers", 1, 77, "WAT1.WBF", false, false},
        {"font of an installed card", 1, 21, "WAT1.WBF", true, true},
        {"card font without the card", 1, 21, "WAT1.WBF", false, false},
        {"no file", 0, 0, "", false, false},
        {"bitmap kind needs no font", 0, 77, "MARK.BMP", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DRIVERDEVMODE dm = m_def;
        SetWatermark(&dm, c.kind, c.font, c.file);
        DEVICEPROPERTY dp = m_prop;
        if (c.fontCard) {
            dp.wFontCount = 1;
            // The card with id 2101 is what makes font 21 available; the same font without this
            // entry turns the watermark off.
            dp.awFontIds[0] = 2101;
        }
        ZVValidateDevMode(m_hRes, m_pmi, &dm, &dp, m_hPrinter, m_pfb, m_pTable);
        EXPECT_EQ((dm.ex.wLayout & LAYOUT_WATERMARK) != 0, c.on);
        if (!c.on) {
            EXPECT_EQ(dm.ex.wLayout & LAYOUT_BIT200, 0);
        }
    }
    // Out-of-range values of a watermark that stays on take the default's.
    DRIVERDEVMODE dm = m_def;
    SetWatermark(&dm, 1, 4, "WAT1.WBF");
    SHORT sAngle = 181;
    memcpy(dm.ex.abWatermark + WMB_ANGLE, &sAngle, 2);
    // This is one more than 0xFFFFFF, the largest value that fits in 24 bits.
    DWORD dwColor = 0x1000000;
    memcpy(dm.ex.abWatermark + WMB_COLOR, &dwColor, 4);
    DRIVERDEVMODE g = Validated(dm);
    EXPECT_EQ(memcmp(g.ex.abWatermark + WMB_ANGLE, m_def.ex.abWatermark + WMB_ANGLE, 2), 0);
    EXPECT_EQ(memcmp(g.ex.abWatermark + WMB_COLOR, m_def.ex.abWatermark + WMB_COLOR, 4), 0);
}

TEST_F(SettingsTest, ReserveJobAndCollationDependOnTheHardDisk)
{
    ASSERT_TRUE(Setup(OFFICE));
    // Without a hard disk the reserve job goes off in both records.
    DRIVERDEVMODE dm = m_def;
    dm.ex.dwJobFlags |= JOB_RESERVE;
    dm.ex.dwReserveMode = 7;
    DEVICEPROPERTY dp = m_prop;
    // Assigning the flags drops the hard disk and leaves duplex as the only unit.
    dp.dwUnitFlags = DPU_DUPLEX;
    dp.dwPrinterSettings |= DPS_NO_RESERVE;
    // The call is made directly because the test also looks at the property record afterwards, and
    // Validated discards its copy.
    ZVValidateDevMode(m_hRes, m_pmi, &dm, &dp, m_hPrinter, m_pfb, m_pTable);
    EXPECT_EQ(dm.ex.dwJobFlags & JOB_RESERVE, 0u);
    EXPECT_EQ(dp.dwPrinterSettings & DPS_NO_RESERVE, 0u);
    // With it, a reserve mode above 3 becomes 0 and the job stays reserved.
    dm = m_def;
    dm.ex.dwJobFlags |= JOB_RESERVE;
    dm.ex.dwReserveMode = 7;
    DRIVERDEVMODE g = Validated(dm);
    EXPECT_EQ(g.ex.dwReserveMode, 0u);
    EXPECT_NE(g.ex.dwJobFlags & JOB_RESERVE, 0u);

    struct Case
    {
        const char *what;
        DWORD units;
        LONG memory;
        DWORD headerItems;
        bool header, inPrinter;
    } cases[] = {
        {"hard disk", DPU_HARDDISK, 32768, 0, false, true},
        {"memory too small", 0, 32768, 0, false, false},
        {"memory enough", 0, 65536, 0, false, true},
        {"header item 5 collates in the driver", DPU_HARDDISK, 32768, 0x050000, true, false},
        {"header item 5 with the header off", DPU_HARDDISK, 32768, 0x050000, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dm = m_def;
        dm.dm.dmCollate = 1;
        dm.ex.dwHeaderItems = c.headerItems;
        dm.ex.dwHeaderFlags = c.header ? 0x0002 : 0;
        dp = m_prop;
        dp.dwUnitFlags = c.units;
        dp.lMemory = c.memory;
        ZVValidateDevMode(m_hRes, m_pmi, &dm, &dp, m_hPrinter, m_pfb, m_pTable);
        EXPECT_EQ((dm.ex.wLayout & LAYOUT_PRNCOLLATE) != 0, c.inPrinter);
        // The user's wish for collated copies is kept in every row; only the place where it is
        // carried out changes.
        EXPECT_EQ(dm.dm.dmCollate, 1);
    }
}

TEST_F(SettingsTest, PrinterHeaderSettingsApplyToEveryDocument)
{
    ASSERT_TRUE(Setup(OFFICE));
    DRIVERDEVMODE dm = m_def;
    DEVICEPROPERTY dp = m_prop;
    // With these two bits the printer's header settings replace the document's, so both the items
    // and the on bit must arrive in the device mode.
    dp.dwPrinterSettings = DPS_HEADER_PRINTER | DPS_HEADER_ON;
    dp.dwHeaderItems = 0x123412;
    ZVValidateDevMode(m_hRes, m_pmi, &dm, &dp, m_hPrinter, m_pfb, m_pTable);
    EXPECT_EQ(dm.ex.dwHeaderItems, 0x123412u);
    EXPECT_NE(dm.ex.dwHeaderFlags & 0x0002, 0u);
    // dm still has the header on from the first call, so this shows that the printer's setting can
    // also switch it off.
    dp.dwPrinterSettings = DPS_HEADER_PRINTER;
    ZVValidateDevMode(m_hRes, m_pmi, &dm, &dp, m_hPrinter, m_pfb, m_pTable);
    EXPECT_EQ(dm.ex.dwHeaderFlags & 0x0002, 0u);
}

TEST_F(SettingsTest, MailboxTrayLimitsTheCopies)
{
    ASSERT_TRUE(Setup(OFFICE));
    DRIVERDEVMODE dm = m_def;
    dm.ex.sOutputTray = OUTTRAY_MAILBOX;
    dm.dm.dmCopies = 20;
    // Twenty copies are cut to the number of mailboxes, since the highest mailbox of the unit is
    // 5.
    EXPECT_EQ(Validated(dm).dm.dmCopies, 5); // unit 373: mailboxes 1..5
    // FALSE asks for the lowest mailbox and TRUE for the highest.
    EXPECT_EQ(ZVGetMailboxRange(m_pmi, &m_prop, FALSE), 1);
    DEVICEPROPERTY dp = m_prop;
    dp.awUnits[0] = 999; // no row for that unit
    // A unit that is not in the model's table gives 99 as the upper end, so it does not narrow the
    // copies to a few boxes.
    EXPECT_EQ(ZVGetMailboxRange(m_pmi, &dp, TRUE), 99);
    dp.wUnitCount = 0xFFFF; // a count past the array reads no further than it
    EXPECT_EQ(ZVGetMailboxRange(m_pmi, &dp, TRUE), 99);
}

// Adds nothing to the fixture; it gives the network case a test suite name of its own.
class NetworkPrinter : public SettingsTest
{};

TEST_F(NetworkPrinter, OverlayOrWatermarkOnANetworkPrinterSetsTheBit)
{
    ASSERT_TRUE(Setup(OFFICE, "\\\\server", PRINTER_ATTRIBUTE_NETWORK));
    DRIVERDEVMODE dm = m_def;
    // The default alone leaves the bit clear on this printer, so the overlay set next is what
    // brings it in.
    EXPECT_EQ(Validated(dm).ex.dwJobFlags & JOB_NOJOURNAL, 0u);
    dm.ex.sOverlayMode = 1;
    EXPECT_NE(Validated(dm).ex.dwJobFlags & JOB_NOJOURNAL, 0u);
}

// The counterpart of the network test: the same overlay on a printer without server name and
// network attribute must leave the bit clear.
TEST_F(SettingsTest, OverlayOnALocalPrinterIsJournaled)
{
    ASSERT_TRUE(Setup(OFFICE));
    DRIVERDEVMODE dm = m_def;
    dm.ex.sOverlayMode = 1;
    EXPECT_EQ(Validated(dm).ex.dwJobFlags & JOB_NOJOURNAL, 0u);
}

// A resource module whose default differs from every constant a repair could
// use: each repair must take the default's value.
TEST_F(SettingsTest, RepairsTakeTheModelDefaultNotAConstant)
{
    ASSERT_TRUE(Setup(OFFICE));
    DWORD cbModel = 0;
    // The model record is taken over byte for byte, so the new container describes the same model
    // and differs only in its defaults.
    const BYTE *pModel =
        (const BYTE *)ZVFindResourceData(m_hRes, (WORD)m_iModel, RES_MODELINFO, &cbModel);
    ASSERT_NE(pModel, nullptr);
    DRIVERDEVMODE def = m_def;
    def.dm.dmOrientation = DMORIENT_LANDSCAPE;
    def.dm.dmCopies = 3;
    def.dm.dmCollate = 1;
    def.dm.dmScale = 90;
    def.ex.sPaperType = 3;
    def.ex.sPaperKind = 2;
    def.ex.sOffsetX = 7;
    def.ex.sOffsetY = -9;
    def.ex.wHalftone = 2;
    def.ex.wDensity = 4;
    def.ex.sColorPrintPath = 3;
    def.ex.lMatchLevel = 2;
    def.ex.sOverlayMode = 1;
    // The defaults record is the device mode followed directly by the property record, so the
    // second copy starts at ZV_DEVMODE_SIZE.
    std::vector<uint8_t> defaults(ZV_DEVMODE_SIZE + ZV_DEVPROP_SIZE);
    memcpy(defaults.data(), &def, ZV_DEVMODE_SIZE);
    memcpy(defaults.data() + ZV_DEVMODE_SIZE, &m_prop, ZV_DEVPROP_SIZE);
    zvres::ContainerWriter w;
    w.AddRaw(RES_MODELINFO, (uint16_t)m_iModel, std::vector<uint8_t>(pModel, pModel + cbModel));
    w.AddRaw(RES_DEFAULTS, (uint16_t)m_iModel, defaults);
    // The file is written through its host path and loaded through its Windows path; both must
    // name the same file.
    std::string host = zvplat::HostPath("C:\\fixtures\\defaults.rsc");
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    w.WriteFile(host);
    HANDLE hRes = LoadContainer("C:\\fixtures\\defaults.rsc");
    ASSERT_NE(hRes, nullptr);

    // The device mode starts from the ordinary default and not from def, so a value of def found
    // below can only have come from the container.
    DRIVERDEVMODE dm = m_def;
    dm.dm.dmOrientation = 0;
    dm.dm.dmCopies = -1;
    dm.dm.dmCollate = 5;
    dm.dm.dmScale = 10;
    dm.ex.sPaperType = -3;
    dm.ex.sPaperKind = 77;
    dm.ex.sOffsetX = 500;
    dm.ex.sOffsetY = -500;
    dm.ex.wHalftone = 9;
    dm.ex.wDensity = 9;
    dm.ex.sColorPrintPath = 9;
    dm.ex.lMatchLevel = 9;
    dm.ex.sOverlayMode = -1;
    DEVICEPROPERTY dp = m_prop;
    // Only the module handle is the new one. The model record, form base and paper table still
    // come from the fixture's module, which works because the model is the same.
    ASSERT_TRUE(ZVValidateDevMode(hRes, m_pmi, &dm, &dp, m_hPrinter, m_pfb, m_pTable));
    EXPECT_EQ(dm.dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm.dm.dmCopies, 3);
    EXPECT_EQ(dm.dm.dmCollate, 1);
    EXPECT_EQ(dm.dm.dmScale, 90);
    EXPECT_EQ(dm.ex.sPaperType, 3);
    EXPECT_EQ(dm.ex.sPaperKind, 2);
    EXPECT_EQ(dm.ex.sOffsetX, 7);
    EXPECT_EQ(dm.ex.sOffsetY, -9);
    EXPECT_EQ(dm.ex.wHalftone, 2);
    EXPECT_EQ(dm.ex.wDensity, 4);
    EXPECT_EQ(dm.ex.sColorPrintPath, 3);
    EXPECT_EQ(dm.ex.sImageMode, 3); // the coupling sees the repaired print path
    EXPECT_EQ(dm.ex.lMatchLevel, 2);
    EXPECT_EQ(dm.ex.sOverlayMode, 1);
    // This module belongs to the test; TearDown releases only the fixture's own m_hRes.
    FreeContainer(hRes);
}
