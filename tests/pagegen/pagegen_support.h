// Test support for the page command generator: a capturing output, a bare
// context over a state of the test's own, and a fixture that starts whole
// documents on models written for the tests.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "pagegen.h"
#include "platform_fixture.h"

// JOBSETTINGS fields the tests set by their byte offset.
#define JS_IMAGEMODE  JS_EX_OFFSET(sImageMode)
#define JS_RESX       JS_EX_OFFSET(sResX)
#define JS_RESY       JS_EX_OFFSET(sResY)
#define JS_LAYOUT     JS_EX_OFFSET(wLayout) // the low byte
#define JS_OUTPAPER   JS_EX_OFFSET(sOutputPaper)
#define JS_BINDEDGE   JS_EX_OFFSET(sBindEdge)
#define JS_MARGIN1    JS_EX_OFFSET(sBindMargin1)
#define JS_MARGIN2    JS_EX_OFFSET(sBindMargin2)
#define JS_PANEL      JS_EX_OFFSET(wPaperFlags)
#define JS_FORMMODE   JS_EX_OFFSET(sOverlayMode)
#define JS_FORMNUMBER JS_EX_OFFSET(lOverlayNumber) // the low word
#define JS_HALFTONE   JS_EX_OFFSET(wHalftone)
#define JS_DENSITY    JS_EX_OFFSET(wDensity)
#define JS_SCREEN     JS_EX_OFFSET(wGraphicsFlags)
#define JS_DUPLEXBACK JS_EX_OFFSET(dwJobFlags) // the low byte
#define JS_PAPERKIND  JS_EX_OFFSET(sPaperKind)

// An output that keeps what it is given. The formatted write reads %l and
// %d as signed 32-bit, %ul as unsigned 32-bit and %s as a string.
struct CaptureOps
{
    OUTPUTOPS ops;
    std::string out;
    int flushes = 0;
    BOOL flushResult = TRUE;

    CaptureOps();
    static CaptureOps *Of(OUTPUTOPS *pOps) { return reinterpret_cast<CaptureOps *>(pOps); }
};

// The stream made readable: 0x1D as '|', other bytes outside printable
// ASCII as \xHH.
std::string Visible(const std::string &s);
std::string Visible(const BYTE *pb, size_t cb);

// A context and a state of the test's own, without DsplStartDoc: for the
// writers and caches.
struct BareContext
{
    DSPLCONTEXT ctx;
    DSPLSTATE state;
    CaptureOps cap;

    BareContext();
    ~BareContext();
    void SetWord(size_t off, WORD w) { memcpy(reinterpret_cast<BYTE *>(&ctx.js) + off, &w, 2); }
    void SetByte(size_t off, BYTE b) { reinterpret_cast<BYTE *>(&ctx.js)[off] = b; }
    std::string Take();
};

// Test models in the test resource file.
#define PG_MODEL_PLAIN   1 // 600 dpi base, no packed commands, edge adjustment 1
#define PG_MODEL_PACKED  2 // packed commands allowed
#define PG_MODEL_EDGE    3 // edge adjustment 0 (and the "cfmO" command)
#define PG_MODEL_MISSING 9 // no such model record

#define PG_MARGIN       100 // unprintable margins X and Y in base dots
#define PG_BINDLIMIT    200 // binding margin limit, 0.1 mm
#define PG_PAPER_A4     9   // code text "A4"
#define PG_PAPER_LETTER 1   // code text "LT"
#define PG_KIND_THICK   3   // paper kind with text "THK"
#define PG_NAME_A4      101 // string ids of the paper names
#define PG_NAME_LETTER  102

// A model record: head fields, a paper kind table and the standard memory.
std::vector<BYTE> TestModel(WORD wModel, BYTE bCaps80, BYTE bCaps81, WORD wFormula,
                            DWORD dwStdMemoryKB);

class PagegenTest : public ZvPlatformTest
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the data file with these module keys (name=file), replacing it.
    void WriteDataFile(const std::vector<std::pair<std::string, std::string>> &keys);
    // Default job settings: the plain model, A4 portrait at 600 dpi.
    void DefaultSettings(DSPLCONTEXT *pc);
    void SetWord(size_t off, WORD w) { memcpy(reinterpret_cast<BYTE *>(&m_ctx.js) + off, &w, 2); }
    void SetByte(size_t off, BYTE b) { reinterpret_cast<BYTE *>(&m_ctx.js)[off] = b; }

    BOOL Start() { return DsplStartDoc(&m_ctx); }
    BOOL StartPage() { return DsplStartPageSlot(m_ctx.pState)(&m_ctx, 0); }
    BOOL EndPage() { return DsplDocSlot(m_ctx.pState, DSPL_SLOT_ENDPAGE)(&m_ctx); }
    BOOL EndDoc() { return DsplDocSlot(m_ctx.pState, DSPL_SLOT_ENDDOC)(&m_ctx); }
    BOOL Record(const std::vector<BYTE> &rec);
    // Every kind of figure drawn directly, with the pen and (but for spans)
    // the rectangles under a black-on-white hatch, then once more as the
    // closed figures of one path that a grey brush fills and the pen strokes.
    // FALSE at the first record that fails.
    BOOL RecordEveryFigure();
    // The stream so far, taken out of the capture.
    std::string Take();

    std::string m_dataFile; // Windows path
    HANDLE m_hResource = NULL;
    DSPLCONTEXT m_ctx;
    CaptureOps m_cap;
};

