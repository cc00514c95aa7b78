// The driver's device mode: the 220-byte public DEVMODEW followed by the
// 672-byte private part DRIVEREXTRA, 892 bytes in all. The private part
// travels whole (JOBSETTINGS, despooler files); bytes without a name here are
// carried unchanged by every copy, merge and conversion.
#pragma once

#include "win/devmode.h"

#define ZV_DRIVER_VERSION     0x0300
#define ZV_DRIVER_VERSION_OLD 0x0100 // the older private layout, converted on merge
#define ZV_DRIVEREXTRA_SIZE   672
// The public part's 220 bytes plus 672. In a model's default resource the device property record
// starts at this same offset, so a change of size here would move that record too.
#define ZV_DEVMODE_SIZE       892

// One colour adjustment block.
struct CMINFO
{
    // Six 2-byte values and the two words after them make 16 bytes with no padding, so the three
    // blocks of aCM lie 16 bytes apart.
    SHORT asValue[6]; // adjustments, -25..25
    SHORT sFlag;      // 1 or 2
    SHORT sMode;      // 2..4
};
static_assert(sizeof(CMINFO) == 16);

// Offsets inside the 288-byte watermark block (record offset 380) that the
// settings library checks.
#define WMB_KIND       2   // u16 kind word, 0 or 1
// This and the other WMB_ offsets count from the start of the block, not of the record: add 380
// for the record offset, so the colour at 272 lies at 652.
#define WMB_FLAGS      4   // u16 flags; 0x08: the watermark does not stop journaling
#define WMB_IMAGEFILE  8   // char[260] image file
#define WMB_FONTID     268 // u16 font id
#define WMB_COLOR      272 // u32 colour, at most 0xFFFFFF
#define WMB_DENSITY    276 // u16, at most 100
// The fields marked s16 must be read as signed 16-bit values; an offset of -50 read as a WORD
// would come out as 65486 and fail its range.
#define WMB_ANGLE      278 // s16, -180..180
#define WMB_POSITION   280 // u16, 0..4
#define WMB_SIZE       282 // u16, 0..100
#define WMB_OFFSETX    284 // s16, -50..50
#define WMB_OFFSETY    286 // s16, -50..50
#define WMB_BLOCK_SIZE 288

// Layout flags (wLayout).
#define LAYOUT_FIT        0x0001
// The bits 0x0040, 0x0400, 0x2000 and 0x8000 of wLayout have no name in this list. Set or clear
// single flags with a mask rather than assigning the whole word, so that those bits survive.
#define LAYOUT_ZOOM       0x0002
#define LAYOUT_DUPLEX     0x0004
#define LAYOUT_MERGE      0x0008
// The page command generator keeps this same bit as DSPL_DF_ROTATE, which selects its second pair
// of orientation codes.
#define LAYOUT_UPSIDEDOWN 0x0010
#define LAYOUT_BIT20      0x0020
#define LAYOUT_FRAME      0x0080
#define LAYOUT_WATERMARK  0x0100
#define LAYOUT_BIT200     0x0200
#define LAYOUT_REVERSE    0x0800
#define LAYOUT_ZOOMPOS2   0x1000
#define LAYOUT_PRNCOLLATE 0x4000

// Job flags (dwJobFlags).
#define JOB_NOJOURNAL 0x0002
#define JOB_BACKFIRST 0x0010
#define JOB_COLLATE   0x0020
#define JOB_COATED    0x0080
#define JOB_RESERVE   0x0800

// Paper handling and panel flags (wPaperFlags).
#define PAPERF_PANEL      0x0001 // kept only when the model has the panel feature
#define PAPERF_COLORLINK  0x0002 // read by the colour coupling
#define PAPERF_MANUALFEED 0x1000
#define PAPERF_CONTINUOUS 0x2000
#define PAPERF_SHIFT      0x4000
#define PAPERF_STAPLE     0x8000

#define OUTTRAY_MAILBOX 303

