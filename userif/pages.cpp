// The property pages' frame: what every page does with the sheet (its apply
// bit, the set-result call, the answers to activation and leaving), its tool
// tips and help, and the settings summary of the document pages. The page
// procedures below carry only that frame; each page's own controls are
// handled by its page's source as it joins.
#include "frame.h"
#include "page_helpers.h"
#include "uires.h"
#include "summary.h"
#include "userif.h"

namespace {

// One constant row per page. It holds all that differs between the pages, so that PageProc can
// serve every one of them.
struct PAGEKIND
{
    // Chooses between the document and the device side of the record, for both the apply bits and
    // the page handles, and tells whether the page has the summary lists.
    BOOL bDocument;
    int iHandle;       // slot of the page's handle in the record
    DWORD dwApplyBit;  // 0: nothing to apply
    WORD wTipKind;     // row of the tool-tip table
    WORD wHelpTable;   // HELPIDS_
    WORD wHelpContext; // the page's first-language dialog id
    // The page's own controls (frame.h); NULL while the page has none of its own.
    PFNPAGEOWN pfnOwn;
};

const PAGEKIND s_Basic = {TRUE, DOCPAGE_BASIC, DOCAPPLY_BASIC, TTKIND_DPSBASIC, HELPIDS_BASICPAGE,
                          1000, BasePageOwn};
const PAGEKIND s_Layout = {
    TRUE, DOCPAGE_LAYOUT, DOCAPPLY_LAYOUT, TTKIND_DPSLAYOUT, HELPIDS_LAYOUTPAGE,
    1001, LayoutPageOwn};
const PAGEKIND s_Option = {TRUE, DOCPAGE_OPTION, DOCAPPLY_OPTION, TTKIND_DPSENV, HELPIDS_ENVPAGE,
                           1003, OptionPageOwn};
const PAGEKIND s_Decor = {TRUE, DOCPAGE_DECOR, DOCAPPLY_DECOR, TTKIND_DPSDECOR, HELPIDS_DECORPAGE,
                          1005, DecorPageOwn};
const PAGEKIND s_UtilityDoc = {
    TRUE, DOCPAGE_UTILITY,  DOCAPPLY_UTILITY, TTKIND_DPSUTILITY, HELPIDS_UTILITYDOC,
    1004, UtilityDocPageOwn};
const PAGEKIND s_Equip = {FALSE, DEVPAGE_EQUIP, DEVAPPLY_EQUIP, TTKIND_PPSOPEQ, HELPIDS_EQUIPPAGE,
                          1101,  EquipPageOwn};
const PAGEKIND s_Subst = {
    FALSE, DEVPAGE_SUBST,    DEVAPPLY_SUBST, TTKIND_PPSTTTABLE, HELPIDS_FONTSUBSPAGE,
    1102,  SubstitutePageOwn};
const PAGEKIND s_Printer = {
    FALSE, DEVPAGE_PRINTER, DEVAPPLY_PRINTER, TTKIND_PPSPRINTER, HELPIDS_PRINTERPAGE,
    1100,  PrinterPageOwn};
// With an apply bit of 0, InitPage clears nothing and ApplyPage returns before it touches the
// record or calls the sheet.
const PAGEKIND s_UtilityPrn = {FALSE, DEVPAGE_UTILITY,  0, TTKIND_PPSUTILITY, HELPIDS_UTILITYPRT,
                               1103,  UtilityPrnPageOwn};

#define IDC_SUMMARY_PICTURE 10000
#define IDC_SUMMARY_STATE   10001
#define IDC_SUMMARY_BITMAP  10002
#define IDC_ABOUT           10003
#define IDC_HELPBUTTON      10005

// The answer to a notification does not travel in the dialog procedure's return value. It is
// stored in DWLP_MSGRESULT, and TRUE tells the dialog manager that the message was handled.
INT_PTR Result(HWND hDlg, LONG_PTR lResult)
{
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, lResult);
    return TRUE;
}

