// The dialog templates of the property pages and the about dialog.
//
// Authored for this module: the pages fix their dialog ids and the ids and
// kinds of their controls; the positions, sizes and texts are ours. Every
// page is 252 x 218 dialog units. The document pages keep the settings
// summary (pictures 10000 and 10001, bitmap 10002) and the about and help
// buttons in a left column; the page's own controls fill the right column.
// Templates are written at their first-language id (English and Japanese)
// and at id + 1000 (English), as the language flag chooses.
#include <stdexcept>

#include "dialog_builder.h"
#include "uires_data.h"
#include "win/comctl.h"
#include "win/user.h"

namespace {

using zvres::DialogItem;
using zvres::DialogTemplate;

using uires::Text;

// Lays out one page's controls; x, y and widths in dialog units.
class Page
{
  public:
    // The caption is kept in both languages, as are the control texts; the choice falls only in
    // Build, so one Page yields both templates.
    Page(unsigned id, Text caption) : m_id(id), m_caption(caption) {}

    // The right column starts at x 104 on a document page, 8 on a device page.
    Page &Column(int x, int width)
    {
        // Sets the left edge and width that later controls are placed by and returns to the top
        // row at y 8. Call it before adding controls; a later call would start a second column at
        // the top.
        m_x = x;
        m_cx = width;
        m_y = 8;
        return *this;
    }
    // A width of 0 means the rest of the column. The last two numbers passed to Put are the
    // control's height and the distance to the next row.
    Page &Label(unsigned id, Text t, int cx = 0) { return Put(Static(id, t, SS_LEFT), cx, 9, 10); }
    Page &Check(unsigned id, Text t)
    {
        return Put(Button(id, t, BS_AUTOCHECKBOX | WS_TABSTOP), 0, 10, 12);
    }
    // Set first on the opening button of each set: WS_GROUP there starts a new group, and the
    // buttons after it belong to it until another control carries WS_GROUP.
    Page &Radio(unsigned id, Text t, bool first = false)
    {
        return Put(Button(id, t, BS_AUTORADIOBUTTON | (first ? WS_GROUP | WS_TABSTOP : 0)), 0, 10,
                   11);
    }
    Page &Push(unsigned id, Text t, int cx = 70)
    {
        return Put(Button(id, t, BS_PUSHBUTTON | WS_TABSTOP), cx, 14, 17);
    }
    Page &Combo(unsigned id, int drop = 80)
    {
        // WS_GROUP on the combo box also closes any radio group before it. The drop value is the
        // height with the list open, while the row advances by just 16, so the closed box takes
        // one line and the list opens over the controls below.
        DialogItem it = Item(id, zvres::DLG_COMBOBOX,
                             CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, {"", ""});
        return Put(it, 0, drop, 16);
    }
    // A label and a combo box on one row.
    Page &LabelCombo(unsigned label, Text t, unsigned combo)
    {
        // On a document page the label covers x 104 to 158 and the combo box starts at 160, with
        // the remaining 140 - 56 = 84 units as its width.
        Label(label, t, 54);
        Beside(56);
        return Combo(combo);
    }
    Page &Edit(unsigned id, int cx = 40)
    {
        // The advance of 0 makes Put use the height plus 4, so an edit row takes 16 units.
        return Put(Item(id, zvres::DLG_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, {"", ""}), cx,
                   12, 0);
    }
    // An up-down control beside the edit just placed.
    Page &UpDown(unsigned id)
    {
        // UDS_AUTOBUDDY pairs the control with the one before it in the list, so the edit must
        // come immediately before. It bypasses Put, which leaves the row position and the
        // last-control fields describing the edit.
        DialogItem it =
            Item(id, 0, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, {"", ""});
        it.className = "msctls_updown32";
        it.x = (int16_t)(m_lastX + m_lastCx);
        it.y = (int16_t)m_lastY;
        it.cx = 10;
        it.cy = 12;
        // The edit's row is already taken.
        m_t.items.push_back(it);
        return *this;
    }
    Page &Trackbar(unsigned id)
    {
        DialogItem it = Item(id, 0, TBS_AUTOTICKS | WS_TABSTOP, {"", ""});
        it.className = "msctls_trackbar32";
        return Put(it, 0, 18, 20);
    }
    Page &List(unsigned id, int cy, DWORD extra = 0)
    {
        return Put(Item(id, zvres::DLG_LISTBOX,
                        LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL |
                            WS_BORDER | WS_TABSTOP | extra,
                        {"", ""}),
                   0, cy, cy + 4);
    }
    Page &Group(unsigned id, Text t, int cy)
    {
        // The frame reaches 4 units beyond the column on both sides and starts 2 above the row.
        // Only 10 units are then skipped for its title, so the next controls fall inside; the
        // caller must choose a height that covers them. The last-control fields stay unchanged, so
        // Beside must not follow directly.
        DialogItem it = Button(id, t, BS_GROUPBOX);
        it.x = (int16_t)(m_x - 4);
        it.y = (int16_t)(m_y - 2);
        it.cx = (int16_t)(m_cx + 8);
        it.cy = (int16_t)cy;
        m_t.items.push_back(it);
        m_y += 10;
        return *this;
    }
    Page &OwnerButton(unsigned id, int cx, int cy)
    {
        return Put(Button(id, {"", ""}, BS_OWNERDRAW | WS_TABSTOP), cx, cy, cy + 4);
    }
    Page &Hidden()
    {
        // Applies to the control appended last, so it has to follow that control directly. The row
        // it occupies stays reserved.
        m_t.items.back().hidden = true;
        return *this;
    }
    Page &Gap(int dy)
    {
        m_y += dy;
        return *this;
    }
    // Places the next control at x + dx on the row of the last one.
    Page &Beside(int dx)
    {
        // The control before ends where this one starts.
        DialogItem &last = m_t.items.back();
        // Controls placed with width 0 run to the column's end, so the earlier one is cut to leave
        // a gap of 2. A radio at 104 with width 140, followed by Beside(70), shrinks to 68 and
        // ends at 172; the next starts at 174.
        if (last.x + last.cx > m_x + dx - 2)
            last.cx = (int16_t)(m_x + dx - 2 - last.x);
        // Going back to the last row discards the earlier control's advance, so the row's final
        // height comes from the control placed next.
        m_y = m_lastY;
        m_nextDx = dx;
        return *this;
    }

