// The VOLTRA reader: what the generator writes reads strictly, packed
// commands decode to what was encoded, and strict reading refuses the rest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sys/wait.h>

#include "pagegen_support.h"
#include "voltra_reader.h"

namespace {

using zvvoltra::Kind;

// Items as short texts: "CMD rhE", "PKD lG 1 2", "ZJL @ZJL JOB", "FF".
std::vector<std::string> Texts(const zvvoltra::Result &r)
{
    std::vector<std::string> v;
    for (const zvvoltra::Item &it : r.items) {
        std::string s;
        switch (it.kind) {
        // The known flag does not appear in the text, so an unknown command looks like any other
        // here; the tests that compare these texts first require a strict reading to succeed.
        case Kind::Command:
            s = "CMD ";
            for (size_t k = 0; k < it.params.size(); k++)
                s += (k ? ";" : "") + it.params[k];
            s += it.terminator;
            // Just the size of a data block is kept, as in "CMD 8;1ccr{E +8"; the bytes themselves
            // are not compared.
            if (!it.data.empty())
                s += " +" + std::to_string(it.data.size());
            break;
        case Kind::Packed:
            // The mnemonic comes first and blanks separate the numbers, unlike the plain form, so
            // the same command sent both ways gives two different texts.
            s = "PKD " + it.terminator;
            for (const std::string &p : it.params)
                s += " " + p;
            break;
        case Kind::PackedEnd: s = "PKD end"; break;
        case Kind::Zjl: s = "ZJL " + it.text; break;
        case Kind::Text: s = "TXT"; break;
        case Kind::FormFeed: s = "FF"; break;
        }
        v.push_back(s);
    }
    return v;
}

// Adds nothing to PagegenTest but a suite name of its own, since TEST_F names the suite after its
// class.
class ReaderOverGeneratorTest : public PagegenTest
{};

// Compares the complete item list of a duplex, two-page document, setup included. Any command
// added to, dropped from or moved within the generator's output for these settings has to be
// changed in the expected list too.
TEST_F(ReaderOverGeneratorTest, AWholeDocumentReadsStrictly)
{
    m_ctx.js.wModelId = PG_MODEL_PACKED;
    SetByte(JS_LAYOUT, LAYOUT_DUPLEX);
    SetWord(JS_PAPERKIND, PG_KIND_THICK);
    SetWord(JS_DENSITY, 4);
    SetWord(JS_PANEL, PAPERF_MANUALFEED);
    ASSERT_TRUE(Start());
    for (int page = 0; page < 2; page++) {
        ASSERT_TRUE(StartPage());
        ASSERT_TRUE(Record(ClipRecord(0, 0, 4000, 5000)));
        // A run of packed commands, left by the next plain command.
        VtPacked(&m_ctx, TRUE);
        // One buffer takes several commands. Numbers gather until VtPackCommand closes them with a
        // mnemonic, and VtPackWrite then sends the lot: lG with four numbers, bgpG with one, enpG
        // with none.
        VTPACK p;
        VtPackInit(&p);
        for (LONG v : {100, -20, 70000, 0})
            VtPackNumber(&p, v);
        VtPackCommand(&p, "lG");
        VtPackNumber(&p, 1);
        VtPackCommand(&p, "bgpG");
        VtPackCommand(&p, "enpG");
        VtPackWrite(&m_ctx, &p);
        // A plain command, so packed mode has to be left before it. On the second page the mode is
        // unchanged and no dmG is expected, yet the end of the run still is, ahead of loE.
        VtDrawMode(&m_ctx, 1);
        // Expected in the stream as 110;110loE, which is 100 more on each axis than the values
        // given here.
        ASSERT_TRUE(DsplSetOrigin(&m_ctx, 10, 10));
        ASSERT_TRUE(EndPage());
    }
    ASSERT_TRUE(EndDoc());

    zvvoltra::Result r = zvvoltra::Read(m_cap.out, true);
    ASSERT_TRUE(r.ok) << r.error << "\n" << zvvoltra::List(r);
    EXPECT_EQ(r.pages, 2u);
    std::vector<std::string> t = Texts(r);
    // Compared with the plain setup in reader_strict_test.cpp, these settings add 1dpsE, the
    // 8-byte ccr{E block, the 54-byte declaration, fsoO, bsoO and THKptE.
    std::vector<std::string> expected = {"ZJL <UEL>",
                                         "ZJL @ZJL JOB",
                                         "ZJL @ZJL SET JOBID=0 MODEL=2 COPIES=1",
                                         "ZJL @ZJL ENTER LANGUAGE=VOLTRA",
                                         "CMD rhE",
                                         "CMD 1dpsE",
                                         "CMD 1;0mmE",
                                         "CMD 0;0.12muE",
                                         "CMD 1csE",
                                         "CMD 2tsE",
                                         "CMD 2;600;600drE",
                                         "CMD 0;600;600drE",
                                         "CMD 9;600;600drE",
                                         "CMD 1;45;141htmE",
                                         "CMD 8;1ccr{E +8",
                                         "CMD 54;1ec{E +54",
                                         "CMD 2sarG",
                                         "CMD 0alfP",
                                         "CMD 0affP",
                                         "CMD 0;0;0clfP",
                                         "CMD 0pmP",
                                         "CMD 288ibI",
                                         "CMD 32iaF",
                                         "CMD 3;0;0fsoO",
                                         "CMD 3;0;0bsoO",
                                         "CMD THKptE",
                                         "CMD A4psE",
                                         "CMD 0poE",
                                         "CMD 1abP"};
    for (int page = 0; page < 2; page++) {
        // The mfO command is expected once, ahead of the first page, and not again for the second.
        if (page == 0)
            expected.push_back("CMD 1mfO");
        // Clip, switch into packed mode and end of the run come back on each page: the run does
        // not carry over a form feed.
        for (const char *s : {"CMD 1cmE", "CMD 0;0;4000;5000caE", "CMD 1;1ecE",
                              "PKD lG 100 -20 70000 0", "PKD bgpG 1", "PKD enpG", "PKD end"})
            expected.push_back(s);
        // The drawing mode is cached across pages; the clip mode is not.
        if (page == 0)
            expected.push_back("CMD 1dmG");
        expected.push_back("CMD 110;110loE");
        expected.push_back("FF");
    }
    for (const char *s : {"CMD rhE", "ZJL <UEL>", "ZJL @ZJL EOJ JOBID=0", "ZJL <UEL>"})
        expected.push_back(s);
    EXPECT_EQ(t, expected) << zvvoltra::List(r);
}

// Numbers for one packed command in a form of its mnemonic, drawn from the
// ranges of every packed number size.
std::vector<LONG> PackedParams(int code, std::mt19937 &rng)
{
    // A limit is drawn first and a value within it second. Drawing straight from the 32-bit range
    // would hardly ever give a number below 4096, and the short encodings would go untested.
    const LONG limits[] = {15, 255, 4095, 65534, 1 << 20, INT32_MAX};
    std::uniform_int_distribution<int> range(0, 5);
    auto any = [&] {
        LONG lim = limits[range(rng)];
        // The comparison adds one more below zero for the widest limit, so that the smallest
        // 32-bit value can come up: 15 gives -15 to 15, INT32_MAX gives -2147483648 to 2147483647.
        // The sum is done in long long.
        return (LONG)std::uniform_int_distribution<long long>(-(long long)lim - (lim == INT32_MAX),
                                                              lim)(rng);
    };
    // For numbers that may not be negative; strict reading refuses bgpG with a value below 0.
    auto small = [&] { return (LONG)std::uniform_int_distribution<int>(0, 3)(rng); };
    // Takes the leading numbers by value and appends n points, that is 2 * n coordinates. Callers
    // that also put n among the leading numbers keep count and points in step, which strict
    // reading checks.
    auto points = [&](std::vector<LONG> v, int n) {
        for (int k = 0; k < 2 * n; k++)
            v.push_back(any());
        return v;
    };
    int n = std::uniform_int_distribution<int>(1, 4)(rng);
    std::vector<LONG> v;
    // Two ways out: most codes return their numbers at once, while 10, 12, 13 and 14 just set a
    // size and leave the values to the loop below.
    switch (code) {
    case 1: return rng() % 2 ? points({}, 2) : points({}, n); // lG: a span or a polyline
    // With n = 3 this makes 13 numbers: seven in front, the last of them the count 3, and six
    // coordinates, the same layout as the plain curve 1;0;1;10;10;3;3;1;1;2;2;3;3bG.
    case 2: return points({1, 0, 1, any(), any(), 3, n}, n);  // bG
    case 3: return points({1, n}, n);                         // pG
    case 4: return {small(), any(), any()};                   // mvpG
    case 5:
    case 6: return points({(LONG)(rng() % 2), n}, n); // lnpG, bzpG
    case 7:
    case 9: return {};        // clpG, enpG
    case 8: return {small()}; // bgpG
    case 11:
    case 15: return {small(), small()}; // capG, drpG
    case 10: v.resize(7); break;        // rrpG
    case 12: v.resize(5); break;        // rG
    case 13: v.resize(10); break;       // eavpG
    case 14: v.resize(11); break;       // efvpG
    }
    // Fills the commands of fixed length, which hold 7, 5, 10 or 11 numbers without sign limits.
    for (LONG &l : v)
        l = any();
    return v;
}

// A round trip: 200 streams of six random packed commands each are encoded by the generator's own
// functions, read back strictly and compared as text, number by number.
TEST(VoltraReader, PackedCommandsDecodeToWhatWasEncoded)
{
    // A fixed seed, so a failing round, named by the trace, comes up again on the next run.
    std::mt19937 rng(8);
    std::uniform_int_distribution<int> code(1, 15);
    for (int round = 0; round < 200; round++) {
        SCOPED_TRACE(round);
        BareContext b;
        // This bare context writes no job setup and so no declaration; the state is set by hand to
        // let VtPacked write the switch 1;1ecE.
        b.state.bPacked = DSPL_PACKED_ALLOWED;
        VtPacked(&b.ctx, TRUE);
        std::vector<std::string> expected = {"CMD 1;1ecE"};
        for (int cmd = 0; cmd < 6; cmd++) {
            VTPACK p;
            VtPackInit(&p);
            std::string s = "PKD ";
            int c = code(rng);
            std::string params;
            for (LONG v : PackedParams(c, rng)) {
                VtPackNumber(&p, v);
                params += " " + std::to_string(v);
            }
            // The index is the packed code, so the order matters. Entry 0 is a filler that is not
            // drawn, as codes start at 1.
            const char *names[] = {"",     "lG",    "bG",    "pG",   "mvpG", "lnpG",
                                   "bzpG", "clpG",  "bgpG",  "enpG", "rrpG", "capG",
                                   "rG",   "eavpG", "efvpG", "drpG"};
            ASSERT_TRUE(VtPackCommand(&p, names[c]));
            VtPackWrite(&b.ctx, &p);
            expected.push_back(s + names[c] + params);
        }
        // Needed for a strict reading: a stream that stops while still in packed mode is refused.
        VtPacked(&b.ctx, FALSE);
        expected.push_back("PKD end");
        // No job surrounds these commands and no declaration precedes them, and strict reading
        // takes them all the same; the refusal for a missing declaration applies within an entered
        // job.
        zvvoltra::Result r = zvvoltra::Read(b.cap.out, true);
        ASSERT_TRUE(r.ok) << r.error << "\n" << zvvoltra::List(r);
        EXPECT_EQ(Texts(r), expected);
    }
}

TEST(VoltraReader, StrictModeRefusesWhatItDoesNotKnow)
{
    struct Case
    {
        const char *name;
        // The stream with zero bytes is built with its length, 14: the command byte, six
        // characters of 1;1ecE and seven packed bytes. Without the length it would end at the
        // first zero.
        std::string stream;
        // False where the reader cannot tell where the next item starts, as with a block that
        // promises 8 bytes and has 3, or a packed unit it cannot interpret. True where the extent
        // is clear and the item can be listed and passed over.
        bool lenientOk; // the non-strict reader goes on over it
    } cases[] = {
        {"unknown command",
         "\x1D"
         "1;2zzE",
         true},
        {"decimal outside the unit command",
         "\x1D"
         "1.5csE",
         true},
        {"stray byte", "A", true},
        {"F0 outside packed mode", "\xF0", true},
        {"escape that is not the exit",
         "\x1B"
         "E",
         true},
        {"job-language line of another language", "@PJL JOB\r\n", true},
        {"command byte starting nothing",
         "\x1D"
         "%%",
         true},
        {"block past the end",
         "\x1D"
         "8;1ccr{E"
         "abc",
         false},
        {"block without its length",
         "\x1D"
         "u{I",
         false},
        {"block length beyond any number",
         "\x1D"
         "99999999999999999999999;1u{I",
         false},
        {"stream ends in packed mode",
         "\x1D"
         "1;1ecE"
         "\xF1",
         true},
        {"packed type unit 6",
         "\x1D"
         "1;1ecE"
         "\x61\xF1\xF0",
         false},
        {"long form for a short value",
         std::string("\x1D"
                     "1;1ecE"
                     "\x48\x00\x00\x00\x01\xF1\xF0",
                     14),
         true},
        {"short form of the wrong size",
         "\x1D"
         "1;1ecE"
         "\x10\x5F\x10\xF0",
         true},
        {"code without its 0 unit",
         "\x1D"
         "1;1ecE"
         "\x5F\x11\xF0",
         false},
        {"packed command cut off",
         "\x1D"
         "1;1ecE"
         "\x31\x2F",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvvoltra::Result strict = zvvoltra::Read(c.stream, true);
        EXPECT_FALSE(strict.ok) << zvvoltra::List(strict);
        EXPECT_FALSE(strict.error.empty());
        zvvoltra::Result lenient = zvvoltra::Read(c.stream, false);
        EXPECT_EQ(lenient.ok, c.lenientOk) << zvvoltra::List(lenient);
    }
}

TEST(VoltraReader, ListsOneItemALineWithItsOffset)
{
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes of the ccr{E block. Offsets in the listing count such data
    // too: ccr{E starts at 1d, takes 9 bytes for the command and 8 for its block, and A4psE
    // follows at 2e.
    std::string s = "\x1B%-12345X@ZJL JOB\r\n"s +
                    "\x1D"
                    "0;0.06muE"s +
                    "\x1D"
                    "8;1ccr{E"s +
                    "\x00\x00\x28\x14\x50\x3C\x64\x64"s +
                    "\x1D"
                    "A4psE"s +
                    "\x1D"
                    "-1;4960;7014psE"s +
                    "\x1D"
                    "100X\x1D 200Y"s +
                    "\x1D"
                    "1;1ecE"s +
                    "\x50\x10\x1F\x40\xF7\xF0"s + "\x0C"s;
    // Pieces of a job, not a job: the listing of the non-strict reader.
    zvvoltra::Result r = zvvoltra::Read(s, false);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(zvvoltra::List(r), "00000000  ZJL  <UEL>\n"
                                 "00000009  ZJL  @ZJL JOB\n"
                                 "00000013  CMD  0;0.06muE\n"
                                 "0000001d  CMD  8;1ccr{E  +8 bytes: 00 00 28 14 50 3C 64 64\n"
                                 "0000002e  CMD  A4psE\n"
                                 "00000034  CMD  -1;4960;7014psE\n"
                                 "00000044  CMD  100X\n"
                                 "00000049  CMD  GS-space 200Y\n"
                                 "0000004f  CMD  1;1ecE\n"
                                 "00000056  PKD  mvpG 0 1 1\n"
                                 "0000005a  PKD  clpG\n"
                                 "0000005b  PKD  (end of packed mode)\n"
                                 "0000005c  FF   (end of page)\n");
}

} // namespace

namespace {

// Tests the command-line tool as a separate process, through its exit code and its printed output,
// on files written below the fixture's m_root.
class ReaderToolTest : public PagegenTest
{
  protected:
    // Returns the tool's exit code, or -1 if it did not exit normally, for instance when killed by
    // a signal. The arguments go into a shell line unquoted, so paths in them must not contain
    // blanks.
    int Run(const std::string &args, std::string *pOut)
    {
        std::string out = m_root + "/zvvoltra.out";
        // The order of the redirections matters: standard output goes to the file first and
        // standard error then follows it there, so messages of both kinds reach pOut. Each run
        // overwrites the file of the one before.
        int rc = std::system(
            (std::string(ZV_BINARY_DIR) + "/tools/zvvoltra " + args + " > " + out + " 2>&1")
                .c_str());
        std::ifstream in(out);
        pOut->assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
};

// Pins the exit codes: 0 for a stream that was read, 1 for a fault under --strict, 2 for a file
// that does not exist or an unknown option.
TEST_F(ReaderToolTest, ListsAGeneratedStreamAndFailsOnAFault)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(StartPage());
    ASSERT_TRUE(EndPage());
    ASSERT_TRUE(EndDoc());
    std::string good = m_root + "/good.vol", bad = m_root + "/bad.vol";
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the tool opens it.
    std::ofstream(good, std::ios::binary) << m_cap.out;
    std::ofstream(bad, std::ios::binary) << m_cap.out
                                         << "\x1D"
                                            "1;2zzE";
    std::string out;
    EXPECT_EQ(Run("--strict " + good, &out), 0) << out;
    // The offset is the length of the job-language header: 9 bytes of exit sequence, then lines of
    // 10, 35 and 28 bytes, make 82, which is 52 in hex. A longer or shorter header line moves it.
    EXPECT_NE(out.find("00000052  CMD  rhE\n"), std::string::npos) << out;
    EXPECT_NE(out.find("FF   (end of page)"), std::string::npos) << out;
    EXPECT_EQ(Run("--strict " + bad, &out), 1) << out;
    EXPECT_NE(out.find("unknown command zzE"), std::string::npos) << out;
    EXPECT_EQ(Run(bad, &out), 0) << "without --strict the reader lists it and goes on";
    EXPECT_NE(out.find("CMD? 1;2zzE  (unknown command zzE)"), std::string::npos) << out;
    EXPECT_NE(out.find(", 1 commands in no form the generator writes\n"), std::string::npos) << out;
    EXPECT_EQ(Run("--strict " + m_root + "/none.vol", &out), 2);
    EXPECT_EQ(Run("--bogus", &out), 2);
}

} // namespace

namespace {

TEST(VoltraReader, MalformedStreamsNeverReadPastTheirEnd)
{
    // Every cut of a stream with blocks and packed commands, and random bytes,
    // each in a buffer of exactly its length.
    using namespace std::string_literals;
    std::string whole = "\x1D"
                        "8;1ccr{E"s +
                        "\x00\x00\x28\x14\x50\x3C\x64\x64"s +
                        "\x1D"
                        "1;1ecE"s +
                        "\x48\x00\x01\x00\x00\x55\xF4\x50\x10\x1F\x40\xF0"s +
                        "\x1D"
                        "A4psE\x0C"s;
    std::mt19937 rng(3);
    std::vector<std::string> streams;
    // Runs up to and including the full size, so the empty stream and the uncut one are both
    // tried: 44 streams for these 43 bytes.
    for (size_t n = 0; n <= whole.size(); n++)
        streams.push_back(whole.substr(0, n));
    for (int i = 0; i < 300; i++) {
        std::string s(rng() % 64, '\0');
        // About one byte in four is the command byte, so that random data often gets past the
        // first check and into the parsing of commands.
        for (char &c : s)
            c = (char)(rng() % 4 == 0 ? 0x1D : rng() % 256);
        streams.push_back(s);
    }
    for (const std::string &s : streams) {
        std::unique_ptr<uint8_t[]> buf(new uint8_t[s.size() + 1]);
        memcpy(buf.get(), s.data(), s.size());
        for (bool strict : {true, false}) {
            zvvoltra::Result r = zvvoltra::Read(buf.get(), s.size(), strict);
            if (!r.ok) {
                // Equal to the size is allowed, for a fault found where the stream ends.
                EXPECT_LE(r.errorOffset, s.size());
            }
            // The text is thrown away; the call is there to walk the items of a failed reading as
            // well as a complete one.
            zvvoltra::List(r);
        }
    }
    // Shows that the uncut stream is well formed, so the failures above come from the cuts and not
    // from the sample.
    EXPECT_TRUE(zvvoltra::Read(whole, true).ok);
}

} // namespace
