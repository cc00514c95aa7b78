// The equipment dialog's option paper source unit list (15408) and output
// unit list (15410): filled from the model's unit rows and the installed
// units, and each change rebuilds the installed units, the sources or output
// trays they provide and (for sources) the tray-to-form rows.
#include <cstring>

#include "settings.h"
#include "paper_rules.h"

#define SRCLIST_MAXSEL 5  // paper source items read from a selection
#define OUTLIST_MAXSEL 10 // output unit items read from a selection
#define UNIT_ROW_ROWS  16 // bytes of a source or tray row behind a unit row

#define OUTUNIT_ANY       371 // combines with any other output unit
#define OUTUNIT_MULTIBIN1 372
#define OUTUNIT_MULTIBIN2 373
#define SRCUNIT_PAIR1     517 // 517 and 518 exclude each other
#define SRCUNIT_PAIR2     518

#define STR_NOSOURCEUNIT 1003
#define STR_NOOUTPUTUNIT 1015
#define STR_NOPAPERFORM  7
#define PAPER_NEWSOURCE  9 // paper of a tray-to-form row of a new source

// The equipment dialog edits a working copy kept in the record's property
// buffer from its start to its end; outside the dialog the record's own.
static PDEVICEPROPERTY GetWorkProperty(PUIDATA pData)
{
    return pData->pBidiProperty ? pData->pBidiProperty : pData->pDevProp;
}

// The unit row of an id in a unit table (count field, offset field), NULL
// when the model has none. A row is: id, name string id, n, offset of its n
// 16-byte rows, then n words; the next row follows after (n + 4) words.
static PCMODELINFO FindUnitRow(PCMODELINFO pmi, size_t offCount, size_t offTable, WORD wUnit)
{
    WORD cRows = MIWord(pmi, offCount);
    if (cRows == 0 || MIWord(pmi, offTable) == 0)
        return NULL;
    PCMODELINFO pRow = MITable(pmi, offTable);
    for (WORD i = 0; i < cRows; i++) {
        if (MIWord(pRow, 0) == wUnit)
            return pRow;
        pRow += ((size_t)MIWord(pRow, 4) + 4) * 2;
    }
    return NULL;
}

// Fills a unit list: item 0 names "no unit" with data 0, then one item per
// model unit row with its name and id, under redraw off.
static void FillUnitList(HWND hList, PUIDATA pData, UINT uNoneId, int cchName, size_t offCount,
                         size_t offTable)
{
    PCMODELINFO pmi = pData->pModelInfo;
    BOOL bBase = pData->dwLangFlag == 0;
    WCHAR szName[80];
    SendMessageW(hList, WM_SETREDRAW, FALSE, 0);
    SendMessageW(hList, LB_RESETCONTENT, 0, 0);
    ZVLoadString(pData->hUIResource, uNoneId, szName, cchName, bBase);
    LRESULT i = SendMessageW(hList, LB_ADDSTRING, 0, (LPARAM)szName);
    SendMessageW(hList, LB_SETITEMDATA, (WPARAM)i, 0);
    WORD cRows = MIWord(pmi, offCount);
    if (cRows != 0 && MIWord(pmi, offTable) != 0) {
        PCMODELINFO pRow = MITable(pmi, offTable);
        for (WORD r = 0; r < cRows; r++) {
            ZVLoadString(pData->hResource, MIWord(pRow, 2), szName, cchName, bBase);
            i = SendMessageW(hList, LB_ADDSTRING, 0, (LPARAM)szName);
            SendMessageW(hList, LB_SETITEMDATA, (WPARAM)i, MIWord(pRow, 0));
            pRow += ((size_t)MIWord(pRow, 4) + 4) * 2;
        }
    }
    SendMessageW(hList, WM_SETREDRAW, TRUE, 0);
}

static WORD GetItemUnit(HWND hList, int i)
{
    return (WORD)SendMessageW(hList, LB_GETITEMDATA, (WPARAM)i, 0);
}

static BOOL IsItemSelected(HWND hList, int i)
{
    return SendMessageW(hList, LB_GETSEL, (WPARAM)i, 0) > 0;
}

static void SelectItem(HWND hList, int i, BOOL bOn)
{
    SendMessageW(hList, LB_SETSEL, (WPARAM)bOn, (LPARAM)i);
}

