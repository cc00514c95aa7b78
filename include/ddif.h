// The data interface of the printer interface DLL: a caller's block holding a
// device mode, the data ids of single print settings, their result codes and
// the records the ids read and write.
#pragma once

#include <cstddef>

#include "win/base.h"

// Model record bits only the data interface reads.
// Byte 84 bit 0x40 offers paper kinds here; the basic page's paper kinds are
// another bit (0x08).
#define MI79_SHIFT        0x40 // shift printing
#define MI84_PRINTERKINDS 0x40 // paper kinds offered

// The caller's block.
#define DDB_DEVMODE_OFF  122 // u16 offset from the block's start to the public device mode
#define DDB_DRIVINFO     128 // char[32] driver information string
#define DDB_DRIVINFO_CCH 32
#define DDB_EXTRA_OFF    424 // u16 offset to the private part (672 bytes)
#define DDB_PRINTER      638 // char[] ANSI printer name, NUL-terminated
#define DDB_PRINTER_CCH  256 // the name's field: a terminator must lie inside it
#define DDB_FIXED_SIZE   (DDB_PRINTER + DDB_PRINTER_CCH)

// ZVDD_GetDrivInfo's answer: u16 32 and the 32-byte string.
#define DD_DRIVINFO_SIZE 34

// Results.
#define DD_OK          0
#define DD_UNKNOWN     -1 // data id not handled, or no memory
#define DD_INVALID     -2 // invalid argument or value
#define DD_UNSUPPORTED -3 // not supported by the model, or not permitted
#define DD_NOMODEL     -5 // model record missing
#define DD_NOPRINTER   -6 // printer cannot be opened
#define DD_FAILURE     -7 // printer, resource, tag library or form module failure

// Data ids.
#define DDID_COPIES        10
#define DDID_ORIENTATION   20
#define DDID_PAPERSIZE     30
#define DDID_SOURCE        40
#define DDID_MEDIA         60
#define DDID_PAGESPERSHEET 90
#define DDID_ZOOM          120
#define DDID_OVERLAY       130
#define DDID_HALFTONE      140
#define DDID_TTSUBST       150
#define DDID_DUPLEX        160
#define DDID_RESOLUTION    170
#define DDID_UPSIDEDOWN    180
#define DDID_POSITION      190
#define DDID_PAPERSIZE_EX  202
#define DDID_COLLATE       220
#define DDID_OUTPUTTRAY    230
#define DDID_PRINTMODE     240
#define DDID_WATERMARK     250
#define DDID_OVERLAY_EX    260
#define DDID_FORMMEMORY    270
#define DDID_PAPERKIND     280
#define DDID_MAILBOX       290
#define DDID_SHIFT         300
#define DDID_STAPLE        310

// A list answer: the count, the element size (2) and the caller's array,
// which receives the values when it is given (NULL: the count only).
struct DDLIST
{
    WORD cValues;
    WORD cbValue;
    PWORD pwValues;
};

// The print-mode range: {3, 2, 2} and the caller's array of two values.
struct DDPRINTMODERANGE
{
    WORD wKind;
    WORD cValues;
    WORD cbValue;
    PWORD pwValues;
};

// Paper size, short form (id 30).
struct DDPAPERRANGE
{
    WORD wMaxWidth, wMaxLength, wMinWidth, wMinLength; // 0.1 mm
    WORD cPapers;
    PWORD pwNumbers; // the paper number of every model paper, when given
};
struct DDPAPER
{
    WORD wWidth, wLength, wPrnWidth, wPrnLength, wLeft, wTop; // 0.1 mm
    WORD wNumber;
};
struct DDPAPERSET
{
    WORD wWidth, wLength, wNumber;
};

