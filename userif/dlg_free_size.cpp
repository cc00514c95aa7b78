// The user-defined paper size dialog: the device mode's user size in either
// unit within the printer's limits, and the printer's named papers saved,
// changed and deleted in its tag data. The dialog's state (limits, unit and
// size) is process-wide: one such dialog at a time.
#include <cstdio>
#include <cstring>

#include "frame.h"
#include "page_helpers.h"
#include "resource_types.h"
#include "settings_dialogs.h"
#include "user_papers.h"
#include "userif.h"
#include "win/comctl.h"

namespace {

enum
{
    IDC_FS_MM = 15701,
    IDC_FS_INCH = 15702,
    IDC_FS_WRANGE = 15704,
    IDC_FS_LRANGE = 15706,
    IDC_FS_WIDTH = 15708,
    IDC_FS_WSPIN = 15709,
    IDC_FS_LENGTH = 15711,
    IDC_FS_LSPIN = 15712,
    IDC_FS_LIST = 15714,
    IDC_FS_SAVE = 15715,
    IDC_FS_DELETE = 15716,
    IDC_FS_NAME = 15718,
    IDC_FS_HELP = 10005,
};

#define NAME_CCH       30 // characters of a paper name as typed
#define LIST_ROWS_MAX  20 // rows a save may still add to
#define UNIT_MM        1
#define UNIT_INCH      0
#define STR_CAPTION    9507
#define STR_FULL       9011
#define STR_DELETE     9013
#define STR_DELCAPTION 9014
#define STR_BADNAME    9015
#define STR_NONAME     9016
#define STR_CHANGE     9045
#define STR_DELFIT     9046
#define STR_SIZECAP    9500
#define STR_BADSIZE    9501
#define REFRESH_LAYOUT 0x02

// The one state of the dialog. Width and length are always meant in lUnit, so the three values
// must change together; both sets of limits are kept so that a unit change needs no new query.
struct FREESIZESTATE
{
    PAPERLIMITS mm, inch;
    LONG lUnit;
    LONG lWidth, lLength;
};
FREESIZESTATE g_fs;

const PAPERLIMITS &Limits(LONG lUnit)
{
    return lUnit == UNIT_MM ? g_fs.mm : g_fs.inch;
}

// The bounds themselves are allowed. The sizes and the limits must be in the same unit, which the
// caller has to see to.
BOOL Inside(LONG lW, LONG lL, const PAPERLIMITS &l)
{
    return lW >= l.lMinW && lW <= l.lMaxW && lL >= l.lMinL && lL <= l.lMaxL;
}

// The right to store named papers; without it the dialog can only set the user size.
BOOL UserData(PUIDATA p)
{
    return (p->dwFlags & UIF_USERDATA) != 0;
}

// The selected row and its form id (256 for the user size); -1 and 0 when
// none is selected.
int Selection(HWND hDlg, WORD *pwFormId)
{
    // LB_GETCURSEL gives -1 when no row is selected, and the id is then set to 0 without asking
    // the list.
    int i = (int)SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_GETCURSEL, 0, 0);
    *pwFormId =
        i >= 0 ? (WORD)SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_GETITEMDATA, (WPARAM)i, 0) : 0;
    return i;
}

// The result points into the form base, which ReplaceFormBase frees, so it must not be kept across
// a save or a delete. NULL means no form base or no such id.
const FORMBASEENTRY *FormEntry(PUIDATA p, WORD wFormId)
{
    for (WORD i = 0; p->pFormBase != NULL && i < p->pFormBase->cEntries; i++)
        if (p->pFormBase->aEntry[i].wFormId == wFormId)
            return &p->pFormBase->aEntry[i];
    return NULL;
}

BOOL SameText(LPCWSTR a, LPCWSTR b, BOOL bIgnoreCase)
{
    for (;; a++, b++) {
        WCHAR ca = *a, cb = *b;
        if (bIgnoreCase) {
            // Only a to z are folded, by subtracting 32 (97 for a becomes 65 for A); accented
            // letters have to match exactly.
            ca = (ca >= u'a' && ca <= u'z') ? (WCHAR)(ca - 32) : ca;
            cb = (cb >= u'a' && cb <= u'z') ? (WCHAR)(cb - 32) : cb;
        }
        if (ca != cb)
            return FALSE;
        // The characters are equal here, so a null means both strings end together. Strings of
        // different length have already failed above, where one null meets a character.
        if (ca == 0)
            return TRUE;
    }
}