// The selected items, at most cMax of them, in list order.
static int GetSelection(HWND hList, int *piSel, int cMax)
{
    LRESULT n = SendMessageW(hList, LB_GETSELITEMS, (WPARAM)cMax, (LPARAM)piSel);
    return n < 0 ? 0 : (int)n;
}

static BOOL IsUnitInstalled(const DEVICEPROPERTY *pdp, WORD wUnit)
{
    for (WORD i = 0; i < pdp->wOptCount && i < DP_MAX_OPTIONS; i++)
        if (pdp->awOptIds[i] == wUnit)
            return TRUE;
    return FALSE;
}

// Selection of a freshly filled source list: every installed unit (kinds 1
// and 3) or the first one (kind 2); item 0 when none is installed.
static void SelectInstalledSources(HWND hList, PUIDATA pData, BOOL bFirstOnly)
{
    const DEVICEPROPERTY *pdp = GetWorkProperty(pData);
    int cItems = (int)SendMessageW(hList, LB_GETCOUNT, 0, 0);
    BOOL bAny = FALSE;
    for (int i = 1; i < cItems; i++) {
        WORD wUnit = GetItemUnit(hList, i);
        BOOL bOn = bFirstOnly ? (pdp->wOptCount > 0 && pdp->awOptIds[0] == wUnit)
                              : IsUnitInstalled(pdp, wUnit);
        if (bOn) {
            SelectItem(hList, i, TRUE);
            bAny = TRUE;
        }
    }
    if (!bAny)
        SelectItem(hList, 0, TRUE);
}

static int _MakeOptionSourceList(HWND hDlg, PUIDATA pData, BOOL bFirstOnly)
{
    HWND hList = GetDlgItem(hDlg, IDC_OPTSOURCE_LIST);
    if (hList == NULL)
        return 0;
    FillUnitList(hList, pData, STR_NOSOURCEUNIT, 80, MI_OPTGROUP_COUNT, MI_OPTGROUP_OFF);
    SelectInstalledSources(hList, pData, bFirstOnly);
    return 1;
}

static int _MakeOptionSourceList1(HWND hDlg, PUIDATA pData)
{
    return _MakeOptionSourceList(hDlg, pData, FALSE);
}

static int _MakeOptionSourceList2(HWND hDlg, PUIDATA pData)
{
    return _MakeOptionSourceList(hDlg, pData, TRUE);
}

static int _MakeOptionSourceList3(HWND hDlg, PUIDATA pData)
{
    return _MakeOptionSourceList(hDlg, pData, FALSE);
}

// A rebuild starts from no units and no option sources, with the tray-to-form
// rows of the standard sources (the first standard group's entries less one).
static void StartSourceRebuild(PUIDATA pData, PDEVICEPROPERTY pdp)
{
    PCMODELINFO pmi = pData->pModelInfo;
    int cRows = 0;
    if (MIWord(pmi, MI_SOURCE_OFF) != 0)
        cRows = (int)MIWord(MITable(pmi, MI_SOURCE_OFF), 4) - 1;
    if (cRows < 0)
        cRows = 0;
    if (cRows > DP_MAX_TRAYROWS)
        cRows = DP_MAX_TRAYROWS;
    pdp->wOptCount = 0;
    pdp->wOptSrcCount = 0;
    pdp->wValidRows = (WORD)cRows;
}

// Appends the sources of a unit row and one tray-to-form row for each. The
// record has room for 6 sources and 10 rows; a source past either is left out.
static void AddUnitSources(PUIDATA pData, PDEVICEPROPERTY pdp, PCMODELINFO pRow)
{
    WCHAR szForm[32];
    ZVLoadString(pData->hUIResource, STR_NOPAPERFORM, szForm, 32, pData->dwLangFlag == 0);
    WORD n = MIWord(pRow, 4);
    WORD wOff = MIWord(pRow, 6);
    for (WORD i = 0; i < n && wOff != 0; i++) {
        if (pdp->wOptSrcCount >= DP_MAX_OPTSOURCES || pdp->wValidRows >= DP_MAX_TRAYROWS)
            break;
        WORD wSource = MIWord(pData->pModelInfo, (size_t)wOff + (size_t)i * UNIT_ROW_ROWS);
        pdp->awOptSrc[pdp->wOptSrcCount++] = wSource;
        TRAYFORM tf;
        memset(&tf, 0, sizeof tf);
        tf.wSource = wSource;
        tf.wPaper = PAPER_NEWSOURCE;
        memcpy(tf.szForm, szForm, sizeof szForm);
        memcpy(&pdp->aTray[pdp->wValidRows++], &tf, sizeof tf);
    }
}