    // The settings summary and the shared buttons of a document page.
    Page &Summary()
    {
        // Each Item call also appends its text to m_texts. The five controls must therefore be
        // created in the same order in which the loop below appends them, or texts and controls
        // would no longer match.
        DialogItem pic = Item(10000, zvres::DLG_LISTBOX,
                              LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | WS_BORDER, {"", ""});
        pic.x = 6, pic.y = 8, pic.cx = 90, pic.cy = 96;
        DialogItem state = Item(10001, zvres::DLG_LISTBOX,
                                LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | WS_BORDER, {"", ""});
        state.x = 6, state.y = 108, state.cx = 90, state.cy = 62;
        DialogItem logo = Item(10002, zvres::DLG_STATIC, SS_OWNERDRAW, {"", ""});
        logo.x = 6, logo.y = 174, logo.cx = 90, logo.cy = 18;
        DialogItem about =
            Button(10003, {"&About...", "バージョン情報(&A)..."}, BS_PUSHBUTTON | WS_TABSTOP);
        about.x = 6, about.y = 198, about.cx = 43, about.cy = 14;
        DialogItem help = Button(10005, {"&Help", "ヘルプ(&H)"}, BS_PUSHBUTTON | WS_TABSTOP);
        help.x = 53, help.y = 198, help.cx = 43, help.cy = 14;
        for (const DialogItem &it : {pic, state, logo, about, help})
            m_t.items.push_back(it);
        // The left column ends at x 96, so the page's own controls start at 104 and run to 244 of
        // the page's 252 units.
        return Column(104, 140);
    }

