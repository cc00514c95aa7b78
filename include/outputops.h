// The output modules' interface: the open record both kinds take, the kernel
// kind's table indexes and the user kind's function record.
#pragma once

#include "win/base.h"

// Open record, zeroed by every caller before use. It lives in memory only and
// holds a handle and an entry, so it keeps its field order but not a 32-bit size.
struct OUTPUTPARAM
{
    DWORD dwMode; // 0 kernel graphics DLL; 2 or 3 user-mode graphics DLL; 1 or 2 replay
    DWORD adwReserved1[2];
    HANDLE hPrinter;
    DWORD adwReserved2[2];
    PVOID pfnSplWritePrinter; // user-mode graphics DLL: the despooler's write entry
    PVOID pPageLock;          // Windows 2000 despooler: the job's page lock (a CRITICAL_SECTION)
    DWORD dwReserved3;
};

// Kernel kind opened by the user-mode graphics DLL: the despooler job handle
// its writes carry is kept at this byte of the module's context.
#define OUTCTX_SPLJOB 0x580

// Kernel kind: rows of its ZvEnable table.
#define OUTIDX_OPEN   0
#define OUTIDX_CLOSE  1
#define OUTIDX_WRITE  3
#define OUTIDX_COMMIT 6

typedef LONG (*PFN_OutOpen)(OUTPUTPARAM *pParam, PVOID *ppContext);
typedef BOOL (*PFN_OutClose)(PVOID pContext);
typedef BOOL (*PFN_OutWrite)(PVOID pContext, LPCVOID pData, DWORD cbData);
typedef BOOL (*PFN_OutCommit)(PVOID pContext);

// User kind: export ordinal 1 opens and hands out the function record.
struct OUTPUTOPS;
typedef LONG (*PFN_OutputOpen)(OUTPUTPARAM *pParam, OUTPUTOPS **ppOps);
#define OUTPUT_ORDINAL_OPEN 1

typedef BOOL (*PFN_OpsFinish)(OUTPUTOPS *pOps);
typedef BOOL (*PFN_OpsWrite)(OUTPUTOPS *pOps, LPCVOID pData, DWORD cbData);
typedef BOOL (*PFN_OpsWriteString)(OUTPUTOPS *pOps, LPCSTR pszText);
typedef BOOL (*PFN_OpsPrintf)(OUTPUTOPS *pOps, LPCSTR pszFormat, ...);
typedef BOOL (*PFN_OpsFlush)(OUTPUTOPS *pOps);

// The function record keeps the entries in the given order; the words before
// and between them belong to the output module.
struct OUTPUTOPS
{
    PVOID apvReserved[7];
    PFN_OpsFinish pfnFinish;
    PVOID pvReserved1;
    PFN_OpsWrite pfnWrite;
    PFN_OpsWriteString pfnWriteString;
    PVOID pvReserved2;
    PFN_OpsPrintf pfnPrintf;
    PFN_OpsFlush pfnFlush;
};
