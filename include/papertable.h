// The paper table (resource 513, id 1025), the same for every model:
// u32 row count, u16 base resolution, then 34-byte rows.
#pragma once

#include "win/base.h"

#define ZV_PAPER_USER       256  // the user-defined size
#define ZV_PAPER_FIRST_USER 1000 // user papers of the interface

#pragma pack(push, 2)
struct PAPERINFO
{
    SHORT sPaperId;   // 0
    WORD wDataNumber; // 2: paper number of the data interface
    WORD wNameId;     // 4: string id of the name
    WORD wWidth;      // 6: 0.1 mm
    WORD wLength;     // 8: 0.1 mm
    WORD wPrnWidth;   // 10: dots at the table's base resolution
    WORD wPrnLength;  // 12
    CHAR szCode1[10]; // 14
    CHAR szCode2[10]; // 24
};
struct PAPERTABLE
{
    DWORD cRows;        // 0
    WORD wBaseRes;      // 4
    PAPERINFO aRows[1]; // 6
};
#pragma pack(pop)
typedef PAPERINFO *PPAPERINFO;
typedef PAPERTABLE *PPAPERTABLE;

#define PAPERTABLE_HEAD 6
static_assert(sizeof(PAPERINFO) == 34);
static_assert(offsetof(PAPERINFO, wNameId) == 4);
static_assert(offsetof(PAPERINFO, wPrnWidth) == 10);
static_assert(offsetof(PAPERINFO, szCode1) == 14);
static_assert(offsetof(PAPERINFO, szCode2) == 24);
static_assert(offsetof(PAPERTABLE, wBaseRes) == 4);
static_assert(offsetof(PAPERTABLE, aRows) == PAPERTABLE_HEAD);

// Kinds of ZVGetPaperInfo.
#define PI_SIZE       0 // width << 16 | length, 0.1 mm
#define PI_NAMEID     1
#define PI_PRINTABLE  2 // printable width << 16 | length, dots at the asked resolution
#define PI_CODE1      3 // pointer to the first code text
#define PI_CODE2      4
#define PI_ROW        5 // pointer to the row
#define PI_DATANUMBER 6
