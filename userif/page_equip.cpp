// The equipment page of the device sheet: what is installed in the printer,
// whether that is read from the printer or taken from the settings, and the
// buttons to the equipment settings, printer panel, status sheet and spool
// folder dialogs.
#include "device_dialogs.h"
#include "dlg_device_set.h"
#include "docpages.h"
#include "frame.h"
#include "page_helpers.h"
#include "user_registry.h"
#include "userif.h"
#include "win/strings.h"

#define IDC_FROM_PRINTER  11101
#define IDC_FROM_SETTINGS 11102
#define IDC_EQUIP_SET     11103
#define IDC_EQUIP_LIST    11105
#define IDC_PRT_SETTING   11107
#define IDC_STATUS_SHEET  11108
#define IDC_SPOOL_DIR     11109

#define CHANGE_EQUIP 0x02 // the equipment list must be built again

// Model record bits read here.
#define MI79_NOHARDDISK  0x80   // the model has no hard disk
#define MI84W_MEMORY_RAW 0x0100 // u16 at 84: memory values listed as stored
#define MI_UNIT_NAMELEN  80

// Strings of the equipment list (UI resource module).
#define STR_EQ_MEMORY    1017
#define STR_EQ_MB        1018
#define STR_EQ_FONTS     1019
#define STR_EQ_NOFONT    1002
#define STR_EQ_SOURCES   1023
#define STR_EQ_NOSOURCE  1003
#define STR_EQ_OUTPUTS   1025
#define STR_EQ_NOOUTPUT  1015
#define STR_EQ_KB        1031
#define STR_EQ_HARDDISK  1032
#define STR_EQ_HDD_YES   1033
#define STR_EQ_HDD_NO    1034
#define STR_EQ_DUPLEX    1035
#define STR_EQ_DUPLEX_ON 1036
#define STR_EQ_DUPLEX_NO 1037

namespace {

// ---- The page's own functions.

int LoadUi(PUIDATA p, UINT uId, LPWSTR psz, int cch)
{
    return ZVLoadString(p->hUIResource, uId, psz, cch, p->dwLangFlag == 0);
}

void AddLine(HWND hList, LPCWSTR psz)
{
    SendMessageW(hList, LB_ADDSTRING, 0, (LPARAM)psz);
}

void AddHeading(HWND hList, PUIDATA p, UINT uId, int cch = 100)
{
    WCHAR sz[261] = {0};
    LoadUi(p, uId, sz, cch);
    AddLine(hList, sz);
}

// An entry under a heading: a tab and the text.
void AddEntry(HWND hList, LPCWSTR pszText)
{
    WCHAR sz[262] = {u'\t'};
    int n = 0;
    while (n < 260 && pszText[n] != 0) {
        sz[n + 1] = pszText[n];
        n++;
    }
    sz[n + 1] = 0;
    AddLine(hList, sz);
}

void AddUiEntry(HWND hList, PUIDATA p, UINT uId)
{
    WCHAR sz[101] = {0};
    LoadUi(p, uId, sz, 100);
    AddEntry(hList, sz);
}

void AddResourceEntry(HWND hList, PUIDATA p, WORD wName)
{
    WCHAR sz[MI_UNIT_NAMELEN + 1] = {0};
    ZVLoadString(p->hResource, wName, sz, MI_UNIT_NAMELEN, p->dwLangFlag == 0);
    AddEntry(hList, sz);
}

// The installed fonts of one group, each named from that group's own table.
BOOL AddFontGroup(HWND hList, PUIDATA p, WORD cInstalled, const BYTE *pbIds, size_t offCount,
                  size_t offTable)
{
    PCMODELINFO pmi = p->pModelInfo;
    PCMODELINFO pRows = MITable(pmi, offTable);
    WORD cRows = MIWord(pmi, offCount);
    if (cInstalled > DP_MAX_FONTS)
        cInstalled = DP_MAX_FONTS;
    for (WORD i = 0; i < cInstalled; i++) {
        WORD wId = LeGet16(pbIds + 2 * (size_t)i);
        for (WORD r = 0; r < cRows; r++) {
            if (MIWord(pRows, (size_t)r * MI_SLOT_ROW) == wId) {
                AddResourceEntry(hList, p, MIWord(pRows, (size_t)r * MI_SLOT_ROW + 4));
                break;
            }
        }
    }
    return cInstalled != 0;
}

// The names of the installed units of one unit table (rows: u16 id, u16 name
// string id, u16 n, u16 offset, then n words).
BOOL AddUnits(HWND hList, PUIDATA p, WORD cInstalled, WORD cMax, const BYTE *pbIds, size_t offCount,
              size_t offTable)
{
    PCMODELINFO pmi = p->pModelInfo;
    if (cInstalled > cMax)
        cInstalled = cMax;
    for (WORD i = 0; i < cInstalled; i++) {
        WORD wId = LeGet16(pbIds + 2 * (size_t)i);
        PCMODELINFO pRow = MITable(pmi, offTable);
        for (WORD r = 0; r < MIWord(pmi, offCount); r++) {
            if (MIWord(pRow, 0) == wId)
                AddResourceEntry(hList, p, MIWord(pRow, 2));
            pRow += 8 + 2 * (size_t)MIWord(pRow, 4);
        }
    }
    return cInstalled != 0;
}

} // namespace