// Installs a unit in the next slot with its sources; FALSE when the model
// has no row for it or the three slots are full.
static BOOL InstallSourceUnit(PUIDATA pData, PDEVICEPROPERTY pdp, WORD wUnit)
{
    PCMODELINFO pRow = FindUnitRow(pData->pModelInfo, MI_OPTGROUP_COUNT, MI_OPTGROUP_OFF, wUnit);
    if (pRow == NULL || pdp->wOptCount >= DP_MAX_OPTIONS)
        return FALSE;
    pdp->awOptIds[pdp->wOptCount++] = wUnit;
    AddUnitSources(pData, pdp, pRow);
    return TRUE;
}

// Removes every option unit: item 0 alone selected, the option sources' rows
// dropped from the tray-to-form rows and the rows past them zeroed.
static void ResetSourceList(HWND hList, PDEVICEPROPERTY pdp)
{
    SelectItem(hList, -1, FALSE);
    SelectItem(hList, 0, TRUE);
    WORD cRows = pdp->wValidRows > pdp->wOptSrcCount ? pdp->wValidRows - pdp->wOptSrcCount : 0;
    if (cRows > DP_MAX_TRAYROWS)
        cRows = DP_MAX_TRAYROWS;
    pdp->wValidRows = cRows;
    memset(&pdp->aTray[cRows], 0, (DP_MAX_TRAYROWS - cRows) * sizeof(TRAYFORM));
    pdp->wOptSrcCount = 0;
    memset(pdp->awOptSrc, 0, sizeof pdp->awOptSrc);
    pdp->wOptCount = 0;
    memset(pdp->awOptIds, 0, sizeof pdp->awOptIds);
}

// A change of the source list: the working copy, the list, the count of
// selected items and whether item 0 (no unit) is among them.
struct SOURCESEL
{
    PDEVICEPROPERTY pdp;
    HWND hList;
    int cSel;
    BOOL bNone;
};

// FALSE when the dialog has no source list.
static BOOL ReadSourceSelection(HWND hDlg, PUIDATA pData, SOURCESEL *ps)
{
    ps->pdp = GetWorkProperty(pData);
    ps->hList = GetDlgItem(hDlg, IDC_OPTSOURCE_LIST);
    if (ps->hList == NULL)
        return FALSE;
    int aiSel[SRCLIST_MAXSEL];
    ps->cSel = GetSelection(ps->hList, aiSel, SRCLIST_MAXSEL);
    ps->bNone = ps->cSel > 0 && aiSel[0] == 0;
    return TRUE;
}

// Nothing selected, or item 0 chosen while units are installed: every unit
// is removed. TRUE when that was the change.
static BOOL ResetOnNoUnit(const SOURCESEL &s)
{
    if (s.cSel != 0 && !(s.pdp->wOptCount > 0 && s.bNone))
        return FALSE;
    ResetSourceList(s.hList, s.pdp);
    return TRUE;
}

// Installs the selected units in list order after a rebuild. The first unit
// that cannot be installed (no row, the three slots full, or with stacked
// units one below a gap) and every unit after it are deselected; the units
// before it stay installed, so the record and the list agree. Item 0 ends
// selected when no unit is installed.
static void InstallSelectedUnits(PUIDATA pData, const SOURCESEL &s, BOOL bStacked)
{
    int cItems = (int)SendMessageW(s.hList, LB_GETCOUNT, 0, 0);
    for (int k = 1; k < cItems; k++) {
        if (!IsItemSelected(s.hList, k))
            continue;
        // A stacked unit can only be installed on the one above it.
        BOOL bGap =
            bStacked && ((k > 1 && !IsItemSelected(s.hList, k - 1)) || k - 1 != s.pdp->wOptCount);
        if (bGap || !InstallSourceUnit(pData, s.pdp, GetItemUnit(s.hList, k))) {
            for (int j = k; j < cItems; j++)
                SelectItem(s.hList, j, FALSE);
            break;
        }
    }
    SelectItem(s.hList, 0, s.pdp->wOptCount == 0);
}

