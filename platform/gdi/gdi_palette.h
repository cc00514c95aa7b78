// Logical palettes and the screen's system palette, for the DC, bitmap and
// bits calls of the other GDI areas.
#pragma once

#include <memory>
#include <vector>

#include "gdi/gdi_objects.h"

namespace zvgdi {

struct Palette : GdiObject
{
    DWORD Type() const override { return OBJ_PAL; }
    std::vector<PALETTEENTRY> entries;
};

// The machine's screen depth, and whether the screen has a system palette
// (8 bits a pixel).
int ScreenBpp();
bool PaletteScreen();
// NUMCOLORS of the screen: its fixed colours, -1 above 8 bits.
int ScreenColorCount();

// The stock DEFAULT_PALETTE: the 20 fixed colours.
std::shared_ptr<GdiObject> MakeDefaultPalette();

// Gives an 8-bit device bitmap of a palette screen the system palette as its
// table, kept up to date as palettes are realised.
void FollowSystemPalette(const std::shared_ptr<Bitmap> &b);

// The colour table a DIB of `bpp` bits (1, 4 or 8) fetched from `src` carries:
// src's own at its own depth, else black and white, the 16 standard colours,
// or for 8 bits the system palette (palette screen) or the standard table of
// 256 colours.
std::vector<RGBQUAD> DeliveredColors(const Bitmap &src, int bpp);

} // namespace zvgdi