// The row whose text is the name; -1 when none.
int FindRow(HWND hDlg, LPCWSTR pszName, BOOL bIgnoreCase)
{
    int n = (int)SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        WCHAR sz[80] = {0};
        // LB_GETTEXT takes no buffer size, so a text that would not fit in 79 characters and a
        // null is passed over.
        if (SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_GETTEXTLEN, (WPARAM)i, 0) >= 80)
            continue;
        SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_GETTEXT, (WPARAM)i, (LPARAM)sz);
        if (SameText(sz, pszName, bIgnoreCase))
            return i;
    }
    return -1;
}

// Shows the unit, the ranges and the two values.
void ZVSizeDisp(HWND hDlg, LONG lUnit, LONG lWidth, LONG lLength)
{
    const PAPERLIMITS &l = Limits(lUnit);
    WCHAR sz[40];
    char szA[40];
    std::snprintf(szA, sizeof szA, "%5d ... %5d", (int)l.lMinW, (int)l.lMaxW);
    // Widens the ASCII text one character at a time; the <= carries the closing null across too.
    // Limits of 100 and 1200 read "  100 ...  1200".
    for (size_t i = 0; i <= strlen(szA); i++)
        sz[i] = (WCHAR)szA[i];
    SetDlgItemTextW(hDlg, IDC_FS_WRANGE, sz);
    std::snprintf(szA, sizeof szA, "%5d ... %5d", (int)l.lMinL, (int)l.lMaxL);
    for (size_t i = 0; i <= strlen(szA); i++)
        sz[i] = (WCHAR)szA[i];
    SetDlgItemTextW(hDlg, IDC_FS_LRANGE, sz);
    SendDlgItemMessageW(hDlg, IDC_FS_WIDTH, EM_LIMITTEXT, 5, 0);
    SendDlgItemMessageW(hDlg, IDC_FS_LENGTH, EM_LIMITTEXT, 5, 0);
    SendDlgItemMessageW(hDlg, IDC_FS_WSPIN, UDM_SETRANGE32, (WPARAM)l.lMinW, (LPARAM)l.lMaxW);
    SendDlgItemMessageW(hDlg, IDC_FS_LSPIN, UDM_SETRANGE32, (WPARAM)l.lMinL, (LPARAM)l.lMaxL);
    // OnCommand does not act on changes in these two edits, so writing to them here sets off no
    // further handling.
    SetDlgItemInt(hDlg, IDC_FS_WIDTH, (UINT)lWidth, FALSE);
    SetDlgItemInt(hDlg, IDC_FS_LENGTH, (UINT)lLength, FALSE);
    CheckRadioButton(hDlg, IDC_FS_MM, IDC_FS_INCH, lUnit == UNIT_MM ? IDC_FS_MM : IDC_FS_INCH);
}

// The device mode's user size into the state.
void GetUserDefinePaperData(PUIDATA p)
{
    const DRIVEREXTRA &x = p->pDevmode->ex;
    // Any stored unit other than UNIT_MM is taken as inches.
    g_fs.lUnit = x.sUserUnit == UNIT_MM ? UNIT_MM : UNIT_INCH;
    g_fs.lWidth = x.wUserWidth;
    g_fs.lLength = x.wUserLength;
}

// A named paper's size into the state, in its own unit.
void GetFreePaperData(PUIDATA p, WORD wFormId)
{
    const FORMBASEENTRY *pe = FormEntry(p, wFormId);
    // An unknown id leaves the state as it was.
    if (pe == NULL)
        return;
    // The form base keeps its sizes in the UNIT_MM unit even for papers defined in inches, so
    // those are converted for display.
    if (pe->wFlags & FBF_USER_INCH) {
        g_fs.lUnit = UNIT_INCH;
        g_fs.lWidth = Convertmminch((WORD)pe->lWidth, TRUE);
        g_fs.lLength = Convertmminch((WORD)pe->lLength, TRUE);
    } else {
        g_fs.lUnit = UNIT_MM;
        g_fs.lWidth = pe->lWidth;
        g_fs.lLength = pe->lLength;
    }
}

