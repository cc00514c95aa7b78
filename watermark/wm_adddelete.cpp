// The Add/Delete dialog: adds a user mark (a text or a BMP picture under a
// name), changes an existing user mark's content or deletes it. Adds and
// changes reach the tag data at Set or OK, deletes at once; files made
// obsolete are deleted when the dialog closes.
#include <cstdlib>
#include <cstring>

#include "win/resources.h"
#include "wm_dialog.h"

namespace {

LRESULT Send(HWND hDlg, int id, UINT msg, WPARAM wp, LPARAM lp)
{
    return SendDlgItemMessageA(hDlg, id, msg, wp, lp);
}

void Enable(HWND hDlg, int id, BOOL bOn)
{
    EnableWindow(GetDlgItem(hDlg, id), bOn);
}

void Show(HWND hDlg, int id, BOOL bOn)
{
    ShowWindow(GetDlgItem(hDlg, id), bOn ? SW_SHOW : SW_HIDE);
}

int Message(HWND hDlg, PADDDELSTATE ps, UINT uText, UINT uCaption, UINT uType)
{
    return WMMessage(hDlg, ps->ls.hInst, ps->pUi, uText, uCaption, uType);
}

// An empty string counts as blank too, since the loop then finds nothing to object to. Other white
// space, such as a tab, counts as content.
BOOL Blank(LPCSTR psz)
{
    for (; *psz; psz++)
        if (*psz != ' ')
            return FALSE;
    return TRUE;
}

// The index of the mark with this name, predefined or user, else -1.
int FindName(PADDDELSTATE ps, LPCSTR pszName, BOOL bPredefined)
{
    // Names are compared byte for byte, so case matters, and the first match wins. Both sides are
    // reduced to yes or no first, because dwPredefined may hold a nonzero value other than 1.
    for (int i = 0; i < ps->ls.cList; i++)
        if ((ps->ls.pList[i].dwPredefined != 0) == (bPredefined != 0) &&
            strcmp(ps->ls.pList[i].szName, pszName) == 0)
            return i;
    return -1;
}

// Predefined marks are skipped, so a row number differs from an index in pList. Each row therefore
// carries its pList index as item data. Refill the list box whenever records move within pList, or
// the rows point at the wrong marks.
void FillUserList(HWND hDlg, PADDDELSTATE ps)
{
    Send(hDlg, IDC_AD_LIST, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < ps->ls.cList; i++) {
        if (ps->ls.pList[i].dwPredefined)
            continue;
        LRESULT at = Send(hDlg, IDC_AD_LIST, LB_ADDSTRING, 0, (LPARAM)ps->ls.pList[i].szName);
        Send(hDlg, IDC_AD_LIST, LB_SETITEMDATA, (WPARAM)at, i);
    }
}

// Answers an index into pList, taken from the row's item data, or -1 when no row is selected.
int SelectedMark(HWND hDlg)
{
    LRESULT i = Send(hDlg, IDC_AD_LIST, LB_GETCURSEL, 0, 0);
    return i == LB_ERR ? -1 : (int)Send(hDlg, IDC_AD_LIST, LB_GETITEMDATA, (WPARAM)i, 0);
}

// Setting an edit field's text sends EN_CHANGE before the call returns. MarkDlgProc drops that
// notification while bFilling is set, so text placed by the program does not run OnContentChange
// as if the user had typed it.
void SetContent(HWND hDlg, PADDDELSTATE ps, LPCSTR psz)
{
    ps->bFilling = TRUE;
    SetDlgItemTextA(hDlg, IDC_AD_CONTENT, psz);
    ps->bFilling = FALSE;
}

// The content field as a mark's text or as its bitmap path: the radio
// button, the field's label, the browse button and the field's limit.
void SetContentWnd(HWND hDlg, PADDDELSTATE ps, BOOL bPath, LPCSTR psz)
{
    CheckRadioButton(hDlg, IDC_AD_TEXT, IDC_AD_BITMAP, bPath ? IDC_AD_BITMAP : IDC_AD_TEXT);
    Show(hDlg, IDC_AD_TEXTLABEL, !bPath);
    Show(hDlg, IDC_AD_PATHLABEL, bPath);
    Enable(hDlg, IDC_AD_BROWSE, bPath);
    // EM_LIMITTEXT restrains what the user enters, not what SetDlgItemTextA places there, so
    // OnContentChange checks the length again.
    Send(hDlg, IDC_AD_CONTENT, EM_LIMITTEXT, bPath ? WM_PATH_MAX : WM_TEXT_MAX, 0);
    SetContent(hDlg, ps, psz);
    // Kept for MarkDlgProc, which passes it on with WM_NOTIFY so that the content field's tooltip
    // can suit a path or a text.
    ps->bPathInField = bPath;
}

void SetTextWnd(HWND hDlg, PADDDELSTATE ps, LPCSTR pszText)
{
    SetContentWnd(hDlg, ps, FALSE, pszText);
}

void SetBmpWnd(HWND hDlg, PADDDELSTATE ps, LPCSTR pszPath)
{
    SetContentWnd(hDlg, ps, TRUE, pszPath);
}

// Returns the dialog to an empty text mark with nothing selected. The fields are emptied before
// the name gets the focus: OnFieldFocus then finds both empty and links them, so that a typed name
// also fills the content.
void SetDefaultWnd(HWND hDlg, PADDDELSTATE ps)
{
    Send(hDlg, IDC_AD_LIST, LB_SETCURSEL, (WPARAM)-1, 0);
    SetTextWnd(hDlg, ps, "");
    Enable(hDlg, IDC_AD_CONTENT, TRUE);
    ps->bFilling = TRUE;
    SetDlgItemTextA(hDlg, IDC_AD_NAME, "");
    ps->bFilling = FALSE;
    Enable(hDlg, IDC_AD_SET, FALSE);
    Enable(hDlg, IDC_AD_DELETE, FALSE);
    SetFocus(GetDlgItem(hDlg, IDC_AD_NAME));
}

BOOL BitmapRadio(HWND hDlg)
{
    return IsDlgButtonChecked(hDlg, IDC_AD_BITMAP) == BST_CHECKED;
}

// The file must open and read as a BMP; the messages say why not.
BOOL CheckReadDibReturnCode(HWND hDlg, PADDDELSTATE ps, LPCSTR pszPath, PBYTE *ppDib)
{
    // A file that cannot be opened also empties the content field, while the two later failures
    // leave the path there to be corrected. On TRUE the caller owns *ppDib and must release it
    // with WMFreeDib.
    if (!WMFileOpens(pszPath)) {
        Message(hDlg, ps, IDS_WM_NOOPEN, IDS_WM_CAPTION, MB_OK);
        SetContent(hDlg, ps, "");
        return FALSE;
    }
    DWORD cb = 0;
    int iCode = ReadDib(pszPath, ppDib, &cb);
    if (iCode == DIB_TOOLARGE) {
        Message(hDlg, ps, IDS_WM_TOOLARGE, IDS_WM_LARGECAP, MB_OK);
        return FALSE;
    }
    if (iCode != DIB_OK) {
        Message(hDlg, ps, IDS_WM_NOTBMP, IDS_WM_CAPTION, MB_OK);
        return FALSE;
    }
    return TRUE;
}

// Renders a text mark's file with the default font and makes its one-bit
// thumbnail; FALSE when either could not be made.
BOOL MakeTextFiles(HWND hDlg, PADDDELSTATE ps, WATERSET *p, RECT *prcDefault)
{
    CHAR szImage[MAX_PATH], szThumb[MAX_PATH] = "";
    if (!CreateTempFile(szImage, "WAT", ".WBF"))
        return FALSE;
    AddFileToList(&ps->created, szImage);
    // The record goes by value, so its text and font settings must be complete before this
    // function is called.
    if (!CreateTextWatermarkBitmap(*p, szImage, FALSE))
        return FALSE;
    PBYTE pDib = NULL;
    DWORD cb = 0;
    // The rendered file is read back because both the thumbnail and the default rectangle are made
    // from its pixels. Text thumbnails have 1 bit per pixel, those of pictures 8.
    BOOL bOk = ReadDib(szImage, &pDib, &cb) == DIB_OK &&
               CreateSmallDIB(hDlg, pDib, 1, szThumb, szImage, 0) != 0;
    if (bOk) {
        AddFileToList(&ps->created, szThumb);
        // A caller that passes NULL keeps the rectangle the mark already has, as ChangeMark does
        // for a text mark whose wording changes.
        if (prcDefault)
            *prcDefault =
                GenerateDefaultBoundingRect(GetDibWidth(pDib), GetDibHeight(pDib), &ps->ls.paper);
        // The paths in the record are replaced only after both files exist, so on failure it still
        // names the earlier ones.
        WMCopyField(p->szImage, sizeof p->szImage, szImage);
        WMCopyField(p->szThumb, sizeof p->szThumb, szThumb);
    }
    WMFreeDib(pDib);
    return bOk;
}

// Answers 1 when the mark was added and 0 when it was refused, after a message. The record is
// built in the free slot behind the last mark and the counts rise at the very end, so a refusal at
// any step leaves the list as it was.
int AddMark(HWND hDlg, PADDDELSTATE ps, LPCSTR pszName, LPCSTR pszContent)
{
    // Two limits apply: the number of user marks, and the size of pList, which predefined marks
    // share. The second keeps the write to pList[cList] below inside the array.
    if (ps->ls.cUser >= ps->ls.iMaxUser || ps->ls.cList >= WM_LIST_MAX) {
        Message(hDlg, ps, IDS_WM_MAXUSER, IDS_WM_CAPTION, MB_OK);
        return 0;
    }
    BOOL bBitmap = BitmapRadio(hDlg);
    CHAR szThumb[MAX_PATH] = "";
    RECT rcDefault = {0, 0, 0, 0};
    if (bBitmap) {
        PBYTE pDib = NULL;
        if (!CheckReadDibReturnCode(hDlg, ps, pszContent, &pDib))
            return 0;
        BOOL bThumb = CreateSmallDIB(hDlg, pDib, 8, szThumb, pszContent, 0) != 0;
        // The rectangle depends on the picture's width and height, so it has to be worked out
        // before the DIB is released.
        rcDefault =
            GenerateDefaultBoundingRect(GetDibWidth(pDib), GetDibHeight(pDib), &ps->ls.paper);
        WMFreeDib(pDib);
        if (!bThumb) {
            Message(hDlg, ps, IDS_WM_NOTBMP, IDS_WM_CAPTION, MB_OK);
            return 0;
        }
        AddFileToList(&ps->created, szThumb);
    }
    int i = ps->ls.cList;
    WATERSET *p = &ps->ls.pList[i];
    // An earlier add that was refused may have left a half-built record in this slot.
    memset(p, 0, sizeof *p);
    // WM_NEW_ID stands in until StoreResult has the sub-id from the tag library.
    SetCommonWatersetDefaults(ps->ls.pList, WM_NEW_ID, i, pszName);
    if (bBitmap) {
        WMCopyField(p->szImage, sizeof p->szImage, pszContent);
        SetBmpWatersetDefaults(ps->ls.pList, i);
        WMCopyField(p->szThumb, sizeof p->szThumb, szThumb);
        p->rcBound = rcDefault;
        WMDecodeFlags(p, 0);
    } else {
        WMCopyField(p->szText, sizeof p->szText, pszContent);
        SetTextWatersetDefaults(ps->ls.pList, i, ps->ls.dwOptions);
        WMDecodeFlags(p, WMF_TEXT);
        p->dwBitmapMark = 0;
        if (!MakeTextFiles(hDlg, ps, p, &p->rcBound)) {
            Message(hDlg, ps, IDS_WM_NOTBMP, IDS_WM_CAPTION, MB_OK);
            return 0;
        }
    }
    ps->ls.cList++;
    ps->ls.cUser++;
    LRESULT at = Send(hDlg, IDC_AD_LIST, LB_ADDSTRING, 0, (LPARAM)p->szName);
    // The new record is the last of pList, so the item data of the other rows remains valid and
    // the list box need not be refilled.
    Send(hDlg, IDC_AD_LIST, LB_SETITEMDATA, (WPARAM)at, i);
    Send(hDlg, IDC_AD_LIST, LB_SETCURSEL, (WPARAM)at, 0);
    SetFocus(GetDlgItem(hDlg, IDC_AD_NAME));
    // The whole name is selected, so typing the next one replaces it.
    Send(hDlg, IDC_AD_NAME, EM_SETSEL, 0, -1);
    return 1;
}

// Answers 2 when the mark was changed and 0 when the user declined or a file could not be made.
// The radio button, not the record, decides the new kind, so this also turns a text mark into a
// picture and the reverse.
int ChangeMark(HWND hDlg, PADDDELSTATE ps, int i, LPCSTR pszContent)
{
    WATERSET *p = &ps->ls.pList[i];
    BOOL bBitmap = BitmapRadio(hDlg);
    CHAR szOld[WM_TEXT_SIZE];
    // The old value is the field of the newly chosen kind. Saving a mark with its content
    // unchanged asks no question, but its thumbnail, and a text's image, are still made anew.
    WMCopyField(szOld, sizeof szOld, bBitmap ? p->szImage : p->szText);
    if (strncmp(pszContent, szOld, WM_TEXT_SIZE - 1) != 0 &&
        Message(hDlg, ps, IDS_WM_CHANGEQ, IDS_WM_CHANGECAP, MB_OKCANCEL) != IDOK)
        return 0;
    // StoreResult finds the changed mark through iCur, so it must be set before a result of 2 is
    // returned.
    ps->ls.iCur = i;
    SetFocus(GetDlgItem(hDlg, IDC_AD_NAME));
    Send(hDlg, IDC_AD_NAME, EM_SETSEL, 0, -1);
    if (bBitmap) {
        PBYTE pDib = NULL;
        if (!CheckReadDibReturnCode(hDlg, ps, pszContent, &pDib))
            return 0;
        CHAR szThumb[MAX_PATH] = "";
        BOOL bThumb = CreateSmallDIB(hDlg, pDib, 8, szThumb, pszContent, 0) != 0;
        WMFreeDib(pDib);
        if (!bThumb)
            return 0;
        // From here on nothing can fail, and the record is first altered below this point; a bad
        // picture file leaves the mark untouched.
        AddFileToList(&ps->created, szThumb);
        // The old paths must go on the deletion list before the copies below overwrite them in the
        // record.
        AddFileToList(&ps->del, p->szThumb);
        // A text mark's image is a file rendered by this dialog and becomes obsolete. A picture
        // mark's image is the file the user chose, so it is not listed.
        if (WMIsText(p)) {
            AddFileToList(&ps->del, p->szImage);
            SetBmpWatersetDefaults(ps->ls.pList, i);
        }
        WMCopyField(p->szImage, sizeof p->szImage, pszContent);
        WMCopyField(p->szThumb, sizeof p->szThumb, szThumb);
        // A mark changed to a picture is no longer a text mark.
        p->dwBitmapMark = 1;
        p->wTextMark = 0;
        return 2;
    }
    // A mark that was already a text keeps its settings; one that was a picture has none for text
    // and starts from the defaults.
    if (!WMIsText(p))
        SetTextWatersetDefaults(ps->ls.pList, i, ps->ls.dwOptions);
    else
        AddFileToList(&ps->del, p->szImage);
    AddFileToList(&ps->del, p->szThumb);
    WMCopyField(p->szText, sizeof p->szText, pszContent);
    p->wTextMark = 1;
    p->dwBitmapMark = 0;
    if (!MakeTextFiles(hDlg, ps, p, NULL))
        return 0;
    return 2;
}

// After Set or OK: the tag data gets the added or changed mark.
void StoreResult(HWND hDlg, PADDDELSTATE ps, int iResult)
{
    if (iResult == 1) {
        WATERSET *p = &ps->ls.pList[ps->ls.cList - 1];
        LONG lId = SaveTagFile(ps->pUi, p);
        // When the tag library refuses the record the answer is -1, and the mark keeps WM_NEW_ID.
        if (lId > 0)
            p->wId = (WORD)lId;
        // The added mark becomes the current one, which is what the caller of the dialog gets back
        // in iCur.
        ps->ls.iCur = ps->ls.cList - 1;
    } else if (iResult == 2) {
        WATERSET *p = &ps->ls.pList[ps->ls.iCur];
        p->wTextMark = BitmapRadio(hDlg) ? 0 : 1;
        ChangeTagFile(ps->pUi, p);
    }
}

// Saves the mark in the fields and stores the result; FALSE when the mark was
// refused, with the Set button enabled again and the focus on the list.
BOOL SaveMark(HWND hDlg, PADDDELSTATE ps)
{
    int r = SaveAddDeleteSettings(hDlg, ps);
    if (r == 0) {
        Enable(hDlg, IDC_AD_SET, TRUE);
        SetFocus(GetDlgItem(hDlg, IDC_AD_LIST));
        return FALSE;
    }
    StoreResult(hDlg, ps, r);
    return TRUE;
}

// After a successful save the fields match the stored mark, so both buttons stay off until an edit
// or a selection enables them again.
void OnSet(HWND hDlg, PADDDELSTATE ps)
{
    if (!SaveMark(hDlg, ps))
        return;
    Enable(hDlg, IDC_AD_SET, FALSE);
    Enable(hDlg, IDC_AD_DELETE, FALSE);
    // The flag alone links nothing: OnNameChange and OnContentChange also require idLinkFocus to
    // name their field, and a field that gains the focus sets both values anew.
    if (!BitmapRadio(hDlg))
        ps->bLink = TRUE;
}

// Both OK (r is 1) and Cancel (r is 0) end here. The obsolete files go in either case, because
// whatever was set or deleted before is already in the tag data and Cancel does not undo it.
void CloseDialog(HWND hDlg, PADDDELSTATE ps, INT_PTR r)
{
    DeleteListFiles(&ps->del);
    WMFreeFileList(&ps->del);
    WMFreeFileList(&ps->created); // its files stay: the records name them
    UnhookTooltip(WMTT_ADDDELETE);
    EndDialog(hDlg, r);
}

// With both fields filled the mark is saved first, even if it was just picked from the list and
// not edited. With one field filled a message names what is lacking and the dialog stays open.
// With both empty it closes without saving.
void OnOk(HWND hDlg, PADDDELSTATE ps)
{
    int i = SelectedMark(hDlg);
    CHAR szName[WM_NAME_SIZE + 2] = "", szContent[WM_PATH_SIZE] = "";
    GetDlgItemTextA(hDlg, IDC_AD_NAME, szName, sizeof szName);
    GetDlgItemTextA(hDlg, IDC_AD_CONTENT, szContent, sizeof szContent);
    if (i < 0 && szName[0] != 0)
        i = FindName(ps, szName, FALSE);
    // This is the mark the caller will show as current, or -1 for none. A save that follows
    // replaces it with the added or changed mark.
    ps->ls.iCur = i;
    if (szName[0] != 0 && szContent[0] != 0) {
        if (!SaveMark(hDlg, ps))
            return;
    } else if (szName[0] != 0) {
        Message(hDlg, ps, BitmapRadio(hDlg) ? IDS_WM_NOPATH : IDS_WM_NOTEXT, IDS_WM_CAPTION, MB_OK);
        return;
    } else if (szContent[0] != 0) {
        Message(hDlg, ps, IDS_WM_NONAME, IDS_WM_CAPTION, MB_OK);
        return;
    }
    CloseDialog(hDlg, ps, 1);
}

void OnDelete(HWND hDlg, PADDDELSTATE ps)
{
    int i = SelectedMark(hDlg);
    if (i < 0 || i >= ps->ls.cList || ps->ls.pList[i].dwPredefined)
        return;
    if (Message(hDlg, ps, IDS_WM_DELETEQ, IDS_WM_DELETECAP, MB_OKCANCEL) != IDOK)
        return;
    // bFilling is not set here, so OnNameChange runs and, as the empty name no longer matches the
    // selected mark, clears the list selection. The index must therefore be read before this line.
    SetDlgItemTextA(hDlg, IDC_AD_NAME, "");
    SetContent(hDlg, ps, "");
    Enable(hDlg, IDC_AD_DELETE, FALSE);
    WATERSET *p = &ps->ls.pList[i];
    // Keeps iCur on the same mark once the records behind the deleted one move down. Deleting
    // index 4 turns an iCur of 7 into 6, and one of 2 stays; deleting the current mark itself
    // falls back to 0.
    if (i == ps->ls.iCur)
        ps->ls.iCur = 0;
    else if (ps->ls.iCur > i)
        ps->ls.iCur--;
    ps->ls.cUser--;
    // The paths and the sub-id are taken from the record before memmove puts the next mark in its
    // place.
    AddFileToList(&ps->del, p->szThumb);
    if (WMIsText(p))
        AddFileToList(&ps->del, p->szImage);
    ps->pUi->pfnSubDelete(ps->pUi->hTag, p->wId, TAGCAT_WATERMARK);
    // Closes the gap. With 10 marks and i = 4, the 10 - 4 - 1 = 5 records at 5..9 move to 4..8.
    // The ranges overlap, which memcpy does not allow.
    memmove(p, p + 1, (size_t)(ps->ls.cList - i - 1) * sizeof *p);
    ps->ls.cList--;
    memset(&ps->ls.pList[ps->ls.cList], 0, sizeof *p);
    // The rows behind the deleted mark still carry their old indexes, so the list box is rebuilt
    // before anything reads a selection again.
    FillUserList(hDlg, ps);
    // Moving the focus away first makes the SetFocus in SetDefaultWnd a real change, so the name
    // field sends EN_SETFOCUS and the link between the fields is set up again.
    SetFocus(GetDlgItem(hDlg, IDC_AD_LIST));
    SetDefaultWnd(hDlg, ps);
}

void OnListSelect(HWND hDlg, PADDDELSTATE ps)
{
    int i = SelectedMark(hDlg);
    if (i < 0 || i >= ps->ls.cList)
        return;
    WATERSET *p = &ps->ls.pList[i];
    // Loading a mark is not an edit: without the flag OnNameChange would run and, while the fields
    // are linked, copy the name over the content.
    ps->bFilling = TRUE;
    SetDlgItemTextA(hDlg, IDC_AD_NAME, p->szName);
    ps->bFilling = FALSE;
    if (WMIsText(p))
        SetTextWnd(hDlg, ps, p->szText);
    else
        SetBmpWnd(hDlg, ps, p->szImage);
    Enable(hDlg, IDC_AD_DELETE, !p->dwPredefined);
    // Nothing differs from the stored mark yet; the first edit enables the button through
    // UpdateSet.
    Enable(hDlg, IDC_AD_SET, FALSE);
}

// Set needs a name and a content that are not just blanks, and a name no predefined mark has. A
// name the user typed may equal a user mark's, since Set then changes that mark.
void UpdateSet(HWND hDlg, PADDDELSTATE ps)
{
    CHAR szName[WM_NAME_SIZE + 2] = "", szContent[WM_PATH_SIZE] = "";
    GetDlgItemTextA(hDlg, IDC_AD_NAME, szName, sizeof szName);
    GetDlgItemTextA(hDlg, IDC_AD_CONTENT, szContent, sizeof szContent);
    BOOL bOn = szName[0] && szContent[0] && !Blank(szName) && !Blank(szContent);
    if (FindName(ps, szName, TRUE) >= 0)
        bOn = FALSE;
    // Here the name is derived from the content being typed. If it happens to equal a user mark's
    // name, Set stays off, so typing a text does not end up changing that mark.
    if (ps->bLink && ps->idLinkFocus == IDC_AD_CONTENT) {
        if (FindName(ps, szName, FALSE) >= 0)
            bOn = FALSE;
        Enable(hDlg, IDC_AD_DELETE, FALSE);
    }
    Enable(hDlg, IDC_AD_SET, bOn);
}

// Keeps the list selection in step with the typed name. With a user mark "AB", typing "AB" selects
// its row, shows its content and enables Delete; typing a further "C" no longer matches, so the
// selection is dropped and Delete goes off.
void OnNameChange(HWND hDlg, PADDDELSTATE ps)
{
    CHAR szName[WM_TEXT_SIZE + 2] = "";
    GetDlgItemTextA(hDlg, IDC_AD_NAME, szName, sizeof szName);
    // The length is checked in bytes after the fact, and CheckStringName removes whole characters,
    // so a double-byte character is not split.
    if ((int)strlen(szName) > WM_NAME_MAX) {
        CheckStringName(szName, WM_NAME_MAX);
        ps->bFilling = TRUE;
        SetDlgItemTextA(hDlg, IDC_AD_NAME, szName);
        ps->bFilling = FALSE;
        // Replacing the text puts the caret at the start, so it is moved back to the end where the
        // user was typing.
        Send(hDlg, IDC_AD_NAME, EM_SETSEL, strlen(szName), strlen(szName));
    }
    if (ps->bLink && ps->idLinkFocus == IDC_AD_NAME)
        SetContent(hDlg, ps, szName);
    BOOL bPredefined = FindName(ps, szName, TRUE) >= 0;
    int iSelected = SelectedMark(hDlg);
    if (iSelected < 0 && !bPredefined && !(ps->bLink && ps->idLinkFocus == IDC_AD_CONTENT)) {
        int iUser = FindName(ps, szName, FALSE);
        if (iUser >= 0) {
            LRESULT n = Send(hDlg, IDC_AD_LIST, LB_GETCOUNT, 0, 0);
            for (LRESULT k = 0; k < n; k++)
                if (Send(hDlg, IDC_AD_LIST, LB_GETITEMDATA, (WPARAM)k, 0) == iUser) {
                    // LB_SETCURSEL sent by the program raises no LBN_SELCHANGE, so OnListSelect
                    // does not run and the content has to be loaded here.
                    Send(hDlg, IDC_AD_LIST, LB_SETCURSEL, (WPARAM)k, 0);
                    WATERSET *p = &ps->ls.pList[iUser];
                    if (WMIsText(p))
                        SetTextWnd(hDlg, ps, p->szText);
                    else
                        SetBmpWnd(hDlg, ps, p->szImage);
                    Enable(hDlg, IDC_AD_DELETE, TRUE);
                }
        }
    } else if (iSelected >= 0 && strcmp(ps->ls.pList[iSelected].szName, szName) != 0) {
        Send(hDlg, IDC_AD_LIST, LB_SETCURSEL, (WPARAM)-1, 0);
        Enable(hDlg, IDC_AD_DELETE, FALSE);
    }
    if (bPredefined)
        Enable(hDlg, IDC_AD_DELETE, FALSE);
    UpdateSet(hDlg, ps);
}

void OnContentChange(HWND hDlg, PADDDELSTATE ps)
{
    CHAR sz[WM_PATH_SIZE + 2] = "";
    GetDlgItemTextA(hDlg, IDC_AD_CONTENT, sz, sizeof sz);
    int iMax = BitmapRadio(hDlg) ? WM_PATH_MAX : WM_TEXT_MAX;
    if ((int)strlen(sz) > iMax) {
        CheckStringName(sz, iMax);
        SetContent(hDlg, ps, sz);
    }
    // While the content field leads, the name follows it. bFilling keeps this from running
    // OnNameChange, which could select another mark and replace the text being typed.
    if (ps->bLink && ps->idLinkFocus == IDC_AD_CONTENT) {
        CHAR szName[WM_NAME_SIZE];
        WMCopyField(szName, 30, sz); // the first 29 bytes
        CheckStringName(szName, 29);
        ps->bFilling = TRUE;
        SetDlgItemTextA(hDlg, IDC_AD_NAME, szName);
        ps->bFilling = FALSE;
    }
    UpdateSet(hDlg, ps);
}

// Decides which field leads. The link starts when a field gains the focus in text mode with both
// fields empty. Typing "Draft" as the name then fills the content too; moving on to the content
// finds the fields filled, ends the link, and edits there leave the name alone.
void OnFieldFocus(HWND hDlg, PADDDELSTATE ps, int id, BOOL bSet)
{
    if (!bSet) {
        // A field that loses the focus gives up the lead only if it holds it.
        if (ps->idLinkFocus == id)
            ps->idLinkFocus = 0;
        return;
    }
    // Four bytes are enough, since the only question is whether the fields are empty.
    CHAR a[4] = "", b[4] = "";
    GetDlgItemTextA(hDlg, IDC_AD_NAME, a, sizeof a);
    GetDlgItemTextA(hDlg, IDC_AD_CONTENT, b, sizeof b);
    ps->bLink = !BitmapRadio(hDlg) && a[0] == 0 && b[0] == 0;
    ps->idLinkFocus = ps->bLink ? id : 0;
}

void OnInit(HWND hDlg, PADDDELSTATE ps)
{
    // The state must be attached first: the calls below cause notifications, and MarkDlgProc
    // ignores messages until it finds the state here.
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)ps);
    ps->bLink = FALSE;
    memset(&ps->del, 0, sizeof ps->del);
    memset(&ps->created, 0, sizeof ps->created);
    FillUserList(hDlg, ps);
    Send(hDlg, IDC_AD_NAME, EM_LIMITTEXT, WM_TEXT_SIZE, 0);
    SetDefaultWnd(hDlg, ps);
    DoCreateDialogTooltip(hDlg, ps->ls.hInst, WMTT_ADDDELETE);
    // Adds the question-mark button to the title bar; a click on a control then arrives as
    // WM_HELP.
    SetWindowLongW(hDlg, GWL_EXSTYLE, GetWindowLongW(hDlg, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
}

} // namespace