// Stacked units: a unit can only be installed on the one above it, so units
// are taken in list order and the walk stops at the first gap.
static int _OnOptionSourceListChange1(HWND hDlg, PUIDATA pData)
{
    SOURCESEL s;
    if (!ReadSourceSelection(hDlg, pData, &s))
        return 0;
    pData->wChangeFlags |= UICHG_EQUIPMENT;
    if ((s.cSel == 1 && s.bNone && s.pdp->wOptCount == 0) ||
        (s.cSel == s.pdp->wOptCount && !s.bNone))
        return 1;
    if (ResetOnNoUnit(s))
        return 1;
    StartSourceRebuild(pData, s.pdp);
    InstallSelectedUnits(pData, s, TRUE);
    return 1;
}

// One unit: a newly chosen unit replaces the installed one; choosing the
// installed unit again removes it.
static int _OnOptionSourceListChange2(HWND hDlg, PUIDATA pData)
{
    SOURCESEL s;
    if (!ReadSourceSelection(hDlg, pData, &s))
        return 0;
    // The printer page rebuilds its tray rows from this flag.
    pData->wChangeFlags |= UICHG_EQUIPMENT;
    PDEVICEPROPERTY pdp = s.pdp;
    if ((s.cSel == 1 && s.bNone && pdp->wOptCount == 0) || (s.cSel == pdp->wOptCount && !s.bNone))
        return 1;
    HWND hList = s.hList;
    WORD wOld = pdp->wOptCount > 0 ? pdp->awOptIds[0] : 0;
    WORD cOld = pdp->wOptCount;
    StartSourceRebuild(pData, pdp);
    pdp->wOptCount = cOld;
    WORD wNew = 0;
    BOOL bOldSelected = FALSE;
    int cItems = (int)SendMessageW(hList, LB_GETCOUNT, 0, 0);
    for (int k = 1; k < cItems; k++) {
        if (!IsItemSelected(hList, k))
            continue;
        WORD wUnit = GetItemUnit(hList, k);
        if (cOld > 0 && wUnit == wOld) {
            SelectItem(hList, k, FALSE);
            pdp->wOptCount = 0;
            bOldSelected = TRUE;
            continue;
        }
        wNew = wUnit;
        SelectItem(hList, -1, FALSE);
        SelectItem(hList, k, TRUE);
        break;
    }
    // The installed unit no longer selected (its item was clicked off) is
    // removed too: its sources are gone with the rebuild.
    if (!bOldSelected && wNew == 0)
        pdp->wOptCount = 0;
    if (wNew != 0) {
        pdp->wOptCount = 0;
        if (!InstallSourceUnit(pData, pdp, wNew))
            SelectItem(hList, -1, FALSE);
    }
    if (pdp->wOptCount == 0) {
        SelectItem(hList, -1, FALSE);
        SelectItem(hList, 0, TRUE);
    }
    return 1;
}

// Free units: any combination, except that units 517 and 518 exclude each
// other (the newly chosen one wins).
static int _OnOptionSourceListChange3(HWND hDlg, PUIDATA pData)
{
    SOURCESEL s;
    if (!ReadSourceSelection(hDlg, pData, &s))
        return 0;
    // The printer page rebuilds its tray rows from this flag.
    pData->wChangeFlags |= UICHG_EQUIPMENT;
    PDEVICEPROPERTY pdp = s.pdp;
    if (s.cSel == 1 && s.bNone && pdp->wOptCount == 0)
        return 1;
    if (ResetOnNoUnit(s))
        return 1;
    HWND hList = s.hList;
    SelectItem(hList, 0, FALSE);
    int cItems = (int)SendMessageW(hList, LB_GETCOUNT, 0, 0);
    for (int k = 1; k < cItems; k++) {
        WORD wUnit = GetItemUnit(hList, k);
        if (!IsItemSelected(hList, k) || IsUnitInstalled(pdp, wUnit))
            continue;
        WORD wOther = wUnit == SRCUNIT_PAIR1   ? SRCUNIT_PAIR2
                      : wUnit == SRCUNIT_PAIR2 ? SRCUNIT_PAIR1
                                               : 0;
        for (int j = 1; wOther != 0 && j < cItems; j++)
            if (GetItemUnit(hList, j) == wOther)
                SelectItem(hList, j, FALSE);
        break;
    }
    StartSourceRebuild(pData, pdp);
    InstallSelectedUnits(pData, s, FALSE);
    return 1;
}

