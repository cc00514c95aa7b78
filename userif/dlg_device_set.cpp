// The equipment settings dialog: memory, option fonts, paper source and
// output units, multibin mode and mailbox number, duplex unit and hard disk,
// as the user states them when the options are not read from the printer.
// It edits a working copy of the record's device property record and
// commits it on OK only.
#include "dlg_device_set.h"

#include "frame.h"
#include "uires.h"
#include "page_helpers.h"
#include "paper_rules.h"
#include "userif.h"
#include "win/comctl.h"
#include "win/strings.h"

#define IDC_MEMORY       15402
#define IDC_MEMORY_RAW   15403 // unit label: values as stored
#define IDC_MEMORY_KB    15404 // unit label: values divided by 1024
#define IDC_FONT_LABEL   15405
#define IDC_FONT_LIST    15406
#define IDC_SOURCE_UNITS 15408
#define IDC_OUTPUT_UNITS 15410
#define IDC_UNUSED1      15411
#define IDC_UNUSED2      15412
#define IDC_MULTIBIN_LBL 15414
#define IDC_MULTIBIN     15415
#define IDC_MAILBOX_LBL  15416
#define IDC_MAILBOX      15417
#define IDC_MAILBOX_UD   15418
#define IDC_DUPLEX       15419
#define IDC_HARDDISK     15428
#define IDC_DLGHELP      10005

#define TTKIND_DLGOPTION 13
#define HELP_DEVICESET   1204

#define CHANGE_EQUIP 0x02 // the equipment page builds its list again
#define CHANGE_FONTS 0x04 // the font substitution page builds its fonts again
#define REFRESH_BASE 0x01

#define MI79_NOHARDDISK   0x80
#define MI84W_MEMORY_RAW  0x0100 // u16 at 84
#define FONTID_SECONDLANG 768    // table 1 fonts above this only in the model's language
#define MULTIBIN_MAILBOX  1
#define NAME_CCH          80
#define ENTRY_NAME_CCH    160
#define SEL_FONTS_MAX     5

namespace {

// What the dialog keeps while it is open.
struct DEVSETSTATE
{
    PUIDATA p;
    PDEVICEPROPERTY pWork;      // the working copy
    PDEVICEPROPERTY pSavedSlot; // what the record's property buffer held before
};

DEVSETSTATE *StateOf(HWND hDlg)
{
    return (DEVSETSTATE *)GetWindowLongPtrW(hDlg, DWLP_USER);
}

PDEVICEPROPERTY Work(PUIDATA p)
{
    return p->pBidiProperty;
}

// The id arrays of the record lie at odd offsets: read and written as bytes.
WORD FontAt(const DEVICEPROPERTY *pdp, int i)
{
    return LeGet16((const BYTE *)pdp + offsetof(DEVICEPROPERTY, awFontIds) + 2 * (size_t)i);
}
void SetFontAt(PDEVICEPROPERTY pdp, int i, WORD w)
{
    LePut16((BYTE *)pdp + offsetof(DEVICEPROPERTY, awFontIds) + 2 * (size_t)i, w);
}
WORD Slot2At(const DEVICEPROPERTY *pdp, int i)
{
    return LeGet16((const BYTE *)pdp + offsetof(DEVICEPROPERTY, awSlot2Ids) + 2 * (size_t)i);
}
WORD UnitAt(const DEVICEPROPERTY *pdp, int i)
{
    return LeGet16((const BYTE *)pdp + offsetof(DEVICEPROPERTY, awUnits) + 2 * (size_t)i);
}
int FontCount(const DEVICEPROPERTY *pdp)
{
    return pdp->wFontCount > DP_MAX_FONTS ? DP_MAX_FONTS : pdp->wFontCount;
}
int Slot2Count(const DEVICEPROPERTY *pdp)
{
    return pdp->wSlot2Count > DP_MAX_SLOT2 ? DP_MAX_SLOT2 : pdp->wSlot2Count;
}

BOOL DeviceKind(PUIDATA p) // sheet kinds that store the device's own mode and mask
{
    return p->wSheetKind == 1 || p->wSheetKind == UISHEET_DEVICE;
}

} // namespace

