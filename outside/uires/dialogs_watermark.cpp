// The watermark module's share of the UI resource module: the watermark
// dialog (1218 in the model's language, 2218 otherwise), the Add/Delete
// dialog (1219 / 2219), their strings (lists, messages, tool tips) and the
// pictures of the two-state button (16734, 16735, 16738).
#include <cstdint>
#include <string>
#include <vector>

#include "res_dialog.h"
#include "dialog_builder.h"
#include "dib_builder.h"
#include "uires_data.h"

namespace {

using namespace uires;

// Window styles, as the template stores them.
constexpr uint32_t kChild = 0x40000000, kPopup = 0x80000000, kCaption = 0x00C00000,
                   kSysMenu = 0x00080000, kModalFrame = 0x80, kTab = 0x00010000,
                   kGroup = 0x00020000, kBorder = 0x00800000, kVScroll = 0x00200000;
// Button kinds are values of one field in the low four bits, not separate flags. A button takes
// exactly one of them: combining kDefPush with kAutoCheck, for instance, would give 3, which is
// just the check box.
constexpr uint32_t kPush = 0, kDefPush = 1, kAutoCheck = 3, kGroupBox = 7, kAutoRadio = 9,
                   kOwnerButton = 0xB;
// The meaning of these low bits depends on the window class: 0x80 is automatic scrolling for an
// edit but the modal frame for a dialog. Use each constant only with its own kind of control.
constexpr uint32_t kAutoHScroll = 0x80, kStaticOwner = 0xD, kStaticSunken = 0x1000;
// Kind 2 has an edit field the user can type in, kind 3 only offers the list. An owner-drawn box
// needs kHasStrings to keep the text of its entries itself; without it the box stores just a value
// for each.
constexpr uint32_t kDropDown = 2, kDropDownList = 3, kOwnerFixed = 0x10, kHasStrings = 0x200;
constexpr uint32_t kLbNotify = 1, kLbMulti = 8;

// The watermark dialogs' style: no context help.
constexpr uint32_t kWmDialogStyle = kPopup | kCaption | kSysMenu | kModalFrame;

// Style 0 is a plain left-aligned static text. The child style is missing here because the
// template functions add it to all their items at the end.
zvres::DialogItem Label(uint16_t id, const std::string &text, int16_t x, int16_t y, int16_t cx)
{
    return Item(zvres::DLG_STATIC, id, 0, text, x, y, cx, 9);
}

// Both languages share one layout; the flag selects only the texts. A changed position therefore
// affects both, and a control's size must suit the longer of its two texts.
std::vector<uint8_t> WatermarkDialogTemplate(bool bJapanese)
{
    using namespace zvres;
    DialogTemplate d = StyledDialog(kWmDialogStyle, 392, 252, bJapanese ? "透かし" : "Watermark");
    // The order is the tab order, and each label stands before its control so that its access key
    // leads there. The radios 16742 and 16743 form a group that check box 16739 ends with its own
    // kGroup. Ids 1 and 2 are the standard OK and Cancel, which Enter and Esc trigger. The heights
    // of combo boxes include the open list, so they may overlap the controls below.
    d.items = {
        Label(16700, bJapanese ? "透かし(&W):" : "&Watermark:", 7, 8, 60),
        Item(DLG_COMBOBOX, 16706, kDropDown | kOwnerFixed | kHasStrings | kVScroll | kTab, "", 7,
             18, 150, 120),
        Item(DLG_BUTTON, 16744, kPush | kTab, bJapanese ? "追加/削除(&A)..." : "&Add/Delete...",
             162, 17, 70, 14),
        Item(DLG_STATIC, 16703, kStaticOwner | kStaticSunken, "", 7, 38, 150, 180),
        Label(16707, bJapanese ? "文字/ファイル(&T):" : "&Text / file:", 165, 40, 80),
        Item(DLG_EDIT, 16704, kAutoHScroll | kBorder | kTab, "", 165, 50, 160, 12),
        Item(DLG_BUTTON, 16727, kPush | kTab, bJapanese ? "参照(&B)..." : "&Browse...", 330, 49, 55,
             14),
        Label(16709, bJapanese ? "フォント(&F):" : "&Font:", 165, 66, 60),
        Item(DLG_COMBOBOX, 16708, kDropDownList | kHasStrings | kVScroll | kTab, "", 165, 76, 110,
             100),
        Label(16712, bJapanese ? "スタイル(&S):" : "&Style:", 280, 66, 60),
        Item(DLG_LISTBOX, 16713, kLbNotify | kLbMulti | kBorder | kVScroll | kTab, "", 280, 76, 105,
             44),
        Label(16714, bJapanese ? "サイズ(&Z):" : "Si&ze:", 165, 94, 60),
        Trackbar(16715, 165, 104, 110, 14),
        Label(16711, bJapanese ? "濃度(&D):" : "&Density:", 165, 122, 60),
        Trackbar(16710, 165, 132, 110, 14),
        Label(16724, bJapanese ? "角度(&N):" : "A&ngle:", 280, 124, 40),
        Item(DLG_BUTTON, 16733, kOwnerButton | kTab, "", 322, 122, 12, 12),
        Item(DLG_EDIT, 16731, kAutoHScroll | kBorder | kTab, "", 336, 122, 24, 12),
        Label(16732, bJapanese ? "度" : "deg.", 363, 124, 22),
        Trackbar(16728, 280, 138, 105, 14),
        Label(16729, "-180", 280, 153, 20),
        Label(16730, "180", 368, 153, 17),
        Item(DLG_BUTTON, 16717, kOwnerButton | kTab, "", 165, 150, 24, 24),
        Label(16736, "", 192, 158, 60),
        Label(16720, bJapanese ? "色(&C):" : "&Colour:", 165, 178, 60),
        Item(DLG_COMBOBOX, 16721, kDropDownList | kOwnerFixed | kHasStrings | kVScroll | kTab, "",
             165, 188, 110, 100),
        Label(16700 + 50, bJapanese ? "位置(&P):" : "&Position:", 280, 166, 60),
        Item(DLG_COMBOBOX, 16701, kDropDownList | kOwnerFixed | kHasStrings | kVScroll | kTab, "",
             280, 176, 105, 100),
        Label(16746, bJapanese ? "横(&X):" : "&X:", 280, 194, 12),
        Trackbar(16740, 292, 192, 93, 14),
        Label(16747, bJapanese ? "縦(&Y):" : "&Y:", 280, 210, 12),
        Trackbar(16741, 292, 208, 93, 14),
        Item(DLG_BUTTON, 16745, kGroupBox, bJapanese ? "印刷" : "Print", 7, 220, 150, 26),
        Item(DLG_BUTTON, 16742, kAutoRadio | kGroup | kTab, bJapanese ? "前面" : "In front", 12,
             231, 65, 10),
        Item(DLG_BUTTON, 16743, kAutoRadio, bJapanese ? "背面" : "Behind", 80, 231, 65, 10),
        Item(DLG_BUTTON, 16739, kAutoCheck | kGroup | kTab,
             bJapanese ? "最初のページのみ(&O)" : "First page &only", 165, 208, 110, 10),
        Item(DLG_BUTTON, 16749, kPush | kTab, bJapanese ? "標準に戻す(&R)" : "&Restore defaults",
             165, 232, 70, 14),
        Item(DLG_BUTTON, 1, kDefPush | kGroup | kTab, "OK", 240, 232, 46, 14),
        Item(DLG_BUTTON, 2, kPush | kTab, bJapanese ? "キャンセル" : "Cancel", 290, 232, 46, 14),
        Item(DLG_BUTTON, 16702, kPush | kTab, bJapanese ? "ヘルプ(&H)" : "&Help", 340, 232, 45, 14),
    };
    // Sets the child style on every item in one place, so the entries above leave it out and a new
    // entry cannot miss it.
    for (DialogItem &it : d.items)
        it.style |= kChild;
    return d.Build();
}

// One edit, 16803, serves both kinds of watermark. The labels 16811 and 16807 lie on the same spot
// above it, and the one that fits the chosen kind is to be visible.
std::vector<uint8_t> AddDeleteDialogTemplate(bool bJapanese)
{
    using namespace zvres;
    DialogTemplate d = StyledDialog(kWmDialogStyle, 280, 150,
                                    bJapanese ? "透かしの追加/削除" : "Add or Delete Watermarks");
    // The positions in this list matter beyond the tab order, since one entry is picked out by its
    // index below. The edit 16803 carries kGroup to end the radio pair 16805 and 16806.
    d.items = {
        Label(16812, bJapanese ? "ユーザー透かし(&U):" : "&User watermarks:", 7, 7, 100),
        Item(DLG_LISTBOX, 16801, kLbNotify | kBorder | kVScroll | kTab, "", 7, 18, 100, 100),
        Label(16813, bJapanese ? "名前(&N):" : "&Name:", 115, 7, 100),
        Item(DLG_EDIT, 16802, kAutoHScroll | kBorder | kTab, "", 115, 18, 158, 12),
        Item(DLG_BUTTON, 16814, kGroupBox, bJapanese ? "種類" : "Kind", 115, 34, 158, 24),
        Item(DLG_BUTTON, 16805, kAutoRadio | kGroup | kTab, bJapanese ? "文字(&T)" : "&Text", 121,
             44, 60, 10),
        Item(DLG_BUTTON, 16806, kAutoRadio, bJapanese ? "ビットマップ(&M)" : "Bit&map", 185, 44, 80,
             10),
        Label(16811, bJapanese ? "文字(&X):" : "Te&xt:", 115, 62, 100),
        Label(16807, bJapanese ? "ファイル(&F):" : "&File:", 115, 62, 100),
        Item(DLG_EDIT, 16803, kAutoHScroll | kBorder | kGroup | kTab, "", 115, 72, 158, 12),
        Item(DLG_BUTTON, 16804, kPush | kTab, bJapanese ? "参照(&B)..." : "&Browse...", 218, 88, 55,
             14),
        Item(DLG_BUTTON, 16808, kPush | kTab, bJapanese ? "設定(&S)" : "&Set", 115, 106, 50, 14),
        Item(DLG_BUTTON, 16810, kPush | kTab, bJapanese ? "削除(&D)" : "&Delete", 169, 106, 50, 14),
        Item(DLG_BUTTON, 1, kDefPush | kGroup | kTab, "OK", 169, 130, 50, 14),
        Item(DLG_BUTTON, 2, kPush | kTab, bJapanese ? "キャンセル" : "Cancel", 223, 130, 50, 14),
    };
    // Index 8, counted from 0, is label 16807. Adding or removing an entry before it means
    // changing this number, or another control would be hidden. The text label at index 7 stays
    // visible, which matches a dialog that opens on a text watermark.
    d.items[8].hidden = true; // the file label shows only for bitmap marks
    for (DialogItem &it : d.items)
        it.style |= kChild;
    return d.Build();
}

// Each row holds an id, the English text and the Japanese text. Some texts recur under two ids,
// such as 1609 and 1702, so that each dialog has its own set and one can be reworded without the
// other.
const TextRow kStrings[] = {
    {9601, "Centre", "中央"},
    {9602, "Top left", "左上"},
    {9603, "Top right", "右上"},
    {9604, "Bottom left", "左下"},
    {9605, "Bottom right", "右下"},
    {9613, "Black", "黒"},
    {9614, "Blue", "青"},
    {9615, "Green", "緑"},
    {9616, "Cyan", "シアン"},
    {9617, "Red", "赤"},
    {9618, "Magenta", "マゼンタ"},
    {9619, "Yellow", "黄"},
    {9622, "Change Watermark", "透かしの変更"},
    {9623, "Delete the selected watermark?", "選択した透かしを削除しますか?"},
    {9624, "Delete Watermark", "透かしの削除"},
    {9625, "Replace the content of this watermark?", "この透かしの内容を置き換えますか?"},
    {9626, "Bitmap Too Large", "ビットマップが大きすぎます"},
    {9627, "Open Bitmap", "ビットマップを開く"},
    {9628, "Watermark", "透かし"},
    {9629, "The bitmap file cannot be opened.", "ビットマップファイルを開けません。"},
    {9630, "The file is not a usable bitmap.", "使用できるビットマップではありません。"},
    {9631, "The bitmap file is too large.", "ビットマップファイルが大きすぎます。"},
    {9632, "No more user watermarks can be added.", "これ以上ユーザー透かしを追加できません。"},
    {9633, "Bold", "太字"},
    {9634, "Italic", "斜体"},
    {9635, "Underline", "下線"},
    {9636, "Circle", "円で囲む"},
    {9637, "Box", "枠で囲む"},
    {9638, "This name belongs to a predefined watermark.", "この名前は定義済みの透かしです。"},
    {9639, "Enter a name for the watermark.", "透かしの名前を入力してください。"},
    {9640, "Enter the text of the watermark.", "透かしの文字を入力してください。"},
    {9641, "Enter the bitmap file of the watermark.",
     "透かしのビットマップファイルを入力してください。"},
    {1600, "Where the watermark is placed on the page.", "透かしを置く位置です。"},
    {1601, "Shows help for this dialog.", "このダイアログのヘルプを表示します。"},
    {1602, "The page with the watermark.", "透かしを置いたページです。"},
    {1603, "The text of the watermark.", "透かしの文字です。"},
    {1604, "The watermarks of this printer.", "このプリンタの透かしです。"},
    {1605, "The font of the text.", "文字のフォントです。"},
    {1606, "How dark the watermark prints.", "透かしの濃さです。"},
    {1607, "The style of the text.", "文字のスタイルです。"},
    {1608, "The size of the watermark.", "透かしの大きさです。"},
    {1609, "The bitmap file of the watermark.", "透かしのビットマップファイルです。"},
    {1610, "The colour of the watermark.", "透かしの色です。"},
    {1611, "Chooses the bitmap file.", "ビットマップファイルを選びます。"},
    {1612, "The angle of the text.", "文字の角度です。"},
    {1613, "The angle in degrees.", "角度(度)です。"},
    {1614, "Turns the angle the other way.", "角度の向きを反対にします。"},
    {1615, "Prints the watermark on the first page only.", "最初のページにだけ印刷します。"},
    {1616, "Moves the watermark across.", "透かしを横に動かします。"},
    {1617, "Moves the watermark up or down.", "透かしを縦に動かします。"},
    {1618, "Prints the watermark in front of the page.", "透かしをページの前面に印刷します。"},
    {1619, "Prints the watermark behind the page.", "透かしをページの背面に印刷します。"},
    {1620, "Adds or deletes user watermarks.", "ユーザー透かしを追加または削除します。"},
    {1621, "Restores the standard settings of this watermark.", "この透かしを標準に戻します。"},
    {1700, "Your own watermarks.", "ユーザー透かしです。"},
    {1701, "The name of the watermark.", "透かしの名前です。"},
    {1702, "The bitmap file of the watermark.", "透かしのビットマップファイルです。"},
    {1703, "Chooses the bitmap file.", "ビットマップファイルを選びます。"},
    {1704, "A watermark of text.", "文字の透かしです。"},
    {1705, "A watermark of a bitmap.", "ビットマップの透かしです。"},
    {1706, "Stores the watermark.", "透かしを保存します。"},
    {1707, "Closes without choosing.", "選ばずに閉じます。"},
    {1708, "Deletes the watermark.", "透かしを削除します。"},
    {1709, "The text of the watermark.", "透かしの文字です。"},
};

// A 24 x 24 picture, 4 bits, of the preview button's states: a frame with
// `mark` bars.
std::vector<uint8_t> ButtonPicture(int mark)
{
    const int cx = 24, cy = 24;
    // Black but for grey (8), pure blue (12) and white (15).
    Quad colours[16] = {};
    // The bytes of a colour run blue, green, red, as in a Windows colour table, so {255, 0, 0} is
    // blue and not red.
    colours[8] = {128, 128, 128};
    colours[12] = {255, 0, 0};
    colours[15] = {255, 255, 255};
    // Starts from palette index 15, so the pixels the loop skips stay white.
    Pixels p(cx, cy, 15);
    // Bars are one pixel high and three rows apart, at y 5, 8 and 11 for marks 1 to 3, and run
    // from x 5 to 18. For y 8, (8 - 5) / 3 = 1, so that bar appears once mark is at least 2. Rows
    // between bars fail the remainder test.
    for (int y = 0; y < cy; y++)
        for (int x = 0; x < cx; x++) {
            // Draws lines at 2 and 21 in both directions. Each condition looks at one coordinate
            // only, so the lines run the full 24 pixels and cross near the corners instead of
            // stopping there. This test comes first, so a bar can never overwrite the frame.
            if (x == 2 || x == cx - 3 || y == 2 || y == cy - 3)
                p.Set(x, y, 0);
            else if (y > 4 && y < cy - 5 && ((y - 5) / 3) < mark && (y - 5) % 3 == 0 && x > 4 &&
                     x < cx - 5)
                p.Set(x, y, mark == 3 ? 8 : 12);
        }
    return Dib4(p, colours, 0, cy, 0);
}

} // namespace

// The English template is passed before the Japanese one, the same order as in the other dialog
// files; swapping the two would exchange the languages without any error, since both are plain
// byte vectors.
void AddWatermarkDialogs(zvres::ContainerWriter *pw)
{
    // The model's-language templates in both languages, the others in English.
    AddBothLanguages(pw, 1218, WatermarkDialogTemplate(false), WatermarkDialogTemplate(true));
    AddBothLanguages(pw, 1219, AddDeleteDialogTemplate(false), AddDeleteDialogTemplate(true));
    AddStrings(pw, kStrings);
    // The pictures hold no text, so each is stored once under a single id instead of once per
    // language. Marks 1, 2 and 3 go to 16734, 16735 and 16738; the ids are not consecutive, so
    // they cannot be computed from the mark.
    pw->AddRaw(zvres::RES_BITMAP, 16734, ButtonPicture(1));
    pw->AddRaw(zvres::RES_BITMAP, 16735, ButtonPicture(2));
    pw->AddRaw(zvres::RES_BITMAP, 16738, ButtonPicture(3));
}
