// A mark's picture for the preview: always its thumbnail, made again from
// the picture when it is missing; its coloured display copy; and choosing a
// BMP file.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "win/resources.h"
#include "wm_dialog.h"

namespace {

// Duplicates a packed DIB into a malloc block the caller owns; NULL when memory runs out. Rows are
// padded to 32 bits: 10 pixels at 24 bits are 240 bits, so (240 + 31) / 32 = 8 units of 4 bytes,
// 32 bytes a row.
PBYTE CopyDib(const BYTE *pDib)
{
    size_t cb = GetDibInfoHeaderSize(pDib) + PaletteSize(pDib) +
                (size_t)GetDibHeight(pDib) *
                    ((((size_t)WMDibBitCount(pDib) * (size_t)GetDibWidth(pDib)) + 31) / 32 * 4);
    PBYTE p = (PBYTE)malloc(cb);
    if (p != NULL)
        memcpy(p, pDib, cb);
    return p;
}

// The open-file stand-in's queued answers and the last request it saw.
std::mutex g_openLock;
std::string g_openAnswer;
bool g_openQueued = false;
WMOPENFILE g_lastRequest;
std::string g_lastTitle;

} // namespace

// Rebuilds the display copy from the untouched pDib on every call, because WMColourDib changes the
// copy in place and colouring it twice would pile one density on another. Without a picture the
// old copy stays.
void BmpDensityControl(HWND hDlg, PWMPREVIEW pp)
{
    if (pp->pDib == NULL)
        return;
    WMFreeDib(pp->pDisplay);
    pp->pDisplay = CopyDib(pp->pDib);
    if (pp->pDisplay == NULL)
        return;
    HDC hdc = GetDC(hDlg);
    // With no device context to ask, 32 bits per pixel are assumed.
    int iBpp = hdc ? GetDeviceCaps(hdc, BITSPIXEL) * GetDeviceCaps(hdc, PLANES) : 32;
    if (hdc)
        ReleaseDC(hDlg, hdc);
    WMColourDib(pp->pDisplay, pp->bBlue, pp->bGreen, pp->bRed, pp->wDensity, iBpp);
}

// pszThumb is read as the thumbnail's path and, when a new one is made, receives that path.
// Returns FALSE after telling the user, with pp's picture and display copy as they were.
BOOL LoadWMBitmap(HWND hDlg, LPCSTR pszImage, LPSTR pszThumb, PWMPREVIEW pp, BOOL bPredefined,
                  PUIDATA pUi)
{
    PBYTE pThumb = NULL;
    DWORD cb = 0;
    int iCode = ReadDib(pszThumb, &pThumb, &cb);
    if (iCode == DIB_TOOLARGE) {
        WMMessage(hDlg, pp->hInst, pUi, IDS_WM_TOOLARGE, IDS_WM_LARGECAP, MB_OK);
        return FALSE;
    }
    if (iCode != DIB_OK) {
        PBYTE pSource = NULL;
        // pszImage is read as a resource only when both the flag and bPredefined are set;
        // otherwise it is a file path.
        iCode = (pp->wRawFlags & WMF_RESBITMAP) && bPredefined
                    ? ReadResDib(pszImage, &pSource, &cb, pUi)
                    : ReadDib(pszImage, &pSource, &cb);
        CHAR szNew[MAX_PATH] = "";
        if (iCode == DIB_OK) {
            WMDeleteOwnFile(pszThumb);
            if (CreateSmallDIB(hDlg, pSource, bPredefined ? 1 : 8, szNew, pszImage, 0) == 0 ||
                ReadDib(szNew, &pThumb, &cb) != DIB_OK)
                iCode = DIB_NOMEMORY;
        }
        WMFreeDib(pSource);
        if (iCode != DIB_OK) {
            if (iCode == DIB_TOOLARGE)
                WMMessage(hDlg, pp->hInst, pUi, IDS_WM_TOOLARGE, IDS_WM_LARGECAP, MB_OK);
            else
                WMMessage(hDlg, pp->hInst, pUi, IDS_WM_NOTBMP, IDS_WM_CAPTION, MB_OK);
            return FALSE;
        }
        WMCopyField(pszThumb, WM_PATH_SIZE, szNew);
    }
    // InitializeTextWM passes pp->szThumb itself, which must not be copied onto itself.
    if (pszThumb != pp->szThumb)
        WMCopyField(pp->szThumb, sizeof pp->szThumb, pszThumb);
    // The old picture is released this late so that a failed load leaves it in place; pp now owns
    // pThumb.
    WMFreeDib(pp->pDib);
    pp->pDib = pThumb;
    BmpDensityControl(hDlg, pp);
    return TRUE;
}