// ---- Memory.

void MakeMemoryCombo(HWND hDlg, PUIDATA p)
{
    PCMODELINFO pmi = p->pModelInfo;
    BOOL bRaw = (MIWord(pmi, MI_CAPS84) & MI84W_MEMORY_RAW) != 0;
    ShowWindow(GetDlgItem(hDlg, IDC_MEMORY_RAW), bRaw ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(hDlg, IDC_MEMORY_KB), bRaw ? SW_HIDE : SW_SHOW);
    HWND hCombo = GetDlgItem(hDlg, IDC_MEMORY);
    SendMessageW(hCombo, CB_RESETCONTENT, 0, 0);
    PCMODELINFO pValues = MITable(pmi, MI_MEMORY_OFF);
    int iSel = 0;
    for (WORD i = 0; i < MIWord(pmi, MI_MEMORY_COUNT); i++) {
        LONG l = MILong(pValues, (size_t)i * 4);
        WCHAR sz[16];
        wsprintfW(sz, u"%d", (int)(bRaw ? l : l / 1024));
        SendMessageW(hCombo, CB_ADDSTRING, 0, (LPARAM)sz);
        if (l == Work(p)->lMemory)
            iSel = i;
    }
    SendMessageW(hCombo, CB_SETCURSEL, (WPARAM)iSel, 0);
}

void OnMemoryComboChange(HWND hDlg, PUIDATA p)
{
    LRESULT l = SendDlgItemMessageW(hDlg, IDC_MEMORY, CB_GETCURSEL, 0, 0);
    if (l < 0 || l >= MIWord(p->pModelInfo, MI_MEMORY_COUNT))
        return;
    Work(p)->lMemory = MILong(MITable(p->pModelInfo, MI_MEMORY_OFF), (size_t)l * 4);
    p->wChangeFlags |= CHANGE_EQUIP;
}

// ---- Option fonts.

namespace {

void AddFontRows(HWND hList, PUIDATA p, size_t offCount, size_t offTable, BOOL bAll)
{
    PCMODELINFO pmi = p->pModelInfo;
    PCMODELINFO pRows = MITable(pmi, offTable);
    for (WORD r = 0; r < MIWord(pmi, offCount); r++) {
        WORD wId = MIWord(pRows, (size_t)r * MI_SLOT_ROW);
        if (!bAll && !p->dwLangFlag && wId > FONTID_SECONDLANG)
            continue;
        WCHAR sz[NAME_CCH + 1] = {0};
        ZVLoadString(p->hResource, MIWord(pRows, (size_t)r * MI_SLOT_ROW + 4), sz, NAME_CCH,
                     p->dwLangFlag == 0);
        LRESULT l = SendMessageW(hList, LB_ADDSTRING, 0, (LPARAM)sz);
        SendMessageW(hList, LB_SETITEMDATA, (WPARAM)l, wId);
    }
}

BOOL Installed(const DEVICEPROPERTY *pdp, WORD wId)
{
    for (int i = 0; i < FontCount(pdp); i++)
        if (FontAt(pdp, i) == wId)
            return TRUE;
    for (int i = 0; i < Slot2Count(pdp); i++)
        if (Slot2At(pdp, i) == wId)
            return TRUE;
    return FALSE;
}

} // namespace

