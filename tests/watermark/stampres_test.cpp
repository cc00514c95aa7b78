// The stamp resource module the build writes, found by its module key the way
// the watermark module finds it: its pictures and names, and predefined
// bitmap marks that show its pictures in the watermark dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "le.h"
#include "modulekey.h"
#include "settings.h"
#include "stampres.h"
#include "driver_printer.h"
#include "wm_dialog.h"
#include "win/loader.h"
#include "win/resources.h"
#include "wm_fixture.h"
#include "zvplat/ui.h"

namespace ui = zvplat::ui;

namespace {

std::u16string String(HMODULE h, UINT id)
{
    WCHAR wsz[256] = {0};
    int n = LoadStringW(h, id, wsz, 256);
    return std::u16string((const char16_t *)wsz, (size_t)(n > 0 ? n : 0));
}

class StampModule : public WmScriptTest
{
  protected:
    // A predefined mark that shows stamp `wStamp`, named as the module names it.
    void SeedStamp(WORD wSubId, WORD wStamp)
    {
        WMLoadStampModule(&m_ui);
        CHAR szName[WM_NAME_SIZE] = "";
        LoadStringA(m_ui.hStampResource, wStamp, szName, sizeof szName);
        WMFreeStampModule(&m_ui);
        WATERMARKTAGRECORD rec = BitmapRecord(WMF_PREDEFINED | WMF_RESBITMAP, "");
        LePut16(rec.szImage, wStamp);
        rec.dwColor = 0x0000FF;
        rec.wDensity = 100;
        Seed(wSubId, rec, szName);
    }
    // Sub-id 0 and the four stamps as marks 1..4; the block names `wSelected`.
    void SeedStamps(WORD wSelected)
    {
        Seed(0, TextRecord(WMF_PREDEFINED | WMF_TEXT, "", 0x0000FF, -30), "Defaults");
        for (WORD w = STAMP_FIRST; w <= STAMP_LAST; w++)
            SeedStamp((WORD)(w - STAMP_FIRST + 1), w);
        LePut16(m_abBlock, wSelected);
    }
    static PWMDLGSTATE State(HWND dlg) { return (PWMDLGSTATE)GetWindowLongPtrW(dlg, DWLP_USER); }
};

// Every stamp reads as a DIB through the module key, with ink and ground both
// present, in the form it is stored in, and carries a name in both languages.
TEST_F(StampModule, PicturesAndNamesThroughTheModuleKey)
{
    CHAR szPath[MAX_PATH];
    ASSERT_TRUE(ZVGetModuleName(m_hPrinter, MK_STAMPRESOURCE, szPath));
    EXPECT_TRUE(std::filesystem::exists(Host(szPath))) << szPath;
    WMLoadStampModule(&m_ui);
    ASSERT_NE(m_ui.hStampResource, nullptr);
    struct Case
    {
        WORD wId;
        WORD wBitCount;
        const char16_t *pszName;
        const char16_t *pszJapanese;
    } cases[] = {
        {STAMP_CONFIDENTIAL, 1, u"Confidential", u"社外秘"},
        {STAMP_DRAFT, 1, u"Draft", u"下書き"},
        {STAMP_COPY, 8, u"Copy", u"複製"},
        {STAMP_APPROVED, 1, u"Approved", u"承認済"}, // a core header, widened
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wId);
        CHAR field[WM_PATH_SIZE] = {0};
        LePut16(field, c.wId);
        PBYTE pDib = nullptr;
        DWORD cb = 0;
        ASSERT_EQ(ReadResDib(field, &pDib, &cb, &m_ui), DIB_OK);
        EXPECT_EQ(GetDibInfoHeaderSize(pDib), 40u);
        EXPECT_EQ(WMDibBitCount(pDib), c.wBitCount);
        EXPECT_GT(GetDibWidth(pDib), 2 * GetDibHeight(pDib)) << "a word on one line";
        // Both the darkest and the lightest colour of the table are used.
        const RGBQUAD *pq = (const RGBQUAD *)(pDib + 40);
        DWORD cColors = DibNumColors(pDib);
        int iDark = 0, iLight = 0;
        for (DWORD i = 1; i < cColors; i++) {
            if (pq[i].rgbRed < pq[iDark].rgbRed)
                iDark = (int)i;
            if (pq[i].rgbRed > pq[iLight].rgbRed)
                iLight = (int)i;
        }
        EXPECT_EQ(pq[iDark].rgbRed, 0);
        EXPECT_EQ(pq[iLight].rgbRed, 255);
        LONG w = GetDibWidth(pDib), h = GetDibHeight(pDib);
        LONG cbRow = (w * c.wBitCount + 31) / 32 * 4;
        size_t aUsed[2] = {0, 0};
        for (LONG y = 0; y < h; y++)
            for (LONG x = 0; x < w; x++) {
                const BYTE *row = GetDibBitsAddr(pDib) + (size_t)y * cbRow;
                int v = c.wBitCount == 8 ? row[x] : (row[x / 8] >> (7 - x % 8)) & 1;
                aUsed[0] += v == iDark;
                aUsed[1] += v == iLight;
            }
        EXPECT_GT(aUsed[0], (size_t)(w * h / 20));
        EXPECT_GT(aUsed[1], (size_t)(w * h / 20));
        WMFreeDib(pDib);
        EXPECT_EQ(String(m_ui.hStampResource, c.wId), c.pszName);
        EXPECT_EQ(String(m_ui.hStampResource, c.wId + ZV_STRING_SECOND), c.pszName);
    }
    CHAR field[WM_PATH_SIZE] = {0};
    LePut16(field, STAMP_LAST + 1);
    PBYTE pDib = nullptr;
    DWORD cb = 0;
    EXPECT_EQ(ReadResDib(field, &pDib, &cb, &m_ui), DIB_NORESOURCE);
    WMFreeStampModule(&m_ui);
    EXPECT_EQ(m_ui.hStampResource, nullptr);
}

