// The document player: a plain-text page description (described in the README)
// parsed into commands and played through an EngineSession into the DDI
// calls an application's drawing would cause. Not a Windows interface.
#pragma once

#include <string>
#include <vector>

#include "win/engine.h"

namespace zvplat {

class EngineSession;

enum class DocOp
{
    Document,
    EndDocument,
    Page,
    EndPage,
    Pen,
    NoPen,
    SolidBrush,
    HatchBrush,
    PatternBrush,
    NoBrush,
    FillMode,
    Line,
    Rect,
    Polyline,
    Polygon,
    PathBegin,
    MoveTo,
    LineTo,
    BezierTo,
    Close,
    Stroke,
    Fill,
    StrokeFill,
    ClipPath,
    ClipRect,
    ClipRects,
    NoClip,
};

struct DocPen
{
    ULONG color = 0;
    LONG width = 0; // 0: cosmetic one pixel
    ULONG fl = 0;   // LA_ flags
    ULONG join = JOIN_ROUND;
    ULONG cap = ENDCAP_ROUND;
    FLOATL miterLimit = 10;
    std::vector<LONG> style; // dash and gap lengths
};

struct DocCommand
{
    DocOp op;
    int line = 0;          // where it was written
    std::string text;      // document name
    std::vector<FIX> fix;  // points (28.4), or rectangles as four values
    std::vector<LONG> num; // page size, hatch index, fill mode
    ULONG colors[2] = {};
    BYTE pattern[8] = {};
    DocPen pen;
};

struct DocParseResult
{
    bool ok = false;
    int line = 0; // line of the first error
    std::string message;
    std::vector<DocCommand> commands;
};

// Parses a whole document. Never throws; the first error stops it.
DocParseResult ParseDocument(const std::string &text);

// Plays parsed commands through an enabled session. false with a message on
// the first call that fails.
bool PlayDocument(EngineSession &session, const std::vector<DocCommand> &commands, DWORD dwJobId,
                  std::string *pError);

} // namespace zvplat
