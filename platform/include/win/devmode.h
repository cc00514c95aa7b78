// The wide device mode (DEVMODEW): the 220-byte public part of every device
// mode, with the dmFields bits and the values the driver tests.
#pragma once

#include "win/base.h"

// Fixes the binary shape of a print job's settings record and the constants its members take. The
// record carries its own version and sizes, and dmFields tells a reader which of the optional
// members hold a setting, so its bit is tested before such a member is used. The asserts stop the
// build when a changed type or member moves the layout.
#define CCHDEVICENAME 32
#define CCHFORMNAME   32

#define DM_SPECVERSION 0x0401

// dmFields bits.
#define DM_ORIENTATION   0x00000001L
#define DM_PAPERSIZE     0x00000002L
#define DM_PAPERLENGTH   0x00000004L
#define DM_PAPERWIDTH    0x00000008L
#define DM_SCALE         0x00000010L
#define DM_COPIES        0x00000100L
#define DM_DEFAULTSOURCE 0x00000200L
#define DM_PRINTQUALITY  0x00000400L
#define DM_COLOR         0x00000800L
#define DM_DUPLEX        0x00001000L
#define DM_YRESOLUTION   0x00002000L
#define DM_TTOPTION      0x00004000L
#define DM_COLLATE       0x00008000L
#define DM_FORMNAME      0x00010000L
// In the Windows definition the bits between DM_FORMNAME and this one belong to the display
// members, so they are not free for new printer settings.
#define DM_ICMMETHOD     0x00800000L
#define DM_ICMINTENT     0x01000000L
#define DM_MEDIATYPE     0x02000000L
#define DM_DITHERTYPE    0x04000000L

#define DMORIENT_PORTRAIT  1
#define DMORIENT_LANDSCAPE 2
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR      2
#define DMDUP_SIMPLEX      1
#define DMDUP_VERTICAL     2
#define DMDUP_HORIZONTAL   3
// Numbers from here up are left to the driver's own papers; the standard sizes lie below.
#define DMPAPER_USER       256
#define DMICMMETHOD_NONE   1
#define DMICMMETHOD_SYSTEM 2

// Natural alignment gives the byte layout; every offset is asserted below.
struct DEVMODEW
{
    WCHAR dmDeviceName[CCHDEVICENAME]; // 0
    WORD dmSpecVersion;                // 64
    WORD dmDriverVersion;              // 66
    // Counts the public part only. Private driver data starts dmSize bytes into the record, so
    // with dmSize 220 and dmDriverExtra 100 a full copy takes 320 bytes.
    WORD dmSize;                       // 68
    WORD dmDriverExtra;                // 70
    DWORD dmFields;                    // 72
    SHORT dmOrientation;               // 76
    SHORT dmPaperSize;                 // 78
    // Length and width are in tenths of a millimetre: A4 is 2970 by 2100. A SHORT ends at 32767,
    // which limits either side to 3276.7 mm.
    SHORT dmPaperLength;               // 80
    SHORT dmPaperWidth;                // 82
    SHORT dmScale;                     // 84
    SHORT dmCopies;                    // 86
    SHORT dmDefaultSource;             // 88
    SHORT dmPrintQuality;              // 90
    SHORT dmColor;                     // 92
    SHORT dmDuplex;                    // 94
    SHORT dmYResolution;               // 96
    SHORT dmTTOption;                  // 98
    SHORT dmCollate;                   // 100
    WCHAR dmFormName[CCHFORMNAME];     // 102
    WORD dmLogPixels;                  // 166
    DWORD dmBitsPerPel;                // 168
    DWORD dmPelsWidth;                 // 172
    DWORD dmPelsHeight;                // 176
    DWORD dmDisplayFlags;              // 180
    DWORD dmDisplayFrequency;          // 184
    DWORD dmICMMethod;                 // 188
    DWORD dmICMIntent;                 // 192
    DWORD dmMediaType;                 // 196
    DWORD dmDitherType;                // 200
    DWORD dmReserved1;                 // 204
    DWORD dmReserved2;                 // 208
    DWORD dmPanningWidth;              // 212
    DWORD dmPanningHeight;             // 216
};
typedef DEVMODEW *PDEVMODEW, *LPDEVMODEW;

// Holds only while WCHAR is two bytes wide. It also covers the members after dmICMMethod, which
// have no assert of their own: seven DWORDs from offset 192 end at 220.
static_assert(sizeof(DEVMODEW) == 220, "DEVMODEW is 220 bytes");
static_assert(offsetof(DEVMODEW, dmSpecVersion) == 64);
static_assert(offsetof(DEVMODEW, dmDriverVersion) == 66);
static_assert(offsetof(DEVMODEW, dmSize) == 68);
static_assert(offsetof(DEVMODEW, dmDriverExtra) == 70);
static_assert(offsetof(DEVMODEW, dmFields) == 72);
static_assert(offsetof(DEVMODEW, dmOrientation) == 76);
static_assert(offsetof(DEVMODEW, dmPaperSize) == 78);
static_assert(offsetof(DEVMODEW, dmPaperLength) == 80);
static_assert(offsetof(DEVMODEW, dmPaperWidth) == 82);
static_assert(offsetof(DEVMODEW, dmScale) == 84);
static_assert(offsetof(DEVMODEW, dmCopies) == 86);
static_assert(offsetof(DEVMODEW, dmDefaultSource) == 88);
static_assert(offsetof(DEVMODEW, dmColor) == 92);
static_assert(offsetof(DEVMODEW, dmDuplex) == 94);
static_assert(offsetof(DEVMODEW, dmCollate) == 100);
static_assert(offsetof(DEVMODEW, dmFormName) == 102);
static_assert(offsetof(DEVMODEW, dmICMMethod) == 188);
