// The equipment settings dialog driven as a user drives it: memory, the
// option font rules, duplex unit and hard disk, the mailbox number, the
// document sheet's locks, and a working copy that only OK commits.
#include <cstring>
#include <string>
#include <vector>

#include "devsheet_fixture.h"
#include "dlg_device_set.h"

namespace ui = zvplat::ui;

namespace {

#define CARD_A 2101
#define CARD_B 2102
#define SLOT2  2201

class DeviceSetDlgTest : public DevSheetTest
{
  protected:
    void TearDown() override
    {
        Release(m_p, FreeUiData);
        DevSheetTest::TearDown();
    }
    bool Open(const char *pszModel = UI_OFFICE, WORD wKind = UISHEET_DEVICE)
    {
        if (!InstallModel(pszModel))
            return false;
        m_p = FillUiData(m_hPrinter, NULL,
                         wKind == UISHEET_DOCUMENT ? UIMODE_DOCUMENT : UIMODE_DEVICE, NULL);
        if (m_p == NULL)
            return false;
        m_p->wSheetKind = wKind;
        m_p->dwMayChange = 1;
        return true;
    }
    void SetFonts(std::vector<WORD> ids)
    {
        m_p->pDevProp->wFontCount = (WORD)ids.size();
        for (int i = 0; i < DP_MAX_FONTS; i++) {
            WORD w = i < (int)ids.size() ? ids[i] : 0;
            memcpy((BYTE *)m_p->pDevProp + offsetof(DEVICEPROPERTY, awFontIds) + 2 * i, &w, 2);
        }
    }
    std::vector<WORD> Fonts() const
    {
        std::vector<WORD> v;
        for (int i = 0; i < m_p->pDevProp->wFontCount && i < DP_MAX_FONTS; i++) {
            WORD w;
            memcpy(&w, (BYTE *)m_p->pDevProp + offsetof(DEVICEPROPERTY, awFontIds) + 2 * i, 2);
            v.push_back(w);
        }
        return v;
    }
    INT_PTR Run()
    {
        WORD wId = m_p->dwLangFlag ? IDD_DEVICESET : (WORD)(IDD_DEVICESET + 1000);
        return DialogBoxParamW(m_p->hUIResource, MAKEINTRESOURCEW(wId), NULL, fnDeviceSetDlg,
                               (LPARAM)m_p);
    }
    static std::vector<WORD> SelectedIds(HWND dlg)
    {
        std::vector<WORD> v;
        HWND list = GetDlgItem(dlg, 15406);
        int n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++)
            if (SendMessageW(list, LB_GETSEL, (WPARAM)i, 0) > 0)
                v.push_back((WORD)SendMessageW(list, LB_GETITEMDATA, (WPARAM)i, 0));
        return v;
    }

    PUIDATA m_p = NULL;
};

// The list shows "no font", the first table's fonts and the second's; each
// click applies the rules to the installed fonts of the first group.
TEST_F(DeviceSetDlgTest, OptionFontRules)
{
    struct Case
    {
        const char *what;
        std::vector<WORD> installed;
        std::vector<int> clicks; // list items toggled in turn
        std::vector<WORD> after;
        std::vector<WORD> selected; // item data of the selected items
    } cases[] = {
        {"a font chosen while none is installed", {}, {1}, {CARD_A}, {CARD_A}},
        {"a new font when every slot is taken drops the oldest",
         {CARD_A, CARD_B},
         {3},
         {SLOT2, CARD_A},
         {CARD_A, SLOT2}},
        {"deselecting one of two", {CARD_A, CARD_B}, {1}, {CARD_B}, {CARD_B}},
        {"no font chosen again empties the list", {CARD_A}, {0}, {}, {0}},
        {"two fonts one after the other", {}, {2, 1}, {CARD_A, CARD_B}, {CARD_A, CARD_B}},
    };
    ASSERT_TRUE(Open());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetFonts(c.installed);
        m_p->wChangeFlags = 0;
        std::vector<WORD> items, selected;
        ui::Push(ui::RunAction("items", [&](HWND dlg) {
            HWND list = GetDlgItem(dlg, 15406);
            for (int i = 0; i < (int)SendMessageW(list, LB_GETCOUNT, 0, 0); i++)
                items.push_back((WORD)SendMessageW(list, LB_GETITEMDATA, (WPARAM)i, 0));
        }));
        for (int i : c.clicks)
            ui::Push(ui::ChooseAction(15406, i));
        ui::Push(ui::RunAction("selected", [&](HWND dlg) { selected = SelectedIds(dlg); }));
        ui::Push(ui::OkAction());
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(items, (std::vector<WORD>{0, CARD_A, CARD_B, SLOT2}));
        EXPECT_EQ(Fonts(), c.after);
        EXPECT_EQ(selected, c.selected);
        EXPECT_TRUE(m_p->wChangeFlags & 0x04);
    }
}

