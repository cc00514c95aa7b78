// The states of the watermark dialog and the Add/Delete dialog, the working
// values of the selected mark with its preview, and the routines the dialog
// procedures share.
#pragma once

#include "wm.h"

// Not among the window system's messages yet; the dialog only answers it.
#ifndef WM_SETCURSOR
#define WM_SETCURSOR 0x0020
#endif

// Watermark dialog controls.
#define IDC_WM_POSITION   16701
#define IDC_WM_HELP       16702
#define IDC_WM_PREVIEW    16703
#define IDC_WM_TEXT       16704
#define IDC_WM_LIST       16706
#define IDC_WM_TEXTLABEL  16707
#define IDC_WM_FONT       16708
#define IDC_WM_FONTLABEL  16709
#define IDC_WM_DENSITY    16710
#define IDC_WM_STYLELABEL 16712
#define IDC_WM_STYLE      16713
#define IDC_WM_SIZE       16715
#define IDC_WM_PICTURE    16717
#define IDC_WM_COLORLABEL 16720
#define IDC_WM_COLOR      16721
#define IDC_WM_BROWSE     16727
#define IDC_WM_ANGLE      16728
#define IDC_WM_ANGLEEDIT  16731
#define IDC_WM_SIGN       16733
#define IDC_WM_FIRSTPAGE  16739
#define IDC_WM_OFFSETX    16740
#define IDC_WM_OFFSETY    16741
#define IDC_WM_CHOICE0    16742
#define IDC_WM_CHOICE1    16743
#define IDC_WM_ADDDELETE  16744
#define IDC_WM_DEFAULT    16749

// Add/Delete dialog controls.
#define IDC_AD_LIST      16801
#define IDC_AD_NAME      16802
#define IDC_AD_CONTENT   16803
#define IDC_AD_BROWSE    16804
#define IDC_AD_TEXT      16805
#define IDC_AD_BITMAP    16806
#define IDC_AD_PATHLABEL 16807
#define IDC_AD_SET       16808
#define IDC_AD_OK        16809
#define IDC_AD_DELETE    16810
#define IDC_AD_TEXTLABEL 16811

#define WM_TEMPLATE_DIALOG 1218 // + 1000 without the language flag
#define WM_TEMPLATE_ADDDEL 1219
#define WM_HELP_CONTEXT    1218
#define WM_LANG_OFFSET     10000
#define WM_FAMILY_MAX      256

// Strings of the resource instance.
#define IDS_WM_POSITION0  9601
#define IDS_WM_COLOR0     9613
#define IDS_WM_CHANGECAP  9622
#define IDS_WM_DELETEQ    9623
#define IDS_WM_DELETECAP  9624
#define IDS_WM_CHANGEQ    9625
#define IDS_WM_LARGECAP   9626
#define IDS_WM_OPENTITLE  9627
#define IDS_WM_CAPTION    9628
#define IDS_WM_NOOPEN     9629
#define IDS_WM_NOTBMP     9630
#define IDS_WM_TOOLARGE   9631
#define IDS_WM_MAXUSER    9632
#define IDS_WM_STYLE0     9633
#define IDS_WM_PREDEFNAME 9638
#define IDS_WM_NONAME     9639
#define IDS_WM_NOTEXT     9640
#define IDS_WM_NOPATH     9641

