// The preview of a text mark in the watermark dialog: turning it keeps its
// size on the page, a stored rectangle holds it, and it is drawn only inside
// the printable area; and the rectangle clip the preview draws with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "le.h"
#include "wm_dialog.h"
#include "win/comctl.h"
#include "wm_fixture.h"
#include "zvplat/ui.h"

namespace ui = zvplat::ui;

namespace {

class TextPreview : public WmScriptTest
{
  protected:
    // The defaults record and one text mark, sub-id 1, chosen.
    void SeedMark(const WATERMARKTAGRECORD &rec)
    {
        Seed(0, TextRecord(WMF_PREDEFINED | WMF_TEXT, "", 0, -30), "Defaults");
        Seed(1, rec, "Mark");
        LePut16(m_abBlock, 1);
    }
    static PWMPREVIEW Preview(HWND dlg)
    {
        return ((PWMDLGSTATE)GetWindowLongPtrW(dlg, DWLP_USER))->pPreview;
    }
    static LRESULT SizeSlider(HWND dlg)
    {
        return SendDlgItemMessageA(dlg, IDC_WM_SIZE, TBM_GETPOS, 0, 0);
    }
    // The pixels of a memory DC's picture, 0x00RRGGBB, top-down.
    static std::vector<uint32_t> Pixels(HDC hdc, LONG cx, LONG cy)
    {
        BITMAPINFO bmi = TopDown32(cx, cy);
        void *pv = nullptr;
        HBITMAP hbm = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &pv, NULL, 0);
        HDC hdcCopy = CreateCompatibleDC(hdc);
        HGDIOBJ hOld = SelectObject(hdcCopy, hbm);
        BitBlt(hdcCopy, 0, 0, cx, cy, hdc, 0, 0, SRCCOPY);
        SelectObject(hdcCopy, hOld);
        std::vector<uint32_t> px((const uint32_t *)pv, (const uint32_t *)pv + (size_t)cx * cy);
        DeleteDC(hdcCopy);
        DeleteObject(hbm);
        DropTopBytes(&px);
        return px;
    }
    // Pixels of the compose surface that differ from the page surface.
    static RECT InkBounds(PWMPREVIEW pp, int *pcInk)
    {
        LONG cx = pp->rcClient.right, cy = pp->rcClient.bottom;
        std::vector<uint32_t> compose = Pixels(pp->hdcCompose, cx, cy);
        std::vector<uint32_t> page = Pixels(pp->hdcPage, cx, cy);
        RECT r = {cx, cy, -1, -1};
        *pcInk = 0;
        for (LONG y = 0; y < cy; y++)
            for (LONG x = 0; x < cx; x++)
                if (compose[(size_t)y * cx + x] != page[(size_t)y * cx + x]) {
                    ++*pcInk;
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x);
                    r.bottom = std::max(r.bottom, y);
                }
        return r;
    }
};

