// The printer panel settings dialog: the settings that otherwise live on the
// printer's control panel, kept in the panel block of the device property
// record and sent to the printer on demand as a short job-language job; and
// the toner and photoconductor counter resets, which are such jobs too.
#include <cstdio>
#include <cstring>

#include "device_dialogs.h"
#include "frame.h"
#include "le.h"
#include "settings.h"
#include "page_helpers.h"
#include "settings_dialogs.h"
#include "userif.h"
#include "win/spooler.h"

namespace {

// Control ids. The code calculates with some of them: TE, AC and SG must be consecutive, and the
// three tray type lists must stay two apart, like their offsets in the block.
enum
{
    IDC_PS_STANDBY = 16001,
    IDC_PS_PAPER = 16003,
    IDC_PS_TIMEOUT = 16005,
    IDC_PS_ACKWIDTH = 16007,
    IDC_PS_TWOWAY = 16009,
    IDC_PS_BUFPF = 16011,
    IDC_PS_TE = 16012,
    IDC_PS_AC = 16013,
    IDC_PS_SG = 16014,
    IDC_PS_TONERCLEAR = 16015,
    IDC_PS_OPCCLEAR = 16016,
    IDC_PS_SEND = 16017,
    IDC_PS_ERRCODE = 16019,
    IDC_PS_SW08 = 16020,
    IDC_PS_SGLIST = 16022,
    IDC_PS_SW10 = 16023,
    IDC_PS_BUFUB = 16027,
    IDC_PS_BUFAF = 16030,
    IDC_PS_MPTYPE = 16032, // labels are one id below each paper type list
    IDC_PS_T1TYPE = 16034,
    IDC_PS_T2TYPE = 16036,
    IDC_PS_T3TYPE = 16038,
    IDC_PS_DEFAULT = 10004,
    IDC_PS_HELP = 10005,
};

// Offsets within the panel block.
#define PB_STANDBY  32
// Each field is a two-byte value. The tray types step by 2 from PB_T1TYPE, and TypeOffset relies
// on that.
#define PB_PAPER    34
#define PB_TIMEOUT  36
#define PB_ACKWIDTH 38
#define PB_TWOWAY   40
#define PB_BUFPF    42
#define PB_BUFUB    44
#define PB_BUFAF    46
#define PB_MPTYPE   48
#define PB_T1TYPE   50
#define PB_T2TYPE   52
#define PB_T3TYPE   54
#define PB_ERRCODE  56
#define PB_SWITCHES 58
// The bytes before this offset are left alone when the defaults are loaded.
#define PB_DEFAULTS 32 // bytes 32..67 come from the model's defaults

#define SW_TE 0x01
#define SW_AC 0x02
#define SW_SG 0x04

// Decides whether the dialog opens at all, and whether a counter reset carries the language line.
#define MI80_PANEL       0x04
#define MI84_PANELTYPES  0x0040
#define HELP_PRTSETTING  1210
#define HELPTBL_PRTSET   19
#define TTKIND_PRTSET    18
#define STR_TIMEOUT_UNIT 1107
#define STR_SG_FIRST     1118 // the two entries of the SG list: automatic, on

// The command texts are sent with their length less one, so the closing zero never reaches the
// printer.
const char ZJL_Term[] = "\x1B\x01@ZJL \n";
const char ZJL_VOLTRA[] = "@ZJL SE LA=VOLTRA\n";
const char ZJL_Head[] = "@ZJL DE";
const char ZJL_SET_MS[] = " MS=";
const char ZJL_SET_CM[] = " CM=";
const char ZJL_Tail[] = "\n@ZJL PR EXEC\n";
const char ZJL_SET_TLC[] = "@ZJL PR CLEARTONERCOUNTER\n";
const char ZJL_SET_OLC[] = "@ZJL PR CLEAROPCCOUNTER\n";
const WCHAR gszDocName[] = u"ZORVA Panel";

// Ties the stored standby value to its list text. ZVMakePanelCommand turns values 1 to 4 into
// ST=300, 900, 1800 and 3600.
struct STANDBYROW
{
    WORD wValue;
    WORD wString;
};
const STANDBYROW StandbyMode[] = {{1, 1101}, {2, 1102}, {3, 1103}, {4, 1104}};

// The dialog's working block: one panel settings dialog at a time.
BYTE s_abWork[PANEL_BLOCK_CB];

WORD Get(const BYTE *pBlock, size_t off)
{
    return LeGet16(pBlock + off);
}
void Put(BYTE *pBlock, size_t off, WORD w)
{
    LePut16(pBlock + off, w);
}

// The string lookups take the base ids when the language flag is zero. Names from the model's
// resources use ZVBaseIds instead.
BOOL BaseIds(PUIDATA p)
{
    return p->dwLangFlag == 0;
}

LRESULT AddItem(HWND hDlg, int id, LPCWSTR psz, LPARAM lData)
{
    LRESULT i = SendDlgItemMessageW(hDlg, id, CB_ADDSTRING, 0, (LPARAM)psz);
    // The value is tied to the index that the list returned, so it stays right even if the list
    // sorts its entries. A negative index means that nothing was added.
    if (i >= 0)
        SendDlgItemMessageW(hDlg, id, CB_SETITEMDATA, (WPARAM)i, lData);
    return i;
}

// Selects the entry whose item data is the value, else entry iElse (-1: none).
void SelectData(HWND hDlg, int id, LPARAM lData, int iElse)
{
    // The search goes by item data, since the position in the list says nothing about the stored
    // value. Selecting from code sends no change message, so a fallback entry is shown without
    // altering the block.
    LRESULT n = SendDlgItemMessageW(hDlg, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; i++)
        if (SendDlgItemMessageW(hDlg, id, CB_GETITEMDATA, (WPARAM)i, 0) == lData) {
            SendDlgItemMessageW(hDlg, id, CB_SETCURSEL, (WPARAM)i, 0);
            return;
        }
    SendDlgItemMessageW(hDlg, id, CB_SETCURSEL, (WPARAM)iElse, 0);
}

void ResetList(HWND hDlg, int id)
{
    SendDlgItemMessageW(hDlg, id, CB_RESETCONTENT, 0, 0);
}

// Selects by position, so the stored value must be the entry's index: with strings 1110 to 1112, a
// value of 1 selects 1111. A value past the end leaves the list without a selection.
void AddStringItems(HWND hDlg, PUIDATA p, int id, UINT uFirst, UINT uLast, WORD wSelected)
{
    ResetList(hDlg, id);
    for (UINT u = uFirst; u <= uLast; u++) {
        // The buffer starts empty, so a string that fails to load still adds an entry and the
        // later indexes keep their meaning.
        WCHAR sz[64] = {0};
        ZVLoadString(p->hUIResource, u, sz, 64, BaseIds(p));
        AddItem(hDlg, id, sz, (LPARAM)(u - uFirst));
    }
    SendDlgItemMessageW(hDlg, id, CB_SETCURSEL, (WPARAM)wSelected, 0);
}

// The dialog is filled again after a reset to defaults, when controls removed the first time no
// longer exist.
void DestroyItem(HWND hDlg, int id)
{
    HWND h = GetDlgItem(hDlg, id);
    if (h != NULL)
        DestroyWindow(h);
}

} // namespace

