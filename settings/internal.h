// Functions the library's sources share but do not offer to other modules.
#pragma once

#include "settings.h"

// The resource's bytes inside the module (no copy) and their size; NULL when missing.
LPCVOID ZVFindResourceData(HANDLE hModule, WORD wId, WORD wType, DWORD *pcb);

// The model's source rows: count and the first row (16 bytes each).
int ZVModelSources(PCMODELINFO pmi, PCMODELINFO *ppRows);
// TRUE when a font id is in one of the model's font lists or of the
// installed option font lists.
BOOL ValidateFontId(HANDLE hModule, PCMODELINFO pmi, const DEVICEPROPERTY *pdp, WORD wFontId);