// The size controls, save and delete for the selection; TRUE when the values
// lie within the limits.
BOOL SetFreePaperSizeCtrl(HWND hDlg, PUIDATA p)
{
    WORD wFormId;
    int iSel = Selection(hDlg, &wFormId);
    // Compares in the displayed unit, while the save test further down uses the stored size of the
    // paper and the UNIT_MM limits.
    BOOL bInside = Inside(g_fs.lWidth, g_fs.lLength, Limits(g_fs.lUnit));
    BOOL bUserSize = iSel >= 0 && wFormId == ZV_PAPER_USER;
    // Row 0 is the user size, so a named paper has to lie below it.
    BOOL bNamed = iSel > 0 && !bUserSize;
    BOOL bSize;
    if (UserData(p)) {
        // The size can be edited for the user size, for a new name not yet in the list, and for a
        // named paper that lies within this printer's limits.
        bSize = bUserSize || iSel < 0 || (bNamed && bInside);
        // No selection means that a new name is being typed. CheckEditBoxString calls this
        // function first and then narrows the result to a name that is not empty.
        BOOL bSave = iSel < 0;
        if (bNamed) {
            const FORMBASEENTRY *pe = FormEntry(p, wFormId);
            bSave = pe != NULL && Inside(pe->lWidth, pe->lLength, g_fs.mm);
        }
        ZVEnableDlgItem(hDlg, IDC_FS_SAVE, bSave);
        ZVEnableDlgItem(hDlg, IDC_FS_DELETE, bNamed);
    } else {
        // Without the right to store papers a named one can be looked at but not chosen: its size
        // is locked, and both OK and Cancel wait until the user size is selected again.
        bSize = bUserSize;
        ZVEnableDlgItem(hDlg, IDOK, bUserSize);
        ZVEnableDlgItem(hDlg, IDCANCEL, bUserSize);
    }
    static const int aSizeIds[] = {IDC_FS_WIDTH, IDC_FS_WSPIN, IDC_FS_LENGTH,
                                   IDC_FS_LSPIN, IDC_FS_MM,    IDC_FS_INCH};
    for (int id : aSizeIds)
        ZVEnableDlgItem(hDlg, id, bSize);
    return bInside;
}

// Without the right to store user-defined data there is no save or delete.
void InitializeSaveDeleteBtn(HWND hDlg, PUIDATA p)
{
    if (UserData(p))
        return;
    static const int aButtonIds[] = {IDC_FS_SAVE, IDC_FS_DELETE};
    for (int id : aButtonIds) {
        HWND h = GetDlgItem(hDlg, id);
        if (h != NULL)
            DestroyWindow(h);
    }
    // The name only serves to save or find a paper, so it is locked along with the buttons going
    // away.
    ZVEnableDlgItem(hDlg, IDC_FS_NAME, FALSE);
}

void ShowAll(HWND hDlg, PUIDATA p)
{
    ZVSizeDisp(hDlg, g_fs.lUnit, g_fs.lWidth, g_fs.lLength);
    SetFreePaperSizeCtrl(hDlg, p);
}

// Row 0 the user size, then every named paper of the form base.
void InitializePaperNameListBox(HWND hDlg, PUIDATA p)
{
    // The item data of each row is its form id, which Selection reads back. The user size must be
    // added first, because other functions recognise it by row 0.
    SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_RESETCONTENT, 0, 0);
    WCHAR sz[65] = {0};
    ZVLoadString(p->hResource, STRID_USER_SIZE, sz, 65, ZVBaseIds(p->pModelInfo));
    LRESULT i = SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_ADDSTRING, 0, (LPARAM)sz);
    SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_SETITEMDATA, (WPARAM)i, ZV_PAPER_USER);
    for (WORD k = 0; p->pFormBase != NULL && k < p->pFormBase->cEntries; k++) {
        const FORMBASEENTRY &e = p->pFormBase->aEntry[k];
        // Ids below USERPAPER_FIRST are standard forms, which cannot be changed here and so are
        // not listed.
        if (e.wFormId < USERPAPER_FIRST)
            continue;
        // The zeroed buffer is larger than the field in the entry, so the name stays terminated
        // even when it fills that field.
        WCHAR szName[33] = {0};
        memcpy(szName, e.szName, sizeof e.szName);
        i = SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_ADDSTRING, 0, (LPARAM)szName);
        SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_SETITEMDATA, (WPARAM)i, e.wFormId);
    }
}

