// Common controls: tooltips asking their owner for texts, trackbar and
// up-down semantics with what they send, and masked image lists.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform_fixture.h"
#include "res_writer.h"
#include "win/comctl.h"
#include "win/loader.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"

namespace ui = zvplat::ui;

namespace {

// Drives tooltips, trackbars and up-down controls under a parent window, and image lists on a
// memory DC. The parent's procedure turns what the controls send into short strings in g_log, and
// the tests compare the log as a whole, so the order of messages counts as much as their content.
// Its answers are steered by g_strings and g_refuseDelta, which a test sets before it provokes the
// message. SetUp empties the log before each test, and tests clear it again after setup steps that
// send messages themselves.
std::vector<std::string> g_log;
// The module that tooltip texts are taken from. It is set only while the tooltip test runs, and
// the parent hands it out without owning it.
HINSTANCE g_strings = nullptr;
// Returned as the answer to UDN_DELTAPOS, where nonzero forbids the step and 0 allows it.
int g_refuseDelta = 0;

// The parent of the controls under test: logs what they send.
LRESULT parentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The low word is the scroll code and the high word the position, which trackbars fill in
        // only for the thumb codes 4 and 5; other codes log 0. A missing control handle adds a
        // suffix, so an expected entry without it also proves that the handle was sent.
        g_log.push_back(std::string(msg == WM_HSCROLL ? "h " : "v ") + std::to_string(LOWORD(wp)) +
                        " " + std::to_string(HIWORD(wp)) + (lp ? "" : " no-handle"));
        return 0;
    case WM_COMMAND:
        g_log.push_back("command " + std::to_string(LOWORD(wp)) + " " + std::to_string(HIWORD(wp)));
        return 0;
    case WM_NOTIFY: {
        auto *hdr = (NMHDR *)lp;
        if (hdr->code == TTN_GETDISPINFOW) {
            auto *di = (NMTTDISPINFOW *)lp;
            // The tools are added with TTF_IDISHWND, so idFrom holds a window handle and has to be
            // turned into a control id first.
            g_log.push_back("tip " + std::to_string(GetDlgCtrlID((HWND)hdr->idFrom)));
            di->hinst = g_strings;
            // The text is named by resource id in hinst instead of being copied: control 11 gets
            // string 7011.
            di->lpszText = MAKEINTRESOURCEW(7000 + GetDlgCtrlID((HWND)hdr->idFrom));
            return 0;
        }
        if (hdr->code == UDN_DELTAPOS) {
            auto *nm = (NMUPDOWN *)lp;
            g_log.push_back("delta " + std::to_string(nm->iPos) + " " + std::to_string(nm->iDelta));
            return g_refuseDelta;
        }
        return 0;
    }
    }
    return DefWindowProcW(h, msg, wp, lp);
}

class ComctlTest : public ZvPlatformTest
{
  protected:
    void SetUp() override
    {
        ZvPlatformTest::SetUp();
        g_log.clear();
        g_refuseDelta = 0;
        InitCommonControls();
        WNDCLASSW wc{};
        wc.lpfnWndProc = parentProc;
        wc.lpszClassName = u"ZvParent";
        RegisterClassW(&wc);
        m_parent = CreateWindowExW(0, u"ZvParent", u"p", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200,
                                   NULL, NULL, NULL, NULL);
        ASSERT_NE(m_parent, nullptr);
    }
    void TearDown() override
    {
        // The window goes before its class, since a class can't be unregistered while a window of
        // it exists. Destroying the parent also destroys the controls made by Child.
        DestroyWindow(m_parent);
        UnregisterClassW(u"ZvParent", NULL);
        ZvPlatformTest::TearDown();
    }
    HWND Child(const char16_t *cls, DWORD style, int id)
    {
        return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 10, 10, 100, 20,
                               m_parent, (HMENU)(UINT_PTR)id, NULL, NULL);
    }
    HWND m_parent = nullptr;
};