// Memory is listed in MB from the stored KB, and duplex unit and hard disk
// follow their boxes; OK commits everything and asks the basic page to refresh.
TEST_F(DeviceSetDlgTest, MemoryDuplexAndHardDiskCommittedOnOk)
{
    ASSERT_TRUE(Open());
    DEVICEPROPERTY before;
    memcpy(&before, m_p->pDevProp, sizeof(before));
    std::vector<std::u16string> memory;
    ui::Push(ui::RunAction("start", [&](HWND dlg) {
        memory = ComboLines(GetDlgItem(dlg, 15402));
        EXPECT_EQ(ComboText(GetDlgItem(dlg, 15402)), u"32");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, 15403)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, 15404)));
        EXPECT_EQ(GetDlgItem(dlg, 15411), nullptr);
        EXPECT_EQ(IsDlgButtonChecked(dlg, 15419), (UINT)BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dlg, 15428), (UINT)BST_CHECKED);
    }));
    ui::Push(ui::ChooseAction(15402, u"128"));
    ui::Push(ui::ClickAction(15419));
    ui::Push(ui::ClickAction(15428));
    ui::Push(ui::ClickAction(15428));
    ui::Push(ui::OkAction());
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(memory, (std::vector<std::u16string>{u"32", u"64", u"128"}));
    const DEVICEPROPERTY &dp = *m_p->pDevProp;
    EXPECT_EQ(+dp.lMemory, 131072);
    EXPECT_EQ(+dp.dwUnitFlags, (DWORD)DPU_HARDDISK);
    EXPECT_TRUE(m_p->wRefreshBits & 0x01);
    EXPECT_TRUE(m_p->wChangeFlags & 0x02);
    // Nothing else of the record moved.
    DEVICEPROPERTY expect = before;
    expect.lMemory = 131072;
    expect.dwUnitFlags = DPU_HARDDISK;
    // OK in mailbox mode stores the number shown (none: the first mailbox).
    expect.dwMailboxFlags = 0x01;
    EXPECT_EQ(memcmp(&dp, &expect, sizeof(dp)), 0);
    // The record's property buffer is what it was before the dialog.
    EXPECT_EQ(m_p->pBidiProperty, nullptr);
}

TEST_F(DeviceSetDlgTest, CancelLeavesTheRecordAsItWas)
{
    ASSERT_TRUE(Open());
    DEVICEPROPERTY before;
    memcpy(&before, m_p->pDevProp, sizeof(before));
    DEVICEPROPERTY other{};
    m_p->pBidiProperty = &other; // a buffer the printer reading still holds
    ui::Push(ui::ChooseAction(15402, u"64"));
    ui::Push(ui::ChooseAction(15406, 1));
    ui::Push(ui::ClickAction(15419));
    ui::Push(ui::TypeAction(15417, u"3"));
    ui::Push(ui::CancelAction());
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(memcmp(m_p->pDevProp, &before, sizeof(before)), 0);
    EXPECT_EQ(m_p->pBidiProperty, &other);
    EXPECT_EQ(m_p->wRefreshBits & 0x01, 0);
    m_p->pBidiProperty = NULL;
}

// The mailbox number typed in mailbox mode is kept inside the unit's range
// (1..5 for unit 371) and becomes the mask; the document sheet stores it in
// the record's mailbox flags and keeps the device's settings locked.
TEST_F(DeviceSetDlgTest, MailboxNumberBecomesTheMask)
{
    struct Case
    {
        WORD wKind;
        const char16_t *typed;
        DWORD dwMask;
    } cases[] = {
        {UISHEET_DEVICE, u"0", 0x01},   {UISHEET_DEVICE, u"4", 0x08},
        {UISHEET_DEVICE, u"9", 0x10},   {UISHEET_DEVICE, u"-3", 0x10}, // a huge number
        {UISHEET_DOCUMENT, u"2", 0x02},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.wKind) + zvplat::Utf16ToUtf8(c.typed));
        if (m_p)
            FreeUiData(m_p);
        m_p = NULL;
        Reinstall(UI_OFFICE);
        m_p = FillUiData(m_hPrinter, NULL,
                         c.wKind == UISHEET_DOCUMENT ? UIMODE_DOCUMENT : UIMODE_DEVICE, NULL);
        ASSERT_NE(m_p, nullptr);
        m_p->wSheetKind = c.wKind;
        m_p->dwMayChange = 1;
        m_p->dwMailboxFlags = 0;
        m_p->pDevProp->dwMailboxFlags = 0x04; // mailbox 3
        bool bDoc = c.wKind == UISHEET_DOCUMENT;
        ui::Push(ui::RunAction("start", [&](HWND dlg) {
            EXPECT_EQ(ItemText(dlg, 15417), bDoc ? u"0" : u"3");
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, 15417)));
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, 15415)) != 0, !bDoc);
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, 15402)) != 0, !bDoc);
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, 15406)) != 0, !bDoc);
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, 15419)) != 0, !bDoc);
        }));
        ui::Push(ui::TypeAction(15417, c.typed));
        ui::Push(ui::OkAction());
        EXPECT_EQ(Run(), 1);
        if (bDoc) {
            EXPECT_EQ(m_p->dwMailboxFlags, c.dwMask);
            EXPECT_EQ(+m_p->pDevProp->dwMailboxFlags, 0x04u);
        } else {
            EXPECT_EQ(+m_p->pDevProp->dwMailboxFlags, c.dwMask);
        }
    }
}

