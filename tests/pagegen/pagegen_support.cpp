// Test support for the page command generator.
#include "pagegen_support.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "devfont.h"
#include "le.h"
#include "res_writer.h"
#include "resource_types.h"
#include "settings.h"
#include "standin.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace fs = std::filesystem;

namespace {

// Appends by length, so binary data with zero bytes is kept whole. CapWriteString, in contrast,
// stops at the terminator.
BOOL CapWrite(OUTPUTOPS *pOps, LPCVOID pData, DWORD cbData)
{
    CaptureOps::Of(pOps)->out.append(static_cast<const char *>(pData), cbData);
    return TRUE;
}

BOOL CapWriteString(OUTPUTOPS *pOps, LPCSTR psz)
{
    CaptureOps::Of(pOps)->out += psz;
    return TRUE;
}

BOOL CapPrintf(OUTPUTOPS *pOps, LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    zvstandin::AppendOpsFormat(&CaptureOps::Of(pOps)->out, pszFormat, args);
    va_end(args);
    return TRUE;
}

// Counts the calls and returns whatever the test put in flushResult, so a test can make a flush
// fail.
BOOL CapFlush(OUTPUTOPS *pOps)
{
    CaptureOps *c = CaptureOps::Of(pOps);
    c->flushes++;
    return c->flushResult;
}

BOOL CapFinish(OUTPUTOPS *)
{
    return TRUE;
}

// Copies in the host's byte order without a bounds check; off + 2 must lie within the vector,
// which callers size beforehand.
void Put16(std::vector<BYTE> &v, size_t off, WORD w)
{
    memcpy(v.data() + off, &w, 2);
}
void Put32(std::vector<BYTE> &v, size_t off, DWORD d)
{
    memcpy(v.data() + off, &d, 4);
}

} // namespace

CaptureOps::CaptureOps()
{
    // The callbacks receive a pointer to ops and get back to the whole object from it, which works
    // by a plain cast as long as ops comes first.
    static_assert(offsetof(CaptureOps, ops) == 0);
    // Entries that aren't assigned below stay null.
    memset(&ops, 0, sizeof ops);
    ops.pfnFinish = CapFinish;
    ops.pfnWrite = CapWrite;
    ops.pfnWriteString = CapWriteString;
    ops.pfnPrintf = CapPrintf;
    ops.pfnFlush = CapFlush;
}

// Turns output into text that can be compared and read in a failure message: the 0x1D command
// prefix becomes a bar, printable ASCII stays, and other bytes become hex, so a form feed reads
// \x0C. A real bar or backslash in the data isn't escaped and looks the same as a converted byte.
std::string Visible(const BYTE *pb, size_t cb)
{
    std::string s;
    for (size_t i = 0; i < cb; i++) {
        BYTE b = pb[i];
        if (b == 0x1D)
            s += '|';
        else if (b >= 0x20 && b < 0x7F)
            s += (char)b;
        else {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02X", b);
            s += buf;
        }
    }
    return s;
}

std::string Visible(const std::string &s)
{
    return Visible(reinterpret_cast<const BYTE *>(s.data()), s.size());
}

BareContext::BareContext()
{
    memset(&ctx, 0, sizeof ctx);
    memset(&state, 0, sizeof state);
    ctx.pOps = &cap.ops;
    ctx.pState = &state;
    // All-zero state would claim a known position of 0, 0, so the no-position values are set after
    // the memset. The caches are reset after it for the same reason of order: the memset would
    // overwrite what DsplForgetCaches sets.
    state.lPosX = DSPL_NOPOS_X;
    state.lPosY = DSPL_NOPOS_Y;
    DsplForgetCaches(&state);
}

BareContext::~BareContext()
{
    DsplFreeBlocks(&state);
}

// Returns the visible text and empties the capture, so successive calls show separate stretches of
// output.
std::string BareContext::Take()
{
    std::string s = Visible(cap.out);
    cap.out.clear();
    return s;
}

// ---- Models ----------------------------------------------------------------------

#define PG_PKIND_TABLE  256
// The tables share the 320-byte record and must not overlap: two paper kinds of 10 bytes fill 256
// to 275, the memory size takes 300 to 303, and the form list takes 310 to 313.
#define PG_MEMORY_TABLE 300
#define PG_MODEL_SIZE   320

