// GDI controls for tests and tools. Not a Windows interface.
#pragma once

#include <string>
#include <vector>

#include "win/gdi.h"

namespace zvplat::gdi {

struct FontFamily
{
    std::u16string face;
    bool trueType = true;
};

// The families EnumFontFamilies(Ex) reports, in the given order (duplicates
// and '@' faces included), instead of the machine's fontconfig families; an
// empty list goes back to the machine's.
void SetFontFamilies(std::vector<FontFamily> families);

} // namespace zvplat::gdi
