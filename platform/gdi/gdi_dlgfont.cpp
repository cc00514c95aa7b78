// The dialog font: its handle and its base units, through which dialog units
// become pixels. The base units are those of an 8-point sans face at 96 dpi
// (6 by 13 pixels), scaled by the point size, so layouts do not move with
// the build of the font library.
#include <string>

#include "win/base.h"

namespace zvui {

void DialogBaseUnits(const std::u16string &, int pointSize, int *cx, int *cy)
{
    if (pointSize <= 0)
        pointSize = 8;
    *cx = (6 * pointSize + 4) / 8;
    *cy = (13 * pointSize + 4) / 8;
}

HANDLE DialogFont(const std::u16string &, int)
{
    return nullptr;
}

void PaintWindow(HWND, HDC) {}

} // namespace zvui
