// The settings summary of the document pages: the picture of the sheet as it
// will be printed (list 10000) from the UI resource module's image lists, the
// text lines of the state list (10001), the bitmaps of owner-drawn controls,
// the supported-paper combo box and the about dialog.
#include <cstdio>
#include <cstring>

#include "frame.h"
#include "page_helpers.h"
#include "summary.h"
#include "userif.h"
#include "win/strings.h"

namespace {

// Turns a device mode into pictures and text and paints them. ZVSummaryImages and ZVStateListLines
// only read the settings and return a count, while DrawCommonLstImage and ShowComStateList do the
// painting, so what is shown can be worked out without a device context. The picture needs the
// image lists that MakeComImageList stores in the UI data; a list that is not there is skipped
// while drawing. MakeSupportPaperCombo is the exception that may write to the device mode: it
// replaces an output paper it cannot offer.
#define LARGE_CX     88
#define LARGE_IMAGES 72
#define SMALL_CX     85
#define SMALL_CY     26
#define SMALL_IMAGES 4
#define SMALL_DY     91

#define GFX_HALFTONE_PHOTO 0x20
#define GFX_HALFTONE_FINE  0x40
#define GFX_SMOOTHING      0x08
#define GFX_TONERSAVE      0x10
#define MI80_SMOOTHING     0x02
#define MI80_TONERSAVE     0x04
#define MI_RESFLAGS_OFF    196
#define HEADER_ON          0x0002
#define TRAY_STAPLE        306
#define MERGE_TWOUP        1
#define MERGE_BOOKLET      2
#define MERGE_FOURUP       3

// The merge kind in force, 0 when page merge is off.
int MergeKind(const DRIVERDEVMODE *pdm)
{
    // The stored kind may outlive the layout flag, so the flag decides and callers compare against
    // this result rather than sMergeKind.
    return (pdm->ex.wLayout & LAYOUT_MERGE) ? pdm->ex.sMergeKind : 0;
}

// The buffer is emptied first, so callers that ignore the result still read a terminated string
// when the load writes nothing.
int LoadUiString(PUIDATA p, UINT uId, WCHAR *psz, int cch)
{
    psz[0] = 0;
    return ZVLoadString(p->hUIResource, uId, psz, cch, p->dwLangFlag ? FALSE : TRUE);
}

// Finds the end of the text within cch and loads the string there with the space that is left. A
// buffer that is already full stays unchanged.
void AppendString(PUIDATA p, WCHAR *psz, int cch, UINT uId)
{
    int n = 0;
    while (n < cch && psz[n])
        n++;
    if (n < cch - 1)
        LoadUiString(p, uId, psz + n, cch - n);
}

// An image list of a range of bitmaps, each with a mask made by copying it
// into a monochrome bitmap over the window colour.
HIMAGELIST MakeList(PUIDATA p, int cx, int cy, int cImages, UINT uFirst)
{
    // The caller owns the returned list; the bitmaps loaded below are only sources for it.
    HIMAGELIST hList = ImageList_Create(cx, cy, ILC_COLOR4 | ILC_MASK, cImages, 0);
    if (hList == NULL)
        return NULL;
    HDC hdcScreen = GetDC(NULL);
    HDC hdcImage = CreateCompatibleDC(hdcScreen);
    HDC hdcMask = CreateCompatibleDC(hdcScreen);
    for (int i = 0; i < cImages; i++) {
        HBITMAP hbm = LoadBitmapW(p->hUIResource, MAKEINTRESOURCEW(uFirst + (UINT)i));
        HBITMAP hMask = CreateBitmap(cx, cy, 1, 1, NULL);
        if (hbm != NULL && hMask != NULL && hdcImage != NULL && hdcMask != NULL) {
            HGDIOBJ hOldImage = SelectObject(hdcImage, hbm);
            HGDIOBJ hOldMask = SelectObject(hdcMask, hMask);
            // When a colour bitmap is blitted to a monochrome one, pixels of the source's
            // background colour become white and the others black. White in the mask means
            // transparent, so window-coloured areas of the image let the background through.
            SetBkColor(hdcImage, GetSysColor(COLOR_WINDOW));
            BitBlt(hdcMask, 0, 0, cx, cy, hdcImage, 0, 0, SRCCOPY);
            // Both bitmaps must be out of their device contexts before ImageList_Add uses them and
            // before they are deleted.
            SelectObject(hdcMask, hOldMask);
            SelectObject(hdcImage, hOldImage);
            // The list keeps its own copy of the pixels, which is why both bitmaps can be deleted
            // right after.
            ImageList_Add(hList, hbm, hMask);
        }
        if (hbm != NULL)
            DeleteObject(hbm);
        if (hMask != NULL)
            DeleteObject(hMask);
    }
    if (hdcMask != NULL)
        DeleteDC(hdcMask);
    if (hdcImage != NULL)
        DeleteDC(hdcImage);
    ReleaseDC(NULL, hdcScreen);
    return hList;
}

// Draws one line and moves *py down by its height, so successive calls stack. When no height could
// be measured it moves 13 pixels, so lines do not land on top of each other.
void TextLine(HDC hdc, int x, int *py, const WCHAR *psz)
{
    int n = 0;
    while (psz[n])
        n++;
    SIZE sz = {0, 0};
    GetTextExtentPoint32W(hdc, psz, n, &sz);
    TextOutW(hdc, x, *py, psz, n);
    *py += sz.cy > 0 ? sz.cy : 13;
}

// The form base entry's name of a form id; NULL when the id is not there.
const WCHAR *FormName(PUIDATA p, SHORT sFormId)
{
    // The result points into the form base and is not a copy: it must not be freed and lasts only
    // as long as the form base does.
    if (p->pFormBase == NULL)
        return NULL;
    for (WORD i = 0; i < p->pFormBase->cEntries; i++)
        if (p->pFormBase->aEntry[i].wFormId == (WORD)sFormId)
            return p->pFormBase->aEntry[i].szName;
    return NULL;
}

// The overlay form's name. A stored number the form module no longer lists
// is left as it is and named by nothing: drawing a summary never changes
// the job's settings.
BOOL OverlayName(PUIDATA p, WCHAR *psz, int cch)
{
    if (p->pfnGetFormListNum == NULL || p->pfnGetFormList == NULL)
        return FALSE;
    LONG cForms = p->pfnGetFormListNum();
    // The count comes from the form module and sizes both arrays, so zero, negative and
    // implausibly large values are refused before allocating.
    if (cForms <= 0 || cForms > 1000)
        return FALSE;
    DWORD *pdwNumbers = (DWORD *)ZVMemAlloc((size_t)cForms * sizeof(DWORD));
    CHAR(*pszNames)[25] = (CHAR(*)[25])ZVMemAlloc((size_t)cForms * 25);
    BOOL bFound = FALSE;
    // Goes in as the capacity of the arrays and is read back as the number of forms delivered.
    LONG cGot = cForms;
    if (pdwNumbers != NULL && pszNames != NULL &&
        p->pfnGetFormList(NULL, 0, cForms - 1, p->pDevmode->ex.lOverlayNumber, &cGot, pdwNumbers,
                          pszNames) != 0) {
        // Bounded by cForms as well as cGot, so a larger count reported by the module cannot lead
        // past the arrays.
        for (LONG i = 0; i < cGot && i < cForms && !bFound; i++) {
            if (pdwNumbers[i] != (DWORD)p->pDevmode->ex.lOverlayNumber)
                continue;
            // Each name has 25 bytes; ending it at the last one keeps the conversion inside its
            // own row.
            pszNames[i][24] = 0;
            bFound = MultiByteToWideChar(CP_ACP, 0, pszNames[i], -1, psz, cch) > 0;
        }
    }
    ZVMemFree(pdwNumbers);
    ZVMemFree(pszNames);
    return bFound;
}

} // namespace

