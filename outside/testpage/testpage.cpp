// Test page module: fills every page-module entry, logs each call it receives
// to <root>/testpage.log, and writes one line per drawing call through the
// PDEV's output module so that a test can follow a call to the port file.
#include <cstdio>
#include <cstring>
#include <string>

#include "kernelmodule.h"
#include "outputops.h"
#include "pdev.h"
#include "standin.h"

// The module hands out its entries through ZvEnable, which copies s_aRows into the caller's table
// and returns this tail size. From then on each entry records its call through Log. StartDoc,
// EndDoc, SendPage and BitBlt also find the PDEV behind their surface and send a text line through
// Emit. The tail is the block of bytes directly behind the PDEV; EnablePDEV reads it, so the size
// checked there and the size returned must stay the same.
#define TESTPAGE_TAIL 64

namespace {

void Log(const std::string &line)
{
    zvstandin::AppendLog("testpage.log", line);
}

// The write function is looked up again on each call, so nothing about the output module is cached
// here. Without a function or an open output context the text is dropped silently, while the log
// line still exists. The PDEV itself must be real.
void Emit(PDEV *pPDev, const std::string &text)
{
    PFN_OutWrite pfnWrite = (PFN_OutWrite)pPDev->aModules[KMSLOT_OUTPUT].apfn[OUTIDX_WRITE];
    // The length leaves out the closing zero: "STARTDOC\n" goes out as 9 bytes.
    if (pfnWrite != NULL && pPDev->pOutputContext != NULL)
        pfnWrite(pPDev->pOutputContext, text.data(), (DWORD)text.size());
}

PDEV *SurfacePDev(SURFOBJ *pso)
{
    return pso ? (PDEV *)pso->dhpdev : NULL;
}

BOOL EnablePDEV(PDEV *pPDev, DRIVERDEVMODE *, ULONG *, DEVINFO *)
{
    // The tail must arrive zeroed.
    const BYTE *pbTail = (const BYTE *)(pPDev + 1);
    // The caller must have allocated these bytes past the structure. One non-zero byte is enough
    // to refuse the PDEV, and the log then shows the reason in place of the plain name.
    for (int i = 0; i < TESTPAGE_TAIL; i++)
        if (pbTail[i] != 0) {
            Log("EnablePDEV tail-not-zero");
            return FALSE;
        }
    Log("EnablePDEV");
    return TRUE;
}

void DisablePDEV(PDEV *)
{
    Log("DisablePDEV");
}

// A real device surface of the printable size (A4 at 600 dpi when the PDEV
// has none), hooking the eight drawing entries a journal-style module hooks.
HSURF EnableSurface(PDEV *pPDev)
{
    Log("EnableSurface");
    SIZEL sizl = {pPDev->lPrintableWidth, pPDev->lPrintableLength};
    // One missing dimension replaces both, so the two never come from different sources. 210 mm at
    // 600 dpi is 4960.6, rounded to 4961, and 297 mm gives 7016.
    if (sizl.cx <= 0 || sizl.cy <= 0)
        sizl = SIZEL{4961, 7016};
    HSURF hsurf = EngCreateDeviceSurface((DHSURF)pPDev, sizl, BMF_24BPP);
    if (hsurf == NULL)
        return NULL;
    // Each flag here needs its row in s_aRows, because a hooked call is sent to the module's own
    // entry.
    const FLONG flHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH |
                          HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_COPYBITS;
    // The handle has not reached the caller yet, so a failure must delete the surface here or it
    // would leak.
    if (!EngAssociateSurface(hsurf, pPDev->hdev, flHooks)) {
        EngDeleteSurface(hsurf);
        return NULL;
    }
    return hsurf;
}

void DisableSurface(PDEV *pPDev)
{
    Log("DisableSurface");
    // EnableSurface only returns its handle, so this field is for the caller to fill in.
    if (pPDev->hsurf != NULL)
        EngDeleteSurface(pPDev->hsurf);
}

BOOL StartDoc(SURFOBJ *pso, LPWSTR, DWORD dwJobId)
{
    Log("StartDoc " + std::to_string(dwJobId));
    Emit(SurfacePDev(pso), "STARTDOC\n");
    return TRUE;
}

BOOL EndDoc(SURFOBJ *pso, FLONG)
{
    Log("EndDoc");
    Emit(SurfacePDev(pso), "ENDDOC\n");
    return TRUE;
}

// Log only: the port file gets no mark for the start of a page, just SENDPAGE at its end.
BOOL StartPage(SURFOBJ *)
{
    Log("StartPage");
    return TRUE;
}

BOOL SendPage(SURFOBJ *pso)
{
    Log("SendPage");
    Emit(SurfacePDev(pso), "SENDPAGE\n");
    return TRUE;
}

BOOL BitBlt(SURFOBJ *psoTrg, SURFOBJ *, SURFOBJ *, CLIPOBJ *, XLATEOBJ *, RECTL *prclTrg, POINTL *,
            POINTL *, BRUSHOBJ *, POINTL *, ROP4 rop4)
{
    char line[96];
    // A missing rectangle prints as four zeros. Rop CCCC on a rectangle from 0,0 to 100,50 gives
    // "BitBlt CCCC 0,0,100,50".
    snprintf(line, sizeof(line), "BitBlt %04X %d,%d,%d,%d", rop4, prclTrg ? prclTrg->left : 0,
             prclTrg ? prclTrg->top : 0, prclTrg ? prclTrg->right : 0,
             prclTrg ? prclTrg->bottom : 0);
    Log(line);
    Emit(SurfacePDev(psoTrg), std::string(line) + "\n");
    return TRUE;
}

// This and the entries below report success without drawing or writing to the port.
BOOL CopyBits(SURFOBJ *, SURFOBJ *, CLIPOBJ *, XLATEOBJ *, RECTL *, POINTL *)
{
    Log("CopyBits");
    return TRUE;
}
BOOL StretchBlt(SURFOBJ *, SURFOBJ *, SURFOBJ *, CLIPOBJ *, XLATEOBJ *, COLORADJUSTMENT *, POINTL *,
                RECTL *, RECTL *, POINTL *, ULONG)
{
    Log("StretchBlt");
    return TRUE;
}
BOOL TextOut(SURFOBJ *, STROBJ *, FONTOBJ *, CLIPOBJ *, RECTL *, RECTL *, BRUSHOBJ *, BRUSHOBJ *,
             POINTL *, MIX)
{
    Log("TextOut");
    return TRUE;
}
BOOL StrokePath(SURFOBJ *, PATHOBJ *, CLIPOBJ *, XFORMOBJ *, BRUSHOBJ *, POINTL *, LINEATTRS *, MIX)
{
    Log("StrokePath");
    return TRUE;
}
BOOL FillPath(SURFOBJ *, PATHOBJ *, CLIPOBJ *, BRUSHOBJ *, POINTL *, MIX, FLONG)
{
    Log("FillPath");
    return TRUE;
}
BOOL StrokeAndFillPath(SURFOBJ *, PATHOBJ *, CLIPOBJ *, XFORMOBJ *, BRUSHOBJ *, LINEATTRS *,
                       BRUSHOBJ *, POINTL *, MIX, FLONG)
{
    Log("StrokeAndFillPath");
    return TRUE;
}
BOOL LineTo(SURFOBJ *, CLIPOBJ *, BRUSHOBJ *, LONG, LONG, LONG, LONG, RECTL *, MIX)
{
    Log("LineTo");
    return TRUE;
}
BOOL RealizeBrush(BRUSHOBJ *, SURFOBJ *, SURFOBJ *, SURFOBJ *, XLATEOBJ *, ULONG)
{
    Log("RealizeBrush");
    return TRUE;
}

// Banding and dithering are left out, as a journal-style page module has them.
const INDEXADDRESS s_aRows[] = {
    {IDX_ENABLEPDEV, 0, (ZVPFN)EnablePDEV},
    {IDX_DISABLEPDEV, 0, (ZVPFN)DisablePDEV},
    {IDX_ENABLESURFACE, 0, (ZVPFN)EnableSurface},
    {IDX_DISABLESURFACE, 0, (ZVPFN)DisableSurface},
    {IDX_STARTDOC, 0, (ZVPFN)StartDoc},
    {IDX_ENDDOC, 0, (ZVPFN)EndDoc},
    {IDX_STARTPAGE, 0, (ZVPFN)StartPage},
    {IDX_TEXTOUT, 0, (ZVPFN)TextOut},
    {IDX_BITBLT, 0, (ZVPFN)BitBlt},
    {IDX_STRETCHBLT, 0, (ZVPFN)StretchBlt},
    {IDX_STROKEPATH, 0, (ZVPFN)StrokePath},
    {IDX_FILLPATH, 0, (ZVPFN)FillPath},
    {IDX_STROKEANDFILLPATH, 0, (ZVPFN)StrokeAndFillPath},
    {IDX_LINETO, 0, (ZVPFN)LineTo},
    {IDX_COPYBITS, 0, (ZVPFN)CopyBits},
    {IDX_REALIZEBRUSH, 0, (ZVPFN)RealizeBrush},
    {IDX_SENDPAGE, 0, (ZVPFN)SendPage},
};

} // namespace

ZVEXPORT ULONG ZvEnable(ZVPFN *apfnTable)
{
    // Only the indexes listed in s_aRows are written; the caller's other slots keep what they
    // held.
    for (const INDEXADDRESS &row : s_aRows)
        apfnTable[row.wIndex] = row.pfn;
    Log("ZvEnable");
    return TESTPAGE_TAIL;
}
