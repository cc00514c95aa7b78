// Dialog templates of the device-side dialogs: printer panel settings (1210)
// with its two counter-reset confirmations (1211, 1212), extended settings
// (1205) and the spool folder and PC settings dialog (1217); the strings
// they show and the drive and folder pictures of the spool folder dialog.
// Each template is stored under its first-language id and its second.
#include <cstdint>
#include <string>
#include <vector>

#include "resource_types.h"
#include "res_dialog.h"
#include "dialog_builder.h"
#include "dib_builder.h"
#include "uires_data.h"
#include "win/comctl.h"
#include "win/user.h"

namespace {

using namespace uires;

// Builds the device-side dialogs as lists of controls and hands them, with their strings and small
// pictures, to the resource writer. The short helpers below fix the style and height of each kind
// of control, so the template functions give little more than id, text and place. AddDeviceDialogs
// is the one way in: it builds each template, stores it under two ids, then adds the string table
// and the drawn bitmaps. Nothing is kept between calls, but the ids must stay distinct within each
// resource type.
const uint32_t kTab = WS_TABSTOP;
const uint32_t kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | kTab;

// A static control takes no focus, so an "&" letter in its text moves to the next control that
// can. A label must therefore stand directly before its combo box in the item list.
zvres::DialogItem Label(uint16_t id, const char *text, int16_t x, int16_t y, int16_t cx)
{
    return Item(zvres::DLG_STATIC, id, SS_LEFT, text, x, y, cx, 8);
}

// The 80 units are the height with the list dropped down, not that of the closed box, so rows may
// stand much closer than that.
zvres::DialogItem Combo(uint16_t id, int16_t x, int16_t y, int16_t cx)
{
    return Item(zvres::DLG_COMBOBOX, id, kDropList, "", x, y, cx, 80);
}

zvres::DialogItem Check(uint16_t id, const char *text, int16_t x, int16_t y, int16_t cx)
{
    return Item(zvres::DLG_BUTTON, id, BS_AUTOCHECKBOX | kTab, text, x, y, cx, 10);
}

// The id alone decides the look: IDOK becomes the default button that Enter presses, any other id
// a plain one. A dialog should thus hold one IDOK button.
zvres::DialogItem Button(uint16_t id, const char *text, int16_t x, int16_t y, int16_t cx)
{
    return Item(zvres::DLG_BUTTON, id, (id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | kTab, text,
                x, y, cx, 14);
}

zvres::DialogTemplate PrinterPanel()
{
    zvres::DialogTemplate d = CommonDialog(330, 250, "Printer panel settings");
    // The item order is also the tab order: down the left column, then the right one, then the
    // buttons. Rows are 16 units apart, and a label sits 2 units below the top of its combo box (9
    // against 7) so that the texts line up. The right column ends at 243 + 80 = 323, which leaves
    // the same margin of 7 as on the left in a width of 330.
    d.items = {
        Label(16000, "&Power save:", 7, 9, 70),
        Combo(16001, 80, 7, 80),
        Label(16002, "Paper si&ze:", 7, 25, 70),
        Combo(16003, 80, 23, 80),
        Label(16004, "&Time-out:", 7, 41, 70),
        Combo(16005, 80, 39, 80),
        Label(16006, "&Handshake:", 7, 57, 70),
        Combo(16007, 80, 55, 80),
        Label(16008, "&Bidirectional:", 7, 73, 70),
        Combo(16009, 80, 71, 80),
        Label(16010, "Buffer PF:", 7, 89, 70),
        Combo(16011, 80, 87, 80),
        Label(16026, "Buffer UB:", 7, 105, 70),
        Combo(16027, 80, 103, 80),
        Label(16029, "Buffer AF:", 7, 121, 70),
        Combo(16030, 80, 119, 80),
        Label(16018, "&Error code:", 7, 137, 70),
        Combo(16019, 80, 135, 80),
        Label(16031, "Multi-purpose tray:", 170, 9, 70),
        Combo(16032, 243, 7, 80),
        Label(16033, "Tray 1:", 170, 25, 70),
        Combo(16034, 243, 23, 80),
        Label(16035, "Tray 2:", 170, 41, 70),
        Combo(16036, 243, 39, 80),
        Label(16037, "Tray 3:", 170, 57, 70),
        Combo(16038, 243, 55, 80),
        Check(16012, "Toner sa&ve (TE)", 170, 77, 150),
        Check(16013, "&Auto continue (AC)", 170, 89, 150),
        Check(16014, "Re&solution (SG)", 170, 101, 150),
        Check(16020, "Switch 8", 170, 113, 150),
        Check(16023, "Switch 10", 170, 125, 150),
        Label(16021, "SG:", 170, 139, 70),
        Combo(16022, 243, 137, 80),
        Button(16015, "Reset toner counter", 7, 160, 150),
        Button(16016, "Reset photoconductor counter", 170, 160, 150),
        Button(16017, "&Send to printer", 7, 180, 150),
        Button(IDOK, "OK", 7, 228, 60),
        Button(IDCANCEL, "Cancel", 72, 228, 60),
        Button(10004, "&Defaults", 196, 228, 60),
        Button(10005, "Help", 262, 228, 60),
    };
    return d;
}

// Shared by both counter resets, which differ only in caption and question. The text field is 30
// units high, room for three lines of 8, so a longer question can wrap.
zvres::DialogTemplate Confirm(const char *caption, const char *text)
{
    zvres::DialogTemplate d = CommonDialog(200, 70, caption);
    d.items = {
        Item(zvres::DLG_STATIC, 100, SS_LEFT, text, 7, 7, 186, 30),
        Button(IDOK, "OK", 82, 48, 50),
        Button(IDCANCEL, "Cancel", 140, 48, 50),
    };
    return d;
}

zvres::DialogTemplate ExtOption()
{
    zvres::DialogTemplate d = CommonDialog(260, 250, "Extended settings");
    // Two radio pairs live here, 15503 with 15504 and 15530 with 15531. WS_GROUP on the first of
    // each pair starts a new group; without it on 15530, choosing there would clear the font
    // substitution choice. Only the first button has the tab stop, and the arrow keys reach the
    // second. The "0" labels stand just right of their trackbars, which end at 86 + 130 = 216.
    d.items = {
        Label(15500, "&Bit image:", 7, 9, 60),
        Combo(15501, 70, 7, 180),
        Label(15502, "Font substitution:", 7, 27, 70),
        Item(zvres::DLG_BUTTON, 15503, BS_AUTORADIOBUTTON | WS_GROUP | kTab, "O&ff", 80, 27, 40,
             10),
        Item(zvres::DLG_BUTTON, 15504, BS_AUTORADIOBUTTON, "O&n", 124, 27, 40, 10),
        Button(15505, "&Table...", 190, 24, 60),
        Item(zvres::DLG_BUTTON, 15506, BS_GROUPBOX, "Print position", 7, 42, 246, 58),
        Label(15507, "Horizontal (mm):", 14, 56, 70),
        Label(15508, "0", 220, 56, 30),
        Trackbar(15510, 86, 53, 130),
        Label(15511, "Vertical (mm):", 14, 78, 70),
        Label(15512, "0", 220, 78, 30),
        Trackbar(15514, 86, 75, 130),
        Label(15515, "Paper type:", 7, 106, 60),
        Combo(15516, 70, 104, 100),
        Label(15517, "&Density:", 7, 124, 60),
        Combo(15518, 70, 122, 60),
        Check(15519, "S&kip blank pages", 7, 142, 200),
        Check(15520, "&Ignore the paper size", 7, 156, 200),
        Item(zvres::DLG_BUTTON, 15530, BS_AUTORADIOBUTTON | WS_GROUP | kTab,
             "Use the &printer's settings", 7, 172, 200, 10),
        Item(zvres::DLG_BUTTON, 15531, BS_AUTORADIOBUTTON, "Use the d&river's settings", 7, 184,
             200, 10),
        Check(15533, "Spool through the &operating system", 7, 200, 200),
        Button(IDOK, "OK", 7, 228, 55),
        Button(IDCANCEL, "Cancel", 67, 228, 55),
        Button(10004, "&Defaults", 137, 228, 55),
        Button(10005, "Help", 198, 228, 55),
    };
    return d;
}

zvres::DialogTemplate SpoolDir()
{
    zvres::DialogTemplate d = CommonDialog(240, 230, "Spool folder");
    zvres::DialogItem aux = Item(zvres::DLG_LISTBOX, 16606, LBS_HASSTRINGS, "", 0, 0, 10, 10);
    // Item has no parameter for this, so the flag is set afterwards, and before the list below
    // copies the item.
    aux.hidden = true;
    // The drive and folder lists are owner-drawn but still keep their strings, so the text of an
    // entry can be read back from the control although the dialog paints it.
    d.items = {
        Label(16600, "&Drive:", 7, 9, 40),
        Item(zvres::DLG_COMBOBOX, 16603, kDropList | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, "", 50, 7,
             100, 80),
        Label(16601, "Folder:", 7, 25, 40),
        Label(16604, "", 50, 25, 183),
        Item(zvres::DLG_LISTBOX, 16605,
             LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | kTab, "",
             7, 37, 226, 80),
        aux,
        Item(zvres::DLG_BUTTON, 16607, BS_GROUPBOX, "PC settings", 7, 122, 226, 78),
        Check(16608, "Use the printer's &header settings for every document", 14, 136, 212),
        Check(16609, "&Print the header", 24, 150, 150),
        Button(16610, "&Standard header...", 24, 164, 100),
        Check(16611, "Switch &reserve jobs off", 14, 184, 212),
        Button(IDOK, "OK", 7, 208, 55),
        Button(IDCANCEL, "Cancel", 67, 208, 55),
        Button(10005, "Help", 178, 208, 55),
    };
    return d;
}

// Equal texts keep separate ids, such as "Off" at 1110 and 1116. Merging them would be wrong: 1109
// and 1113 share one Japanese word but differ in English.
const TextRow kStrings[] = {
    {1052, "Print as a bit image", "ビットイメージで印刷する"},
    {1053, "Do not print as a bit image", "ビットイメージで印刷しない"},
    {1101, "1 minute", "1分"},
    {1102, "5 minutes", "5分"},
    {1103, "10 minutes", "10分"},
    {1104, "15 minutes", "15分"},
    {1107, "seconds", "秒"},
    {1108, "Short", "短い"},
    {1109, "Normal", "標準"},
    {1110, "Off", "オフ"},
    {1111, "Nibble", "ニブル"},
    {1112, "ECP", "ECP"},
    {1113, "Standard", "標準"},
    {1114, "Maximum", "最大"},
    {1115, "Minimum", "最小"},
    {1116, "Off", "オフ"},
    {1117, "On", "オン"},
    {1118, "Automatic", "自動"},
    {1119, "On", "オン"},
};

// A 16 x 16 picture of a drive or a folder on a pure blue ground, which the
// dialog draws transparent.
std::vector<uint8_t> Picture(bool bFolder, int mark)
{
    constexpr int cx = 16, cy = 16;
    // Black, pure blue (the transparent key), yellow, grey, white; the rest black.
    const Quad colours[16] = {
        {0, 0, 0}, {255, 0, 0}, {0, 255, 255}, {128, 128, 128}, {255, 255, 255}};
    // Starting from index 1 makes the whole ground the transparent key before any shape is drawn.
    Pixels p(cx, cy, 1);
    for (int y = 0; y < cy; y++)
        for (int x = 0; x < cx; x++) {
            // The folder covers rows 4 to 13, the drive only rows 5 to 11; both span columns 1 to
            // 14.
            bool inside = bFolder ? (x >= 1 && x <= 14 && y >= 4 && y <= 13)
                                  : (x >= 1 && x <= 14 && y >= 5 && y <= 11);
            bool edge =
                inside && (x == 1 || x == 14 || y == (bFolder ? 4 : 5) || y == (bFolder ? 13 : 11));
            // The tests run from the outside in: ground, black outline, then yellow for a folder
            // or grey for a drive. Pixel (1, 8) of a folder is outline, (5, 8) is yellow.
            p.Set(x, y, !inside ? 1 : edge ? 0 : bFolder ? 2 : 3);
        }
    // White dots in row 8 tell the pictures apart. Five marks fall on columns 3, 5, 7, 9 and 11; a
    // seventh would land on column 15, outside the outline.
    for (int i = 0; i < mark; i++)
        p.Set(3 + 2 * i, 8, 4);
    return Dib4(p, colours, 2835, cy, 0);
}

} // namespace

void AddDeviceDialogs(zvres::ContainerWriter *pw)
{
    // Both ids get identical bytes, here 1210 and 2210, so the captions and labels are English
    // under either; only the string table carries Japanese.
    AddTemplate(pw, 1210, PrinterPanel());
    AddTemplate(pw, 1211, Confirm("Reset toner counter", "Reset the printer's toner counter?"));
    AddTemplate(
        pw, 1212,
        Confirm("Reset photoconductor counter", "Reset the printer's photoconductor counter?"));
    AddTemplate(pw, 1205, ExtOption());
    AddTemplate(pw, 1217, SpoolDir());
    AddStrings(pw, kStrings);
    // Drives take 30600 to 30604 with one to five dots. The folders follow directly at 30605, so a
    // sixth drive would need the folder ids moved.
    for (unsigned i = 0; i < 5; i++)
        pw->AddRaw(zvres::RES_BITMAP, (uint16_t)(30600 + i), Picture(false, (int)i + 1));
    for (unsigned i = 0; i < 3; i++)
        pw->AddRaw(zvres::RES_BITMAP, (uint16_t)(30605 + i), Picture(true, (int)i + 1));
}
