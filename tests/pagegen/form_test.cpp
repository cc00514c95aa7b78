// Overlay forms: the search record, the form file as macro 0, the form run
// on a page, and resident forms at the page boundaries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pagegen_support.h"
#include "zvplat/machine.h"

namespace {

// Stores a 16-bit value at a byte offset inside pc->js, for settings that the tests reach by
// offset rather than by field name. memcpy keeps this valid at odd offsets. The offset isn't
// checked, so it must leave two bytes inside the block.
void W(DSPLCONTEXT *pc, size_t off, WORD w)
{
    memcpy(reinterpret_cast<BYTE *>(&pc->js) + off, &w, 2);
}
void B(DSPLCONTEXT *pc, size_t off, BYTE b)
{
    reinterpret_cast<BYTE *>(&pc->js)[off] = b;
}

class FormTest : public PagegenTest
{
  protected:
    // The base fixture has already written a data file without a Form3Module key, so the file is
    // replaced here before a document starts. The two form settings come last because the base
    // SetUp ends in DefaultSettings, which zeroes the context.
    void SetUp() override
    {
        PagegenTest::SetUp();
        WriteDataFile({{"SplResourceModule", "zvpgtst.rsc"},
                       {"ZjlGenModule", "zvzjlgen.so"},
                       {"CompressModule", "zvcompum.so"},
                       {"Form3Module", "zvpgform.so"}});
        SetWord(JS_FORMMODE, DSPL_FORM_PRINT);
        SetWord(JS_FORMNUMBER, 12);
    }
    // Replaces the whole control file. The temporary stream closes at the end of the statement, so
    // the text is on disk before the next call starts a document.
    void Answer(const std::string &text) { std::ofstream(m_root + "/pgform.ctl") << text; }
    // A log that doesn't exist reads as an empty string, which is how
    // NoSearchWithoutModeOneOrWithoutTheModule sees that no search took place.
    std::string SearchLog()
    {
        std::ifstream in(m_root + "/pgform.log");
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return all;
    }
    // A form file in the machine's C:\FORMS.
    void FormFile(const std::string &name, const std::string &bytes)
    {
        std::string folder = zvplat::HostPath("C:\\FORMS");
        std::filesystem::create_directories(folder);
        // Binary mode and the string's own length keep zero bytes intact, which the form heads
        // below contain.
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    }
    // Uses EXPECT because an ASSERT can't be used in a function that returns a value. Take empties
    // the capture, so a later Take holds just what came after the start of the document.
    std::string Started()
    {
        EXPECT_TRUE(Start()) << GetLastError();
        return Take();
    }
};

// Each case edits fresh default settings, starts a document and compares the one line logged for
// the search. The number 12 comes from JS_FORMNUMBER, and the list 5,7 from the model record that
// TestModel builds.
TEST_F(FormTest, SearchRecordFromTheJob)
{
    struct Case
    {
        const char *name;
        void (*edit)(DSPLCONTEXT *);
        const char *expected;
    } cases[] = {
        {"A4 portrait, monochrome, image mode 0", [](DSPLCONTEXT *pc) { pc->js.wColor = 1; },
         "orient=1 pages=0 scale=0 res=600 two=2 color=2 value=0 model=1 image=3 "
         "doc=2100,2970,2015,2884,9,A4 "
         "out=2100,2970,2015,2884,9,A4 number=12 list=5,7"},
        {"2-up merge turns the orientation",
         [](DSPLCONTEXT *pc) {
             // The default orientation is 1, and the record is expected to carry 2 once the merge
             // layout is set.
             B(pc, JS_LAYOUT, LAYOUT_MERGE);
             W(pc, 0x2AA, 1);
             W(pc, 0x2A4, 100);
             W(pc, JS_IMAGEMODE, 2);
         },
         "orient=2 pages=2 scale=100 res=600 two=2 color=1 value=0 model=1 image=2 "
         "doc=2100,2970,2015,2884,9,A4 "
         "out=2100,2970,2015,2884,9,A4 number=12 list=5,7"},
        {"fit to letter: the scale bounded, the name cut to 49 characters",
         [](DSPLCONTEXT *pc) {
             // The scale of 30 is raised to 50 in the record. The printable size comes from the
             // letter row of the paper table, in pixels at 600 dpi: 4900 * 254 / 600 gives 2074
             // and 6400 * 254 / 600 gives 2709, both rounded down.
             B(pc, JS_LAYOUT, LAYOUT_FIT);
             W(pc, JS_OUTPAPER, PG_PAPER_LETTER);
             W(pc, 0x2A4, 30);
             W(pc, 0x2A6, 250);
             W(pc, 0x2C6, 4);
             pc->js.wColor = 1;
             W(pc, JS_IMAGEMODE, 2);
             W(pc, JS_SCREEN, 0x20);
         },
         "orient=1 pages=0 scale=50 res=600 two=2 color=2 value=4 model=1 image=16 "
         "doc=2100,2970,2015,2884,9,A4 "
         "out=2159,2794,2074,2709,1,Letter 8.5 x 11 in, a name longer than fifty char number=12 "
         "list=5,7"},
        {"user size in 0.1 mm and in 1/100 inch",
         [](DSPLCONTEXT *pc) {
             // The document size is already in 0.1 mm, so 1000 x 2000 passes unchanged. The output
             // size is in 1/100 inch: 400 is 4 inches or 1016, and 500 is 5 inches or 1270. The
             // printable size is 42 less in both directions, as in 1000 to 958. The scale was left
             // at 0 and also comes out as 50.
             pc->js.wPaper = ZV_PAPER_USER;
             W(pc, 0x296, 1);
             W(pc, 0x298, 1000);
             W(pc, 0x29A, 2000);
             B(pc, JS_LAYOUT, LAYOUT_FIT);
             W(pc, JS_OUTPAPER, 1001);
             W(pc, 0x29C, 0);
             W(pc, 0x29E, 400);
             W(pc, 0x2A0, 500);
             W(pc, JS_IMAGEMODE, 1);
         },
         "orient=1 pages=0 scale=50 res=600 two=2 color=1 value=0 model=1 image=0 "
         "doc=1000,2000,958,1958,256,User size "
         "out=1016,1270,974,1228,1001,User size number=12 list=5,7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison below expects a single line, so the record of the case before has to go
        // first.
        std::filesystem::remove(m_root + "/pgform.log");
        // This zeroes the whole context, pState included, so the previous document must have ended
        // by now. The form settings are wiped as well and are set again before the case makes its
        // edit.
        DefaultSettings(&m_ctx);
        SetWord(JS_FORMMODE, DSPL_FORM_PRINT);
        SetWord(JS_FORMNUMBER, 12);
        c.edit(&m_ctx);
        Started();
        EXPECT_EQ(SearchLog(), std::string(c.expected) + "\n");
        ASSERT_TRUE(EndDoc());
        Take();
    }
}

TEST_F(FormTest, FormFileIsSentAsMacroZero)
{
    // The literal is split after \x1D because the digit that follows would otherwise be read as
    // part of the hex escape.
    std::string body = "\x1D"
                       "1;0mmE";
    std::string head(512, 'x');
    // The four bytes are 512 in little-endian order, the length of the head itself. The expected
    // output for both .zfp files starts at the body, with none of the filler.
    memcpy(head.data(), "\x00\x02\x00\x00", 4);
    FormFile("TOP.ZFP", head + body);
    // The lower-case name checks that the extension is matched without regard to case.
    FormFile("low.zfp", head + body);
    FormFile("WHOLE.ZFC", body);
    // The length is given because the bytes contain zeros, which would end a plain C string. With
    // this extension the leading bytes are expected in the output, so they aren't taken as the
    // length of a head.
    FormFile("OTHER.BIN", std::string("\x04\x00\x00\x00", 4) + body);
    struct Case
    {
        const char *path;
        std::string expected;
    } cases[] = {
        {"C:\\FORMS\\TOP.ZFP", "|0bmM|1;0mmE|emM|1abP"},
        {"C:\\FORMS\\low.zfp", "|0bmM|1;0mmE|emM|1abP"},
        {"C:\\FORMS\\WHOLE.ZFC", "|0bmM|1;0mmE|emM|1abP"},
        {"C:\\FORMS\\OTHER.BIN", "|0bmM\\x04\\x00\\x00\\x00|1;0mmE|emM|1abP"},
        {"C:\\FORMS\\MISSING.ZFC", "|0poE|1abP"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Index 65535 is 0xFFFF, the value wFormIndex has when there is no resident form, so the
        // path decides what is sent.
        Answer(std::string("result=1\nindex=65535\npath=") + c.path + "\n");
        DefaultSettings(&m_ctx);
        SetWord(JS_FORMMODE, DSPL_FORM_PRINT);
        std::string s = Started();
        // Compares just the end of the output, since the start-of-job commands come before the
        // form.
        EXPECT_EQ(s.substr(s.size() - c.expected.size()), c.expected) << s;
        ASSERT_TRUE(EndDoc());
        Take();
    }
}

// The body must appear as one unbroken run between the start and end of the macro. Letters pass
// through Visible unchanged, so the raw body can be searched for in the visible text.
TEST_F(FormTest, LargeFormFileGoesOutWhole)
{
    std::string body;
    for (int i = 0; i < 3000; i++)
        body += (char)('a' + i % 26);
    FormFile("BIG.ZFC", body);
    Answer("result=2\nindex=65535\npath=C:\\FORMS\\BIG.ZFC\n");
    std::string s = Started();
    EXPECT_NE(s.find("|0bmM" + body + "|emM|1abP"), std::string::npos);
}

// The slot is called once per case, with a flag for the call before or after the page. Result 1
// runs the macro on the before call and result 2 on the after call; in the other combinations the
// slot still returns TRUE but writes nothing.
TEST_F(FormTest, FormRunsBeforeOrAfterThePageAsTheModuleSays)
{
    FormFile("F.ZFC", "\x1D"
                      "emM");
    struct Case
    {
        const char *name;
        int result;
        BOOL before;
        // An offset moves the origin for the macro and is undone afterwards: with 10, 20 the
        // output sets 110;120 first and returns to 100;100. At 0, 0 neither command appears.
        LONG x, y;
        const char *expected;
        const char *path = "C:\\FORMS\\F.ZFC";
    } cases[] = {
        {"before, before call", 1, TRUE, 0, 0,
         "|0csE|0bcI|0sarG|0;0smM|2sarG|1csE|2tsE|1;45;141htmE"},
        {"before, after call", 1, FALSE, 0, 0, ""},
        {"after, before call", 2, TRUE, 0, 0, ""},
        {"after, after call, moved", 2, FALSE, 10, 20,
         "|110;120loE|0csE|0bcI|0sarG|0;0smM|2sarG|100;100loE|1csE|2tsE|1;45;141htmE"},
        {"no form", 0, TRUE, 0, 0, ""},
        // No macro 0 was defined: nothing runs, not a macro left from before.
        {"a form file that cannot be read", 1, TRUE, 0, 0, "", "C:\\FORMS\\MISSING.ZFC"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Answer("result=" + std::to_string(c.result) + "\nindex=65535\npath=" + c.path + "\n");
        DefaultSettings(&m_ctx);
        SetWord(JS_FORMMODE, DSPL_FORM_PRINT);
        Started();
        ASSERT_TRUE(StartPage());
        // Drops the page's opening commands, so the next Take shows the overlay slot's output
        // alone.
        Take();
        EXPECT_TRUE(DsplFormOverlaySlot(m_ctx.pState)(&m_ctx, c.x, c.y, c.before));
        EXPECT_EQ(Take(), c.expected);
        ASSERT_TRUE(EndDoc());
        Take();
    }
}

// A resident form has an index and no path, so nothing is downloaded as macro 0. Its commands
// belong to the page change: EndPage writes the first group ahead of the form feed, and the next
// StartPage writes the second. The first StartPage writes nothing.
TEST_F(FormTest, ResidentFormCommandsAtThePageBoundaries)
{
    Answer("result=1\nindex=3\npath=\n");
    std::string s = Started();
    EXPECT_EQ(s.find("0bmM"), std::string::npos);
    EXPECT_EQ(m_ctx.pState->wFormIndex, 3);
    ASSERT_TRUE(StartPage());
    EXPECT_EQ(Take(), "");
    EXPECT_TRUE(DsplFormOverlaySlot(m_ctx.pState)(&m_ctx, 0, 0, TRUE));
    EXPECT_EQ(Take(), "") << "a resident form is not run by slot 22";
    ASSERT_TRUE(EndPage());
    EXPECT_EQ(Take(), "|0csE|0bcI|0sarG\\x0C");
    ASSERT_TRUE(StartPage());
    EXPECT_EQ(Take(), "|1csE|2sarG|2tsE|1;45;141htmE");
}

TEST_F(FormTest, NoSearchWithoutModeOneOrWithoutTheModule)
{
    Answer("result=1\nindex=3\n");
    SetWord(JS_FORMMODE, DSPL_FORM_RECORD);
    ASSERT_TRUE(Start());
    EXPECT_EQ(SearchLog(), "") << "recording mode never searches";
    ASSERT_TRUE(EndDoc());
    // Rewrites the data file without Form3Module, once the first document has ended. The start
    // must still succeed, with index 0xFFFF and result 0 standing for no form.
    WriteDataFile({{"SplResourceModule", "zvpgtst.rsc"},
                   {"ZjlGenModule", "zvzjlgen.so"},
                   {"CompressModule", "zvcompum.so"}});
    DefaultSettings(&m_ctx);
    SetWord(JS_FORMMODE, DSPL_FORM_PRINT);
    ASSERT_TRUE(Start()) << "a missing form module leaves the job without an overlay";
    EXPECT_EQ(m_ctx.pState->wFormIndex, 0xFFFF);
    EXPECT_EQ(m_ctx.pState->dwFormResult, 0u);
}

} // namespace
