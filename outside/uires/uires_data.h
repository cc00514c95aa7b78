// The UI resource module's readable source: what the generator collects.
#pragma once

#include <string>
#include <vector>

#include "res_dialog.h"
#include "res_writer.h"

struct UiString
{
    unsigned id;
    std::string english;
    std::string japanese;
};

// One help table: the dialog's first-language id, then its controls.
struct HelpTable
{
    unsigned tableId;
    unsigned dialogId;
    std::vector<unsigned> controls;
};

// One page or dialog's share of the tool-tip text table.
struct TooltipGroup
{
    unsigned dialogId;
    std::string english; // what the page or dialog sets, for the tip texts
    std::string japanese;
    std::vector<unsigned> controls;
};

const std::vector<UiString> &UiStrings(bool bHighEnd);
const std::vector<HelpTable> &HelpTables();
const std::vector<TooltipGroup> &TooltipGroups();
void AddBitmaps(zvres::ContainerWriter *pw);

// Dialog templates, one function per source file, each called once by the
// generator: the property pages and the about dialog (dialogs_pages.cpp).
void AddPageDialogs(zvres::ContainerWriter *pw);
void AddWatermarkDialogs(zvres::ContainerWriter *pw);
// The templates and texts of the reserve-job and user-defined size dialogs.
void AddSettingsDialogs(zvres::ContainerWriter *pw);
// The layout page's dialogs and the fit-to-page dialog.
void AddLayoutPageDialogs(zvres::ContainerWriter *pw);
// The device-side dialogs: printer panel, extended settings, spool folder.
void AddDeviceDialogs(zvres::ContainerWriter *pw);
// The header, overlay form and graphics dialogs and the decoration and
// environment pages' texts (dialogs_docpages.cpp).
void AddDocPageDialogs(zvres::ContainerWriter *pw);
// The equipment settings dialog and the strings of the device sheet's pages.
void AddDevPageDialogs(zvres::ContainerWriter *pw);
