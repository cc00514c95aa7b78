// The data interface's working state, shared by its frame and its settings.
#pragma once

#include "ddif.h"
#include "userif.h"

enum DDOP
{
    DDOP_RANGE,
    DDOP_GET,
    DDOP_SET
};

// One call: the printer named by the caller's block, its model, device
// property record and paper table, and a copy of the block's device mode that
// the handlers edit. A Set's copy goes back into the block only on success.
struct DDCALL
{
    DDOP op;
    LONG lId;
    HANDLE hPrinter;
    HANDLE hResource;
    PMODELINFO pmi;
    PAPERTABLE *pTable;
    DEVICEPROPERTY dp;
    DRIVERDEVMODE dm;
    LPCSTR pszPrinter;
    PVOID pData;      // the output (Range, Get) or the input record (Set)
    ULONG_PTR uValue; // a Set's value for the ids that take the value itself
};

// The handlers of the settings whose values are records.
LONG DDPaperSize(DDCALL *c, BOOL bLong);
LONG DDPagesPerSheet(DDCALL *c);
LONG DDZoom(DDCALL *c);
LONG DDHalftone(DDCALL *c);
LONG DDDuplex(DDCALL *c);
LONG DDResolutionSet(DDCALL *c);
// Output tray, stapling and form memory level.
LONG DDTrays(DDCALL *c);
// Mailboxes: -3 unless the caller may administer the printer.
LONG DDMailbox(DDCALL *c);
// Watermark, through the printer's tag data.
LONG DDWatermark(DDCALL *c);
// Overlay forms (130) and extended overlay forms (260), through the form
// module.
LONG DDOverlay(DDCALL *c);
LONG DDOverlayEx(DDCALL *c);

// Shared rules.
// The paper number of a model paper id; 256 for the user size, 0 when the
// model has no such paper.
WORD DDPaperNumber(const DDCALL *c, SHORT sPaper);
// The model paper id of a paper number; 0 when no model paper has it.
SHORT DDPaperFromNumber(const DDCALL *c, WORD wNumber);
// Width, length and printable area in 0.1 mm of a model paper or the user
// size; FALSE for a paper the paper table does not know.
BOOL DDPaperArea(const DDCALL *c, SHORT sPaper, LONG *plW, LONG *plL, LONG *plPW, LONG *plPL);
// TRUE when the model prints the paper on both sides.
BOOL DDPaperDuplex(const DDCALL *c, SHORT sPaper);
// Clears layout flag 0x0004 and sets dmDuplex to 1.
void DDDuplexOff(DRIVERDEVMODE *pdm);
// TRUE when the model can print on both sides and the unit is there.
BOOL DDDuplexAvailable(const DDCALL *c);
