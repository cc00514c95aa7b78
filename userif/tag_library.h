// Loading the tag library by module key and binding its entries.
#pragma once

#include "taglib.h"

// Loads the library named by the TagFileModule key of the printer's data file
// and binds every entry by name. FALSE when the library is missing or any
// entry is; the record is then all zero.
BOOL ZVLoadTagLibrary(HANDLE hPrinter, TAGLIBRARY *pLib);
void ZVFreeTagLibrary(TAGLIBRARY *pLib);
