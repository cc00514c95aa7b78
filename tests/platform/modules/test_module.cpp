// A small code module for the loader tests: two entries by name and by
// ordinal, and one ordinal row whose name the module does not export.
#include "win/base.h"
#include "win/loader.h"

ZVEXPORT int ZvTestAdd(int a, int b)
{
    return a + b;
}
ZVEXPORT const char *ZvTestName(void)
{
    return "zvtestmod";
}
// Shows that a module shares the platform's state with its loader.
ZVEXPORT void ZvTestSetError(DWORD dwError)
{
    SetLastError(dwError);
}

ZVEXPORT const ZVORDINALEXPORT ZvOrdinalExports[] = {
    {1, "ZvTestAdd"},
    {2, "ZvTestName"},
    {7, "ZvTestNotThere"},
    {0, NULL},
};