// Fills a with image indexes in drawing order, later ones lying over earlier ones. At most five
// are written (paper, copies, collation, duplex, staple), which is SUMMARY_MAX_IMAGES; a further
// kind of image needs that constant raised.
int ZVSummaryImages(const DRIVERDEVMODE *pdm, SUMMARYIMAGE *a)
{
    BOOL bPortrait = pdm->dm.dmOrientation != DMORIENT_LANDSCAPE;
    int iKind = MergeKind(pdm);
    // Any orientation but landscape counts as portrait below. Only two-up refuses an unknown one,
    // before anything is written to a.
    if (pdm->dm.dmOrientation != DMORIENT_PORTRAIT && pdm->dm.dmOrientation != DMORIENT_LANDSCAPE &&
        iKind == MERGE_TWOUP)
        return -1;
    // Selects the group of images per orientation in the index sums below.
    int iStep = bPortrait ? 2 : 1;
    int n = 0;
    // The paper.
    int iPaper = bPortrait ? 2 : 30;
    WORD wLayout = pdm->ex.wLayout;
    // Fit to paper moves portrait from 2 to 16 (2 * 2 + 10) and landscape from 30 to 42 (2 * 1 +
    // 10).
    if (wLayout & LAYOUT_FIT)
        iPaper += 2 * iStep + 10;
    // Arrangements 4 to 6 belong to two-up and booklet, 0 to 3 to four-up. Portrait four-up with
    // arrangement 3 gives 2 + 8 = 10; portrait two-up with arrangement 4 gives 2 + 10 = 12.
    WORD wArrange = pdm->ex.wMergeArrange;
    if (iKind == MERGE_TWOUP || iKind == MERGE_BOOKLET)
        iPaper += (wArrange == 4 || wArrange == 6) ? 10 : wArrange == 5 ? 12 : 0;
    else if (iKind == MERGE_FOURUP && wArrange <= 3)
        iPaper += 2 * (wArrange + 1);
    // Paper images come in pairs, the upside-down one directly after the upright one, which is why
    // the steps above are even.
    if (wLayout & LAYOUT_UPSIDEDOWN)
        iPaper += 1;
    a[n++] = {FALSE, iPaper, 0};
    // Copies: the picture turns with the pages of two-up and booklet printing.
    if (pdm->dm.dmCopies > 1) {
        // Portrait normally takes image 0 and landscape 1; two-up and booklet swap them.
        BOOL bTurned = iKind == MERGE_TWOUP || iKind == MERGE_BOOKLET;
        a[n++] = {FALSE, (bPortrait != bTurned) ? 0 : 1, 0};
    }
    // The collation strip.
    a[n++] = {TRUE,
              ((pdm->ex.dwJobFlags & JOB_COLLATE) ? 2 : 0) + ((wLayout & LAYOUT_REVERSE) ? 1 : 0),
              SMALL_DY};
    // Two-up turns the pages, so its shift swaps the portrait and landscape groups of the duplex
    // and staple images. For duplex, plain portrait gives sBindEdge + 54 and landscape sBindEdge +
    // 57; with two-up, portrait gives + 57 and landscape + 54.
    int iShift = iKind == MERGE_TWOUP ? (bPortrait ? 1 : -1) : 0;
    if (wLayout & LAYOUT_DUPLEX) {
        if (iKind == MERGE_BOOKLET)
            a[n++] = {FALSE, bPortrait ? 71 : 70, 0};
        else
            a[n++] = {FALSE, pdm->ex.sBindEdge - 3 * iStep + 60 + 3 * iShift, 0};
    }
    // The staple is shown only when the stapling tray is also selected. Groups are five apart:
    // sStaplePos + 60 for portrait, + 65 for landscape, and the reverse with two-up.
    if ((pdm->ex.wPaperFlags & PAPERF_STAPLE) && pdm->ex.sOutputTray == TRAY_STAPLE)
        a[n++] = {FALSE, pdm->ex.sStaplePos - 5 * iStep + 70 + 5 * iShift, 0};
    return n;
}