// ---- Lists ------------------------------------------------------------------

static void ZVMakeStandbyCombo(HWND hDlg, PUIDATA p, const BYTE *pBlock)
{
    ResetList(hDlg, IDC_PS_STANDBY);
    for (const STANDBYROW &r : StandbyMode) {
        WCHAR sz[64] = {0};
        ZVLoadString(p->hUIResource, r.wString, sz, 64, BaseIds(p));
        AddItem(hDlg, IDC_PS_STANDBY, sz, r.wValue);
    }
    // An unknown standby value shows the first entry, much as ZVMakePanelCommand sends the
    // shortest time for it.
    SelectData(hDlg, IDC_PS_STANDBY, Get(pBlock, PB_STANDBY), 0);
}

// Offers the model's own papers, read row by row from its paper table, with names taken from the
// driver's resources rather than the dialog module.
static void ZVMakeTraySizeCombo(HWND hDlg, PUIDATA p, const BYTE *pBlock)
{
    ResetList(hDlg, IDC_PS_PAPER);
    PCMODELINFO pmi = p->pModelInfo;
    WORD cRows = MIWord(pmi, MI_PAPER_COUNT);
    PCMODELINFO pRow = MITable(pmi, MI_PAPER_OFF);
    for (WORD i = 0; i < cRows; i++, pRow += MI_PAPER_ROW) {
        SHORT sPaper = MIShort(pRow, 0);
        // User-defined sizes and rows with bit 0x02 in byte 4 are left out. The row pointer
        // advances in the loop header, so skipping a row cannot stall it.
        if (sPaper == ZV_PAPER_USER || sPaper >= ZV_PAPER_FIRST_USER || (pRow[4] & 0x02) != 0)
            continue;
        UINT uName = (UINT)ZVGetPaperInfo(p->pPaperTable, sPaper, PI_NAMEID, 0);
        WCHAR sz[33] = {0};
        ZVLoadString(p->hResource, uName, sz, 33, ZVBaseIds(pmi));
        AddItem(hDlg, IDC_PS_PAPER, sz, (LPARAM)sPaper);
    }
    // The paper ids were stored as signed values, so the block's word must be made signed too:
    // 0x8001 is held as -32767 and would not match 32769.
    SelectData(hDlg, IDC_PS_PAPER, (SHORT)Get(pBlock, PB_PAPER), 0);
}