int ZVMakeOptionSourceList(HWND hDlg, PUIDATA pData)
{
    if (pData == NULL || pData->pModelInfo == NULL || GetWorkProperty(pData) == NULL)
        return 0;
    switch (MIWord(pData->pModelInfo, MI_SOURCELIST_KIND)) {
    case 1: return _MakeOptionSourceList1(hDlg, pData);
    case 2: return _MakeOptionSourceList2(hDlg, pData);
    case 3: return _MakeOptionSourceList3(hDlg, pData);
    default: return 0;
    }
}

int ZVOnOptionSourceListChange(HWND hDlg, PUIDATA pData)
{
    if (pData == NULL || pData->pModelInfo == NULL || GetWorkProperty(pData) == NULL)
        return 0;
    switch (MIWord(pData->pModelInfo, MI_SOURCELIST_KIND)) {
    case 1: return _OnOptionSourceListChange1(hDlg, pData);
    case 2: return _OnOptionSourceListChange2(hDlg, pData);
    case 3: return _OnOptionSourceListChange3(hDlg, pData);
    default: return 0;
    }
}

static int _MakeOptionOutputTrayList1(HWND hDlg, PUIDATA pData)
{
    HWND hList = GetDlgItem(hDlg, IDC_OPTOUTPUT_LIST);
    if (hList == NULL)
        return 0;
    if (MIWord(pData->pModelInfo, MI_DEST2_COUNT) == 0) {
        ShowWindow(GetDlgItem(hDlg, IDC_OPTOUTPUT_LABEL), SW_HIDE);
        ShowWindow(hList, SW_HIDE);
        return 1;
    }
    FillUnitList(hList, pData, STR_NOOUTPUTUNIT, 60, MI_DEST2_COUNT, MI_DEST2_OFF);
    const DEVICEPROPERTY *pdp = GetWorkProperty(pData);
    int cItems = (int)SendMessageW(hList, LB_GETCOUNT, 0, 0);
    BOOL bAny = FALSE;
    for (int i = 1; i < cItems; i++) {
        WORD wUnit = GetItemUnit(hList, i);
        for (WORD u = 0; u < pdp->wUnitCount && u < DP_MAX_UNITS; u++) {
            if (pdp->awUnits[u] == wUnit) {
                SelectItem(hList, i, TRUE);
                bAny = TRUE;
                break;
            }
        }
    }
    if (!bAny)
        SelectItem(hList, 0, TRUE);
    return 1;
}

// TRUE when only item 0 is selected and the installed output units are the
// model's standard ones (count as the standard groups, first unit as the
// first word of the groups): nothing to rebuild.
static BOOL IsStandardOutputOnly(HWND hList, PUIDATA pData, const DEVICEPROPERTY *pdp)
{
    int aiSel[OUTLIST_MAXSEL];
    int cSel = GetSelection(hList, aiSel, OUTLIST_MAXSEL);
    PCMODELINFO pmi = pData->pModelInfo;
    WORD wFirst = MIWord(pmi, MI_DEST1_OFF) ? MIWord(MITable(pmi, MI_DEST1_OFF), 0) : 0;
    return cSel == 1 && aiSel[0] == 0 && pdp->wUnitCount == MIWord(pmi, MI_DEST1_COUNT) &&
           pdp->awUnits[0] == wFirst;
}

static void AddOutputTray(PDEVICEPROPERTY pdp, WORD wTray, BOOL *pbAdded)
{
    if (pdp->wTrayCount < DP_MAX_TRAYS) {
        pdp->awTrays[pdp->wTrayCount++] = wTray;
        *pbAdded = TRUE;
    }
}