// The working values of the selected mark and its preview.
struct WMPREVIEW
{
    HINSTANCE hInst;
    int iMaxUser;
    DWORD dwOptions;
    PUIDATA pUi;
    int iSel;
    WORD wDensity;
    WORD wChoice;
    WORD wRawFlags;
    DWORD dwBitmap;
    DWORD dwPredefined;
    double dSize;
    double dSizeAtFill;
    int iAngle;
    double dRadian;
    BOOL bNegative;
    BOOL bNegZero;
    BOOL bNoRotation;
    int iKeptAngle; // restored when a TrueType face comes back
    int iPosition;
    int iOffsetX;
    int iOffsetY;
    BYTE bBlue;
    BYTE bGreen;
    BYTE bRed;
    CHAR szText[WM_TEXT_SIZE];
    CHAR szFace[WM_FACE_SIZE];
    LOGFONTW lf;
    BOOL bBold;
    BOOL bItalic;
    BOOL bUnderline;
    BOOL bCircle;
    BOOL bBox;
    CHAR szImage[WM_PATH_SIZE];
    CHAR szThumb[WM_PATH_SIZE];
    PBYTE pDib;     // the thumbnail as read
    PBYTE pDisplay; // its coloured copy
    WMPAPER paper;
    RECT rcClient;
    RECT rcPage;
    RECT rcPrint;
    POINT aptGrid[5];
    BOOL bGrid;
    POINT ptCentre;
    SIZE szMark; // the mark's box in pixels
    POINT ptCentreAtFill;
    SIZE szMarkAtFill;
    int iTextW; // the text measured on the text surface
    int iTextH;
    double dTextBoxW;
    double dTextBoxH;
    double dTextScale; // text surface to compose surface, for the text and its box
    int iFontH;
    WORD wLayout;
    BOOL bFilling;
    BOOL bRedrawPending;
    BOOL bSliderMove;
    int iButtonPicture; // 0 or 1
    HDC hdcPage;
    HDC hdcCompose;
    HDC hdcText;
    HBITMAP hbmPage;
    HBITMAP hbmCompose;
    HBITMAP hbmText;
    HGDIOBJ ahOld[3];
    int iTextSide;
    int iScreenBpp;      // the preview's screen, bits a pixel
    BOOL bScreenPalette; // it has a system palette
    HPALETTE hPal;       // the palette of the last redraw on a screen of 8 bits or less
    int cFamilies;
    LOGFONTW alfFamilies[WM_FAMILY_MAX];
};
typedef WMPREVIEW *PWMPREVIEW;

// What the Add/Delete dialog hands back to the watermark dialog.
struct WMLISTSTATE
{
    HINSTANCE hInst;
    int iMaxUser;
    PWATERSET pList; // WM_LIST_MAX records
    int cList;
    int cUser;
    int iCur;
    int iStart;
    WMPAPER paper;
    CHAR szHelp[MAX_PATH];
    DWORD dwOptions;
};

struct WMDLGSTATE
{
    WMLISTSTATE ls;
    PWMPREVIEW pPreview;
    PUIDATA pUi;
    int iDialogAngle; // the angle the dialog stores on OK
};
typedef WMDLGSTATE *PWMDLGSTATE;

struct ADDDELSTATE
{
    WMLISTSTATE ls;
    BOOL bLink;
    int idLinkFocus;
    WMFILELIST del;
    WMFILELIST created;
    BOOL bPathInField;
    PUIDATA pUi;
    PWMPREVIEW pPreview;
    BOOL bFilling;
};
typedef ADDDELSTATE *PADDDELSTATE;

// ---- Shared helpers (wm_dialog.cpp) --------------------------------------
UINT WMStringId(PUIDATA pUi, UINT uId);
int WMMessage(HWND hDlg, HINSTANCE hInst, PUIDATA pUi, UINT uText, UINT uCaption, UINT uType);
HINSTANCE WMResourceInstance(HINSTANCE hInst, PUIDATA pUi);

// ---- Preview (wm_preview.cpp) -------------------------------------------
BOOL WMCreatePreview(HWND hDlg, PWMPREVIEW pp);
void WMReleasePreview(PWMPREVIEW pp);
void GetBufferFontSizes(PWMPREVIEW pp);
void WMPlaceMark(PWMPREVIEW pp, const RECT *prcStored);
void WMUpdateMarkBox(PWMPREVIEW pp);
// The reference length m of the mark: what a size of 100 spans, in pixels.
double WMReferenceLength(PWMPREVIEW pp);
void SnapToGrid(PWMPREVIEW pp);
void TranslateRectangle(PWMPREVIEW pp, int iOldX, int iNewX, int iOldY, int iNewY);
RECT WMMarkPixels(PWMPREVIEW pp);
void WMRedraw(HWND hDlg, PWMPREVIEW pp);
void DensityControl(PWMPREVIEW pp, BYTE *pbBlue, BYTE *pbGreen, BYTE *pbRed);

