// The dialogs of the layout page and the fit-to-page dialog: page merge
// (1201), duplex and booklet (1203), fit to page (1206), each also at id +
// 1000 in English.
#include <cstdint>
#include <string>
#include <vector>

#include "dialog_builder.h"
#include "uires_data.h"
#include "win/comctl.h"
#include "win/user.h"

namespace {

using zvres::DialogItem;
using zvres::DialogTemplate;

using uires::Text;

// Builds three popup dialogs from fixed lists of controls and stores each in a container in
// English and Japanese. A builder is given its language when constructed and resolves each text as
// the control is added, so it yields one language and AddBoth runs every dialog function twice.
// The chained calls append to one item list, whose order sets the tab order, the extent of each
// radio group and the edit an up-down pairs with. Title and size go in first, because Buttons
// measures from them.
class Dialog
{
  public:
    Dialog(bool japanese, Text caption, int16_t cx, int16_t cy) : m_ja(japanese)
    {
        m_t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        m_t.cx = cx;
        m_t.cy = cy;
        m_t.caption = T(caption);
    }
    Dialog &Add(uint16_t id, uint16_t atom, uint32_t style, Text t, int16_t x, int16_t y,
                int16_t cx, int16_t cy, bool hidden = false)
    {
        DialogItem it;
        it.id = id;
        it.classAtom = atom;
        it.style = style;
        it.text = T(t);
        it.x = x;
        it.y = y;
        it.cx = cx;
        it.cy = cy;
        it.hidden = hidden;
        m_t.items.push_back(it);
        return *this;
    }
    // WS_GROUP on the first button opens a group that lasts until the next control with WS_GROUP.
    // Arrow keys and automatic unchecking stay inside it, so the other buttons of the set must
    // leave the flag off.
    Dialog &Radio(uint16_t id, Text t, int16_t x, int16_t y, int16_t cx, bool first = false)
    {
        return Add(id, zvres::DLG_BUTTON, BS_AUTORADIOBUTTON | (first ? WS_GROUP | WS_TABSTOP : 0u),
                   t, x, y, cx, 10);
    }
    Dialog &Check(uint16_t id, Text t, int16_t x, int16_t y, int16_t cx)
    {
        return Add(id, zvres::DLG_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP, t, x, y, cx, 10);
    }
    Dialog &Label(uint16_t id, Text t, int16_t x, int16_t y, int16_t cx)
    {
        return Add(id, zvres::DLG_STATIC, SS_LEFT, t, x, y, cx, 9);
    }
    Dialog &Edit(uint16_t id, int16_t x, int16_t y)
    {
        return Add(id, zvres::DLG_EDIT, ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP,
                   {"", ""}, x, y, 26, 12);
    }
    // Must directly follow its Edit: UDS_AUTOBUDDY takes the control before it as the buddy that
    // shows the number. Edits are 26 wide, so one at x 100 has its arrows at 126.
    Dialog &UpDown(uint16_t id, int16_t x, int16_t y)
    {
        Add(id, 0, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, {"", ""}, x, y,
            10, 12);
        // The up-down class has no predefined atom, so the item goes in with atom 0 and the entry
        // just appended gets the class name.
        m_t.items.back().className = "msctls_updown32";
        return *this;
    }
    // 0xFFFF is -1 in 16 bits, the customary id of a control no code addresses, so several frames
    // can share it.
    Dialog &Group(Text t, int16_t x, int16_t y, int16_t cx, int16_t cy)
    {
        return Add(0xFFFF, zvres::DLG_BUTTON, BS_GROUPBOX, t, x, y, cx, cy);
    }
    // OK, Cancel and Help along the bottom edge.
    Dialog &Buttons(bool help = true)
    {
        // Buttons are 50 wide and 54 apart: three take 158 units, two take 104, and 4 stay free at
        // the right. In the 232-wide dialog x is 70 and Help ends at 228.
        int16_t y = (int16_t)(m_t.cy - 20), x = (int16_t)(m_t.cx - (help ? 162 : 108));
        Add(IDOK, zvres::DLG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, {"OK", "OK"}, x, y, 50, 14);
        Add(IDCANCEL, zvres::DLG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, {"Cancel", "キャンセル"},
            (int16_t)(x + 54), y, 50, 14);
        if (help)
            Add(10005, zvres::DLG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, {"&Help", "ヘルプ(&H)"},
                (int16_t)(x + 108), y, 50, 14);
        return *this;
    }
    std::vector<uint8_t> Build() const { return m_t.Build(); }

