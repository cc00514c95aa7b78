// Dialog templates of the header dialog (1220), the overlay form dialog
// (1221) and the graphics dialog (1200), each stored under its first-language
// id and its second, with the strings the decoration and environment pages
// and these dialogs show.
#include <cstdint>
#include <string>
#include <vector>

#include "resource_types.h"
#include "res_dialog.h"
#include "dialog_builder.h"
#include "uires_data.h"
#include "win/comctl.h"
#include "win/user.h"

namespace {

using namespace uires;

// Builds the header, overlay form and graphics dialogs and adds them to the resource container
// with a small table of strings. Each template function lays out its own controls first and then
// calls Buttons for the closing row, so that row comes last in the tab order. AddDocPageDialogs
// runs the three functions and stores each result under two ids.
const uint32_t kTab = WS_TABSTOP;

// Appends to the list, so it must run after the template's items are assigned; an assignment
// afterwards would throw the buttons away.
void Buttons(zvres::DialogTemplate *pd, int16_t y, bool bDefault)
{
    // WS_GROUP ends the group before it, so the arrow keys in a preceding radio group do not run
    // on into the buttons.
    pd->items.push_back(
        Item(zvres::DLG_BUTTON, IDOK, BS_DEFPUSHBUTTON | WS_GROUP | kTab, "OK", 7, y, 50, 14));
    pd->items.push_back(
        Item(zvres::DLG_BUTTON, IDCANCEL, BS_PUSHBUTTON | kTab, "Cancel", 62, y, 50, 14));
    if (bDefault)
        pd->items.push_back(
            Item(zvres::DLG_BUTTON, 10004, BS_PUSHBUTTON | kTab, "&Default", 117, y, 50, 14));
    // Buttons are 50 wide with gaps of 5. Help takes the third place at 117, or the fourth at 172
    // when the Default button is there.
    pd->items.push_back(Item(zvres::DLG_BUTTON, 10005, BS_PUSHBUTTON | kTab, "Help",
                             bDefault ? 172 : 117, y, 50, 14));
}

zvres::DialogTemplate Header()
{
    zvres::DialogTemplate d = CommonDialog(230, 130, "Header");
    // Labels and combo boxes alternate in the list, but their ids form two runs: 17200 to 17205
    // and 17206 to 17211. The last row, i = 5, has its label at 9 + 85 = 94 and its combo box at
    // 92, which clears the buttons at 108.
    for (int i = 0; i < 6; i++) {
        // The digit is the access key: "Item &1:" leads to the first combo box.
        std::string label = "Item &" + std::to_string(i + 1) + ":";
        zvres::DialogItem l = Item(zvres::DLG_STATIC, (uint16_t)(17200 + i), SS_LEFT, "", 7,
                                   (int16_t)(9 + 17 * i), 50, 8);
        l.text = label;
        d.items.push_back(l);
        d.items.push_back(Item(zvres::DLG_COMBOBOX, (uint16_t)(17206 + i),
                               CBS_DROPDOWNLIST | WS_VSCROLL | kTab, "", 60, (int16_t)(7 + 17 * i),
                               160, 80));
    }
    Buttons(&d, 108, false);
    return d;
}

zvres::DialogTemplate Form()
{
    zvres::DialogTemplate d = CommonDialog(230, 120, "Overlay form");
    // The two radio buttons are 17302 and 17304; the id between them is the details button, so the
    // pair is not an unbroken id range.
    d.items = {
        Item(zvres::DLG_STATIC, 17300, SS_LEFT, "&Form:", 7, 9, 40, 8),
        Item(zvres::DLG_COMBOBOX, 17301, CBS_DROPDOWNLIST | WS_VSCROLL | kTab, "", 50, 7, 110, 80),
        Item(zvres::DLG_BUTTON, 17303, BS_PUSHBUTTON | kTab, "De&tails...", 166, 6, 57, 14),
        Item(zvres::DLG_BUTTON, 17302, BS_AUTORADIOBUTTON | WS_GROUP | kTab, "Print the form &only",
             7, 30, 150, 10),
        Item(zvres::DLG_BUTTON, 17304, BS_AUTORADIOBUTTON, "Print the form &with the document", 7,
             44, 150, 10),
        Item(zvres::DLG_BUTTON, 17305, BS_PUSHBUTTON | kTab, "&Create...", 7, 64, 60, 14),
        Item(zvres::DLG_BUTTON, 17306, BS_PUSHBUTTON | kTab, "&Edit...", 72, 64, 60, 14),
    };
    Buttons(&d, 98, false);
    return d;
}

zvres::DialogTemplate Graphics()
{
    zvres::DialogTemplate d = CommonDialog(250, 214, "Graphics");
    // The three halftone buttons form one group, opened by WS_GROUP on 15001. The SS_OWNERDRAW
    // fields have no look of their own: Windows asks the dialog to paint them. The labels 300 and
    // 600 stand under the two ends of the resolution trackbar, which runs from 7 to 127.
    d.items = {
        Item(zvres::DLG_STATIC, 15022, SS_LEFT, "Resolution:", 7, 7, 60, 8),
        Trackbar(15024, 7, 17, 120),
        Item(zvres::DLG_STATIC, 15023, SS_LEFT, "300", 7, 35, 30, 8),
        Item(zvres::DLG_STATIC, 15025, SS_LEFT, "600", 100, 35, 30, 8),
        Item(zvres::DLG_BUTTON, 15026, BS_AUTOCHECKBOX | kTab, "&1200 dpi", 140, 19, 80, 10),
        Item(zvres::DLG_BUTTON, 15000, BS_GROUPBOX, "Halftone", 7, 48, 236, 44),
        Item(zvres::DLG_BUTTON, 15001, BS_AUTORADIOBUTTON | WS_GROUP | kTab, "&Photo, fine", 14, 60,
             100, 10),
        Item(zvres::DLG_BUTTON, 15002, BS_AUTORADIOBUTTON, "P&hoto", 14, 72, 100, 10),
        Item(zvres::DLG_BUTTON, 15003, BS_AUTORADIOBUTTON, "&Standard", 120, 60, 100, 10),
        Item(zvres::DLG_STATIC, 15006, SS_LEFT, "Brightness:", 7, 98, 60, 8),
        Item(zvres::DLG_STATIC, 15008, SS_LEFT, "Dark", 7, 126, 30, 8),
        Trackbar(15004, 7, 108, 110),
        Item(zvres::DLG_STATIC, 15011, SS_LEFT, "Light", 95, 126, 30, 8),
        Item(zvres::DLG_STATIC, 15013, SS_LEFT, "Density:", 130, 98, 60, 8),
        Trackbar(15009, 130, 108, 110),
        Item(zvres::DLG_STATIC, 15019, SS_OWNERDRAW, "", 130, 126, 16, 8),
        Item(zvres::DLG_STATIC, 15020, SS_OWNERDRAW, "", 220, 126, 16, 8),
        Item(zvres::DLG_STATIC, 15021, SS_OWNERDRAW, "", 175, 126, 16, 8),
        Item(zvres::DLG_STATIC, 15018, SS_OWNERDRAW, "", 60, 126, 16, 8),
        Item(zvres::DLG_BUTTON, 15015, BS_AUTOCHECKBOX | kTab, "&Toner save", 7, 142, 110, 10),
        Item(zvres::DLG_BUTTON, 15016, BS_AUTOCHECKBOX | kTab, "&Veq", 7, 156, 110, 10),
        Item(zvres::DLG_BUTTON, 15027, BS_AUTOCHECKBOX | kTab, "&High-speed graphics", 130, 142,
             110, 10),
    };
    Buttons(&d, 192, true);
    return d;
}

// AddStrings takes the row count from the array itself, so a new row needs no other change here.
const TextRow kStrings[] = {
    {180, "None", "なし"},
    {181, "Date", "日付"},
    {182, "Time", "時刻"},
    {183, "User name", "ユーザー名"},
    {184, "Page number", "ページ番号"},
    {185, "Copy number", "部数番号"},
    // The equipment list texts 1002..1037 are the device pages' (dialogs_devpages.cpp).
    // 9503, the long paper's resolution, is with the device dialogs' texts.
};

} // namespace

void AddDocPageDialogs(zvres::ContainerWriter *pw)
{
    // The second copy's id is 1000 higher, so these three also take 2220, 2221 and 2200.
    AddTemplate(pw, 1220, Header());
    AddTemplate(pw, 1221, Form());
    AddTemplate(pw, 1200, Graphics());
    AddStrings(pw, kStrings);
}