// The number beside each field is its offset in the whole 892-byte record, not in this structure:
// wLayout at 238 is 18 bytes into DRIVEREXTRA. The layout relies on natural alignment without
// packing, so each 32-bit field has to stay at a multiple of 4, and a field added or resized in
// the middle moves everything after it.
struct DRIVEREXTRA
{
    // The size covers the whole private part, this word included.
    WORD wPrivSize;                   // 220: always 672
    SHORT sGraphicsSwitch;            // 222
    SHORT sResClass;                  // 224
    SHORT sImageMode;                 // 226
    BYTE abImageSub[2];               // 228
    SHORT sColorPath;                 // 230
    SHORT sResX;                      // 232
    SHORT sResY;                      // 234
    SHORT sPaperType;                 // 236
    WORD wLayout;                     // 238
    SHORT sOutputTray;                // 240
    // Gives the unit of the width and length that follow: 210 mm is stored as 2100 with unit 1,
    // and 8.5 inches as 850 with unit 0.
    SHORT sUserUnit;                  // 242: 1 = 0.1 mm, 0 = 0.01 inch
    WORD wUserWidth;                  // 244
    WORD wUserLength;                 // 246
    // A second unit, width and length, laid out in the same order as the three fields at 242.
    SHORT sUserUnit2;                 // 248
    WORD wUserWidth2;                 // 250
    WORD wUserLength2;                // 252
    // Holds the place of two carried bytes; without it wZoomX would slide from 256 to 254. The
    // other sCarried and abCarried members keep later fields in place in the same way.
    SHORT sCarried254;                // 254
    WORD wZoomX;                      // 256
    WORD wZoomY;                      // 258
    SHORT sOutputPaper;               // 260
    SHORT sMergeKind;                 // 262
    WORD wMergeArrange;               // 264
    WORD wMergeOrder;                 // 266
    SHORT sBindEdge;                  // 268
    SHORT sBindMargin1;               // 270
    SHORT sBindMargin2;               // 272
    SHORT sOffsetX;                   // 274
    SHORT sOffsetY;                   // 276
    WORD wFontFlags;                  // 278
    WORD wPaperFlags;                 // 280
    SHORT sOverlayMode;               // 282
    LONG lOverlayNumber;              // 284
    SHORT sOverlaySub;                // 288
    SHORT sOverlayMemory;             // 290
    SHORT sCarried292;                // 292
    SHORT sColorPrintPath;            // 294
    SHORT sResCopyX;                  // 296
    SHORT sResCopyY;                  // 298
    SHORT sColorCopy;                 // 300
    WORD wHalftone;                   // 302
    WORD wDensity;                    // 304
    SHORT sColorPreset;               // 306
    // Three blocks of 16 bytes fill 308 to 355, which puts sMatching at 356.
    CMINFO aCM[3];                    // 308, 324, 340
    SHORT sMatching;                  // 356
    WORD wGraphicsFlags;              // 358
    SHORT sPrintMode;                 // 360
    SHORT sMatchSub;                  // 362
    SHORT sCarried364;                // 364
    BYTE abCarried366[4];             // 366
    SHORT sMatchTable;                // 370
    LONG lMatchIntent;                // 372
    LONG lMatchLevel;                 // 376
    // Kept as raw bytes and read through the WMB_ offsets; 380 + 288 = 668, where dwReserveMode
    // begins.
    BYTE abWatermark[WMB_BLOCK_SIZE]; // 380
    DWORD dwReserveMode;              // 668
    // The 672 here is a record offset and only happens to equal the size of the private part. The
    // three texts are CHAR arrays, so their lengths are in bytes: 8 + 16 + 16 = 40 bytes, up to
    // 711.
    CHAR szReservePassword[8];        // 672
    CHAR szReserveUser[16];           // 680
    CHAR szReserveJob[16];            // 696
    // The conversion fills 30 of these 32 bytes; the last two, 742 and 743, bring dwJobFlags to a
    // multiple of 4.
    BYTE abCarried712[32];            // 712 (712..741 filled by the older-layout conversion)
    DWORD dwJobFlags;                 // 744
    BYTE abCarried748[52];            // 748
    SHORT sPaperKind;                 // 800
    SHORT sStaplePos;                 // 802
    DWORD dwMailbox;                  // 804
    SHORT sPrintDensity;              // 808
    SHORT sBookletSheets;             // 810
    DWORD dwHeaderItems;              // 812
    BYTE abCarried816[4];             // 816
    DWORD dwHeaderFlags;              // 820
    BYTE abCarried824[68];            // 824
};
static_assert(sizeof(DRIVEREXTRA) == ZV_DRIVEREXTRA_SIZE, "DRIVEREXTRA is 672 bytes");

