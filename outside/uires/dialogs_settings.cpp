// Dialog templates of the reserve-job dialog (1222, 2222) and the
// user-defined paper size dialog (1207, 2207), with the strings they show.
// Each template is stored under its first-language id and its second.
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

// Lays out two fixed dialogs and stores them, with their message texts, in the container. The
// templates have English texts only and take no language argument, whereas each string row holds
// both languages. Both builders start from CommonDialog and replace its item list in one
// assignment, so the list order alone fixes tab order, radio groups and the control each label's
// access key leads to. AddSettingsDialogs is the single entry point and passes the results on.
zvres::DialogItem UpDown(uint16_t id, int16_t x, int16_t y)
{
    // Without UDS_AUTOBUDDY the control picks no edit by itself. The dialog code has to assign the
    // buddy at run time before UDS_SETBUDDYINT can write numbers into it.
    zvres::DialogItem it =
        Item(0, id, UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_SETBUDDYINT, "", x, y, 10, 14);
    it.className = "msctls_updown32";
    return it;
}

zvres::DialogTemplate ReserveJob()
{
    zvres::DialogTemplate d = CommonDialog(230, 170, "Reserve job");
    const uint32_t tab = WS_TABSTOP;
    // The four mode radios form one group: 17402 opens it with WS_GROUP, and the password edit
    // 17407 closes it with its own. Each label stands directly before its edit, because the access
    // key of a static control moves the focus to the next control that can take it. The id 10004
    // is the About button here but the defaults button in dialogs_pages.cpp, so a handler cannot
    // be shared by id alone.
    d.items = {
        Item(zvres::DLG_BUTTON, 17400, BS_AUTOCHECKBOX | tab, "&Reserve job", 7, 7, 150, 10),
        Item(zvres::DLG_BUTTON, 17401, BS_GROUPBOX, "Job mode", 7, 20, 216, 62),
        Item(zvres::DLG_BUTTON, 17402, BS_AUTORADIOBUTTON | WS_GROUP | tab, "&Print and keep", 14,
             32, 200, 10),
        Item(zvres::DLG_BUTTON, 17403, BS_AUTORADIOBUTTON, "Print a &sample first", 14, 44, 200,
             10),
        Item(zvres::DLG_BUTTON, 17404, BS_AUTORADIOBUTTON, "&Hold in the printer", 14, 56, 200, 10),
        Item(zvres::DLG_BUTTON, 17405, BS_AUTORADIOBUTTON, "Print with a pass&word", 14, 68, 200,
             10),
        Item(zvres::DLG_STATIC, 17406, SS_LEFT, "Pass&word:", 7, 90, 60, 8),
        Item(zvres::DLG_EDIT, 17407, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_GROUP | tab, "",
             70, 88, 50, 12),
        Item(zvres::DLG_STATIC, 17408, SS_LEFT, "4 digits, 1 to 8", 126, 90, 97, 8),
        Item(zvres::DLG_STATIC, 17409, SS_LEFT, "&User name:", 7, 108, 60, 8),
        Item(zvres::DLG_EDIT, 17410, ES_AUTOHSCROLL | WS_BORDER | tab, "", 70, 106, 100, 12),
        Item(zvres::DLG_STATIC, 17411, SS_LEFT, "&Job name:", 7, 126, 60, 8),
        Item(zvres::DLG_EDIT, 17412, ES_AUTOHSCROLL | WS_BORDER | tab, "", 70, 124, 100, 12),
        Item(zvres::DLG_BUTTON, IDOK, BS_DEFPUSHBUTTON | WS_GROUP | tab, "OK", 7, 148, 50, 14),
        Item(zvres::DLG_BUTTON, IDCANCEL, BS_PUSHBUTTON | tab, "Cancel", 62, 148, 50, 14),
        Item(zvres::DLG_BUTTON, 10004, BS_PUSHBUTTON | tab, "&About...", 117, 148, 50, 14),
        Item(zvres::DLG_BUTTON, 10005, BS_PUSHBUTTON | tab, "Help", 173, 148, 50, 14),
    };
    return d;
}

