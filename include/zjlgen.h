// The job-language generator's parameter record and entries. In memory
// only: the fields keep their order, with pointer-sized pointers. The job
// id is the record's last field; in the despooler's job context the job
// information record follows the parameter record so that its first field
// (also the job id) is these same four bytes.
#pragma once

#include <cstddef>

#include "modelinfo.h"
#include "outputops.h"

struct JOBSETTINGS;

struct ZJLGENPARAM
{
    OUTPUTOPS *pOps;
    const JOBSETTINGS *pSettings; // the job's first settings block
    PFN_OpsPrintf pfnPrintf;      // the ops formatted-write entry
    PFN_OpsWriteString pfnWriteString;
    PMODELINFO pModelInfo; // a copy of the model record during a call, else NULL
    PVOID pPaperTable;     // NULL: the despooler passes none
    WORD wFormIndex;       // 0
    WORD wReserved;        // left untouched
    DWORD dwJobId;
};
typedef ZJLGENPARAM *PZJLGENPARAM;
static_assert(offsetof(ZJLGENPARAM, dwJobId) + sizeof(DWORD) == sizeof(ZJLGENPARAM),
              "the job id ends the record");

// Ordinals: the despooler's job bracket, and the page command generator's.
#define ZJLGEN_ORDINAL_JOBSTART  11
#define ZJLGEN_ORDINAL_JOBEND    12
#define ZJLGEN_ORDINAL_PAGESTART 1
#define ZJLGEN_ORDINAL_PAGEEND   2

typedef BOOL (*PFN_ZjlGen)(PZJLGENPARAM pParam);