// The dialog shows each stamp mark from the module, with no message; OK
// stores the chosen one with its resource id; the module is loaded only for
// the call.
TEST_F(StampModule, ResourceBitmapMarksAreShownEndToEnd)
{
    SeedStamps(1);
    HMODULE hSeen = NULL;
    Do("Confidential is shown", [&](HWND dlg) {
        hSeen = m_ui.hStampResource;
        PWMPREVIEW pp = State(dlg)->pPreview;
        ASSERT_NE(pp->pDib, nullptr);
        EXPECT_EQ(WMDibBitCount(pp->pDib), 1) << "a predefined mark's thumbnail";
        EXPECT_EQ(GetDibWidth(pp->pDib), WM_THUMB_SIDE);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_WM_TEXT)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_WM_BROWSE)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, IDC_WM_COLOR)));
        // The mark is drawn in its colour at the centre of the page.
        int cInk = 0;
        for (LONG x = pp->ptCentre.x - pp->szMark.cx / 2; x < pp->ptCentre.x + pp->szMark.cx / 2;
             x++)
            cInk += GetPixel(pp->hdcCompose, x, pp->ptCentre.y) == RGB(255, 0, 0);
        EXPECT_GT(cInk, 0);
    });
    for (int i = 1; i < 4; i++) {
        ui::Push(ui::ChooseAction(IDC_WM_LIST, i));
        Do("the next stamp is shown", [i](HWND dlg) {
            PWMPREVIEW pp = State(dlg)->pPreview;
            EXPECT_EQ(State(dlg)->ls.iCur, i);
            ASSERT_NE(pp->pDib, nullptr);
            EXPECT_EQ(GetDibWidth(pp->pDib), WM_THUMB_SIDE);
            EXPECT_GT(pp->szMark.cx, 0);
        });
    }
    ui::Push(ui::ChooseAction(IDC_WM_LIST, 2));
    ui::Push(ui::OkAction());
    ASSERT_TRUE(WatermarkDialog(NULL, m_hUiRes, &m_ui, 1));
    EXPECT_TRUE(ui::MessageBoxes().empty());
    EXPECT_NE(hSeen, nullptr);
    EXPECT_EQ(m_ui.hStampResource, nullptr);
    for (const BYTE *pb : {(const BYTE *)m_abBlock, (const BYTE *)m_dm.ex.abWatermark}) {
        EXPECT_EQ(LeGet16(pb + 0), 3);
        EXPECT_EQ(LeGet16(pb + WMB_FLAGS), WMF_PREDEFINED | WMF_RESBITMAP);
        EXPECT_EQ(LeGet16(pb + WMB_IMAGEFILE), STAMP_COPY);
        EXPECT_EQ(LeGet32(pb + WMB_COLOR), 0x0000FFu);
    }
    WATERMARKTAGRECORD rec = Stored(3);
    EXPECT_STREQ(rec.szName, "Copy");
    EXPECT_EQ(LeGet16(rec.szImage), STAMP_COPY);
    EXPECT_NE(rec.szThumb[0], 0) << "the thumbnail's name stays in the record";
    EXPECT_TRUE(MakingTextStamp(&m_ui, 0));
    EXPECT_EQ(m_ui.hStampResource, nullptr);
}

// Without the module (its key names a file that is not there) the stamp mark
// cannot be shown: message 9630, once, and the dialog goes on.
TEST_F(StampModule, WithoutTheModuleAStampMarkShowsMessage9630)
{
    SeedStamps(1);
    std::filesystem::remove(InstalledDriverFile("zvstamp.rsc"));
    Do("no picture", [](HWND dlg) {
        PWMPREVIEW pp = State(dlg)->pPreview;
        EXPECT_EQ(pp->pDib, nullptr);
    });
    ui::Push(ui::OkAction());
    ASSERT_TRUE(WatermarkDialog(NULL, m_hUiRes, &m_ui, 0));
    auto boxes = ui::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, String(m_hUiRes, IDS_WM_NOTBMP));
    EXPECT_EQ(boxes[0].caption, String(m_hUiRes, IDS_WM_CAPTION));
    EXPECT_EQ(m_ui.hStampResource, nullptr);
    // The mark keeps its stamp id: the tag data and the block still name it.
    EXPECT_EQ(LeGet16(m_dm.ex.abWatermark + 0), 1);
    EXPECT_EQ(LeGet16(m_dm.ex.abWatermark + WMB_IMAGEFILE), STAMP_CONFIDENTIAL);
    EXPECT_EQ(LeGet16(Stored(1).szImage), STAMP_CONFIDENTIAL);
}

} // namespace
