// Helpers the graphics DLL's entry points share.
#pragma once

#include "pdev.h"
#include "zvlasterr.h"

// The PDEV behind a driver handle when its signature and driver mode are good;
// otherwise NULL with last error 87.
PDEV *ZVCheckPDev(PVOID pv);
// The PDEV of a surface (NULL surface: NULL with last error 87).
PDEV *ZVSurfacePDev(SURFOBJ *pso);
// Slot of the page module that the driver mode chooses.
KERNELMODULE *ZVPageSlot(PDEV *pPDev);
// An entry of a slot's table; NULL with last error 87 when the module left it empty.
ZVPFN ZVSlotEntry(KERNELMODULE *pSlot, int iIndex);
inline ZVPFN ZVPageEntry(PDEV *pPDev, int iIndex)
{
    return ZVSlotEntry(ZVPageSlot(pPDev), iIndex);
}
// The page module's entry of a surface's PDEV, as its own type; NULL when the
// surface has no good PDEV or the module left the entry empty (each with its
// last error as above).
template <typename PFN>
PFN ZVSurfaceEntry(SURFOBJ *pso, int iIndex)
{
    PDEV *pPDev = ZVSurfacePDev(pso);
    return pPDev != NULL ? (PFN)ZVPageEntry(pPDev, iIndex) : NULL;
}

// Loads the module of one type into its slot and binds it. 1 loaded, else 0.
int InitKernelModule(PDEV *pPDev, int iType, ULONG *pcbTail);
// Unloads every module of the PDEV and clears the slots.
void FreeKernelModules(PDEV *pPDev);
// Unloads the despooler and clears its slot (user-mode build).
void FreeDespooler(PDEV *pPDev);
// Opens the kernel output module for the PDEV; TRUE when it answered 1.
BOOL ZVOpenOutput(PDEV *pPDev);
void ZVCloseOutput(PDEV *pPDev);
BOOL ZVCommitOutput(PDEV *pPDev);

// Writes the StartDoc record (type 17 when bFirst, else 18) and commits it.
BOOL SendStartDocRecord(PDEV *pPDev, BOOL bFirst);

#ifndef ZV_KERNEL_MODE
// The despooler of the user-mode build (graphics/despooler.cpp). Each answers
// FALSE with last error 87 when there is no despooler entry or no job.
BOOL ZVSplStartDoc(PDEV *pPDev, DWORD dwJobId); // closes an earlier job first
void ZVSplUseJob(PDEV *pPDev);                  // the job into the output context
BOOL ZVSplStartPage(PDEV *pPDev);
BOOL ZVSplEndPage(PDEV *pPDev);
void ZVSplEndDoc(PDEV *pPDev);
void ZVSplAbort(PDEV *pPDev);
void ZVSplClose(PDEV *pPDev); // clears the job handle; nothing calls a closed job
void ZVSplMoveJob(PDEV *pOld, PDEV *pNew);
#endif
