// Building the bitmap part of a pattern record from an engine surface.
#pragma once

#include "journal/journal.h"

// Size of the whole surface's bitmap part, 0 for a format the records lack.
DWORD BitmapObj_GetFullSize(SURFOBJ *pso);
// Fills exactly that many bytes: head, colour table (colour or grey), rows.
BOOL BitmapObj_Fill(PDEV *pPDev, SURFOBJ *pso, XLATEOBJ *pxlo, PBYTE pb, DWORD cb);