static void ZVMakeTimeOutCombo(HWND hDlg, PUIDATA p, const BYTE *pBlock)
{
    ResetList(hDlg, IDC_PS_TIMEOUT);
    WCHAR szUnit[21] = {0};
    ZVLoadString(p->hUIResource, STR_TIMEOUT_UNIT, szUnit, 21, BaseIds(p));
    // Gives 59 entries, from 20 to 600 in steps of 10, each with its number as item data.
    for (int s = 20; s <= 600; s += 10) {
        char sz[16];
        snprintf(sz, sizeof sz, "%d ", s);
        WCHAR szItem[48] = {0};
        size_t n = 0;
        for (; sz[n] != 0; n++)
            szItem[n] = (WCHAR)sz[n];
        // The limit of 47 keeps the last element of the zeroed buffer as terminator.
        for (size_t k = 0; szUnit[k] != 0 && n < 47; k++)
            szItem[n++] = szUnit[k];
        AddItem(hDlg, IDC_PS_TIMEOUT, szItem, s);
    }
    // A stored time that is not in the list, such as 25, shows no selection and stays in the block
    // until the user picks another.
    SelectData(hDlg, IDC_PS_TIMEOUT, Get(pBlock, PB_TIMEOUT), -1);
}

// The index is the stored value: 1 is sent as NM and 0 as SH.
static void ZVMakeACKWidthCombo(HWND hDlg, PUIDATA p, const BYTE *pBlock)
{
    AddStringItems(hDlg, p, IDC_PS_ACKWIDTH, 1108, 1109, Get(pBlock, PB_ACKWIDTH));
}

// Entries 0, 1 and 2 are sent as OFF, NI and ECP, so the order of the three strings must match.
static void ZVMakeTwoWayCombo(HWND hDlg, PUIDATA p, const BYTE *pBlock)
{
    AddStringItems(hDlg, p, IDC_PS_TWOWAY, 1110, 1112, Get(pBlock, PB_TWOWAY));
}

// One routine serves the three buffer lists, with the id choosing the field. Entry 0 is sent as
// SD, 1 as MAX and 2 as MIN.
static void ZVMakeBuffSizeCombo(HWND hDlg, PUIDATA p, const BYTE *pBlock, int id)
{
    size_t off = id == IDC_PS_BUFPF ? PB_BUFPF : id == IDC_PS_BUFUB ? PB_BUFUB : PB_BUFAF;
    AddStringItems(hDlg, p, id, 1113, 1115, Get(pBlock, off));
}

static void ZVMakeErrorCodeList(HWND hDlg, PUIDATA p, const BYTE *pBlock)
{
    AddStringItems(hDlg, p, IDC_PS_ERRCODE, 1116, 1117, Get(pBlock, PB_ERRCODE));
}

// The ids and the fields both step by two: 16036 gives 50 + 2 = 52, the field of tray 2.
static size_t TypeOffset(int id)
{
    return id == IDC_PS_MPTYPE ? PB_MPTYPE : PB_T1TYPE + (size_t)(id - IDC_PS_T1TYPE);
}

static void ZVMakePaperTypeCombo(HWND hDlg, PUIDATA p, const BYTE *pBlock, int id)
{
    // A list that was removed for a tray not present is passed over, so the caller can run through
    // all four ids.
    if (GetDlgItem(hDlg, id) == NULL)
        return;
    ResetList(hDlg, id);
    PCMODELINFO pmi = p->pModelInfo;
    WORD cRows = MIWord(pmi, MI_PKIND_COUNT);
    PCMODELINFO pRow = MITable(pmi, MI_PKIND_OFF);
    for (WORD i = 0; i < cRows; i++, pRow += MI_PKIND_ROW) {
        WORD wCode = MIWord(pRow, 0);
        // Code 0 is not offered, and codes 6 and 7 appear only in the multi-purpose list.
        // TrayTypeText applies the same limit when it builds the command.
        if (wCode == 0 || ((wCode == 6 || wCode == 7) && id != IDC_PS_MPTYPE))
            continue;
        WCHAR sz[33] = {0};
        ZVLoadString(p->hResource, MIWord(pRow, 2), sz, 33, ZVBaseIds(pmi));
        AddItem(hDlg, id, sz, wCode);
    }
    SelectData(hDlg, id, Get(pBlock, TypeOffset(id)), -1);
}

