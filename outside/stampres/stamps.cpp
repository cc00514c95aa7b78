// The pictures of the stamp resource module: a word in block letters of a
// small pixel font of our own, inside a frame, drawn at build time into a
// packed DIB (info header, colour table, rows bottom-up, each padded to 4
// bytes). The stamps differ in bit depth and header form the way pictures
// taken from different sources do.
#include "stampres_data.h"

#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "le.h"
#include "stampres.h"

namespace {

constexpr int kGlyphW = 5, kGlyphH = 7;
constexpr int kCell = 4;            // pixels of one font cell
constexpr int kFrame = 1, kPad = 2; // cells of frame and of padding inside it

// Block letters, 5 x 7 cells, '#' inked.
using Glyph = std::array<const char *, kGlyphH>;

const std::map<char, Glyph> &Glyphs()
{
    static const std::map<char, Glyph> glyphs = {
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
        {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
        {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'N', {"#...#", "##..#", "##..#", "#.#.#", "#..##", "#..##", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    };
    return glyphs;
}

// One stamp as an 8-bit picture: 0 frame, 1 letters, 2 ground inside the
// frame, 3 margin; the writers map these to colour indexes.
struct Picture
{
    int cx = 0, cy = 0;
    std::vector<uint8_t> px; // top-down
};

enum : uint8_t
{
    kInkFrame = 0,
    kInkLetter = 1,
    kGround = 2,
    kMargin = 3,
};

Picture Draw(const std::string &word)
{
    const int n = (int)word.size();
    const int cellsW = n * (kGlyphW + 1) - 1 + 2 * (1 + kFrame + kPad);
    const int cellsH = kGlyphH + 2 * (1 + kFrame + kPad);
    Picture p;
    p.cx = cellsW * kCell;
    p.cy = cellsH * kCell;
    p.px.assign((size_t)p.cx * p.cy, kMargin);
    auto fillCells = [&](int x0, int y0, int w, int h, uint8_t v) {
        for (int y = y0 * kCell; y < (y0 + h) * kCell; y++)
            for (int x = x0 * kCell; x < (x0 + w) * kCell; x++)
                p.px[(size_t)y * p.cx + x] = v;
    };
    fillCells(1, 1, cellsW - 2, cellsH - 2, kInkFrame);
    fillCells(1 + kFrame, 1 + kFrame, cellsW - 2 - 2 * kFrame, cellsH - 2 - 2 * kFrame, kGround);
    const int x0 = 1 + kFrame + kPad, y0 = 1 + kFrame + kPad;
    for (int i = 0; i < n; i++) {
        auto it = Glyphs().find(word[(size_t)i]);
        if (it == Glyphs().end())
            throw std::invalid_argument(std::string("no glyph for '") + word[(size_t)i] + "'");
        for (int gy = 0; gy < kGlyphH; gy++)
            for (int gx = 0; gx < kGlyphW; gx++)
                if (it->second[(size_t)gy][gx] == '#')
                    fillCells(x0 + i * (kGlyphW + 1) + gx, y0 + gy, 1, 1, kInkLetter);
    }
    return p;
}

void PutInfoHeader(std::vector<uint8_t> *pb, const Picture &p, int bpp, uint32_t cColors,
                   uint32_t cbImage)
{
    LeAppend32(*pb, 40);
    LeAppend32(*pb, (uint32_t)p.cx);
    LeAppend32(*pb, (uint32_t)p.cy); // positive: rows bottom-up
    LeAppend16(*pb, 1);
    LeAppend16(*pb, (uint16_t)bpp);
    LeAppend32(*pb, 0); // no compression
    LeAppend32(*pb, cbImage);
    LeAppend32(*pb, 2835); // 72 dpi
    LeAppend32(*pb, 2835);
    LeAppend32(*pb, cColors);
    LeAppend32(*pb, 0);
}

// Rows bottom-up, `bpp` 1 or 8, each value mapped through `index`.
void PutRows(std::vector<uint8_t> *pb, const Picture &p, int bpp, const uint8_t index[4])
{
    const size_t cbRow = (size_t)((p.cx * bpp + 31) / 32 * 4);
    for (int y = p.cy - 1; y >= 0; y--) {
        std::vector<uint8_t> row(cbRow, 0);
        for (int x = 0; x < p.cx; x++) {
            uint8_t v = index[p.px[(size_t)y * p.cx + x]];
            if (bpp == 8)
                row[(size_t)x] = v;
            else if (v)
                row[(size_t)x / 8] |= (uint8_t)(0x80 >> (x % 8));
        }
        pb->insert(pb->end(), row.begin(), row.end());
    }
}

uint32_t ImageSize(const Picture &p, int bpp)
{
    return (uint32_t)((p.cx * bpp + 31) / 32 * 4 * p.cy);
}

// One bit with a 40-byte header; `inkFirst`: entry 0 is black, else white.
std::vector<uint8_t> OneBit(const Picture &p, bool inkFirst)
{
    std::vector<uint8_t> d;
    PutInfoHeader(&d, p, 1, 2, ImageSize(p, 1));
    const uint8_t black[4] = {0, 0, 0, 0}, white[4] = {255, 255, 255, 0};
    for (const uint8_t *e : {inkFirst ? black : white, inkFirst ? white : black})
        d.insert(d.end(), e, e + 4);
    const uint8_t ink = inkFirst ? 0 : 1;
    const uint8_t index[4] = {ink, ink, (uint8_t)(1 - ink), (uint8_t)(1 - ink)};
    PutRows(&d, p, 1, index);
    return d;
}

// Eight bits over a table of 256 greys: the letters dark grey, the frame
// black, on white.
std::vector<uint8_t> EightBit(const Picture &p)
{
    std::vector<uint8_t> d;
    PutInfoHeader(&d, p, 8, 256, ImageSize(p, 8));
    for (int i = 0; i < 256; i++) {
        const uint8_t e[4] = {(uint8_t)i, (uint8_t)i, (uint8_t)i, 0};
        d.insert(d.end(), e, e + 4);
    }
    const uint8_t index[4] = {0, 96, 255, 255};
    PutRows(&d, p, 8, index);
    return d;
}

// One bit with a 12-byte core header and 3-byte colour entries.
std::vector<uint8_t> OneBitCore(const Picture &p)
{
    if (p.cx > 0xFFFF || p.cy > 0xFFFF)
        throw std::invalid_argument("picture too large for a core header");
    std::vector<uint8_t> d;
    LeAppend32(d, 12);
    LeAppend16(d, (uint16_t)p.cx);
    LeAppend16(d, (uint16_t)p.cy);
    LeAppend16(d, 1);
    LeAppend16(d, 1);
    const uint8_t table[6] = {0, 0, 0, 255, 255, 255};
    d.insert(d.end(), table, table + 6);
    const uint8_t index[4] = {0, 0, 1, 1};
    PutRows(&d, p, 1, index);
    return d;
}

} // namespace

const std::vector<Stamp> &Stamps()
{
    static const std::vector<Stamp> stamps = {
        {STAMP_CONFIDENTIAL, "Confidential", "社外秘", OneBit(Draw("CONFIDENTIAL"), true)},
        {STAMP_DRAFT, "Draft", "下書き", OneBit(Draw("DRAFT"), false)},
        {STAMP_COPY, "Copy", "複製", EightBit(Draw("COPY"))},
        {STAMP_APPROVED, "Approved", "承認済", OneBitCore(Draw("APPROVED"))},
    };
    return stamps;
}