// Without the right to change settings the lists and boxes are locked; a
// model without mailbox units or duplex unit shows none of their controls.
TEST_F(DeviceSetDlgTest, LocksAndHiddenControls)
{
    ASSERT_TRUE(Open(UI_DESK, UISHEET_DEVICE_NOCHG));
    m_p->dwMayChange = 0;
    ui::Push(ui::RunAction("look", [&](HWND dlg) {
        for (int id : {15402, 15406, 15428})
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, id))) << id;
        for (int id : {15414, 15415, 15416, 15417, 15418, 15419})
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, id))) << id;
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, 15428)));
    }));
    ui::Push(ui::OkAction());
    EXPECT_EQ(Run(), 1);
    // The edge values of the tray-to-mode rule.
    EXPECT_EQ(ChangeMultiBinModeID(301), 0);
    EXPECT_EQ(ChangeMultiBinModeID(302), 1);
    EXPECT_EQ(ChangeMultiBinModeID(305), 4);
    EXPECT_EQ(ChangeMultiBinModeID(306), 0);
}

// From the equipment page: the dialog's OK changes the list at once, and
// the sheet's OK stores the change.
TEST_F(DeviceSetDlgTest, EquipmentPageShowsAndStoresTheDialogsChanges)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    ui::Script go;
    go.Page(u"Equipment").Click(11103).Click(15419).Ok();
    go.Start();
    std::vector<std::u16string> lines;
    ui::Push(ui::RunAction("look", [&](HWND sheet) {
        lines = ListLines(GetDlgItem(ui::Script::CurrentPage(sheet), 11105));
    }));
    ui::Script s;
    s.Ok();
    EXPECT_TRUE(DeviceSheet(s));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 3], u"\tNot installed"); // the duplex unit
    DEVICEPROPERTY dp;
    ASSERT_TRUE(Stored(&dp));
    EXPECT_EQ(+dp.dwUnitFlags, (DWORD)DPU_HARDDISK);
}

} // namespace

namespace {

// A click on an item of a multiple-selection list of the dialog: it toggles,
// takes the focus and the dialog hears of the change.
void ToggleItem(HWND dlg, int id, int i)
{
    HWND h = GetDlgItem(dlg, id);
    BOOL bOn = SendMessageW(h, LB_GETSEL, (WPARAM)i, 0) > 0;
    SendMessageW(h, LB_SETSEL, (WPARAM)!bOn, (LPARAM)i);
    SendMessageW(h, LB_SETCARETINDEX, (WPARAM)i, 0);
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), (LPARAM)h);
}

} // namespace

// The paper source unit list shows the model's units with the installed one
// selected; taking it out edits the dialog's working copy, which only OK
// commits.
TEST_F(DeviceSetDlgTest, SourceUnitListEditsTheWorkingCopy)
{
    ASSERT_TRUE(Open(UI_OFFICE));
    ASSERT_EQ(+m_p->pDevProp->wOptCount, 1);
    PUIDATA p = m_p;
    for (bool bOk : {false, true}) {
        SCOPED_TRACE(bOk ? "OK" : "Cancel");
        ui::Push(ui::RunAction("take the unit out", [p](HWND dlg) {
            HWND list = GetDlgItem(dlg, 15408);
            ASSERT_GT(SendMessageW(list, LB_GETCOUNT, 0, 0), 1);
            int ai[8];
            ASSERT_EQ(SendMessageW(list, LB_GETSELITEMS, 8, (LPARAM)ai), 1);
            ToggleItem(dlg, 15408, ai[0]);
            ASSERT_NE(p->pBidiProperty, p->pDevProp);
            EXPECT_EQ(+p->pBidiProperty->wOptCount, 0);
            EXPECT_EQ(+p->pDevProp->wOptCount, 1) << "the record waits for OK";
        }));
        ui::Push(bOk ? ui::OkAction() : ui::CancelAction());
        EXPECT_EQ(Run(), bOk ? 1 : 2);
        EXPECT_EQ(ui::CancelledLoops(), 0);
        EXPECT_EQ(+m_p->pDevProp->wOptCount, bOk ? 0 : 1);
        EXPECT_EQ(m_p->pBidiProperty, nullptr) << "the slot is given back";
    }
}
