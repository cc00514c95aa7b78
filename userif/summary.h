// The settings summary of the document pages (the picture list 10000 and the
// text list 10001), the bitmap helpers, the supported-paper combo box and the
// about dialog.
#pragma once

#include "uidata.h"
#include "win/comctl.h"

// One image of the summary picture: from the large (88 x 88) or small
// (85 x 26) list, drawn at an offset from the picture's origin.
struct SUMMARYIMAGE
{
    BOOL bSmall;
    int iImage;
    int dy; // the small list's strip lies 91 pixels lower
};
#define SUMMARY_MAX_IMAGES 5

// The images the picture shows for a device mode, in drawing order; their
// count, or -1 for an orientation other than portrait or landscape with two
// pages per sheet.
int ZVSummaryImages(const DRIVERDEVMODE *pdm, SUMMARYIMAGE *aImages);

// The text lines of the state list, at most SUMMARY_MAX_LINES of 80
// characters; their count.
#define SUMMARY_MAX_LINES 7
int ZVStateListLines(PUIDATA pData, WCHAR (*aszLines)[80]);

BOOL MakeComImageList(PUIDATA pData);
BOOL DrawCommonLstImage(HDC hdc, PUIDATA pData, int left, int top, int right, int bottom);
BOOL ShowComStateList(HWND hwnd, HDC hdc, PUIDATA pData, int left, int top, int right, int bottom);
// The bitmap of an owner-drawn control by its id.
void ShowDlgBitmap(UINT uId, PUIDATA pData, const DRAWITEMSTRUCT *pdis);
BOOL ZVDrawBitMapButton(HDC hdc, HMODULE hModule, WORD wBitmap);
BOOL MakeSupportPaperCombo(HWND hDlg, PUIDATA pData, int iControl);
void OnAboutBtnPushed(HWND hwnd, PUIDATA pData);
INT_PTR fnAboutDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
