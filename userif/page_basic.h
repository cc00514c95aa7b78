// The basic document page: the builders that fill each of its controls from
// the record's device mode (other pages call them too after changing the
// settings they show), its change handlers and its apply.
#pragma once

#include "uidata.h"
#include "win/user.h"

// Controls of the basic page besides those of paper_rules.h.
#define IDC_BASE_PORTRAIT   10103
#define IDC_BASE_LANDSCAPE  10104
#define IDC_BASE_KINDLABEL  10107
#define IDC_BASE_MANUAL     10109
#define IDC_BASE_CONTINUOUS 10110
#define IDC_BASE_RESTRACK   10112
#define IDC_BASE_RESCOMBO   10113
#define IDC_BASE_GRAPHICS   10114
#define IDC_BASE_RESLABEL1  10115
#define IDC_BASE_RESLABEL3  10116
#define IDC_BASE_RESLABEL2  10135
#define IDC_BASE_RESLABEL4  10136
#define IDC_BASE_TRAYLABEL  10117
#define IDC_BASE_SHIFT      10119
#define IDC_BASE_UPDOWN     10122
#define IDC_BASE_COLLATE    10123

// Each rebuilds one control (or removes it where the model does not offer it).
void MakeFormSizeCombo(HWND hDlg, PUIDATA pData);
void MakeTrayCombo(HWND hDlg, PUIDATA pData);
void MakePaperKindCombo(HWND hDlg, PUIDATA pData);
void MakeDestTrayCombo(HWND hDlg, PUIDATA pData);
void InitShiftPrintCheck(HWND hDlg, PUIDATA pData);
void InitializeCollateCheck(HWND hDlg, PUIDATA pData);
void InitializeResTrackbar(HWND hDlg, PUIDATA pData);
void InitSpecialResTrackbar(HWND hDlg, PUIDATA pData);
void InitializeResCombo(HWND hDlg, PUIDATA pData);
// TRUE when the model's paper type list holds the coated type (7).
BOOL ZVCheck_CoatPapertype(PCMODELINFO pmi);

// The resolution handlers, for the graphics dialog as well.
void OnChangeResTrackbar(HWND hDlg, PUIDATA pData);
void OnChangeResCombo(HWND hDlg, PUIDATA pData);

// Page result of the page's kill-active: the page may always be left.
LONG_PTR OnBaseKillActive(HWND hDlg, PUIDATA pData);