// ---- Pictures (wm_bitmap.cpp) -------------------------------------------
BOOL LoadWMBitmap(HWND hDlg, LPCSTR pszImage, LPSTR pszThumb, PWMPREVIEW pp, BOOL bPredefined,
                  PUIDATA pUi);
void BmpDensityControl(HWND hDlg, PWMPREVIEW pp);
BOOL BrowseForWMBitmap(HWND hDlg, LPSTR pszPath, PWMPREVIEW pp, PUIDATA pUi);
// Stand-in for the system's open-file dialog, which the window system does
// not have yet: it answers the path a test queued, else as a cancel.
struct WMOPENFILE
{
    HWND hwndOwner;
    LPCSTR pszFilter;
    DWORD nFilterIndex;
    LPSTR pszFile;
    DWORD nMaxFile;
    LPSTR pszFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR pszTitle;
    DWORD dwFlags;
    LPCSTR pszDefExt;
};
BOOL WMGetOpenFileName(WMOPENFILE *pofn);
ZVEXPORT void WMQueueOpenFileAnswer(LPCSTR pszPath);
ZVEXPORT BOOL WMLastOpenFileRequest(WMOPENFILE *pofn, CHAR *pszTitle, DWORD cchTitle);

// ---- Controls (wm_controls.cpp) -----------------------------------------
void InitializeTextWM(HWND hDlg, PWMPREVIEW pp, PWATERSET pList, int iIndex, BOOL bFirst,
                      PUIDATA pUi, PWMDLGSTATE ps);
void SaveWatermarkSettings(HWND hDlg, PWMPREVIEW pp, PWATERSET pList, int iIndex, PWMDLGSTATE ps);
BOOL WMControlCommand(HWND hDlg, PWMDLGSTATE ps, int id, int code);
void WMScroll(HWND hDlg, PWMDLGSTATE ps, HWND hCtl);
void DrawWaterControl(HWND hDlg, PWMDLGSTATE ps, const DRAWITEMSTRUCT *pdi);
void WMTakeOffsets(PWMPREVIEW pp, const WATERSET *p);

// ---- The dialogs --------------------------------------------------------
INT_PTR WMTextDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR MarkDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
int SaveAddDeleteSettings(HWND hDlg, PADDDELSTATE ps);
ZVEXPORT WMLISTSTATE WaterAddDeleteDlg(HWND hwndOwner, HINSTANCE hInst, PWMPREVIEW pp,
                                       PWMDLGSTATE pws, PUIDATA pUi);
ZVEXPORT BOOL WatermarkDialog(HWND hwndOwner, HINSTANCE hInst, PUIDATA pUi, DWORD dwFlag);

// ---- Tooltips and help (wm_tooltips.cpp) --------------------------------
#define WMTT_WATERMARK 0
#define WMTT_ADDDELETE 1
BOOL DoCreateDialogTooltip(HWND hDlg, HINSTANCE hInst, int iKind);
void UnhookTooltip(int iKind);
BOOL OnWMNotify(NMHDR *pnm, HINSTANCE hInst, int iKind, DWORD dwLangFlag, int iMode);
UINT GetTTHelpText(int iKind, int idCtl, int iMode);
void WMOnHelp(PUIDATA pUi, LPCSTR pszHelp, int iKind, UINT msg, WPARAM wParam, LPARAM lParam);
// The current thread's tooltip window of a dialog kind, NULL when none.
ZVEXPORT HWND WMTooltipWindow(int iKind);
