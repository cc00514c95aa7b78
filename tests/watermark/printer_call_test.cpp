// The printer interface's road into zvmark4: a UI data record built by
// FillUiData for a model, the module found by its key StampMarkDll, loaded,
// bound by name, called and freed for each use, the way the layout and
// decoration pages call it; then the tag data's marks and the device mode's
// watermark block as the print path receives them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "le.h"
#include "modulekey.h"
#include "uidata.h"
#include "watermark.h"
#include "stampres.h"
#include "driver_printer.h"
#include "platform_fixture.h"
#include "script_fixture.h"
#include "wm_dialog.h"
#include "win/loader.h"
#include "win/spooler.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"

namespace ui = zvplat::ui;

namespace {

#define CALL_PRINTER "Stamp Road Printer"

typedef BOOL (*PFN_WatermarkDialog)(HWND, HINSTANCE, PUIDATA, DWORD);
typedef BOOL (*PFN_MakingTextStamp)(PUIDATA, DWORD);
typedef LONG (*PFN_SEED)(HANDLE, LONG, LPCVOID, LPCSTR, LONG, LONG);

WATERMARKTAGRECORD Record(WORD wFlags, const char *pszName, const char *pszText)
{
    WATERMARKTAGRECORD r;
    memset(&r, 0, sizeof r);
    r.wFlags = wFlags;
    strcpy(r.szName, pszName);
    strcpy(r.szText, pszText);
    r.dwColor = 0x0000FF;
    r.wDensity = 20;
    r.wSize = 50;
    r.sAngle = (wFlags & WMF_TEXT) ? -30 : 0;
    r.lf.lfHeight = -200;
    r.lf.lfEscapement = r.lf.lfOrientation = 300;
    r.lf.lfWeight = 400;
    r.lf.lfOutPrecision = 4;
    r.lf.lfQuality = 2;
    strcpy(r.lf.lfFaceName, "DejaVu Sans");
    return r;
}

class PrinterCall : public ScriptedTest<ZvPlatformTest>,
                    public ::testing::WithParamInterface<const char *>
{
  protected:
    void SetUp() override
    {
        ScriptedTest::SetUp();
        ASSERT_TRUE(InstallDriverPrinter(CALL_PRINTER, GetParam()));
        PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterA((LPSTR)CALL_PRINTER, &m_hPrinter, &defaults));
        m_p = FillUiData(m_hPrinter, NULL, UIMODE_DOCUMENT, NULL);
        ASSERT_NE(m_p, nullptr);
        ASSERT_NE(m_p->hTag, nullptr);
        ASSERT_NE(m_p->hUIResource, nullptr);
        // The printer's tag data as the factory gives it: the defaults, a
        // text mark whose bitmap file is not made yet, and two stamps.
        auto seed = (PFN_SEED)GetProcAddress(m_p->hTagLib, "ZVTAGSeedRecord");
        ASSERT_NE(seed, nullptr);
        struct
        {
            WORD wId;
            WATERMARKTAGRECORD rec;
        } marks[] = {
            {0, Record(WMF_PREDEFINED | WMF_TEXT, "Defaults", "")},
            {1, Record(WMF_PREDEFINED | WMF_TEXT, "Secret", "SECRET")},
            {2, Record(WMF_PREDEFINED | WMF_RESBITMAP, "Draft", "")},
            {3, Record(WMF_PREDEFINED | WMF_RESBITMAP, "Copy", "")},
        };
        LePut16(marks[2].rec.szImage, STAMP_DRAFT);
        LePut16(marks[3].rec.szImage, STAMP_COPY);
        for (auto &m : marks) {
            m.rec.wId = m.wId;
            ASSERT_EQ(seed(m_p->hTag, m.wId, &m.rec, m.rec.szName, sizeof m.rec, TAGCAT_WATERMARK),
                      TAG_OK);
        }
        LePut16(m_p->pDevmode->ex.abWatermark, 1);
    }
    void TearDown() override
    {
        Release(m_p, FreeUiData);
        Release(m_hPrinter, ClosePrinter);
        ScriptedTest::TearDown();
    }

