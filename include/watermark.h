// Watermark records: the font record stored with a mark, the 756-byte record
// of the printer's tag data (category 1) whose first 288 bytes are the block
// of the device mode, and the working record that the watermark module keeps
// in memory for each mark of a list.
#pragma once

#include <cstddef>

#include "devmode.h"
#include "win/base.h"
#include "win/rect.h"

#define WM_LIST_MAX       23 // working records in one list
#define WM_USER_MAX       10 // user marks a printer may hold
#define WM_NAME_SIZE      32 // name field (30 characters in the add dialog)
#define WM_NAME_MAX       30
#define WM_TEXT_SIZE      64 // text field (62 characters)
#define WM_TEXT_MAX       62
#define WM_PATH_SIZE      260 // image and thumbnail fields
#define WM_PATH_MAX       255
#define WM_FACE_SIZE      64
#define WM_TAGRECORD_SIZE 756
#define WM_NEW_ID         255 // a mark added but not yet inserted into the tag data

// Flags word of the tag record and the block.
#define WMF_CHOICE     0x0001 // the second of the choice radios
#define WMF_PREDEFINED 0x0002 // came with the tag data
#define WMF_TEXT       0x0004 // a text mark
#define WMF_RESBITMAP  0x0008 // the image field starts with a stamp-resource bitmap id

// Options of one call: every mark black, the colour choice hidden.
#define WMOPT_BLACKONLY 0x0004

// A logical font with a 64-byte face name, as stored in the tag record.
struct WMLOGFONT
{
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement; // tenths of a degree
    LONG lfOrientation;
    LONG lfWeight; // 400 normal, 700 bold
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[WM_FACE_SIZE];
};
static_assert(sizeof(WMLOGFONT) == 92);
static_assert(offsetof(WMLOGFONT, lfWeight) == 16);
static_assert(offsetof(WMLOGFONT, lfCharSet) == 23);
static_assert(offsetof(WMLOGFONT, lfOutPrecision) == 24);
static_assert(offsetof(WMLOGFONT, lfFaceName) == 28);

// The record of one mark in the tag data, little-endian. Bytes 0..287 are
// the device mode's watermark block (DRIVERDEVMODE 380..667).
struct WATERMARKTAGRECORD
{
    WORD wId;                   // 0: sub-id in the tag data
    WORD wKind;                 // 2: 0 in every record this module writes
    WORD wFlags;                // 4: WMF_
    WORD wReserved;             // 6
    CHAR szImage[WM_PATH_SIZE]; // 8: image file, or a resource id (WMF_RESBITMAP)
    WORD wFontId;               // 268: read by the settings library for kind 1; never written here
    WORD wFontStyle;            // 270: likewise
    DWORD dwColor;              // 272: (blue << 16) | (green << 8) | red
    WORD wDensity;              // 276: 0..100
    SHORT sAngle;               // 278: degrees, -180..180
    SHORT sPosition;            // 280: 0..4
    WORD wSize;                 // 282: 1..100
    SHORT sOffsetX;             // 284: -50..50
    SHORT sOffsetY;             // 286: -50..50
    CHAR szName[WM_NAME_SIZE];  // 288
    CHAR szText[WM_TEXT_SIZE];  // 320
    CHAR szThumb[WM_PATH_SIZE]; // 384
    LONG alRect[4];             // 644: left, top, right, bottom in the 10000 x 10000 space
    WMLOGFONT lf;               // 660
    WORD wCircle;               // 752
    WORD wBox;                  // 754
};
static_assert(sizeof(WATERMARKTAGRECORD) == WM_TAGRECORD_SIZE);
static_assert(offsetof(WATERMARKTAGRECORD, wKind) == WMB_KIND);
static_assert(offsetof(WATERMARKTAGRECORD, wFlags) == WMB_FLAGS);
static_assert(offsetof(WATERMARKTAGRECORD, szImage) == WMB_IMAGEFILE);
static_assert(offsetof(WATERMARKTAGRECORD, wFontId) == WMB_FONTID);
static_assert(offsetof(WATERMARKTAGRECORD, dwColor) == WMB_COLOR);
static_assert(offsetof(WATERMARKTAGRECORD, wDensity) == WMB_DENSITY);
static_assert(offsetof(WATERMARKTAGRECORD, sAngle) == WMB_ANGLE);
static_assert(offsetof(WATERMARKTAGRECORD, sPosition) == WMB_POSITION);
static_assert(offsetof(WATERMARKTAGRECORD, wSize) == WMB_SIZE);
static_assert(offsetof(WATERMARKTAGRECORD, sOffsetX) == WMB_OFFSETX);
static_assert(offsetof(WATERMARKTAGRECORD, sOffsetY) == WMB_OFFSETY);
static_assert(offsetof(WATERMARKTAGRECORD, szName) == WMB_BLOCK_SIZE);
static_assert(offsetof(WATERMARKTAGRECORD, szText) == 320);
static_assert(offsetof(WATERMARKTAGRECORD, szThumb) == 384);
static_assert(offsetof(WATERMARKTAGRECORD, alRect) == 644);
static_assert(offsetof(WATERMARKTAGRECORD, lf) == 660);
static_assert(offsetof(WATERMARKTAGRECORD, wCircle) == 752);
static_assert(offsetof(WATERMARKTAGRECORD, wBox) == 754);

// The working record of one mark (memory only). Fields keep their order.
struct WATERSET
{
    WORD wId;           // sub-id; WM_NEW_ID until inserted
    DWORD dwPredefined; // flags bit 1
    WORD wChoice;       // flags bit 0
    WORD wTextMark;     // flags >> 2: 1 for a text mark (a resource bitmap reads 2)
    WORD wRawFlags;     // the flags as read
    DWORD dwBitmapMark; // 1 when flags bit 2 is clear
    CHAR szImage[WM_PATH_SIZE];
    CHAR szName[WM_NAME_SIZE];
    CHAR szText[WM_TEXT_SIZE];
    CHAR szThumb[WM_PATH_SIZE];
    double dRadian;
    SHORT sDegree; // -180..180, positive turns clockwise on the page
    SHORT sPosition;
    RECT rcBound; // in the 10000 x 10000 page space; empty: no geometry stored
    SHORT sOffsetX;
    SHORT sOffsetY;
    WMLOGFONT lf;
    DWORD dwCircle;
    DWORD dwBox;
    WORD wSize;
    BYTE bBlue;
    BYTE bGreen;
    BYTE bRed;
    WORD wDensity;
};
typedef WATERSET *PWATERSET;
