// DrvSplStartPage and DrvSplEndPage: one page file per page, its tag in the
// play file, and the replay started at the end of the first page.
#include <cstring>

#include "despool.h"

ZVEXPORT BOOL DrvSplStartPage(HANDLE hDriver)
{
    PDESPOOLJOB pJob = (PDESPOOLJOB)hDriver;
    if (pJob == NULL) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DsplClearFlags(pJob, DSPL_UNUSEDSETTINGS);
    LONG lFlags = DsplFlags(pJob);
    if (lFlags & (DSPL_CAPTURE | DSPL_FAILED | DSPL_FORMDONE))
        return TRUE;
    DsplReleasePageLock(pJob);
    // A pass-through job writes no page files and no tags.
    if (lFlags & DSPL_PASSTHROUGH) {
        DsplSetFlags(pJob, DSPL_INPAGE);
        return TRUE;
    }
    // A page needs the settings of a StartDoc record, and pages do not nest.
    if (pJob->szSettingsFile[0] == 0 || pJob->cbRecord != 0 || pJob->cbRecordSkip != 0 ||
        pJob->hPageFile != NULL) {
        DsplMessage(pJob, DSPMSG_DESPOOL);
        ZVSetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }

    DsplSetFlags(pJob, DSPL_INPAGE);
    pJob->hPageFile = MyCreateTempFile(pJob, GENERIC_WRITE, FALSE, pJob->szPageFile);
    if (pJob->hPageFile == INVALID_HANDLE_VALUE) {
        pJob->hPageFile = NULL;
        return FALSE;
    }
    if (!DsplWritePageHeader(pJob))
        return FALSE;
    if (pJob->tag1.hFile == NULL && !DsplCreateTagFile(pJob, &pJob->tag1))
        return FALSE;
    if (pJob->tag2.hFile == NULL && DsplHasFlag(pJob, DSPL_REVERSE | DSPL_BOOKLET) &&
        !DsplCreateTagFile(pJob, &pJob->tag2))
        return FALSE;
    return TRUE;
}

ZVEXPORT BOOL DrvSplEndPage(HANDLE hDriver)
{
    PDESPOOLJOB pJob = (PDESPOOLJOB)hDriver;
    if (pJob == NULL) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LONG lFlags = DsplFlags(pJob);
    if (lFlags & (DSPL_CAPTURE | DSPL_FAILED | DSPL_FORMDONE))
        return TRUE;
    if (lFlags & DSPL_FORMJOB)
        DsplSetFlags(pJob, DSPL_FORMDONE);
    DsplClearFlags(pJob, DSPL_INPAGE);
    if (lFlags & DSPL_PASSTHROUGH) {
        DsplTakePageLock(pJob);
        return TRUE;
    }

    if (pJob->hPageFile == NULL) {
        DsplMessage(pJob, DSPMSG_DESPOOL);
        return FALSE;
    }
    DsplCloseFile(&pJob->hPageFile);
    BYTE abTag[1 + PAGEHEADER_NAME_SIZE];
    LPCSTR pszName = DsplFileName(pJob->szPageFile);
    size_t cchName = strlen(pszName);
    if (cchName >= PAGEHEADER_NAME_SIZE) {
        DsplMessage(pJob, DSPMSG_DESPOOL);
        return FALSE;
    }
    abTag[0] = REPLAYTAG_PAGE;
    memcpy(abTag + 1, pszName, cchName + 1);
    if (!WriteReplayTag(pJob, abTag, (DWORD)(cchName + 2), TAGFILE_BYORDER))
        return FALSE;
    pJob->szPageFile[0] = 0; // the tag file names it from now on
    pJob->dwRunPages++;
    lFlags = DsplFlags(pJob);
    if (lFlags & DSPL_BOOKLET) {
        DWORD dwSection = 4 * (pJob->dwPagesPerSheet ? pJob->dwPagesPerSheet : 1);
        if ((lFlags & DSPL_SECTIONS) && !(lFlags & DSPL_REVERSE) &&
            (pJob->dwRunPages + pJob->dwRunBlanks) % dwSection == 0 && !CreateTag_NPBOOK(pJob))
            return FALSE;
    } else if (!EndPageProc(pJob)) {
        return FALSE;
    }

    // The binding reports its own failure; one message per failure.
    if (pJob->hReplayThread == NULL) {
        if (!CheckPageHeader(pJob)) {
            DsplMessage(pJob, DSPMSG_DESPOOL);
            return FALSE;
        }
        if (!LoadZVLibrary(pJob))
            return FALSE;
        if (!DsplStartReplay(pJob)) {
            DsplMessage(pJob, DSPMSG_DESPOOL);
            return FALSE;
        }
    }
    DsplTakePageLock(pJob);
    return TRUE;
}