// Builds a model record with the fields the tests depend on; the rest stays zero. The parameters
// are what varies between the test models: id, the two capability bytes, formula and standard
// memory.
std::vector<BYTE> TestModel(WORD wModel, BYTE bCaps80, BYTE bCaps81, WORD wFormula,
                            DWORD dwStdMemoryKB)
{
    std::vector<BYTE> m(PG_MODEL_SIZE, 0);
    Put16(m, MI_MODELID, wModel);
    Put16(m, MI_BASERES_X, 600);
    Put16(m, MI_BASERES_Y, 600);
    Put16(m, MI_MARGIN_X, PG_MARGIN);
    Put16(m, MI_MARGIN_Y, PG_MARGIN);
    Put16(m, MI_MAXBINDMARGIN, PG_BINDLIMIT);
    Put16(m, MI_FORMULA, wFormula);
    m[MI_PACKED_BYTE] = bCaps80;
    m[MI_EDGE_BYTE] = bCaps81;
    // Paper kinds: 2 "PLN", 3 "THK".
    Put16(m, MI_PKIND_COUNT, 2);
    Put16(m, MI_PKIND_OFF, PG_PKIND_TABLE);
    Put16(m, PG_PKIND_TABLE, 2);
    // Three letters are copied without a terminator; the zero fill supplies it.
    memcpy(m.data() + PG_PKIND_TABLE + 4, "PLN", 3);
    Put16(m, PG_PKIND_TABLE + 10, PG_KIND_THICK);
    memcpy(m.data() + PG_PKIND_TABLE + 14, "THK", 3);
    // Form-search list: 5, 7.
    Put16(m, 0xA4, 2);
    // The word at 0xE0 is the offset of the list and the word at 0xA4 its length, so both must
    // change if entries are added.
    Put16(m, 0xE0, 310);
    Put16(m, 310, 5);
    Put16(m, 312, 7);
    Put16(m, MI_STDMEMORY_OFF, PG_MEMORY_TABLE);
    Put32(m, PG_MEMORY_TABLE, dwStdMemoryKB);
    return m;
}

static std::vector<BYTE> TestPaperTable()
{
    // Room for the head and exactly two rows. A further paper needs a larger size here, a larger
    // count below and a higher loop limit.
    std::vector<BYTE> t(PAPERTABLE_HEAD + 2 * sizeof(PAPERINFO), 0);
    Put32(t, 0, 2);
    Put16(t, 4, 600);
    struct Row
    {
        // Each row holds the full size in 0.1 mm and the printable size in pixels at 600 dpi. For
        // A4 the 4760 pixels are 4760 * 254 / 600 = 2015 in 0.1 mm, the figure the form search
        // test expects.
        SHORT id;
        WORD w, l, pw, pl, name;
        const char *code2;
    } rows[2] = {{PG_PAPER_A4, 2100, 2970, 4760, 6814, PG_NAME_A4, "A4"},
                 {PG_PAPER_LETTER, 2159, 2794, 4900, 6400, PG_NAME_LETTER, "LT"}};
    for (int i = 0; i < 2; i++) {
        size_t o = PAPERTABLE_HEAD + i * sizeof(PAPERINFO);
        Put16(t, o, (WORD)rows[i].id);
        Put16(t, o + 4, rows[i].name);
        Put16(t, o + 6, rows[i].w);
        Put16(t, o + 8, rows[i].l);
        Put16(t, o + 10, rows[i].pw);
        Put16(t, o + 12, rows[i].pl);
        memcpy(t.data() + o + 14, "X", 1);
        memcpy(t.data() + o + 24, rows[i].code2, strlen(rows[i].code2));
    }
    return t;
}

// ---- Device fonts ------------------------------------------------------------

std::string FontSelection(WORD wFont)
{
    // The literal is split so that the digit 1 isn't read as part of the hex escape. Ending in the
    // font's number makes the selections distinguishable in the output, as in "sel7" for font 7.
    return "\x1d"
           "1;2ssFsel" +
           std::to_string(wFont);
}

