// The environment page: what is installed in the printer, as the device
// settings record it, and the buttons to the equipment, extended, spool
// folder and reserve job settings and to the status sheet.
#include <cstdio>
#include <cstring>

#include "device_dialogs.h"
#include "dlg_device_set.h"
#include "docdlg_frame.h"
#include "docpages.h"
#include "frame.h"
#include "settings_dialogs.h"
#include "userif.h"
#include "win/registry.h"

namespace {

enum
{
    IDC_FROMPRINTER = 10401,
    IDC_FROMSETTINGS = 10402,
    IDC_EQUIPMENT = 10403,
    IDC_LIST = 10405,
    IDC_STATUSSHEET = 10406,
    IDC_EXTENDED = 10408,
    IDC_SPOOLDIR = 10410,
    IDC_RESERVE = 10411,
    IDC_SUMMARY_PICTURE = 10000,
    IDC_SUMMARY_STATE = 10001,
};

#define REFRESH_OPTION  0x04
// With this bit set, the memory figure is shown as stored, followed by string 1018; otherwise it
// is divided by 1024 and followed by string 1031.
#define MI84_MEMORYASIS 0x0100
#define MI79_NOHARDDISK 0x80
// Bounds the line array on the stack of DisplayOptEquipLst; lines beyond it are dropped without an
// error.
#define LIST_MAX        64
#define TEXT_CCH        100

void RedrawSummary(HWND hDlg)
{
    InvalidateRect(GetDlgItem(hDlg, IDC_SUMMARY_PICTURE), NULL, TRUE);
    InvalidateRect(GetDlgItem(hDlg, IDC_SUMMARY_STATE), NULL, TRUE);
}

// Modal: the caller's next statement runs after the dialog has closed and sees whatever it changed
// through p. The result is the dialog's own end code, or -1 when it could not be created, so
// callers compare with IDOK.
INT_PTR RunDialog(HWND hDlg, PUIDATA p, WORD wId, DLGPROC pfn)
{
    return DialogBoxParamW(p->hUIResource, MAKEINTRESOURCEW(ZVDialogId(p, wId)), hDlg, pfn,
                           (LPARAM)p);
}

// The radio pair only reports where the equipment data comes from. Both buttons stay disabled, and
// models without the generation 3 monitor don't show them.
void InitOptEquipInfoRadio(HWND hDlg, PUIDATA p)
{
    BOOL bShow = MIWord(p->pModelInfo, MI_STATUSMON_GEN) == ZV_MONITOR_GEN3;
    DocShow(hDlg, IDC_FROMPRINTER, bShow);
    DocShow(hDlg, IDC_FROMSETTINGS, bShow);
    if (!bShow)
        return;
    // Both the unit flag and the interface flag must be set; if either is missing, the settings
    // button is the one checked.
    BOOL bPrinter = (p->pDevProp->dwUnitFlags & DPU_BIDI) && (p->dwFlags & UIF_STATUSMON);
    DocCheck(hDlg, IDC_FROMPRINTER, bPrinter);
    DocCheck(hDlg, IDC_FROMSETTINGS, !bPrinter);
    DocEnable(hDlg, IDC_FROMPRINTER, FALSE);
    DocEnable(hDlg, IDC_FROMSETTINGS, FALSE);
}

// Collects the list lines.
struct LINES
{
    // The caller owns this array; each line holds 127 characters and a terminator.
    WCHAR (*a)[128];
    int cMax;
    // Both the number of lines filled and the index of the next free one.
    int n;
    PUIDATA p;
};

void AddLine(LINES *pl, LPCWSTR psz, BOOL bEntry)
{
    if (pl->n >= pl->cMax)
        return;
    WCHAR *pOut = pl->a[pl->n++];
    int i = 0;
    // The leading tab indents an entry below its heading, using the tab stop that
    // DisplayOptEquipLst sets.
    if (bEntry)
        pOut[i++] = u'\t';
    // The tab counts towards the limit, so an entry keeps at most 126 characters of text and index
    // 127 stays free for the terminator.
    for (; *psz != 0 && i < 127; psz++)
        pOut[i++] = *psz;
    pOut[i] = 0;
}

void AddString(LINES *pl, HANDLE hModule, UINT uId, BOOL bEntry, int cch = TEXT_CCH)
{
    WCHAR sz[260] = {0};
    // Keeps a caller's length within sz. AddLine then cuts the text again to the width of a line.
    if (cch > 260)
        cch = 260;
    ZVLoadString(hModule, uId, sz, cch, pl->p->dwLangFlag == 0);
    AddLine(pl, sz, bEntry);
}

// The id arrays of the device property record lie at odd offsets: they are
// read as bytes.
const BYTE *IdsAt(const DEVICEPROPERTY *pdp, size_t off)
{
    return (const BYTE *)pdp + off;
}

// Installed option fonts of one group, named from the model's slot table.
int AddFonts(LINES *pl, WORD cInstalled, const BYTE *pbIds, WORD cMax, size_t offCount,
             size_t offTable)
{
    PCMODELINFO pmi = pl->p->pModelInfo;
    WORD cRows = MIWord(pmi, offCount);
    PCMODELINFO pRows = MITable(pmi, offTable);
    int n = 0;
    // The installed count is stored data, so cMax, the capacity of the id array, also limits the
    // loop.
    for (WORD i = 0; i < cInstalled && i < cMax; i++)
        for (WORD r = 0; r < cRows; r++)
            if (MIWord(pRows + (size_t)r * MI_SLOT_ROW, 0) == LeGet16(pbIds + 2 * (size_t)i)) {
                AddString(pl, pl->p->hResource, MIWord(pRows + (size_t)r * MI_SLOT_ROW, 4), TRUE,
                          80);
                n++;
                // The first row with the id names the font, so a repeated id in the slot table
                // gives no second line.
                break;
            }
    return n;
}

// Installed units, each named by every model unit row of its id.
void AddUnits(LINES *pl, WORD cInstalled, const BYTE *pbIds, WORD cMax, size_t offCount,
              size_t offTable, UINT uNone)
{
    PCMODELINFO pmi = pl->p->pModelInfo;
    WORD cRows = MIWord(pmi, offCount);
    int n = 0;
    for (WORD i = 0; i < cInstalled && i < cMax; i++) {
        PCMODELINFO pRow = MITable(pmi, offTable);
        for (WORD r = 0; r < cRows; r++) {
            if (MIWord(pRow, 0) == LeGet16(pbIds + 2 * (size_t)i)) {
                AddString(pl, pl->p->hResource, MIWord(pRow, 2), TRUE, 260);
                n++;
            }
            // Rows vary in length: the word at byte 4 plus four gives the length in words. A value
            // of 3 makes a row of 14 bytes, so rows can only be reached by walking from the
            // table's start.
            pRow += ((size_t)MIWord(pRow, 4) + 4) * 2;
        }
    }
    if (cInstalled == 0)
        AddString(pl, pl->p->hUIResource, uNone, TRUE);
}

void DisplayOptEquipLst(HWND hDlg, PUIDATA p)
{
    WCHAR aszLines[LIST_MAX][128];
    int n = ZVEquipmentLines(p, aszLines, LIST_MAX);
    HWND hList = GetDlgItem(hDlg, IDC_LIST);
    // Emptying the list first lets the function be called again without doubling the lines.
    SendMessageW(hList, LB_RESETCONTENT, 0, 0);
    INT aTabs[1] = {10};
    SendMessageW(hList, LB_SETTABSTOPS, 1, (LPARAM)aTabs);
    for (int i = 0; i < n; i++)
        SendMessageW(hList, LB_ADDSTRING, 0, (LPARAM)aszLines[i]);
}

// The button is hidden when the model lacks the feature, disabled when no hard disk is recorded or
// the lock setting is on, and enabled otherwise. It depends on the device record, so it must run
// again after that record changes.
void InitReserveJobSettingBtn(HWND hDlg, PUIDATA p)
{
    if (!(MIByte(p->pModelInfo, MI_CAPS81) & MI81_RESERVE)) {
        DocShow(hDlg, IDC_RESERVE, FALSE);
        return;
    }
    if (!(p->pDevProp->dwUnitFlags & DPU_HARDDISK)) {
        // Without a hard disk the job flag is cleared too, so the devmode does not keep a reserve
        // request that the disabled button could no longer change.
        p->pDevmode->ex.dwJobFlags &= ~(DWORD)JOB_RESERVE;
        DocEnable(hDlg, IDC_RESERVE, FALSE);
        return;
    }
    DocEnable(hDlg, IDC_RESERVE, !(p->pDevProp->dwPrinterSettings & DPS_RESERVELOCK));
}

// The dialog edits the devmode in place, so the fields from dwReserveMode up to abCarried712 are
// saved first and copied back unless it ends with IDOK. A dialog that fails to open also takes the
// restore path.
void OnPushReserveJobBtn(HWND hDlg, PUIDATA p)
{
    DRIVEREXTRA &x = p->pDevmode->ex;
    BYTE abSaved[DDM_OFFSET(abCarried712) - DDM_OFFSET(dwReserveMode)];
    // Stops the build when a layout change alters the size of the saved range, which must still
    // cover the fields the dialog edits.
    static_assert(sizeof abSaved == 44);
    memcpy(abSaved, &x.dwReserveMode, sizeof abSaved);
    if (RunDialog(hDlg, p, IDD_RESERVEJOB, fnReserveJobDlg) != IDOK)
        memcpy(&x.dwReserveMode, abSaved, sizeof abSaved);
    memset(abSaved, 0, sizeof abSaved); // it holds the password
}

BOOL OnCommand(HWND hDlg, PUIDATA p, int id)
{
    switch (id) {
    case IDC_EQUIPMENT:
        RunDialog(hDlg, p, IDD_DEVICESET, fnDeviceSetDlg);
        // The equipment dialog can change the hard disk flag, on which this button depends.
        InitReserveJobSettingBtn(hDlg, p);
        return TRUE;
    case IDC_EXTENDED:
        RunDialog(hDlg, p, IDD_EXTOPTION, fnExtOptSetDlg);
        // Runs whatever the dialog returned, and before the redraw so that the summary is painted
        // from the validated devmode.
        ValidatePrnMode(p->pDevmode);
        RedrawSummary(hDlg);
        return TRUE;
    case IDC_SPOOLDIR: OnPushSpoolDirBtn(hDlg, p); return TRUE;
    case IDC_RESERVE: OnPushReserveJobBtn(hDlg, p); return TRUE;
    case IDC_STATUSSHEET: OnPushStatusSheetBtn(hDlg, p); return TRUE;
    }
    return FALSE;
}

} // namespace

