// The engine's form enumeration for a kernel-mode driver: the spooler's forms.
#include "win/engine.h"
#include "win/spooler.h"
#include "zvplat/machine.h"
#include "base/entry.h"

ZVAPI BOOL APIENTRY EngEnumForms(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                                 LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    return zvplat::Entry(__func__, FALSE, [&] {
        return EnumFormsW(hPrinter, Level, pForm, cbBuf, pcbNeeded, pcReturned);
    });
}