    // One use: the block copy hung into the record, the module loaded by its
    // key and bound by name, the call, the module freed, the copy freed.
    template <typename Call>
    BOOL Use(const char *pszEntry, Call call)
    {
        BYTE *pCopy = new BYTE[WMB_BLOCK_SIZE];
        memcpy(pCopy, m_p->pDevmode->ex.abWatermark, WMB_BLOCK_SIZE);
        m_p->pWatermark = pCopy;
        CHAR szPath[MAX_PATH];
        BOOL bResult = FALSE;
        if (ZVGetModuleName(m_p->hPrinter, MK_STAMPMARKDLL, szPath)) {
            HMODULE h = LoadLibraryA(szPath);
            EXPECT_NE(h, nullptr) << szPath;
            EXPECT_EQ(GetModuleHandleA(szPath), h);
            FARPROC pfn = h ? GetProcAddress(h, pszEntry) : NULL;
            EXPECT_NE(pfn, nullptr) << pszEntry;
            if (pfn)
                bResult = call(pfn);
            if (h)
                FreeLibrary(h);
            EXPECT_EQ(GetModuleHandleA(szPath), nullptr) << "the module is freed after each use";
        } else {
            ADD_FAILURE() << "no StampMarkDll key";
        }
        memcpy(m_abLastCopy, pCopy, WMB_BLOCK_SIZE);
        m_p->pWatermark = NULL;
        delete[] pCopy;
        EXPECT_EQ(m_p->hStampResource, nullptr);
        return bResult;
    }
    WATERMARKTAGRECORD Stored(WORD wId)
    {
        WATERMARKTAGRECORD rec;
        memset(&rec, 0, sizeof rec);
        m_p->pfnGetSubstance(m_p->hTag, wId, &rec, sizeof rec, TAGCAT_WATERMARK);
        return rec;
    }
    std::vector<std::string> Names()
    {
        LONG n = m_p->pfnGetSubID(m_p->hTag, NULL, TAGCAT_WATERMARK);
        std::vector<WORD> ids((size_t)(n > 0 ? n : 0));
        if (n > 0)
            m_p->pfnGetSubID(m_p->hTag, ids.data(), TAGCAT_WATERMARK);
        std::vector<std::string> names;
        for (WORD id : ids) {
            CHAR sz[WM_NAME_SIZE] = "";
            m_p->pfnGetSubName(m_p->hTag, id, sz, TAGCAT_WATERMARK);
            names.push_back(sz);
        }
        return names;
    }

    HANDLE m_hPrinter = NULL;
    PUIDATA m_p = NULL;
    BYTE m_abLastCopy[WMB_BLOCK_SIZE];
};