// The SG bit is shown twice, as a check box and as a list. Both are set here from the one stored
// word, so every change of the switches ends with this call.
static void ShowSwitches(HWND hDlg, const BYTE *pBlock)
{
    WORD w = Get(pBlock, PB_SWITCHES);
    static const struct
    {
        int id;
        WORD wBit;
    } aBoxes[] = {{IDC_PS_TE, SW_TE},
                  {IDC_PS_AC, SW_AC},
                  {IDC_PS_SG, SW_SG},
                  {IDC_PS_SW08, 0x08},
                  {IDC_PS_SW10, 0x10}};
    for (const auto &b : aBoxes)
        CheckDlgButton(hDlg, b.id, (w & b.wBit) ? BST_CHECKED : BST_UNCHECKED);
    SendDlgItemMessageW(hDlg, IDC_PS_SGLIST, CB_SETCURSEL, (w & SW_SG) ? 1 : 0, 0);
}

// Fills all controls from the given block, at the start and again after a reset to defaults. Each
// list is emptied before it is filled, so a repeat adds no duplicates.
static void ZVInitPrtSetDLG(HWND hDlg, PUIDATA p, const BYTE *pBlock)
{
    ZVMakeStandbyCombo(hDlg, p, pBlock);
    ZVMakeTraySizeCombo(hDlg, p, pBlock);
    ZVMakeTimeOutCombo(hDlg, p, pBlock);
    ZVMakeACKWidthCombo(hDlg, p, pBlock);
    ZVMakeTwoWayCombo(hDlg, p, pBlock);
    ZVMakeBuffSizeCombo(hDlg, p, pBlock, IDC_PS_BUFPF);
    ZVMakeBuffSizeCombo(hDlg, p, pBlock, IDC_PS_BUFUB);
    ZVMakeBuffSizeCombo(hDlg, p, pBlock, IDC_PS_BUFAF);
    ZVMakeErrorCodeList(hDlg, p, pBlock);
    static const int aTypes[] = {IDC_PS_MPTYPE, IDC_PS_T1TYPE, IDC_PS_T2TYPE, IDC_PS_T3TYPE};
    // Without this capability all four paper type lists go, along with their labels, whose ids are
    // one lower.
    if ((MIWord(p->pModelInfo, MI_CAPS84) & MI84_PANELTYPES) == 0) {
        for (int id : aTypes) {
            DestroyItem(hDlg, id);
            DestroyItem(hDlg, id - 1);
        }
    } else {
        // Trays 2 and 3 exist with one and two installed paper source units.
        WORD cUnits = p->pDevProp->wOptCount;
        // With no unit both tray 2 and tray 3 are removed, with one unit only tray 3, and with two
        // none.
        if (cUnits < 1) {
            DestroyItem(hDlg, IDC_PS_T2TYPE);
            DestroyItem(hDlg, IDC_PS_T2TYPE - 1);
        }
        if (cUnits < 2) {
            DestroyItem(hDlg, IDC_PS_T3TYPE);
            DestroyItem(hDlg, IDC_PS_T3TYPE - 1);
        }
        for (int id : aTypes)
            ZVMakePaperTypeCombo(hDlg, p, pBlock, id);
    }
    // The list must be filled before ShowSwitches runs, because filling resets its selection to
    // entry 0.
    AddStringItems(hDlg, p, IDC_PS_SGLIST, STR_SG_FIRST, STR_SG_FIRST + 1, 0);
    ShowSwitches(hDlg, pBlock);
}

// ---- The panel job ----------------------------------------------------------