// The equipment list: memory, option fonts, paper source units, output
// units, duplex unit and hard disk, each under its heading.
void DisplayPropOptEquipLst(HWND hDlg, PUIDATA p)
{
    HWND hList = GetDlgItem(hDlg, IDC_EQUIP_LIST);
    PCMODELINFO pmi = p->pModelInfo;
    const DEVICEPROPERTY &dp = *p->pDevProp;
    // The id arrays lie at odd offsets: they are read as bytes.
    const BYTE *pb = (const BYTE *)p->pDevProp;
    SendMessageW(hList, LB_RESETCONTENT, 0, 0);
    INT iTab = 10;
    SendMessageW(hList, LB_SETTABSTOPS, 1, (LPARAM)&iTab);

    AddHeading(hList, p, STR_EQ_MEMORY);
    BOOL bRaw = (MIWord(pmi, MI_CAPS84) & MI84W_MEMORY_RAW) != 0;
    WCHAR szUnit[101] = {0};
    LoadUi(p, bRaw ? STR_EQ_MB : STR_EQ_KB, szUnit, 100);
    WCHAR szMemory[140];
    wsprintfW(szMemory, u"\t%d%s", (int)(bRaw ? dp.lMemory : dp.lMemory / 1024), szUnit);
    AddLine(hList, szMemory);

    if (MIWord(pmi, MI_SLOT1_COUNT) != 0 || MIWord(pmi, MI_SLOT2_COUNT) != 0) {
        AddHeading(hList, p, STR_EQ_FONTS);
        BOOL b1 = AddFontGroup(hList, p, dp.wFontCount, pb + offsetof(DEVICEPROPERTY, awFontIds),
                               MI_SLOT1_COUNT, MI_SLOT1_OFF);
        BOOL b2 = AddFontGroup(hList, p, dp.wSlot2Count, pb + offsetof(DEVICEPROPERTY, awSlot2Ids),
                               MI_SLOT2_COUNT, MI_SLOT2_OFF);
        if (!b1 && !b2)
            AddUiEntry(hList, p, STR_EQ_NOFONT);
    }

    AddHeading(hList, p, STR_EQ_SOURCES, 260);
    if (!AddUnits(hList, p, dp.wOptCount, DP_MAX_OPTIONS, pb + offsetof(DEVICEPROPERTY, awOptIds),
                  MI_OPTGROUP_COUNT, MI_OPTGROUP_OFF))
        AddUiEntry(hList, p, STR_EQ_NOSOURCE);

    if (MIWord(pmi, MI_DEST2_COUNT) != 0) {
        AddHeading(hList, p, STR_EQ_OUTPUTS);
        if (!AddUnits(hList, p, dp.wUnitCount, DP_MAX_UNITS, pb + offsetof(DEVICEPROPERTY, awUnits),
                      MI_DEST2_COUNT, MI_DEST2_OFF))
            AddUiEntry(hList, p, STR_EQ_NOOUTPUT);
    }

    if (MIByte(pmi, MI_CAPS78) & MI78_DUPLEX) {
        AddHeading(hList, p, STR_EQ_DUPLEX);
        AddUiEntry(hList, p, (dp.dwUnitFlags & DPU_DUPLEX) ? STR_EQ_DUPLEX_ON : STR_EQ_DUPLEX_NO);
    }
    if (!(MIByte(pmi, MI_CAPS79) & MI79_NOHARDDISK)) {
        AddHeading(hList, p, STR_EQ_HARDDISK);
        AddUiEntry(hList, p, (dp.dwUnitFlags & DPU_HARDDISK) ? STR_EQ_HDD_YES : STR_EQ_HDD_NO);
    }
}