// Builds headings flush left with tabbed entries below them and returns the number of lines
// stored, never more than cMax. It needs no window, only the model, the device record and the
// string module.
int ZVEquipmentLines(PUIDATA p, WCHAR (*a)[128], int cMax)
{
    LINES l = {a, cMax, 0, p};
    PCMODELINFO pmi = p->pModelInfo;
    const DEVICEPROPERTY *pdp = p->pDevProp;
    HMODULE hUi = p->hUIResource;
    AddString(&l, hUi, 1017, FALSE);
    BOOL bAsIs = (MIWord(pmi, MI_CAPS84) & MI84_MEMORYASIS) != 0;
    WCHAR szUnit[TEXT_CCH] = {0};
    ZVLoadString(hUi, bAsIs ? 1018 : 1031, szUnit, TEXT_CCH, p->dwLangFlag == 0);
    CHAR szNumber[16];
    // The division drops the remainder: a stored 65536 shows as 64, and 1536 as 1.
    snprintf(szNumber, sizeof szNumber, "%ld", (long)(bAsIs ? pdp->lMemory : pdp->lMemory / 1024));
    WCHAR szMemory[TEXT_CCH + 16] = {0};
    int i = 0;
    for (const CHAR *pc = szNumber; *pc; pc++)
        szMemory[i++] = (WCHAR)*pc;
    // Stops one short of the buffer's end; the zero fill of szMemory supplies the terminator.
    for (const WCHAR *pw = szUnit; *pw && i < TEXT_CCH + 15; pw++)
        szMemory[i++] = *pw;
    AddLine(&l, szMemory, TRUE);
    if (MIWord(pmi, MI_SLOT1_COUNT) != 0 || MIWord(pmi, MI_SLOT2_COUNT) != 0) {
        AddString(&l, hUi, 1019, FALSE);
        int n = AddFonts(&l, pdp->wFontCount, IdsAt(pdp, offsetof(DEVICEPROPERTY, awFontIds)),
                         DP_MAX_FONTS, MI_SLOT1_COUNT, MI_SLOT1_OFF);
        n += AddFonts(&l, pdp->wSlot2Count, IdsAt(pdp, offsetof(DEVICEPROPERTY, awSlot2Ids)),
                      DP_MAX_SLOT2, MI_SLOT2_COUNT, MI_SLOT2_OFF);
        // The two font groups share one heading, so the "none" line needs both counts to be zero.
        if (pdp->wFontCount == 0 && pdp->wSlot2Count == 0)
            AddString(&l, hUi, 1002, TRUE);
        (void)n;
    }
    AddString(&l, hUi, 1023, FALSE, 260);
    AddUnits(&l, pdp->wOptCount, IdsAt(pdp, offsetof(DEVICEPROPERTY, awOptIds)), DP_MAX_OPTIONS,
             MI_OPTGROUP_COUNT, MI_OPTGROUP_OFF, 1003);
    if (MIWord(pmi, MI_DEST2_COUNT) != 0) {
        AddString(&l, hUi, 1025, FALSE);
        AddUnits(&l, pdp->wUnitCount, IdsAt(pdp, offsetof(DEVICEPROPERTY, awUnits)), DP_MAX_UNITS,
                 MI_DEST2_COUNT, MI_DEST2_OFF, 1015);
    }
    // The model's capability decides whether the section appears; the unit flag then picks the
    // installed or not installed text.
    if (MIByte(pmi, MI_CAPS78) & MI78_DUPLEX) {
        AddString(&l, hUi, 1035, FALSE);
        AddString(&l, hUi, (pdp->dwUnitFlags & DPU_DUPLEX) ? 1036 : 1037, TRUE);
    }
    // This bit has the opposite sense: when set, it suppresses the hard disk section.
    if (!(MIByte(pmi, MI_CAPS79) & MI79_NOHARDDISK)) {
        AddString(&l, hUi, 1032, FALSE);
        AddString(&l, hUi, (pdp->dwUnitFlags & DPU_HARDDISK) ? 1033 : 1034, TRUE);
    }
    return l.n;
}