namespace {

// Adds text at the running length and keeps the buffer terminated, which needs a count below
// ZJL_PANEL_CBMAX on entry. Text that does not fit is cut: with the count three short of the size,
// two characters and the zero go in.
void Append(LPSTR pszBuf, DWORD *pcb, const char *psz)
{
    size_t n = strlen(psz);
    if (*pcb + n >= ZJL_PANEL_CBMAX)
        n = ZJL_PANEL_CBMAX - 1 - *pcb;
    memcpy(pszBuf + *pcb, psz, n);
    *pcb += (DWORD)n;
    pszBuf[*pcb] = 0;
}

// The result lies in a static buffer that the next call overwrites, so it must be appended before
// another is built.
const char *BufferText(const char *pszKey, WORD w)
{
    static char sz[16];
    snprintf(sz, sizeof sz, " %s=%s", pszKey, w == 1 ? "MAX" : w == 2 ? "MIN" : "SD");
    return sz;
}

const char *TrayTypeText(const char *pszKey, WORD w, BOOL bMultiPurpose)
{
    // The default covers each code without a case of its own, so an unknown type is sent as PL.
    const char *pszType = "PL";
    switch (w) {
    case 2: pszType = "LH"; break;
    case 4: pszType = "RC"; break;
    case 5: pszType = "CO"; break;
    // Types 6 and 7 apply to the multi-purpose tray only. For other trays they fall back to PL,
    // even if the block holds them.
    case 6: pszType = bMultiPurpose ? "TR" : "PL"; break;
    case 7: pszType = bMultiPurpose ? "LA" : "PL"; break;
    case 8: pszType = "PP"; break;
    default: break;
    }
    static char sz[16];
    snprintf(sz, sizeof sz, " %s=%s", pszKey, pszType);
    return sz;
}

// One raw document "ZORVA Panel" with the given pieces, no page. FALSE when
// the printer cannot be opened, the document started, or a piece written
// whole; a failed piece stops the job so that no later piece follows it.
BOOL PrintRaw(LPCWSTR pszPrinter, const char *const *apPieces, const DWORD *acb, int cPieces)
{
    // The name is copied because OpenPrinterW takes a pointer to writable text; a longer name is
    // cut at MAX_PATH - 1 characters.
    WCHAR szName[MAX_PATH];
    size_t n = 0;
    for (; pszPrinter[n] != 0 && n + 1 < MAX_PATH; n++)
        szName[n] = pszPrinter[n];
    szName[n] = 0;
    HANDLE hPrinter = NULL;
    if (!OpenPrinterW(szName, &hPrinter, NULL))
        return FALSE;
    DOC_INFO_1W di = {(LPWSTR)gszDocName, NULL, NULL};
    if (StartDocPrinterW(hPrinter, 1, (LPBYTE)&di) == 0) {
        ClosePrinter(hPrinter);
        return FALSE;
    }
    BOOL bOk = TRUE;
    for (int i = 0; i < cPieces && bOk; i++) {
        DWORD cbWritten = 0;
        // The call can succeed with fewer bytes written, so the count is compared as well. The
        // loop condition then ends the job at the first failure.
        bOk =
            WritePrinter(hPrinter, (LPVOID)apPieces[i], acb[i], &cbWritten) && cbWritten == acb[i];
    }
    // Reached after a failed piece too, so the document and the printer handle are closed on both
    // paths.
    EndDocPrinter(hPrinter);
    ClosePrinter(hPrinter);
    return bOk;
}

// The record's printer name from the spooler, in a buffer of MAX_PATH.
BOOL PrinterName(PUIDATA p, WCHAR *pszName)
{
    DWORD cb = 0;
    // The first call asks only for the size in bytes. The second runs when that size is not zero
    // and fits the caller's MAX_PATH characters.
    if (!ZVGetSplData(p->hPrinter, NULL, SPL_PRINTERNAME, &cb) || cb == 0 ||
        cb > MAX_PATH * sizeof(WCHAR) || !ZVGetSplData(p->hPrinter, pszName, SPL_PRINTERNAME, &cb))
        return FALSE;
    // Guarantees a terminator even when the spooler's data fills the buffer to the end.
    pszName[MAX_PATH - 1] = 0;
    return TRUE;
}

// Sends two or three pieces: the opening, the language line if bVoltra asks for it, and the
// command. The command must come last and be zero-terminated, as its length is measured here.
BOOL ClearCounter(LPCWSTR pszPrinter, BOOL bVoltra, const char *pszCommand)
{
    if (pszPrinter == NULL)
        return FALSE;
    const char *apPieces[3];
    DWORD acb[3];
    int c = 0;
    apPieces[c] = ZJL_Term;
    acb[c++] = sizeof ZJL_Term - 1;
    if (bVoltra) {
        apPieces[c] = ZJL_VOLTRA;
        acb[c++] = sizeof ZJL_VOLTRA - 1;
    }
    apPieces[c] = pszCommand;
    acb[c++] = (DWORD)strlen(pszCommand);
    return PrintRaw(pszPrinter, apPieces, acb, c);
}

} // namespace

