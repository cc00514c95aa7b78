// The overlay form dialog: the form printed with every page, chosen from the
// overlay form module's list, its mode, and the module's own details,
// creation and edit dialogs. It edits the record's device mode in place.
#include <cstring>
#include <initializer_list>

#include "docdlg_frame.h"
#include "docpages.h"
#include "frame.h"
#include "uires.h"
#include "settings_dialogs.h"
#include "userif.h"
#include "win/spooler.h"
#include "win/strings.h"

namespace {

enum
{
    IDC_LABEL = 17300,
    IDC_LIST = 17301,
    IDC_MODE1 = 17302,
    IDC_DETAILS = 17303,
    IDC_MODE2 = 17304,
    IDC_CREATE = 17305,
    IDC_EDIT = 17306,
};

#define MSG_CAPTION2   9500
#define MSG_NOMODE2    9514
#define FORM_LIST_MAX  1000 // forms listed at most
#define FORM_NAME_SIZE 25

const DOCDLGKIND s_Kind = {TTKIND_DPSOVERLAY, HELPIDS_FORMDLG, IDD_FORM};

// A form module without this entry point counts as service 0, which hides the mode, create and
// edit controls.
LONG Service(PUIDATA p)
{
    return p->pfnDriverFormService ? p->pfnDriverFormService() : 0;
}

// Sets the controls from the service and the overlay mode, and may change the mode itself, so it
// has to run before anything that shows the mode.
void InitializeFormCheck(HWND hDlg, PUIDATA p)
{
    DRIVEREXTRA &x = p->pDevmode->ex;
    LONG lService = Service(p);
    // Without the service the mode buttons are hidden, so an active overlay is brought to
    // OVERLAY_MODE1, the mode that leaves the list and the details button usable.
    if (lService == 0 && x.sOverlayMode != OVERLAY_OFF)
        x.sOverlayMode = OVERLAY_MODE1;
    BOOL bForms = MIWord(p->pModelInfo, MI_OVERLAYFORMS) != 0 && x.sOverlayMode != OVERLAY_OFF;
    DocEnable(hDlg, IDC_LABEL, bForms);
    DocEnable(hDlg, IDC_LIST, bForms);
    DocEnable(hDlg, IDC_MODE2, bForms);
    DocEnable(hDlg, IDC_EDIT, bForms);
    // Details and create are opposites: OVERLAY_MODE2 switches details off and OVERLAY_MODE1
    // switches create off.
    DocEnable(hDlg, IDC_DETAILS, bForms && x.sOverlayMode != OVERLAY_MODE2);
    DocEnable(hDlg, IDC_CREATE, bForms && x.sOverlayMode != OVERLAY_MODE1);
    DocEnable(hDlg, IDC_MODE1, bForms && lService != 0);
    for (int id : {IDC_MODE1, IDC_MODE2, IDC_CREATE, IDC_EDIT})
        DocShow(hDlg, id, lService != 0);
}

// Refills the list from the form module and selects the row whose number is in the device mode. If
// no row matches, nothing is selected and the stored number stays as it was.
void MakeFormCombo(HWND hDlg, PUIDATA p)
{
    HWND hList = GetDlgItem(hDlg, IDC_LIST);
    SendMessageW(hList, CB_RESETCONTENT, 0, 0);
    if (p->pfnGetFormListNum == NULL || p->pfnGetFormList == NULL)
        return;
    LONG cForms = p->pfnGetFormListNum();
    // A count outside 1 to FORM_LIST_MAX leaves the list empty; the bound also keeps the name
    // array to at most 1000 * 25 = 25000 bytes.
    if (cForms <= 0 || cForms > FORM_LIST_MAX)
        return;
    DWORD *pdwNumbers = (DWORD *)ZVMemAlloc((size_t)cForms * sizeof(DWORD));
    CHAR(*pszNames)
    [FORM_NAME_SIZE] = (CHAR(*)[FORM_NAME_SIZE])ZVMemAlloc((size_t)cForms * FORM_NAME_SIZE);
    // Goes in as the room in the arrays and comes back as the number of forms filled in.
    LONG cGot = cForms;
    const DRIVEREXTRA &x = p->pDevmode->ex;
    if (pdwNumbers != NULL && pszNames != NULL &&
        p->pfnGetFormList(hDlg, 0, cForms - 1, x.lOverlayNumber, &cGot, pdwNumbers, pszNames) !=
            0) {
        // The module says how many it filled; never more than the arrays hold.
        for (LONG i = 0; i < cGot && i < cForms; i++) {
            // The conversion below reads up to a null, so one is forced into the last byte in case
            // the module filled all 25.
            pszNames[i][FORM_NAME_SIZE - 1] = 0;
            WCHAR sz[FORM_NAME_SIZE] = {0};
            MultiByteToWideChar(CP_ACP, 0, pszNames[i], -1, sz, FORM_NAME_SIZE);
            // A sorted combo box may insert the text anywhere, so the returned index, not the loop
            // counter, is used to attach the number.
            LRESULT iItem = SendMessageW(hList, CB_ADDSTRING, 0, (LPARAM)sz);
            SendMessageW(hList, CB_SETITEMDATA, (WPARAM)iItem, (LPARAM)pdwNumbers[i]);
            if (pdwNumbers[i] == (DWORD)x.lOverlayNumber)
                SendMessageW(hList, CB_SETCURSEL, (WPARAM)iItem, 0);
        }
    }
    ZVMemFree(pdwNumbers);
    ZVMemFree(pszNames);
}

void InitializeActionRadio(HWND hDlg, PUIDATA p)
{
    SHORT sMode = p->pDevmode->ex.sOverlayMode;
    DocCheck(hDlg, IDC_MODE1, sMode == OVERLAY_MODE1);
    DocCheck(hDlg, IDC_MODE2, sMode == OVERLAY_MODE2);
}

void InitAll(HWND hDlg, PUIDATA p)
{
    // This comes first because it can reset the mode that InitializeActionRadio reads.
    InitializeFormCheck(hDlg, p);
    MakeFormCombo(hDlg, p);
    InitializeActionRadio(hDlg, p);
}

void OnFormSelect(HWND hDlg, PUIDATA p)
{
    HWND hList = GetDlgItem(hDlg, IDC_LIST);
    LRESULT iSel = SendMessageW(hList, CB_GETCURSEL, 0, 0);
    if (iSel >= 0)
        p->pDevmode->ex.lOverlayNumber = (LONG)SendMessageW(hList, CB_GETITEMDATA, (WPARAM)iSel, 0);
}

// Refuses OVERLAY_MODE2 while HEADER_ON is set. Both refreshes run in either case, so after a
// refusal the buttons show the mode still in the device mode.
void OnMode(HWND hDlg, PUIDATA p, SHORT sMode)
{
    DRIVEREXTRA &x = p->pDevmode->ex;
    if (sMode == OVERLAY_MODE2 && (x.dwHeaderFlags & HEADER_ON))
        ZVDlgMessage(hDlg, p, MSG_CAPTION2, MSG_NOMODE2, MB_OK | MB_ICONWARNING);
    else
        x.sOverlayMode = sMode;
    InitializeFormCheck(hDlg, p);
    InitializeActionRadio(hDlg, p);
}

// The printer's port name in ANSI (ZVMemFree); NULL on failure.
LPSTR PortName(HANDLE hPrinter)
{
    DWORD cb = 0;
    // This call has no buffer and is expected to fail; it only reports the needed size in cb.
    GetPrinterA(hPrinter, 2, NULL, 0, &cb);
    if (cb == 0)
        return NULL;
    PRINTER_INFO_2A *pInfo = (PRINTER_INFO_2A *)ZVMemAlloc(cb);
    LPSTR pszPort = NULL;
    if (pInfo != NULL && GetPrinterA(hPrinter, 2, (LPBYTE)pInfo, cb, &cb) &&
        pInfo->pPortName != NULL) {
        // The port name lies inside the pInfo buffer, so it is copied out before that buffer is
        // freed.
        size_t n = strlen(pInfo->pPortName) + 1;
        pszPort = (LPSTR)ZVMemAlloc(n);
        if (pszPort != NULL)
            memcpy(pszPort, pInfo->pPortName, n);
    }
    ZVMemFree(pInfo);
    return pszPort;
}

// What every call of the form module is given: the FRM record, the
// printer's friendly name and the driver folder. FALSE (all freed) when any
// of them cannot be had.
struct FORMCALLARGS
{
    FRMINFO frm;
    LPSTR pszFriendly;
    LPSTR pszDriver;
};

// Tries all three items even if one fails and leaves whatever it obtained in the structure.
// Callers therefore run FreeCallArgs after FALSE as well as after TRUE.
BOOL GetCallArgs(PUIDATA p, FORMCALLARGS *pa)
{
    // Clearing first lets FreeCallArgs see nulls, not stack contents, for items that were not
    // obtained.
    memset(pa, 0, sizeof *pa);
    BOOL bFrm = GetFRMInfo(p, &pa->frm);
    pa->pszDriver = (LPSTR)ZVGetDriverDirectory(p->hPrinter, FALSE);
    GetUserFriendlyName(p->hPrinter, &pa->pszFriendly);
    return bFrm && pa->pszDriver != NULL && pa->pszFriendly != NULL;
}

void FreeCallArgs(FORMCALLARGS *pa)
{
    DeleteFRMInfo(&pa->frm);
    ZVMemFree(pa->pszFriendly);
    ZVMemFree(pa->pszDriver);
    memset(pa, 0, sizeof *pa);
}

void OnPushDetailButton(HWND hDlg, PUIDATA p)
{
    FORMCALLARGS a;
    LPSTR pszPort = PortName(p->hPrinter);
    // GetCallArgs stands first so that the structure is filled even when a later condition fails,
    // since FreeCallArgs runs in every case.
    if (GetCallArgs(p, &a) && pszPort != NULL && p->pfnFormDetailsDlg != NULL) {
        // Clears bits 11 and 12 of the slot word and keeps the others: 0x1C01 becomes 0x0401.
        WORD wCaps = MIWord(p->pModelInfo, MI_OPTSLOTS) & ~(WORD)0x1800;
        p->pfnFormDetailsDlg(hDlg, &a.frm, wCaps, a.pszFriendly, a.pszDriver, pszPort,
                             &p->pDevmode->ex.lOverlayNumber);
    }
    FreeCallArgs(&a);
    ZVMemFree(pszPort);
    // The module was given the address of the overlay number and may have changed it, so the list
    // and its selection are built again.
    MakeFormCombo(hDlg, p);
}

void OnPushSetButton(HWND hDlg, PUIDATA p)
{
    FORMCALLARGS a;
    if (GetCallArgs(p, &a) && p->pfnCreateFormDlg != NULL) {
        DRIVEREXTRA &x = p->pDevmode->ex;
        p->pfnCreateFormDlg(hDlg, &a.frm, a.pszFriendly, a.pszDriver, &x.lOverlayNumber,
                            &x.sOverlaySub, &x.sOverlayMemory);
    }
    FreeCallArgs(&a);
    MakeFormCombo(hDlg, p);
}

void OnEditButton(HWND hDlg, PUIDATA p)
{
    FORMCALLARGS a;
    // Stays 0 when the edit dialog could not be called, and the list is then left alone.
    LONG lChanged = 0;
    if (GetCallArgs(p, &a) && p->pfnEntryFormEditDlg != NULL)
        lChanged = p->pfnEntryFormEditDlg(hDlg, &a.frm, a.pszFriendly, a.pszDriver,
                                          &p->pDevmode->ex.lOverlayNumber);
    FreeCallArgs(&a);
    if (lChanged != 0)
        MakeFormCombo(hDlg, p);
}

BOOL OnCommand(HWND hDlg, PUIDATA p, int id, int code)
{
    // The list is handled before the BN_CLICKED test, because its notifications carry other codes
    // and would be turned away there. Those other than CBN_SELCHANGE are taken without action.
    if (id == IDC_LIST) {
        if (code == CBN_SELCHANGE)
            OnFormSelect(hDlg, p);
        return TRUE;
    }
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDC_MODE1: OnMode(hDlg, p, OVERLAY_MODE1); break;
    case IDC_MODE2: OnMode(hDlg, p, OVERLAY_MODE2); break;
    case IDC_DETAILS: OnPushDetailButton(hDlg, p); break;
    case IDC_CREATE: OnPushSetButton(hDlg, p); break;
    case IDC_EDIT: OnEditButton(hDlg, p); break;
    // There is nothing left to store on OK, as each handler has already written its change to the
    // device mode.
    case IDOK: EndDialog(hDlg, 1); break;
    case IDCANCEL: EndDialog(hDlg, 2); break;
    default: return FALSE;
    }
    return TRUE;
}

} // namespace

INT_PTR fnFormDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return DocDlgCommandProc(hDlg, uMsg, wParam, lParam, s_Kind, DLGREC_DEVMODE, FALSE, InitAll,
                             OnCommand);
}