// Paper size, long form (id 202): a version header {1, size} and 32-bit fields.
struct DDHEADER
{
    DWORD dwVersion; // 1
    DWORD cbSize;
};
struct DDPAPERRANGEEX
{
    DDHEADER h; // {1, 32}
    DWORD dwMaxWidth, dwMaxLength, dwMinWidth, dwMinLength;
    DWORD cPapers;
    DWORD dwReserved;
    PDWORD pdwNumbers;
};
struct DDPAPEREX
{
    DDHEADER h; // {1, 36}
    DWORD dwWidth, dwLength, dwPrnWidth, dwPrnLength, dwLeft, dwTop, dwNumber;
};
struct DDPAPERSETEX
{
    DDHEADER h; // {1, 20}
    DWORD dwWidth, dwLength, dwNumber;
};

// Pages per sheet (id 90).
struct DDPAGES
{
    WORD wPages;
    SHORT sArrangement;
    WORD wBorder;
};

// Zoom (id 120).
struct DDZOOM
{
    WORD wRatio;
    WORD wMax, wMin; // Range only: 200 and 50
    WORD wPaper;
    WORD wMode; // 0 none, 1 ratio, 3 fit
    WORD wFitKind;
};

// Halftone (id 140).
struct DDHALFTONE
{
    WORD wMode, wHalftone, wDensity;
};
struct DDHALFTONERANGE
{
    WORD awValues[15];
};

// Duplex (id 160).
struct DDDUPLEX
{
    WORD wMode, wEdge, wMargin1, wMargin2;
};

// Print position (id 190).
struct DDPOSRANGE
{
    WORD wMaxX, wMaxY, wMinX, wMinY, wStep;
};
struct DDPOS
{
    SHORT sX, sY;
};

// Print mode (id 240).
struct DDPRINTMODE
{
    WORD wKind; // 3
    WORD wMode; // 8 or 9
};

// Output tray (id 230).
struct DDTRAYRANGE
{
    WORD wLastMailbox;
    WORD cTrays;
    PWORD pwTrays; // tray numbers 1..6, when given
};
struct DDTRAY
{
    WORD wTray;      // 1..6
    DWORD dwMailbox; // mailbox selection of tray 3
};

// Mailboxes (id 290): the range is a DDTRAYRANGE of mailbox numbers 1..4;
// Get and Set use a DDTRAY of the sorting mode (1..4) and the selection.

// Watermark (id 250); off answers the first field only.
struct DDWATERMARK
{
    WORD wOn;
    WORD wPositionMask;       // one bit of 1..16
    SHORT sOffsetX, sOffsetY; // -50..50
    WORD wSize;               // 0..100
    WORD wOne;                // 1
    WORD wDensity;            // 0..100
    CHAR szName[32];          // the record's name in the tag data
    WORD wKind;               // 0 image or text, 1 text with font and angle
    WORD wFontId;             // 1..8
    WORD wStyle;              // 0x01, 0x02
    SHORT sAngle;             // -180..180
    CHAR szImage[260];
};

// Stapling (id 310).
struct DDSTAPLE
{
    WORD wOn;
    WORD wPosition; // 1..5
};

// Form memory level (id 270): the caller's record holds the level, in
// kilobytes, as a u16 at this offset.
#define DD_FORMMEM_FIELD 264

// Overlay forms (ids 130 and 260) and the form memory level (id 270) share
// one record: a mode or kind, a form number (130), the form's name, the
// level and the page choice.
struct DDFORM
{
    WORD wMode;       // 130: 0 off, 1 by name, 2 by number, 4 by name; 260: the kind
    SHORT sNumber;    // 130: the form number, -1 for a form chosen by name
    CHAR szName[260]; // ANSI
    WORD wLevel;      // kilobytes (id 270)
    WORD wPage;       // 260: page choice 1 or 2
};
static_assert(sizeof(DDFORM) == 268);
static_assert(offsetof(DDFORM, szName) == 4);
static_assert(offsetof(DDFORM, wLevel) == DD_FORMMEM_FIELD);
static_assert(offsetof(DDFORM, wPage) == 266);