// Reading from the printer is in force only while the status monitor
// answers; without it the settings are used whatever the record says.
void InitGetStatusModeRadio(HWND hDlg, PUIDATA p)
{
    BOOL bMonitor = (p->dwFlags & UIF_STATUSMON) != 0;
    BOOL bRead = bMonitor && (p->pDevProp->dwUnitFlags & DPU_BIDI);
    CheckRadioButton(hDlg, IDC_FROM_PRINTER, IDC_FROM_SETTINGS,
                     bRead ? IDC_FROM_PRINTER : IDC_FROM_SETTINGS);
    EnableWindow(GetDlgItem(hDlg, IDC_EQUIP_SET), !bRead);
    EnableWindow(GetDlgItem(hDlg, IDC_FROM_PRINTER), bMonitor);
}

void OnPushGetStatusModeRadio(HWND hDlg, PUIDATA p, int iControl)
{
    if (iControl == IDC_FROM_PRINTER)
        p->pDevProp->dwUnitFlags |= DPU_BIDI;
    else
        p->pDevProp->dwUnitFlags &= ~(DWORD)DPU_BIDI;
    InitGetStatusModeRadio(hDlg, p);
}

void OnPushSetStatusBtn(HWND hDlg, PUIDATA p)
{
    WORD wId = p->dwLangFlag ? IDD_DEVICESET : (WORD)(IDD_DEVICESET + 1000);
    DialogBoxParamW(p->hUIResource, MAKEINTRESOURCEW(wId), hDlg, fnDeviceSetDlg, (LPARAM)p);
    DisplayPropOptEquipLst(hDlg, p);
}

void OnPushPrtSettingBtn(HWND hDlg, PUIDATA p)
{
    ZVPrinterSettingDialog(hDlg, p);
}

void OnEquipSetActive(HWND hDlg, PUIDATA p)
{
    if (!(p->wChangeFlags & CHANGE_EQUIP))
        return;
    p->wChangeFlags &= (WORD)~CHANGE_EQUIP;
    DisplayPropOptEquipLst(hDlg, p);
}

// The page's part of apply: the spool folder, the user's mailbox choice when
// it changed, and reserve jobs off without a hard disk. The frame then sets
// the apply bit and answers the sheet.
void OnEquipApply(HWND, PUIDATA p)
{
    PCMODELINFO pmi = p->pModelInfo;
    WriteSpoolDir(p);
    if (MIWord(pmi, MI_MAILBOX_COUNT) != 0 && p->dwMailboxFlags != p->pDevmode->ex.dwMailbox)
        ZVRegSetMailBoxNumFlag(p->hPrinter, p->dwMailboxFlags);
    if ((MIByte(pmi, MI_CAPS81) & MI81_RESERVE) && !(p->pDevProp->dwUnitFlags & DPU_HARDDISK))
        ZVRegSetJobOn(p->hPrinter, 0);
}

BOOL EquipPageOwn(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p, INT_PTR *pResult)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        InitGetStatusModeRadio(hDlg, p);
        InitializePrtSettingBtn(hDlg, p);
        InitStatusSheetBtn(hDlg, p);
        DisplayPropOptEquipLst(hDlg, p);
        p->wChangeFlags &= (WORD)~CHANGE_EQUIP;
        return FALSE;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDC_FROM_PRINTER:
        case IDC_FROM_SETTINGS: OnPushGetStatusModeRadio(hDlg, p, LOWORD(wParam)); break;
        case IDC_EQUIP_SET: OnPushSetStatusBtn(hDlg, p); break;
        case IDC_PRT_SETTING: OnPushPrtSettingBtn(hDlg, p); break;
        case IDC_STATUS_SHEET: OnPushStatusSheetBtn(hDlg, p); break;
        case IDC_SPOOL_DIR: OnPushSpoolDirBtn(hDlg, p); break;
        default: return FALSE;
        }
        *pResult = TRUE;
        return TRUE;
    case WM_NOTIFY: {
        UINT uCode = ZVNotifyCode(lParam);
        if (uCode == PSN_SETACTIVE)
            OnEquipSetActive(hDlg, p);
        else if (uCode == PSN_APPLY)
            OnEquipApply(hDlg, p);
        return FALSE;
    }
    }
    return FALSE;
}