    DialogTemplate Build(bool japanese) const
    {
        // Works on a copy, so the same page can be built once for each language.
        DialogTemplate t = m_t;
        // A property page is a child window inside the sheet, and DS_CONTROL lets the Tab key pass
        // between the two. The caption is what the sheet shows on the tab.
        t.style = WS_CHILD | DS_CONTROL | WS_CAPTION | DS_3DLOOK;
        t.cx = 252;
        t.cy = 218;
        t.caption = japanese ? m_caption.japanese : m_caption.english;
        for (size_t i = 0; i < t.items.size(); i++) {
            // Text and control are matched by index alone, so each Item call must be followed by
            // exactly one append to the item list, in the same order.
            const Text &tx = m_texts[i];
            // An item that carries a textId keeps it and gets no literal text.
            if (t.items[i].textId == 0)
                t.items[i].text = japanese ? tx.japanese : tx.english;
            // Stops the build when a control's lower edge passes 218, naming the page and control.
            // Combo boxes are exempt because their height includes the open list. Only the
            // vertical extent is checked, not the width.
            if (t.items[i].y + t.items[i].cy > 218 && t.items[i].classAtom != zvres::DLG_COMBOBOX)
                throw std::invalid_argument("page " + std::to_string(m_id) + ": control " +
                                            std::to_string(t.items[i].id) + " runs off the page");
        }
        return t;
    }
    unsigned Id() const { return m_id; }

  private:
    // Has a side effect: it records the text in m_texts at once, while the returned item still has
    // to be positioned and appended by the caller.
    DialogItem Item(unsigned id, uint16_t atom, uint32_t style, Text t)
    {
        DialogItem it;
        it.id = (uint16_t)id;
        it.classAtom = atom;
        it.style = style;
        m_texts.push_back(t);
        return it;
    }
    DialogItem Button(unsigned id, Text t, uint32_t style)
    {
        return Item(id, zvres::DLG_BUTTON, style, t);
    }
    DialogItem Static(unsigned id, Text t, uint32_t style)
    {
        return Item(id, zvres::DLG_STATIC, style, t);
    }
    Page &Put(DialogItem it, int cx, int cy, int advance)
    {
        // The offset set by Beside serves one control. It shifts the start, shortens a width of 0
        // so that the control still ends at the column's edge, and is then cleared.
        it.x = (int16_t)(m_x + m_nextDx);
        it.y = (int16_t)m_y;
        it.cx = (int16_t)(cx ? cx : m_cx - m_nextDx);
        it.cy = (int16_t)cy;
        // Remembered for UpDown, which attaches to this control's right edge, and for Beside,
        // which returns to its row.
        m_lastX = it.x;
        m_lastY = it.y;
        m_lastCx = it.cx;
        m_nextDx = 0;
        m_t.items.push_back(it);
        m_y += advance ? advance : cy + 4;
        return *this;
    }

