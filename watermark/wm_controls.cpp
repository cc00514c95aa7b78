// The watermark dialog's per-mark controls: filling them from a mark, what
// each control does to the working values and the preview, owner drawing,
// and storing the working values back into the mark on OK.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "win/comctl.h"
#include "win/resources.h"
#include "win/strings.h"
#include "wm_dialog.h"

namespace {

// One list serves both showing and enabling, so a control added here follows the mark kind as well
// as the font's ability to turn.
const int s_aAngleGroup[] = {IDC_WM_ANGLE, 16729, 16730, IDC_WM_ANGLEEDIT,
                             16732,        16724, 16736, IDC_WM_SIGN};
const int s_aTextOnly[] = {IDC_WM_FONT, IDC_WM_FONTLABEL, IDC_WM_STYLE, IDC_WM_STYLELABEL};

// A hidden control is also disabled, so the keyboard cannot reach it. The reverse holds too:
// showing a control enables it, which callers must undo where it should stay grey.
void Show(HWND hDlg, int id, BOOL bShow)
{
    HWND h = GetDlgItem(hDlg, id);
    ShowWindow(h, bShow ? SW_SHOW : SW_HIDE);
    EnableWindow(h, bShow);
}

void Enable(HWND hDlg, int id, BOOL bOn)
{
    EnableWindow(GetDlgItem(hDlg, id), bOn);
}

LRESULT Send(HWND hDlg, int id, UINT msg, WPARAM wp, LPARAM lp)
{
    return SendDlgItemMessageA(hDlg, id, msg, wp, lp);
}

void AddString(HWND hDlg, int id, UINT msgAdd, HINSTANCE hInst, PUIDATA pUi, UINT uString)
{
    CHAR sz[128] = "";
    LoadStringA(hInst, WMStringId(pUi, uString), sz, sizeof sz);
    Send(hDlg, id, msgAdd, 0, (LPARAM)sz);
}

// Colour list index: blue + 2 green + 4 red, each 1 when set.
int ColourIndex(const PWMPREVIEW pp)
{
    return (pp->bBlue ? 1 : 0) + (pp->bGreen ? 2 : 0) + (pp->bRed ? 4 : 0);
}

// The inverse of ColourIndex, with full or zero channels: index 5 is 4 + 1, so red and blue are
// 255 and green is 0.
COLORREF ColourOfIndex(int i)
{
    return RGB((i & 4) ? 255 : 0, (i & 2) ? 255 : 0, (i & 1) ? 255 : 0);
}

void EnableAngleGroup(HWND hDlg, BOOL bOn)
{
    for (int id : s_aAngleGroup)
        Enable(hDlg, id, bOn);
}

void ShowTextControls(HWND hDlg, PWMPREVIEW pp, BOOL bText)
{
    for (int id : s_aTextOnly)
        Show(hDlg, id, bText);
    for (int id : s_aAngleGroup)
        Show(hDlg, id, bText);
    Show(hDlg, IDC_WM_PICTURE, bText);
    // Must come after the loops above, since Show has just enabled the angle controls even for a
    // font that cannot turn.
    if (bText && pp->bNoRotation)
        EnableAngleGroup(hDlg, FALSE);
}

// The controls of one kind of mark: the text-only group, the name field, the
// browse button and the colour, in that order.
void ShowMarkKind(HWND hDlg, PWMPREVIEW pp, BOOL bText, BOOL bName, BOOL bBrowse, BOOL bColour)
{
    ShowTextControls(hDlg, pp, bText);
    Show(hDlg, IDC_WM_TEXT, bName);
    Show(hDlg, IDC_WM_TEXTLABEL, bName);
    Show(hDlg, IDC_WM_BROWSE, bBrowse);
    Show(hDlg, IDC_WM_COLOR, bColour);
    Show(hDlg, IDC_WM_COLORLABEL, bColour);
}

// The colour is offered unless the printer prints black only.
BOOL ColourOffered(PWMPREVIEW pp)
{
    return !(pp->dwOptions & WMOPT_BLACKONLY);
}

// What every kind of mark keeps of the working values: the choice, the
// colour (not on a black-only printer), the density and the position.
void StoreLook(WATERSET *p, PWMPREVIEW pp)
{
    p->wChoice = pp->wChoice;
    if (ColourOffered(pp)) {
        p->bBlue = pp->bBlue;
        p->bGreen = pp->bGreen;
        p->bRed = pp->bRed;
    }
    p->wDensity = pp->wDensity;
    p->sPosition = (SHORT)pp->iPosition;
}

void EnableTextWMWindows(HWND hDlg, PWMPREVIEW pp)
{
    ShowMarkKind(hDlg, pp, TRUE, TRUE, FALSE, ColourOffered(pp));
}

void EnableBitmapWindows(HWND hDlg, PWMPREVIEW pp)
{
    ShowMarkKind(hDlg, pp, FALSE, TRUE, TRUE, FALSE);
}

void EnablePredefWindows(HWND hDlg, PWMPREVIEW pp)
{
    ShowMarkKind(hDlg, pp, FALSE, FALSE, FALSE, ColourOffered(pp));
}

// Spreads the working angle over three controls: the edit gets the magnitude, the sign button the
// sign, and the slider the angle shifted by 180 because its range starts at 0. An angle of -45
// shows as 45, a minus and slider position 135.
void SetAngleControls(HWND hDlg, PWMPREVIEW pp)
{
    CHAR sz[8];
    wsprintfA(sz, "%d", pp->iAngle < 0 ? -pp->iAngle : pp->iAngle);
    // Setting the text raises EN_CHANGE at once; the flag keeps WMControlCommand from taking the
    // bare magnitude for something the user typed.
    pp->bFilling = TRUE;
    SetDlgItemTextA(hDlg, IDC_WM_ANGLEEDIT, sz);
    pp->bFilling = FALSE;
    Send(hDlg, IDC_WM_ANGLE, TBM_SETPOS, TRUE, WMNormaliseAngle(pp->iAngle) + 180);
    InvalidateRect(GetDlgItem(hDlg, IDC_WM_SIGN), NULL, FALSE);
}

// The size slider shows the whole part of the size, one more from 50 on.
void SetSizeSlider(HWND hDlg, PWMPREVIEW pp)
{
    // 49.6 shows as 49 and 50.2 as 51. WMScroll knows about this step and must be changed together
    // with it.
    int iSize = (int)pp->dSize;
    Send(hDlg, IDC_WM_SIZE, TBM_SETPOS, TRUE, iSize >= 50 ? iSize + 1 : iSize);
}

// Run again whenever the position changes, because the allowed offsets depend on it. The ranges go
// in before the positions, since a trackbar clamps its position to the range it has at that
// moment.
void InitializeWMOffset(HWND hDlg, PWMPREVIEW pp)
{
    int x0, x1, y0, y1;
    WMOffsetRange(pp->iPosition, &x0, &x1, &y0, &y1);
    Send(hDlg, IDC_WM_OFFSETX, TBM_SETRANGE, TRUE, MAKELPARAM(x0, x1));
    Send(hDlg, IDC_WM_OFFSETY, TBM_SETRANGE, TRUE, MAKELPARAM(y0, y1));
    Send(hDlg, IDC_WM_OFFSETX, TBM_SETPAGESIZE, 0, 1);
    Send(hDlg, IDC_WM_OFFSETY, TBM_SETPAGESIZE, 0, 1);
    Send(hDlg, IDC_WM_OFFSETX, TBM_SETPOS, TRUE, pp->iOffsetX);
    Send(hDlg, IDC_WM_OFFSETY, TBM_SETPOS, TRUE, pp->iOffsetY);
}

void InitializeOnly1P(HWND hDlg, PWMPREVIEW pp)
{
    CheckDlgButton(hDlg, IDC_WM_FIRSTPAGE, (pp->wLayout & LAYOUT_BIT200) ? BST_CHECKED : 0);
    // The first-page box cannot be changed while the reverse layout is set, though it still shows
    // the stored state.
    Enable(hDlg, IDC_WM_FIRSTPAGE, !(pp->wLayout & LAYOUT_REVERSE));
}

// A face counts as TrueType when it enumerates as TrueType or not at all.
void CheckTTFont(HWND hDlg, PWMPREVIEW pp)
{
    HDC hdc = GetDC(hDlg);
    WCHAR wsz[LF_FACESIZE];
    memcpy(wsz, pp->lf.lfFaceName, sizeof wsz);
    BOOL bRaster = IsRasterFont(hdc, wsz);
    BOOL bTrueType = IsTTFont(hdc, wsz) || !bRaster;
    ReleaseDC(hDlg, hdc);
    if (bTrueType) {
        // The kept angle is put back only when rotation had been off; with one TrueType face
        // following another it would overwrite the current angle with a stale one.
        if (pp->bNoRotation) {
            pp->bNoRotation = FALSE;
            pp->iAngle = pp->iKeptAngle;
            pp->dRadian = pp->iAngle * WM_DEG2RAD;
        }
        EnableAngleGroup(hDlg, TRUE);
    } else {
        // Saved only on the first switch to a face that cannot turn. Going from 30 degrees through
        // two raster faces and back to TrueType thus restores 30, where a second save would have
        // stored 0.
        if (!pp->bNoRotation)
            pp->iKeptAngle = pp->iAngle;
        pp->bNoRotation = TRUE;
        pp->iAngle = 0;
        pp->dRadian = 0;
        EnableAngleGroup(hDlg, FALSE);
    }
    // Both branches may have changed the angle, so the edit, slider and sign are refreshed here
    // for either.
    SetAngleControls(hDlg, pp);
    InvalidateRect(GetDlgItem(hDlg, IDC_WM_PICTURE), NULL, FALSE);
    pp->lf.lfOutPrecision = bRaster ? 7 : 4;
}

void FillFontComboBoxes(HWND hDlg, PWMPREVIEW pp)
{
    Send(hDlg, IDC_WM_FONT, CB_RESETCONTENT, 0, 0);
    HDC hdc = GetDC(hDlg);
    pp->cFamilies = WMEnumFamilies(hdc, pp->alfFamilies, WM_FAMILY_MAX);
    ReleaseDC(hDlg, hdc);
    for (int i = 0; i < pp->cFamilies; i++) {
        LRESULT at = SendDlgItemMessageW(hDlg, IDC_WM_FONT, CB_ADDSTRING, 0,
                                         (LPARAM)pp->alfFamilies[i].lfFaceName);
        // The list may put a string somewhere other than at position i, for example when it sorts,
        // so the item carries its index into alfFamilies. Code reading a selection must go through
        // this item data.
        Send(hDlg, IDC_WM_FONT, CB_SETITEMDATA, (WPARAM)at, i);
    }
}

// Selects the family whose name begins with the working face (else the
// first) and takes its enumerated font.
void SelectFont(HWND hDlg, PWMPREVIEW pp)
{
    int iSel = 0;
    // An empty face would match every name, so it skips the search and the first family is taken.
    size_t cch = strlen(pp->szFace);
    LRESULT n = Send(hDlg, IDC_WM_FONT, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n && cch > 0; i++) {
        CHAR sz[WM_FACE_SIZE * 2] = "";
        Send(hDlg, IDC_WM_FONT, CB_GETLBTEXT, (WPARAM)i, (LPARAM)sz);
        if (strncmp(sz, pp->szFace, cch) == 0) {
            iSel = (int)i;
            break;
        }
    }
    if (n <= 0)
        return;
    Send(hDlg, IDC_WM_FONT, CB_SETCURSEL, (WPARAM)iSel, 0);
    LRESULT iData = Send(hDlg, IDC_WM_FONT, CB_GETITEMDATA, (WPARAM)iSel, 0);
    // The check also rejects the negative error value, leaving the working font unchanged.
    if (iData >= 0 && iData < pp->cFamilies) {
        LOGFONTW lf = pp->alfFamilies[iData];
        memcpy(pp->lf.lfFaceName, lf.lfFaceName, sizeof lf.lfFaceName);
        pp->lf.lfCharSet = lf.lfCharSet;
        WideCharToMultiByte(CP_ACP, 0, lf.lfFaceName, -1, pp->szFace, WM_FACE_SIZE - 1, NULL, NULL);
        // WideCharToMultiByte writes no terminator when the name fills the buffer, so the last
        // byte is set by hand.
        pp->szFace[WM_FACE_SIZE - 1] = 0;
    }
}

void SetFontStyle(HWND hDlg, PWMPREVIEW pp)
{
    // The order bold, italic, underline, circle, box is the order of the list's strings and of
    // ReadFontStyle; all three must change together.
    BOOL ab[5] = {pp->bBold, pp->bItalic, pp->bUnderline, pp->bCircle, pp->bBox};
    for (int i = 0; i < 5; i++)
        Send(hDlg, IDC_WM_STYLE, LB_SETSEL, ab[i], i);
}

void ReadFontStyle(HWND hDlg, PWMPREVIEW pp)
{
    BOOL *ap[5] = {&pp->bBold, &pp->bItalic, &pp->bUnderline, &pp->bCircle, &pp->bBox};
    // LB_GETSEL gives a negative value on error, which the comparison turns into not selected.
    for (int i = 0; i < 5; i++)
        *ap[i] = Send(hDlg, IDC_WM_STYLE, LB_GETSEL, i, 0) > 0;
}

void FillMarkList(HWND hDlg, PWATERSET pList, int cList, int iIndex, BOOL bFirst)
{
    Send(hDlg, IDC_WM_LIST, CB_RESETCONTENT, 0, 0);
    Send(hDlg, IDC_WM_LIST, CB_LIMITTEXT, bFirst ? WM_TEXT_SIZE : WM_TEXT_MAX, 0);
    int iSelAt = 0;
    for (int i = 0; i < cList; i++) {
        LRESULT at = Send(hDlg, IDC_WM_LIST, CB_ADDSTRING, 0, (LPARAM)pList[i].szName);
        // The item data is the mark's index in pList; DrawWaterControl relies on it to find the
        // mark behind an item.
        Send(hDlg, IDC_WM_LIST, CB_SETITEMDATA, (WPARAM)at, i);
        if (i == iIndex)
            iSelAt = (int)at;
    }
    Send(hDlg, IDC_WM_LIST, CB_SETCURSEL, (WPARAM)iSelAt, 0);
}

// Brings the preview up to date after a change of text, font or angle. The text is measured before
// the box is worked out; a picture has no font to measure.
void Recompute(HWND hDlg, PWMPREVIEW pp)
{
    if (!pp->dwBitmap)
        GetBufferFontSizes(pp);
    WMUpdateMarkBox(pp);
    WMRedraw(hDlg, pp);
}

// Keeps the degrees, the radians, the sign flag and the dialog state's angle in step, so changes
// made by the user should go through here. ps may be NULL, and then only the preview is updated.
void SetAngle(HWND hDlg, PWMPREVIEW pp, PWMDLGSTATE ps, int iAngle)
{
    pp->iAngle = iAngle;
    pp->dRadian = iAngle * WM_DEG2RAD;
    pp->bNegative = iAngle < 0;
    if (ps)
        ps->iDialogAngle = iAngle;
}

// Handles typing in the angle edit: the parser gets the current angle along with the text, and may
// hand back a corrected text to put in the edit.
void OnAngleEdit(HWND hDlg, PWMPREVIEW pp, PWMDLGSTATE ps)
{
    CHAR sz[16];
    GetDlgItemTextA(hDlg, IDC_WM_ANGLEEDIT, sz, sizeof sz);
    WMANGLEPARSE ap;
    GetTextStampDegree(sz, pp->iAngle, &ap);
    SetAngle(hDlg, pp, ps, ap.iAngle);
    // An integer zero has no sign, so this flag is what lets FillSign draw a minus at angle 0.
    pp->bNegZero = ap.bNegZero;
    if (ap.bRewrite) {
        // The corrected text would otherwise raise EN_CHANGE and enter this function again.
        pp->bFilling = TRUE;
        SetDlgItemTextA(hDlg, IDC_WM_ANGLEEDIT, ap.szText);
        pp->bFilling = FALSE;
    }
    // While the slider itself is driving the change, its position is left alone.
    if (!pp->bSliderMove)
        Send(hDlg, IDC_WM_ANGLE, TBM_SETPOS, TRUE, WMNormaliseAngle(pp->iAngle) + 180);
    InvalidateRect(GetDlgItem(hDlg, IDC_WM_SIGN), NULL, FALSE);
    Recompute(hDlg, pp);
}

// Loads the chosen picture before any path in pp is replaced, so a cancel or an unreadable file
// leaves the mark as it was.
void OnBrowse(HWND hDlg, PWMPREVIEW pp, PUIDATA pUi)
{
    CHAR szPath[MAX_PATH] = "";
    if (!BrowseForWMBitmap(hDlg, szPath, pp, pUi))
        return;
    CHAR szThumb[MAX_PATH] = "";
    CHAR szOldThumb[MAX_PATH];
    // Taken now because a successful LoadWMBitmap overwrites pp->szThumb.
    strcpy(szOldThumb, pp->szThumb);
    if (!LoadWMBitmap(hDlg, szPath, szThumb, pp, FALSE, pUi))
        return;
    WMCopyField(pp->szImage, sizeof pp->szImage, szPath);
    if (strcmp(szOldThumb, szThumb) != 0)
        WMDeleteOwnFile(szOldThumb);
    pp->bFilling = TRUE;
    SetDlgItemTextA(hDlg, IDC_WM_TEXT, pp->szImage);
    pp->bFilling = FALSE;
    WMUpdateMarkBox(pp);
    WMRedraw(hDlg, pp);
}

void FillSign(HDC hdc, const RECT &rc, PWMPREVIEW pp)
{
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    // A sunken border: grey and black above and left, white below and right.
    HPEN ahPen[3] = {CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)),
                     CreatePen(PS_SOLID, 1, RGB(0, 0, 0)),
                     CreatePen(PS_SOLID, 1, RGB(255, 255, 255))};
    HGDIOBJ hOld = SelectObject(hdc, ahPen[0]);
    // LineTo leaves out its end point, so the strokes run from the bottom left corner up and then
    // right, meeting without a gap.
    MoveToEx(hdc, rc.left, rc.bottom - 1, NULL);
    LineTo(hdc, rc.left, rc.top);
    LineTo(hdc, rc.right, rc.top);
    SelectObject(hdc, ahPen[1]);
    MoveToEx(hdc, rc.left + 1, rc.bottom - 2, NULL);
    LineTo(hdc, rc.left + 1, rc.top + 1);
    LineTo(hdc, rc.right - 1, rc.top + 1);
    SelectObject(hdc, ahPen[2]);
    MoveToEx(hdc, rc.left, rc.bottom - 1, NULL);
    LineTo(hdc, rc.right - 1, rc.bottom - 1);
    LineTo(hdc, rc.right - 1, rc.top);
    // The pens must be out of the device context before they can be deleted.
    SelectObject(hdc, hOld);
    for (HPEN h : ahPen)
        DeleteObject(h);
    RECT r = rc;
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    BOOL bMinus = pp->iAngle < 0 || pp->bNegZero;
    DrawTextA(hdc, bMinus ? "-" : "+", 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The minus for zero lasts for one painting of the button.
    pp->bNegZero = FALSE;
}

} // namespace

