// Device fonts: the table the graphics DLL builds at device setup, the
// metrics resource (517) offsets it reads, and the layout of the device-font
// IFIMETRICS resource (519) shared by the resource generator and the driver.
#pragma once

#include <cstddef>

#include "win/base.h"

// ---- Device-font IFIMETRICS (resource 519, id = the entry's metrics id) ----
// Little-endian, every field at its natural alignment, 100 bytes.

#define ZVIFI_FAMILY_CCH 32

// fsStyle
#define ZVIFI_ITALIC         0x0001
#define ZVIFI_BOLD           0x0002
// fsSimulations: what the printer can make of the face
#define ZVIFI_SIM_ITALIC     0x0001
#define ZVIFI_SIM_BOLD       0x0002
// jPitchAndFamily, low bits
#define ZVIFI_FIXED_PITCH    0x01
#define ZVIFI_VARIABLE_PITCH 0x02

struct ZVIFIMETRICS
{
    DWORD cjThis;                          // 0: sizeof(ZVIFIMETRICS)
    WCHAR wszFamilyName[ZVIFI_FAMILY_CCH]; // 4: NUL-terminated; "@" first for a vertical face
    BYTE jWinCharSet;                      // 68
    BYTE jWinPitchAndFamily;               // 69
    WORD fsStyle;                          // 70
    WORD fsSimulations;                    // 72
    WCHAR wcFirstChar;                     // 74
    WCHAR wcLastChar;                      // 76
    WCHAR wcDefaultChar;                   // 78
    WORD fwdUnitsPerEm;                    // 80
    WORD fwdLowestPPEm;                    // 82: lowest readable size
    SHORT fwdMaxCharInc;                   // 84
    SHORT fwdAveCharWidth;                 // 86
    SHORT fwdWinAscender;                  // 88
    SHORT fwdWinDescender;                 // 90
    WORD ulAspectX;                        // 92: resolution the face is designed for
    WORD ulAspectY;                        // 94
    DWORD dwReserved;                      // 96
};
static_assert(sizeof(ZVIFIMETRICS) == 100);
static_assert(offsetof(ZVIFIMETRICS, jWinCharSet) == 68);
static_assert(offsetof(ZVIFIMETRICS, wcFirstChar) == 74);
static_assert(offsetof(ZVIFIMETRICS, fwdUnitsPerEm) == 80);
static_assert(offsetof(ZVIFIMETRICS, ulAspectY) == 94);

// ---- Font metrics resource (517, id = font id): the offsets read ----------
#define PFM_UNITS          4    // u16 unit count
#define PFM_CHARSET        20   // u8
#define PFM_FLAGS          26   // u8
#define PFM_HASWIDTHS      0x01 //   a width table follows the head
#define PFM_FIRSTCHAR      32   // u8
#define PFM_LASTCHAR       33   // u8
#define PFM_DEFAULTCHAR    34   // u8
#define PFM_WIDTHS         58   // (last - first + 2) u16 widths
#define PFM_EXT_FIRST      4    // extension block: u32 offset of the first record
#define PFM_EXT_SECOND     24   //   u32 offset of the second record
#define PFM_EXT_SIZE       28
#define PFM_FIRST_HEIGHT   10 // first record: s16 height in units
#define PFM_FIRST_SIZE     12
#define PFM_SECOND_WORD    12 // second record: u16 metrics word
#define PFM_SECOND_STRING  20 //   u32 offset of the string record
#define PFM_SECOND_SIZE    24
#define PFM_STRING_LENGTH  4 // string record: u16 length, bytes from 6
#define PFM_STRING_BYTES   6
// Read by the page command generator as well:
#define PFM_INTLEADING     10 // i16 internal leading
#define PFM_FIRST_MASTER   12 // first record (extended metrics): u16 master units
#define PFM_SECOND_CHARTAB 12 // second record (driver information): u16 character table id
#define PFM_SELECT_ROTATED 7  // bytes of the selection data's leading "ss" command

// ---- Character tables (resource 518, id from the font's driver information) --
// u16 kind, u8 first code, u8 last code, then per code from first to last:
// kind 0 a u16 offset (from the table's start) of the code's byte string, which
// runs to the next code's offset (the last one to the table's end); kind 1 one
// byte; kind 2 two bytes.
#define CHARTAB_HEAD    4
#define CHARTAB_STRINGS 0
#define CHARTAB_BYTE    1
#define CHARTAB_PAIR    2

// ---- The device-font table -----------------------------------------------

#define DEVFONT_MAX        100  // entries, numbered from 1
#define DEVFONT_TWIN_ID    2000 // metrics id of a twin = font id + this
#define DEVFONT_SELECT_MAX 64   // bytes of a selection string kept (cut beyond)
#define FONTLIST_CHARSET   4    // byte of a font list row

struct DEVFONTENTRY
{
    LONG lNumber; // the entry's own number, the engine's face index
    WORD wReserved;
    WORD wFontId;       // the font list row's font id
    WORD wMetricsWord;  // word at +12 of the metrics' second record
    LONG lTwin;         // 1 for the second entry of a font of the printer's character set
    LONG lHeight;       // dots at the base resolution Y
    WORD wMetricsId;    // font id, or font id + DEVFONT_TWIN_ID for the twin
    ZVIFIMETRICS *pIfi; // copy of resource 519 where the build keeps one, else NULL
    WORD cbSelect;
    BYTE abSelect[DEVFONT_SELECT_MAX];
};

// One allocation; the PDEV keeps the count of all entries and a pointer to
// aEntry[0], so entry n is pDevFonts[n - 1].
struct DEVFONTTABLE
{
    DWORD cAll;
    DWORD cModel;
    DWORD cOption;
    DEVFONTENTRY aEntry[DEVFONT_MAX];
};
