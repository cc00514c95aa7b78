// The module's entries: DsplStartDoc (ordinal 1, in the core) and
// DllEntryPoint (ordinal 100).
#include "dspl.h"
#include "win/loader.h"

#ifndef DLL_PROCESS_ATTACH
#define DLL_PROCESS_ATTACH 1
#endif

static HINSTANCE s_hInstance;

// Keeps the core's export in the module.
__attribute__((used)) static const PFN_DsplStartDoc s_pfnStartDoc = DsplStartDoc;

ZVEXPORT BOOL DllEntryPoint(HINSTANCE hInstance, DWORD dwReason, LPVOID pvReserved)
{
    if (dwReason == DLL_PROCESS_ATTACH)
        s_hInstance = hInstance;
    return TRUE;
}

ZVEXPORT const ZVORDINALEXPORT ZvOrdinalExports[] = {
    {DSPL_ORDINAL_STARTDOC, "DsplStartDoc"}, {DSPL_ORDINAL_ENTRY, "DllEntryPoint"}, {0, NULL}};