TEST_F(ComctlTest, TooltipAsksItsOwnerForTexts)
{
    zvres::ContainerWriter w;
    // 7011 is 7000 plus the id of the first button, matching the sum in parentProc.
    w.AddString(7011, "Prints both sides");
    std::vector<uint8_t> bytes = w.Build();
    std::filesystem::path host = zvplat::HostPath("C:\\ui\\tips.dat");
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
    g_strings = LoadLibraryExA("C:\\ui\\tips.dat", NULL, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(g_strings, nullptr);

    HWND button = Child(u"BUTTON", BS_AUTOCHECKBOX, 11);
    HWND other = Child(u"BUTTON", BS_AUTOCHECKBOX, 12);
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, NULL, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                               m_parent, NULL, NULL, NULL);
    ASSERT_NE(tip, nullptr);
    TOOLINFOW ti{};
    ti.cbSize = 40; // the 32-bit size the driver stores
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = m_parent;
    ti.uId = (UINT_PTR)button;
    // With the callback marker the tooltip stores no text and has to ask the parent with
    // TTN_GETDISPINFOW when the text is wanted.
    ti.lpszText = LPSTR_TEXTCALLBACKW;
    EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&ti));
    // The same structure is reused for a second tool; the different uId makes it a new entry,
    // hence the count of 2.
    ti.uId = (UINT_PTR)other;
    ti.lpszText = (LPWSTR)u"Fixed text";
    SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
    EXPECT_EQ(ui::TipText(tip, button), u"Prints both sides");
    EXPECT_EQ(ui::TipText(tip, other), u"Fixed text");
    EXPECT_EQ(g_log, (std::vector<std::string>{"tip 11"})); // only the callback tool asks
    MSG m{button, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
    SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&m);
    ASSERT_EQ(ui::RelayedMessages(tip).size(), 1u);
    EXPECT_EQ(ui::TipText(button, button), u""); // not a tooltip
    EXPECT_EQ(ui::RelayedMessages(tip)[0].hwnd, button);
    DestroyWindow(tip);
    FreeLibrary(g_strings);
    // Cleared so that parentProc can't hand a freed module to a later tooltip.
    g_strings = nullptr;
}

TEST_F(ComctlTest, TrackbarClampsAndReportsUserMoves)
{
    HWND tb = Child(TRACKBAR_CLASSW, TBS_AUTOTICKS, 20);
    ASSERT_NE(tb, nullptr);
    // The low word is the minimum and the high word the maximum, so positions run from 1 to 2 and
    // the cases 0 and 7 end at 1 and 2.
    SendMessageW(tb, TBM_SETRANGE, TRUE, MAKELPARAM(1, 2));
    struct Case
    {
        int set, want;
    } cases[] = {{0, 1}, {2, 2}, {7, 2}, {-3, 1}};
    for (const Case &c : cases) {
        SendMessageW(tb, TBM_SETPOS, TRUE, c.set);
        EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), c.want) << c.set;
    }
    EXPECT_TRUE(g_log.empty()); // a program's moves send nothing
    SendMessageW(tb, TBM_SETRANGEMAX, TRUE, 50);
    SendMessageW(tb, TBM_SETPAGESIZE, 0, 10);
    // From here the position goes 99 clamped to 50, a page of 10 up to 40, then a line down to 41.
    // Sliding logs track (5), final position (4) and end (8); a page or line step logs its own
    // code and then 8.
    ui::Slide(tb, 99);
    ui::Step(tb, TB_PAGEUP);
    ui::Step(tb, TB_LINEDOWN);
    EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 41);
    EXPECT_EQ(g_log, (std::vector<std::string>{"h 5 50", "h 4 50", "h 8 0", "h 2 0", "h 8 0",
                                               "h 1 0", "h 8 0"}));
    g_log.clear();
    HWND vert = Child(TRACKBAR_CLASSW, TBS_VERT, 21);
    // TBS_VERT makes the reports arrive as WM_VSCROLL, so the entry starts with "v".
    ui::Slide(vert, 3);
    EXPECT_EQ(g_log.front(), "v 5 3");
}

TEST_F(ComctlTest, UpDownWritesItsBuddyAndAsksBeforeEachStep)
{
    HWND edit = Child(u"EDIT", 0, 30);
    // UDS_AUTOBUDDY picks the preceding sibling window as buddy, so the edit has to be created
    // first.
    HWND ud = Child(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ALIGNRIGHT, 31);
    ASSERT_NE(ud, nullptr);
    EXPECT_EQ((HWND)SendMessageW(ud, UDM_GETBUDDY, 0, 0), edit);
    // The low word is the upper limit and the high word the lower one: 1 to 10.
    SendMessageW(ud, UDM_SETRANGE, 0, MAKELPARAM(10, 1));
    g_log.clear();
    SendMessageW(ud, UDM_SETPOS, 0, MAKELPARAM(9, 0));
    // Writing 9 into the edit makes it send EN_UPDATE (1024) and EN_CHANGE (768) to the parent. A
    // position set by the program sends no delta and no scroll message.
    EXPECT_EQ(g_log, (std::vector<std::string>{"command 30 1024", "command 30 768"}));
    g_log.clear();
    ui::Spin(ud, +1);
    ui::Spin(ud, +1); // at the top: stays
    // The first spin asks with position 9, then moves to 10. The second still asks, and rewrites
    // the edit and reports 10 again, although the position can't change.
    EXPECT_EQ(g_log, (std::vector<std::string>{"delta 9 1", "command 30 1024", "command 30 768",
                                               "v 4 10", "v 8 10", "delta 10 1", "command 30 1024",
                                               "command 30 768", "v 4 10", "v 8 10"}));
    WCHAR text[8];
    GetWindowTextW(edit, text, 8);
    EXPECT_EQ(std::u16string(text), u"10");
    // Typed text is the position; text out of range is reported.
    SetWindowTextW(edit, u"4");
    EXPECT_EQ(LOWORD(SendMessageW(ud, UDM_GETPOS, 0, 0)), 4);
    EXPECT_EQ(HIWORD(SendMessageW(ud, UDM_GETPOS, 0, 0)), 0);
    SetWindowTextW(edit, u"abc");
    // A nonzero high word marks a position that could not be read from the buddy's text.
    EXPECT_NE(HIWORD(SendMessageW(ud, UDM_GETPOS, 0, 0)), 0);
    // Set before the log is cleared, so that the edit's own messages don't mix with those of the
    // refused step.
    SetWindowTextW(edit, u"4");
    g_refuseDelta = 1;
    g_log.clear();
    ui::Spin(ud, -1);
    // A refused step ends at the question: the edit isn't rewritten and no scroll message follows.
    EXPECT_EQ(g_log, (std::vector<std::string>{"delta 4 -1"}));
    EXPECT_EQ(LOWORD(SendMessageW(ud, UDM_GETPOS, 0, 0)), 4);
}