zvres::DialogTemplate FreeSize()
{
    zvres::DialogTemplate d = CommonDialog(260, 190, "User-defined size", DS_CENTER);
    const uint32_t tab = WS_TABSTOP;
    // The unit radios 15701 and 15702 form a group that ends at the width edit, the next control
    // with WS_GROUP. Both size edits accept digits only, so a size is entered as a whole count of
    // the chosen unit, with no decimal point: 210 mm is 2100 in steps of 0.1 mm. Each up-down
    // starts at 185, where its edit ends (125 + 60), and is 14 high like the edit.
    d.items = {
        Item(zvres::DLG_STATIC, 15713, SS_LEFT, "&Paper names:", 7, 7, 100, 8),
        Item(zvres::DLG_LISTBOX, 15714, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_GROUP | tab, "", 7,
             18, 110, 100),
        Item(zvres::DLG_STATIC, 15717, SS_LEFT, "&Name:", 7, 124, 100, 8),
        Item(zvres::DLG_EDIT, 15718, ES_AUTOHSCROLL | WS_BORDER | tab, "", 7, 134, 110, 12),
        Item(zvres::DLG_BUTTON, 15715, BS_PUSHBUTTON | tab, "&Save", 7, 150, 52, 14),
        Item(zvres::DLG_BUTTON, 15716, BS_PUSHBUTTON | tab, "&Delete", 65, 150, 52, 14),
        Item(zvres::DLG_BUTTON, 15700, BS_GROUPBOX, "Unit", 125, 7, 128, 36),
        Item(zvres::DLG_BUTTON, 15701, BS_AUTORADIOBUTTON | WS_GROUP | tab, "0.1 &mm", 132, 18, 110,
             10),
        Item(zvres::DLG_BUTTON, 15702, BS_AUTORADIOBUTTON, "0.01 &inch", 132, 30, 110, 10),
        Item(zvres::DLG_STATIC, 15703, SS_LEFT, "&Width:", 125, 50, 50, 8),
        Item(zvres::DLG_STATIC, 15704, SS_LEFT, "", 180, 50, 73, 8),
        Item(zvres::DLG_EDIT, 15708, ES_NUMBER | WS_BORDER | WS_GROUP | tab, "", 125, 60, 60, 14),
        UpDown(15709, 185, 60),
        Item(zvres::DLG_STATIC, 15705, SS_LEFT, "&Length:", 125, 80, 50, 8),
        Item(zvres::DLG_STATIC, 15706, SS_LEFT, "", 180, 80, 73, 8),
        Item(zvres::DLG_EDIT, 15711, ES_NUMBER | WS_BORDER | WS_GROUP | tab, "", 125, 90, 60, 14),
        UpDown(15712, 185, 90),
        Item(zvres::DLG_BUTTON, IDOK, BS_DEFPUSHBUTTON | WS_GROUP | tab, "OK", 90, 170, 50, 14),
        Item(zvres::DLG_BUTTON, IDCANCEL, BS_PUSHBUTTON | tab, "Cancel", 145, 170, 50, 14),
        Item(zvres::DLG_BUTTON, 10005, BS_PUSHBUTTON | tab, "Help", 203, 170, 50, 14),
    };
    return d;
}

// The texts the two dialogs show in message boxes.
const TextRow kStrings[] = {
    {9011, "No more papers can be saved: twenty user-defined papers are the most.",
     "これ以上用紙を保存できません。ユーザー定義用紙は20個までです。"},
    {9013, "Delete this paper?", "この用紙を削除しますか?"},
    {9014, "Delete paper", "用紙の削除"},
    {9015, "Enter a name that no standard paper has.", "標準用紙にない名前を入力してください。"},
    {9016, "There is no paper of this name.", "この名前の用紙はありません。"},
    {9045, "A paper of this name exists. Change it?", "この名前の用紙があります。変更しますか?"},
    {9046, "Fit to page prints on this paper. Delete it and switch fit to page off?",
     "この用紙はフィットページで使用中です。削除してフィットページを解除しますか?"},
    {9500, "User-defined size", "ユーザー定義サイズ"},
    {9501, "The size lies outside the range the printer takes.", "サイズがプリンタの範囲外です。"},
    {9507, "User-defined paper", "ユーザー定義用紙"},
};

} // namespace

void AddSettingsDialogs(zvres::ContainerWriter *pw)
{
    AddTemplate(pw, 1222, ReserveJob());
    AddTemplate(pw, 1207, FreeSize());
    // These rows go into the same string table as those of the watermark dialogs, so their ids
    // must stay distinct from the ones used there.
    AddStrings(pw, kStrings);
}