// A DEVMODEW pointer may be viewed as this type only when all 892 bytes are really there, since ex
// lies directly behind the public part.
struct DRIVERDEVMODE
{
    DEVMODEW dm;
    DRIVEREXTRA ex;
};
typedef DRIVERDEVMODE *PDRIVERDEVMODE;
static_assert(sizeof(DRIVERDEVMODE) == ZV_DEVMODE_SIZE, "DRIVERDEVMODE is 892 bytes");

// Turns a private field into its record offset by adding the start of ex: for wLayout 220 + 18 =
// 238, the number noted beside the field.
#define DDM_OFFSET(f) (offsetof(DRIVERDEVMODE, ex) + offsetof(DRIVEREXTRA, f))
// Also pins the public part at 220 bytes. Not every field is checked below: a neighbour's check
// catches a shift, but two unchecked fields of equal size, such as wHalftone and wDensity, could
// change places without an error.
static_assert(DDM_OFFSET(wPrivSize) == 220);
static_assert(DDM_OFFSET(sGraphicsSwitch) == 222);
static_assert(DDM_OFFSET(sImageMode) == 226);
static_assert(DDM_OFFSET(abImageSub) == 228);
static_assert(DDM_OFFSET(sColorPath) == 230);
static_assert(DDM_OFFSET(sResX) == 232);
static_assert(DDM_OFFSET(sResY) == 234);
static_assert(DDM_OFFSET(sPaperType) == 236);
static_assert(DDM_OFFSET(wLayout) == 238);
static_assert(DDM_OFFSET(sOutputTray) == 240);
static_assert(DDM_OFFSET(sUserUnit) == 242);
static_assert(DDM_OFFSET(sUserUnit2) == 248);
static_assert(DDM_OFFSET(wZoomX) == 256);
static_assert(DDM_OFFSET(sOutputPaper) == 260);
static_assert(DDM_OFFSET(sMergeKind) == 262);
static_assert(DDM_OFFSET(sBindEdge) == 268);
static_assert(DDM_OFFSET(sOffsetX) == 274);
static_assert(DDM_OFFSET(wFontFlags) == 278);
static_assert(DDM_OFFSET(wPaperFlags) == 280);
static_assert(DDM_OFFSET(sOverlayMode) == 282);
static_assert(DDM_OFFSET(lOverlayNumber) == 284);
static_assert(DDM_OFFSET(sOverlayMemory) == 290);
static_assert(DDM_OFFSET(sColorPrintPath) == 294);
static_assert(DDM_OFFSET(sColorCopy) == 300);
static_assert(DDM_OFFSET(sColorPreset) == 306);
static_assert(DDM_OFFSET(aCM) == 308);
static_assert(DDM_OFFSET(sMatching) == 356);
static_assert(DDM_OFFSET(wGraphicsFlags) == 358);
static_assert(DDM_OFFSET(sPrintMode) == 360);
static_assert(DDM_OFFSET(sMatchTable) == 370);
static_assert(DDM_OFFSET(lMatchIntent) == 372);
static_assert(DDM_OFFSET(lMatchLevel) == 376);
static_assert(DDM_OFFSET(abWatermark) == 380);
static_assert(DDM_OFFSET(dwReserveMode) == 668);
static_assert(DDM_OFFSET(szReservePassword) == 672);
static_assert(DDM_OFFSET(szReserveUser) == 680);
static_assert(DDM_OFFSET(szReserveJob) == 696);
static_assert(DDM_OFFSET(abCarried712) == 712);
static_assert(DDM_OFFSET(dwJobFlags) == 744);
static_assert(DDM_OFFSET(sPaperKind) == 800);
static_assert(DDM_OFFSET(sStaplePos) == 802);
static_assert(DDM_OFFSET(dwMailbox) == 804);
static_assert(DDM_OFFSET(sPrintDensity) == 808);
static_assert(DDM_OFFSET(sBookletSheets) == 810);
static_assert(DDM_OFFSET(dwHeaderItems) == 812);
// The tail behind this field is held by the size check instead: 820 + 4 + 68 = 892.
static_assert(DDM_OFFSET(dwHeaderFlags) == 820);