// Builds the settings as one command line and returns its length without the closing zero, or 0
// when a pointer is missing. The buffer must hold ZJL_PANEL_CBMAX bytes. Standby 1, paper A4 and
// timeout 60 begin the text with "@ZJL DE ST=300 MS=A4 CM=60".
DWORD ZVMakePanelCommand(const PAPERTABLE *pTable, const BYTE *pBlock, LPSTR pszBuf)
{
    if (pTable == NULL || pBlock == NULL || pszBuf == NULL)
        return 0;
    DWORD cb = 0;
    pszBuf[0] = 0;
    Append(pszBuf, &cb, ZJL_Head);
    switch (Get(pBlock, PB_STANDBY)) {
    case 2: Append(pszBuf, &cb, " ST=900"); break;
    case 3: Append(pszBuf, &cb, " ST=1800"); break;
    case 4: Append(pszBuf, &cb, " ST=3600"); break;
    default: Append(pszBuf, &cb, " ST=300"); break;
    }
    Append(pszBuf, &cb, ZJL_SET_MS);
    // The paper's name in the job language is its size code in letters
    // ("A4", "LT"), the paper table's second code text; the first holds the
    // printer's numeric paper code.
    CHAR szCode[8] = {0};
    DWORD cch = 0;
    // Without a usable code the text "e" goes in, so that the MS setting is never left without a
    // value.
    if (!ZVGetPaperSelectCommand((SHORT)Get(pBlock, PB_PAPER), pTable, szCode, &cch, FALSE) ||
        cch == 0)
        strcpy(szCode, "e");
    Append(pszBuf, &cb, szCode);
    Append(pszBuf, &cb, ZJL_SET_CM);
    // The field is 16 bits wide, so at most five digits and the zero are needed.
    char szNum[8];
    snprintf(szNum, sizeof szNum, "%u", (unsigned)Get(pBlock, PB_TIMEOUT));
    Append(pszBuf, &cb, szNum);
    // Only the value 1 gives NM; any other is sent as SH.
    Append(pszBuf, &cb, Get(pBlock, PB_ACKWIDTH) == 1 ? " AK=NM" : " AK=SH");
    WORD wTwoWay = Get(pBlock, PB_TWOWAY);
    Append(pszBuf, &cb, wTwoWay == 0 ? " BI=OFF" : wTwoWay == 1 ? " BI=NI" : " BI=ECP");
    Append(pszBuf, &cb, BufferText("PF", Get(pBlock, PB_BUFPF)));
    Append(pszBuf, &cb, BufferText("UB", Get(pBlock, PB_BUFUB)));
    Append(pszBuf, &cb, BufferText("AF", Get(pBlock, PB_BUFAF)));
    // All four tray types are sent, including those of trays whose lists the dialog removed. Their
    // values then come unchanged from the block.
    Append(pszBuf, &cb, TrayTypeText("MT", Get(pBlock, PB_MPTYPE), TRUE));
    Append(pszBuf, &cb, TrayTypeText("1T", Get(pBlock, PB_T1TYPE), FALSE));
    Append(pszBuf, &cb, TrayTypeText("2T", Get(pBlock, PB_T2TYPE), FALSE));
    Append(pszBuf, &cb, TrayTypeText("3T", Get(pBlock, PB_T3TYPE), FALSE));
    // Only three switches have a place in the command. Bits 0x08 and 0x10, like the error code
    // field, are kept in the block but not sent.
    WORD wSwitches = Get(pBlock, PB_SWITCHES);
    Append(pszBuf, &cb, (wSwitches & SW_TE) ? " TE=ON" : " TE=OFF");
    Append(pszBuf, &cb, (wSwitches & SW_AC) ? " AC=ON" : " AC=OFF");
    Append(pszBuf, &cb, (wSwitches & SW_SG) ? " SG=ON" : " SG=AUTO");
    Append(pszBuf, &cb, ZJL_Tail);
    return cb;
}

// Sends the block it is given, so the dialog can send edits that OK has not stored yet. FALSE
// means that the text, the printer name or the print job failed.
BOOL ZVWriteCmdPrintSet(PCMODELINFO /*pmi*/, PUIDATA p, const BYTE *pBlock)
{
    if (p == NULL)
        return FALSE;
    CHAR szBuf[ZJL_PANEL_CBMAX];
    DWORD cb = ZVMakePanelCommand(p->pPaperTable, pBlock, szBuf);
    if (cb == 0)
        return FALSE;
    WCHAR szPrinter[MAX_PATH];
    if (!PrinterName(p, szPrinter))
        return FALSE;
    // The language line is always sent here, whereas the counter resets send it only for models
    // with MI80_PANEL. The dialog that calls this opens only on such models.
    const char *apPieces[] = {ZJL_Term, ZJL_VOLTRA, szBuf};
    const DWORD acb[] = {sizeof ZJL_Term - 1, sizeof ZJL_VOLTRA - 1, cb};
    return PrintRaw(szPrinter, apPieces, acb, 3);
}

BOOL ZVWriteCmdTonerLevelClear(LPCWSTR pszPrinter, BOOL bVoltra)
{
    return ClearCounter(pszPrinter, bVoltra, ZJL_SET_TLC);
}

BOOL ZVWriteCmdOPCLevelClear(LPCWSTR pszPrinter, BOOL bVoltra)
{
    return ClearCounter(pszPrinter, bVoltra, ZJL_SET_OLC);
}

// ---- The confirmation dialogs and the counter resets ------------------------

INT_PTR fnClearTonerDialog(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM /*lParam*/)
{
    return ZVNoteDlgProc(hDlg, uMsg, wParam);
}