void MakeOptionRomList(HWND hDlg, PUIDATA p)
{
    PCMODELINFO pmi = p->pModelInfo;
    if (MIWord(pmi, MI_SLOT1_COUNT) == 0 && MIWord(pmi, MI_SLOT2_COUNT) == 0) {
        ShowWindow(GetDlgItem(hDlg, IDC_FONT_LABEL), SW_HIDE);
        ShowWindow(GetDlgItem(hDlg, IDC_FONT_LIST), SW_HIDE);
        return;
    }
    HWND hList = GetDlgItem(hDlg, IDC_FONT_LIST);
    SendMessageW(hList, LB_RESETCONTENT, 0, 0);
    WCHAR sz[NAME_CCH + 1] = {0};
    ZVLoadString(p->hUIResource, 1002, sz, NAME_CCH, p->dwLangFlag == 0);
    SendMessageW(hList, LB_ADDSTRING, 0, (LPARAM)sz);
    SendMessageW(hList, LB_SETITEMDATA, 0, 0);
    AddFontRows(hList, p, MI_SLOT1_COUNT, MI_SLOT1_OFF, FALSE);
    AddFontRows(hList, p, MI_SLOT2_COUNT, MI_SLOT2_OFF, TRUE);
    const DEVICEPROPERTY *pdp = Work(p);
    if (FontCount(pdp) == 0 && Slot2Count(pdp) == 0) {
        SendMessageW(hList, LB_SETSEL, TRUE, 0);
        return;
    }
    int n = (int)SendMessageW(hList, LB_GETCOUNT, 0, 0);
    for (int i = 1; i < n; i++)
        if (Installed(pdp, (WORD)SendMessageW(hList, LB_GETITEMDATA, (WPARAM)i, 0)))
            SendMessageW(hList, LB_SETSEL, TRUE, (LPARAM)i);
}

// The user's selection against the installed fonts of the first group: a
// font deselected is removed, a font selected is put first (the oldest goes
// when every slot is taken), and "no font" empties the list.
void OnOptionRomListChange(HWND hDlg, PUIDATA p)
{
    p->wChangeFlags |= CHANGE_FONTS;
    HWND hList = GetDlgItem(hDlg, IDC_FONT_LIST);
    PDEVICEPROPERTY pdp = Work(p);
    INT aiSel[SEL_FONTS_MAX] = {0};
    int cSel = (int)SendMessageW(hList, LB_GETSELITEMS, SEL_FONTS_MAX, (LPARAM)aiSel);
    if (cSel < 0)
        cSel = 0;
    int cInstalled = FontCount(pdp);
    BOOL bNone = FALSE;
    for (int i = 0; i < cSel; i++)
        bNone = bNone || aiSel[i] == 0;
    // 1. Nothing that differs from what is installed.
    if ((cSel == 1 && bNone && cInstalled == 0) || (cSel == cInstalled && !bNone))
        return;
    // 2. Back to "no font".
    if (cSel == 0 || (cInstalled > 0 && bNone)) {
        SendMessageW(hList, LB_SETSEL, FALSE, -1);
        SendMessageW(hList, LB_SETSEL, TRUE, 0);
        pdp->wFontCount = 0;
        for (int i = 0; i < DP_MAX_FONTS; i++)
            SetFontAt(pdp, i, 0);
        return;
    }
    // 3. "No font" chosen with fonts while none is installed: the fonts count.
    if (cInstalled == 0 && bNone) {
        SendMessageW(hList, LB_SETSEL, FALSE, 0);
        int j = 0;
        for (int i = 0; i < cSel; i++)
            if (aiSel[i] != 0)
                aiSel[j++] = aiSel[i];
        cSel = j;
    }
    WORD awSel[SEL_FONTS_MAX];
    for (int i = 0; i < cSel; i++)
        awSel[i] = (WORD)SendMessageW(hList, LB_GETITEMDATA, (WPARAM)aiSel[i], 0);
    // 4. The first installed font no longer selected is removed.
    for (int k = 0; k < cInstalled; k++) {
        WORD wId = FontAt(pdp, k);
        BOOL bSelected = FALSE;
        for (int i = 0; i < cSel; i++)
            bSelected = bSelected || awSel[i] == wId;
        if (bSelected)
            continue;
        for (int m = k; m < DP_MAX_FONTS - 1; m++)
            SetFontAt(pdp, m, FontAt(pdp, m + 1));
        SetFontAt(pdp, DP_MAX_FONTS - 1, 0);
        pdp->wFontCount = (WORD)(cInstalled - 1);
        return;
    }
    // 5. The first selected font not installed is the new one, put first.
    for (int i = 0; i < cSel; i++) {
        WORD wNew = awSel[i];
        BOOL bHave = FALSE;
        for (int k = 0; k < cInstalled; k++)
            bHave = bHave || FontAt(pdp, k) == wNew;
        if (bHave)
            continue;
        int cSlots = MIByte(p->pModelInfo, MI_OPTSLOTS);
        if (cSlots > DP_MAX_FONTS)
            cSlots = DP_MAX_FONTS;
        if (cSel > cSlots && cInstalled > 0) {
            // The oldest font, the last of the list, makes room.
            WORD wOld = FontAt(pdp, cInstalled - 1);
            int n = (int)SendMessageW(hList, LB_GETCOUNT, 0, 0);
            for (int it = 1; it < n; it++)
                if ((WORD)SendMessageW(hList, LB_GETITEMDATA, (WPARAM)it, 0) == wOld)
                    SendMessageW(hList, LB_SETSEL, FALSE, (LPARAM)it);
            SetFontAt(pdp, --cInstalled, 0);
        }
        // A model without a free slot takes no font.
        if (cInstalled >= cSlots) {
            SendMessageW(hList, LB_SETSEL, FALSE, (LPARAM)aiSel[i]);
            pdp->wFontCount = (WORD)cInstalled;
            return;
        }
        for (int m = cInstalled; m > 0; m--)
            SetFontAt(pdp, m, FontAt(pdp, m - 1));
        SetFontAt(pdp, 0, wNew);
        pdp->wFontCount = (WORD)(cInstalled + 1);
        return;
    }
}