static int _OnOptionOutputTrayListChange1(HWND hDlg, PUIDATA pData)
{
    HWND hList = GetDlgItem(hDlg, IDC_OPTOUTPUT_LIST);
    PDEVICEPROPERTY pdp = GetWorkProperty(pData);
    PCMODELINFO pmi = pData->pModelInfo;
    if (hList == NULL)
        return 0;
    SendMessageW(hList, WM_SETREDRAW, FALSE, 0);
    int iFocus = (int)SendMessageW(hList, LB_GETCARETINDEX, 0, 0);
    WORD wFocus = iFocus > 0 ? GetItemUnit(hList, iFocus) : 0;
    int cItems = (int)SendMessageW(hList, LB_GETCOUNT, 0, 0);
    if (!IsStandardOutputOnly(hList, pData, pdp)) {
        // One unit at a time; unit 371 combines with any.
        if (wFocus != OUTUNIT_ANY) {
            for (int i = 1; i < cItems; i++) {
                WORD wUnit = GetItemUnit(hList, i);
                if (i != iFocus && wUnit != OUTUNIT_ANY && IsItemSelected(hList, i))
                    SelectItem(hList, i, FALSE);
            }
        }
    }
    if (!IsStandardOutputOnly(hList, pData, pdp)) {
        int aiSel[OUTLIST_MAXSEL];
        int cSel = GetSelection(hList, aiSel, OUTLIST_MAXSEL);
        if (cSel > 0 && iFocus > 0) {
            BOOL bAdded = FALSE;
            pdp->wTrayCount = 0;
            pdp->wUnitCount = 0;
            for (int s = 0; s < cSel; s++) {
                if (aiSel[s] == 0)
                    continue;
                WORD wUnit = GetItemUnit(hList, aiSel[s]);
                PCMODELINFO pRow = FindUnitRow(pmi, MI_DEST2_COUNT, MI_DEST2_OFF, wUnit);
                if (pRow == NULL || pdp->wUnitCount >= DP_MAX_UNITS)
                    break;
                pdp->awUnits[pdp->wUnitCount++] = wUnit;
                if (wUnit == OUTUNIT_MULTIBIN1 || wUnit == OUTUNIT_MULTIBIN2) {
                    if (pdp->wMultibin < 1 || pdp->wMultibin > 4)
                        pdp->wMultibin = 1;
                    AddOutputTray(pdp, (WORD)(301 + pdp->wMultibin), &bAdded);
                    continue;
                }
                WORD n = MIWord(pRow, 4);
                WORD wOff = MIWord(pRow, 6);
                for (WORD t = 0; t < n && wOff != 0; t++)
                    AddOutputTray(pdp, MIWord(pmi, (size_t)wOff + (size_t)t * UNIT_ROW_ROWS),
                                  &bAdded);
            }
            SelectItem(hList, 0, !bAdded);
        } else {
            SelectItem(hList, -1, FALSE);
            SelectItem(hList, 0, TRUE);
            pdp->wTrayCount = 0;
            memset(pdp->awTrays, 0, sizeof pdp->awTrays);
            pdp->wUnitCount = 0;
            memset(pdp->awUnits, 0, sizeof pdp->awUnits);
        }
    }
    // Changing selections moves the caret; it goes back to the user's item so
    // that a rerun after a multibin mode change sees the same focused unit.
    if (iFocus >= 0)
        SendMessageW(hList, LB_SETCARETINDEX, (WPARAM)iFocus, 0);
    SendMessageW(hList, WM_SETREDRAW, TRUE, 0);
    return 1;
}

int ZVMakeOptionOutputTrayList(HWND hDlg, PUIDATA pData)
{
    if (pData == NULL || pData->pModelInfo == NULL || GetWorkProperty(pData) == NULL)
        return 0;
    if (MIWord(pData->pModelInfo, MI_OUTPUTLIST_KIND) != 1)
        return 0;
    return _MakeOptionOutputTrayList1(hDlg, pData);
}

// The document's output tray must be one the printer has: it becomes the
// standard tray when the installed trays no longer hold it. The trays are
// read from the working copy, which holds the units just chosen.
int ZVOnOptionOutputTrayListChange(HWND hDlg, PUIDATA pData)
{
    if (pData == NULL || pData->pModelInfo == NULL || GetWorkProperty(pData) == NULL)
        return 0;
    int iResult = 0;
    if (MIWord(pData->pModelInfo, MI_OUTPUTLIST_KIND) == 1)
        iResult = _OnOptionOutputTrayListChange1(hDlg, pData);
    const DEVICEPROPERTY *pdp = GetWorkProperty(pData);
    PDRIVERDEVMODE pdm = pData->pDevmode;
    if (pdm != NULL) {
        BOOL bFound = FALSE;
        for (WORD i = 0; i < pdp->wTrayCount && i < DP_MAX_TRAYS; i++)
            if (pdp->awTrays[i] == (WORD)pdm->ex.sOutputTray)
                bFound = TRUE;
        if (!bFound)
            pdm->ex.sOutputTray = TRAY_STANDARD;
    }
    return iResult;
}