INT_PTR OnPushSpoolDirBtn(HWND hDlg, PUIDATA p)
{
    INT_PTR iResult = RunDialog(hDlg, p, IDD_SPOOLDIR, fnSpoolDirDlg);
    // The settings summary of the document sheet shows the folder; the
    // equipment page has none.
    if (HWND hState = GetDlgItem(hDlg, IDC_SUMMARY_STATE))
        InvalidateRect(hState, NULL, TRUE);
    return iResult;
}

BOOL WriteSpoolDir(PUIDATA p)
{
    // An empty folder means there is nothing to record, and any value already in the registry
    // stays.
    if (p == NULL || p->szSpoolDir[0] == 0)
        return TRUE;
    CHAR szKey[MAX_PATH];
    // The extra zero byte ends the name even when it fills the whole model field.
    CHAR szModel[MI_NAME_SIZE + 1] = {0};
    memcpy(szModel, p->pModelInfo + MI_NAME, MI_NAME_SIZE);
    snprintf(szKey, sizeof szKey, "SOFTWARE\\ZORVA\\PRINTER\\%s", szModel);
    HKEY hKey = NULL;
    DWORD dwDisposition = 0;
    // Writing under the machine key usually needs administrator rights. A refusal is not reported:
    // the function returns TRUE on every path.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, szKey, 0, NULL, 0,
                        KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, NULL, &hKey,
                        &dwDisposition) != ERROR_SUCCESS)
        return TRUE;
    // The record holds the folder in ANSI, as the despooler reads it.
    CHAR szFolder[MAX_PATH];
    memcpy(szFolder, p->szSpoolDir, MAX_PATH);
    szFolder[MAX_PATH - 1] = 0;
    // The size includes the terminator, as REG_SZ data requires.
    RegSetValueExA(hKey, "TempFilePath", 0, REG_SZ, (const BYTE *)szFolder,
                   (DWORD)strlen(szFolder) + 1);
    RegCloseKey(hKey);
    return TRUE;
}

BOOL OptionPageOwn(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p, INT_PTR *pResult)
{
    (void)lParam;
    switch (uMsg) {
    case WM_INITDIALOG:
        InitOptEquipInfoRadio(hDlg, p);
        InitStatusSheetBtn(hDlg, p);
        DisplayOptEquipLst(hDlg, p);
        InitializePrtSettingBtn(hDlg, p);
        InitReserveJobSettingBtn(hDlg, p);
        RedrawSummary(hDlg);
        // The controls have just been filled from current data, so a pending refresh of this page
        // is no longer needed.
        p->wRefreshBits &= ~REFRESH_OPTION;
        return FALSE;
    case WM_COMMAND:
        // Unknown ids and other notifications return FALSE with *pResult untouched, leaving them
        // to the caller.
        if (HIWORD(wParam) != BN_CLICKED || !OnCommand(hDlg, p, LOWORD(wParam)))
            return FALSE;
        *pResult = TRUE;
        return TRUE;
    }
    return FALSE;
}
