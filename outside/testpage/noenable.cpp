// A module that exports something, but not ZvEnable.
#include "win/base.h"

ZVEXPORT ULONG ZvSomethingElse(void)
{
    return 0;
}