// Lays the parts out one after another: fixed header, optional widths, extension, first block,
// second block, and the selection string with its length. An empty width list leaves PFM_HASWIDTHS
// clear, and the extension then follows the header directly.
std::vector<BYTE> TestFontMetrics(BYTE bCharset, const std::vector<WORD> &widths, WORD wTable,
                                  const std::string &select, SHORT sIntLeading, WORD wMaster)
{
    std::vector<BYTE> b(PFM_WIDTHS, 0);
    b[PFM_CHARSET] = bCharset;
    b[PFM_FLAGS] = widths.empty() ? 0 : PFM_HASWIDTHS;
    b[PFM_FIRSTCHAR] = 32;
    b[PFM_LASTCHAR] = 126;
    // The default character is stored relative to the first one, so '.' is kept as 46 - 32 = 14.
    b[PFM_DEFAULTCHAR] = '.' - 32;
    LePut16(b.data() + PFM_INTLEADING, (WORD)sIntLeading);
    // Low byte first: a width of 722 is 0x02D2 and is stored as D2 02.
    for (WORD w : widths)
        b.push_back((BYTE)w), b.push_back((BYTE)(w >> 8));
    // The start of each block is kept as an index, not a pointer, because the later resizes can
    // move the vector's memory.
    size_t ext = b.size();
    b.resize(ext + PFM_EXT_SIZE, 0);
    size_t first = b.size();
    b.resize(first + PFM_FIRST_MASTER + 2, 0);
    LePut16(b.data() + first + PFM_FIRST_MASTER, wMaster);
    size_t second = b.size();
    b.resize(second + PFM_SECOND_SIZE, 0);
    LePut16(b.data() + second + PFM_SECOND_CHARTAB, wTable);
    size_t str = b.size();
    b.resize(str + PFM_STRING_BYTES, 0);
    LePut16(b.data() + str + PFM_STRING_LENGTH, (WORD)select.size());
    b.insert(b.end(), select.begin(), select.end());
    // The links are filled in last, when the positions of all the blocks are known. They count
    // from the start of the metrics.
    LePut32(b.data() + ext + PFM_EXT_FIRST, (DWORD)first);
    LePut32(b.data() + ext + PFM_EXT_SECOND, (DWORD)second);
    LePut32(b.data() + second + PFM_SECOND_STRING, (DWORD)str);
    return b;
}

