// Paper rules of the document and equipment pages: the compatibility checks
// of paper, kind and type against trays, shift, duplex and stapling; the
// option paper source and output unit lists of the equipment dialog; and the
// paper, source, kind and tray handlers of the basic page.
#pragma once

#include "uidata.h"
#include "win/user.h"

// Control ids of the equipment dialog's unit lists.
#define IDC_OPTSOURCE_LIST  15408
#define IDC_OPTOUTPUT_LABEL 15409
#define IDC_OPTOUTPUT_LIST  15410

// Control ids of the basic page that the handlers read or select in.
#define IDC_BASE_FORMSIZE 10101
#define IDC_BASE_TRAY     10106
#define IDC_BASE_KIND     10108
#define IDC_BASE_DESTTRAY 10118
#define IDC_BASE_COPIES   10121

// Model record fields of these rules.
#define MI_OUTPUT_CLASS    124 // u16 output-option class 0..5
#define MI_SOURCELIST_KIND 132 // u16 paper source unit list behaviour 1..3
#define MI_OUTPUTLIST_KIND 134 // u16 output unit list behaviour, 1
#define MI_KINDTBL_COUNT   172 // u16 rows of the basic page's paper kind table
#define MI_KINDTBL_OFF     232 // 8-byte rows: flags, kind code, kind value, paper type
#define MI_KINDTBL_ROW     8
#define MI84_PAGEKINDS     0x08 // byte 84: the basic page offers paper kinds

// Paper kind table row flags.
#define PKF_ANYSOURCE 0x0002 // the kind may be fed from any source

// Change flags of the UI data record.
#define UICHG_EQUIPMENT 0x01

// Refresh bits of the UI data record.
#define UIREFRESH_BASIC  0x01
#define UIREFRESH_LAYOUT 0x02

// Sources and trays these rules name.
#define SOURCE_MULTIPURPOSE 261
#define SOURCE_SPECIAL      263
#define TRAY_STANDARD       300
#define TRAY_FACEUP         301
#define TRAY_STAPLE         306
#define TRAY_SHIFT          307

// Controls that a basic page handler asks its page to rebuild from the device
// mode (the page's own list builders do it). Returned as a mask.
#define REBUILD_FORMSIZE 0x0001
#define REBUILD_TRAY     0x0002
#define REBUILD_KIND     0x0004
#define REBUILD_DESTTRAY 0x0008
#define REBUILD_SHIFT    0x0010
#define REBUILD_COLLATE  0x0020
#define REBUILD_RES      0x0040
#define REBUILD_PREVIEW  0x0080

// ---- Paper compatibility checks ----------------------------------------------

// 1 when the combination numbered iCheck (1..12) is not allowed for the job's
// paper, kind and type on this model, 0 when it is (or the number is unknown).
int ZVWarningCheck(PUIDATA pData, const DRIVERDEVMODE *pdm, int iCheck);
// 1 when stapling is on and its position does not suit the paper and the
// sheet's orientation, else 0.
int ZVStapleWarningCheck(HWND hwnd, PUIDATA pData, const DRIVERDEVMODE *pdm);

// ---- Option paper source and output unit lists --------------------------------

// Fill list 15408 from the model's paper source units; 0 for a model without
// a list behaviour, else 1.
int ZVMakeOptionSourceList(HWND hDlg, PUIDATA pData);
// LBN_SELCHANGE of 15408: rebuilds the installed units, their sources and
// tray-to-form rows in the record's device property.
int ZVOnOptionSourceListChange(HWND hDlg, PUIDATA pData);
// Fill list 15410 (and show or hide it with its label 15409).
int ZVMakeOptionOutputTrayList(HWND hDlg, PUIDATA pData);
// LBN_SELCHANGE of 15410 or a multibin mode change: rebuilds the installed
// output units and trays, then moves the document's output tray to 300 when
// it is no longer installed.
int ZVOnOptionOutputTrayListChange(HWND hDlg, PUIDATA pData);

// ---- Paper, source, kind and tray rules of the basic page ---------------------

// 1 and the row's flags when the model offers paper kinds and lists the code.
int ZVGetPaperKindTblFlag(PCMODELINFO pmi, WORD wCode, PWORD pwFlags);
// Source against paper kind: 0 nothing changed, 1 paper kind changed, 2
// paper source changed.
int ZVCheck_OutputTray(HWND hwnd, PUIDATA pData, WORD wCode);
// Paper kind against source and output tray: 0 nothing needed, 1 source or
// output tray changed, 2 refused by the user.
int ZVCheck_PaperKindType(HWND hwnd, PUIDATA pData, WORD wCode);
// After a paper size change: the controls to rebuild (REBUILD_).
WORD ZVCheckLongPaper(HWND hwnd, PUIDATA pData);

// The basic page's change handlers; each returns the controls the page must
// rebuild from the device mode (REBUILD_), 0 when nothing changed.
WORD OnTrayComboChange(HWND hDlg, PUIDATA pData);
WORD OnPaperKindComboChange(HWND hDlg, PUIDATA pData);
WORD OnDestTrayChange(HWND hDlg, PUIDATA pData);

// The message rule of these handlers: caption and text from the UI resource
// module in the record's language; -1 when either string cannot be loaded.
int ZVRulesMessage(HWND hwnd, PUIDATA pData, UINT uCaption, UINT uText, UINT uStyle);

// Shared by the rule files: a warning (OK box) and a yes/no question (TRUE
// only for yes); a long paper and one that is not on source 261 at 300 dpi;
// duplex (and a booklet) switched off with the layout page marked; a combo
// box item selected by its data; a kind code's value and type written.
void ZVRulesWarn(HWND hwnd, PUIDATA pData, UINT uCaption, UINT uText);
BOOL ZVRulesAsk(HWND hwnd, PUIDATA pData, UINT uCaption, UINT uText);
BOOL ZVRulesIsLongPaper(PUIDATA pData, const DRIVERDEVMODE *pdm);
BOOL ZVRulesLongPaperMisfed(PUIDATA pData, const DRIVERDEVMODE *pdm);
void ZVRulesDuplexOff(PUIDATA pData);
void ZVRulesSelectComboData(HWND hDlg, int iId, LONG_PTR data);
BOOL ZVRulesSetPaperKind(PUIDATA pData, WORD wCode);

// The dialogs a paper size change may open, given by the basic page: the
// fit-to-page dialog (1 when it ended with OK) and the dialog procedure of
// the user-defined size dialog (template 1207, 2207 in the second language;
// it ends with IDOK when the size was accepted). A missing entry counts as a
// dialog that was cancelled.
struct PAPERDIALOGS
{
    int (*pfnAutoFitPage)(HWND hwnd, PUIDATA pData, BOOL bMayCancel);
    DLGPROC pfnFreeDlg;
};

// The paper size check at page start and the paper size list's change
// handler; both return the controls to rebuild (REBUILD_).
WORD CheckFormSize(HWND hDlg, PUIDATA pData, const PAPERDIALOGS *pDialogs);
WORD OnFormSizeComboChange(HWND hDlg, PUIDATA pData, const PAPERDIALOGS *pDialogs);
