// The common property sheet library's stand-in, driven by a sheet procedure
// of the test's own: the reasons in order, pages added only while starting,
// a set result reaching the procedure at once, and the caller's result.
#include <string>
#include <vector>

#include "install.h"
#include "userif_fixture.h"
#include "win/compstui.h"
#include "win/loader.h"
#include "zvplat/ui.h"
#include "zvplat/ui_script.h"

namespace {

// Runs the property sheet host against a sheet procedure that logs the calls it gets, so the exact
// sequence can be compared. The test hands a Probe to the host as the caller's parameter;
// SheetProc finds it in lParamInit and adds a page whose own lParam carries the PROPSHEETUI_INFO
// on to PageProc. PageProc keeps that pointer and reports a result through it when the sheet is
// applied, which brings SheetProc in again. The same Probe serves the successive runs, so its log
// is cleared and its switches are set between them.
struct Probe
{
    std::vector<std::string> log;
    HMODULE hUIResource = NULL;
    bool addPage = true;
    LONG initResult = 1;
    // The set-result call must name this handle, and SheetProc compares the incoming hSetResult
    // with it.
    HANDLE hPage = NULL;
    // Starts at -1 so that the 0 expected later must come from the refused add in PageProc, not
    // from a notification that never arrived.
    LONG_PTR lateAdd = -1;
};

INT_PTR PageProc(HWND hDlg, UINT uMsg, WPARAM, LPARAM lParam)
{
    // PSN_APPLY brings no page pointer of its own, so the one taken at WM_INITDIALOG is held
    // between messages.
    static PROPSHEETUI_INFO *s_pInfo = nullptr;
    if (uMsg == WM_INITDIALOG) {
        s_pInfo = (PROPSHEETUI_INFO *)((const PROPSHEETPAGEW *)lParam)->lParam;
        return TRUE;
    }
    if (uMsg == WM_NOTIFY && ((const NMHDR *)lParam)->code == PSN_APPLY && s_pInfo) {
        Probe *probe = (Probe *)s_pInfo->lParamInit;
        probe->log.push_back("apply");
        // SheetProc runs inside this call, so its "set result 1 from page" line is logged before
        // the answer below; the 1 is CPSUI_OK.
        LONG_PTR r = s_pInfo->pfnComPropSheet(s_pInfo->hComPropSheet, CPSFUNC_SET_RESULT,
                                              (LPARAM)probe->hPage, CPSUI_OK);
        probe->log.push_back("set result answered " + std::to_string(r));
        // A handle the sheet does not know sets nothing.
        if (s_pInfo->pfnComPropSheet(s_pInfo->hComPropSheet, CPSFUNC_SET_RESULT, 12345, 1) != 0)
            probe->log.push_back("unknown handle accepted");
        PROPSHEETPAGEW psp{};
        probe->lateAdd = s_pInfo->pfnComPropSheet(s_pInfo->hComPropSheet,
                                                  CPSFUNC_ADD_PROPSHEETPAGEW, (LPARAM)&psp, 0);
        // A dialog procedure gives its notification answer through DWLP_MSGRESULT and then returns
        // TRUE.
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
    }
    return FALSE;
}

LONG SheetProc(PROPSHEETUI_INFO *pInfo, LPARAM lParam)
{
    Probe *probe = (Probe *)pInfo->lParamInit;
    switch (pInfo->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        probe->log.push_back("init");
        if (probe->addPage) {
            PROPSHEETPAGEW psp{};
            psp.dwSize = 40;
            psp.hInstance = probe->hUIResource;
            psp.pszTemplate = MAKEINTRESOURCEW(1000);
            psp.pfnDlgProc = PageProc;
            psp.lParam = (LPARAM)pInfo;
            probe->hPage = (HANDLE)pInfo->pfnComPropSheet(
                pInfo->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, (LPARAM)&psp, 0);
        }
        // 7 is neither CPSUI_OK nor CPSUI_CANCEL, so a cancelled run that returns it shows the
        // host passing this field on.
        pInfo->Result = 7;
        return probe->initResult;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto *hdr = (PROPSHEETUI_INFO_HEADER *)lParam;
        hdr->pTitle = u"Probe";
        hdr->Flags = PSUIHDRF_NOAPPLYNOW;
        probe->log.push_back("header");
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
        probe->log.push_back(
            "set result " + std::to_string(((SETRESULT_INFO *)lParam)->Result) +
            (((SETRESULT_INFO *)lParam)->hSetResult == probe->hPage ? " from page" : ""));
        // Replaces the 7 from the start and becomes what the caller reads in dwResult after OK.
        pInfo->Result = (ULONG_PTR)((SETRESULT_INFO *)lParam)->Result;
        return 1;
    case PROPSHEETUI_REASON_DESTROY:
        probe->log.push_back("destroy " + std::to_string(lParam));
        return 1;
    }
    return -1;
}

TEST_F(UiTest, CompstuiRunsTheSheetProcedureThroughItsReasons)
{
    ASSERT_TRUE(InstallModel());
    ASSERT_TRUE(InstallCompstui());
    HMODULE hLib = LoadLibraryA("compstui.dll");
    ASSERT_NE(hLib, nullptr);
    auto pfn = (PFN_CommonPropertySheetUIW)GetProcAddress(hLib, "CommonPropertySheetUIW");
    ASSERT_NE(pfn, nullptr);
    Probe probe;
    // The page's dialog template comes from this module, so it stays loaded until the last sheet
    // is done.
    probe.hUIResource =
        LoadLibraryExA(ZV_DRIVER_FOLDER "zvuires.rsc", NULL, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(probe.hUIResource, nullptr);
    size_t cWindows = zvplat::ui::WindowCount();

    // The sheet's OK button (Enter would press the focused page button).
    zvplat::ui::Script ok;
    ok.Ok();
    ok.Start();
    DWORD dwResult = 99;
    EXPECT_EQ(pfn(NULL, SheetProc, (LPARAM)&probe, &dwResult), CPSUI_OK);
    EXPECT_EQ(dwResult, (DWORD)CPSUI_OK);
    EXPECT_EQ(probe.log,
              (std::vector<std::string>{"init", "header", "apply", "set result 1 from page",
                                        "set result answered 1", "destroy 1"}));
    EXPECT_EQ(probe.lateAdd, 0) << "no pages once the sheet is shown";

    // Cancelled: the Result field as the procedure left it at the start.
    probe.log.clear();
    zvplat::ui::Push(zvplat::ui::CancelAction());
    EXPECT_EQ(pfn(NULL, SheetProc, (LPARAM)&probe, &dwResult), CPSUI_CANCEL);
    EXPECT_EQ(dwResult, 7u);
    EXPECT_EQ(probe.log, (std::vector<std::string>{"init", "header", "destroy 0"}));

    // A start that fails or adds no page shows nothing.
    probe.log.clear();
    probe.initResult = -1;
    // The log ends after init: a failed start gets no destroy call, while a start that succeeds
    // without a page, below, does.
    EXPECT_EQ(pfn(NULL, SheetProc, (LPARAM)&probe, &dwResult), ERR_CPSUI_GETLASTERROR);
    EXPECT_EQ(probe.log, (std::vector<std::string>{"init"}));
    probe.log.clear();
    probe.initResult = 1;
    probe.addPage = false;
    EXPECT_EQ(pfn(NULL, SheetProc, (LPARAM)&probe, &dwResult), ERR_CPSUI_NO_PROPSHEETPAGE);
    EXPECT_EQ(probe.log, (std::vector<std::string>{"init", "destroy 0"}));
    EXPECT_EQ(pfn(NULL, NULL, 0, &dwResult), ERR_CPSUI_GETLASTERROR);
    EXPECT_EQ(zvplat::ui::WindowCount(), cWindows);
    FreeLibrary(probe.hUIResource);
    FreeLibrary(hLib);
}

} // namespace
