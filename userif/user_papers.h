// The printer's named user papers: their records in the tag data, the form
// base entries made from them, the model's size limits and the unit rules.
#pragma once

#include "taglib.h"
#include "uidata.h"

#define USERPAPER_RECORD 12
#define USERPAPER_FIRST  1000 // form id of sub-id 0
#define USERPAPER_MAX    20   // named papers a printer keeps

// The model's per-source size rows: u16 count at 168, u16 offset at 228;
// 10-byte rows {s16 source id, u16 min width, min length, max width, max
// length in 0.1 mm}.
#define MI_INSRC_COUNT 168
#define MI_INSRC_OFF   228
#define MI_INSRC_ROW   10

// A user paper of the tag data (category 3).
struct USERPAPER
{
    SHORT sId; // read back: the sub-id; sent as 0 on insert, as the form id on change
    SHORT sWidth;
    SHORT sLength;
    BYTE abUnused[2];
    LONG lUnit; // 1: 0.1 mm, 0: 0.01 inch
};
static_assert(sizeof(USERPAPER) == USERPAPER_RECORD);

// Size limits in one unit: minimum and maximum width and length.
struct PAPERLIMITS
{
    LONG lMinW, lMinL, lMaxW, lMaxL;
};

// The model's limits in 0.1 mm (bMM) or 0.01 inch, rounded to the nearest.
PAPERLIMITS ZVModelPaperLimits(PCMODELINFO pmi, BOOL bMM);
// The limits a user size of the device mode's paper source must keep: the
// source's row when the model has one (inch limits truncated), else the
// model's.
void ZVUserSizeLimits(PCMODELINFO pmi, const DRIVERDEVMODE *pdm, PAPERLIMITS *pMM,
                      PAPERLIMITS *pInch);
// The model's row for the device mode's paper source, or NULL.
PCMODELINFO ZVGetInputSourceLimit(PCMODELINFO pmi, const DRIVERDEVMODE *pdm);
// Copies the output paper's form base size into the second user size (unit 1
// for a metric entry, else 0.01 inch); FALSE when the entry is missing.
BOOL ZVSetwFreeSizePhy(PDRIVERDEVMODE pdm, const FORMBASE *pfb);
// A value exactly one unit outside a limit is moved onto it; any other value
// is returned unchanged.
LONG CheckPermit(LONG lValue, LONG lMin, LONG lMax);
// TRUE when a user paper lies within the model's limits.
BOOL _ChackPaperSize(PCMODELINFO pmi, const USERPAPER *pRec);

// The tag library for user papers: TRUE when loaded and bound.
BOOL _GetFreePaperTagFile(TAGLIBRARY *pLib, HANDLE hPrinter);
// The printer's tag data opened with the language flag; NULL on failure.
HANDLE _OpenTagFile(const TAGLIBRARY *pLib, HANDLE hPrinter, DWORD dwLangFlag);
void _CloseTagFile(const TAGLIBRARY *pLib, HANDLE hTag);

// The record's form base rebuilt from the model and the tag data; NULL when
// it cannot be built. The record keeps its own form base.
PFORMBASE _ReMakeFormBase(PUIDATA p);
// Adds, deletes or changes a user paper in the tag data and answers the
// rebuilt form base; NULL when the tag library, the tag data or the change
// fails (nothing is changed then). Delete and change name the paper by the
// record's form id.
PFORMBASE ZVAddFormBase(PUIDATA p, const USERPAPER *pRec, LPCSTR pszName);
PFORMBASE ZVDelFormBase(PUIDATA p, const USERPAPER *pRec, LPCSTR pszName);
PFORMBASE ZVChangeFormBaseData(PUIDATA p, const USERPAPER *pRec);
