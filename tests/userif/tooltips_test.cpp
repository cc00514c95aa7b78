// The tool-tip table: one row per thread with pages open, claimed once and
// shared by nothing else; the same kind opened twice on a thread reuses its
// slot; a thread beyond the table's rows works without tool tips.
#include <barrier>
#include <thread>
#include <vector>

#include "platform_fixture.h"
#include "frame.h"
#include "win/comctl.h"
#include "zvplat/ui.h"

namespace {

// A dialog stand-in with one control that becomes a tool.
HWND MakeDialog()
{
    HWND dlg = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 50, 50, NULL, NULL, NULL, NULL);
    CreateWindowExW(0, u"BUTTON", u"", WS_CHILD, 0, 0, 5, 5, dlg, (HMENU)10101, NULL, NULL);
    return dlg;
}

bool AnyTooltip()
{
    return FindWindowW(TOOLTIPS_CLASSW, NULL) != NULL;
}

class TooltipRows : public ZvPlatformTest
{};

TEST_F(TooltipRows, SameKindTwiceReusesTheSlot)
{
    size_t before = zvplat::ui::WindowCount();
    HWND a = MakeDialog(), b = MakeDialog();
    ASSERT_TRUE(DoCreateDialogTooltip(a, TTKIND_DPSBASIC));
    size_t withOne = zvplat::ui::WindowCount();
    ASSERT_TRUE(DoCreateDialogTooltip(b, TTKIND_DPSBASIC));
    EXPECT_EQ(zvplat::ui::WindowCount(), withOne) << "the first tooltip went with its slot";
    EXPECT_FALSE(DoCreateDialogTooltip(b, TTKIND_NONE)) << "kind 11 has no tool tips";
    EXPECT_FALSE(DoCreateDialogTooltip(b, TTKIND_COUNT));
    EXPECT_TRUE(AnyTooltip());
    SetTTInstanceIndex(TTKIND_DPSBASIC);
    EXPECT_FALSE(AnyTooltip());
    SetTTInstanceIndex(TTKIND_ALL);
    DestroyWindow(a);
    DestroyWindow(b);
    EXPECT_EQ(zvplat::ui::WindowCount(), before);
}

TEST_F(TooltipRows, AThreadBeyondTheRowsGetsNone)
{
    std::barrier claimed(TT_ROWS + 1), done(TT_ROWS + 1);
    std::vector<std::thread> threads;
    std::vector<int> ok(TT_ROWS, 0);
    for (int i = 0; i < TT_ROWS; i++)
        threads.emplace_back([&, i] {
            HWND dlg = MakeDialog();
            ok[i] = DoCreateDialogTooltip(dlg, TTKIND_DPSLAYOUT);
            claimed.arrive_and_wait();
            done.arrive_and_wait();
            SetTTInstanceIndex(TTKIND_ALL);
            DestroyWindow(dlg);
        });
    claimed.arrive_and_wait();
    HWND dlg = MakeDialog();
    EXPECT_FALSE(DoCreateDialogTooltip(dlg, TTKIND_DPSLAYOUT)) << "every row is taken";
    done.arrive_and_wait();
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < TT_ROWS; i++)
        EXPECT_TRUE(ok[i]) << i;
    // The rows are free again.
    EXPECT_TRUE(DoCreateDialogTooltip(dlg, TTKIND_DPSLAYOUT));
    SetTTInstanceIndex(TTKIND_ALL);
    DestroyWindow(dlg);
}

} // namespace
