// What the preview keeps of the printer's state while it draws a stream:
// paths by number, patterns, glyphs, pens, colours and the clip.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zvpreview {

// One piece of a path, in device dots.
struct Segment
{
    enum Type
    {
        Move,
        Line,
        Curve, // x[0..2], y[0..2]: two control points and the end
        Close,
        Rect, // x[0], y[0] .. x[1], y[1]: the dots covered, both ends included;
              // x[2], y[2]: the corner radii
        Arc,  // centre x[0], y[0]; radii x[1], y[1]; angles x[2] to y[2]
              // (counterclockwise on the page, radians)
    } type;
    double x[3] = {};
    double y[3] = {};
};

struct Path
{
    std::vector<Segment> segs;
    bool empty() const { return segs.empty(); }
};

// A downloaded one-bit pattern: rows of (width + 7) / 8 bytes, 1 = ink.
struct Pattern
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;
    bool Bit(long long x, long long y) const
    {
        long long px = ((x % width) + width) % width, py = ((y % height) + height) % height;
        size_t row = size_t(width + 7) / 8;
        return (bits[size_t(py) * row + size_t(px / 8)] >> (7 - px % 8)) & 1;
    }
};

// A downloaded glyph: rows of (width + 7) / 8 bytes, 1 = ink.
struct Glyph
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;
};

// What a fill or a stroke paints with: a grey level, or a pattern whose ink
// takes the grey level and whose other dots are white.
struct Paint
{
    int grey = 0;
    bool patterned = false;
    int pattern = 0;
};

// A printer font as the font commands define it: the face its selection
// data names, its size in dots, slant and rotation in degrees.
struct DeviceFont
{
    std::string face;
    double width = 0, height = 0;
    double slant = 0, rotation = 0;
    bool rotated = false;
    bool twoByte = false;   // the double-byte part of a pair: two-byte JIS codes
    bool companion = false; // the single-byte part of a pair: fixed pitch too
};

struct Pen
{
    double width = 1; // dots
    int cap = 1;      // 0 flat, 1 round, 2 square
    int join = 1;     // 1 round, 2 bevel, 3 miter
    double miterLimit = 10;
    int linePattern = 0; // 0 solid
};

} // namespace zvpreview