namespace {

// The head gives the kind in its low byte, then the first and last code. The range must match the
// 95 codes that AddTestFonts writes.
std::vector<BYTE> TableHead(WORD wKind)
{
    return {(BYTE)wKind, 0, 32, 126};
}

// Adds one font per situation: without widths, proportional, double-byte, string table, a table
// that is too short, and a table id for which no table is added here.
void AddTestFonts(zvres::ContainerWriter *pw)
{
    std::vector<WORD> widths;
    // Runs to 127, one past the last character, because the metrics hold one width more than there
    // are characters. 'A' and 'i' differ from the rest so that a mixed-up width shows.
    for (unsigned c = 32; c <= 127; c++)
        widths.push_back(c == 'A' ? 722 : c == 'i' ? 278 : 500);
    pw->AddRaw(RES_FONTMETRICS, PG_FONT_FIXED,
               TestFontMetrics(0, {}, 0, FontSelection(PG_FONT_FIXED)));
    pw->AddRaw(RES_FONTMETRICS, PG_FONT_PROP,
               TestFontMetrics(0, widths, PG_TABLE_BYTE, FontSelection(PG_FONT_PROP)));
    pw->AddRaw(RES_FONTMETRICS, PG_FONT_DOUBLE,
               TestFontMetrics(128, {}, PG_TABLE_PAIR, FontSelection(PG_FONT_DOUBLE)));
    pw->AddRaw(RES_FONTMETRICS, PG_FONT_STRINGS,
               TestFontMetrics(0, {}, PG_TABLE_STRINGS, FontSelection(PG_FONT_STRINGS)));
    pw->AddRaw(RES_FONTMETRICS, PG_FONT_SHORTTAB,
               TestFontMetrics(0, {}, PG_TABLE_SHORT, FontSelection(PG_FONT_SHORTTAB)));
    pw->AddRaw(RES_FONTMETRICS, PG_FONT_NOTAB,
               TestFontMetrics(0, {}, PG_TABLE_MISSING, FontSelection(PG_FONT_NOTAB)));

    std::vector<BYTE> byte = TableHead(CHARTAB_BYTE), pair = TableHead(CHARTAB_PAIR);
    std::vector<BYTE> strings = TableHead(CHARTAB_STRINGS), text;
    for (unsigned c = 32; c <= 126; c++) {
        // Mapping 'a' to 'b' makes the conversion visible, since the other codes come out as
        // themselves.
        byte.push_back(c == 'a' ? 'b' : (BYTE)c);
        pair.push_back((BYTE)c);
        pair.push_back('_');
        std::string one = c == '&' ? "and" : std::string(1, (char)c);
        // An offset counts from the start of the table: the head, 95 two-byte offsets, then the
        // text so far. The space is at CHARTAB_HEAD + 190 and '!' one byte later. The three
        // letters for '&' push the codes after it two bytes further than one-letter entries would.
        WORD off = (WORD)(CHARTAB_HEAD + 2 * 95 + text.size());
        strings.push_back((BYTE)off);
        strings.push_back((BYTE)(off >> 8));
        text.insert(text.end(), one.begin(), one.end());
    }
    // The text must follow the complete offset list, as the offsets above were computed for that
    // layout.
    strings.insert(strings.end(), text.begin(), text.end());
    pw->AddRaw(RES_CHARTABLE, PG_TABLE_BYTE, byte);
    pw->AddRaw(RES_CHARTABLE, PG_TABLE_PAIR, pair);
    pw->AddRaw(RES_CHARTABLE, PG_TABLE_STRINGS, strings);
    std::vector<BYTE> shortTable = TableHead(CHARTAB_BYTE);
    shortTable.resize(shortTable.size() + 40, 'x'); // 95 codes, 40 bytes
    pw->AddRaw(RES_CHARTABLE, PG_TABLE_SHORT, shortTable);
}

} // namespace

// ---- Fixture -----------------------------------------------------------------------

void PagegenTest::SetUp()
{
    ZvPlatformTest::SetUp();
    // A driver folder of its own: the test data file and resource module,
    // and links to the built stand-ins that the generator loads.
    std::string folder = zvplat::HostPath(ZV_DRIVER_FOLDER);
    fs::create_directories(folder);
    for (const char *name : {"zvzjlgen.so", "zvcompum.so", "zvpgform.so", "zvptngen.so"})
        fs::create_symlink(std::string(ZV_DRIVER_DIR) + "/" + name, folder + "/" + name);
    zvres::ContainerWriter writer;
    // The three models differ in their id and in one capability bit at most, so a difference in
    // output can be put down to that bit.
    writer.AddRaw(RES_MODELINFO, PG_MODEL_PLAIN, TestModel(PG_MODEL_PLAIN, 0, 0, 5, 8192));
    writer.AddRaw(RES_MODELINFO, PG_MODEL_PACKED,
                  TestModel(PG_MODEL_PACKED, MI_PACKED_BIT, 0, 5, 8192));
    writer.AddRaw(RES_MODELINFO, PG_MODEL_EDGE, TestModel(PG_MODEL_EDGE, 0, MI_EDGE_BIT, 5, 8192));
    writer.AddRaw(RES_PAPERTABLE, RESID_PAPERTABLE, TestPaperTable());
    // Paper names, under both ids of the two-language rule.
    for (UINT base : {0u, (UINT)ZV_STRING_SECOND}) {
        writer.AddString((uint16_t)(base + PG_NAME_A4), "A4");
        writer.AddString((uint16_t)(base + PG_NAME_LETTER),
                         "Letter 8.5 x 11 in, a name longer than fifty characters");
        writer.AddString((uint16_t)(base + STRID_USER_SIZE), "User size");
    }
    AddTestFonts(&writer);
    // The name is added straight to the folder constant, which therefore has to end in its own
    // separator. Both this file and the data file must exist before ZVLoadResDLL runs.
    writer.WriteFile(zvplat::HostPath(std::string(ZV_DRIVER_FOLDER) + "zvpgtst.rsc"));
    m_dataFile = std::string(ZV_DRIVER_FOLDER) + "zvpgtst.ini";
    WriteDataFile({{"SplResourceModule", "zvpgtst.rsc"},
                   {"ZjlGenModule", "zvzjlgen.so"},
                   {"CompressModule", "zvcompum.so"},
                   {"PtnGenModule", "zvptngen.so"}});
    m_hResource = ZVLoadResDLL(m_dataFile.c_str());
    ASSERT_NE(m_hResource, nullptr);
    // Comes last because it copies m_dataFile and m_hResource into the context.
    DefaultSettings(&m_ctx);
}

