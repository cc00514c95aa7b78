// The bitmaps of the UI resource module, drawn here as 4-bit device-independent
// bitmaps in the resource form (dib_builder.h). The pictures are ours: a sheet of paper
// outlined in black with a mark that tells the images of one list apart.
//   30000..30005  buttons and logos of the pages, 64 x 64
//   30100..30171  settings summary pictures, 88 x 88 (72 images)
//   30200..30203  collation strip of the settings summary, 85 x 26
//   30300..30303  graphics dialog pictures, 64 x 64
//   30400..30406  page merge and fit-to-page pictures, 64 x 64
// and the duplex dialog's binding icons 31001..31012, 32 x 32, as icon groups
// of one 16-colour image each (the image's header gives twice its height, an
// all-opaque mask follows its rows).
#include <cstdint>
#include <utility>
#include <vector>

#include "dib_builder.h"
#include "le.h"
#include "uires_data.h"

namespace {

using namespace uires;

// The 16 colours of the pictures, each row (red, green, blue): the classic
// 16-colour set with red and blue exchanged in every row, so index 12 is red
// and index 4 dark red. The table goes into the file as RGBQUAD (blue, green,
// red, 0). The stored picture of the basic page shows these colours.
const uint8_t kPalette[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                 {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                 {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                 {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
constexpr int kBlack = 0, kGrey = 8, kRed = 12, kWhite = 15;

// The table in the order the file holds it.
struct Colours
{
    Quad q[16];
    Colours()
    {
        for (int i = 0; i < 16; i++)
            q[i] = Quad{kPalette[i][2], kPalette[i][1], kPalette[i][0]}; // blue, green, red
    }
};
const Colours kColours;

// A white sheet with a black outline on a grey ground.
void Sheet(Pixels *p, int l, int t, int r, int b)
{
    for (int y = t; y <= b; y++)
        for (int x = l; x <= r; x++)
            p->Set(x, y, (x == l || x == r || y == t || y == b) ? kBlack : kWhite);
}

// One picture: a sheet with `mark` small red squares along its top edge.
std::vector<uint8_t> Picture(int cx, int cy, int mark)
{
    Pixels p(cx, cy, kGrey);
    int l = cx / 8, t = cy / 8, r = cx - cx / 8 - 1, b = cy - cy / 8 - 1;
    Sheet(&p, l, t, r, b);
    for (int i = 0; i < mark; i++) {
        int x0 = l + 2 + (i % 12) * 5, y0 = t + 2 + (i / 12) * 5;
        for (int y = y0; y < y0 + 3; y++)
            for (int x = x0; x < x0 + 3; x++)
                if (x < r && y < b)
                    p.Set(x, y, kRed);
    }
    return Dib4(p, kColours.q, 2835, (uint32_t)cy, 0); // 72 dpi
}

// A binding icon, 32 x 32: a portrait or landscape sheet with a red bar
// along its bound edge (0 left, 1 top, 2 right).
std::vector<uint8_t> BindIcon(bool bLandscape, int iEdge)
{
    constexpr int kSize = 32;
    Pixels p(kSize, kSize, kGrey);
    int l = bLandscape ? 3 : 8, t = bLandscape ? 8 : 3;
    int r = kSize - 1 - l, b = kSize - 1 - t;
    Sheet(&p, l, t, r, b);
    for (int i = 1; i <= 2; i++) {
        if (iEdge == 1) {
            for (int x = l + 1; x < r; x++)
                p.Set(x, t + i, kRed);
        } else {
            for (int y = t + 1; y < b; y++)
                p.Set(iEdge == 0 ? l + i : r - i, y, kRed);
        }
    }
    uint32_t cbMask = (kSize + 31) / 32 * 4 * kSize;
    return Dib4(p, kColours.q, 2835, 2 * kSize, cbMask);
}

// The icon group that names one icon image of the same id.
std::vector<uint8_t> IconGroup(uint16_t wId, const std::vector<uint8_t> &image)
{
    std::vector<uint8_t> d;
    LeAppend16(d, 0); // reserved
    LeAppend16(d, 1); // icons
    LeAppend16(d, 1); // one image
    d.push_back(32);
    d.push_back(32);
    d.push_back(16); // colours
    d.push_back(0);
    LeAppend16(d, 1); // planes
    LeAppend16(d, 4); // bits per pixel
    LeAppend32(d, (uint32_t)image.size());
    LeAppend16(d, wId);
    return d;
}

} // namespace

void AddBitmaps(zvres::ContainerWriter *pw)
{
    struct Range
    {
        unsigned first, count;
        int cx, cy;
    };
    const Range ranges[] = {
        {30000, 6, 64, 64}, {30100, 72, 88, 88}, {30200, 4, 85, 26},
        {30300, 4, 64, 64}, {30400, 7, 64, 64},
    };
    for (const Range &r : ranges)
        for (unsigned i = 0; i < r.count; i++)
            pw->AddRaw(zvres::RES_BITMAP, (uint16_t)(r.first + i), Picture(r.cx, r.cy, (int)i + 1));

    // The duplex dialog's binding icons: 31001 + edge for a portrait and
    // 31004 + edge for a landscape front side, 6 more for the back side,
    // where the left and right edges change places.
    for (uint16_t i = 0; i < 12; i++) {
        int iEdge = i % 3;
        if (i >= 6 && iEdge != 1)
            iEdge = 2 - iEdge;
        uint16_t wId = (uint16_t)(31001 + i);
        std::vector<uint8_t> image = BindIcon((i / 3) % 2 == 1, iEdge);
        pw->AddRaw(zvres::RES_GROUP_ICON, wId, IconGroup(wId, image));
        pw->AddRaw(zvres::RES_ICON, wId, std::move(image));
    }
}