TEST_F(ComctlTest, ImageListDrawsThroughItsMask)
{
    // Two 2x1 images side by side: red and blue; the mask makes the second
    // pixel of each transparent.
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP pic = CreateBitmap(4, 1, 1, 32, NULL);
    HGDIOBJ old = SelectObject(dc, pic);
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    SetPixel(dc, 1, 0, RGB(255, 0, 0));
    SetPixel(dc, 2, 0, RGB(0, 0, 255));
    SetPixel(dc, 3, 0, RGB(0, 0, 255));
    // A bitmap can be selected into only one DC at a time, so pic is released before the image
    // list reads it.
    SelectObject(dc, old);
    // The top bit is the leftmost pixel, so 0x50 marks pixels 1 and 3. The second byte pads the
    // row to the 16 bits CreateBitmap expects.
    BYTE maskBits[2] = {0x50, 0}; // 0101: 1 = transparent
    HBITMAP mask = CreateBitmap(4, 1, 1, 1, maskBits);
    HIMAGELIST il = ImageList_Create(2, 1, ILC_COLOR4 | ILC_MASK, 2, 0);
    ASSERT_NE(il, nullptr);
    // Add returns the index of the first new image, 0, although the strip of 4 pixels is cut into
    // two images of width 2.
    EXPECT_EQ(ImageList_Add(il, pic, mask), 0);
    EXPECT_EQ(ImageList_GetImageCount(il), 2);
    HBITMAP target = CreateBitmap(2, 1, 1, 32, NULL);
    old = SelectObject(dc, target);
    RECT r{0, 0, 2, 1};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &r, green);
    // Image 1 covers strip pixels 2 and 3: the first is blue and opaque, the second is masked and
    // leaves the green fill.
    EXPECT_TRUE(ImageList_Draw(il, 1, dc, 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0)); // the background shows through
    EXPECT_FALSE(ImageList_Draw(il, 2, dc, 0, 0, ILD_NORMAL));
    // Restores the DC's own bitmap, so that target is no longer selected when it is deleted.
    SelectObject(dc, old);
    EXPECT_TRUE(ImageList_Destroy(il));
    EXPECT_FALSE(ImageList_Destroy(il));
    DeleteObject(green);
    DeleteObject(target);
    DeleteObject(mask);
    DeleteObject(pic);
    DeleteDC(dc);
}

} // namespace

namespace {

TEST_F(ComctlTest, TrackbarAndUpDownAreDrawn)
{
    HWND tb = CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, 10,
                              10, 120, 30, m_parent, (HMENU)40, NULL, NULL);
    HWND ud = CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE, 150, 10, 16, 24,
                              m_parent, (HMENU)41, NULL, NULL);
    SendMessageW(tb, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    // Repaints the parent and returns the thumb's offset from the trackbar's left edge at x 10, or
    // -1 if the edge colour isn't found. The row read is 2 below the control's top at y 10, and
    // pixels are stored row by row, w to a row.
    auto thumbColumn = [&]() {
        ui::Paint(m_parent, &px, &w, &h);
        // The thumb's raised light edge along the channel's row.
        for (int x = 10; x < 130; x++)
            if (px[(size_t)(10 + 2) * w + x] == 0xDFDFDF)
                return x - 10;
        return -1;
    };
    int left = thumbColumn();
    SendMessageW(tb, TBM_SETPOS, TRUE, 10);
    int right = thumbColumn();
    EXPECT_GE(left, 0);
    EXPECT_GT(right, left + 80); // the thumb follows the position
    // The up-down's two buttons each have dark arrow ink.
    int inkTop = 0, inkBottom = 0;
    // The control covers rows 10 to 33, so row 22 splits it into its upper and lower button. Pure
    // black pixels count as ink.
    for (int y = 10; y < 34; y++)
        for (int x = 150; x < 166; x++)
            if (px[(size_t)y * w + x] == 0)
                (y < 22 ? inkTop : inkBottom)++;
    EXPECT_GT(inkTop, 3);
    EXPECT_GT(inkBottom, 3);
    DestroyWindow(ud);
    DestroyWindow(tb);
}

} // namespace