    unsigned m_id;
    Text m_caption;
    DialogTemplate m_t;
    // Runs parallel to the items in m_t: entry i holds both languages of item i.
    std::vector<Text> m_texts;
    int m_x = 8, m_y = 8, m_cx = 236;
    int m_lastX = 0, m_lastY = 0, m_lastCx = 0, m_nextDx = 0;
};

// The tightest column of rows starts at y 8; the last check box is placed at 196 and ends at 206,
// which leaves 12 units before Build refuses the page. A further row has to fit in those.
Page Basic()
{
    Page p(1000, {"Basic", "基本設定"});
    p.Summary()
        .LabelCombo(10102, {"Paper &size:", "用紙サイズ(&S):"}, 10101)
        .Radio(10103, {"&Portrait", "縦(&P)"}, true)
        .Beside(70)
        .Radio(10104, {"&Landscape", "横(&L)"})
        .LabelCombo(10105, {"Paper s&ource:", "給紙方法(&O):"}, 10106)
        .LabelCombo(10107, {"Paper &kind:", "用紙種類(&K):"}, 10108)
        .Check(10109, {"&Manual feed", "手差し(&M)"})
        .Beside(70)
        .Check(10110, {"Co&ntinuous", "連続給紙(&N)"})
        .Label(10111, {"&Resolution:", "解像度(&R):"}, 60)
        .Beside(70)
        .Label(10136, {"", ""}, 60)
        .Hidden()
        .Trackbar(10112)
        .Label(10115, {"300", "300"}, 30)
        .Beside(55)
        .Label(10135, {"600", "600"}, 30)
        .Beside(110)
        .Label(10116, {"1200", "1200"}, 30)
        .Combo(10113)
        .Push(10114, {"&Graphics...", "グラフィックス(&G)..."})
        .LabelCombo(10117, {"Output &tray:", "排紙先(&T):"}, 10118)
        .Check(10119, {"S&hift printing", "シフト印刷(&H)"})
        .Label(10120, {"&Copies:", "部数(&C):"}, 40)
        .Beside(50)
        .Edit(10121, 36)
        .UpDown(10122)
        .Check(10123, {"C&ollate", "部単位で印刷(&O)"});
    return p;
}

// Offsets given to Beside count from the column's left edge, not from the previous control. The
// five staple radios with 28, 56, 84 and 112 thus start at x 104, 132, 160, 188 and 216.
Page Layout()
{
    Page p(1001, {"Layout", "レイアウト"});
    p.Summary()
        .Check(10201, {"&Fit to output paper", "出力用紙に合わせる(&F)"})
        .Label(10202, {"&Output paper:", "出力用紙(&O):"})
        .Combo(10203)
        .Check(10204, {"&Zoom", "拡大縮小(&Z)"})
        .Beside(60)
        .Edit(10205, 34)
        .UpDown(10206)
        .Label(10207, {"% (50-200)", "% (50-200)"})
        .Label(10208, {"Zoom from:", "基準位置:"}, 50)
        .Beside(52)
        .Radio(10209, {"Corner", "左上"}, true)
        .Beside(96)
        .Radio(10210, {"Centre", "中央"})
        .Check(10211, {"&Pages per sheet", "ページ集約(&P)"})
        .Beside(80)
        .Push(10212, {"Settings...", "設定..."}, 60)
        .Check(10213, {"&Watermark", "スタンプ(&W)"})
        .Beside(80)
        .Push(10214, {"Settings...", "設定..."}, 60)
        .Check(10215, {"&Rotate 180 degrees", "180度回転(&R)"})
        .Check(10216, {"&Duplex", "両面印刷(&D)"})
        .Beside(80)
        .Push(10217, {"Booklet...", "小冊子..."}, 60)
        .Label(10218, {"Binding:", "とじ方向:"})
        .Radio(10219, {"Left", "左"}, true)
        .Beside(46)
        .Radio(10220, {"Top", "上"})
        .Beside(92)
        .Radio(10221, {"Right", "右"})
        .Check(10222, {"&Staple", "ステープル(&S)"})
        .Label(10223, {"Staple position:", "とじ位置:"})
        .Radio(10224, {"0", "0"}, true)
        .Beside(28)
        .Radio(10225, {"1", "1"})
        .Beside(56)
        .Radio(10226, {"2", "2"})
        .Beside(84)
        .Radio(10227, {"3", "3"})
        .Beside(112)
        .Radio(10228, {"4", "4"});
    return p;
}

// The frame spans y 6 to 120 and the list inside it ends at 117. The hidden button 10409 keeps its
// row at y 161, so the buttons below it do not move up.
Page Environment()
{
    Page p(1003, {"Environment", "環境設定"});
    p.Summary()
        .Group(10404, {"Installed options", "オプション構成"}, 114)
        .Radio(10401, {"From the &printer", "プリンタから取得(&P)"}, true)
        .Radio(10402, {"From the &settings", "設定から(&S)"})
        .Push(10403, {"&Equipment...", "装備(&E)..."})
        .List(10405, 60)
        .Gap(6)
        .Push(10406, {"Status s&heet", "ステータスシート(&H)"}, 90)
        .Push(10408, {"E&xtended...", "拡張設定(&X)..."}, 90)
        .Push(10409, {"Printer settings...", "プリンタ設定..."}, 90)
        .Hidden()
        .Push(10410, {"Spool &folder...", "スプールフォルダ(&F)..."}, 90)
        .Push(10411, {"&Reserve job...", "予約ジョブ(&R)..."}, 90);
    return p;
}

Page Decoration()
{
    Page p(1005, {"Decoration", "装飾"});
    p.Summary()
        .Check(10600, {"&Watermark", "スタンプ(&W)"})
        .Push(10601, {"Watermark settings...", "スタンプ設定..."}, 100)
        .Gap(6)
        .Check(10602, {"&Header", "ヘッダー(&H)"})
        .Push(10603, {"Header settings...", "ヘッダー設定..."}, 100)
        .Gap(6)
        .Check(10604, {"&Overlay form", "オーバーレイフォーム(&O)"})
        .Push(10605, {"Form settings...", "フォーム設定..."}, 100);
    return p;
}

// The frame spans y 6 to 116, and the 40-unit owner-drawn button at y 76 ends exactly on its lower
// edge. Any row added inside needs a taller frame.
Page UtilityDoc()
{
    Page p(1004, {"Utility", "ユーティリティ"});
    p.Summary()
        .Group(10503, {"Status monitor", "ステータスモニタ"}, 110)
        .Check(10500, {"Start the &monitor for every job", "印刷ごとにモニタを起動(&M)"})
        .Label(10501, {"The status monitor is started from its own program group.",
                       "ステータスモニタは専用のプログラムから起動します。"})
        .Gap(8)
        .Label(10502, {"Shows the printer's state while it prints.",
                       "印刷中のプリンタの状態を表示します。"})
        .Gap(8)
        .Label(10504, {"Open the monitor:", "モニタを開く:"})
        .OwnerButton(10505, 40, 40)
        .Push(10506, {"Monitor &settings...", "モニタ設定(&S)..."}, 90);
    return p;
}

// Device pages have no summary, so Column is called directly and About is added by hand. The gap
// of 40 puts that button at y 198, the height it has on document pages.
Page Printer()
{
    Page p(1100, {"Paper sources", "給紙設定"});
    p.Column(8, 236)
        .Label(11000, {"&Paper sources and their forms:", "給紙方法と用紙(&P):"})
        .List(11001, 90)
        .Label(11002, {"Paper source:", "給紙方法:"}, 60)
        .Beside(64)
        .Label(11003, {"", ""}, 150)
        .Label(11004, {"&Form in this source:", "この給紙方法の用紙(&F):"})
        .Combo(11005)
        .Label(11007, {"", ""})
        .Gap(40)
        .Push(10003, {"&About...", "バージョン情報(&A)..."}, 60);
    return p;
}

// The column starts at 12 so that the frame, drawn 4 units further out, begins at 8. It spans y 6
// to 152, with the list inside ending at 149; the last button ends at 211.
Page Equipment()
{
    Page p(1101, {"Equipment", "装備"});
    p.Column(12, 228)
        .Group(11100, {"Installed options", "オプション構成"}, 146)
        .Radio(11101, {"Read from the &printer", "プリンタから取得(&P)"}, true)
        .Radio(11102, {"Take from the &settings", "設定から(&S)"})
        .Push(11103, {"&Equipment settings...", "装備の設定(&E)..."}, 100)
        .Label(11104, {"Installed:", "装備:"})
        .List(11105, 82)
        .Gap(10)
        .Push(11107, {"Printer &panel...", "プリンタパネル(&P)..."}, 100)
        .Push(11108, {"Status s&heet", "ステータスシート(&H)"}, 100)
        .Push(11109, {"Spool &folder...", "スプールフォルダ(&F)..."}, 100);
    return p;
}

// Default and About share the row at y 180: About starts at 8 + 68 = 76, past the end of Default
// at 68, so Beside has nothing to trim.
Page FontSubstitution()
{
    Page p(1102, {"Font substitution", "フォント置換"});
    p.Column(8, 236)
        .Label(11200,
               {"&TrueType font and printer font:", "TrueTypeフォントとプリンタフォント(&T):"})
        .List(11201, 110)
        .Label(11202, {"TrueType font:", "TrueTypeフォント:"}, 70)
        .Beside(74)
        .Label(11203, {"", ""}, 160)
        .Label(11204, {"&Print with:", "印刷するフォント(&P):"})
        .Combo(11205)
        .Gap(12)
        .Push(10004, {"&Default", "標準に戻す(&D)"}, 60)
        .Beside(68)
        .Push(10003, {"&About...", "バージョン情報(&A)..."}, 60);
    return p;
}

Page UtilityPrinter()
{
    Page p(1103, {"Utility", "ユーティリティ"});
    p.Column(12, 228)
        .Group(11300, {"Status monitor", "ステータスモニタ"}, 120)
        .Label(11301, {"Shows the printer's state, its trays and its consumables.",
                       "プリンタの状態、トレイ、消耗品を表示します。"})
        .Gap(10)
        .Label(11302, {"Open the monitor:", "モニタを開く:"})
        .OwnerButton(11304, 40, 40)
        .Label(11303, {"", ""})
        .Push(11305, {"Monitor &settings...", "モニタ設定(&S)..."}, 90);
    return p;
}

// A popup rather than a page, so it skips the Page layout and its height check; positions are
// absolute and the language is chosen at once. OK at x 75 with width 50 is centred in the 200
// units.
DialogTemplate About(bool japanese)
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;
    t.cx = 200;
    t.cy = 86;
    t.caption = japanese ? "バージョン情報" : "About";
    auto add = [&](uint16_t id, uint16_t atom, uint32_t style, const char *text, int16_t x,
                   int16_t y, int16_t cx, int16_t cy) {
        DialogItem it;
        it.id = id;
        it.classAtom = atom;
        it.style = style;
        it.text = text;
        it.x = x, it.y = y, it.cx = cx, it.cy = cy;
        t.items.push_back(it);
    };
    add(12141, zvres::DLG_STATIC, SS_LEFT, japanese ? "ZV プリンタドライバ" : "ZV printer driver",
        12, 12, 176, 10);
    add(12142, zvres::DLG_STATIC, SS_LEFT, japanese ? "バージョン 3.0" : "Version 3.0", 12, 26, 176,
        10);
    add(12143, zvres::DLG_STATIC, SS_LEFT, "VOLTRA / ZJL", 12, 40, 176, 10);
    add(IDOK, zvres::DLG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, "OK", 75, 62, 50, 14);
    return t;
}

void AddBoth(zvres::ContainerWriter *pw, unsigned id, const DialogTemplate &en,
             const DialogTemplate &ja)
{
    uires::AddBothLanguages(pw, id, en.Build(), ja.Build());
}

} // namespace

void AddPageDialogs(zvres::ContainerWriter *pw)
{
    // Each page is laid out once and built twice. An exception from Build passes straight through
    // this function and ends the run before the remaining dialogs are added.
    for (const Page &p : {Basic(), Layout(), Environment(), Decoration(), UtilityDoc(), Printer(),
                          Equipment(), FontSubstitution(), UtilityPrinter()})
        AddBoth(pw, p.Id(), p.Build(false), p.Build(true));
    AddBoth(pw, 1214, About(false), About(true));
}