// The name alone decides what happens: a predefined mark's name is refused (0), a user mark's name
// changes that mark (2), and any other name adds a new mark (1). SaveMark hands the result to
// StoreResult.
int SaveAddDeleteSettings(HWND hDlg, PADDDELSTATE ps)
{
    CHAR szName[WM_NAME_SIZE + 2] = "", szContent[WM_PATH_SIZE] = "";
    GetDlgItemTextA(hDlg, IDC_AD_NAME, szName, sizeof szName);
    CheckStringName(szName, WM_NAME_MAX);
    GetDlgItemTextA(hDlg, IDC_AD_CONTENT, szContent, sizeof szContent);
    if (FindName(ps, szName, TRUE) >= 0) {
        Message(hDlg, ps, IDS_WM_PREDEFNAME, IDS_WM_CAPTION, MB_OK);
        return 0;
    }
    int i = FindName(ps, szName, FALSE);
    if (i >= 0)
        return ChangeMark(hDlg, ps, i, szContent);
    return AddMark(hDlg, ps, szName, szContent);
}

INT_PTR MarkDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    PADDDELSTATE ps = (PADDDELSTATE)GetWindowLongPtrW(hDlg, DWLP_USER);
    if (msg == WM_INITDIALOG) {
        OnInit(hDlg, (PADDDELSTATE)lParam);
        return FALSE; // the focus is set
    }
    // Windows sends a dialog some messages, such as WM_SETFONT, before WM_INITDIALOG, when no
    // state is attached yet.
    if (ps == NULL)
        return FALSE;
    switch (msg) {
    case WM_NOTIFY:
        return OnWMNotify((NMHDR *)lParam, ps->ls.hInst, WMTT_ADDDELETE, ps->pUi->dwLangFlag,
                          ps->bPathInField ? 1 : 0);
    case WM_HELP:
    case WM_CONTEXTMENU:
        WMOnHelp(ps->pUi, ps->ls.szHelp, WMTT_ADDDELETE, msg, wParam, lParam);
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam), code = HIWORD(wParam);
        switch (id) {
        case IDOK:
        case IDC_AD_OK: OnOk(hDlg, ps); return TRUE;
        case IDCANCEL: CloseDialog(hDlg, ps, 0); return TRUE;
        case IDC_AD_SET:
            if (code == BN_CLICKED)
                OnSet(hDlg, ps);
            return TRUE;
        case IDC_AD_DELETE:
            if (code == BN_CLICKED)
                OnDelete(hDlg, ps);
            return TRUE;
        case IDC_AD_LIST:
            if (code == LBN_SELCHANGE)
                OnListSelect(hDlg, ps);
            return TRUE;
        case IDC_AD_TEXT:
        case IDC_AD_BITMAP:
            if (code == BN_CLICKED) {
                int i = SelectedMark(hDlg);
                // Switching the kind brings back the selected mark's own content when the mark is
                // of that kind, and an empty field otherwise. Clicking to and fro thus restores a
                // stored text, but not unsaved typing.
                WATERSET *p = i >= 0 ? &ps->ls.pList[i] : NULL;
                if (id == IDC_AD_TEXT)
                    SetTextWnd(hDlg, ps, p && WMIsText(p) ? p->szText : "");
                else
                    SetBmpWnd(hDlg, ps, p && !WMIsText(p) ? p->szImage : "");
                UpdateSet(hDlg, ps);
            }
            return TRUE;
        case IDC_AD_BROWSE:
            if (code == BN_CLICKED) {
                CHAR szPath[MAX_PATH] = "";
                WMPREVIEW pv;
                memset(&pv, 0, sizeof pv);
                pv.hInst = ps->ls.hInst;
                // The path is set without bFilling on purpose: the EN_CHANGE it causes runs
                // OnContentChange, which checks the length and updates the Set button.
                if (BrowseForWMBitmap(hDlg, szPath, &pv, ps->pUi))
                    SetDlgItemTextA(hDlg, IDC_AD_CONTENT, szPath);
            }
            return TRUE;
        case IDC_AD_NAME:
        case IDC_AD_CONTENT:
            if (code == EN_SETFOCUS || code == EN_KILLFOCUS)
                OnFieldFocus(hDlg, ps, id, code == EN_SETFOCUS);
            else if (code == EN_CHANGE && !ps->bFilling) {
                if (id == IDC_AD_NAME)
                    OnNameChange(hDlg, ps);
                else
                    OnContentChange(hDlg, ps);
            }
            return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

// Works on a copy of the caller's list and returns the list state by value. Its pList is allocated
// here and not freed, so it passes to the caller, after Cancel as well. When memory runs out or
// pUi is NULL the result is all zero, with a NULL pList.
ZVEXPORT WMLISTSTATE WaterAddDeleteDlg(HWND hwndOwner, HINSTANCE hInst, PWMPREVIEW pp,
                                       PWMDLGSTATE pws, PUIDATA pUi)
{
    WMLISTSTATE none;
    memset(&none, 0, sizeof none);
    PADDDELSTATE ps = (PADDDELSTATE)calloc(1, sizeof(ADDDELSTATE));
    if (ps == NULL || pUi == NULL) {
        free(ps);
        return none;
    }
    ps->pUi = pUi;
    ps->pPreview = pp;
    ps->ls.pList = (PWATERSET)calloc(WM_LIST_MAX, sizeof(WATERSET));
    if (ps->ls.pList == NULL) {
        free(ps);
        return none;
    }
    ps->ls.iMaxUser = WM_USER_MAX;
    ps->ls.iCur = ps->ls.iStart = -1;
    if (pws != NULL && pws->ls.pList != NULL) {
        // The new array has room for WM_LIST_MAX records, so the caller's cList must not exceed
        // that.
        memcpy(ps->ls.pList, pws->ls.pList, (size_t)pws->ls.cList * sizeof(WATERSET));
        ps->ls.cList = pws->ls.cList;
        ps->ls.cUser = pws->ls.cUser;
        ps->ls.iMaxUser = pws->ls.iMaxUser;
        ps->ls.iCur = ps->ls.iStart = pws->ls.iCur;
        ps->ls.paper = pws->ls.paper;
        memcpy(ps->ls.szHelp, pws->ls.szHelp, sizeof ps->ls.szHelp);
        ps->ls.dwOptions = pws->ls.dwOptions;
    }
    ps->ls.hInst = WMResourceInstance(hInst, pUi);
    UINT uTemplate = pUi->dwLangFlag ? WM_TEMPLATE_ADDDEL : WM_TEMPLATE_ADDDEL + 1000;
    INT_PTR r = DialogBoxParamA(ps->ls.hInst, MAKEINTRESOURCEA(uTemplate), hwndOwner, MarkDlgProc,
                                (LPARAM)ps);
    // DialogBoxParamA answers -1 when the dialog could not be created, and 0 comes from Cancel.
    // The records are still returned as they stand, since marks set or deleted before Cancel are
    // already stored.
    if (r == -1 || r == 0) {
        // The dialog ended with Cancel (or never opened): the start index.
        WMFreeFileList(&ps->del);
        WMFreeFileList(&ps->created);
        ps->ls.iCur = ps->ls.iStart;
    } else if (ps->ls.cList == 0) {
        ps->ls.iCur = ps->ls.iStart;
    }
    // The copy carries the pList pointer out before the state that held it is freed.
    WMLISTSTATE result = ps->ls;
    free(ps);
    return result;
}
