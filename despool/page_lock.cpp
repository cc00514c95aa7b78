// The Windows 2000 build's page lock: held by the thread that calls the
// entry points from the end of each page until the next page starts or the
// document ends, is aborted or is closed, and entered around the spooler
// queries. The output module gets it with its open parameters. The Windows
// 95/98 build keeps the same critical section as its tag lock: the play file
// is not appended to while the replay thread reads it. The Windows NT 4.0
// build has no lock: every call here does nothing.
#include "despool.h"

#if defined(ZV_DESPOOLER_W2K) || defined(ZV_DESPOOLER_W9X)
BOOL DspCreatePageLock(PDESPOOLJOB pJob)
{
    pJob->dwPageLockHeld = 0;
    pJob->pPageLock = (CRITICAL_SECTION *)GlobalAlloc(GPTR, sizeof(CRITICAL_SECTION));
    if (pJob->pPageLock == NULL)
        return FALSE;
    InitializeCriticalSection(pJob->pPageLock);
    if (pJob->pPageLock->pvLock == NULL) {
        GlobalFree(pJob->pPageLock);
        pJob->pPageLock = NULL;
        return FALSE;
    }
    return TRUE;
}

// The critical section entered or left around one use, when the job has it:
// the Windows 95/98 build's tag lock, the Windows 2000 build's query lock.
static void EnterSection(PDESPOOLJOB pJob)
{
    if (pJob->pPageLock != NULL)
        EnterCriticalSection(pJob->pPageLock);
}

static void LeaveSection(PDESPOOLJOB pJob)
{
    if (pJob->pPageLock != NULL)
        LeaveCriticalSection(pJob->pPageLock);
}

#ifdef ZV_DESPOOLER_W9X
void DspTakePageLock(PDESPOOLJOB) {}
void DspReleasePageLock(PDESPOOLJOB) {}
void DspEnterQueryLock(PDESPOOLJOB) {}
void DspLeaveQueryLock(PDESPOOLJOB) {}

void DspEnterTagLock(PDESPOOLJOB pJob)
{
    EnterSection(pJob);
}

void DspLeaveTagLock(PDESPOOLJOB pJob)
{
    LeaveSection(pJob);
}
#else
void DspEnterTagLock(PDESPOOLJOB) {}
void DspLeaveTagLock(PDESPOOLJOB) {}

void DspTakePageLock(PDESPOOLJOB pJob)
{
    // Taken once per page end: a second end without a start does not nest it.
    if (pJob->pPageLock == NULL || pJob->dwPageLockHeld)
        return;
    EnterCriticalSection(pJob->pPageLock);
    pJob->dwPageLockHeld = 1;
}

void DspReleasePageLock(PDESPOOLJOB pJob)
{
    if (pJob->pPageLock == NULL || !pJob->dwPageLockHeld)
        return;
    pJob->dwPageLockHeld = 0;
    LeaveCriticalSection(pJob->pPageLock);
}

void DspEnterQueryLock(PDESPOOLJOB pJob)
{
    EnterSection(pJob);
}

void DspLeaveQueryLock(PDESPOOLJOB pJob)
{
    LeaveSection(pJob);
}
#endif

void DspDeletePageLock(PDESPOOLJOB pJob)
{
    if (pJob->pPageLock == NULL)
        return;
    DspReleasePageLock(pJob);
    DeleteCriticalSection(pJob->pPageLock);
    GlobalFree(pJob->pPageLock);
    pJob->pPageLock = NULL;
}

#else
void DspEnterTagLock(PDESPOOLJOB) {}
void DspLeaveTagLock(PDESPOOLJOB) {}
BOOL DspCreatePageLock(PDESPOOLJOB)
{
    return TRUE;
}
void DspTakePageLock(PDESPOOLJOB) {}
void DspReleasePageLock(PDESPOOLJOB) {}
void DspDeletePageLock(PDESPOOLJOB) {}
void DspEnterQueryLock(PDESPOOLJOB) {}
void DspLeaveQueryLock(PDESPOOLJOB) {}
#endif