// Asks first and sends the reset only after IDOK. The result is the button that ended the dialog;
// it does not tell whether the job was printed.
static INT_PTR ClearWithConfirmation(HWND hwndOwner, PUIDATA p, WORD wTemplate,
                                     BOOL (*pfnClear)(LPCWSTR, BOOL))
{
    if (p == NULL)
        return IDCANCEL;
    INT_PTR r = DialogBoxParamW(p->hUIResource, MAKEINTRESOURCEW(ZVDialogId(p, wTemplate)),
                                hwndOwner, fnClearTonerDialog, (LPARAM)p);
    // This also catches the -1 of a dialog that could not be created, so a failure never resets a
    // counter.
    if (r != IDOK)
        return r;
    WCHAR szPrinter[MAX_PATH];
    if (PrinterName(p, szPrinter))
        pfnClear(szPrinter, (MIByte(p->pModelInfo, MI_CAPS80) & MI80_PANEL) != 0);
    return r;
}

INT_PTR ZVOutputTonerClear(HWND hwndOwner, PUIDATA p)
{
    return ClearWithConfirmation(hwndOwner, p, IDD_CLEARTONER, ZVWriteCmdTonerLevelClear);
}

INT_PTR ZVOutputOPCLifeClear(HWND hwndOwner, PUIDATA p)
{
    return ClearWithConfirmation(hwndOwner, p, IDD_CLEAROPC, ZVWriteCmdOPCLevelClear);
}

// ---- The dialog -------------------------------------------------------------

static BOOL OnPushPrinterSetDefBtn(HWND hDlg, PUIDATA p, BYTE *pBlock)
{
    DEVICEPROPERTY dp;
    // The defaults go to a local record first, so a failed lookup leaves both blocks as they were.
    if (!ZVGetDefProperty(p->hResource, &dp, MIWord(p->pModelInfo, MI_MODELID)))
        return FALSE;
    memcpy(pBlock + PB_DEFAULTS, dp.abPanel + PB_DEFAULTS, PANEL_BLOCK_CB - PB_DEFAULTS);
    // The record changes at once here, before OK. ZVPrinterSettingDialog holds the earlier block
    // and puts it back if the dialog ends any other way.
    memcpy(p->pDevProp->abPanel + PB_DEFAULTS, dp.abPanel + PB_DEFAULTS,
           PANEL_BLOCK_CB - PB_DEFAULTS);
    ZVInitPrtSetDLG(hDlg, p, pBlock);
    return TRUE;
}

// Both ways out pass through here, so that vHelpDone matches the vHelpInit made at the start.
static void EndPanelDialog(HWND hDlg, PUIDATA p, INT_PTR r)
{
    vHelpDone(hDlg, p);
    EndDialog(hDlg, r);
}

static void OnListChange(HWND hDlg, int id)
{
    LRESULT i = SendDlgItemMessageW(hDlg, id, CB_GETCURSEL, 0, 0);
    // No entry is selected, so there is no value to store.
    if (i < 0)
        return;
    WORD wData = (WORD)SendDlgItemMessageW(hDlg, id, CB_GETITEMDATA, (WPARAM)i, 0);
    switch (id) {
    case IDC_PS_STANDBY: Put(s_abWork, PB_STANDBY, wData); break;
    case IDC_PS_PAPER: Put(s_abWork, PB_PAPER, wData); break;
    case IDC_PS_TIMEOUT: Put(s_abWork, PB_TIMEOUT, wData); break;
    // Lists filled by AddStringItems store the position itself. Those above and the paper types
    // store the item data, because their values are not simple positions.
    case IDC_PS_ACKWIDTH: Put(s_abWork, PB_ACKWIDTH, (WORD)i); break;
    case IDC_PS_TWOWAY: Put(s_abWork, PB_TWOWAY, (WORD)i); break;
    case IDC_PS_BUFPF: Put(s_abWork, PB_BUFPF, (WORD)i); break;
    case IDC_PS_BUFUB: Put(s_abWork, PB_BUFUB, (WORD)i); break;
    case IDC_PS_BUFAF: Put(s_abWork, PB_BUFAF, (WORD)i); break;
    case IDC_PS_ERRCODE: Put(s_abWork, PB_ERRCODE, (WORD)i); break;
    case IDC_PS_MPTYPE:
    case IDC_PS_T1TYPE:
    case IDC_PS_T2TYPE:
    case IDC_PS_T3TYPE: Put(s_abWork, TypeOffset(id), wData); break;
    case IDC_PS_SGLIST: {
        WORD w = Get(s_abWork, PB_SWITCHES);
        // Entry 0 clears the bit and entry 1 sets it, leaving the other switches alone: 0x03
        // becomes 0x07 with entry 1. The redraw then brings the SG check box into line.
        Put(s_abWork, PB_SWITCHES, (WORD)(i != 0 ? (w | SW_SG) : (w & ~SW_SG)));
        ShowSwitches(hDlg, s_abWork);
        break;
    }
    default: break;
    }
}

static void OnSwitchClick(HWND hDlg, int id, WORD wBit)
{
    WORD w = Get(s_abWork, PB_SWITCHES);
    // Reads the state the box already shows, so the boxes have to toggle themselves before the
    // click is reported.
    if (IsDlgButtonChecked(hDlg, id) == BST_CHECKED)
        w |= wBit;
    else
        w &= (WORD)~wBit;
    Put(s_abWork, PB_SWITCHES, w);
    ShowSwitches(hDlg, s_abWork);
}

