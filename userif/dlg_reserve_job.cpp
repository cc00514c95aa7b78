// The reserve-job dialog: the reserve-job switch, the job mode, and the
// password, user name and job name a reserved job carries. It edits the
// record's device mode in place; the caller restores the reserve-job fields
// unless the dialog ends with IDOK.
#include <cstring>

#include "frame.h"
#include "uires.h"
#include "settings_dialogs.h"
#include "userif.h"

namespace {

// Lets the user edit a reserved job's settings, writing each change to the device mode as it is
// made, so there is no separate collecting step at OK. OnInit stores the record and fills the
// controls, and OnCommand then routes each notification to a handler. Setting an edit's text
// raises EN_CHANGE again, so the change handlers re-enter themselves and must settle on the second
// pass. OnOk checks the password before it lets the dialog close.
enum
{
    IDC_RJ_SWITCH = 17400,
    IDC_RJ_MODE0 = 17402,
    IDC_RJ_MODE3 = 17405,
    IDC_RJ_PWLABEL = 17406,
    IDC_RJ_PASSWORD = 17407,
    IDC_RJ_PWNOTE = 17408,
    IDC_RJ_USER = 17410,
    IDC_RJ_JOB = 17412,
    IDC_RJ_ABOUT = 10004,
    IDC_RJ_HELP = 10005,
};

#define PASSWORD_CCH 4  // digits of a password
#define NAME_CCH_MAX 14 // characters of a user or job name
#define NAME_CARET   15

// Shows an ANSI field in an edit.
void ShowText(HWND hDlg, int id, LPCSTR psz)
{
    // Holds 31 characters and the terminator; longer text is cut. The BYTE cast below keeps
    // characters from 0x80 up from being sign-extended.
    WCHAR sz[32];
    size_t n = strnlen(psz, 31);
    for (size_t i = 0; i < n; i++)
        sz[i] = (WCHAR)(BYTE)psz[i];
    sz[n] = 0;
    SetDlgItemTextW(hDlg, id, sz);
}

// Equal start and end place the caret without selecting anything. A position past the text lands
// at its end, so NAME_CARET works for a name of any accepted length.
void SetCaret(HWND hDlg, int id, int iPos)
{
    SendDlgItemMessageW(hDlg, id, EM_SETSEL, (WPARAM)iPos, (LPARAM)iPos);
}

// Keeps the characters that pass; TRUE when one was removed. The kept text
// is at most cchMax characters (the caller has checked the length).
BOOL Clean(LPCWSTR pszIn, CHAR *pszOut, size_t cchMax, BOOL (*pfnKeep)(WCHAR))
{
    // The output needs room for cchMax + 1 characters. With PasswordDigit, "12a9" gives "12" and
    // returns TRUE.
    size_t n = 0;
    BOOL bRemoved = FALSE;
    for (; *pszIn != 0; pszIn++) {
        if (pfnKeep(*pszIn) && n < cchMax)
            pszOut[n++] = (CHAR)*pszIn;
        else
            bRemoved = TRUE;
    }
    pszOut[n] = 0;
    return bRemoved;
}

// Digits 0 and 9 are refused, so typing "1290" leaves "12".
BOOL PasswordDigit(WCHAR c)
{
    return c >= u'1' && c <= u'8';
}

BOOL NameCharacter(WCHAR c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

size_t WideLength(LPCWSTR psz)
{
    size_t n = 0;
    while (psz[n] != 0)
        n++;
    return n;
}

// Enables the controls for the switch and the mode, and checks the mode.
void ShowState(HWND hDlg, PUIDATA p)
{
    const DRIVEREXTRA &x = p->pDevmode->ex;
    BOOL bOn = (x.dwJobFlags & JOB_RESERVE) != 0;
    // A stored mode above 3 is shown as mode 0, but the record keeps its value until a mode button
    // is clicked.
    DWORD dwMode = x.dwReserveMode <= 3 ? x.dwReserveMode : 0;
    CheckDlgButton(hDlg, IDC_RJ_SWITCH, bOn ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(hDlg, IDC_RJ_MODE0, IDC_RJ_MODE3, IDC_RJ_MODE0 + (int)dwMode);
    for (int id = IDC_RJ_MODE0; id <= IDC_RJ_MODE3; id++)
        EnableWindow(GetDlgItem(hDlg, id), bOn);
    EnableWindow(GetDlgItem(hDlg, IDC_RJ_USER), bOn);
    EnableWindow(GetDlgItem(hDlg, IDC_RJ_JOB), bOn);
    // The password controls need both the switch and mode 3; the mode stays checked while the
    // switch is off.
    BOOL bPassword = bOn && dwMode == 3;
    static const int aPasswordIds[] = {IDC_RJ_PWLABEL, IDC_RJ_PASSWORD, IDC_RJ_PWNOTE};
    for (int id : aPasswordIds)
        EnableWindow(GetDlgItem(hDlg, id), bPassword);
}

void OnInit(HWND hDlg, PUIDATA p)
{
    // Must come before any text is shown: until the record is set, ZVCommandDlgProc ignores
    // commands, and the change notifications would be lost.
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)p);
    SendDlgItemMessageW(hDlg, IDC_RJ_PASSWORD, EM_SETPASSWORDCHAR, (WPARAM)u'*', 0);
    ShowState(hDlg, p);
    const DRIVEREXTRA &x = p->pDevmode->ex;
    // Copies first: showing a text runs the edit's change handler, which
    // stores what it shows.
    CHAR szUser[sizeof x.szReserveUser + 1] = {0}, szJob[sizeof x.szReserveJob + 1] = {0},
                                         szPassword[sizeof x.szReservePassword + 1] = {0};
    // A field may be full with no terminator; the extra zero byte in each copy ends the text.
    memcpy(szUser, x.szReserveUser, sizeof x.szReserveUser);
    memcpy(szJob, x.szReserveJob, sizeof x.szReserveJob);
    memcpy(szPassword, x.szReservePassword, sizeof x.szReservePassword);
    ShowText(hDlg, IDC_RJ_USER, szUser);
    ShowText(hDlg, IDC_RJ_JOB, szJob);
    ShowText(hDlg, IDC_RJ_PASSWORD, szPassword);
    memset(szPassword, 0, sizeof szPassword);
}

void OnPasswordChange(HWND hDlg, PUIDATA p)
{
    DRIVEREXTRA &x = p->pDevmode->ex;
    WCHAR sz[64] = {0};
    HWND hEdit = GetDlgItem(hDlg, IDC_RJ_PASSWORD);
    // The mask is off only for the read and is back before either branch below runs.
    SendMessageW(hEdit, EM_SETPASSWORDCHAR, 0, 0);
    GetWindowTextW(hEdit, sz, 64);
    SendMessageW(hEdit, EM_SETPASSWORDCHAR, (WPARAM)u'*', 0);
    // Text that is too long is refused whole and the stored password is shown again, while shorter
    // text only loses its bad characters. With "1234" stored, typing a fifth digit brings "1234"
    // back.
    if (WideLength(sz) > PASSWORD_CCH) {
        CHAR szStored[sizeof x.szReservePassword + 1] = {0};
        memcpy(szStored, x.szReservePassword, sizeof x.szReservePassword);
        ShowText(hDlg, IDC_RJ_PASSWORD, szStored);
        memset(szStored, 0, sizeof szStored);
        SetCaret(hDlg, IDC_RJ_PASSWORD, PASSWORD_CCH);
    } else {
        CHAR szClean[PASSWORD_CCH + 1];
        BOOL bRemoved = Clean(sz, szClean, PASSWORD_CCH, PasswordDigit);
        memset(x.szReservePassword, 0, sizeof x.szReservePassword);
        memcpy(x.szReservePassword, szClean, strlen(szClean));
        // Rewriting the edit runs this handler again. The cleaned text has nothing left to remove,
        // so the second pass stores it and stops.
        if (bRemoved) {
            ShowText(hDlg, IDC_RJ_PASSWORD, szClean);
            SetCaret(hDlg, IDC_RJ_PASSWORD, PASSWORD_CCH);
        }
        memset(szClean, 0, sizeof szClean);
    }
    memset(sz, 0, sizeof sz);
}

void OnNameChange(HWND hDlg, int id, CHAR *pszField, size_t cbField)
{
    WCHAR sz[64] = {0};
    GetDlgItemTextW(hDlg, id, sz, 64);
    if (WideLength(sz) > NAME_CCH_MAX) {
        CHAR szStored[32] = {0};
        // Copies at most 31 bytes, so the zeroed buffer keeps its terminator even when the field
        // has none.
        memcpy(szStored, pszField, cbField < 31 ? cbField : 31);
        ShowText(hDlg, id, szStored);
        SetCaret(hDlg, id, NAME_CARET);
        return;
    }
    CHAR szClean[NAME_CCH_MAX + 1];
    BOOL bRemoved = Clean(sz, szClean, NAME_CCH_MAX, NameCharacter);
    // Clearing the whole field first leaves no tail of a longer old name behind the new one, which
    // is copied without a terminator.
    memset(pszField, 0, cbField);
    memcpy(pszField, szClean, strlen(szClean));
    // Untouched text is not rewritten, so the caret stays where the user is typing.
    if (bRemoved) {
        ShowText(hDlg, id, szClean);
        SetCaret(hDlg, id, NAME_CARET);
    }
}

// Runs on both ways out, with the same window handle that opened the help.
void EndHelp(HWND hDlg, PUIDATA p)
{
    if (p->pszHelpFile != NULL)
        WinHelpW(hDlg, p->pszHelpFile, HELP_QUIT, 0);
}

void OnOk(HWND hDlg, PUIDATA p)
{
    DRIVEREXTRA &x = p->pDevmode->ex;
    BOOL bOn = (x.dwJobFlags & JOB_RESERVE) != 0;
    if (bOn && x.dwReserveMode == 3) {
        // The count is bounded by the field, so a password that fills it needs no terminator. A
        // wrong length keeps the dialog open.
        if (strnlen(x.szReservePassword, sizeof x.szReservePassword) != PASSWORD_CCH) {
            ZVDlgMessage(hDlg, p, UISTR_CAPTION, 9063, MB_OK | MB_ICONWARNING);
            ShowState(hDlg, p);
            SetFocus(GetDlgItem(hDlg, IDC_RJ_PASSWORD));
            return;
        }
    } else {
        // With the switch off or in another mode, no password stays in the record.
        memset(x.szReservePassword, 0, sizeof x.szReservePassword);
    }
    EndHelp(hDlg, p);
    EndDialog(hDlg, IDOK);
}

void OnCommand(HWND hDlg, PUIDATA p, int id, int code)
{
    DRIVEREXTRA &x = p->pDevmode->ex;
    switch (id) {
    case IDC_RJ_SWITCH:
        if (code == BN_CLICKED) {
            // Switching off clears only the flag; mode, names and password stay, so switching back
            // on shows them again.
            if (IsDlgButtonChecked(hDlg, IDC_RJ_SWITCH) == BST_CHECKED)
                x.dwJobFlags |= JOB_RESERVE;
            else
                x.dwJobFlags &= ~(DWORD)JOB_RESERVE;
            ShowState(hDlg, p);
        }
        break;
    case IDC_RJ_MODE0:
    case IDC_RJ_MODE0 + 1:
    case IDC_RJ_MODE0 + 2:
    case IDC_RJ_MODE3:
        if (code == BN_CLICKED) {
            // The four button ids must stay consecutive: 17404 - 17402 stores mode 2.
            x.dwReserveMode = (DWORD)(id - IDC_RJ_MODE0);
            // The mode buttons are enabled only while the switch is on, so the id alone decides
            // here.
            BOOL bPassword = id == IDC_RJ_MODE3;
            static const int aPasswordIds[] = {IDC_RJ_PWLABEL, IDC_RJ_PASSWORD, IDC_RJ_PWNOTE};
            for (int i : aPasswordIds)
                EnableWindow(GetDlgItem(hDlg, i), bPassword);
        }
        break;
    case IDC_RJ_PASSWORD:
        if (code == EN_CHANGE)
            OnPasswordChange(hDlg, p);
        break;
    case IDC_RJ_USER:
        if (code == EN_CHANGE)
            OnNameChange(hDlg, id, x.szReserveUser, sizeof x.szReserveUser);
        break;
    case IDC_RJ_JOB:
        if (code == EN_CHANGE)
            OnNameChange(hDlg, id, x.szReserveJob, sizeof x.szReserveJob);
        break;
    case IDC_RJ_HELP:
        if (p->pszHelpFile != NULL)
            WinHelpW(hDlg, p->pszHelpFile, HELP_CONTEXT, IDD_RESERVEJOB);
        break;
    case IDOK: OnOk(hDlg, p); break;
    case IDCANCEL:
        EndHelp(hDlg, p);
        EndDialog(hDlg, IDCANCEL);
        break;
    case IDC_RJ_ABOUT:
    default: break;
    }
}

} // namespace

// DLGREC_DEVMODE refuses a record without a device mode, ending the dialog with IDCANCEL, so the
// handlers use pDevmode without testing it.
INT_PTR fnReserveJobDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ZVCommandDlgProc(hDlg, uMsg, wParam, lParam, DLGREC_DEVMODE, OnInit, OnCommand);
}
