// The TrueType substitution table: in memory and in printer data (wide rows
// of 128 bytes), and its resource form (type 515, ANSI rows of 64 bytes).
#pragma once

#include "win/base.h"

#define ZV_TTS_COUNT_VALUE "ZVNumberTTSTable"
#define ZV_TTS_TABLE_VALUE "ZVTTSTable"

struct TTSUBSTROW
{
    WCHAR szTrueType[32];
    WCHAR szDevice[32];
};
struct TTSUBSTTABLE
{
    WORD cRows;
    TTSUBSTROW aRows[1];
};
struct TTSUBSTROWRES
{
    CHAR szTrueType[32];
    CHAR szDevice[32];
};
struct TTSUBSTTABLERES
{
    WORD cRows;
    TTSUBSTROWRES aRows[1];
};
typedef TTSUBSTTABLE *PTTSUBSTTABLE;
typedef TTSUBSTTABLERES *PTTSUBSTTABLERES;

static_assert(sizeof(TTSUBSTROW) == 128);
static_assert(offsetof(TTSUBSTTABLE, aRows) == 2);
static_assert(sizeof(TTSUBSTROWRES) == 64);
static_assert(offsetof(TTSUBSTTABLERES, aRows) == 2);