// Journal records for the slots.
std::vector<BYTE> ClipRecord(LONG l, LONG t, LONG r, LONG b);
std::vector<BYTE> ClipPathRecord();
std::vector<BYTE> ResetClipRecord();

// The ZJL header and trailer that the job-language stand-in writes.
std::string ZjlHeader(int iModel);
std::string ZjlTrailer();

// Pen, brush, mix, point and block-transfer records.
std::vector<BYTE> PenRecord(BYTE bStyle, WORD wWidth, DWORD dwColor, BYTE bJoinCap = 0,
                            SHORT sMiter = 0, const std::vector<DWORD> &entries = {});
std::vector<BYTE> SolidBrushRecord(DWORD dwColor);
std::vector<BYTE> HatchBrushRecord(BYTE bStyle, DWORD dwFore, DWORD dwBack);
// A pattern brush of a one-bit plain image; rows as given (bytes per row
// cbRow), table as given.
std::vector<BYTE> PatternBrushRecord(LONG cx, LONG cy, LONG cbRow, const std::vector<DWORD> &table,
                                     const std::vector<BYTE> &rows);
std::vector<BYTE> MixRecord(WORD wMix);
std::vector<BYTE> PointsRecord(BYTE bFlags, WORD wKind, const std::vector<LONG> &xy);
// A region (point kind 5): rows of top, bottom and edges in pairs.
struct RegionRow
{
    SHORT top, bottom;
    std::vector<SHORT> edges;
};
std::vector<BYTE> RegionRecord(BYTE bFlags, const std::vector<RegionRow> &rows);
// Several polygons (point kinds 16404, 16406): their point counts, then all points.
std::vector<BYTE> PolygonsRecord(BYTE bFlags, WORD wKind, const std::vector<LONG> &counts,
                                 const std::vector<SHORT> &xy);
std::vector<BYTE> BeginPathRecord();
std::vector<BYTE> EndPathRecord(BYTE bFlags);
std::vector<BYTE> BitBltRecord(WORD wRop4, LONG l, LONG t, LONG r, LONG b);
// A bitmap part of the journal: its head (format, encoding, width, height,
// bytes per row, then the table and data sizes), the colour table and the data.
struct ImagePart
{
    WORD format = 0;
    WORD encoding = 0;
    LONG cx = 0, cy = 0, cbRow = 0;
    std::vector<DWORD> table = {};
    std::vector<BYTE> data = {};
};
std::vector<BYTE> ImagePartBytes(const ImagePart &p);
// A block transfer with a source image, short or long form: destination d,
// source rectangle s, then the part.
std::vector<BYTE> ImageBltRecord(WORD wRop4, const JNLRECTL &d, const JNLRECTL &s,
                                 const ImagePart &p, bool fLong = false);

// Device fonts of the test resource file (metrics 517 by font number,
// character tables 518 by table id). Codes 32..126, default '.'.
#define PG_FONT_FIXED    31 // fixed pitch, no character table
#define PG_FONT_PROP     32 // widths: 'A' 722, 'i' 278, others 500 in 1000ths; table kind 1
#define PG_FONT_DOUBLE   33 // Shift-JIS set, fixed pitch, table kind 2
#define PG_FONT_STRINGS  34 // fixed pitch, table kind 0
#define PG_FONT_SHORTTAB 35 // its table is shorter than its range
#define PG_FONT_NOTAB    36 // its table is missing
#define PG_FONT_MISSING  39 // no metrics
#define PG_TABLE_BYTE    41 // 'a' -> 'b', others unchanged
#define PG_TABLE_PAIR    42 // c -> c, '_'
#define PG_TABLE_STRINGS 43 // '&' -> "and", others unchanged
#define PG_TABLE_SHORT   44
#define PG_TABLE_MISSING 45
// The selection data of a font: the upright "ss" command, then "selN".
std::string FontSelection(WORD wFont);
// A metrics resource in the layout the generator reads.
std::vector<BYTE> TestFontMetrics(BYTE bCharset, const std::vector<WORD> &widths, WORD wTable,
                                  const std::string &select, SHORT sIntLeading = 0,
                                  WORD wMaster = 1000);