static void OnCommand(HWND hDlg, PUIDATA p, int id, int code)
{
    switch (id) {
    case IDC_PS_TE:
    case IDC_PS_AC:
    case IDC_PS_SG:
    case IDC_PS_SW08:
    case IDC_PS_SW10:
        if (code == BN_CLICKED) {
            static const WORD awBits[] = {SW_TE, SW_AC, SW_SG};
            // The first three bits are found by distance from IDC_PS_TE: SG is 16014 - 16012 = 2,
            // which is SW_SG. The other two ids lie outside that run and are tested by name.
            WORD wBit = id == IDC_PS_SW08   ? 0x08
                        : id == IDC_PS_SW10 ? 0x10
                                            : awBits[id - IDC_PS_TE];
            OnSwitchClick(hDlg, id, wBit);
        }
        break;
    case IDC_PS_TONERCLEAR: ZVOutputTonerClear(hDlg, p); break;
    case IDC_PS_OPCCLEAR: ZVOutputOPCLifeClear(hDlg, p); break;
    case IDC_PS_SEND: ZVWriteCmdPrintSet(p->pModelInfo, p, s_abWork); break;
    case IDC_PS_DEFAULT: OnPushPrinterSetDefBtn(hDlg, p, s_abWork); break;
    case IDC_PS_HELP: vShowHelp(hDlg, p, HELP_CONTEXT, HELP_PRTSETTING); break;
    case IDOK:
        // The whole working block replaces the record's. Until here the list and switch changes
        // existed only in s_abWork.
        memcpy(p->pDevProp->abPanel, s_abWork, PANEL_BLOCK_CB);
        EndPanelDialog(hDlg, p, 1);
        break;
    case IDCANCEL: EndPanelDialog(hDlg, p, 2); break;
    // The lists are handled together; OnListChange sorts them out by id and ignores ids it does
    // not know.
    default:
        if (code == CBN_SELCHANGE)
            OnListChange(hDlg, id);
        break;
    }
}

INT_PTR fnPrtSetting2Dialog(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG) {
        PUIDATA p = ZVDlgStartRecord(hDlg, lParam, DLGREC_DEVPROP | DLGREC_MODEL, 2);
        if (p == NULL)
            return TRUE;
        SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)p);
        // The working block must be loaded before the controls are filled, since they are set from
        // it and not from the record.
        memcpy(s_abWork, p->pDevProp->abPanel, PANEL_BLOCK_CB);
        SetWindowLongPtrW(hDlg, GWL_EXSTYLE,
                          GetWindowLongPtrW(hDlg, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
        ZVInitPrtSetDLG(hDlg, p, s_abWork);
        ZVDlgSetCenter(hDlg);
        vHelpInit();
        DoCreateDialogTooltip(hDlg, TTKIND_PRTSET);
        return TRUE;
    }
    PUIDATA p = ZVDlgRecord(hDlg);
    if (p == NULL)
        return FALSE;
    if (ZVDlgHelpRequest(uMsg, wParam, lParam, p, HELPTBL_PRTSET))
        return TRUE;
    switch (uMsg) {
    case WM_COMMAND: OnCommand(hDlg, p, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_DESTROY:
        SetTTInstanceIndex(TTKIND_PRTSET); // the tool tips' hook goes with the dialog
        // FALSE lets the default handling of WM_DESTROY go on.
        return FALSE;
    default: break;
    }
    return FALSE;
}

// Runs the dialog for models with a printer panel. Without the records or the capability it
// returns 2, the same result as Cancel, so callers need no extra case.
INT_PTR ZVPrinterSettingDialog(HWND hwndOwner, PUIDATA p)
{
    if (p == NULL || p->pModelInfo == NULL || p->pDevProp == NULL ||
        (MIByte(p->pModelInfo, MI_CAPS80) & MI80_PANEL) == 0)
        return 2;
    // Needed because the Default button writes to the record directly; the working block alone
    // would not undo that.
    BYTE abSaved[PANEL_BLOCK_CB];
    memcpy(abSaved, p->pDevProp->abPanel, PANEL_BLOCK_CB);
    INT_PTR r = DialogBoxParamW(p->hUIResource, MAKEINTRESOURCEW(ZVDialogId(p, IDD_PRTSETTING)),
                                hwndOwner, fnPrtSetting2Dialog, (LPARAM)p);
    // Any result but 1 restores the old block, including the -1 of a dialog that failed to open.
    if (r != 1)
        memcpy(p->pDevProp->abPanel, abSaved, PANEL_BLOCK_CB);
    return r;
}
