// The module's exports by ordinal; the callers in this driver set bind
// WatermarkDialog and MakingTextStamp by name.
#include "win/loader.h"
#include "wm_dialog.h"

ZVEXPORT const ZVORDINALEXPORT ZvOrdinalExports[] = {
    {101, "WaterAddDeleteDlg"},
    {102, "MakingTextStamp"},
    {103, "CreateSmallDIB"},
    {104, "CreateTextWatermarkBitmap"},
    {105, "ReadDib"},
    {106, "ReadResDib"},
    {0, NULL},
};