// ---- Duplex unit and hard disk.

void InitializeDuplexUnitCheck(HWND hDlg, PUIDATA p)
{
    if (!(MIByte(p->pModelInfo, MI_CAPS78) & MI78_DUPLEX)) {
        ShowWindow(GetDlgItem(hDlg, IDC_DUPLEX), SW_HIDE);
        return;
    }
    CheckDlgButton(hDlg, IDC_DUPLEX, (Work(p)->dwUnitFlags & DPU_DUPLEX) ? BST_CHECKED : 0);
}

void InitializeHDDUnitCheck(HWND hDlg, PUIDATA p)
{
    if (MIByte(p->pModelInfo, MI_CAPS79) & MI79_NOHARDDISK) {
        ShowWindow(GetDlgItem(hDlg, IDC_HARDDISK), SW_HIDE);
        return;
    }
    CheckDlgButton(hDlg, IDC_HARDDISK, (Work(p)->dwUnitFlags & DPU_HARDDISK) ? BST_CHECKED : 0);
}

void OnDuplexUnitCheckClick(HWND hDlg, PUIDATA p)
{
    Work(p)->dwUnitFlags ^= DPU_DUPLEX;
    p->wChangeFlags |= CHANGE_EQUIP;
    InitializeDuplexUnitCheck(hDlg, p);
}

void OnHDDUnitCheckClick(HWND hDlg, PUIDATA p)
{
    Work(p)->dwUnitFlags ^= DPU_HARDDISK;
    p->wChangeFlags |= CHANGE_EQUIP;
    InitializeHDDUnitCheck(hDlg, p);
}

// ---- Multibin mode and mailbox number.

// 1 when the unit is one of the model's mailbox units.
int CheckMultiBinMode(PUIDATA p, WORD wUnit)
{
    PCMODELINFO pmi = p->pModelInfo;
    PCMODELINFO pRows = MITable(pmi, MI_MAILBOX_OFF);
    for (WORD r = 0; r < MIWord(pmi, MI_MAILBOX_COUNT); r++)
        if (MIWord(pRows, (size_t)r * MI_MAILBOX_ROW) == wUnit)
            return 1;
    return 0;
}

WORD ChangeMultiBinModeID(SHORT sTray)
{
    switch (sTray) {
    case 302: return 1;
    case 303: return 2;
    case 304: return 3;
    case 305: return 4;
    }
    return 0;
}