// Each line is written to a[n] and n moves on only when the line counts, so an optional line that
// fails leaves its slot for the next. Resolution and halftone always count, so 0 is returned only
// for missing data. With the five optional lines the total is seven, the size callers must
// provide.
int ZVStateListLines(PUIDATA p, WCHAR (*a)[80])
{
    if (p == NULL || p->pDevmode == NULL || p->pModelInfo == NULL)
        return 0;
    PCMODELINFO pmi = p->pModelInfo;
    const DRIVEREXTRA &ex = p->pDevmode->ex;
    int n = 0;
    // Resolution.
    WORD cRes = MIWord(pmi, MI_RES_COUNT);
    WORD wBase = MIWord(pmi, MI_BASERES_Y);
    int iDpi = 0;
    a[n][0] = 0;
    // With a single resolution the device mode is not consulted. The table holds right shifts of
    // the base resolution: base 1200 with shift 1 is shown as 600dpi.
    if (cRes == 1) {
        char sz[16];
        snprintf(sz, sizeof(sz), "%ddpi", wBase >> MIShort(MITable(pmi, MI_RES_OFF), 0));
        MultiByteToWideChar(CP_ACP, 0, sz, -1, a[n], 80);
        iDpi = wBase >> MIShort(MITable(pmi, MI_RES_OFF), 0);
    } else {
        for (WORD i = 0; i < cRes && i < 8; i++) {
            // Looks for the entry whose shifted base equals the resolution in the job. Shifts
            // outside 0 to 8 are passed over, and the first match ends the search.
            SHORT sShift = MIShort(MITable(pmi, MI_RES_OFF), 2u * i);
            if (sShift < 0 || sShift > 8 || (wBase >> sShift) != ex.sResCopyY)
                continue;
            // Set even if no string is found below, because the smoothing line depends on it.
            iDpi = wBase >> sShift;
            // The special name needs three things together: the entry's flag bit, photo halftone
            // off and smoothing on.
            BOOL bSpecial = (MIWord(MITable(pmi, MI_RESFLAGS_OFF), 2u * i) & 0x01) &&
                            !(ex.wGraphicsFlags & GFX_HALFTONE_PHOTO) &&
                            (ex.wGraphicsFlags & GFX_SMOOTHING);
            WORD wString = GetResStringFromSft(sShift, bSpecial ? 1 : 0, wBase);
            if (wString != 0)
                LoadUiString(p, wString, a[n], 80);
            break;
        }
    }
    // Counted even when nothing matched; the line is then blank and the halftone stays second.
    n++;
    // Halftone.
    UINT uHalftone = 1010;
    if (ex.wGraphicsFlags & GFX_HALFTONE_PHOTO)
        uHalftone = (ex.wGraphicsFlags & GFX_HALFTONE_FINE) ? 1016 : 1009;
    LoadUiString(p, uHalftone, a[n++], 80);
    // At 1200 dpi the smoothing line is left out even if the model has the capability.
    if ((MIByte(pmi, MI_CAPS80) & MI80_SMOOTHING) && iDpi != 1200) {
        LoadUiString(p, 1027, a[n], 80);
        AppendString(p, a[n++], 80, (ex.wGraphicsFlags & GFX_SMOOTHING) ? 1029 : 1030);
    }
    if (MIByte(pmi, MI_CAPS80) & MI80_TONERSAVE) {
        LoadUiString(p, 1028, a[n], 80);
        AppendString(p, a[n++], 80, (ex.wGraphicsFlags & GFX_TONERSAVE) ? 1029 : 1030);
    }
    if ((ex.wLayout & LAYOUT_WATERMARK) && p->pfnGetSubName != NULL && p->hTag != NULL) {
        CHAR szName[33] = {0};
        // The id is stored low byte first: bytes 0x34, 0x12 give 0x1234.
        WORD wId = (WORD)(ex.abWatermark[0] | (ex.abWatermark[1] << 8));
        if (p->pfnGetSubName(p->hTag, wId, szName, TAGCAT_WATERMARK) == TAG_OK) {
            szName[32] = 0;
            MultiByteToWideChar(CP_ACP, 0, szName, -1, a[n++], 80);
        }
    }
    if ((MIByte(pmi, MI_CAPS81) & MI81_HEADER) && (ex.dwHeaderFlags & HEADER_ON)) {
        LoadUiString(p, 1038, a[n], 80);
        AppendString(p, a[n++], 80, 1029);
    }
    // OverlayName may be asked to fill the slot and still fail; the slot is then not counted.
    if (ex.sOverlayMode != 0 && OverlayName(p, a[n], 80))
        n++;
    return n;
}

