// The strings of the device sheet's equipment and font substitution pages,
// and the template of the equipment settings dialog (1204, 2204) that the
// equipment page opens. Strings are stored at their id and at id + 10000.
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

// The equipment list's headings and entries, and the "none" items of the
// option lists.
const TextRow kStrings[] = {
    {1002, "No option font", "オプションフォントなし"},
    {1017, "Memory", "メモリ"},
    {1018, " MB", " MB"},
    {1019, "Option fonts", "オプションフォント"},
    {1023, "Paper source units", "給紙ユニット"},
    {1025, "Output units", "排紙ユニット"},
    {1031, " MB", " MB"},
    {1032, "Hard disk", "ハードディスク"},
    {1033, "Installed", "装着"},
    {1034, "Not installed", "未装着"},
    {1035, "Duplex unit", "両面ユニット"},
    {1036, "Installed", "装着"},
    {1037, "Not installed", "未装着"},
};

// The equipment settings dialog: memory and option fonts on the left, the
// paper source and output units in the middle, multibin, mailbox, duplex unit
// and hard disk on the right.
zvres::DialogTemplate DeviceSet()
{
    zvres::DialogTemplate d = CommonDialog(330, 176, "Equipment settings");
    const uint32_t tab = WS_TABSTOP;
    const uint32_t multi = LBS_NOTIFY | LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT | WS_BORDER |
                           WS_VSCROLL | WS_GROUP | tab;
    zvres::DialogItem upDown =
        Item(0, 15418, UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_SETBUDDYINT, "", 290, 94, 10, 12);
    upDown.className = "msctls_updown32";
    d.items = {
        Item(zvres::DLG_STATIC, 15401, SS_LEFT, "&Memory:", 7, 7, 100, 8),
        Item(zvres::DLG_COMBOBOX, 15402, CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | tab, "", 7, 18,
             70, 80),
        Item(zvres::DLG_STATIC, 15403, SS_LEFT, "MB", 80, 20, 27, 8),
        Item(zvres::DLG_STATIC, 15404, SS_LEFT, "MB", 80, 20, 27, 8),
        Item(zvres::DLG_STATIC, 15405, SS_LEFT, "Option &fonts:", 7, 38, 100, 8),
        Item(zvres::DLG_LISTBOX, 15406, multi, "", 7, 49, 100, 96),
        Item(zvres::DLG_STATIC, 15407, SS_LEFT, "&Paper source units:", 114, 7, 100, 8),
        Item(zvres::DLG_LISTBOX, 15408, multi, "", 114, 18, 100, 60),
        Item(zvres::DLG_STATIC, 15409, SS_LEFT, "&Output units:", 114, 82, 100, 8),
        Item(zvres::DLG_LISTBOX, 15410, multi, "", 114, 93, 100, 52),
        Item(zvres::DLG_STATIC, 15411, SS_LEFT, "", 221, 150, 4, 4),
        Item(zvres::DLG_STATIC, 15412, SS_LEFT, "", 226, 150, 4, 4),
        Item(zvres::DLG_STATIC, 15414, SS_LEFT, "Multi&bin mode:", 221, 7, 100, 8),
        Item(zvres::DLG_COMBOBOX, 15415, CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | tab, "", 221,
             18, 100, 80),
        Item(zvres::DLG_STATIC, 15416, SS_LEFT, "Mailbo&x:", 221, 82, 100, 8),
        Item(zvres::DLG_EDIT, 15417, ES_AUTOHSCROLL | WS_BORDER | WS_GROUP | tab, "", 221, 94, 69,
             12),
        upDown,
        Item(zvres::DLG_BUTTON, 15419, BS_AUTOCHECKBOX | WS_GROUP | tab, "&Duplex unit", 221, 114,
             100, 10),
        Item(zvres::DLG_BUTTON, 15428, BS_AUTOCHECKBOX | tab, "&Hard disk", 221, 128, 100, 10),
        Item(zvres::DLG_BUTTON, IDOK, BS_DEFPUSHBUTTON | WS_GROUP | tab, "OK", 156, 155, 50, 14),
        Item(zvres::DLG_BUTTON, IDCANCEL, BS_PUSHBUTTON | tab, "Cancel", 211, 155, 50, 14),
        Item(zvres::DLG_BUTTON, 10005, BS_PUSHBUTTON | tab, "Help", 273, 155, 50, 14),
    };
    return d;
}

// The read-only view of the substitution table.
zvres::DialogTemplate ShowSubst()
{
    zvres::DialogTemplate d = CommonDialog(250, 170, "Font substitution table");
    d.items = {
        Item(zvres::DLG_LISTBOX, 16301,
             LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_TABSTOP, "", 7, 7,
             236, 136),
        Item(zvres::DLG_COMBOBOX, 16302, CBS_DROPDOWNLIST | WS_VSCROLL, "", 7, 150, 80, 60),
        Item(zvres::DLG_BUTTON, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, "OK", 193, 150, 50, 14),
    };
    return d;
}

} // namespace

void AddDevPageDialogs(zvres::ContainerWriter *pw)
{
    AddTemplate(pw, 1204, DeviceSet());
    AddTemplate(pw, 1213, ShowSubst());
    AddStrings(pw, kStrings);
}
