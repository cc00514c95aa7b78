// The journal module's export: ZvEnable fills the page-module slot with the
// handlers and returns the size of the PDEV tail the module keeps its state in.
#include "jnl_module.h"
#include "kernelmodule.h"
#include "win/loader.h"

namespace {

const INDEXADDRESS JnlIndexAddress[] = {
    {IDX_ENABLEPDEV, 0, (ZVPFN)JnlEnablePDEV},
    {IDX_DISABLEPDEV, 0, (ZVPFN)JnlDisablePDEV},
    {IDX_ENABLESURFACE, 0, (ZVPFN)JnlEnableSurface},
    {IDX_DISABLESURFACE, 0, (ZVPFN)JnlDisableSurface},
    {IDX_RESETPDEV, 0, (ZVPFN)JnlResetPDEV},
    {IDX_STARTDOC, 0, (ZVPFN)JnlStartDoc},
    {IDX_ENDDOC, 0, (ZVPFN)JnlEndDoc},
    {IDX_STARTPAGE, 0, (ZVPFN)JnlStartPage},
    {IDX_TEXTOUT, 0, (ZVPFN)JnlTextOut},
    {IDX_BITBLT, 0, (ZVPFN)JnlBitBlt},
    {IDX_STRETCHBLT, 0, (ZVPFN)JnlStretchBlt},
    {IDX_STROKEPATH, 0, (ZVPFN)JnlStrokePath},
    {IDX_FILLPATH, 0, (ZVPFN)JnlFillPath},
    {IDX_STROKEANDFILLPATH, 0, (ZVPFN)JnlStrokeAndFillPath},
    {IDX_LINETO, 0, (ZVPFN)JnlLineTo},
    {IDX_COPYBITS, 0, (ZVPFN)JnlCopyBits},
    {IDX_REALIZEBRUSH, 0, (ZVPFN)JnlRealizeBrush},
    {IDX_SENDPAGE, 0, (ZVPFN)JnlSendPage},
#ifndef ZV_KERNEL_MODE
    {IDX_STRETCHBLTROP, 0, (ZVPFN)JnlStretchBltROP},
#endif
};

} // namespace

ZVEXPORT ULONG ZvEnable(ZVPFN *apfnTable)
{
    if (apfnTable == NULL)
        return 0;
    for (const INDEXADDRESS &row : JnlIndexAddress)
        apfnTable[row.wIndex] = row.pfn;
    return sizeof(JNLPDEV);
}

ZVEXPORT const ZVORDINALEXPORT ZvOrdinalExports[] = {{1, "ZvEnable"}, {0, NULL}};
