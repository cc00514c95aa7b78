// The device capability records a graphics driver fills at DrvEnablePDEV:
// GDIINFO (264 bytes of 32-bit fields) and DEVINFO with its logical fonts.
#pragma once

#include "win/base.h"

// Describes a device's size, resolution, colours and default fonts to the engine in two plain
// records. The palette type is only declared, which is enough for the pointer in DEVINFO and
// avoids including win/engine.h, which itself includes this header.
struct HPALETTE__;

#include "win/logfont.h"

struct CIECHROMA
{
    LONG x;
    LONG y;
    LONG Y;
};

struct COLORINFO
{
    CIECHROMA Red, Green, Blue, Cyan, Magenta, Yellow, AlignmentWhite;
    LONG RedGamma, GreenGamma, BlueGamma;
    LONG MagentaInCyanDye, YellowInCyanDye, CyanInMagentaDye;
    LONG YellowInMagentaDye, CyanInYellowDye, MagentaInYellowDye;
};

struct GDIINFO
{
    ULONG ulVersion;
    ULONG ulTechnology;
    ULONG ulHorzSize;
    ULONG ulVertSize;
    ULONG ulHorzRes;
    ULONG ulVertRes;
    ULONG cBitsPixel;
    ULONG cPlanes;
    ULONG ulNumColors;
    ULONG flRaster;
    ULONG ulLogPixelsX;
    ULONG ulLogPixelsY;
    ULONG flTextCaps;
    ULONG ulDACRed;
    ULONG ulDACGreen;
    ULONG ulDACBlue;
    ULONG ulAspectX;
    ULONG ulAspectY;
    ULONG ulAspectXY;
    LONG xStyleStep;
    LONG yStyleStep;
    LONG denStyleStep;
    // Unnamed pair with the shape of POINTL, as the next one has that of SIZEL; both types come
    // from win/engine.h, which is not included here.
    struct
    {
        LONG x;
        LONG y;
    } ptlPhysOffset;
    struct
    {
        LONG cx;
        LONG cy;
    } szlPhysSize;
    ULONG ulNumPalReg;
    COLORINFO ciDevice;
    ULONG ulDevicePelsDPI;
    ULONG ulPrimaryOrder;
    ULONG ulHTPatternSize;
    ULONG ulHTOutputFormat;
    ULONG flHTFlags;
    ULONG ulVRefresh;
    ULONG ulBltAlignment;
    ULONG ulPanningHorzRes;
    ULONG ulPanningVertRes;
};
// That is 66 fields of 4 bytes: 22 before the two pairs, 4 in them, ulNumPalReg, 30 in COLORINFO
// and 9 after it.
static_assert(sizeof(GDIINFO) == 264);

#define DT_RASPRINTER         2
#define GDI_DRIVER_VERSION    0x0300
#define HT_FLAG_HAS_BLACK_DYE 0x00000002
#define HT_PATSIZE_8x8_M      6
#define HT_FORMAT_1BPP        0
#define PRIMARY_ORDER_ABC     0

struct DEVINFO
{
    // GCAPS_ bits combined with OR; the two defined below give 0x00202000 together.
    ULONG flGraphicsCaps;
    LOGFONTW lfDefaultFont;
    LOGFONTW lfAnsiVarFont;
    LOGFONTW lfAnsiFixFont;
    ULONG cFonts;
    ULONG iDitherFormat;
    USHORT cxDither;
    USHORT cyDither;
    HPALETTE__ *hpalDefault;
};

#define GCAPS_DITHERONREALIZE 0x00200000
#define GCAPS_DONTJOURNAL     0x00002000