// May be called repeatedly, as only lists still missing are made. TRUE does not promise that both
// exist, so users of the lists check the handles.
BOOL MakeComImageList(PUIDATA p)
{
    if (p == NULL || p->hUIResource == NULL)
        return FALSE;
    if (p->hLargeImages == NULL)
        p->hLargeImages = MakeList(p, LARGE_CX, LARGE_CX, LARGE_IMAGES, 30100);
    if (p->hSmallImages == NULL)
        p->hSmallImages = MakeList(p, SMALL_CX, SMALL_CY, SMALL_IMAGES, 30200);
    return TRUE;
}

BOOL DrawCommonLstImage(HDC hdc, PUIDATA p, int l, int t, int r, int b)
{
    RECT rc = {l, t, r, b};
    // Painted before the checks, so a failed call still leaves an empty background instead of old
    // contents.
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
    if (p == NULL || p->pDevmode == NULL)
        return FALSE;
    SUMMARYIMAGE a[SUMMARY_MAX_IMAGES];
    int n = ZVSummaryImages(p->pDevmode, a);
    if (n < 0)
        return FALSE;
    // Centres the 88 pixel picture, 3 pixels low. In a rectangle from 0 to 200 both ways x is 56
    // and y is 59; the collation strip is centred by its own width at x 57 and lies at y 150.
    int x = (l + r - LARGE_CX) / 2, y = (t + b - LARGE_CX) / 2 + 3;
    for (int i = 0; i < n; i++) {
        HIMAGELIST hList = (HIMAGELIST)(a[i].bSmall ? p->hSmallImages : p->hLargeImages);
        if (hList != NULL)
            ImageList_Draw(hList, a[i].iImage, hdc, a[i].bSmall ? (l + r - SMALL_CX) / 2 : x,
                           y + a[i].dy, ILD_TRANSPARENT);
    }
    // The form's name at the top; with fit to paper the zoom and the output paper.
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    int yText = t + 2;
    WCHAR szLine[80];
    // dmFormName has 32 characters and need not be terminated when full, so a terminator is set
    // behind it.
    memcpy(szLine, p->pDevmode->dm.dmFormName, sizeof(WCHAR) * 32);
    szLine[32] = 0;
    TextLine(hdc, l + 2, &yText, szLine);
    // The zoom text is put together in the ANSI code page and converted back. An output paper
    // missing from the form base just drops the last line.
    if (p->pDevmode->ex.wLayout & LAYOUT_FIT) {
        WCHAR szZoom[40];
        LoadUiString(p, 1014, szZoom, 40);
        char szText[64], szAnsi[48] = {0};
        WideCharToMultiByte(CP_ACP, 0, szZoom, -1, szAnsi, sizeof(szAnsi), NULL, NULL);
        snprintf(szText, sizeof(szText), " %s %d%%", szAnsi,
                 (int)ZVCheckZoomRatio(&p->pDevmode->ex));
        MultiByteToWideChar(CP_ACP, 0, szText, -1, szLine, 80);
        TextLine(hdc, l + 2, &yText, szLine);
        if (const WCHAR *pszPaper = FormName(p, p->pDevmode->ex.sOutputPaper))
            TextLine(hdc, l + 2, &yText, pszPaper);
    }
    return TRUE;
}