// The name edit shows the selected row's text.
void InitializePaperNameEditBox(HWND hDlg)
{
    WCHAR sz[80] = {0};
    int iSel = (int)SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_GETCURSEL, 0, 0);
    if (iSel >= 0 && SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_GETTEXTLEN, (WPARAM)iSel, 0) < 80)
        SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_GETTEXT, (WPARAM)iSel, (LPARAM)sz);
    // In a single-line edit, setting the text raises EN_CHANGE, so CheckEditBoxString can run
    // inside this call and look the name up again.
    SetDlgItemTextW(hDlg, IDC_FS_NAME, sz);
}

// The values of a row into the state.
void TakeRow(HWND hDlg, PUIDATA p)
{
    WORD wFormId;
    // With no row selected the state is kept, so a size already typed is not lost while a new name
    // is entered.
    if (Selection(hDlg, &wFormId) < 0)
        return;
    if (wFormId == ZV_PAPER_USER)
        GetUserDefinePaperData(p);
    else
        GetFreePaperData(p, wFormId);
}

// Typing a name: an exact match selects its row; another name is a new paper.
int CheckEditBoxString(HWND hDlg, PUIDATA p)
{
    WCHAR sz[NAME_CCH + 2] = {0};
    GetDlgItemTextW(hDlg, IDC_FS_NAME, sz, NAME_CCH + 2);
    // Upper and lower case count as different here, so a name differing only in case is a new
    // paper; the delete button ignores case.
    int i = sz[0] != 0 ? FindRow(hDlg, sz, FALSE) : -1;
    if (i < 0) {
        // Dropping the selection is what marks the name as new: the save handler adds a paper when
        // it finds no row selected.
        SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_SETCURSEL, (WPARAM)-1, 0);
        SetFreePaperSizeCtrl(hDlg, p);
        // These have to follow SetFreePaperSizeCtrl, which allows a save for any missing
        // selection, even with an empty name. OK stays off until the name belongs to a row.
        ZVEnableDlgItem(hDlg, IDC_FS_SAVE, sz[0] != 0);
        ZVEnableDlgItem(hDlg, IDC_FS_DELETE, FALSE);
        ZVEnableDlgItem(hDlg, IDOK, FALSE);
        return 0;
    }
    SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_SETCURSEL, (WPARAM)i, 0);
    // Selecting a row by message sends no LBN_SELCHANGE, so its values are taken and shown here.
    TakeRow(hDlg, p);
    ShowAll(hDlg, p);
    // An unmatched name may have switched OK off. Without the right to store papers,
    // SetFreePaperSizeCtrl has already decided about OK.
    if (UserData(p))
        ZVEnableDlgItem(hDlg, IDOK, TRUE);
    return 1;
}

void OnPaperNameListBox(HWND hDlg, PUIDATA p)
{
    // The state has to be filled from the row before ShowAll displays it; a size typed for the
    // previous row is given up.
    TakeRow(hDlg, p);
    InitializePaperNameEditBox(hDlg);
    ShowAll(hDlg, p);
    if (UserData(p))
        ZVEnableDlgItem(hDlg, IDOK, TRUE);
}

// Reads and checks the two values in the current unit: 0 when both are valid
// and taken, 1 when one is outside (the warning is shown).
int GetValue(HWND hDlg, PUIDATA p, DWORD /*dwLangFlag*/)
{
    BOOL bW = FALSE, bL = FALSE;
    // The flag comes back FALSE for an empty field or text that is not a number, so a returned 0
    // is not mistaken for an entry.
    LONG lW = (LONG)GetDlgItemInt(hDlg, IDC_FS_WIDTH, &bW, FALSE);
    LONG lL = (LONG)GetDlgItemInt(hDlg, IDC_FS_LENGTH, &bL, FALSE);
    const PAPERLIMITS &l = Limits(g_fs.lUnit);
    BOOL bWOk = bW && lW >= l.lMinW && lW <= l.lMaxW;
    BOOL bLOk = bL && lL >= l.lMinL && lL <= l.lMaxL;
    if (!bWOk || !bLOk) {
        // The focus goes to the faulty field, to the width when both are wrong.
        SetFocus(GetDlgItem(hDlg, bWOk ? IDC_FS_LENGTH : IDC_FS_WIDTH));
        ZVDlgMessage(hDlg, p, STR_SIZECAP, STR_BADSIZE, MB_OK | MB_ICONWARNING);
        return 1;
    }
    // Both values are stored together, so a failed check leaves the earlier pair whole.
    g_fs.lWidth = lW;
    g_fs.lLength = lL;
    return 0;
}