namespace {

// The first installed output unit that is a mailbox unit; 0 when none.
WORD MailboxUnit(PUIDATA p)
{
    const DEVICEPROPERTY *pdp = Work(p);
    int n = pdp->wUnitCount > DP_MAX_UNITS ? DP_MAX_UNITS : pdp->wUnitCount;
    for (int i = 0; i < n; i++)
        if (CheckMultiBinMode(p, UnitAt(pdp, i)))
            return UnitAt(pdp, i);
    return 0;
}

void ShowMailboxControls(HWND hDlg, int iFirst, int iLast, BOOL bShow)
{
    for (int id = iFirst; id <= iLast; id++)
        ShowWindow(GetDlgItem(hDlg, id), bShow ? SW_SHOW : SW_HIDE);
}

DWORD MailboxMask(PUIDATA p)
{
    if (p->wSheetKind >= 1 && p->wSheetKind <= UISHEET_DEVICE_NOCHG)
        return Work(p)->dwMailboxFlags;
    return p->wSheetKind == UISHEET_DOCUMENT ? p->dwMailboxFlags : 0;
}

// The number a mask shows: the first n from the first number whose bit
// n - first is set; 0 for an empty mask.
int MailboxNumber(DWORD dwMask, int iFirst)
{
    for (int b = 0; b < 32; b++)
        if (dwMask & (1u << b))
            return iFirst + b;
    return 0;
}

DWORD MaskOf(int n)
{
    return n < 2 ? 1u : (n > 32 ? 0u : 1u << (n - 1));
}

void SetMailboxControls(HWND hDlg, int n, int iFirst, int iLast)
{
    HWND hUpDown = GetDlgItem(hDlg, IDC_MAILBOX_UD);
    SendMessageW(hUpDown, UDM_SETBUDDY, (WPARAM)GetDlgItem(hDlg, IDC_MAILBOX), 0);
    SendMessageW(hUpDown, UDM_SETRANGE, 0, MAKELONG(iLast, iFirst));
    SendMessageW(hUpDown, UDM_SETPOS, 0, MAKELONG(n, 0));
    SetDlgItemInt(hDlg, IDC_MAILBOX, (UINT)n, FALSE);
}

} // namespace

// The multibin modes the installed mailbox unit offers; 0 when no mailbox
// unit is installed.
int MakeMultiBin(HWND hDlg, PUIDATA p)
{
    PCMODELINFO pmi = p->pModelInfo;
    if (MIWord(pmi, MI_MAILBOX_COUNT) == 0) {
        ShowMailboxControls(hDlg, IDC_MULTIBIN_LBL, IDC_MAILBOX_UD, FALSE);
        return 0;
    }
    HWND hCombo = GetDlgItem(hDlg, IDC_MULTIBIN);
    SendMessageW(hCombo, CB_RESETCONTENT, 0, 0);
    WORD wUnit = MailboxUnit(p);
    if (wUnit == 0)
        return 0;
    // The unit's row of the output unit table: u16 id, u16 name, u16 n, u16
    // offset of n 16-byte entries (tray id, name string id), then n words.
    PCMODELINFO pRow = MITable(pmi, MI_DEST2_OFF);
    for (WORD r = 0; r < MIWord(pmi, MI_DEST2_COUNT); r++) {
        WORD n = MIWord(pRow, 4);
        if (MIWord(pRow, 0) == wUnit && MIWord(pRow, 6) >= MI_HEAD_SIZE) {
            PCMODELINFO pEntries = pmi + MIWord(pRow, 6);
            int iSel = 0;
            for (WORD e = 0; e < n; e++) {
                WCHAR sz[ENTRY_NAME_CCH + 1] = {0};
                ZVLoadString(p->hResource, MIWord(pEntries, (size_t)e * 16 + 2), sz, ENTRY_NAME_CCH,
                             p->dwLangFlag == 0);
                WORD wMode = ChangeMultiBinModeID(MIShort(pEntries, (size_t)e * 16));
                LRESULT l = SendMessageW(hCombo, CB_ADDSTRING, 0, (LPARAM)sz);
                SendMessageW(hCombo, CB_SETITEMDATA, (WPARAM)l, wMode);
                if (wMode == Work(p)->wMultibin)
                    iSel = e;
            }
            SendMessageW(hCombo, CB_SETCURSEL, (WPARAM)iSel, 0);
            return 1;
        }
        pRow += 8 + 2 * (size_t)n;
    }
    return 1;
}