void InitPage(HWND hDlg, PUIDATA p, const PAGEKIND &k)
{
    // Only WM_INITDIALOG brings the property page structure, so the record is kept with the window
    // for later messages.
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)p);
    // The page starts as not applied; ApplyPage sets the bit again. The other pages' bits stay:
    // with a page bit of 0x4, a value of 0x7 becomes 0x3.
    if (k.bDocument)
        p->dwDocApplyBits &= ~k.dwApplyBit;
    else
        p->dwDevApplyBits &= ~k.dwApplyBit;
    if (k.bDocument) {
        MakeComImageList(p);
        static const int aiLists[] = {IDC_SUMMARY_PICTURE, IDC_SUMMARY_STATE};
        // Each summary list gets a single item, which DrawItem then uses as the canvas for the
        // whole picture or state text.
        for (int id : aiLists) {
            SendDlgItemMessageW(hDlg, id, LB_ADDSTRING, 0, (LPARAM)u"");
            SendDlgItemMessageW(hDlg, id, LB_SETCURSEL, 0, 0);
        }
    }
    SetWindowLongW(hDlg, GWL_EXSTYLE, GetWindowLongW(hDlg, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
    vHelpInit();
    // WM_DESTROY hands the same tip kind to ZVDlgEndFrame, so both calls must keep using wTipKind.
    DoCreateDialogTooltip(hDlg, k.wTipKind);
}

// Apply: the page's bit, then the sheet hears this page's result.
LONG_PTR ApplyPage(PUIDATA p, const PAGEKIND &k)
{
    if (k.dwApplyBit == 0)
        return PSNRET_NOERROR;
    if (k.bDocument)
        p->dwDocApplyBits |= k.dwApplyBit;
    else
        p->dwDevApplyBits |= k.dwApplyBit;
    // The slot counts within its own array, so bDocument must pick the array that iHandle belongs
    // to.
    HANDLE hPage = k.bDocument ? p->ahDocPages[k.iHandle] : p->ahDevPages[k.iHandle];
    // The bit is already set when the sheet is called. Without a callback the bit alone records
    // the apply, and the notification still succeeds.
    if (p->pfnSheetCallback != NULL)
        p->pfnSheetCallback(p->hSheet, CPSFUNC_SET_RESULT, (LPARAM)hPage, CPSUI_OK);
    return PSNRET_NOERROR;
}

void DrawItem(HWND hDlg, PUIDATA p, const DRAWITEMSTRUCT *pdis)
{
    const RECT &r = pdis->rcItem;
    // Text in the summary is drawn in the control's own font.
    HGDIOBJ hOldFont = NULL;
    // WM_GETFONT gives NULL for a control that uses the system font. Nothing is selected then, and
    // hOldFont stays NULL.
    if (HFONT hFont = (HFONT)SendMessageW(pdis->hwndItem, WM_GETFONT, 0, 0))
        hOldFont = SelectObject(pdis->hDC, hFont);
    switch (pdis->CtlID) {
    case IDC_SUMMARY_PICTURE:
        DrawCommonLstImage(pdis->hDC, p, r.left, r.top, r.right, r.bottom);
        break;
    case IDC_SUMMARY_STATE:
        ShowComStateList(GetDlgItem(hDlg, IDC_SUMMARY_STATE), pdis->hDC, p, r.left, r.top, r.right,
                         r.bottom);
        break;
    default: ShowDlgBitmap(pdis->CtlID, p, pdis); break;
    }
    // The device context belongs to the sender of WM_DRAWITEM and must go back with the font it
    // came with.
    if (hOldFont != NULL)
        SelectObject(pdis->hDC, hOldFont);
}

// Shared procedure of all pages. After initialization, a message goes to the page's own handler
// first and reaches the frame's switch only if that handler declines it.
INT_PTR PageProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, const PAGEKIND &k)
{
    if (uMsg == WM_INITDIALOG) {
        const PROPSHEETPAGEW *psp = (const PROPSHEETPAGEW *)lParam;
        PUIDATA p = psp ? (PUIDATA)psp->lParam : NULL;
        if (p == NULL)
            return FALSE;
        // The frame is set up before the page's own handler runs, so the handler already finds the
        // record stored in the window.
        InitPage(hDlg, p, k);
        INT_PTR iIgnored = 0;
        if (k.pfnOwn != NULL)
            k.pfnOwn(hDlg, uMsg, wParam, lParam, p, &iIgnored);
        return TRUE;
    }
    // Messages such as WM_SETFONT can arrive before WM_INITDIALOG; while there is no record, they
    // are left to default handling.
    PUIDATA p = ZVDlgRecord(hDlg);
    if (p == NULL)
        return FALSE;
    INT_PTR iOwn = 0;
    // A handler that returns TRUE for PSN_APPLY keeps ApplyPage from running, so it would have to
    // set the apply bit and report to the sheet itself. Its answer goes through Result for
    // WM_NOTIFY and is returned directly for other messages.
    if (k.pfnOwn != NULL && k.pfnOwn(hDlg, uMsg, wParam, lParam, p, &iOwn))
        return uMsg == WM_NOTIFY ? Result(hDlg, iOwn) : iOwn;
    switch (uMsg) {
    case WM_NOTIFY: {
        switch (ZVNotifyCode(lParam)) {
        case TTN_GETDISPINFOW: TTWMNotify(p, (NMTTDISPINFOW *)lParam); return TRUE;
        case PSN_SETACTIVE:
            // Settings may have changed on another page in the meantime, so the summary is
            // repainted whenever this page comes to the front.
            if (k.bDocument) {
                InvalidateRect(GetDlgItem(hDlg, IDC_SUMMARY_PICTURE), NULL, TRUE);
                InvalidateRect(GetDlgItem(hDlg, IDC_SUMMARY_STATE), NULL, TRUE);
            }
            // Zero accepts the activation; another value would send the sheet to a different page.
            return Result(hDlg, 0);
        case PSN_KILLACTIVE: return Result(hDlg, FALSE); // the page may be left
        // FALSE lets the cancel go ahead.
        case PSN_QUERYCANCEL: return Result(hDlg, FALSE);
        case PSN_APPLY: return Result(hDlg, ApplyPage(p, k));
        case PSN_HELP: vShowHelp(hDlg, p, HELP_CONTEXT, k.wHelpContext); return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        if (LOWORD(wParam) == IDC_ABOUT) {
            OnAboutBtnPushed(hDlg, p);
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_HELPBUTTON) {
            vShowHelp(hDlg, p, HELP_CONTEXT, k.wHelpContext);
            return TRUE;
        }
        return FALSE;
    case WM_HELP: {
        // The summary picture has no help of its own.
        const HELPINFO *phi = (const HELPINFO *)lParam;
        if (phi != NULL && GetDlgCtrlID((HWND)phi->hItemHandle) == IDC_SUMMARY_BITMAP)
            return TRUE;
        return ZVDlgHelpRequest(uMsg, wParam, lParam, p, k.wHelpTable);
    }
    case WM_CONTEXTMENU: return ZVDlgHelpRequest(uMsg, wParam, lParam, p, k.wHelpTable);
    case WM_MEASUREITEM: ZVMeasureItemToControl(hDlg, (MEASUREITEMSTRUCT *)lParam); return TRUE;
    case WM_DRAWITEM:
        // A missing structure is skipped, yet the message still counts as handled.
        if (lParam != 0)
            DrawItem(hDlg, p, (const DRAWITEMSTRUCT *)lParam);
        return TRUE;
    case WM_DESTROY: ZVDlgEndFrame(hDlg, p, k.wTipKind); return TRUE;
    }
    return FALSE;
}

} // namespace

// A dialog procedure has no parameter for the page kind, so each page needs its own entry point
// that binds its row to PageProc.
INT_PTR fnBasePage(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return PageProc(h, m, w, l, s_Basic);
}
INT_PTR fnLayoutPage(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return PageProc(h, m, w, l, s_Layout);
}
INT_PTR fnOptionPage(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return PageProc(h, m, w, l, s_Option);
}
INT_PTR fnDecorPage(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return PageProc(h, m, w, l, s_Decor);
}
INT_PTR fnUtilityDocPage(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return PageProc(h, m, w, l, s_UtilityDoc);
}
INT_PTR fnEquipPage(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return PageProc(h, m, w, l, s_Equip);
}
INT_PTR fnSubstitutePage(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return PageProc(h, m, w, l, s_Subst);
}
INT_PTR fnPrinterPage(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return PageProc(h, m, w, l, s_Printer);
}
INT_PTR fnUtilityPrnPage(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return PageProc(h, m, w, l, s_UtilityPrn);
}