// Changes the unit and converts the size with it. The typed values are first checked in the old
// unit, so lUnit may only change after GetValue and both conversions.
void OnUnit(HWND hDlg, PUIDATA p, LONG lNewUnit)
{
    if (lNewUnit == g_fs.lUnit)
        return;
    if (GetValue(hDlg, p, p->dwLangFlag) != 0) {
        // The unit stays, so the radio buttons are set back to it.
        CheckRadioButton(hDlg, IDC_FS_MM, IDC_FS_INCH,
                         g_fs.lUnit == UNIT_MM ? IDC_FS_MM : IDC_FS_INCH);
        return;
    }
    BOOL bToInch = lNewUnit == UNIT_INCH;
    const PAPERLIMITS &l = Limits(lNewUnit);
    // The conversion works in whole numbers, so a size at the edge of one unit's range may land
    // just outside the other's; CheckPermit is given the new unit's bounds for that.
    g_fs.lWidth = CheckPermit(Convertmminch((WORD)g_fs.lWidth, bToInch), l.lMinW, l.lMaxW);
    g_fs.lLength = CheckPermit(Convertmminch((WORD)g_fs.lLength, bToInch), l.lMinL, l.lMaxL);
    g_fs.lUnit = lNewUnit;
    ShowAll(hDlg, p);
}

// The typed name in ANSI (a new allocation), NULL when empty.
LPSTR TypedName(HWND hDlg, WCHAR *pszWide)
{
    // The caller's buffer must hold NAME_CCH + 1 characters, and the caller frees the returned
    // string.
    GetDlgItemTextW(hDlg, IDC_FS_NAME, pszWide, NAME_CCH + 1);
    return pszWide[0] != 0 ? ZVUnicodeToMultiByte(pszWide) : NULL;
}

void ReplaceFormBase(PUIDATA p, PFORMBASE pNew)
{
    // NULL means the change produced no new form base, and the old one stays in use.
    if (pNew == NULL)
        return;
    // The record owns its form base: the old one is freed here, and pointers into it end with it.
    ZVMemFree(p->pFormBase);
    p->pFormBase = pNew;
}

// Packs the size in the state for the form base calls, in the current unit with lUnit beside it.
// Before a save, GetValue must have run, or the record holds the last accepted size and not the
// typed one.
USERPAPER Record(SHORT sId)
{
    USERPAPER r;
    memset(&r, 0, sizeof r);
    r.sId = sId;
    r.sWidth = (SHORT)g_fs.lWidth;
    r.sLength = (SHORT)g_fs.lLength;
    r.lUnit = g_fs.lUnit;
    return r;
}