// The angle slider sets the size slider to the size that keeps the text as
// large as it was; a circle mark's size stays.
TEST_F(TextPreview, TurningWithTheSliderKeepsTheTextsSize)
{
    SeedMark(TextRecord(WMF_PREDEFINED | WMF_TEXT, "CONFIDENTIAL", 0, -30));
    SIZE before = {0, 0};
    double dNewSize = 0;
    Do("before", [&](HWND dlg) {
        EXPECT_EQ(SizeSlider(dlg), 51);
        before = Preview(dlg)->szMark;
    });
    Do("turn to 0", [](HWND dlg) { ui::Slide(GetDlgItem(dlg, IDC_WM_ANGLE), 180); });
    Do("after", [&](HWND dlg) {
        PWMPREVIEW pp = Preview(dlg);
        EXPECT_EQ(pp->iAngle, 0);
        EXPECT_NEAR(pp->szMark.cx, before.cx, 2);
        EXPECT_NEAR(pp->szMark.cy, before.cy, 2);
        dNewSize = pp->dSize;
        EXPECT_LT(dNewSize, 50) << "level text spans more of the page at the same size";
        int iWhole = (int)dNewSize;
        EXPECT_EQ(SizeSlider(dlg), iWhole >= 50 ? iWhole + 1 : iWhole);
    });
    ui::Push(ui::OkAction());
    ASSERT_TRUE(WatermarkDialog(NULL, m_hUiRes, &m_ui, 0));
    EXPECT_EQ(Stored(1).wSize, (WORD)dNewSize);
    EXPECT_EQ(Stored(1).sAngle, 0);

    WATERMARKTAGRECORD circle = TextRecord(WMF_PREDEFINED | WMF_TEXT, "OK", 0, -30);
    circle.wCircle = 1;
    SeedMark(circle);
    Do("turn a circle", [](HWND dlg) { ui::Slide(GetDlgItem(dlg, IDC_WM_ANGLE), 180); });
    Do("its size stays", [](HWND dlg) {
        EXPECT_EQ(Preview(dlg)->dSize, 50);
        EXPECT_EQ(SizeSlider(dlg), 51);
    });
    ui::Push(ui::CancelAction());
    WatermarkDialog(NULL, m_hUiRes, &m_ui, 0);
}

// A text mark with a stored rectangle is shown filling that rectangle, at its
// stored size; OK without a change keeps both.
TEST_F(TextPreview, AStoredRectangleHoldsATextMark)
{
    WATERMARKTAGRECORD rec = TextRecord(WMF_PREDEFINED | WMF_TEXT, "DRAFT", 0, 0);
    rec.wDensity = 100;
    const LONG aRect[4] = {500, 4000, 9500, 6000};
    memcpy(rec.alRect, aRect, sizeof aRect);
    SeedMark(rec);
    Do("shown in its rectangle", [&](HWND dlg) {
        PWMPREVIEW pp = Preview(dlg);
        EXPECT_EQ(SizeSlider(dlg), 51);
        LONG W = pp->rcPrint.right - pp->rcPrint.left, H = pp->rcPrint.bottom - pp->rcPrint.top;
        RECT want = {
            pp->rcPrint.left + W * aRect[0] / 10000, pp->rcPrint.top + H * aRect[1] / 10000,
            pp->rcPrint.left + W * aRect[2] / 10000, pp->rcPrint.top + H * aRect[3] / 10000};
        RECT box = WMMarkPixels(pp);
        EXPECT_GE(box.left, want.left - 2);
        EXPECT_GE(box.top, want.top - 2);
        EXPECT_LE(box.right, want.right + 2);
        EXPECT_LE(box.bottom, want.bottom + 2);
        // The box spans the rectangle on the side that binds.
        LONG dw = (want.right - want.left) - (box.right - box.left);
        LONG dh = (want.bottom - want.top) - (box.bottom - box.top);
        EXPECT_TRUE(std::min(dw, dh) <= 3) << dw << " " << dh;
        // The text is drawn at the box's scale: its ink lies in the box.
        int cInk = 0;
        RECT ink = InkBounds(pp, &cInk);
        EXPECT_GT(cInk, 0);
        EXPECT_GE(ink.left, box.left - 1);
        EXPECT_GE(ink.top, box.top - 1);
        EXPECT_LE(ink.right, box.right + 1);
        EXPECT_LE(ink.bottom, box.bottom + 1);
        EXPECT_GT(ink.right - ink.left, (box.right - box.left) / 2);
    });
    ui::Push(ui::OkAction());
    ASSERT_TRUE(WatermarkDialog(NULL, m_hUiRes, &m_ui, 0));
    WATERMARKTAGRECORD after = Stored(1);
    EXPECT_EQ(memcmp(after.alRect, aRect, sizeof aRect), 0);
    EXPECT_EQ(after.wSize, 50);
}

