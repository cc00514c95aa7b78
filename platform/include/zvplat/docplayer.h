// The document player: a plain-text page description (described in the README)
// parsed into commands and played through an EngineSession into the DDI
// calls an application's drawing would cause. Not a Windows interface.
#pragma once

#include <functional>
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
    ImageBrush,
    NoBrush,
    Mix,
    Rop,
    Transform,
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
    Font,
    Text,
    Image,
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

// A pattern read from an image file: its colours (0x00RRGGBB, row by row
// from the top) and the depth of the bitmap the brush is given as. A picture
// of the image command instead keeps the file's own form: its rows (top
// down, lDelta bytes each, in iFormat: BMF_1BPP, BMF_4BPP or BMF_8BPP with
// the colour table in palette, or BMF_24BPP blue first) as the source bitmap
// the engine hands to the driver.
struct DocImage
{
    LONG cx = 0;
    LONG cy = 0;
    ULONG iFormat = 0; // BMF_1BPP ... BMF_32BPP
    std::vector<ULONG> pixels;
    LONG lDelta = 0;
    std::vector<BYTE> bits;
    std::vector<ULONG> palette; // 0x00RRGGBB
};

// A font command: num holds bold, italic, the angle in tenths of a degree
// and the device font number (0: none); real[0] the em height in pixels;
// text the family.

// How a transform command changes the transform in force.
enum class DocTransform
{
    None,      // back to the identity
    Scale,     // real: sx, sy
    Rotate,    // real: degrees, clockwise on the page
    Translate, // real: dx, dy (pixels)
};

struct DocCommand
{
    DocOp op;
    int line = 0;             // where it was written
    std::string text;         // document name
    std::vector<FIX> fix;     // points (28.4), or rectangles as four values
    std::vector<LONG> num;    // page size, hatch index, fill mode, mix, ROP3
    std::vector<double> real; // transform values
    DocTransform transform = DocTransform::None;
    DocImage image;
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
    int pages = 0; // pages of a checked document
};

// Parses a whole document. Never throws; the first error stops it. Image
// files are read while parsing, relative names from baseFolder ("": the
// current folder).
DocParseResult ParseDocument(const std::string &text, const std::string &baseFolder = "");

// Checks a whole document in one pass without keeping its commands: ok, or
// the first error with its line.
DocParseResult CheckDocument(const std::string &text, const std::string &baseFolder = "");

// The same for a document file, read a block at a time: memory holds a block
// and a line, not the document. "cannot read PATH" (line 0) when it cannot
// be opened.
DocParseResult CheckDocumentFile(const std::string &path, const std::string &baseFolder = "");

// Parses a document and hands each command to sink as soon as it is checked;
// sink answers false to stop. The result holds no commands; after a stop it
// is not ok and has no message.
DocParseResult ParseDocumentInto(const std::string &text, const std::string &baseFolder,
                                 const std::function<bool(DocCommand &&)> &sink);

DocParseResult ParseDocumentFileInto(const std::string &path, const std::string &baseFolder,
                                     const std::function<bool(DocCommand &&)> &sink);

// Plays a document's text as it is parsed, one command at a time, so that
// memory does not grow with the document. Meant for a text that passed
// CheckDocument; a parse error still stops it, with the line and the message.
bool PlayDocumentText(EngineSession &session, const std::string &text,
                      const std::string &baseFolder, DWORD dwJobId, std::string *pError);
bool PlayDocumentFile(EngineSession &session, const std::string &path,
                      const std::string &baseFolder, DWORD dwJobId, std::string *pError);

// Reads a PNG file as colours 0x00RRGGBB, row by row from the top; a
// transparent pixel counts as white. false with a message.
bool ReadPngColors(const std::string &path, LONG *pcx, LONG *pcy, std::vector<ULONG> *pColors,
                   std::string *pError);

// The most pixels a side of a picture of the image command, and in all.
constexpr LONG kDocMaxPictureSide = 8192;
constexpr LONG kDocMaxPicturePixels = 16 * 1024 * 1024;
// The most characters of one text command.
constexpr size_t kDocMaxTextChars = 4096;

// Reads a PNG file in its own form (see DocImage): a 1-bit grey image as
// BMF_1BPP (black and white), other grey images as BMF_8BPP with a grey
// table, a palette image as BMF_1BPP, BMF_4BPP or BMF_8BPP with its palette
// (2-bit palettes widen to 4 bits), colour images as BMF_24BPP;
// transparency counts as white. false with a message for a file that cannot
// be read, is truncated or damaged, or is larger than the limits above.
bool ReadPngPicture(const std::string &path, DocImage *pImage, std::string *pError);

// Plays parsed commands through an enabled session. false with a message on
// the first call that fails.
bool PlayDocument(EngineSession &session, const std::vector<DocCommand> &commands, DWORD dwJobId,
                  std::string *pError);

} // namespace zvplat