// Adds a paper or changes one, depending on the selection that CheckEditBoxString keeps in step
// with the typed name: below row 0 an existing paper is changed, with no selection a new one is
// added, and on row 0 nothing is stored.
void OnFreePaperSaveBtnPushed(HWND hDlg, PUIDATA p)
{
    WCHAR szWide[NAME_CCH + 1] = {0};
    LPSTR pszName = TypedName(hDlg, szWide);
    // A standard form's name is not a user paper's.
    BOOL bStandard = FALSE;
    // The search stops at the first standard form with the same name. Standard forms are not in
    // the list, so FindRow could not have found the clash.
    for (WORD k = 0; p->pFormBase != NULL && k < p->pFormBase->cEntries && !bStandard; k++) {
        const FORMBASEENTRY &e = p->pFormBase->aEntry[k];
        WCHAR szEntry[33] = {0};
        memcpy(szEntry, e.szName, sizeof e.szName);
        bStandard = e.wFormId < USERPAPER_FIRST && SameText(szEntry, szWide, FALSE);
    }
    if (pszName == NULL || bStandard) {
        ZVDlgMessage(hDlg, p, STR_CAPTION, STR_BADNAME, MB_OK | MB_ICONWARNING);
        ZVMemFree(pszName);
        return;
    }
    // This check also moves the typed values into the state, from which Record builds the paper.
    if (GetValue(hDlg, p, p->dwLangFlag) != 0) {
        ZVMemFree(pszName);
        return;
    }
    WORD wFormId;
    int iSel = Selection(hDlg, &wFormId);
    // The count includes the user size row. With 20 rows, 19 papers are stored and one more is
    // allowed; with 21 rows the list is full, so there are at most 20 named papers.
    int cRows = (int)SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_GETCOUNT, 0, 0);
    if (iSel > 0) {
        // Overwriting the size of a stored paper needs consent; its name and row stay the same, so
        // the list is not rebuilt.
        if (ZVDlgMessage(hDlg, p, STR_CAPTION, STR_CHANGE, MB_OKCANCEL | MB_ICONWARNING) == IDOK) {
            USERPAPER r = Record((SHORT)wFormId);
            ReplaceFormBase(p, ZVChangeFormBaseData(p, &r));
        }
    } else if (cRows <= LIST_ROWS_MAX) {
        if (iSel != 0) {
            USERPAPER r = Record(0);
            ReplaceFormBase(p, ZVAddFormBase(p, &r, pszName));
            // The rows must be read again from the new form base to get the id of the added paper.
            // CheckEditBoxString then finds the typed name and selects its row.
            InitializePaperNameListBox(hDlg, p);
            CheckEditBoxString(hDlg, p);
        }
    } else {
        ZVDlgMessage(hDlg, p, STR_CAPTION, STR_FULL, MB_OK | MB_ICONWARNING);
    }
    ZVMemFree(pszName);
}

// Deletes the paper whose name stands in the edit, whatever row is selected, and then returns to
// the user size.
void OnFreePaperDeleteBtnPushed(HWND hDlg, PUIDATA p)
{
    WCHAR szWide[NAME_CCH + 1] = {0};
    GetDlgItemTextW(hDlg, IDC_FS_NAME, szWide, NAME_CCH + 1);
    int iRow = szWide[0] != 0 ? FindRow(hDlg, szWide, TRUE) : -1;
    if (iRow < 0) {
        ZVDlgMessage(hDlg, p, STR_CAPTION, STR_NONAME, MB_OK | MB_ICONWARNING);
        return;
    }
    // The user size is not a stored paper and cannot be deleted.
    if (iRow == 0)
        return;
    WORD wFormId = (WORD)SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_GETITEMDATA, (WPARAM)iRow, 0);
    DRIVEREXTRA &x = p->pDevmode->ex;
    // A paper that is the output of the fit layout gets a question of its own, because deleting it
    // also ends the fit. The ids are compared as WORD since the device mode keeps them signed.
    if ((x.wLayout & LAYOUT_FIT) && (WORD)x.sOutputPaper == wFormId) {
        if (ZVDlgMessage(hDlg, p, STR_CAPTION, STR_DELFIT, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return;
        x.wLayout &= (WORD)~LAYOUT_FIT;
        p->wRefreshBits |= REFRESH_LAYOUT;
    } else if (ZVDlgMessage(hDlg, p, STR_DELCAPTION, STR_DELETE, MB_OKCANCEL | MB_ICONWARNING) !=
               IDOK) {
        return;
    }
    USERPAPER r = Record((SHORT)wFormId);
    ReplaceFormBase(p, ZVDelFormBase(p, &r, NULL));
    // The deleted paper's size is still in the state, so the user size replaces it. The list is
    // then rebuilt and row 0 selected before the name edit is filled, as that reads the selected
    // row.
    GetUserDefinePaperData(p);
    InitializePaperNameListBox(hDlg, p);
    SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_SETCURSEL, 0, 0);
    InitializePaperNameEditBox(hDlg);
    ShowAll(hDlg, p);
}

