// Whole documents through DsplStartDoc: the job-language bracket, the job
// setup per paper, source, orientation and resolution, pages, the end slots,
// the module binding and the carry-over of a state.
#include <gtest/gtest.h>

#include "pagegen_support.h"
#include "settings.h"
#include "win/loader.h"

namespace {

// GetModuleHandleA takes no reference, so asking does not keep a module loaded and can be repeated
// freely.
bool Loaded(const char *name)
{
    return GetModuleHandleA(name) != NULL;
}

class DocumentTest : public PagegenTest
{
  protected:
    // The job setup alone: the stream after the ZJL header.
    std::string JobSetup()
    {
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this helper
        // returns a string.
        EXPECT_TRUE(Start()) << GetLastError();
        std::string s = Take();
        std::string head = ZjlHeader(m_ctx.js.wModelId);
        EXPECT_EQ(s.compare(0, head.size(), head), 0) << s;
        // substr throws when its start lies past the end, so output shorter than the header is
        // returned whole and the caller's comparison fails instead.
        return s.size() >= head.size() ? s.substr(head.size()) : s;
    }
};

// The reference case: other tests check deviations from this command sequence. The 288 before ibI
// is the buffer's unit count, 204800 / 704 rounded down to 290, less 2.
TEST_F(DocumentTest, PlainJobAt600Dpi)
{
    EXPECT_EQ(JobSetup(),
              "|rhE|1;0mmE|0;0.12muE|1csE|2tsE|2;600;600drE|0;600;600drE|9;600;600drE"
              "|1;45;141htmE|2sarG|0alfP|0affP|0;0;0clfP|0pmP|288ibI|32iaF|A4psE|0poE|1abP");
    EXPECT_EQ(m_ctx.js.wColor, 2) << "the colour setting is put back after the header";
    ASSERT_TRUE(StartPage());
    ASSERT_TRUE(EndPage());
    // Take gives control bytes as readable text, so the form feed that ends a page appears as four
    // characters.
    EXPECT_EQ(Take(), "\\x0C");
    // One flush per page end; the document end adds its own, which makes the 2 checked below.
    EXPECT_EQ(m_cap.flushes, 1);
    ASSERT_TRUE(EndDoc());
    EXPECT_EQ(m_ctx.pState, nullptr);
    // The reset must come before the trailer, since it still belongs to the part the job-language
    // bracket encloses.
    EXPECT_EQ(Take(), "|rhE" + ZjlTrailer());
    EXPECT_EQ(m_cap.flushes, 2);
    // Both modules are gone at the end, so no reference taken during the job is left over.
    EXPECT_FALSE(Loaded("zvcompum.so"));
    EXPECT_FALSE(Loaded("zvzjlgen.so"));
}

TEST_F(DocumentTest, ResolutionSetsUnitScreenAndBuffer)
{
    // The unit is 72 divided by the resolution: 72 / 300 = 0.24, 72 / 600 = 0.12 and 72 / 1200 =
    // 0.06. At 1200 dpi a different command replaces the screen.
    struct Case
    {
        WORD res;
        const char *unit;
        const char *screen;
        const char *buffer;
    } cases[] = {
        {300, "|0;0.24muE", "|1;45;106htmE", "|288ibI"}, // 51200 / 176 - 2
        {600, "|0;0.12muE", "|1;45;141htmE", "|288ibI"},
        {1200, "|0;0.06muE", "|1;1raE", "|216ibI"}, // 614400 / 2816 - 2
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.res);
        // Drops what the previous case changed, so each case differs from the defaults only by its
        // own values.
        DefaultSettings(&m_ctx);
        m_ctx.js.wModelId = PG_MODEL_PLAIN;
        SetWord(JS_RESX, c.res);
        SetWord(JS_RESY, c.res);
        std::string s = JobSetup();
        std::string r = std::to_string(c.res);
        // The resolution appears three times in the setup, and the screen must follow it directly;
        // one joined string checks both values and order.
        EXPECT_NE(s.find(std::string(c.unit) + "|1csE|2tsE|2;" + r + ";" + r + "drE|0;" + r + ";" +
                         r + "drE|9;" + r + ";" + r + "drE" + c.screen + "|2sarG"),
                  std::string::npos)
            << s;
        EXPECT_NE(s.find(std::string("|0pmP") + c.buffer + "|32iaF"), std::string::npos) << s;
        // Each turn ends its document and drains the output, because JobSetup expects the header
        // at the very start of what it takes.
        ASSERT_TRUE(EndDoc());
        Take();
    }
}

