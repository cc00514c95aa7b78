// The UI resource module's tables beside its strings: the tool-tip text table
// and the help tables of the pages and dialogs. Both are lists of 32-bit
// pairs ending with {0, 0}, stored as raw resources.
#pragma once

#define RES_UI_TOOLTIPS   600 // {control id, string id}
#define RESID_UI_TOOLTIPS 1
#define RES_UI_HELPIDS    601 // {id, help topic}: the dialog first, then its controls

// Help tables by id, in this order.
#define HELPIDS_BASICPAGE     1
#define HELPIDS_LAYOUTPAGE    2
#define HELPIDS_ENVPAGE       3
#define HELPIDS_DECORPAGE     4
#define HELPIDS_UTILITYDOC    5
#define HELPIDS_PRINTERPAGE   6
#define HELPIDS_EQUIPPAGE     7
#define HELPIDS_FONTSUBSPAGE  8
#define HELPIDS_UTILITYPRT    9
#define HELPIDS_GRAPHICDLG    10
#define HELPIDS_PAGEMERGEDLG  11
#define HELPIDS_DUPLEXDLG     12
#define HELPIDS_OPTIONDLG     13
#define HELPIDS_EXTOPTDLG     14
#define HELPIDS_ZOOMPAPERDLG  15
#define HELPIDS_FREESIZEDLG   16
#define HELPIDS_HEADERDLG     17
#define HELPIDS_FORMDLG       18
#define HELPIDS_PRTSETTINGDLG 19
#define HELPIDS_TTFONTTBLDLG  20
#define HELPIDS_PCSET         21
#define HELPIDS_JOBCONTROL    22
#define HELPIDS_TABLES        22

// Strings of the UI resource module (at id + 10000 in the model's language).
#define UISTR_TOOLTIP_FIRST 7000
#define UISTR_TOOLTIP_LAST  7607
#define UISTR_CAPTION       9000