// OK: the values are checked and the paper chosen.
void SetDMPaperSize(HWND hDlg, PUIDATA p)
{
    // After the warning the dialog stays open and the device mode is untouched.
    if (GetValue(hDlg, p, p->dwLangFlag) != 0)
        return;
    WORD wFormId;
    int iSel = Selection(hDlg, &wFormId);
    PDRIVERDEVMODE pdm = p->pDevmode;
    BOOL bUserSize = iSel < 0 || wFormId == ZV_PAPER_USER;
    // The user size fields are written only when that row is selected; choosing a named paper
    // leaves them as they were.
    if (iSel >= 0 && wFormId == ZV_PAPER_USER) {
        pdm->ex.sUserUnit = (SHORT)g_fs.lUnit;
        pdm->ex.wUserWidth = (WORD)g_fs.lWidth;
        pdm->ex.wUserLength = (WORD)g_fs.lLength;
    }
    pdm->dm.dmPaperSize = bUserSize ? (SHORT)ZV_PAPER_USER : (SHORT)wFormId;
    // Without the fit the output paper follows the chosen paper. With it, the output paper is a
    // choice of its own and must not be overwritten.
    if (!(pdm->ex.wLayout & LAYOUT_FIT)) {
        pdm->ex.sOutputPaper = pdm->dm.dmPaperSize;
        ZVSetwFreeSizePhy(pdm, p->pFormBase);
    }
    EndDialog(hDlg, 1);
}

// Fills the state before any control is shown. The limits and the user size come first because
// each display step reads them, and row 0 is selected before the name edit takes its text.
void OnInit(HWND hDlg, PUIDATA p)
{
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)p);
    ZVUserSizeLimits(p->pModelInfo, p->pDevmode, &g_fs.mm, &g_fs.inch);
    GetUserDefinePaperData(p);
    // Each spin control is tied to its edit before ShowAll sets the ranges and values.
    SendDlgItemMessageW(hDlg, IDC_FS_WSPIN, UDM_SETBUDDY, (WPARAM)GetDlgItem(hDlg, IDC_FS_WIDTH),
                        0);
    SendDlgItemMessageW(hDlg, IDC_FS_LSPIN, UDM_SETBUDDY, (WPARAM)GetDlgItem(hDlg, IDC_FS_LENGTH),
                        0);
    SendDlgItemMessageW(hDlg, IDC_FS_NAME, EM_LIMITTEXT, NAME_CCH, 0);
    InitializePaperNameListBox(hDlg, p);
    SendDlgItemMessageW(hDlg, IDC_FS_LIST, LB_SETCURSEL, 0, 0);
    InitializeSaveDeleteBtn(hDlg, p);
    InitializePaperNameEditBox(hDlg);
    ShowAll(hDlg, p);
}

void OnCommand(HWND hDlg, PUIDATA p, int id, int code)
{
    switch (id) {
    case IDC_FS_MM:
    case IDC_FS_INCH:
        // The size is converted only on a click; other notifications from these buttons are passed
        // over.
        if (code == BN_CLICKED)
            OnUnit(hDlg, p, id == IDC_FS_MM ? UNIT_MM : UNIT_INCH);
        break;
    case IDC_FS_LIST:
        if (code == LBN_SELCHANGE)
            OnPaperNameListBox(hDlg, p);
        break;
    case IDC_FS_NAME:
        if (code == EN_CHANGE)
            CheckEditBoxString(hDlg, p);
        break;
    case IDC_FS_SAVE: OnFreePaperSaveBtnPushed(hDlg, p); break;
    case IDC_FS_DELETE: OnFreePaperDeleteBtnPushed(hDlg, p); break;
    case IDC_FS_HELP:
        if (p->pszHelpFile != NULL)
            WinHelpW(hDlg, p->pszHelpFile, HELP_CONTEXT, IDD_FREESIZE);
        break;
    // SetDMPaperSize closes the dialog itself, and only if the values pass.
    case IDOK: SetDMPaperSize(hDlg, p); break;
    case IDCANCEL:
        // Cancel drops what was typed, not the choice of the user-defined
        // size: it stays chosen with its previous values, so the dialog ends
        // with 1 as after OK and the paper list puts those values in place.
        p->pDevmode->dm.dmPaperSize = ZV_PAPER_USER;
        EndDialog(hDlg, 1);
        break;
    default: break;
    }
}

} // namespace

INT_PTR fnFreeDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ZVCommandDlgProc(hDlg, uMsg, wParam, lParam, DLGREC_DEVMODE | DLGREC_MODEL, OnInit,
                            OnCommand);
}
