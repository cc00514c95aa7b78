// The job's settings block JOBSETTINGS, the StartDoc records that carry it
// in the spooled stream (types 17 and 18) and the 16-byte pass-through
// marker (type 23). Byte-exact, little-endian: they are stored in the
// despooler's settings files and travel in the spooled stream.
#pragma once

#include <cstddef>

#include "devmode.h"
#include "journal.h" // the record types 17, 18 and 23

#define JOBSETTINGS_SIZE        1312
#define JOBSETTINGS_HEAD_SIZE   640
#define STARTDOC_HEAD_SIZE      4
#define STARTDOC_RECORD_SIZE    (STARTDOC_HEAD_SIZE + JOBSETTINGS_SIZE) // 1316
#define PASSTHROUGH_MARKER_SIZE 16
#define PASSTHROUGH_MAKER       "ZORVA"

struct JOBSETTINGS
{
    WORD wModelId;             // 0x000
    WORD wOutputPaperCode;     // 0x002
    DWORD dwSurfaceWidth;      // 0x004 dots
    DWORD dwSurfaceLength;     // 0x008
    DWORD dwPrintableWidth;    // 0x00C
    DWORD dwPrintableLength;   // 0x010
    DWORD adwZero14[2];        // 0x014
    DWORD dwGlyphCache;        // 0x01C
    DWORD dwZero20;            // 0x020
    WORD wOrientation;         // 0x024: 1 portrait
    WORD wPaper;               // 0x026: printer paper id, 256 user size
    SHORT sCopies;             // 0x028
    WORD wSource;              // 0x02A
    WORD wColor;               // 0x02C: dmColor, 2 colour
    WORD wCollate;             // 0x02E
    WORD wZero30;              // 0x030
    WORD wBooklet;             // 0x032
    DWORD dwMemory;            // 0x034
    CHAR szDataFile[MAX_PATH]; // 0x038
    CHAR szDocument[64];       // 0x13C
    CHAR szPrinter[MAX_PATH];  // 0x17C
    DRIVEREXTRA ex;            // 0x280
};
typedef JOBSETTINGS *PJOBSETTINGS;
typedef const JOBSETTINGS *PCJOBSETTINGS;

static_assert(sizeof(JOBSETTINGS) == JOBSETTINGS_SIZE, "JOBSETTINGS is 1312 bytes");
static_assert(offsetof(JOBSETTINGS, dwSurfaceWidth) == 0x004);
static_assert(offsetof(JOBSETTINGS, dwPrintableLength) == 0x010);
static_assert(offsetof(JOBSETTINGS, dwGlyphCache) == 0x01C);
static_assert(offsetof(JOBSETTINGS, wOrientation) == 0x024);
static_assert(offsetof(JOBSETTINGS, wPaper) == 0x026);
static_assert(offsetof(JOBSETTINGS, sCopies) == 0x028);
static_assert(offsetof(JOBSETTINGS, wSource) == 0x02A);
static_assert(offsetof(JOBSETTINGS, wColor) == 0x02C);
static_assert(offsetof(JOBSETTINGS, wCollate) == 0x02E);
static_assert(offsetof(JOBSETTINGS, wBooklet) == 0x032);
static_assert(offsetof(JOBSETTINGS, dwMemory) == 0x034);
static_assert(offsetof(JOBSETTINGS, szDataFile) == 0x038);
static_assert(offsetof(JOBSETTINGS, szDocument) == 0x13C);
static_assert(offsetof(JOBSETTINGS, szPrinter) == 0x17C);
static_assert(offsetof(JOBSETTINGS, ex) == JOBSETTINGS_HEAD_SIZE);
static_assert(offsetof(JOBSETTINGS, dwPrintableWidth) == 0x00C);
// A private field at device-mode offset N lies at JOBSETTINGS offset N + 420.
#define JS_EX_OFFSET(f) (offsetof(JOBSETTINGS, ex) + offsetof(DRIVEREXTRA, f))
static_assert(JS_EX_OFFSET(lOverlayNumber) == 0x2C0);
static_assert(JS_EX_OFFSET(szReservePassword) == 1092);
// The private fields that the page command generator reads.
static_assert(JS_EX_OFFSET(sImageMode) == 0x286);
static_assert(JS_EX_OFFSET(sResX) == 0x28C && JS_EX_OFFSET(sResY) == 0x28E);
static_assert(JS_EX_OFFSET(wLayout) == 0x292);
static_assert(JS_EX_OFFSET(sUserUnit) == 0x296 && JS_EX_OFFSET(sUserUnit2) == 0x29C);
static_assert(JS_EX_OFFSET(wZoomX) == 0x2A4 && JS_EX_OFFSET(wZoomY) == 0x2A6);
static_assert(JS_EX_OFFSET(sOutputPaper) == 0x2A8 && JS_EX_OFFSET(sMergeKind) == 0x2AA);
static_assert(JS_EX_OFFSET(sBindEdge) == 0x2B0);
static_assert(JS_EX_OFFSET(sBindMargin1) == 0x2B2 && JS_EX_OFFSET(sBindMargin2) == 0x2B4);
static_assert(JS_EX_OFFSET(sOffsetX) == 0x2B6 && JS_EX_OFFSET(sOffsetY) == 0x2B8);
static_assert(JS_EX_OFFSET(wPaperFlags) == 0x2BC && JS_EX_OFFSET(sOverlayMode) == 0x2BE);
static_assert(JS_EX_OFFSET(sOverlayMemory) == 0x2C6);
static_assert(JS_EX_OFFSET(wHalftone) == 0x2D2 && JS_EX_OFFSET(wDensity) == 0x2D4);
static_assert(JS_EX_OFFSET(wGraphicsFlags) == 0x30A);
static_assert(JS_EX_OFFSET(dwJobFlags) == 0x48C && JS_EX_OFFSET(sPaperKind) == 0x4C4);

// StartDoc record: the head, then JOBSETTINGS. The u16 at byte 2 counts
// further bytes after the block (rounded up to 4 in 16 bits); 0 as written.
struct STARTDOCHEAD
{
    BYTE bType; // JNL_STARTDOC or JNL_RESTARTDOC
    BYTE bZero;
    WORD wExtra;
};
static_assert(sizeof(STARTDOCHEAD) == STARTDOC_HEAD_SIZE);

struct STARTDOCRECORD
{
    STARTDOCHEAD head;
    JOBSETTINGS js;
};
static_assert(sizeof(STARTDOCRECORD) == STARTDOC_RECORD_SIZE, "StartDoc record is 1316 bytes");

// Pass-through marker: the raw data of dwLength bytes follows, unpadded.
struct PASSTHROUGHMARKER
{
    BYTE bType; // JNL_PASSTHROUGH
    BYTE abZero[3];
    DWORD dwLength;
    CHAR szMaker[8]; // "ZORVA", NUL-padded
};
static_assert(sizeof(PASSTHROUGHMARKER) == PASSTHROUGH_MARKER_SIZE);
static_assert(offsetof(PASSTHROUGHMARKER, dwLength) == 4);
static_assert(offsetof(PASSTHROUGHMARKER, szMaker) == 8);
