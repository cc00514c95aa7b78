// The pattern generator (outside the system): ordinal 1 takes one request;
// called first without a buffer (the result gives the size), then with one.
#pragma once

#include "win/base.h"

#define PTNGEN_ORDINAL    1
#define PTNGEN_KIND_HATCH 1 // result (width << 16) | height of a one-bit bitmap
#define PTNGEN_KIND_DASH  2 // result the number of u32 dash lengths
struct PTNGENREQUEST
{
    DWORD dwBaseResX; // the model's base resolution
    DWORD dwBaseResY;
    DWORD dwResX; // the job's resolution
    DWORD dwResY;
    DWORD dwPenWidth; // 0 for a hatch
    DWORD dwKind;     // PTNGEN_KIND_*
    DWORD dwNumber;   // line pattern 1..4 or hatch style 0..5
    PVOID pvResult;   // NULL in the first call
};
typedef DWORD (*PFN_PtnGen)(PTNGENREQUEST *pRequest);