  private:
    std::string T(Text t) const { return m_ja ? t.japanese : t.english; }
    bool m_ja;
    DialogTemplate m_t;
};

std::vector<uint8_t> PageMerge(bool ja)
{
    Dialog d(ja, {"Pages per Sheet", "ページ集約"}, 232, 150);
    // Radios 15104 to 15106 and 15107 to 15110 are two groups laid over the same rows from y 46.
    // They are alternatives, and the template leaves it to the running dialog which set to show.
    d.Group({"Pages", "ページ数"}, 6, 4, 220, 26)
        .Radio(15101, {"&2 pages", "2ページ(&2)"}, 14, 15, 80, true)
        .Radio(15102, {"&4 pages", "4ページ(&4)"}, 110, 15, 80)
        .Group({"Order", "並び順"}, 6, 34, 220, 76)
        .Radio(15104, {"Left to right", "左から右"}, 14, 46, 96, true)
        .Radio(15105, {"Right to left", "右から左"}, 14, 60, 96)
        .Radio(15106, {"Top to bottom", "上から下"}, 14, 74, 96)
        .Radio(15107, {"Across, then down", "横に並べて下へ"}, 14, 46, 96, true)
        .Radio(15108, {"Down, then across", "縦に並べて右へ"}, 14, 60, 96)
        .Radio(15109, {"Across from the right", "右から横に"}, 14, 74, 96)
        .Radio(15110, {"Down from the right", "右から縦に"}, 14, 88, 96);
    // Seven owner-drawn pictures, three to a row: 15112 lands at (116, 46), 15115 opens the second
    // row at (116, 66) and 15118 stands alone at (116, 86).
    for (uint16_t id = 15112; id <= 15118; id++)
        d.Add(id, zvres::DLG_STATIC, SS_OWNERDRAW, {"", ""},
              (int16_t)(116 + ((id - 15112) % 3) * 34), (int16_t)(46 + ((id - 15112) / 3) * 20), 30,
              18);
    d.Check(15111, {"Print page &frames", "枠を印刷(&F)"}, 8, 114, 120).Buttons();
    return d.Build();
}

std::vector<uint8_t> Duplex(bool ja)
{
    Dialog d(ja, {"Duplex and Booklet", "両面・小冊子"}, 250, 214);
    // 15319 sits on the same spot as 15316, as an alternative within one radio group; 15320 opens
    // the next group. The defaults button's y of 194 matches the row Buttons computes as 214 - 20.
    d.Group({"Binding margin", "とじしろ"}, 6, 4, 238, 50)
        .Add(15301, zvres::DLG_STATIC, SS_ICON, {"", ""}, 12, 16, 20, 20)
        .Label(15302, {"&Front (mm):", "表面(&F) (mm):"}, 38, 20, 60)
        .Edit(15303, 100, 18)
        .UpDown(15304, 126, 18)
        .Add(15306, zvres::DLG_STATIC, SS_ICON, {"", ""}, 140, 16, 20, 20)
        .Label(15307, {"&Back (mm):", "裏面(&B) (mm):"}, 164, 20, 44)
        .Edit(15308, 208, 18)
        .UpDown(15309, 234, 18)
        .Group({"Start on", "印刷開始面"}, 6, 58, 238, 24)
        .Radio(15312, {"F&ront side", "表面から(&R)"}, 14, 68, 90, true)
        .Radio(15313, {"Bac&k side", "裏面から(&K)"}, 120, 68, 90)
        .Group({"Booklet", "小冊子"}, 6, 86, 238, 100)
        .Check(15314, {"&Print as a booklet", "小冊子印刷(&P)"}, 14, 98, 120)
        .Label(15315, {"Opening:", "開き方向:"}, 14, 112, 50)
        .Radio(15316, {"Open to the left", "左開き"}, 66, 112, 84, true)
        .Radio(15317, {"Open to the right", "右開き"}, 150, 112, 84)
        .Radio(15318, {"Open upwards", "上開き"}, 66, 124, 84)
        .Radio(15319, {"Open upwards", "上開き"}, 66, 112, 84)
        .Radio(15320, {"&Whole booklet", "一括(&W)"}, 14, 140, 90, true)
        .Radio(15321, {"&Sections of", "分冊(&S)"}, 14, 154, 70)
        .Edit(15322, 86, 152)
        .UpDown(15323, 112, 152)
        .Label(15324, {"sheets", "枚ずつ"}, 126, 154, 40)
        .Add(10004, zvres::DLG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, {"&Defaults", "標準に戻す(&D)"},
             6, 194, 60, 14)
        .Buttons();
    return d.Build();
}

std::vector<uint8_t> FitPage(bool ja)
{
    Dialog d(ja, {"Fit to Page", "用紙に合わせる"}, 200, 66);
    // The combo box's height of 90 counts its open list, so it may exceed the dialog's 66 units.
    d.Label(15601,
            {"The printer cannot print this paper. Print on:",
             "この用紙には印刷できません。出力用紙:"},
            8, 8, 184)
        .Add(15602, zvres::DLG_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, {"", ""}, 8,
             22, 184, 90)
        .Buttons(false);
    return d.Build();
}

void AddBoth(zvres::ContainerWriter *pw, uint16_t id, std::vector<uint8_t> (*make)(bool))
{
    uires::AddBothLanguages(pw, id, make(false), make(true));
}

} // namespace

void AddLayoutPageDialogs(zvres::ContainerWriter *pw)
{
    AddBoth(pw, 1201, PageMerge);
    AddBoth(pw, 1203, Duplex);
    AddBoth(pw, 1206, FitPage);
    // The dialogs' messages are in the module's one string table (strings.cpp).
}
