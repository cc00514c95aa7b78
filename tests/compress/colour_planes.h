// Helpers of the colour method tests: the U, V and Y planes of source pixels and the
// bounds their decoded planes are held to.
#pragma once

#include "test_images.h"

#include <algorithm>
#include <cmath>

namespace {

struct Planes
{
    std::vector<double> u, v, y;
};

inline Planes SourcePlanes(const Bytes &rgb, size_t n, DWORD dwOrder)
{
    Planes pl;
    for (size_t i = 0; i < n; i++) {
        const uint8_t *p = &rgb[i * 3];
        int r = dwOrder == 1 ? p[0] : p[2], g = p[1], b = dwOrder == 1 ? p[2] : p[0];
        pl.u.push_back(2 * (r - g) + 508);
        pl.v.push_back(2 * (b - g) + 508);
        pl.y.push_back(r + 2 * g + b);
    }
    return pl;
}

// Rounding of every coefficient spread over the block, plus one limit step of the AC values.
inline double PlaneBound(unsigned quality)
{
    int s[16];
    HadamardShifts021(quality, s);
    double sum = 0;
    for (int k = 0; k < 16; k++)
        sum += (1 << (s[k] - 1)) / 16.0;
    return sum + (1 << s[1]) / 16.0;
}

// Halved chroma: the largest spread of a plane within each 2x2 cell (what averaging loses).
inline double CellSpread(const std::vector<double> &pl, size_t cx, size_t cy)
{
    double worst = 0;
    for (size_t y = 0; y < cy; y += 2)
        for (size_t x = 0; x < cx; x += 2) {
            double lo = 1e9, hi = -1e9;
            for (size_t dy = 0; dy < 2; dy++)
                for (size_t dx = 0; dx < 2; dx++) {
                    double v = pl[std::min(y + dy, cy - 1) * cx + std::min(x + dx, cx - 1)];
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            worst = std::max(worst, hi - lo);
        }
    return worst;
}

inline double MaxDiff(const std::vector<double> &a, const std::vector<double> &b)
{
    double worst = 0;
    for (size_t i = 0; i < a.size(); i++)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

inline uint32_t BE32(const Bytes &b, size_t i)
{
    return (uint32_t)b[i] << 24 | b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3];
}

} // namespace
