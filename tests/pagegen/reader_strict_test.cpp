// Strict reading of whole jobs: each command against the command table, the
// job against its structure. Malformed streams are refused at the offset of
// their fault; what the generator writes reads whole.
#include <gtest/gtest.h>

#include "pagegen_support.h"
#include "voltra_commands.h"
#include "voltra_reader.h"

namespace {

using namespace std::string_literals;

// A macro rather than a constant, so that it joins neighbouring literals at compile time. Being a
// literal of its own also ends the hex escape: written together, "\x1D1" would be read as one
// longer escape.
#define GS "\x1D"

const std::string kEnter = "\x1B%-12345X@ZJL JOB\r\n@ZJL ENTER LANGUAGE=VOLTRA\r\n";
const std::string kEnd = "\x1B%-12345X@ZJL EOJ JOBID=0\r\n\x1B%-12345X";
// Holds no 0x1D of its own; PrintedSetup puts one in front. The 54 is the length of the block that
// follows and must agree with the size of kPackedDeclaration.
const std::string kDeclaration = "54;1ec{E"s + zvvoltra::kPackedDeclaration;

// The job setup of a printed 600-dpi A4 job, the packed-mode declaration
// when given.
std::string PrintedSetup(const std::string &declaration = "")
{
    // The declaration has a fixed place, after htmE and before sarG. An empty argument adds
    // nothing there, not even the command byte.
    return GS "rhE" GS "1;0mmE" GS "0;0.12muE" GS "1csE" GS "2tsE" GS "2;600;600drE" GS
              "0;600;600drE" GS "9;600;600drE" GS "1;45;141htmE"s +
           (declaration.empty() ? "" : GS + declaration) +
           GS "2sarG" GS "0alfP" GS "0affP" GS "0;0;0clfP" GS "0pmP" GS "288ibI" GS "32iaF" GS
              "A4psE" GS "0poE" GS "1abP";
}

// The job setup of a recorded job: no rhE, screen mode, paper or orientation.
std::string RecordedSetup()
{
    return GS "1;0mmE" GS "0;0.12muE" GS "1csE" GS "2tsE" GS "2;600;600drE" GS "0;600;600drE" GS
              "9;600;600drE" GS "1;45;141htmE" GS "0alfP" GS "0affP" GS "0;0;0clfP" GS "0pmP" GS
              "288ibI" GS "32iaF" GS "1abP";
}

// s up to part, and s after part.
std::string UpTo(const std::string &s, const std::string &part)
{
    // Cuts at the first occurrence. UpTo and After with the same part take that part out of s, so
    // a case can put a malformed one in its place. If part does not occur, find gives npos and the
    // whole of s comes back.
    return s.substr(0, s.find(part));
}
std::string After(const std::string &s, const std::string &part)
{
    // Part must occur in s: npos plus its size would wrap round to a small index and give a wrong
    // tail.
    return s.substr(s.find(part) + part.size());
}

// A page of plain commands: a clip, a path, a rectangle, an image.
const std::string kPage =
    GS "1cmE" GS "0;0;4000;5000caE" GS "0bgpG" GS "0;100;100mvpG" GS " 1;2;10;0;0;10lnpG" GS
       "clpG" GS "enpG" GS "0;2drpG" GS "10;20;109;69;0rG" GS "100X" GS " 200Y" GS
       "5;8;1;8;1;0;srI" GS "1;1u{I\xFF" GS "erI"
       "\x0C";

// Packed lG (1, 2, 3, 4) in a run of packed mode.
const std::string kPackedRun = GS "1;1ecE\x01\x02\x03\x04\xF1\xF0";

// Each row is a sound job with one malformed spot, cut into three strings. Strict reading must
// stop at the first byte of the middle one; lenient reading must get through the whole stream. A
// new row has to keep everything but its fault well formed, or the expected offset no longer
// holds.
TEST(StrictReader, RefusesMalformedStreamsAtTheirFault)
{
    // P carries the packed-mode declaration. Rows about packed numbers start from P, since with S
    // the missing declaration would be refused first.
    const std::string S = PrintedSetup(), P = PrintedSetup(kDeclaration);
    // Tails that finish the job after the fault: end for rows whose page is closed or which have
    // none, page for rows that still need a form feed.
    const std::string end = GS "rhE" + kEnd, page = "\x0C" + end;
    struct Case
    {
        const char *name;
        // Its length is the expected error offset. For a parameter too many that is 47 bytes of
        // kEnter and 4 of the first rhE, so 51.
        std::string before; // the stream up to the fault
        // Empty where the fault is something missing; the offset is then that of whatever comes
        // next, or the end of the stream. Where a structure is left unfinished the offset is less
        // obvious: a page without its form feed is reported at its 1dmG, not at the rhE after it,
        // and an image head without data at the erI that follows it.
        std::string fault;  // the malformed part, from the offset of the fault
        std::string after;
        // True for rows whose command fits no form of its own, such as 1;3;10;0;0;10lnpG, which
        // announces 3 points and brings 4 numbers, enough for 2. False for rows whose commands are
        // well formed in themselves and wrong by their place in the job.
        bool listed; // the non-strict reader lists it as a command it does not know
    } cases[] = {
        // Parameter counts and literals.
        {"a parameter too many", kEnter + UpTo(S, GS "1;0mmE"), GS "1;0;0mmE",
         After(S, GS "1;0mmE") + end, true},
        {"a parameter too few", kEnter + UpTo(S, GS "1;0mmE"), GS "0mmE",
         After(S, GS "1;0mmE") + end, true},
        {"a wrong literal", kEnter + UpTo(S, GS "1;45;141htmE"), GS "3;45;141htmE",
         After(S, GS "1;45;141htmE") + end, true},
        // Number forms.
        {"a leading zero", kEnter + S, GS "01dmG", page, true},
        {"minus zero", kEnter + S, GS "-0X", page, true},
        {"beyond 32 bits", kEnter + S, GS "4294967296dmG", page, true},
        {"beyond a signed 32-bit value", kEnter + S, GS "2147483648X", page, true},
        {"a negative unsigned number", kEnter + S, GS "-1;240wfE", page, true},
        {"a unit that is not in hundredths", kEnter + UpTo(S, GS "0;0.12muE"), GS "0;0.100muE",
         After(S, GS "0;0.12muE") + end, true},
        // The blank after 0x1D.
        {"a blank after the command byte", kEnter + S, GS " 1dmG", page, true},
        {"a piece-built command without its blank", kEnter + S + GS "10;10;20;20lG", GS "1;2lG",
         page, true},
        {"the piece form of Y without its X", kEnter + S, GS " 200Y", page, true},
        // Point lists.
        {"an odd point list", kEnter + S, GS " 10;20;30lG", page, true},
        {"a point count that does not match its points", kEnter + S + GS "0bgpG",
         GS " 1;3;10;0;0;10lnpG", GS "enpG" + page, true},
        {"a polygon without its count", kEnter + S, GS " 1;0;0;10;0;5;9pG", page, true},
        {"a curve whose count does not match", kEnter + S, GS " 1;0;1;10;10;3;2;1;1;2;2;3;3bG",
         page, true},
        // Packed commands.
        {"a packed command a number too few", kEnter + P + GS "1;1ecE", "\x01\x02\x03\xF1",
         "\xF0" + page, true},
        {"a packed command a number too many", kEnter + P + GS "1;1ecE", "\x01\x02\x03\x04\x05\xF1",
         "\xF0" + page, true},
        {"a packed unsigned number below 0", kEnter + P + GS "1;1ecE", "\x81\xF8", "\xF0" + page,
         true},
        {"packed mode without its declaration", kEnter + S, kPackedRun, page, false},
        {"a wrong declaration", kEnter + UpTo(P, GS "54;1ec{E"),
         GS "54;1ec{E"
            "bGlGpGmvpGlnpGbzpGclpGbgpGenpGrrpGcapGrGeavpGefvpGdrpG",
         After(P, kDeclaration) + kPackedRun + page, true},
        {"a packed-mode switch other than on", kEnter + P, GS "0;1ecE", page, true},
        // The job.
        {"a missing final rhE", kEnter + S + kPage, "", kEnd, false},
        {"the job setup out of order", kEnter + GS "rhE", GS "0;0.12muE" GS "1;0mmE",
         After(S, GS "0;0.12muE") + end, false},
        {"a job setup without its paper size", kEnter + UpTo(S, GS "A4psE"), GS "0poE",
         After(S, GS "0poE") + end, false},
        {"a job setup command inside the pages", kEnter + S + kPage, GS "288ibI", page, false},
        {"rhE inside the pages", kEnter + S, GS "rhE", kPage + end, false},
        {"a page without its form feed", kEnter + S + kPage, GS "1dmG", end, false},
        {"a page that ends inside a path", kEnter + S + GS "0bgpG", "\x0C", end, false},
        {"a path segment outside a path", kEnter + S, GS "clpG", page, false},
        {"an image head without its data", kEnter + S + GS "5;8;1;8;1;0;srI", GS "erI", page,
         false},
        {"a form feed in a recorded job", kEnter + RecordedSetup(), "\x0C", kEnd, false},
        {"a job without its job-language end", kEnter + S + kPage + GS "rhE", "", "", false},
        {"VOLTRA after the job-language end", kEnter + S + kPage + end, GS "1dmG", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string stream = c.before + c.fault + c.after;
        zvvoltra::Result strict = zvvoltra::Read(stream, true);
        EXPECT_FALSE(strict.ok) << zvvoltra::List(strict);
        // A refusal alone proves little, since the stream might be refused for some other reason;
        // the offset ties it to the intended fault.
        EXPECT_EQ(strict.errorOffset, c.before.size()) << strict.error;
        EXPECT_FALSE(strict.error.empty());
        // The fault mends to a stream that reads whole (the case is the one fault).
        zvvoltra::Result lenient = zvvoltra::Read(stream, false);
        EXPECT_TRUE(lenient.ok) << lenient.error;
        bool listed = false;
        // Looks just at the item that starts where the fault does.
        for (const zvvoltra::Item &it : lenient.items)
            if (it.offset == c.before.size() && !it.known) {
                listed = true;
                // Checked before the search in the listing, because an empty reason would be found
                // in any text.
                EXPECT_FALSE(it.why.empty());
                EXPECT_NE(zvvoltra::List(lenient).find(it.why), std::string::npos);
            }
        // Works in both directions: a fault of structure must not turn up as an unknown command
        // either.
        EXPECT_EQ(listed, c.listed) << zvvoltra::List(lenient);
    }
}

TEST(StrictReader, AcceptsWellFormedJobs)
{
    // The same bytes as kEnter, named apart to show the nesting. The outer ENTER is followed at
    // once by the job-language exit of the first document, and the outer end comes straight after
    // the end of the second, with no VOLTRA data at either place.
    std::string outer = "\x1B%-12345X@ZJL JOB\r\n@ZJL ENTER LANGUAGE=VOLTRA\r\n";
    // Counterparts to the refused rows. Here 1poE may stand between two pages, where 288ibI is
    // refused, and a recorded job ends without rhE or form feed, where a form feed is refused.
    struct Case
    {
        const char *name;
        // The counts inside these streams have to add up. In 2;3;1;0;0;10;0;5;9;20;20pG two
        // polygons of 3 and 1 points need 4 points, and 8 coordinates follow.
        std::string stream;
    } cases[] = {
        {"a printed job", kEnter + PrintedSetup() + kPage + kPage + GS "rhE" + kEnd},
        {"a job without pages", kEnter + PrintedSetup() + GS "rhE" + kEnd},
        {"packed mode after its declaration",
         kEnter + PrintedSetup(kDeclaration) + GS "1dmG" + kPackedRun + "\x0C" GS "rhE" + kEnd},
        {"a recorded job: no rhE, no form feeds",
         kEnter + RecordedSetup() + GS "10;20;109;69;0rG" + kEnd},
        {"two documents inside the despooler's bracket",
         outer + kEnter + PrintedSetup() + kPage + GS "rhE" + kEnd + kEnter + PrintedSetup() +
             GS "rhE" + kEnd + kEnd},
        {"a state carried into new settings between pages",
         kEnter + PrintedSetup() + kPage + GS "1poE" + kPage + GS "rhE" + kEnd},
        {"the overlay form as macro 0", kEnter + UpTo(PrintedSetup(), GS "1abP") +
                                            GS "0bmM" GS "1;0mmE" GS "10;20;109;69;0rG" GS "emM" GS
                                               "1abP" +
                                            kPage + GS "rhE" + kEnd},
        {"a curve with and without its point count",
         kEnter + PrintedSetup() +
             GS " 1;0;1;10;10;3;3;1;1;2;2;3;3bG" GS " 1;0;1;4;10;10;3;3;1;1;2;2;3;3bG\x0C" GS
                "rhE" +
             kEnd},
        {"polygons and a region outline", kEnter + PrintedSetup() +
                                              GS " 2;3;1;0;0;10;0;5;9;20;20pG" GS "0bgpG" GS
                                                 "0;19;100mvpG" GS "1;4;-9;0;0;3;9;0;0;-1lnpG" GS
                                                 "clpG" GS "enpG\x0C" GS "rhE" +
                                              kEnd},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvvoltra::Result r = zvvoltra::Read(c.stream, true);
        EXPECT_TRUE(r.ok) << r.error << " at " << r.errorOffset << "\n" << zvvoltra::List(r);
    }
}

TEST(StrictReader, EveryFormOfTheTableIsWellMade)
{
    for (const zvvoltra::CommandForm &f : zvvoltra::CommandTable()) {
        SCOPED_TRACE(f.format);
        std::string t = zvvoltra::FormTerminator(f.format);
        // ASSERT, as back() on an empty string is undefined; it ends the test at the first such
        // form.
        ASSERT_FALSE(t.empty());
        EXPECT_TRUE(t.back() >= 'A' && t.back() <= 'Z');
        EXPECT_TRUE(zvvoltra::KnownTerminator(t));
    }
    // Each packed mnemonic takes the numbers of its plain forms.
    for (int code = 1; code < 16; code++) {
        // Codes run from 1 to 15. Code 0 has no mnemonic to look up, as the byte F0 ends packed
        // mode.
        SCOPED_TRACE(code);
        EXPECT_TRUE(zvvoltra::KnownTerminator(zvvoltra::kPackedMnemonics[code]));
    }
}

// Whole documents of the generator, drawing every kind of figure directly
// and in paths, images and fills, in each output form.
class StrictReaderOverGeneratorTest : public PagegenTest
{};

TEST_F(StrictReaderOverGeneratorTest, WhatTheGeneratorWritesReadsWhole)
{
    // All three flags on one record, so its four points make a complete closed figure within the
    // path.
    const BYTE FIGURE = JNL_PTS_STARTFIGURE | JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED;
    struct Form
    {
        const char *name;
        // The recording row keeps the packed model on purpose: the form mode alone must keep
        // packed commands out of its stream.
        WORD model, formMode;
    } forms[] = {{"plain", PG_MODEL_PLAIN, 0},
                 {"packed", PG_MODEL_PACKED, 0},
                 {"edge and duplex", PG_MODEL_EDGE, 0},
                 {"recording", PG_MODEL_PACKED, DSPL_FORM_RECORD}};
    for (const Form &f : forms) {
        SCOPED_TRACE(f.name);
        // One fixture serves all four forms, so the bytes of the form before must go first, or the
        // reader would see several documents in a row.
        m_cap.out.clear();
        // Goes before the settings below, which change the defaults for this form.
        DefaultSettings(&m_ctx);
        m_ctx.js.wModelId = f.model;
        SetWord(JS_FORMMODE, f.formMode);
        if (f.model == PG_MODEL_EDGE)
            SetByte(JS_LAYOUT, LAYOUT_DUPLEX);
        SetWord(JS_DENSITY, 2);
        ASSERT_TRUE(Start());
        for (int page = 0; page < 2; page++) {
            ASSERT_TRUE(StartPage());
            ASSERT_TRUE(Record(ClipRecord(0, 0, 4000, 6000)));
            ASSERT_TRUE(Record(PenRecord(0x01, 3, 0x102030)));
            // Spans take the pen only: filled under a hatch they are not drawn here.
            ASSERT_TRUE(RecordEveryFigure());
            ASSERT_TRUE(Record(BeginPathRecord()));
            ASSERT_TRUE(Record(PointsRecord(FIGURE, 18, {0, 0, 100, 0, 100, 100, 0, 100})));
            ASSERT_TRUE(Record(EndPathRecord(JNL_END_WINDING)));
            ASSERT_TRUE(Record(BitBltRecord(0xF0F0, 10, 20, 110, 70)));
            ASSERT_TRUE(Record(BitBltRecord(0x0000, 10, 20, 110, 70)));
            ASSERT_TRUE(Record(ResetClipRecord()));
            ASSERT_TRUE(DsplSetOrigin(&m_ctx, 10, 10));
            ASSERT_TRUE(EndPage());
        }
        ASSERT_TRUE(EndDoc());
        zvvoltra::Result r = zvvoltra::Read(m_cap.out, true);
        EXPECT_TRUE(r.ok) << r.error << " at " << r.errorOffset << "\n" << zvvoltra::List(r);
        // Pages are counted by form feeds, and a recorded job has none, although two pages were
        // drawn here too.
        EXPECT_EQ(r.pages, f.formMode == DSPL_FORM_RECORD ? 0u : 2u);
        size_t packed = 0, figures = 0;
        for (const zvvoltra::Item &it : r.items) {
            packed += it.kind == zvvoltra::Kind::Packed;
            // Packed items carry their mnemonic in terminator as well, so one test counts plain
            // and packed figures alike.
            figures += it.terminator == "pG" || it.terminator == "efvpG" || it.terminator == "rrpG";
        }
        // An equality of two conditions: the packed form must contain packed commands, and the
        // other three must contain none.
        EXPECT_EQ(packed != 0, f.model == PG_MODEL_PACKED && f.formMode == 0);
        // A floor of three a page, so that a document which lost its figures cannot pass merely by
        // reading without error.
        EXPECT_GE(figures, 6u) << zvvoltra::List(r);
    }
}

} // namespace
