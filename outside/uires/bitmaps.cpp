// The bitmaps of the UI resource module, drawn here as 4-bit device-independent
// bitmaps in the resource form (a BITMAPINFOHEADER, a 16-colour table, rows
// bottom-up, each padded to 4 bytes). The pictures are ours: a sheet of paper
// outlined in black with a mark that tells the images of one list apart.
//   30000..30005  buttons and logos of the pages, 64 x 64
//   30100..30171  settings summary pictures, 88 x 88 (72 images)
//   30200..30203  collation strip of the settings summary, 85 x 26
//   30300..30303  graphics dialog pictures, 64 x 64
//   30400..30406  page merge and fit-to-page pictures, 64 x 64
#include <cstdint>
#include <vector>

#include "uires_data.h"

namespace {

// The 16 colours of the classic palette, as RGBQUAD (blue, green, red, 0).
const uint8_t kPalette[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                 {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                 {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                 {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
constexpr int kBlack = 0, kGrey = 8, kBlue = 12, kWhite = 15;

void Put16(std::vector<uint8_t> *pb, uint32_t v)
{
    pb->push_back((uint8_t)v);
    pb->push_back((uint8_t)(v >> 8));
}
void Put32(std::vector<uint8_t> *pb, uint32_t v)
{
    Put16(pb, v & 0xFFFF);
    Put16(pb, v >> 16);
}

// One picture: a white sheet with a black outline on a grey ground, and
// `mark` small blue squares along its top edge.
std::vector<uint8_t> Picture(int cx, int cy, int mark)
{
    std::vector<int> px((size_t)cx * cy, kGrey);
    auto set = [&](int x, int y, int c) {
        if (x >= 0 && y >= 0 && x < cx && y < cy)
            px[(size_t)y * cx + x] = c;
    };
    int l = cx / 8, t = cy / 8, r = cx - cx / 8 - 1, b = cy - cy / 8 - 1;
    for (int y = t; y <= b; y++)
        for (int x = l; x <= r; x++)
            set(x, y, (x == l || x == r || y == t || y == b) ? kBlack : kWhite);
    for (int i = 0; i < mark; i++) {
        int x0 = l + 2 + (i % 12) * 5, y0 = t + 2 + (i / 12) * 5;
        for (int y = y0; y < y0 + 3; y++)
            for (int x = x0; x < x0 + 3; x++)
                if (x < r && y < b)
                    set(x, y, kBlue);
    }
    uint32_t cbRow = (uint32_t)((cx * 4 + 31) / 32 * 4);
    std::vector<uint8_t> d;
    Put32(&d, 40);
    Put32(&d, (uint32_t)cx);
    Put32(&d, (uint32_t)cy); // bottom-up
    Put16(&d, 1);
    Put16(&d, 4);
    Put32(&d, 0); // no compression
    Put32(&d, cbRow * (uint32_t)cy);
    Put32(&d, 2835); // 72 dpi
    Put32(&d, 2835);
    Put32(&d, 16);
    Put32(&d, 0);
    for (const auto &c : kPalette) {
        d.push_back(c[2]);
        d.push_back(c[1]);
        d.push_back(c[0]);
        d.push_back(0);
    }
    for (int y = cy - 1; y >= 0; y--) {
        std::vector<uint8_t> row(cbRow, 0);
        for (int x = 0; x < cx; x++)
            row[(size_t)x / 2] |= (uint8_t)(px[(size_t)y * cx + x] << ((x % 2) ? 0 : 4));
        d.insert(d.end(), row.begin(), row.end());
    }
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
}
