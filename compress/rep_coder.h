// The run and difference coder of methods 241 and 30 (rephuf): runs of bytes equal to
// the row above, to the last value or to the other value, and difference stretches,
// with mode-dependent prefixes and difference codes by category.
#pragma once

#include "bit_writer.h"

// Difference codes (REPcode / REPcodel) per byte value read as -128..127.
struct REPTABLE
{
    WORD awCode[256];
    BYTE abLen[256];
};
void ZVMakeRepTable(REPTABLE *pTable);

// The coder's state, carried from row to row (per channel for method 30).
struct REPSTATE
{
    BYTE bLast;  // L: the last value
    BYTE bOther; // O: the value L had before it last changed
    BYTE bMode;  // 2, 3 or 4
    DWORD cRun1; // R1
    DWORD cRun2; // R2
};
void ZVRepStateInit(REPSTATE *prs);

// One row of n samples, sample i at pbCur[i * cbStep] with the row above at pbAbove.
// fFirstRow: predict from the left only; fEosAtRowEnd: a stretch that reaches the row
// end still gets its end-of-stretch code (method 241, not method 30).
void ZVRepCodeRow(BITWRITER *pbw, const REPTABLE *pTable, REPSTATE *prs, const BYTE *pbCur,
                  const BYTE *pbAbove, DWORD n, DWORD cbStep, BOOL fFirstRow, BOOL fEosAtRowEnd);

// The room a row of cx samples is given before it is coded.
inline DWORD ZVRepRowRoom(DWORD cx)
{
    return (DWORD)(((ULONGLONG)cx + 1) * 14 / 8);
}
