// The model record (resource 514): a fixed head read at byte offsets and
// sub-tables inside the record, each found through a u16 offset from the start
// of the record. Read only through the accessors below (fields are unaligned).
#pragma once

#include <cstring>

#include "le.h"
#include "win/base.h"

typedef BYTE MODELINFO; // the record's bytes
typedef MODELINFO *PMODELINFO;
typedef const MODELINFO *PCMODELINFO;

// Head fields.
#define MI_MODELID        2  // u16
#define MI_NAME           10 // char[32], the driver name
#define MI_NAME_SIZE      32
#define MI_LANGUAGE       42 // u16 Windows language id
#define MI_BASERES_X      44 // u16 dpi
#define MI_BASERES_Y      46
#define MI_MARGIN_X       48 // u16 dots at the base resolution
#define MI_MARGIN_Y       50
#define MI_MARGIN_R       52
#define MI_MARGIN_B       54
#define MI_MAXCOPIES      56 // u16
#define MI_MAXBINDMARGIN  62 // s16
#define MI_GRAPHICS_CTRLS 64 // u16
#define MI_DEFSOURCE      68 // s16
#define MI_DEFTRAY        70 // s16
#define MI_DEFPAPER       72 // s16 form id
#define MI_TTSUBSTID      76 // u16
#define MI_CAPS78         78 // u8 capability bytes 78..85
#define MI_CAPS79         79
#define MI_CAPS80         80
#define MI_CAPS81         81
#define MI_CAPS84         84
#define MI_CAPS85         85
#define MI_OVERLAYFORMS   86  // u16
#define MI_OPTSLOTS       88  // u8 number of option slots
#define MI_COLLATEMEM     126 // s32 memory needed for collation in the printer
#define MI_STATUSMON_GEN  130 // u16 status-monitor generation: one of ZV_MONITOR_GEN*
#define MI_RES_COUNT      136
#define MI_FONTLIST_COUNT 138
#define MI_SLOT1_COUNT    140
#define MI_PAPER_COUNT    142
#define MI_PTYPE_COUNT    146
#define MI_OPTGROUP_COUNT 150
#define MI_DEST1_COUNT    152
#define MI_DEST2_COUNT    154
#define MI_MAILBOX_COUNT  156
#define MI_MEMORY_COUNT   160
#define MI_SLOT2_COUNT    162
#define MI_FORMMEM_COUNT  164
#define MI_PKIND_COUNT    166
#define MI_RES_OFF        194 // s16 shift per resolution
#define MI_FONTLIST_OFF   198 // u16 font list ids (type 516)
#define MI_SLOT1_OFF      200 // 8-byte rows, u16 id first
#define MI_PAPER_OFF      202 // 8-byte rows: s16 paper id, u16 code, u32 flags (0x01 duplex)
#define MI_LIMITS_OFF     204 // u16 min width, min length, max width, max length (dots)
#define MI_PTYPE_OFF      206 // 4-byte rows, s16 type id first
#define MI_SOURCE_OFF     208 // header: +4 u16 count, +6 u16 offset of 16-byte rows
#define MI_OPTGROUP_OFF   210 // groups: u16 option id, u16, u16 n, u16 offset of n rows; then n words
#define MI_DEST1_OFF      212 // groups: 4-word head (word 2 = n), then n s16 tray ids
#define MI_DEST2_OFF      214
#define MI_MAILBOX_OFF    216 // 8-byte rows: u16 unit, u16 first, u16 last, u16
#define MI_POSLIMITS_OFF  218 // s16 min X, max X, min Y, max Y
#define MI_MEMORY_OFF     220 // s32 values
#define MI_SLOT2_OFF      222
#define MI_FORMMEM_OFF    224 // u16 form memory levels
#define MI_PKIND_OFF      226 // 10-byte rows, s16 kind id first
#define MI_HEAD_SIZE      256 // sub-tables start after this

// Status-monitor generations (MI_STATUSMON_GEN): the older monitor, whose
// record the interface reads, and the current one, whose programs it starts.
#define ZV_MONITOR_GEN2 2
#define ZV_MONITOR_GEN3 3

// Capability bits.
#define MI78_DUPLEX           0x08
#define MI79_IMAGEMODE2       0x04
#define MI80_SPECIALRES       0x08
#define MI81_MATCHTABLE       0x01
#define MI81_HEADER           0x08
#define MI81_COLOR            0x10
#define MI81_RESERVE          0x20
#define MI81_HIGHEND          0x80 // the high-end UI resource module and help files
#define MI84_PANEL            0x01
#define MI84_VEQ              0x02
#define MI84_GFLAG10          0x04
#define MI84_PAPERTYPES       0x08
#define MI85_GFLAG02_FREE     0x08
#define MI85_DMCOLLATE        0x10
#define MI85_SOURCE_TRAYTABLE 0x20

#define MI_SOURCE_ROW  16
#define MI_PAPER_ROW   8
#define MI_PTYPE_ROW   4
#define MI_PKIND_ROW   10
#define MI_MAILBOX_ROW 8
#define MI_SLOT_ROW    8

inline BYTE MIByte(PCMODELINFO p, size_t off)
{
    return p[off];
}
inline WORD MIWord(PCMODELINFO p, size_t off)
{
    return LeGet16(p + off);
}
inline SHORT MIShort(PCMODELINFO p, size_t off)
{
    return (SHORT)MIWord(p, off);
}
inline LONG MILong(PCMODELINFO p, size_t off)
{
    return (LONG)LeGet32(p + off);
}
// A sub-table: the record plus the offset stored at a head field.
inline PCMODELINFO MITable(PCMODELINFO p, size_t offField)
{
    return p + MIWord(p, offField);
}
// Whether a table of rows (the count at the head field offCount, rows of
// cbRow bytes in the sub-table of offTable) has a row whose first 16-bit field
// is the id.
inline BOOL MITableHas(PCMODELINFO pmi, size_t offCount, size_t offTable, size_t cbRow, WORD wId)
{
    int n = MIWord(pmi, offCount);
    PCMODELINFO p = MITable(pmi, offTable);
    for (int i = 0; i < n; i++)
        if (MIWord(p, (size_t)i * cbRow) == wId)
            return TRUE;
    return FALSE;
}

// Whether a destination table (the group count at offCount, groups in the
// sub-table of offTable: a head of four words, word 2 the number n, then n
// s16 tray ids) lists the tray.
inline BOOL MIDestinationsHave(PCMODELINFO pmi, size_t offCount, size_t offTable, SHORT sTray)
{
    int cGroups = MIWord(pmi, offCount);
    PCMODELINFO p = MITable(pmi, offTable);
    for (int g = 0; g < cGroups; g++) {
        int n = MIWord(p, 4);
        for (int i = 0; i < n; i++)
            if (MIShort(p, 8 + 2 * (size_t)i) == sTray)
                return TRUE;
        p += 8 + 2 * (size_t)n;
    }
    return FALSE;
}