BOOL ShowComStateList(HWND, HDC hdc, PUIDATA p, int l, int t, int r, int b)
{
    // As with the picture, the background is cleared even if no lines follow.
    RECT rc = {l, t, r, b};
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
    WCHAR aszLines[SUMMARY_MAX_LINES][80];
    int n = ZVStateListLines(p, aszLines);
    if (n == 0)
        return FALSE;
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    int y = t + 2;
    for (int i = 0; i < n; i++)
        TextLine(hdc, l + 5, &y, aszLines[i]);
    return TRUE;
}

void ShowDlgBitmap(UINT uId, PUIDATA p, const DRAWITEMSTRUCT *pdis)
{
    // Pairs of control id and bitmap id; an id that is not listed draws nothing.
    static const WORD awMap[][2] = {
        {10002, 30005}, {15018, 30303}, {15019, 30302}, {15020, 30300},
        {15021, 30301}, {15112, 30400}, {15113, 30401}, {15114, 30402},
        {15115, 30403}, {15116, 30405}, {15117, 30404}, {15118, 30406},
    };
    if (p == NULL || pdis == NULL)
        return;
    for (const auto &row : awMap)
        if (row[0] == uId) {
            ZVDrawBitMapButton(pdis->hDC, p->hUIResource, row[1]);
            return;
        }
}