void MultibinDisplayControl(HWND hDlg, PUIDATA p)
{
    WORD k = p->wSheetKind;
    BOOL bUnit = MailboxUnit(p) != 0;
    BOOL bKnownKind = k == 1 || k == UISHEET_DEVICE || k == UISHEET_DOCUMENT;
    BOOL bMode = bUnit && bKnownKind && k != UISHEET_DOCUMENT;
    BOOL bMailbox = bUnit && bKnownKind && Work(p)->wMultibin == MULTIBIN_MAILBOX;
    EnableWindow(GetDlgItem(hDlg, IDC_MULTIBIN_LBL), bMode);
    EnableWindow(GetDlgItem(hDlg, IDC_MULTIBIN), bMode);
    for (int id = IDC_MAILBOX_LBL; id <= IDC_MAILBOX_UD; id++)
        EnableWindow(GetDlgItem(hDlg, id), bMailbox);
}

void InitializeMailboxNo(HWND hDlg, PUIDATA p)
{
    if (MIWord(p->pModelInfo, MI_MAILBOX_COUNT) == 0) {
        ShowMailboxControls(hDlg, IDC_MAILBOX_LBL, IDC_MAILBOX_UD, FALSE);
        return;
    }
    int iFirst = ZVGetMailboxRange(p->pModelInfo, Work(p), FALSE);
    int iLast = ZVGetMailboxRange(p->pModelInfo, Work(p), TRUE);
    SendDlgItemMessageW(hDlg, IDC_MAILBOX, EM_LIMITTEXT, 2, 0);
    SetMailboxControls(hDlg, MailboxNumber(MailboxMask(p), iFirst), iFirst, iLast);
}

// After the output units changed: a number outside the new range moves onto
// its nearer end and becomes the mask.
void ResetMailboxNo(HWND hDlg, PUIDATA p)
{
    if (MIWord(p->pModelInfo, MI_MAILBOX_COUNT) == 0)
        return;
    int iFirst = ZVGetMailboxRange(p->pModelInfo, Work(p), FALSE);
    int iLast = ZVGetMailboxRange(p->pModelInfo, Work(p), TRUE);
    int n = MailboxNumber(MailboxMask(p), iFirst);
    if (n < iFirst || n > iLast) {
        n = n < iFirst ? iFirst : iLast;
        DWORD dwMask = MaskOf(n);
        p->dwMailboxFlags = dwMask;
        if (p->wSheetKind >= 1 && p->wSheetKind <= UISHEET_DEVICE_NOCHG)
            Work(p)->dwMailboxFlags = dwMask;
    }
    SetMailboxControls(hDlg, n, iFirst, iLast);
}

void OnMultiBinCombBoxChange(HWND hDlg, PUIDATA p)
{
    LRESULT l = SendDlgItemMessageW(hDlg, IDC_MULTIBIN, CB_GETCURSEL, 0, 0);
    if (l < 0)
        return;
    WORD wMode = (WORD)SendDlgItemMessageW(hDlg, IDC_MULTIBIN, CB_GETITEMDATA, (WPARAM)l, 0);
    if (DeviceKind(p))
        Work(p)->wMultibin = wMode;
    MultibinDisplayControl(hDlg, p);
    ZVOnOptionOutputTrayListChange(hDlg, p);
}

