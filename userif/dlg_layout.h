// The layout page's dialogs (duplex and booklet, page merge, fit to page) and
// the small layout rules the page and its dialogs share.
#pragma once

#include <initializer_list>

#include "include/settings.h"
#include "include/uidata.h"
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

// Stand-in for ZVWarningCheck of the paper compatibility rules, which are not
// in this tree yet: the same answers (1 = not allowed) for checks 1..12 by the
// model's output-option class. Replace by the real one when it arrives.
static inline int ZVWarningCheck(PUIDATA pData, const DRIVERDEVMODE *pdm, int iCheck)
{
    if (pData == NULL || pdm == NULL || pData->pModelInfo == NULL)
        return 0;
    WORD c = MIWord(pData->pModelInfo, 124);
    WORD w = ZVGetPrnFormId(pData->pFormBase, LayoutPaper(pdm));
    SHORT k = pdm->ex.sPaperKind, t = pdm->ex.sPaperType;
    auto in = [w](std::initializer_list<WORD> l) {
        for (WORD x : l)
            if (x == w)
                return true;
        return false;
    };
    bool bRange = w >= 521 && w <= 526, bUser = w >= 1000;
    switch (iCheck) {
    case 1:
        switch (c) {
        case 1:
        case 4: return in({20, 27, 28, 37, 256}) || bRange || bUser;
        case 2: return in({6, 7, 11, 20, 27, 28, 37, 256, 515}) || bRange || bUser;
        case 3: return in({6, 11, 20, 27, 28, 31, 37, 256}) || bRange || bUser;
        case 5: return !in({1, 9, 527});
        default: return 0;
        }
    case 2:
    case 8:
    case 11: return c >= 1 && c <= 5 && (k == 6 || k == 7);
    case 3:
    case 12: return (c == 2 || c == 3) && t >= 2 && t <= 4;
    case 4: return (c == 1 || c == 4) && (w == 256 || w == 525 || bUser);
    case 5: return (c == 1 || c == 4 || c == 5) && (k == 6 || k == 7);
    case 7: return !ZVGetFormCapDuplex(pData->pFormBase, LayoutPaper(pdm));
    case 9: return c <= 5 && t != 0;
    case 10: return c == 4 && (in({20, 27, 28, 31, 34, 37, 256, 515, 516, 525}) || bUser);
    default: return 0;
    }
}

// What the layout dialogs share with every dialog of the sheet: the record in
// the user word, the context-help frame, tool tips of a kind and help.
void LayoutDlgInit(HWND hDlg, PUIDATA pData, WORD wTipKind);
// Tool-tip texts, help and the end of the dialog; TRUE when the message was one of them.
BOOL LayoutDlgFrame(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, WORD wTipKind,
                    WORD wHelpTable, WORD wHelpContext);