TEST_F(DocumentTest, PaperSizeKindAndOrientation)
{
    // Page offset 100 dots on each side: the user size is 4760 + 200 by 6814 + 200.
    struct Case
    {
        // The expected orientation code is 0 for portrait and 1 for landscape, and
        // LAYOUT_UPSIDEDOWN adds 2. A user size swaps width and height in landscape, 4960;7014
        // becoming 7014;4960, while a table paper keeps its code. A paper kind the model does not
        // have is left out without failing the start.
        const char *name;
        WORD paper, outPaper, orientation, kind;
        BYTE layout;
        const char *expected;
    } cases[] = {
        {"A4 portrait", PG_PAPER_A4, 0, 1, 0, 0, "|A4psE|0poE"},
        {"A4 landscape", PG_PAPER_A4, 0, 2, 0, 0, "|A4psE|1poE"},
        {"second code pair portrait", PG_PAPER_A4, 0, 1, 0, LAYOUT_UPSIDEDOWN, "|A4psE|2poE"},
        {"second code pair landscape", PG_PAPER_A4, 0, 2, 0, LAYOUT_UPSIDEDOWN, "|A4psE|3poE"},
        {"user size", ZV_PAPER_USER, 0, 1, 0, 0, "|-1;4960;7014psE|0poE"},
        {"user size landscape", ZV_PAPER_USER, 0, 2, 0, 0, "|-1;7014;4960psE|1poE"},
        {"interface user paper", 1000, 0, 1, 0, 0, "|-1;4960;7014psE|0poE"},
        {"paper not in the table", 5, 0, 1, 0, 0, "|-1;4960;7014psE|0poE"},
        {"fit to the output paper", PG_PAPER_A4, PG_PAPER_LETTER, 1, 0, LAYOUT_FIT, "|LTpsE|0poE"},
        {"zoom to the output paper", PG_PAPER_A4, PG_PAPER_LETTER, 1, 0, LAYOUT_ZOOM,
         "|LTpsE|0poE"},
        {"paper kind", PG_PAPER_A4, 0, 1, PG_KIND_THICK, 0, "|THKptE|A4psE|0poE"},
        {"paper kind not in the model", PG_PAPER_A4, 0, 1, 7, 0, "|A4psE|0poE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DefaultSettings(&m_ctx);
        m_ctx.js.wPaper = c.paper;
        m_ctx.js.wOrientation = c.orientation;
        SetWord(JS_OUTPAPER, c.outPaper);
        SetWord(JS_PAPERKIND, c.kind);
        SetByte(JS_LAYOUT, c.layout);
        std::string s = JobSetup();
        // Bracketing the expected text with its neighbours also proves that no other command
        // stands between them, such as one for an unknown paper kind.
        EXPECT_NE(s.find(std::string("|32iaF") + c.expected + "|1abP"), std::string::npos) << s;
        ASSERT_TRUE(EndDoc());
        Take();
    }
}

TEST_F(DocumentTest, UserSizeOfAPrintableAreaAtTheTopOfItsRange)
{
    // 0x7FFFFFFF + 2 * 100 does not fit a LONG: the size is the 32-bit
    // unsigned sum the command carries, computed without an overflow.
    DefaultSettings(&m_ctx);
    m_ctx.js.wPaper = ZV_PAPER_USER;
    m_ctx.js.dwPrintableWidth = 0x7FFFFFFF;
    std::string s = JobSetup();
    EXPECT_NE(s.find("|-1;2147483847;7014psE"), std::string::npos) << s;
    ASSERT_TRUE(EndDoc());
}

TEST_F(DocumentTest, DuplexOffsetsPerBindingEdge)
{
    // The limit is 200 (0.1 mm): 474 dots at 600 dpi; a margin of 50 is 120 dots.
    struct Case
    {
        // The edge picks axis and sign: 0 shifts along the first coordinate, 1 along the second, 2
        // along the first with both signs reversed. Edge 3 shifts nothing, yet both commands are
        // still sent with zeros.
        WORD edge;
        BYTE back;
        const char *expected;
    } cases[] = {
        {0, 0, "|3;474;0fsoO|3;-120;0bsoO"},
        {1, 0, "|3;0;474fsoO|3;0;-120bsoO"},
        {2, JOB_BACKFIRST, "|3;-474;0fsoO|3;120;0bsoO"},
        {3, 0, "|3;0;0fsoO|3;0;0bsoO"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edge);
        DefaultSettings(&m_ctx);
        SetByte(JS_LAYOUT, LAYOUT_DUPLEX);
        SetWord(JS_BINDEDGE, c.edge);
        // 300 is above the limit of 200, so the first command carries 474 dots, the limit's value.
        // The 50 of the second margin is within it and gives 120.
        SetWord(JS_MARGIN1, 300);
        SetWord(JS_MARGIN2, 50);
        SetByte(JS_DUPLEXBACK, c.back);
        std::string s = JobSetup();
        // The compared prefix is exactly 12 characters long. JOB_BACKFIRST turns the duplex
        // command from 1 into 2, and the trailing |1 shows that the unit setup follows at once.
        EXPECT_EQ(s.compare(0, 12, c.back ? "|rhE|2dpsE|1" : "|rhE|1dpsE|1"), 0) << s;
        EXPECT_NE(s.find(std::string("|32iaF") + c.expected + "|A4psE"), std::string::npos) << s;
        ASSERT_TRUE(EndDoc());
        Take();
    }
}

TEST_F(DocumentTest, HalftoneAndDensity)
{
    struct Case
    {
        // A nonzero screen value takes precedence over the halftone: at 1200 dpi halftone 4 gives
        // 2raE alone but 1raE with 0x60. Densities 1 and 5 add a table of eight bytes, whereas 0
        // and 3 add nothing. At 720 dpi no screen command is sent at all.
        WORD res, halftone, density, screen;
        const char *expected;
    } cases[] = {
        {600, 0, 0, 0, "|1;45;141htmE|2sarG"},
        {300, 0, 0, 0, "|1;45;106htmE|2sarG"},
        {1200, 0, 0, 0, "|1;1raE|2sarG"},
        {600, 3, 3, 0, "|1;45;71htmE|2sarG"},
        {300, 2, 0, 0, "|1;45;71htmE|2sarG"},
        {1200, 4, 0, 0, "|1;2raE|2sarG"},
        {600, 1, 5, 0, "|1;45;141htmE|8;1ccr{E\\x00\\x00(\\x14P<dd|2sarG"},
        {600, 1, 1, 0, "|1;45;141htmE|8;1ccr{E\\x00\\x00\\x14(<Pdd|2sarG"},
        {600, 4, 0, 0x60, "|1;45;106htmE|2sarG"},
        {300, 4, 0, 0x60, "|1;45;71htmE|2sarG"},
        {1200, 4, 0, 0x60, "|1;1raE|2sarG"},
        {720, 4, 0, 0x60, "|9;720;720drE|2sarG"},
        {600, 4, 0, 0x20, "|1;45;53htmE|2sarG"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.res << " dpi, halftone " << c.halftone << ", density " << c.density);
        DefaultSettings(&m_ctx);
        SetWord(JS_RESX, c.res);
        SetWord(JS_RESY, c.res);
        SetWord(JS_HALFTONE, c.halftone);
        SetWord(JS_DENSITY, c.density);
        SetWord(JS_SCREEN, c.screen);
        std::string s = JobSetup();
        // Each expected string ends with the command that follows the screen and density part, so
        // an extra command in between fails the search.
        EXPECT_NE(s.find(c.expected), std::string::npos) << s;
        ASSERT_TRUE(EndDoc());
        Take();
    }
}

TEST_F(DocumentTest, PackedModelDeclaresThePackedCommands)
{
    m_ctx.js.wModelId = PG_MODEL_PACKED;
    std::string s = JobSetup();
    EXPECT_NE(s.find(std::string("|1;45;141htmE|54;1ec{E") + g_szPackedDeclaration + "|2sarG"),
              std::string::npos)
        << s;
    // The packed commands are declared only in the form that carries data; the short form must not
    // appear as well.
    EXPECT_EQ(s.find("1;1ecE"), std::string::npos);
    EXPECT_EQ(m_ctx.pState->bPacked, DSPL_PACKED_ALLOWED);
}

TEST_F(DocumentTest, RecordingModeSendsNoJobOrPageCommands)
{
    m_ctx.js.wModelId = PG_MODEL_PACKED;
    SetWord(JS_FORMMODE, DSPL_FORM_RECORD);
    // In a normal job these three settings each add a command: duplex, paper kind and manual feed.
    // Their absence below therefore comes from the recording mode and not from default settings.
    SetByte(JS_LAYOUT, LAYOUT_DUPLEX);
    SetWord(JS_PAPERKIND, PG_KIND_THICK);
    SetWord(JS_PANEL, PAPERF_MANUALFEED);
    // Without the opening reset, paper and orientation, but the duplex offsets stay, as zeros
    // because no margin is set.
    EXPECT_EQ(JobSetup(),
              "|1;0mmE|0;0.12muE|1csE|2tsE|2;600;600drE|0;600;600drE|9;600;600drE|1;45;141htmE"
              "|0alfP|0affP|0;0;0clfP|0pmP|288ibI|32iaF|3;0;0fsoO|3;0;0bsoO|1abP");
    EXPECT_EQ(m_ctx.pState->bPacked, 0) << "recording mode never allows packed commands";
    EXPECT_EQ(m_ctx.pState->adwFirstNumbers[0], 16u);
    // A whole page and the document end add nothing, so the trailer is all that is left to take.
    ASSERT_TRUE(StartPage());
    ASSERT_TRUE(EndPage());
    ASSERT_TRUE(EndDoc());
    EXPECT_EQ(Take(), ZjlTrailer()) << "no form feed, no reset";
}

TEST_F(DocumentTest, EdgeModelHasNoEdgeAdjustment)
{
    m_ctx.js.wModelId = PG_MODEL_EDGE;
    std::string s = JobSetup();
    // |1abP|1cfmO is 11 characters, so this compares the tail and shows the edge command comes
    // last.
    EXPECT_EQ(s.substr(s.size() - 11), "|1abP|1cfmO") << s;
    EXPECT_EQ(m_ctx.pState->wEdgeAdjust, 0);
    EXPECT_EQ(m_ctx.pState->dwEdgeFlag, 1u);
    ASSERT_TRUE(EndDoc());
    Take();
    // The same context with the default model gives the opposite pair of values, so neither is
    // carried over from the previous document.
    DefaultSettings(&m_ctx);
    JobSetup();
    EXPECT_EQ(m_ctx.pState->wEdgeAdjust, 1);
    EXPECT_EQ(m_ctx.pState->dwEdgeFlag, 0u);
}

TEST_F(DocumentTest, PanelFeedCommandsOnTheFirstPages)
{
    struct Case
    {
        const char *name;
        WORD panel;
        BYTE layout;
        // Manual feed is switched on at the first page. With PAPERF_CONTINUOUS it is switched off
        // at the next sheet: page 2 in simplex, but page 3 in duplex, since pages 1 and 2 share a
        // sheet. PAPERF_CONTINUOUS alone sends nothing.
        const char *pages[4];
    } cases[] = {
        {"manual", PAPERF_MANUALFEED, 0, {"|1mfO", "", "", ""}},
        {"manual then continuous",
         PAPERF_MANUALFEED | PAPERF_CONTINUOUS,
         0,
         {"|1mfO", "|0mfO", "", ""}},
        {"duplex: the third page",
         PAPERF_MANUALFEED | PAPERF_CONTINUOUS,
         LAYOUT_DUPLEX,
         {"|1mfO", "", "|0mfO", ""}},
        {"continuous alone", PAPERF_CONTINUOUS, 0, {"", "", "", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DefaultSettings(&m_ctx);
        SetWord(JS_PANEL, c.panel);
        SetByte(JS_LAYOUT, c.layout);
        JobSetup();
        for (int i = 0; i < 4; i++) {
            SCOPED_TRACE(i + 1);
            ASSERT_TRUE(StartPage());
            // Taken between start and end, so only the output of the page start is compared; the
            // form feed is dropped by the second Take.
            EXPECT_EQ(Take(), c.pages[i]);
            ASSERT_TRUE(EndPage());
            Take();
        }
        EXPECT_EQ(m_ctx.pState->cPages, 4u);
        ASSERT_TRUE(EndDoc());
        Take();
    }
}

TEST_F(DocumentTest, PageStartResetsTheAttributes)
{
    JobSetup();
    ASSERT_TRUE(StartPage());
    // A pen of 28 bytes against a default of 16: the page start has to reset the stored length as
    // well as the bytes.
    std::vector<BYTE> pen = {JNL_SETPEN,
                             0,
                             JNL_PEN_GEOMETRIC | 1,
                             JNL_PEN_JOIN_MITER,
                             10,
                             0,
                             5,
                             0,
                             0x11,
                             0x22,
                             0x33,
                             0,
                             0,
                             0,
                             0,
                             0,
                             2,
                             0,
                             0,
                             0,
                             4,
                             0,
                             0,
                             0,
                             2,
                             0,
                             0,
                             0};
    std::vector<BYTE> brush = {JNL_SETBRUSH, 0, JNL_BRUSH_HATCH, 3, 0xFF, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(Record(pen));
    ASSERT_TRUE(Record(brush));
    ASSERT_TRUE(Record({JNL_SETTEXTCOLOR, 1, 2, 3}));
    ASSERT_TRUE(Record({JNL_SETROP2MIX, 0, 0x0D, 0x0D}));
    ASSERT_TRUE(Record(ClipRecord(0, 0, 100, 100)));
    // The pointer stays valid across the page change, because a page end keeps the state and only
    // the document end destroys it.
    PDSPLSTATE ps = m_ctx.pState;
    EXPECT_EQ(ps->acbBlocks[DSPL_BLOCK_PEN], pen.size());
    EXPECT_EQ(memcmp(ps->apBlocks[DSPL_BLOCK_PEN], pen.data(), pen.size()), 0);
    ASSERT_TRUE(EndPage());
    ASSERT_TRUE(StartPage());
    // The elements not listed are zero by the language, so the comparison covers all 16 bytes of
    // the default pen.
    const BYTE defaultPen[16] = {JNL_SETPEN, 0, 0, 0, 0, 0, 1, 0};
    const BYTE defaultBrush[12] = {JNL_SETBRUSH};
    ASSERT_EQ(ps->acbBlocks[DSPL_BLOCK_PEN], 16u);
    EXPECT_EQ(memcmp(ps->apBlocks[DSPL_BLOCK_PEN], defaultPen, 16), 0);
    ASSERT_EQ(ps->acbBlocks[DSPL_BLOCK_BRUSH], 12u);
    EXPECT_EQ(memcmp(ps->apBlocks[DSPL_BLOCK_BRUSH], defaultBrush, 12), 0);
    // Only pen and brush have a default record. Clip, text colour and mix go back to having no
    // block at all.
    EXPECT_EQ(ps->apBlocks[DSPL_BLOCK_CLIP], nullptr);
    EXPECT_EQ(ps->apBlocks[DSPL_BLOCK_TEXTCOLOR], nullptr);
    EXPECT_EQ(ps->apBlocks[DSPL_BLOCK_MIX], nullptr);
    EXPECT_EQ(ps->dwClipMode, 0u);
    // The position returns to its no-position values, so nothing on the new page can rely on where
    // the old one stopped.
    EXPECT_EQ(ps->lPosX, DSPL_NOPOS_X);
    EXPECT_EQ(ps->lPosY, DSPL_NOPOS_Y);
}

TEST_F(DocumentTest, FlushResultIsTheResultOfThePageAndDocumentEnd)
{
    JobSetup();
    ASSERT_TRUE(StartPage());
    // Only the capture's flush is made to fail; the writes before it still succeed.
    m_cap.flushResult = FALSE;
    EXPECT_FALSE(EndPage());
    m_cap.flushResult = TRUE;
    EXPECT_TRUE(DsplNopSlot(m_ctx.pState)(&m_ctx, 7, 9));
    // The form feed is there although EndPage gave FALSE: the result reports the flush and does
    // not undo the page end.
    EXPECT_EQ(Take(), "\\x0C") << "the no-op slot writes nothing";
    m_cap.flushResult = FALSE;
    EXPECT_FALSE(EndDoc());
    // A failed flush does not stop the cleanup; the state is released even when the document end
    // reports FALSE.
    EXPECT_EQ(m_ctx.pState, nullptr);
}

TEST_F(DocumentTest, EndSlotWithoutStateGivesFalse)
{
    JobSetup();
    // The slots are read out first, since they are found through the state and the end call
    // destroys it.
    PFN_DsplDoc pfnEnd = DsplDocSlot(m_ctx.pState, DSPL_SLOT_ENDDOCKEEP);
    PFN_DsplStartPage pfnPage = DsplStartPageSlot(m_ctx.pState);
    ASSERT_TRUE(pfnEnd(&m_ctx));
    EXPECT_EQ(m_ctx.pState, nullptr) << "slot 2 leaves no pointer into the destroyed heap";
    // A repeated end, a page start after the end and a null context are each refused with FALSE,
    // so a caller may end twice without touching freed memory.
    EXPECT_FALSE(pfnEnd(&m_ctx));
    EXPECT_FALSE(pfnPage(&m_ctx, 0));
    EXPECT_FALSE(pfnEnd(NULL));
    EXPECT_FALSE(Loaded("zvcompum.so"));
}

TEST_F(DocumentTest, EndWithoutTheJobLanguageGeneratorStillUnloadsAndFlushes)
{
    JobSetup();
    // The data file is rewritten in the middle of the job without the generator's key. The end
    // looks the generator up again and cannot find it.
    WriteDataFile({{"SplResourceModule", "zvpgtst.rsc"}, {"CompressModule", "zvcompum.so"}});
    int flushes = m_cap.flushes;
    EXPECT_FALSE(EndDoc());
    EXPECT_EQ(m_ctx.pState, nullptr);
    EXPECT_EQ(m_cap.flushes, flushes + 1);
    // The reset goes out without the trailer, and the flush is still done exactly once.
    EXPECT_EQ(Take(), "|rhE");
    EXPECT_FALSE(Loaded("zvcompum.so"));
}

TEST_F(DocumentTest, FailedStartLeavesNothingBehind)
{
    struct Case
    {
        const char *name;
        // An empty list stands for the complete set of modules, filled in by the loop; a case that
        // lists keys gets only those and the resource module.
        std::vector<std::pair<std::string, std::string>> keys;
        WORD model;
        WORD res;
    } cases[] = {
        {"no model record", {}, PG_MODEL_MISSING, 600},
        {"no job-language generator", {{"CompressModule", "zvcompum.so"}}, PG_MODEL_PLAIN, 600},
        {"no compression module", {{"ZjlGenModule", "zvzjlgen.so"}}, PG_MODEL_PLAIN, 600},
        {"compression ordinals missing",
         {{"ZjlGenModule", "zvzjlgen.so"}, {"CompressModule", "zvzjlgen.so"}},
         PG_MODEL_PLAIN,
         600},
        {"compression module file missing",
         {{"ZjlGenModule", "zvzjlgen.so"}, {"CompressModule", "zvnone.so"}},
         PG_MODEL_PLAIN,
         600},
        {"no resolution", {}, PG_MODEL_PLAIN, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the case is const and the resource module has to be added for every
        // case.
        auto keys = c.keys;
        keys.push_back({"SplResourceModule", "zvpgtst.rsc"});
        if (c.keys.empty()) {
            keys.push_back({"ZjlGenModule", "zvzjlgen.so"});
            keys.push_back({"CompressModule", "zvcompum.so"});
        }
        WriteDataFile(keys);
        DefaultSettings(&m_ctx);
        m_ctx.js.wModelId = c.model;
        SetWord(JS_RESX, c.res);
        m_ctx.pState = reinterpret_cast<PDSPLSTATE>(&m_ctx); // a stale value from the caller
        EXPECT_FALSE(Start());
        EXPECT_EQ(m_ctx.pState, nullptr);
        EXPECT_NE(GetLastError(), 0u);
        // Covers modules loaded before the failing step, such as the generator when the
        // compression module cannot be bound, or a file that loads but lacks the ordinals.
        EXPECT_FALSE(Loaded("zvcompum.so"));
        EXPECT_FALSE(Loaded("zvzjlgen.so"));
        // Searches only for the command character, so the check concerns setup commands and not
        // other output.
        EXPECT_EQ(Take().find("|"), std::string::npos) << "no setup command";
    }
}

TEST_F(DocumentTest, BadContextsAreRefused)
{
    EXPECT_FALSE(DsplStartDoc(NULL));
    // Fills the field to its last byte, leaving no terminator, so a reader that trusted the path
    // would run past the field.
    memset(m_ctx.js.szDataFile, 'x', sizeof m_ctx.js.szDataFile);
    EXPECT_FALSE(Start()) << "a data file path that does not end in its field";
    EXPECT_EQ(m_ctx.pState, nullptr);
    DefaultSettings(&m_ctx);
    m_ctx.pOps = NULL;
    EXPECT_FALSE(Start());
    // Refusal comes before the first write: none of these attempts reaches the output.
    EXPECT_EQ(m_cap.out, "");
}

TEST_F(DocumentTest, TwoDocumentsAtOnce)
{
    DSPLCONTEXT second;
    CaptureOps cap2;
    DefaultSettings(&second);
    second.pOps = &cap2.ops;
    second.js.wModelId = PG_MODEL_PACKED;
    ASSERT_TRUE(Start());
    ASSERT_TRUE(DsplStartDoc(&second));
    EXPECT_NE(m_ctx.pState, second.pState);
    EXPECT_NE(m_ctx.pState->hHeap, second.pState->hHeap);
    // The second document ends first, while the other is still open.
    ASSERT_TRUE(DsplDocSlot(second.pState, DSPL_SLOT_ENDDOC)(&second));
    EXPECT_TRUE(Loaded("zvcompum.so")) << "the first document keeps its own reference";
    ASSERT_TRUE(EndDoc());
    EXPECT_FALSE(Loaded("zvcompum.so"));
    // Each context writes to its own output, so the second capture starts with the header for its
    // own model.
    EXPECT_EQ(Visible(cap2.out).find(ZjlHeader(PG_MODEL_PACKED)), 0u);
}

// ---- Carry-over of a state -------------------------------------------------------

class CopyStateTest : public DocumentTest
{
  protected:
    // The destination gets its own settings and its own capture, which lets the tests see whose
    // output a command goes through.
    void SetUp() override
    {
        DocumentTest::SetUp();
        DefaultSettings(&m_dest);
        m_dest.pOps = &m_destCap.ops;
    }
    // Ends a destination document that a failed assertion left open. The check is needed because
    // tests that finish normally have already ended it, and the base teardown must come
    // afterwards.
    void TearDown() override
    {
        if (m_dest.pState != NULL)
            DsplDocSlot(m_dest.pState, DSPL_SLOT_ENDDOC)(&m_dest);
        DocumentTest::TearDown();
    }
    DSPLCONTEXT m_dest;
    CaptureOps m_destCap;
};

TEST_F(CopyStateTest, EachContextOwnsWhatItFrees)
{
    JobSetup();
    ASSERT_TRUE(StartPage());
    ASSERT_TRUE(Record(ClipRecord(1, 2, 3, 4)));
    ASSERT_TRUE(Record({JNL_SETTEXTCOLOR, 9, 9, 9}));
    ASSERT_TRUE(DsplStartDoc(&m_dest));
    // Remembered before the copy, to show that the destination keeps its own heap although the
    // rest of the state is carried over.
    HANDLE hDestHeap = m_dest.pState->hHeap;
    Take();
    ASSERT_TRUE(DsplCopyStateSlot(m_dest.pState)(&m_dest, &m_ctx));
    PDSPLSTATE pd = m_dest.pState;
    PDSPLSTATE ps = m_ctx.pState;
    EXPECT_EQ(pd->hHeap, hDestHeap);
    // Must point into the destination's own settings; a pointer copied from the source would
    // dangle once that context goes away.
    EXPECT_EQ(pd->pszDataFile, m_dest.js.szDataFile);
    EXPECT_EQ(pd->cPages, 1u);
    for (int i = 0; i < DSPL_BLOCK_COUNT; i++) {
        SCOPED_TRACE(i);
        ASSERT_EQ(pd->acbBlocks[i], ps->acbBlocks[i]);
        // A block that is not set has no bytes to compare; its length was already checked.
        if (ps->apBlocks[i] == NULL)
            continue;
        EXPECT_NE(pd->apBlocks[i], ps->apBlocks[i]) << "a copy, not a shared block";
        EXPECT_EQ(memcmp(pd->apBlocks[i], ps->apBlocks[i], ps->acbBlocks[i]), 0);
    }
    EXPECT_EQ(Take(), "|0poE") << "the commands go through the source's output";
    // Changing or ending one leaves the other whole.
    ASSERT_TRUE(DsplRecordSlot(pd, DSPL_SLOT_SETCLIP)(&m_dest, ResetClipRecord().data(), 4));
    // The source ends first and its heap goes with it. The destination's page and end calls that
    // follow would touch freed memory if any block were shared.
    ASSERT_TRUE(EndDoc());
    ASSERT_TRUE(DsplStartPageSlot(pd)(&m_dest, 0));
    ASSERT_TRUE(DsplDocSlot(pd, DSPL_SLOT_ENDPAGE)(&m_dest));
    ASSERT_TRUE(DsplDocSlot(pd, DSPL_SLOT_ENDDOC)(&m_dest));
    EXPECT_EQ(m_dest.pState, nullptr);
    EXPECT_FALSE(Loaded("zvcompum.so"));
}

TEST_F(CopyStateTest, OrientationCodeAndDuplexOffsets)
{
    struct Case
    {
        const char *name;
        // When the orientation changes, the binding edge changes axis: edge 0 gives the offsets of
        // edge 1, and edge 1 those of edge 0. Edge 2 also takes the offsets of edge 1, with 2
        // added to the orientation code, so landscape becomes 3 instead of 1. An edge outside 0..2
        // gives zero offsets.
        WORD srcOrient, destOrient, edge;
        // The upside-down flag counts from the source: the second case sets it there only, and
        // still gets 3 for landscape.
        BYTE srcLayout, destLayout;
        const char *expected;
    } cases[] = {
        {"same orientation", 1, 1, 0, 0, 0, "|0poE"},
        {"same, second pair", 2, 2, 0, LAYOUT_UPSIDEDOWN, 0, "|3poE"},
        {"changed to landscape", 1, 2, 0, 0, 0, "|1poE"},
        {"duplex same, edge 0", 1, 1, 0, LAYOUT_DUPLEX, LAYOUT_DUPLEX,
         "|3;474;0fsoO|3;-120;0bsoO|0poE"},
        {"duplex changed, edge 0", 1, 2, 0, LAYOUT_DUPLEX, LAYOUT_DUPLEX,
         "|3;0;474fsoO|3;0;-120bsoO|1poE"},
        {"duplex changed, edge 1", 2, 1, 1, LAYOUT_DUPLEX, LAYOUT_DUPLEX,
         "|3;474;0fsoO|3;-120;0bsoO|0poE"},
        {"duplex changed, edge 2", 1, 2, 2, LAYOUT_DUPLEX, LAYOUT_DUPLEX,
         "|3;0;474fsoO|3;0;-120bsoO|3poE"},
        {"duplex same, edge 2", 1, 1, 2, LAYOUT_DUPLEX, LAYOUT_DUPLEX,
         "|3;-474;0fsoO|3;120;0bsoO|0poE"},
        {"duplex, edge outside 0..2", 1, 1, 5, LAYOUT_DUPLEX, LAYOUT_DUPLEX,
         "|3;0;0fsoO|3;0;0bsoO|0poE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DefaultSettings(&m_ctx);
        m_ctx.js.wOrientation = c.srcOrient;
        SetByte(JS_LAYOUT, c.srcLayout);
        SetWord(JS_BINDEDGE, c.edge);
        SetWord(JS_MARGIN1, 300);
        SetWord(JS_MARGIN2, 50);
        DefaultSettings(&m_dest);
        m_dest.pOps = &m_destCap.ops;
        m_dest.js.wOrientation = c.destOrient;
        // SetByte takes no context, so the destination's layout byte is stored directly at its
        // offset in the settings.
        reinterpret_cast<BYTE *>(&m_dest.js)[JS_LAYOUT] = c.destLayout;
        ASSERT_TRUE(Start());
        ASSERT_TRUE(DsplStartDoc(&m_dest));
        // Drops the source's setup, so that what is taken after the copy is the copy's output
        // alone.
        Take();
        ASSERT_TRUE(DsplCopyStateSlot(m_dest.pState)(&m_dest, &m_ctx));
        EXPECT_EQ(Take(), c.expected);
        ASSERT_TRUE(EndDoc());
        ASSERT_TRUE(DsplDocSlot(m_dest.pState, DSPL_SLOT_ENDDOC)(&m_dest));
        Take();
    }
}

TEST_F(CopyStateTest, RefusesMissingContexts)
{
    JobSetup();
    PFN_DsplCopyState pfn = DsplCopyStateSlot(m_ctx.pState);
    EXPECT_FALSE(pfn(NULL, &m_ctx));
    EXPECT_FALSE(pfn(&m_ctx, NULL));
    // Source and destination must differ: a context cannot be copied onto itself.
    EXPECT_FALSE(pfn(&m_ctx, &m_ctx));
    EXPECT_EQ(Take(), "");
}

TEST_F(CopyStateTest, DestinationWithoutADocumentTakesTheStateOver)
{
    JobSetup();
    ASSERT_TRUE(StartPage());
    ASSERT_TRUE(Record(ClipRecord(1, 2, 3, 4)));
    Take();
    PDSPLSTATE pState = m_ctx.pState;
    // As a job control does on new settings: a copy of the context with the
    // new settings and no state, which then replaces the old context.
    DSPLCONTEXT next = m_ctx;
    next.js.wOrientation = 2;
    // The null state is what selects the takeover. With a document of its own the destination
    // would get copies of the blocks instead.
    next.pState = NULL;
    PFN_DsplCopyState pfnCopy = DsplCopyStateSlot(pState);
    ASSERT_TRUE(pfnCopy(&next, &m_ctx));
    // The same state object changes owner; nothing is duplicated, so exactly one context may end
    // it.
    EXPECT_EQ(next.pState, pState);
    EXPECT_EQ(m_ctx.pState, nullptr) << "the source holds nothing any more";
    EXPECT_EQ(Take(), "|1poE");
    PFN_DsplDoc pfnEnd = DsplDocSlot(pState, DSPL_SLOT_ENDDOC);
    // The former owner can no longer end the document, which prevents a second release of the same
    // heap.
    EXPECT_FALSE(pfnEnd(&m_ctx));
    m_ctx = next; // the context moves: the modules are still found through it
    // Wiping the temporary context shows that the state keeps no pointer into it; the page and end
    // calls below must work through m_ctx alone.
    memset(&next, 0, sizeof next);
    ASSERT_TRUE(EndPage());
    ASSERT_TRUE(StartPage());
    ASSERT_TRUE(EndPage());
    ASSERT_TRUE(EndDoc());
    // Two page ends give two form feeds, followed by the usual reset and trailer: the document
    // goes on as if it had never changed hands.
    EXPECT_EQ(Take(), "\\x0C\\x0C|rhE" + ZjlTrailer());
    EXPECT_FALSE(Loaded("zvcompum.so"));
}

} // namespace
