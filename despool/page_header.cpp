// The 376-byte header at the head of every page file: filled from the
// template when the page starts, and read back once before the replay starts
// to take the job's watermark.
#include <cctype>
#include <cstring>

#include "despool.h"

// Fills the watermark fields and writes the header to the open page file.
BOOL DspWritePageHeader(PDESPOOLJOB pJob)
{
    LONG lFlags = DspFlags(pJob);
    BOOL bFirstPage = pJob->dwRunPages == 0 && pJob->dwEarlierSheets == 0;
    DWORD dwMark = 0;
    if (lFlags & DSP_WATERMARK)
        dwMark = (lFlags & DSP_WMFIRSTONLY) ? (bFirstPage ? 1 : 0) : 1;
    if (bFirstPage) {
        pJob->dwJobWatermark = dwMark;
        memcpy(pJob->abJobWatermark, pJob->ph.abWatermark, sizeof pJob->abJobWatermark);
    }
    if (!(lFlags & DSP_WMFIRSTONLY))
        dwMark = pJob->dwJobWatermark;
    PAGEHEADER ph;
    memcpy(&ph, &pJob->ph, sizeof ph);
    memcpy(ph.achSignature, ZV_FILE_SIGNATURE, ZV_SIGNATURE_SIZE);
    ph.dwWatermark = dwMark;
    memcpy(ph.abWatermark, pJob->abJobWatermark, sizeof ph.abWatermark);

    DWORD cbWritten = 0;
    if (!WriteFile(pJob->hPageFile, &ph, sizeof ph, &cbWritten, NULL) || cbWritten != sizeof ph) {
        DspMessage(pJob, DSPMSG_TEMPFILE);
        return FALSE;
    }
    return TRUE;
}

// Whether a path lies on another machine: a share path ("\\server\...",
// no drive) or a drive letter mapped to a network share.
static BOOL IsNetworkPath(LPCSTR pszPath)
{
    if (pszPath[0] == '\\' && pszPath[1] == '\\')
        return TRUE;
    if (isalpha((unsigned char)pszPath[0]) && pszPath[1] == ':') {
        CHAR szRoot[4] = {pszPath[0], ':', '\\', 0};
        return GetDriveTypeA(szRoot) == DRIVE_REMOTE;
    }
    return FALSE;
}

// A watermark image on another machine is copied once into the job's
// folder, and the job's block names the copy.
static void LocaliseWatermarkImage(PDESPOOLJOB pJob)
{
    LPSTR pszImage = (LPSTR)pJob->abJobWatermark + WMB_IMAGEFILE;
    if (memchr(pszImage, 0, MAX_PATH) == NULL)
        return;
    if (!IsNetworkPath(pszImage))
        return;
    CHAR szCopy[MAX_PATH];
    if (!MyGetTempFileName(pJob, szCopy))
        szCopy[0] = 0;
    if (szCopy[0] == 0 || !CopyFileA(pszImage, szCopy, FALSE)) {
        if (szCopy[0])
            DeleteFileA(szCopy);
        pJob->dwJobWatermark = 0;
        return;
    }
    strcpy(pszImage, szCopy);
    strcpy(pJob->szWatermarkCopy, szCopy); // removed with the job's other files
}

// Reads the page header of each page tag of one tag file.
static BOOL CheckTagFile(PDESPOOLJOB pJob, DSPTAGFILE *pTag)
{
    LONG lWritten = InterlockedCompareExchange(&pTag->lWritten, 0, 0);
    if (pTag->hFile == NULL || lWritten <= 0)
        return TRUE;
    HANDLE hMapping = NULL;
    PBYTE pbView =
        MyCreateFileMapping(pTag->hFile, ZV_SIGNATURE_SIZE + (DWORD)lWritten, FALSE, &hMapping);
    if (pbView == NULL)
        return FALSE;
    const BYTE *pb = pbView + ZV_SIGNATURE_SIZE;
    BOOL bOk = TRUE;
    DWORD off = 0;
    BOOL bSkipToSheetEnd = FALSE;
    while (off < (DWORD)lWritten) {
        LONG cbTag = DspTagLength(pb + off, (DWORD)lWritten - off);
        if (cbTag <= 0) {
            bOk = FALSE;
            break;
        }
        if (pb[off] == REPLAYTAG_ENDSET)
            bSkipToSheetEnd = FALSE;
        else if (pb[off] == REPLAYTAG_PAGE && !bSkipToSheetEnd && pb[off + 1] != 0) {
            CHAR szPage[MAX_PATH];
            PAGEHEADER ph;
            DWORD cbRead = 0;
            HANDLE hPage = DspJobPath(pJob, (LPCSTR)pb + off + 1, szPage)
                               ? CreateFileA(szPage, GENERIC_READ, FILE_SHARE_READ, NULL,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL)
                               : INVALID_HANDLE_VALUE;
            if (hPage == INVALID_HANDLE_VALUE) {
                bOk = FALSE;
            } else {
                if (!ReadFile(hPage, &ph, sizeof ph, &cbRead, NULL) || cbRead != sizeof ph)
                    bOk = FALSE;
                else if (!DspHasFlag(pJob, DSP_HEADERREAD)) {
                    DspSetFlags(pJob, DSP_HEADERREAD);
                    pJob->dwJobWatermark = ph.dwWatermark;
                    memcpy(pJob->abJobWatermark, ph.abWatermark, sizeof pJob->abJobWatermark);
                    if (pJob->dwJobWatermark == 1)
                        LocaliseWatermarkImage(pJob);
                }
                CloseHandle(hPage);
            }
            bSkipToSheetEnd = TRUE;
        }
        off += (DWORD)cbTag;
    }
    MyCloseFileMapping(pbView, hMapping);
    return bOk;
}

BOOL CheckPageHeader(PDESPOOLJOB pJob)
{
    BOOL bOk1 = CheckTagFile(pJob, &pJob->tag1);
    BOOL bOk2 = CheckTagFile(pJob, &pJob->tag2);
    return bOk1 && bOk2;
}
