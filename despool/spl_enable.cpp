// The Windows 2000 build's enable entry: the user-mode graphics DLL loads the
// despooler into its own process and takes the seven entry points from here.
// The Windows 95/98 build exports its eight entry points by ordinal too.
#include "despool.h"
#include "kernelmodule.h"

#ifdef ZV_DESPOOLER_W2K
static const INDEXADDRESS s_aSplRows[IDX_SPL_COUNT] = {
    {IDX_SPLABORT, 0, (ZVPFN)DrvSplAbort},
    {IDX_SPLCLOSE, 0, (ZVPFN)DrvSplClose},
    {IDX_SPLENDDOC, 0, (ZVPFN)DrvSplEndDoc},
    {IDX_SPLENDPAGE, 0, (ZVPFN)DrvSplEndPage},
    {IDX_SPLSTARTDOC, 0, (ZVPFN)DrvSplStartDoc},
    {IDX_SPLSTARTPAGE, 0, (ZVPFN)DrvSplStartPage},
    {IDX_SPLWRITEPRINTER, 0, (ZVPFN)DrvSplWritePrinter},
};

ZVEXPORT ULONG ZvEnable(ZVPFN *apfnTable)
{
    if (apfnTable == NULL)
        return 0;
    for (const INDEXADDRESS &row : s_aSplRows)
        apfnTable[row.wIndex] = row.pfn;
    return 1;
}
#endif

#ifdef ZV_DESPOOLER_W9X
ZVEXPORT const ZVORDINALEXPORT ZvOrdinalExports[] = {
    {DSP9X_ORDINAL_ABORT, "DrvSplAbort"},
    {DSP9X_ORDINAL_CLOSE, "DrvSplClose"},
    {DSP9X_ORDINAL_ENDDOC, "DrvSplEndDoc"},
    {DSP9X_ORDINAL_ENDPAGE, "DrvSplEndPage"},
    {DSP9X_ORDINAL_SETDEVMODE, "DrvSplSetDevmode"},
    {DSP9X_ORDINAL_STARTDOC, "DrvSplStartDoc"},
    {DSP9X_ORDINAL_STARTPAGE, "DrvSplStartPage"},
    {DSP9X_ORDINAL_WRITEPRINTER, "DrvSplWritePrinter"},
    {0, NULL},
};
#endif
