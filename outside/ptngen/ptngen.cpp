// Pattern generator stand-in: dash lengths for the line patterns 1..4 and
// 8 x 8 hatch bitmaps for the six hatch styles (16 x 16 from 600 dpi on),
// with the two-call protocol of the page command generator. Each call is
// logged to <root>/ptngen.log.
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include "ptngen.h"
#include "win/loader.h"
#include "zvplat/machine.h"

namespace {

std::mutex g_lock;

void Log(const PTNGENREQUEST *p)
{
    std::lock_guard<std::mutex> lock(g_lock);
    std::ofstream out(zvplat::RootFolder() + "/ptngen.log", std::ios::app);
    out << "kind=" << p->dwKind << " number=" << p->dwNumber << " width=" << p->dwPenWidth
        << " res=" << p->dwResX << "x" << p->dwResY << (p->pvResult ? " fill" : " size") << "\n";
}

// Dash and gap lengths in units of the pen width at 300 dpi.
const DWORD kDash[4][6] = {{6, 2}, {1, 1}, {6, 2, 1, 2}, {6, 2, 1, 2, 1, 2}};
const DWORD kDashCount[4] = {2, 2, 4, 6};

// One 8 x 8 cell per hatch style, in the engine's order: horizontal,
// vertical, forward diagonal, backward diagonal, cross, diagonal cross.
const BYTE kHatch[6][8] = {{0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},
                           {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},
                           {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
                           {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
                           {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},
                           {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}};

DWORD Dash(PTNGENREQUEST *p)
{
    if (p->dwNumber < 1 || p->dwNumber > 4)
        return 0;
    DWORD i = p->dwNumber - 1;
    if (p->pvResult != NULL) {
        DWORD scale =
            (p->dwResX >= 300 ? p->dwResX / 300 : 1) * (p->dwPenWidth ? p->dwPenWidth : 1);
        DWORD *pdw = static_cast<DWORD *>(p->pvResult);
        for (DWORD k = 0; k < kDashCount[i]; k++)
            pdw[k] = kDash[i][k] * scale;
    }
    return kDashCount[i];
}

DWORD Hatch(PTNGENREQUEST *p)
{
    if (p->dwNumber > 5)
        return 0;
    DWORD side = p->dwResX >= 600 ? 16 : 8;
    if (p->pvResult != NULL) {
        BYTE *pb = static_cast<BYTE *>(p->pvResult);
        DWORD cbRow = side / 8;
        for (DWORD y = 0; y < side; y++)
            for (DWORD x = 0; x < cbRow; x++)
                pb[y * cbRow + x] = kHatch[p->dwNumber][y % 8];
    }
    return (side << 16) | side;
}

} // namespace

ZVEXPORT DWORD ZVPatternGenerate(PTNGENREQUEST *p)
{
    if (p == NULL)
        return 0;
    try {
        Log(p);
    } catch (...) {}
    if (p->dwKind == PTNGEN_KIND_DASH)
        return Dash(p);
    if (p->dwKind == PTNGEN_KIND_HATCH)
        return Hatch(p);
    return 0;
}

ZVEXPORT const ZVORDINALEXPORT ZvOrdinalExports[] = {{PTNGEN_ORDINAL, "ZVPatternGenerate"},
                                                     {0, NULL}};