// Ends a document that is still open, for instance after a failed assertion, while the resource
// module that the context refers to is still loaded.
void PagegenTest::TearDown()
{
    if (m_ctx.pState != NULL)
        DsplDocSlot(m_ctx.pState, DSPL_SLOT_ENDDOC)(&m_ctx);
    if (m_hResource != NULL)
        ZVFreeResDLL(m_hResource);
    ZvPlatformTest::TearDown();
}

// Replaces the whole file, so a key that isn't passed is gone afterwards. Tests use this to take a
// module away.
void PagegenTest::WriteDataFile(const std::vector<std::pair<std::string, std::string>> &keys)
{
    std::string text = "[User Mode Printer Driver Information]\n";
    for (auto &k : keys)
        text += k.first + "=" + k.second + "\n";
    std::string host = zvplat::HostPath(m_dataFile);
    fs::remove(host);
    std::ofstream(host) << text;
}

// Clears the entire context, so a document still open in it would lose its pState; end it first.
// The defaults describe an A4 page on the plain model, and the printable size equals the A4 row of
// the test paper table.
void PagegenTest::DefaultSettings(DSPLCONTEXT *pc)
{
    memset(pc, 0, sizeof *pc);
    pc->js.wModelId = PG_MODEL_PLAIN;
    pc->js.dwPrintableWidth = 4760;
    pc->js.dwPrintableLength = 6814;
    pc->js.wOrientation = 1;
    pc->js.wPaper = PG_PAPER_A4;
    pc->js.sCopies = 1;
    pc->js.wColor = 2;
    pc->js.dwMemory = 8192;
    strcpy(pc->js.szDataFile, m_dataFile.c_str());
    BYTE *pb = reinterpret_cast<BYTE *>(&pc->js);
    WORD w = 600;
    memcpy(pb + JS_RESX, &w, 2);
    memcpy(pb + JS_RESY, &w, 2);
    pc->pOps = &m_cap.ops;
    pc->hResource = m_hResource;
}

// Plays one record the way a journal would, choosing the slot by the record's first byte. Page
// starts and ends go through the fixture's own functions, since those slots aren't called with
// record data. An empty record counts as type 0, and a type without a slot returns FALSE.
BOOL PagegenTest::Record(const std::vector<BYTE> &rec)
{
    int iSlot = DsplSlotOfRecord(rec.empty() ? 0 : rec[0]);
    if (iSlot < 0)
        return FALSE;
    if (iSlot == DSPL_SLOT_STARTPAGE)
        return StartPage();
    if (iSlot == DSPL_SLOT_ENDPAGE)
        return EndPage();
    return DsplRecordSlot(m_ctx.pState, iSlot)(&m_ctx, rec.data(), (DWORD)rec.size());
}

// Draws the same five points as each listed kind, first directly under a hatch brush and then
// inside a path. It stops at the first record that fails.
BOOL PagegenTest::RecordEveryFigure()
{
    const BYTE PEN = JNL_PTS_SOLIDPEN, FILL = JNL_PTS_RECTANGLES;
    const BYTE FIGURE = JNL_PTS_STARTFIGURE | JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED;
    // The last point repeats the first, so the outline is closed.
    const std::vector<LONG> xy = {10, 20, 110, 70, 90, 40, 30, 60, 10, 20};
    if (!Record(HatchBrushRecord(2, 0x000000, 0xFFFFFF)))
        return FALSE;
    // Kind 4 is drawn with the pen alone and is left out of the path below.
    for (WORD kind : {1, 3, 4, 6, 7, 18, 20, 22, 23, 39, 72})
        if (!Record(PointsRecord(kind == 4 ? PEN : PEN | FILL, kind, xy)))
            return FALSE;
    if (!Record(SolidBrushRecord(0x808080)) || !Record(BeginPathRecord()))
        return FALSE;
    // Within the path the records carry figure flags and no pen or fill; EndPathRecord asks for
    // both at the end.
    for (WORD kind : {1, 3, 6, 7, 18, 20, 22, 23, 39, 72})
        if (!Record(PointsRecord(FIGURE, kind, xy)))
            return FALSE;
    return Record(EndPathRecord(JNL_END_ALTERNATE | JNL_END_FILL | JNL_END_STROKE));
}