// Answers from the queue instead of the user. The request is recorded even when nothing is queued,
// which counts as a cancel.
BOOL WMGetOpenFileName(WMOPENFILE *pofn)
{
    std::lock_guard<std::mutex> guard(g_openLock);
    g_lastRequest = *pofn;
    g_lastTitle = pofn->pszTitle ? pofn->pszTitle : "";
    if (!g_openQueued)
        return FALSE;
    // A queued answer serves one request, even if it is then refused as empty or too long for the
    // terminating zero.
    g_openQueued = false;
    if (g_openAnswer.empty() || g_openAnswer.size() >= pofn->nMaxFile)
        return FALSE;
    strcpy(pofn->pszFile, g_openAnswer.c_str());
    return TRUE;
}

// Replaces an answer that is still waiting; NULL becomes the empty answer, which acts as a cancel.
ZVEXPORT void WMQueueOpenFileAnswer(LPCSTR pszPath)
{
    std::lock_guard<std::mutex> guard(g_openLock);
    g_openAnswer = pszPath ? pszPath : "";
    g_openQueued = true;
}

ZVEXPORT BOOL WMLastOpenFileRequest(WMOPENFILE *pofn, CHAR *pszTitle, DWORD cchTitle)
{
    std::lock_guard<std::mutex> guard(g_openLock);
    *pofn = g_lastRequest;
    WMCopyField(pszTitle, cchTitle, g_lastTitle.c_str());
    return TRUE;
}

// pszPath must hold MAX_PATH bytes and is written only when a file was chosen.
BOOL BrowseForWMBitmap(HWND hDlg, LPSTR pszPath, PWMPREVIEW pp, PUIDATA pUi)
{
    HINSTANCE hInst = pp ? pp->hInst : NULL;
    if (hInst == NULL)
        return FALSE;
    // The literal's own final zero after the last written one gives the double zero that ends the
    // list.
    static const char s_szFilter[] =
        "BMP Files(*.bmp)\0*.bmp\0DIB Files(*.dib)\0*.dib\0All Files(*.*)\0*.*\0";
    CHAR szFile[MAX_PATH] = "";
    CHAR szFileTitle[64] = "";
    CHAR szTitle[128] = "";
    LoadStringA(hInst, WMStringId(pUi, IDS_WM_OPENTITLE), szTitle, sizeof szTitle);
    WMOPENFILE ofn;
    memset(&ofn, 0, sizeof ofn);
    ofn.hwndOwner = hDlg;
    ofn.pszFilter = s_szFilter;
    ofn.nFilterIndex = 3;
    ofn.pszFile = szFile;
    ofn.nMaxFile = sizeof szFile;
    ofn.pszFileTitle = szFileTitle;
    ofn.nMaxFileTitle = sizeof szFileTitle;
    ofn.pszTitle = szTitle;
    ofn.dwFlags = 0x4 | 0x800 | 0x1000; // hide read-only, path and file must exist
    ofn.pszDefExt = "bmp";
    if (!WMGetOpenFileName(&ofn))
        return FALSE;
    WMCopyField(pszPath, MAX_PATH, szFile);
    return TRUE;
}