// OK in mailbox mode: the typed number, read as an unsigned 16-bit value and
// kept inside the unit's range, becomes the mask.
void SetMultiBinCombBoxNo(HWND hDlg, PUIDATA p)
{
    if (MIWord(p->pModelInfo, MI_MAILBOX_COUNT) == 0 || MailboxUnit(p) == 0 ||
        Work(p)->wMultibin != MULTIBIN_MAILBOX)
        return;
    int iFirst = ZVGetMailboxRange(p->pModelInfo, Work(p), FALSE);
    int iLast = ZVGetMailboxRange(p->pModelInfo, Work(p), TRUE);
    BOOL bOk = FALSE;
    int n = (WORD)(int)GetDlgItemInt(hDlg, IDC_MAILBOX, &bOk, TRUE);
    if (n < iFirst)
        n = iFirst;
    if (n > iLast)
        n = iLast;
    DWORD dwMask = MaskOf(n);
    if (DeviceKind(p))
        Work(p)->dwMailboxFlags = dwMask;
    else if (p->wSheetKind == UISHEET_DOCUMENT)
        p->dwMailboxFlags = dwMask;
}

// ---- Control states.

void InitializeStateAllCtrl(HWND hDlg, PUIDATA p)
{
    BOOL bOn = p->wSheetKind != UISHEET_DOCUMENT;
    static const int aiIds[] = {IDC_MEMORY,  IDC_FONT_LIST, IDC_SOURCE_UNITS, IDC_OUTPUT_UNITS,
                                IDC_UNUSED1, IDC_UNUSED2,   IDC_DUPLEX,       IDC_HARDDISK};
    for (int id : aiIds)
        if (HWND h = GetDlgItem(hDlg, id))
            EnableWindow(h, bOn);
}

void EqptPageSecurity(HWND hDlg, PUIDATA p)
{
    if (p->dwMayChange != 0)
        return;
    static const int aiIds[] = {IDC_MEMORY,       IDC_FONT_LIST, IDC_SOURCE_UNITS,
                                IDC_OUTPUT_UNITS, IDC_DUPLEX,    IDC_HARDDISK};
    for (int id : aiIds)
        EnableWindow(GetDlgItem(hDlg, id), FALSE);
}

namespace {

// The working copy lives in the record's property buffer while the dialog is
// open; the buffer's earlier content is put back when it ends, so that a
// buffer the printer reading keeps is neither lost nor freed twice.
BOOL StartWork(HWND hDlg, PUIDATA p)
{
    DEVSETSTATE *ps = (DEVSETSTATE *)HeapAlloc(p->hHeap, HEAP_ZERO_MEMORY, sizeof(DEVSETSTATE));
    PDEVICEPROPERTY pWork = (PDEVICEPROPERTY)HeapAlloc(p->hHeap, HEAP_ZERO_MEMORY, ZV_DEVPROP_SIZE);
    if (ps == NULL || pWork == NULL) {
        if (ps)
            HeapFree(p->hHeap, 0, ps);
        if (pWork)
            HeapFree(p->hHeap, 0, pWork);
        return FALSE;
    }
    ZVMemcpy(pWork, p->pDevProp, ZV_DEVPROP_SIZE);
    ps->p = p;
    ps->pWork = pWork;
    ps->pSavedSlot = p->pBidiProperty;
    p->pBidiProperty = pWork;
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)ps);
    return TRUE;
}

void EndWork(HWND hDlg, DEVSETSTATE *ps, INT_PTR iResult, BOOL bEnd = TRUE)
{
    PUIDATA p = ps->p;
    if (iResult == 1)
        ZVMemcpy(p->pDevProp, ps->pWork, ZV_DEVPROP_SIZE);
    p->pBidiProperty = ps->pSavedSlot;
    HeapFree(p->hHeap, 0, ps->pWork);
    ZVDlgEndFrame(hDlg, p, TTKIND_DLGOPTION);
    HeapFree(p->hHeap, 0, ps);
    if (bEnd)
        EndDialog(hDlg, iResult);
}