std::string PagegenTest::Take()
{
    std::string s = Visible(m_cap.out);
    m_cap.out.clear();
    return s;
}

// ---- Records ------------------------------------------------------------------------

std::vector<BYTE> ClipRecord(LONG l, LONG t, LONG r, LONG b)
{
    // One coordinate beyond the short range switches the whole record to the long form, with 4
    // bytes per coordinate: 20 bytes in place of 12. The test is symmetric, so -JNL_SHORT_MAX - 1
    // also goes out long although a SHORT could hold it.
    bool fLong = false;
    for (LONG v : {l, t, r, b})
        fLong = fLong || v > JNL_SHORT_MAX || v < -JNL_SHORT_MAX;
    std::vector<BYTE> rec(fLong ? 20 : 12, 0);
    rec[0] = JNL_SETCLIP;
    rec[1] = (BYTE)(JNL_CLIP_RECT | (fLong ? JNL_FLAG_LONG : 0));
    LONG a[4] = {l, t, r, b};
    for (int i = 0; i < 4; i++) {
        if (fLong)
            memcpy(rec.data() + 4 + 4 * i, &a[i], 4);
        else {
            SHORT s = (SHORT)a[i];
            memcpy(rec.data() + 4 + 2 * i, &s, 2);
        }
    }
    return rec;
}

std::vector<BYTE> ClipPathRecord()
{
    // The same record type as ClipRecord, but without JNL_CLIP_RECT and without coordinates.
    return {JNL_SETCLIP, 0, 0, 0};
}
std::vector<BYTE> ResetClipRecord()
{
    return {JNL_RESETCLIP, 0, 0, 0};
}

std::string ZjlHeader(int iModel)
{
    // The backslashes are doubled because this is the text after Visible, ready to compare with
    // what Take returns, not the raw bytes.
    return "\\x1B%-12345X@ZJL JOB\\x0D\\x0A@ZJL SET JOBID=0 MODEL=" + std::to_string(iModel) +
           " COPIES=1\\x0D\\x0A@ZJL ENTER LANGUAGE=VOLTRA\\x0D\\x0A";
}

std::string ZjlTrailer()
{
    return "\\x1B%-12345X@ZJL EOJ JOBID=0\\x0D\\x0A\\x1B%-12345X";
}

// ---- Drawing records -------------------------------------------------------------

static void PutAt(std::vector<BYTE> &v, size_t off, const void *p, size_t cb)
{
    memcpy(v.data() + off, p, cb);
}

std::vector<BYTE> PenRecord(BYTE bStyle, WORD wWidth, DWORD dwColor, BYTE bJoinCap, SHORT sMiter,
                            const std::vector<DWORD> &entries)
{
    // Entries are written just for a styled pen that isn't alternate; otherwise the record is 16
    // bytes and entries is ignored. With three entries it is 20 + 12 = 32 bytes, with the count at
    // offset 16.
    bool array = (bStyle & JNL_PEN_STYLED) && !(bStyle & JNL_PEN_ALTERNATE);
    std::vector<BYTE> v(array ? 20 + 4 * entries.size() : 16, 0);
    v[0] = JNL_SETPEN;
    v[2] = bStyle;
    v[3] = bJoinCap;
    PutAt(v, 4, &sMiter, 2);
    PutAt(v, 6, &wWidth, 2);
    PutAt(v, 8, &dwColor, 4);
    if (array) {
        DWORD n = (DWORD)entries.size();
        PutAt(v, 16, &n, 4);
        for (size_t i = 0; i < entries.size(); i++)
            PutAt(v, 20 + 4 * i, &entries[i], 4);
    }
    return v;
}