// Switching the watermark on: MakingTextStamp makes the chosen text mark's
// bitmap file and names it in the tag data; the interface then copies the
// record's first 288 bytes into the device mode.
TEST_P(PrinterCall, MakingTextStampGivesTheBlockItsFile)
{
    ASSERT_TRUE(
        Use("MakingTextStamp", [&](FARPROC pfn) { return ((PFN_MakingTextStamp)pfn)(m_p, 0); }));
    WATERMARKTAGRECORD rec = Stored(1);
    std::string image = rec.szImage;
    EXPECT_NE(image.find("WAT"), std::string::npos) << image;
    EXPECT_EQ(image.substr(image.size() - 4), ".WBF");
    std::string host = zvplat::HostPath(image);
    ASSERT_TRUE(std::filesystem::exists(host)) << image;
    FILE *f = fopen(host.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    BYTE head[62] = {0};
    EXPECT_EQ(fread(head, 1, sizeof head, f), sizeof head);
    fclose(f);
    EXPECT_EQ(head[0], 'B');
    EXPECT_EQ(head[1], 'M');
    EXPECT_EQ(LeGet16(head + 28), 1) << "one bit";
    EXPECT_EQ(LeGet32(head + 54), 0u) << "ink black";
    EXPECT_EQ(LeGet32(head + 58), 0x00FFFFFFu) << "ground white";
    EXPECT_EQ(rec.alRect[0] | rec.alRect[1] | rec.alRect[2] | rec.alRect[3], 0);

    memcpy(m_p->pDevmode->ex.abWatermark, &rec, WMB_BLOCK_SIZE);
    const BYTE *pb = m_p->pDevmode->ex.abWatermark;
    EXPECT_EQ(LeGet16(pb + 0), 1);
    EXPECT_EQ(LeGet16(pb + WMB_FLAGS), WMF_PREDEFINED | WMF_TEXT);
    EXPECT_STREQ((const char *)pb + WMB_IMAGEFILE, image.c_str());

    // A second switch-on finds the file and changes nothing.
    ASSERT_TRUE(
        Use("MakingTextStamp", [&](FARPROC pfn) { return ((PFN_MakingTextStamp)pfn)(m_p, 0); }));
    EXPECT_STREQ(Stored(1).szImage, image.c_str());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Defaults", "Secret", "Draft", "Copy"}));
}

// The watermark button: the dialog lists the printer's marks, the user picks
// a stamp, and OK stores it in the block copy, the device mode and the tag
// data; the list is what it was.
TEST_P(PrinterCall, WatermarkDialogStoresTheChosenStamp)
{
    ui::Push(ui::RunAction("the marks are listed", [](HWND dlg) {
        HWND list = GetDlgItem(dlg, IDC_WM_LIST);
        ASSERT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 3);
        const char *want[3] = {"Secret", "Draft", "Copy"};
        for (int i = 0; i < 3; i++) {
            CHAR sz[WM_TEXT_SIZE] = "";
            SendMessageA(list, CB_GETLBTEXT, (WPARAM)i, (LPARAM)sz);
            EXPECT_STREQ(sz, want[i]);
        }
    }));
    ui::Push(ui::ChooseAction(IDC_WM_LIST, u"Draft"));
    ui::Push(ui::RunAction("the stamp is shown", [](HWND dlg) {
        PWMPREVIEW pp = ((PWMDLGSTATE)GetWindowLongPtrW(dlg, DWLP_USER))->pPreview;
        ASSERT_NE(pp->pDib, nullptr);
        EXPECT_EQ(GetDibWidth(pp->pDib), WM_THUMB_SIDE);
        // Black only, lightened to the density of 20 percent.
        const RGBQUAD *pq = (const RGBQUAD *)(pp->pDisplay + 40);
        int iInk = pq[0].rgbRed < pq[1].rgbRed ? 0 : 1;
        EXPECT_EQ(pq[iInk].rgbRed, 204);
        int cInk = 0;
        for (LONG x = pp->ptCentre.x - pp->szMark.cx / 2; x < pp->ptCentre.x + pp->szMark.cx / 2;
             x++)
            cInk += GetPixel(pp->hdcCompose, x, pp->ptCentre.y) == RGB(204, 204, 204);
        EXPECT_GT(cInk, 0) << "the lightened stamp is drawn";
    }));
    ui::Push(ui::OkAction());
    EXPECT_TRUE(Use("WatermarkDialog", [&](FARPROC pfn) {
        return ((PFN_WatermarkDialog)pfn)(NULL, m_p->hUIResource, m_p, 0);
    }));
    EXPECT_TRUE(ui::MessageBoxes().empty());
    EXPECT_EQ(ui::CancelledLoops(), 0);
    for (const BYTE *pb :
         {(const BYTE *)m_abLastCopy, (const BYTE *)m_p->pDevmode->ex.abWatermark}) {
        EXPECT_EQ(LeGet16(pb + 0), 2);
        EXPECT_EQ(LeGet16(pb + WMB_KIND), 0);
        EXPECT_EQ(LeGet16(pb + WMB_FLAGS), WMF_PREDEFINED | WMF_RESBITMAP);
        EXPECT_EQ(LeGet16(pb + WMB_IMAGEFILE), STAMP_DRAFT);
        EXPECT_EQ(LeGet32(pb + WMB_COLOR), 0u) << "black only";
        EXPECT_EQ(LeGet16(pb + WMB_ANGLE), 0);
        EXPECT_EQ(LeGet16(pb + WMB_DENSITY), 20);
        EXPECT_EQ(LeGet16(pb + WMB_SIZE), 50);
    }
    WATERMARKTAGRECORD rec = Stored(2);
    EXPECT_EQ(LeGet16(rec.szImage), STAMP_DRAFT);
    EXPECT_EQ(rec.dwColor, 0u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Defaults", "Secret", "Draft", "Copy"}));
    EXPECT_EQ(m_p->dwWatermarkListChanged, 0u);
}

INSTANTIATE_TEST_SUITE_P(Models, PrinterCall, ::testing::Values("ZV Desk 1200", "ZV Office 5500C"));

} // namespace