// A mark pushed against the printable edge is cut there: nothing of it
// reaches the margin or the printable area's grey frame.
TEST_F(TextPreview, TheMarkIsDrawnOnlyInsideThePrintableArea)
{
    WATERMARKTAGRECORD rec = TextRecord(WMF_PREDEFINED | WMF_TEXT, "CONFIDENTIAL", 0, -30);
    rec.wSize = 100;
    rec.wDensity = 100;
    rec.wBox = 1;
    rec.sOffsetX = 50;
    SeedMark(rec);
    Do("cut at the edge", [](HWND dlg) {
        PWMPREVIEW pp = Preview(dlg);
        EXPECT_NEAR(pp->ptCentre.x, pp->rcPrint.right, 1) << "on the edge";
        int cInk = 0;
        RECT ink = InkBounds(pp, &cInk);
        EXPECT_GT(cInk, 0);
        EXPECT_GE(ink.left, pp->rcPrint.left + 1);
        EXPECT_GE(ink.top, pp->rcPrint.top + 1);
        EXPECT_LE(ink.right, pp->rcPrint.right - 2);
        EXPECT_LE(ink.bottom, pp->rcPrint.bottom - 2);
        EXPECT_EQ(ink.right, pp->rcPrint.right - 2) << "the mark reaches the edge";
    });
    ui::Push(ui::CancelAction());
    WatermarkDialog(NULL, m_hUiRes, &m_ui, 0);
}

// The clip itself: intersections narrow it, in logical units; an empty one
// lets nothing through; no region gives the DC its whole canvas back.
TEST(RectangleClip, NarrowsAndResets)
{
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP bm = CreateBitmap(10, 10, 1, 32, NULL);
    HGDIOBJ old = SelectObject(dc, bm);
    RECT all = {0, 0, 10, 10};
    auto count = [&](COLORREF c) {
        int n = 0;
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 10; x++)
                n += GetPixel(dc, x, y) == c;
        return n;
    };
    auto fill = [&](COLORREF c) {
        HBRUSH br = CreateSolidBrush(c);
        FillRect(dc, &all, br);
        DeleteObject(br);
    };
    fill(RGB(255, 255, 255));
    EXPECT_EQ(IntersectClipRect(dc, 2, 2, 6, 6), SIMPLEREGION);
    EXPECT_EQ(IntersectClipRect(dc, 4, 4, 9, 9), SIMPLEREGION);
    fill(RGB(255, 0, 0));
    EXPECT_EQ(count(RGB(255, 0, 0)), 4); // 4..5 by 4..5
    EXPECT_EQ(GetPixel(dc, 4, 4), RGB(255, 0, 0));
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 3, 3), NULLREGION);
    fill(RGB(0, 255, 0));
    EXPECT_EQ(count(RGB(0, 255, 0)), 0);
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 10, 10), NULLREGION) << "stays empty";
    EXPECT_EQ(SelectClipRgn(dc, NULL), SIMPLEREGION);
    // A saved DC gets its clip back when it is restored.
    int iSaved = SaveDC(dc);
    IntersectClipRect(dc, 0, 0, 1, 1);
    RestoreDC(dc, iSaved);
    fill(RGB(255, 255, 0));
    EXPECT_EQ(count(RGB(255, 255, 0)), 100);
    SetViewportOrgEx(dc, 3, 3, NULL);
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 2, 2), SIMPLEREGION); // device 3..4
    RECT r = {-3, -3, 7, 7};
    HBRUSH br = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &r, br);
    DeleteObject(br);
    EXPECT_EQ(count(RGB(0, 0, 255)), 4);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255)); // logical, as the clip
    SetViewportOrgEx(dc, 0, 0, NULL);
    SelectClipRgn(dc, NULL);
    fill(RGB(0, 0, 0));
    EXPECT_EQ(count(RGB(0, 0, 0)), 100);
    EXPECT_EQ(SelectClipRgn(dc, (HRGN)bm), 0) << "no region objects";
    EXPECT_EQ(IntersectClipRect(NULL, 0, 0, 1, 1), 0);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
}

} // namespace