std::vector<BYTE> SolidBrushRecord(DWORD dwColor)
{
    std::vector<BYTE> v(12, 0);
    v[0] = JNL_SETBRUSH;
    PutAt(v, 4, &dwColor, 4);
    return v;
}

std::vector<BYTE> HatchBrushRecord(BYTE bStyle, DWORD dwFore, DWORD dwBack)
{
    // Has the same length as a solid brush. The kind in byte 2 tells them apart, and a solid brush
    // leaves it at 0.
    std::vector<BYTE> v(12, 0);
    v[0] = JNL_SETBRUSH;
    v[2] = JNL_BRUSH_HATCH;
    v[3] = bStyle;
    PutAt(v, 4, &dwFore, 4);
    PutAt(v, 8, &dwBack, 4);
    return v;
}

std::vector<BYTE> ImagePartBytes(const ImagePart &p)
{
    // A 24-byte head, the color table, then the rows. Two table entries and 8 bytes of data make
    // 40 bytes, with the data starting at 32.
    std::vector<BYTE> part(24 + 4 * p.table.size() + p.data.size(), 0);
    DWORD cbTable = (DWORD)(4 * p.table.size()), cbData = (DWORD)p.data.size();
    PutAt(part, 0, &p.format, 2);
    PutAt(part, 2, &p.encoding, 2);
    PutAt(part, 4, &p.cx, 4);
    PutAt(part, 8, &p.cy, 4);
    PutAt(part, 12, &p.cbRow, 4);
    PutAt(part, 16, &cbTable, 4);
    PutAt(part, 20, &cbData, 4);
    for (size_t i = 0; i < p.table.size(); i++)
        PutAt(part, 24 + 4 * i, &p.table[i], 4);
    if (!p.data.empty())
        PutAt(part, 24 + cbTable, p.data.data(), p.data.size());
    return part;
}

// Writes the destination and then the source rectangle, the length of the image part, and the part
// itself. The part starts at offset 24 with short coordinates and at 40 with long ones.
// Coordinates are cut to 16 bits unless fLong is set, so the caller must set it for large values.
std::vector<BYTE> ImageBltRecord(WORD wRop4, const JNLRECTL &d, const JNLRECTL &s,
                                 const ImagePart &p, bool fLong)
{
    std::vector<BYTE> part = ImagePartBytes(p);
    size_t cbCoord = fLong ? 4 : 2;
    std::vector<BYTE> v(4 + 8 * cbCoord + 4, 0);
    v[0] = fLong ? JNL_BITBLT_L : JNL_BITBLT;
    v[1] = JNL_BLT_SOURCE;
    PutAt(v, 2, &wRop4, 2);
    LONG al[8] = {d.left, d.top, d.right, d.bottom, s.left, s.top, s.right, s.bottom};
    for (int i = 0; i < 8; i++) {
        if (fLong)
            PutAt(v, 4 + 4 * i, &al[i], 4);
        else {
            SHORT sh = (SHORT)al[i];
            PutAt(v, 4 + 2 * i, &sh, 2);
        }
    }
    DWORD cbPart = (DWORD)part.size();
    PutAt(v, 4 + 8 * cbCoord, &cbPart, 4);
    v.insert(v.end(), part.begin(), part.end());
    return v;
}

std::vector<BYTE> PatternBrushRecord(LONG cx, LONG cy, LONG cbRow, const std::vector<DWORD> &table,
                                     const std::vector<BYTE> &rows)
{
    // The pattern is an image part with format and encoding 0, placed after a 16-byte head that
    // holds its length at offset 12.
    std::vector<BYTE> part = ImagePartBytes(ImagePart{0, 0, cx, cy, cbRow, table, rows});
    std::vector<BYTE> v(16 + part.size(), 0);
    v[0] = JNL_SETBRUSH;
    v[2] = JNL_BRUSH_PATTERN;
    DWORD cbPart = (DWORD)part.size();
    PutAt(v, 12, &cbPart, 4);
    PutAt(v, 16, part.data(), part.size());
    return v;
}

