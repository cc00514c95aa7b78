// The device property record: what is installed in one printer and which
// paper each tray holds. Stored as the printer data value "ZVDeviceProperty"
// (exactly 885 bytes) and as bytes 892..1776 of a model's default resource.
// Packed without gaps: several fields lie at odd offsets, so copy wide names
// out with memcpy instead of taking their address.
#pragma once

#include <cstring>

#include "win/base.h"

#define ZV_DEVPROP_SIZE  885
#define ZV_DEVPROP_VALUE "ZVDeviceProperty"

#define DP_MAX_FONTS      5
#define DP_MAX_SLOT2      5
#define DP_MAX_OPTIONS    3
#define DP_MAX_OPTSOURCES 6
#define DP_MAX_TRAYS      10
#define DP_MAX_UNITS      10
#define DP_MAX_TRAYROWS   10

// Unit flags (dwUnitFlags).
#define DPU_DUPLEX   0x01
#define DPU_BIDI     0x02
#define DPU_HARDDISK 0x04

// Printer settings (dwPrinterSettings).
#define DPS_HEADER_PRINTER 0x01
#define DPS_HEADER_ON      0x02
#define DPS_NO_RESERVE     0x04

#pragma pack(push, 1)
struct TRAYFORM
{
    WORD wSource;
    WORD wPaper; // FORMBASE form id; 0 = no paper
    WCHAR szForm[32];
};

struct DEVICEPROPERTY
{
    BYTE abReserved0[2];              // 0
    DWORD dwCodePage;                 // 2
    BYTE bCharSet;                    // 6
    WORD wFontCount;                  // 7
    WORD awFontIds[DP_MAX_FONTS];     // 9
    WORD wSlot2Count;                 // 19
    WORD awSlot2Ids[DP_MAX_SLOT2];    // 21
    WORD wSlotCount;                  // 31
    LONG lMemory;                     // 33
    WORD wOptCount;                   // 37
    WORD awOptIds[DP_MAX_OPTIONS];    // 39
    WORD wOptSrcCount;                // 45
    WORD awOptSrc[DP_MAX_OPTSOURCES]; // 47
    WORD wTrayCount;                  // 59
    WORD awTrays[DP_MAX_TRAYS];       // 61
    WORD wUnitCount;                  // 81
    WORD awUnits[DP_MAX_UNITS];       // 83
    WORD wTrayRows;                   // 103
    WORD wValidRows;                  // 105
    TRAYFORM aTray[DP_MAX_TRAYROWS];  // 107
    DWORD dwUnitFlags;                // 787
    WORD wMultibin;                   // 791
    DWORD dwMailboxFlags;             // 793
    BYTE abPanel[68];                 // 797: the interface's device pages
    DWORD dwHeaderItems;              // 865
    DWORD dwPrinterSettings;          // 869
    BYTE abCarried873[12];            // 873
};
#pragma pack(pop)
typedef DEVICEPROPERTY *PDEVICEPROPERTY;

static_assert(sizeof(TRAYFORM) == 68);
static_assert(sizeof(DEVICEPROPERTY) == ZV_DEVPROP_SIZE, "DEVICEPROPERTY is 885 bytes");
static_assert(offsetof(DEVICEPROPERTY, dwCodePage) == 2);
static_assert(offsetof(DEVICEPROPERTY, wFontCount) == 7);
static_assert(offsetof(DEVICEPROPERTY, awFontIds) == 9);
static_assert(offsetof(DEVICEPROPERTY, wSlot2Count) == 19);
static_assert(offsetof(DEVICEPROPERTY, wSlotCount) == 31);
static_assert(offsetof(DEVICEPROPERTY, lMemory) == 33);
static_assert(offsetof(DEVICEPROPERTY, wOptCount) == 37);
static_assert(offsetof(DEVICEPROPERTY, wOptSrcCount) == 45);
static_assert(offsetof(DEVICEPROPERTY, awOptSrc) == 47);
static_assert(offsetof(DEVICEPROPERTY, wTrayCount) == 59);
static_assert(offsetof(DEVICEPROPERTY, wUnitCount) == 81);
static_assert(offsetof(DEVICEPROPERTY, awUnits) == 83);
static_assert(offsetof(DEVICEPROPERTY, wTrayRows) == 103);
static_assert(offsetof(DEVICEPROPERTY, wValidRows) == 105);
static_assert(offsetof(DEVICEPROPERTY, aTray) == 107);
static_assert(offsetof(DEVICEPROPERTY, dwUnitFlags) == 787);
static_assert(offsetof(DEVICEPROPERTY, wMultibin) == 791);
static_assert(offsetof(DEVICEPROPERTY, dwMailboxFlags) == 793);
static_assert(offsetof(DEVICEPROPERTY, abPanel) == 797);
static_assert(offsetof(DEVICEPROPERTY, dwHeaderItems) == 865);
static_assert(offsetof(DEVICEPROPERTY, dwPrinterSettings) == 869);

// The counts of the installed fonts, units and trays, held to the room of their
// lists (a count read from a stored record may be anything); none without a
// record.
inline WORD DPFontCount(const DEVICEPROPERTY *pdp)
{
    WORD c = pdp ? pdp->wFontCount : 0;
    return c > DP_MAX_FONTS ? DP_MAX_FONTS : c;
}

inline WORD DPUnitCount(const DEVICEPROPERTY *pdp)
{
    WORD c = pdp ? pdp->wUnitCount : 0;
    return c > DP_MAX_UNITS ? DP_MAX_UNITS : c;
}

inline WORD DPTrayCount(const DEVICEPROPERTY *pdp)
{
    WORD c = pdp ? pdp->wTrayCount : 0;
    return c > DP_MAX_TRAYS ? DP_MAX_TRAYS : c;
}

// Whether the installed trays list the tray id (the list is unaligned in the
// packed record, so each id is copied out).
inline BOOL DPTrayInstalled(const DEVICEPROPERTY *pdp, WORD wTray)
{
    WORD cTrays = DPTrayCount(pdp);
    for (WORD i = 0; i < cTrays; i++) {
        WORD w;
        memcpy(&w, &pdp->awTrays[i], sizeof w);
        if (w == wTray)
            return TRUE;
    }
    return FALSE;
}
