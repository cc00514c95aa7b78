// The layout page's dialogs (duplex and booklet, page merge, fit to page) and
// the small layout rules the page and its dialogs share.
#pragma once

#include "paper_rules.h"
#include "settings.h"
#include "uidata.h"
#include "win/user.h"

// Paper, tray and source ids the layout rules name.
#define LAYOUT_SOURCE_MULTI 261
#define LAYOUT_TRAY_STD     300
#define LAYOUT_TRAY_FACEUP  301
#define LAYOUT_TRAY_STAPLE  306
#define LAYOUT_TRAY_SHIFT   307
#define MERGE_KIND_TWO      1
#define MERGE_KIND_BOOKLET  2
#define MERGE_KIND_FOUR     3
#define BIND_LEFT           0
#define BIND_TOP            1
#define BIND_RIGHT          2
#define REFRESH_BASICPAGE   0x01
#define REFRESH_LAYOUTPAGE  0x02
#define FONTF_BOOKLETOFF    0x0004
#define UIF_MAYCANCELFIT    0x0001 // the record flag AutoFitPage sets or clears

// Dialog procedures (templates 1203, 1201 and 1206, +1000 in the second language).
INT_PTR fnDuplexDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR fnPageMergeDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR fnAutoFitPageDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Runs the fit-to-page dialog; 1 when it ended with OK, else 0.
int AutoFitPage(HWND hwnd, PUIDATA pData, BOOL bMayCancel);

// The binding position that a staple position forces (1 top, 3 left, 4
// right); any other position leaves sBind.
SHORT ValidBindPos(SHORT sStaplePos, SHORT sBind);
// dmDuplex from the duplex switch, the orientation and the binding.
SHORT ChangeDmDuplex(const DRIVERDEVMODE *pdm);
// The message rule of the layout page and its dialogs: caption and text of
// the UI resource module in the record's language.
int LayoutMessage(HWND hwnd, PUIDATA pData, UINT uCaption, UINT uText, UINT uStyle);
inline BOOL IsBooklet(const DRIVERDEVMODE *pdm)
{
    return (pdm->ex.wLayout & LAYOUT_MERGE) && pdm->ex.sMergeKind == MERGE_KIND_BOOKLET;
}
// The paper the checks look at: the output paper under fit to paper.
inline WORD LayoutPaper(const DRIVERDEVMODE *pdm)
{
    return (WORD)((pdm->ex.wLayout & LAYOUT_FIT) ? pdm->ex.sOutputPaper : pdm->dm.dmPaperSize);
}

// What the layout dialogs share with every dialog of the sheet: the record
// checked at WM_INITDIALOG (fNeeds, DLGREC_ bits; a dialog that cannot start
// ends with iFail and NULL is returned) and kept in the user word, the
// context-help frame, tool tips of a kind and help.
PUIDATA LayoutDlgStart(HWND hDlg, LPARAM lParam, DWORD fNeeds, INT_PTR iFail, WORD wTipKind);
// Tool-tip texts, help and the end of the dialog; TRUE when the message was one of them.
BOOL LayoutDlgFrame(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, WORD wTipKind,
                    WORD wHelpTable, WORD wHelpContext);