// Copies the bitmap unscaled to the origin of hdc, so it is neither centred nor stretched to the
// control.
BOOL ZVDrawBitMapButton(HDC hdc, HMODULE hModule, WORD wBitmap)
{
    HBITMAP hbm = LoadBitmapW(hModule, MAKEINTRESOURCEW(wBitmap));
    if (hbm == NULL)
        return FALSE;
    BITMAP bm;
    BOOL bOk = FALSE;
    HDC hdcMem = CreateCompatibleDC(hdc);
    if (hdcMem != NULL && GetObjectW(hbm, sizeof(bm), &bm) == (int)sizeof(bm)) {
        HGDIOBJ hOld = SelectObject(hdcMem, hbm);
        bOk = BitBlt(hdc, 0, 0, bm.bmWidth, bm.bmHeight, hdcMem, 0, 0, SRCCOPY);
        // A bitmap still selected into a device context cannot be deleted, so the old one goes
        // back first.
        SelectObject(hdcMem, hOld);
    }
    if (hdcMem != NULL)
        DeleteDC(hdcMem);
    DeleteObject(hbm);
    return bOk;
}

// Refills the list from scratch, so it can be called again after the form base flags or the output
// paper change.
BOOL MakeSupportPaperCombo(HWND hDlg, PUIDATA p, int iControl)
{
    if (p == NULL || p->pFormBase == NULL || p->pDevmode == NULL)
        return FALSE;
    HWND hCombo = GetDlgItem(hDlg, iControl);
    SendMessageW(hCombo, CB_RESETCONTENT, 0, 0);
    LRESULT lSelect = -1;
    for (WORD i = 0; i < p->pFormBase->cEntries; i++) {
        const FORMBASEENTRY &e = p->pFormBase->aEntry[i];
        if (e.wFlags & FBF_OUTSIDE) // hidden: outside the model's limits
            continue;
        // Copied so that a name filling its whole field still ends in a terminator.
        WCHAR szName[33];
        memcpy(szName, e.szName, sizeof(e.szName));
        szName[32] = 0;
        LRESULT lItem = SendMessageW(hCombo, CB_ADDSTRING, 0, (LPARAM)szName);
        if (lItem < 0)
            continue;
        // The form id travels with the item, so a selection can be turned back into a paper
        // without relying on the order of the list.
        SendMessageW(hCombo, CB_SETITEMDATA, (WPARAM)lItem, e.wFormId);
        if (e.wFormId == (WORD)p->pDevmode->ex.sOutputPaper)
            lSelect = lItem;
    }
    if (lSelect < 0)
        lSelect = 0;
    SendMessageW(hCombo, CB_SETCURSEL, (WPARAM)lSelect, 0);
    // When the stored paper is not in the list the first item is selected, and its id is written
    // to the device mode so that settings and display agree. If the first item was the right one,
    // the same value is written again. An empty list leaves the setting alone.
    if (lSelect == 0 && SendMessageW(hCombo, CB_GETCOUNT, 0, 0) > 0)
        p->pDevmode->ex.sOutputPaper = (SHORT)SendMessageW(hCombo, CB_GETITEMDATA, 0, 0);
    if (iControl == 10203) {
        // On this dialog the paper choice has a meaning only with fit to paper, so both controls
        // follow that flag.
        BOOL bFit = (p->pDevmode->ex.wLayout & LAYOUT_FIT) != 0;
        EnableWindow(GetDlgItem(hDlg, 10203), bFit);
        EnableWindow(GetDlgItem(hDlg, 10202), bFit);
    }
    return TRUE;
}

INT_PTR fnAboutDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM)
{
    return ZVNoteDlgProc(hDlg, uMsg, wParam);
}

void OnAboutBtnPushed(HWND hwnd, PUIDATA p)
{
    if (p == NULL || p->hUIResource == NULL)
        return;
    // Modal: the call returns only once the dialog is closed. The language flag picks the
    // template, and the UI data passed along is not used by fnAboutDlg.
    DialogBoxParamW(p->hUIResource, MAKEINTRESOURCEW(p->dwLangFlag ? 1214 : 2214), hwnd, fnAboutDlg,
                    (LPARAM)p);
}