void WMTakeOffsets(PWMPREVIEW pp, const WATERSET *p)
{
    pp->iOffsetX = p->sOffsetX;
    pp->iOffsetY = p->sOffsetY;
}

// Copies mark iIndex into the working values and then fills the controls from those. With bFirst
// it also builds the grid, slider ranges and string lists, so the first call for a dialog must
// pass TRUE. The order matters: values, then lists and ranges, then positions and text, then the
// placing of the mark, and last the snapshot that saving compares against.
void InitializeTextWM(HWND hDlg, PWMPREVIEW pp, PWATERSET pList, int iIndex, BOOL bFirst,
                      PUIDATA pUi, PWMDLGSTATE ps)
{
    WATERSET *p = &pList[iIndex];
    HINSTANCE hInst = pp->hInst;
    pp->bFilling = TRUE;
    pp->iSel = iIndex;
    pp->wDensity = p->wDensity;
    pp->wChoice = p->wChoice;
    pp->wRawFlags = p->wRawFlags;
    pp->dwBitmap = WMIsText(p) ? 0 : 1;
    pp->dwPredefined = p->dwPredefined;
    pp->iPosition = p->sPosition;
    WMTakeOffsets(pp, p);
    pp->ptCentre = {0, 0};
    pp->szMark = {0, 0};
    // A bounding rectangle without width or height says nothing about the size, and the stored
    // wSize is used instead.
    BOOL bRect = p->rcBound.left != p->rcBound.right && p->rcBound.top != p->rcBound.bottom;
    pp->dSize = p->wSize;
    // Pictures and circled text take their size from the rectangle; plain text keeps wSize even
    // when it has one.
    if (bRect && (pp->dwBitmap || p->dwCircle))
        pp->dSize = InitializeWMSizeBitmap(&p->rcBound);
    WMCopyField(pp->szImage, sizeof pp->szImage, p->szImage);
    WMCopyField(pp->szThumb, sizeof pp->szThumb, p->szThumb);
    if (pp->dwBitmap) {
        pp->iAngle = 0;
        pp->dRadian = 0;
        pp->szText[0] = 0;
        pp->szFace[0] = 0;
        pp->bCircle = pp->bBox = FALSE;
        // The user's own picture gets zero for all three channels, whatever the mark stores; a
        // predefined one keeps its colour unless the printer is black only.
        BOOL bBlack = !p->dwPredefined || (pp->dwOptions & WMOPT_BLACKONLY);
        pp->bBlue = bBlack ? 0 : p->bBlue;
        pp->bGreen = bBlack ? 0 : p->bGreen;
        pp->bRed = bBlack ? 0 : p->bRed;
        // A picture that cannot be read leaves the mark without a path; a
        // stamp-resource id is kept, since the id stays valid for the print
        // path and for the next call even when the module is missing now.
        if (!LoadWMBitmap(hDlg, p->szImage, pp->szThumb, pp, p->dwPredefined, pUi) &&
            !(p->wRawFlags & WMF_RESBITMAP))
            pp->szImage[0] = 0;
        if (p->dwPredefined)
            EnablePredefWindows(hDlg, pp);
        else
            EnableBitmapWindows(hDlg, pp);
    } else {
        pp->dRadian = p->dRadian;
        // With a dialog state the degrees come from it and not from the mark, so iDialogAngle must
        // already belong to this mark when the call is made.
        pp->iAngle = ps ? ps->iDialogAngle : p->sDegree;
        pp->bNegative = pp->iAngle < 0;
        WMCopyField(pp->szText, sizeof pp->szText, p->szText);
        WMCopyField(pp->szFace, sizeof pp->szFace, p->lf.lfFaceName);
        // Only exactly FW_BOLD counts as bold. Since saving writes FW_BOLD or FW_NORMAL, a mark
        // stored with weight 800 is written back as 400.
        pp->bBold = p->lf.lfWeight == FW_BOLD;
        pp->bItalic = p->lf.lfItalic != 0;
        pp->bUnderline = p->lf.lfUnderline != 0;
        pp->bCircle = p->dwCircle != 0;
        pp->bBox = p->dwBox != 0;
        ConvertWMLOGFONTtoLOGFONT(&pp->lf, &p->lf);
        BOOL bBlack = (pp->dwOptions & WMOPT_BLACKONLY) != 0;
        pp->bBlue = bBlack ? 0 : p->bBlue;
        pp->bGreen = bBlack ? 0 : p->bGreen;
        pp->bRed = bBlack ? 0 : p->bRed;
        EnableTextWMWindows(hDlg, pp);
    }

    if (bFirst) {
        // WMControlCommand takes the mark's centre from these grid points when the position
        // changes.
        CreateGrid(&pp->rcPrint, pp->aptGrid);
        pp->bGrid = TRUE;
        Send(hDlg, IDC_WM_SIZE, TBM_SETRANGE, TRUE, MAKELPARAM(1, 100));
        Send(hDlg, IDC_WM_SIZE, TBM_SETPAGESIZE, 0, 5);
        Send(hDlg, IDC_WM_SIZE, TBM_SETTICFREQ, 10, 0);
        Send(hDlg, IDC_WM_DENSITY, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
        Send(hDlg, IDC_WM_DENSITY, TBM_SETPAGESIZE, 0, 1);
        Send(hDlg, IDC_WM_DENSITY, TBM_SETTICFREQ, 20, 0);
        // Positions 0 to 360 stand for -180 to 180 degrees, hence the shift by 180 wherever the
        // slider is read or set.
        Send(hDlg, IDC_WM_ANGLE, TBM_SETRANGE, TRUE, MAKELPARAM(0, 360));
        Send(hDlg, IDC_WM_ANGLE, TBM_SETPAGESIZE, 0, 10);
        Send(hDlg, IDC_WM_ANGLE, TBM_SETTICFREQ, 45, 0);
        // Four characters are enough for a sign and three digits, as in -180.
        Send(hDlg, IDC_WM_ANGLEEDIT, EM_LIMITTEXT, 4, 0);
        FillFontComboBoxes(hDlg, pp);
        // For a picture the font selection is left out here; the branch below makes it when a text
        // mark is chosen later.
        if (!pp->dwBitmap) {
            SelectFont(hDlg, pp);
            CheckTTFont(hDlg, pp);
        }
        Send(hDlg, IDC_WM_STYLE, LB_RESETCONTENT, 0, 0);
        for (UINT i = 0; i < 5; i++)
            AddString(hDlg, IDC_WM_STYLE, LB_ADDSTRING, hInst, pUi, IDS_WM_STYLE0 + i);
        Send(hDlg, IDC_WM_COLOR, CB_RESETCONTENT, 0, 0);
        // Indexes 0 to 6 of ColourOfIndex; index 7, white, is not offered.
        for (UINT i = 0; i < 7; i++)
            AddString(hDlg, IDC_WM_COLOR, CB_ADDSTRING, hInst, pUi, IDS_WM_COLOR0 + i);
        Send(hDlg, IDC_WM_POSITION, CB_RESETCONTENT, 0, 0);
        for (UINT i = 0; i < 5; i++)
            AddString(hDlg, IDC_WM_POSITION, CB_ADDSTRING, hInst, pUi, IDS_WM_POSITION0 + i);
        CheckRadioButton(hDlg, IDC_WM_CHOICE0, IDC_WM_CHOICE1,
                         pp->wChoice ? IDC_WM_CHOICE1 : IDC_WM_CHOICE0);
    } else if (!pp->dwBitmap) {
        SelectFont(hDlg, pp);
        CheckTTFont(hDlg, pp);
    }

    Send(hDlg, IDC_WM_COLOR, CB_SETCURSEL, (pp->dwOptions & WMOPT_BLACKONLY) ? 0 : ColourIndex(pp),
         0);
    int iPosLimit = bFirst ? 4 : 9;
    if (pp->iPosition < 0 || pp->iPosition > iPosLimit)
        pp->iPosition = 0;
    Send(hDlg, IDC_WM_POSITION, CB_SETCURSEL, pp->iPosition, 0);
    Send(hDlg, IDC_WM_DENSITY, TBM_SETPOS, TRUE, pp->wDensity);
    SetSizeSlider(hDlg, pp);
    InitializeWMOffset(hDlg, pp);
    InitializeOnly1P(hDlg, pp);
    // Without a dialog state the length of the list is unknown, so it is filled just up to the
    // chosen mark.
    FillMarkList(hDlg, pList, ps ? ps->ls.cList : iIndex + 1, iIndex, bFirst);
    Send(hDlg, IDC_WM_TEXT, EM_LIMITTEXT, pp->dwBitmap ? WM_PATH_MAX : WM_TEXT_MAX, 0);
    SetDlgItemTextA(hDlg, IDC_WM_TEXT, pp->dwBitmap ? pp->szImage : pp->szText);
    if (!pp->dwBitmap) {
        SetFontStyle(hDlg, pp);
        SetAngleControls(hDlg, pp);
        // The text must be measured before WMPlaceMark puts the mark on the page.
        GetBufferFontSizes(pp);
    }
    WMPlaceMark(pp, &p->rcBound);
    WMRedraw(hDlg, pp);
    // Remembered after placing, so that SaveWatermarkSettings can tell a real change from the mere
    // filling. A mark the user did not touch keeps its stored rectangle and size exactly, without
    // rounding from a conversion to pixels and back.
    pp->dSizeAtFill = pp->dSize;
    pp->ptCentreAtFill = pp->ptCentre;
    pp->szMarkAtFill = pp->szMark;
    pp->bFilling = FALSE;
}

// Returns TRUE for a control it knows even when the notification is one it ignores, and FALSE for
// other ids so that the caller can handle them.
BOOL WMControlCommand(HWND hDlg, PWMDLGSTATE ps, int id, int code)
{
    PWMPREVIEW pp = ps->pPreview;
    switch (id) {
    case IDC_WM_POSITION:
        if (code == CBN_SELCHANGE) {
            LRESULT i = Send(hDlg, id, CB_GETCURSEL, 0, 0);
            if (i >= 0 && i <= 4) {
                pp->iPosition = (int)i;
                // Offsets count from the chosen position, so a new position starts at its grid
                // point with both at zero and gets new slider ranges.
                pp->iOffsetX = pp->iOffsetY = 0;
                pp->ptCentre = pp->aptGrid[WMPositionToGrid(pp->iPosition)];
                InitializeWMOffset(hDlg, pp);
                WMRedraw(hDlg, pp);
            }
        }
        return TRUE;
    case IDC_WM_TEXT:
        // For a picture this field shows the path, and typing in it changes nothing; a new path
        // comes in through OnBrowse.
        if (code == EN_CHANGE && !pp->dwBitmap && !pp->bFilling) {
            GetDlgItemTextA(hDlg, id, pp->szText, WM_TEXT_MAX + 1);
            Recompute(hDlg, pp);
        }
        return TRUE;
    case IDC_WM_FONT:
        if (code == CBN_SELCHANGE) {
            LRESULT i = Send(hDlg, id, CB_GETCURSEL, 0, 0);
            // Nothing selected gives a negative index, passed on as -1 so that the range check
            // below rejects it.
            LRESULT iData = i >= 0 ? Send(hDlg, id, CB_GETITEMDATA, (WPARAM)i, 0) : -1;
            if (iData >= 0 && iData < pp->cFamilies) {
                LOGFONTW lf = pp->alfFamilies[iData];
                memcpy(pp->lf.lfFaceName, lf.lfFaceName, sizeof lf.lfFaceName);
                pp->lf.lfCharSet = lf.lfCharSet;
                WideCharToMultiByte(CP_ACP, 0, lf.lfFaceName, -1, pp->szFace, WM_FACE_SIZE - 1,
                                    NULL, NULL);
                // Goes before Recompute because it may turn the angle to 0 or bring it back, and
                // the measuring has to see the final angle.
                CheckTTFont(hDlg, pp);
                Recompute(hDlg, pp);
            }
        }
        return TRUE;
    case IDC_WM_STYLE:
        if (code == LBN_SELCHANGE || code == LBN_SELCANCEL) {
            ReadFontStyle(hDlg, pp);
            Recompute(hDlg, pp);
        }
        return TRUE;
    case IDC_WM_COLOR:
        if (code == CBN_SELCHANGE) {
            LRESULT i = Send(hDlg, id, CB_GETCURSEL, 0, 0);
            if (i >= 0 && i < 7) {
                COLORREF c = ColourOfIndex((int)i);
                pp->bRed = GetRValue(c);
                pp->bGreen = GetGValue(c);
                pp->bBlue = GetBValue(c);
                // A picture carries its colour in the display copy, which has to be made again
                // before the redraw.
                if (pp->dwBitmap)
                    BmpDensityControl(hDlg, pp);
                WMRedraw(hDlg, pp);
            }
        }
        return TRUE;
    case IDC_WM_BROWSE:
        if (code == BN_CLICKED)
            OnBrowse(hDlg, pp, ps->pUi);
        return TRUE;
    case IDC_WM_ANGLEEDIT:
        // Typing is ignored while the code fills the field or the font cannot turn. Leaving the
        // field tidies it: at a working angle of -45 it ends up showing 45, with the minus on the
        // sign button.
        if (code == EN_CHANGE && !pp->bFilling && !pp->bNoRotation)
            OnAngleEdit(hDlg, pp, ps);
        else if (code == EN_KILLFOCUS)
            SetAngleControls(hDlg, pp);
        return TRUE;
    case IDC_WM_SIGN:
        if (code == BN_CLICKED && !pp->bNoRotation) {
            // Flips the sign and keeps the magnitude; 0 stays 0.
            SetAngle(hDlg, pp, ps, -pp->iAngle);
            SetAngleControls(hDlg, pp);
            Recompute(hDlg, pp);
        }
        return TRUE;
    case IDC_WM_PICTURE:
        if (code == BN_CLICKED) {
            // Switches between 0 and 1; DrawWaterControl picks the button's picture by it.
            pp->iButtonPicture ^= 1;
            InvalidateRect(GetDlgItem(hDlg, id), NULL, FALSE);
            WMRedraw(hDlg, pp);
        }
        return TRUE;
    case IDC_WM_CHOICE0:
    case IDC_WM_CHOICE1:
        if (code == BN_CLICKED)
            pp->wChoice = id == IDC_WM_CHOICE1 ? 1 : 0;
        return TRUE;
    default: return FALSE;
    }
}

// Reads the position from the trackbar itself, so it works the same for dragging, paging and the
// arrow keys. hCtl must be one of the dialog's sliders; other ids do nothing.
void WMScroll(HWND hDlg, PWMDLGSTATE ps, HWND hCtl)
{
    PWMPREVIEW pp = ps->pPreview;
    int id = GetDlgCtrlID(hCtl);
    int iPos = (int)SendMessageW(hCtl, TBM_GETPOS, 0, 0);
    switch (id) {
    case IDC_WM_DENSITY:
        pp->wDensity = (WORD)iPos;
        if (pp->dwBitmap)
            BmpDensityControl(hDlg, pp);
        WMRedraw(hDlg, pp);
        break;
    case IDC_WM_SIZE:
        // The slider holds a whole number while dSize may have a fraction. At 50.2 it stands at
        // 51, which is dSize's whole part plus one and so no move; without this test the size
        // would jump to 51 though nothing was dragged.
        if (iPos != (int)pp->dSize && !(pp->dSize >= 50 && iPos == (int)pp->dSize + 1)) {
            pp->dSize = iPos;
            WMUpdateMarkBox(pp);
            WMRedraw(hDlg, pp);
        }
        break;
    case IDC_WM_ANGLE: {
        // Position 225 means 45 degrees. An unchanged angle stops here, which spares the size
        // another conversion.
        if (pp->bNoRotation || iPos - 180 == pp->iAngle)
            break;
        // The reference length has to be read before SetAngle, as it is wanted for the old angle.
        double dOldRef = WMReferenceLength(pp);
        SetAngle(hDlg, pp, ps, iPos - 180);
        pp->bSliderMove = TRUE;
        SetAngleControls(hDlg, pp);
        pp->bSliderMove = FALSE;
        // Measures the text at the new angle, before the new reference length and the mark box are
        // taken.
        GetBufferFontSizes(pp);
        // Turning keeps the text as large as it was: the size follows the
        // reference length at the new angle. A circle's size does not turn.
        if (!pp->bCircle) {
            pp->dSize = WMSizeAfterTurn(pp->dSize, dOldRef, WMReferenceLength(pp));
            SetSizeSlider(hDlg, pp);
        }
        WMUpdateMarkBox(pp);
        WMRedraw(hDlg, pp);
        break;
    }
    case IDC_WM_OFFSETX:
    case IDC_WM_OFFSETY: {
        // The old offsets are kept because TranslateRectangle is given both the old and the new
        // values; the axis that did not move gets the same value twice.
        int iOldX = pp->iOffsetX, iOldY = pp->iOffsetY;
        if (id == IDC_WM_OFFSETX)
            pp->iOffsetX = iPos;
        else
            pp->iOffsetY = iPos;
        if (iOldX == 0 && iOldY == 0)
            SnapToGrid(pp); // the move starts where the snapped mark was drawn
        TranslateRectangle(pp, iOldX, pp->iOffsetX, iOldY, pp->iOffsetY);
        WMRedraw(hDlg, pp);
        break;
    }
    default: break;
    }
}

// Writes the working values into mark iIndex. The rectangle comes before the size, since
// TranslateWMSize reads p->rcBound. Pictures and text then part ways: a picture gets its thumbnail
// checked and returns early, while text is rendered to a new bitmap with a new thumbnail. ps may
// be NULL, in which case no dialog angle is stored.
void SaveWatermarkSettings(HWND hDlg, PWMPREVIEW pp, PWATERSET pList, int iIndex, PWMDLGSTATE ps)
{
    WATERSET *p = &pList[iIndex];
    p->sOffsetX = (SHORT)pp->iOffsetX;
    p->sOffsetY = (SHORT)pp->iOffsetY;
    // The name field holds 32 bytes: the edit is read into it whole
    // characters at a time.
    CHAR szName[WM_TEXT_SIZE + 2] = "";
    GetDlgItemTextA(hDlg, IDC_WM_LIST, szName, sizeof szName);
    CheckStringName(szName, WM_NAME_MAX);
    // A name that is empty after CheckStringName leaves the old one in place.
    if (szName[0] != 0)
        WMCopyField(p->szName, sizeof p->szName, szName);
    // Either a shifted centre or a changed extent calls for a new rectangle; otherwise the stored
    // one is kept to the last digit.
    BOOL bMoved = pp->ptCentre.x != pp->ptCentreAtFill.x ||
                  pp->ptCentre.y != pp->ptCentreAtFill.y || pp->szMark.cx != pp->szMarkAtFill.cx ||
                  pp->szMark.cy != pp->szMarkAtFill.cy;
    if (bMoved) {
        RECT px = WMMarkPixels(pp);
        p->rcBound = BoundingWMRect(&px, &pp->rcPrint);
    }
    BOOL bSizeChanged = pp->dSize != pp->dSizeAtFill;
    if (pp->dwBitmap) {
        if (strcmp(pp->szImage, p->szImage) != 0) {
            // With a new picture under an unchanged thumbnail path, the file there shows the old
            // picture. It is deleted so that the check below finds nothing readable and makes it
            // again.
            if (strcmp(pp->szThumb, p->szThumb) != 0)
                WMCopyField(p->szThumb, sizeof p->szThumb, pp->szThumb);
            else
                WMDeleteOwnFile(p->szThumb);
        }
        WMCopyField(p->szImage, sizeof p->szImage, pp->szImage);
        PBYTE pCheck = NULL;
        DWORD cb = 0;
        // The thumbnail is made again from the picture in memory, so the source file is not needed
        // here.
        if (ReadDib(p->szThumb, &pCheck, &cb) != DIB_OK && pp->pDib != NULL) {
            CHAR szNew[MAX_PATH] = "";
            if (CreateSmallDIB(hDlg, pp->pDib, p->dwPredefined ? 1 : 8, szNew, p->szImage, 0))
                WMCopyField(p->szThumb, sizeof p->szThumb, szNew);
        }
        WMFreeDib(pCheck);
        // A picture keeps no text, circle, box or angle, so whatever is left of them in the mark
        // is cleared on this path.
        p->szText[0] = 0;
        if (bSizeChanged)
            p->wSize = (WORD)TranslateWMSize(&p->rcBound, &pp->rcPrint, (int)pp->dSize);
        StoreLook(p, pp);
        p->dwCircle = p->dwBox = 0;
        p->dRadian = 0;
        if (ps)
            ps->iDialogAngle = 0;
        return;
    }
    CHAR szEdit[16] = "";
    GetDlgItemTextA(hDlg, IDC_WM_ANGLEEDIT, szEdit, sizeof szEdit);
    if (ps && !pp->bNoRotation) {
        WMANGLEPARSE ap;
        GetTextStampDegree(szEdit, pp->iAngle, &ap);
        // The edit holds the magnitude; the sign is the working angle's.
        int iMag = ap.iAngle < 0 ? -ap.iAngle : ap.iAngle;
        // With 30 in the edit and a working angle of -30, the stored angle is -30.
        ps->iDialogAngle = pp->iAngle < 0 ? -iMag : iMag;
    } else if (ps) {
        ps->iDialogAngle = 0;
    }
    // Compared now, because p->dRadian is overwritten at the end.
    BOOL bAngleChanged = pp->dRadian != p->dRadian;
    // The text bitmap is rendered with the working font at the angle.
    WMRENDER r;
    // Starts from the working font but takes the style from the flags, which follow the style
    // list; pp->lf itself is not updated when the user changes a style.
    memset(&r, 0, sizeof r);
    r.lf = pp->lf;
    r.lf.lfItalic = (BYTE)pp->bItalic;
    r.lf.lfUnderline = (BYTE)pp->bUnderline;
    r.lf.lfWeight = pp->bBold ? FW_BOLD : FW_NORMAL;
    // GDI counts tenths of a degree counterclockwise, so the radians are converted with the sign
    // turned: pi / 2 gives -900.
    r.lf.lfEscapement = r.lf.lfOrientation = (LONG)(-pp->dRadian * 1800 / M_PI);
    WMCopyField(r.szText, sizeof r.szText, pp->szText);
    r.dRadian = pp->dRadian;
    r.dwCircle = pp->bCircle;
    r.dwBox = pp->bBox;
    // DrawTextBitmap gets a copy of the path, so the mark's own path changes only when the
    // rendering succeeds.
    CHAR szImage[MAX_PATH];
    WMCopyField(szImage, sizeof szImage, p->szImage);
    if (DrawTextBitmap(&r, szImage)) {
        WMCopyField(p->szImage, sizeof p->szImage, szImage);
        PBYTE pDib = NULL;
        DWORD cb = 0;
        if (ReadDib(szImage, &pDib, &cb) == DIB_OK) {
            CHAR szThumb[MAX_PATH] = "";
            if (CreateSmallDIB(hDlg, pDib, 1, szThumb, szImage, 0)) {
                // When the new thumbnail has the same path as the old, deleting the old would
                // remove the file just written.
                if (strcmp(szThumb, p->szThumb) != 0)
                    WMDeleteOwnFile(p->szThumb);
                WMCopyField(p->szThumb, sizeof p->szThumb, szThumb);
            }
        }
        WMFreeDib(pDib);
    }
    WMConvertLOGFONTtoWMLOGFONT(&p->lf, &r.lf);
    // The height is fixed here whatever the working font had; the size of the mark travels in
    // wSize.
    p->lf.lfHeight = -200;
    WMCopyField(p->szText, sizeof p->szText, pp->szText);
    // A circled mark's size is converted through its rectangle, and a turn alone is reason enough
    // to do it again. Plain text stores the working size directly, dropping the fraction: 37.8
    // becomes 37.
    if ((bSizeChanged || bAngleChanged) && pp->bCircle)
        p->wSize = (WORD)TranslateWMSize(&p->rcBound, &pp->rcPrint, (int)pp->dSize);
    else if (bSizeChanged)
        p->wSize = (WORD)pp->dSize;
    StoreLook(p, pp);
    p->dwCircle = pp->bCircle;
    p->dwBox = pp->bBox;
    p->dRadian = pp->dRadian;
}

// Paints the owner-drawn controls. The preview and the two buttons are dealt with first and
// return; whatever is left is treated as a combo box item, with a swatch for colours and positions
// and a separator in the mark list.
void DrawWaterControl(HWND hDlg, PWMDLGSTATE ps, const DRAWITEMSTRUCT *pdi)
{
    PWMPREVIEW pp = ps->pPreview;
    HDC hdc = pdi->hDC;
    RECT rc = pdi->rcItem;
    if (pdi->CtlID == IDC_WM_PREVIEW) {
        // The preview was composed beforehand in hdcCompose, so painting it is a plain copy.
        BitBlt(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, pp->hdcCompose, 0, 0,
               SRCCOPY);
        return;
    }
    if (pdi->CtlID == IDC_WM_SIGN) {
        FillSign(hdc, rc, pp);
        return;
    }
    if (pdi->CtlID == IDC_WM_PICTURE) {
        // A font that cannot turn has its own picture, which takes precedence over the button's
        // state.
        UINT uId = pp->bNoRotation ? 16738 : (pp->iButtonPicture ? 16734 : 16735);
        HBITMAP hbm = LoadBitmapA(ps->ls.hInst, MAKEINTRESOURCEA(uId));
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
        if (hbm != NULL) {
            BITMAP bm;
            memset(&bm, 0, sizeof bm);
            GetObjectW(hbm, sizeof bm, &bm);
            HDC hdcMem = CreateCompatibleDC(hdc);
            HGDIOBJ hOld = SelectObject(hdcMem, hbm);
            // Centres the picture: one 16 pixels wide in a button of 40 starts 12 pixels in.
            BitBlt(hdc, rc.left + (rc.right - rc.left - bm.bmWidth) / 2,
                   rc.top + (rc.bottom - rc.top - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, hdcMem,
                   0, 0, SRCCOPY);
            // The bitmap must be selected out before it is deleted.
            SelectObject(hdcMem, hOld);
            DeleteDC(hdcMem);
            DeleteObject(hbm);
        }
        return;
    }
    // itemID is unsigned, and an empty combo box sends -1, so the cast is needed to recognise it.
    if ((int)pdi->itemID < 0)
        return;
    // Items are drawn in the control's own font.
    HGDIOBJ hOldFont = NULL;
    HFONT hFont = (HFONT)SendMessageW(pdi->hwndItem, WM_GETFONT, 0, 0);
    if (hFont != NULL)
        hOldFont = SelectObject(hdc, hFont);
    // When an item is both selected and disabled, the selected colours win.
    BOOL bSelected = (pdi->itemState & ODS_SELECTED) != 0;
    BOOL bDisabled = (pdi->itemState & ODS_DISABLED) != 0;
    FillRect(hdc, &rc, GetSysColorBrush(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(bSelected   ? COLOR_HIGHLIGHTTEXT
                                  : bDisabled ? COLOR_GRAYTEXT
                                              : COLOR_WINDOWTEXT));
    CHAR szText[WM_TEXT_SIZE * 2] = "";
    SendMessageA(pdi->hwndItem, CB_GETLBTEXT, pdi->itemID, (LPARAM)szText);
    LONG h = rc.bottom - rc.top;
    RECT rcText = rc;
    if (pdi->CtlID == IDC_WM_POSITION || pdi->CtlID == IDC_WM_COLOR) {
        // The swatch is a square two pixels lower than the item: an item 16 high gives 14 by 14.
        RECT sq = {rc.left + 5, rc.top + 1, rc.left + 5 + h - 2, rc.bottom - 1};
        if (pdi->CtlID == IDC_WM_COLOR) {
            // On a black-only printer all swatches are grey, to show that the colour cannot be
            // chosen.
            COLORREF c = (ps->ls.dwOptions & WMOPT_BLACKONLY) ? GetSysColor(COLOR_GRAYTEXT)
                                                              : ColourOfIndex((int)pdi->itemID);
            HBRUSH hbr = CreateSolidBrush(c);
            FillRect(hdc, &sq, hbr);
            DeleteObject(hbr);
        } else {
            FillRect(hdc, &sq, (HBRUSH)GetStockObject(WHITE_BRUSH));
            // Integer thirds: a side of 14 gives cells of 4, and the 2 pixels left over stay at
            // the right and bottom. Index 2 has column 2 and row 0, so its black cell starts 8
            // pixels in from the left at the top.
            LONG t = (sq.right - sq.left) / 3;
            // The third of the square that the position names.
            static const int s_aCell[5][2] = {{1, 1}, {0, 0}, {2, 0}, {0, 2}, {2, 2}};
            int k = (int)pdi->itemID < 5 ? (int)pdi->itemID : 0;
            RECT m = {sq.left + s_aCell[k][0] * t, sq.top + s_aCell[k][1] * t,
                      sq.left + (s_aCell[k][0] + 1) * t, sq.top + (s_aCell[k][1] + 1) * t};
            FillRect(hdc, &m, (HBRUSH)GetStockObject(BLACK_BRUSH));
        }
        FrameRect(hdc, &sq, (HBRUSH)GetStockObject(BLACK_BRUSH));
        rcText.left = sq.right + 4;
    }
    DrawTextA(hdc, szText, -1, &rcText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The line belongs to the open list; in the closed field it would sit under the chosen name.
    if (pdi->CtlID == IDC_WM_LIST && Send(hDlg, IDC_WM_LIST, CB_GETDROPPEDSTATE, 0, 0)) {
        // A dotted line under the last predefined mark when user marks follow.
        int i = (int)pdi->itemData;
        // The test on i + 1 comes first, so the last mark does not look past the end of the list.
        if (i >= 0 && i + 1 < ps->ls.cList && ps->ls.pList[i].dwPredefined &&
            !ps->ls.pList[i + 1].dwPredefined) {
            HPEN hPen = CreatePen(PS_DOT, 1, GetSysColor(COLOR_WINDOWTEXT));
            HGDIOBJ hOld = SelectObject(hdc, hPen);
            MoveToEx(hdc, rc.left, rc.bottom - 1, NULL);
            LineTo(hdc, rc.right, rc.bottom - 1);
            SelectObject(hdc, hOld);
            DeleteObject(hPen);
        }
    }
    // The device context belongs to the control and must go back with the font it came with.
    if (hOldFont != NULL)
        SelectObject(hdc, hOldFont);
}