std::vector<BYTE> MixRecord(WORD wMix)
{
    std::vector<BYTE> v(4, 0);
    v[0] = JNL_SETROP2MIX;
    PutAt(v, 2, &wMix, 2);
    return v;
}

std::vector<BYTE> PointsRecord(BYTE bFlags, WORD wKind, const std::vector<LONG> &xy)
{
    // The caller's JNL_FLAG_LONG decides the coordinate size; unlike ClipRecord, nothing here
    // looks at the values.
    bool fLong = (bFlags & JNL_FLAG_LONG) != 0;
    std::vector<BYTE> v(8 + xy.size() * (fLong ? 4 : 2), 0);
    v[0] = JNL_POINTS;
    v[1] = bFlags;
    PutAt(v, 2, &wKind, 2);
    // The count is in points, so it is half the number of coordinates.
    DWORD c = (DWORD)(xy.size() / 2);
    PutAt(v, 4, &c, 4);
    for (size_t i = 0; i < xy.size(); i++) {
        if (fLong)
            PutAt(v, 8 + 4 * i, &xy[i], 4);
        else {
            SHORT s = (SHORT)xy[i];
            PutAt(v, 8 + 2 * i, &s, 2);
        }
    }
    return v;
}

// The count in the head is the number of rows. A row is a run of shorts: number of edges, top,
// bottom, the edges, and the number of edges again. A row with two edges takes 12 bytes.
std::vector<BYTE> RegionRecord(BYTE bFlags, const std::vector<RegionRow> &rows)
{
    std::vector<BYTE> v(8, 0);
    v[0] = JNL_POINTS;
    v[1] = bFlags;
    WORD wKind = 5;
    PutAt(v, 2, &wKind, 2);
    DWORD c = (DWORD)rows.size();
    PutAt(v, 4, &c, 4);
    for (const RegionRow &row : rows) {
        std::vector<SHORT> a = {(SHORT)row.edges.size(), row.top, row.bottom};
        a.insert(a.end(), row.edges.begin(), row.edges.end());
        a.push_back((SHORT)row.edges.size());
        size_t off = v.size();
        v.resize(off + 2 * a.size());
        PutAt(v, off, a.data(), 2 * a.size());
    }
    return v;
}

// The head's count is the number of polygons, followed by one 4-byte point count for each and then
// the points of all of them together. Polygons of 3 and 4 points take 8 + 8 + 28 = 44 bytes.
// Points are written as shorts whatever bFlags says.
std::vector<BYTE> PolygonsRecord(BYTE bFlags, WORD wKind, const std::vector<LONG> &counts,
                                 const std::vector<SHORT> &xy)
{
    std::vector<BYTE> v(8 + 4 * counts.size() + 2 * xy.size(), 0);
    v[0] = JNL_POINTS;
    v[1] = bFlags;
    PutAt(v, 2, &wKind, 2);
    DWORD c = (DWORD)counts.size();
    PutAt(v, 4, &c, 4);
    // An empty vector may return a null pointer from data(), which memcpy must not be given even
    // for zero bytes.
    if (!counts.empty())
        PutAt(v, 8, counts.data(), 4 * counts.size());
    if (!xy.empty())
        PutAt(v, 8 + 4 * counts.size(), xy.data(), 2 * xy.size());
    return v;
}

std::vector<BYTE> BeginPathRecord()
{
    return {JNL_BEGINPATH, 0, 0, 0};
}
std::vector<BYTE> EndPathRecord(BYTE bFlags)
{
    return {JNL_ENDPATH, bFlags, 0, 0};
}

std::vector<BYTE> BitBltRecord(WORD wRop4, LONG l, LONG t, LONG r, LONG b)
{
    // A transfer without a source: byte 1 stays 0, and neither a source rectangle nor an image
    // length follows the four short coordinates.
    std::vector<BYTE> v(12, 0);
    v[0] = JNL_BITBLT;
    PutAt(v, 2, &wRop4, 2);
    SHORT a[4] = {(SHORT)l, (SHORT)t, (SHORT)r, (SHORT)b};
    PutAt(v, 4, a, 8);
    return v;
}