void InitDialog(HWND hDlg, PUIDATA p)
{
    DestroyWindow(GetDlgItem(hDlg, IDC_UNUSED1));
    DestroyWindow(GetDlgItem(hDlg, IDC_UNUSED2));
    SetWindowLongW(hDlg, GWL_EXSTYLE, GetWindowLongW(hDlg, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
    MakeMemoryCombo(hDlg, p);
    MakeOptionRomList(hDlg, p);
    ZVMakeOptionSourceList(hDlg, p);
    ZVMakeOptionOutputTrayList(hDlg, p);
    InitializeDuplexUnitCheck(hDlg, p);
    InitializeHDDUnitCheck(hDlg, p);
    MakeMultiBin(hDlg, p);
    InitializeMailboxNo(hDlg, p);
    MultibinDisplayControl(hDlg, p);
    InitializeStateAllCtrl(hDlg, p);
    EqptPageSecurity(hDlg, p);
    ZVDlgSetCenter(hDlg);
    vHelpInit();
    DoCreateDialogTooltip(hDlg, TTKIND_DLGOPTION);
}

BOOL OnCommand(HWND hDlg, DEVSETSTATE *ps, WORD wId, WORD wCode)
{
    PUIDATA p = ps->p;
    switch (wId) {
    case IDOK:
        SetMultiBinCombBoxNo(hDlg, p);
        p->wRefreshBits |= REFRESH_BASE;
        EndWork(hDlg, ps, 1);
        return TRUE;
    case IDCANCEL: EndWork(hDlg, ps, 2); return TRUE;
    case IDC_DLGHELP: vShowHelp(hDlg, p, HELP_CONTEXT, HELP_DEVICESET); return TRUE;
    case IDC_MEMORY:
        if (wCode == CBN_SELCHANGE)
            OnMemoryComboChange(hDlg, p);
        return TRUE;
    case IDC_FONT_LIST:
        if (wCode == LBN_SELCHANGE)
            OnOptionRomListChange(hDlg, p);
        return TRUE;
    case IDC_SOURCE_UNITS:
        if (wCode == LBN_SELCHANGE)
            ZVOnOptionSourceListChange(hDlg, p);
        return TRUE;
    case IDC_OUTPUT_UNITS:
        if (wCode == LBN_SELCHANGE) {
            ZVOnOptionOutputTrayListChange(hDlg, p);
            ResetMailboxNo(hDlg, p);
            MakeMultiBin(hDlg, p);
            MultibinDisplayControl(hDlg, p);
        }
        return TRUE;
    case IDC_MULTIBIN:
        if (wCode == CBN_SELCHANGE)
            OnMultiBinCombBoxChange(hDlg, p);
        return TRUE;
    case IDC_DUPLEX:
        if (wCode == BN_CLICKED)
            OnDuplexUnitCheckClick(hDlg, p);
        return TRUE;
    case IDC_HARDDISK:
        if (wCode == BN_CLICKED)
            OnHDDUnitCheckClick(hDlg, p);
        return TRUE;
    }
    return FALSE;
}

} // namespace

INT_PTR fnDeviceSetDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG) {
        PUIDATA p = (PUIDATA)lParam;
        if (p == NULL || p->pDevProp == NULL || !StartWork(hDlg, p)) {
            EndDialog(hDlg, 0);
            return TRUE;
        }
        InitDialog(hDlg, p);
        return TRUE;
    }
    DEVSETSTATE *ps = StateOf(hDlg);
    if (ps == NULL)
        return FALSE;
    PUIDATA p = ps->p;
    switch (uMsg) {
    case WM_COMMAND: return OnCommand(hDlg, ps, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY: return ZVDlgTipRequest(uMsg, lParam, p);
    case WM_HELP:
    case WM_CONTEXTMENU: return ZVDlgHelpRequest(uMsg, wParam, lParam, p, HELPIDS_OPTIONDLG);
    case WM_DESTROY:
        // Ended without OK or Cancel: nothing is committed.
        EndWork(hDlg, ps, 2, FALSE);
        return TRUE;
    }
    return FALSE;
}
