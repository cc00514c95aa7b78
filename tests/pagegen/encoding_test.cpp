// The VOLTRA encoding: packed numbers and codes, the packed-mode switch.
#include <gtest/gtest.h>

#include <climits>

#include "pagegen_support.h"

namespace {

// The units gathered so far, as hex digits, a held unit last.
std::string Units(const VTPACK &p)
{
    std::string s;
    char buf[4];
    for (DWORD i = 0; i < p.cb; i++) {
        snprintf(buf, sizeof buf, "%02X", p.ab[i]);
        s += buf;
    }
    // A held unit is half a byte waiting for its partner. It prints as one digit, so an odd number
    // of units gives a string of odd length.
    if (p.fHeld) {
        snprintf(buf, sizeof buf, "%X", p.bHeld);
        s += buf;
    }
    return s;
}

struct NumberCase
{
    LONG value;
    const char *units;
};

// The first unit is the type, and 5 alone is zero. Types 0 to 3 are followed by one to four hex
// digits, so 256 is 2 and 100. From 65535 on the long form 48 takes eight digits. Negative numbers
// add 8 to the type and give the magnitude, but the long form holds the two's complement: -65535
// ends in FFFF0001.
const NumberCase kNumbers[] = {
    {0, "5"},
    {1, "01"},
    {15, "0F"},
    {16, "110"},
    {255, "1FF"},
    {256, "2100"},
    {4095, "2FFF"},
    {4096, "31000"},
    {65534, "3FFFE"},
    {65535, "480000FFFF"},
    {65536, "4800010000"},
    {INT_MAX, "487FFFFFFF"},
    {-1, "81"},
    {-15, "8F"},
    {-16, "910"},
    {-255, "9FF"},
    {-256, "A100"},
    {-4095, "AFFF"},
    {-4096, "B1000"},
    {-65534, "BFFFE"},
    {-65535, "C8FFFF0001"},
    {INT_MIN, "C880000000"},
};

TEST(PackedEncoding, NumbersTakeTheTypeAndUnitsOfTheirRange)
{
    for (const NumberCase &c : kNumbers) {
        SCOPED_TRACE(c.value);
        VTPACK p;
        VtPackInit(&p);
        VtPackNumber(&p, c.value);
        EXPECT_EQ(Units(p), c.units);
    }
}

struct CommandCase
{
    const char *name;
    std::vector<LONG> params;
    const char *mnemonic;
    // For the first case 100, 20, 30 and 0 are the units 164, 114, 11E and 5. These are ten units,
    // so F1 starts on a fresh byte.
    const char *bytes;
};

const CommandCase kCommands[] = {
    // Even units: the code is one byte F<code>.
    {"line, even units", {100, 20, 30, 0}, "lG", "16411411E5F1"},
    // Odd units: held unit and F share a byte, the code is followed by 0.
    {"move, odd units", {0, 1, 1}, "mvpG", "50101F40"},
    {"no parameters", {}, "clpG", "F7"},
    {"end path alone", {}, "enpG", "F9"},
    {"end path after odd units", {0}, "enpG", "5F90"},
    // Long form after a held unit: eleven units, then the code mid-byte.
    {"long form after a held unit", {0, 65535}, "lG", "5480000FFFFF10"},
    {"long form even", {65535}, "bG", "480000FFFFF2"},
    {"every code", {}, "drpG", "FF"},
};

TEST(PackedEncoding, CommandsEndOnAByteBoundary)
{
    for (const CommandCase &c : kCommands) {
        SCOPED_TRACE(c.name);
        VTPACK p;
        VtPackInit(&p);
        for (LONG v : c.params)
            VtPackNumber(&p, v);
        ASSERT_TRUE(VtPackCommand(&p, c.mnemonic));
        // Nothing may be held after a command, because whatever follows starts on a new byte.
        EXPECT_FALSE(p.fHeld);
        EXPECT_EQ(Units(p), c.bytes);
    }
}

TEST(PackedEncoding, CodesFollowTheDeclaration)
{
    // A command's code is its position in the declaration block.
    const char *decl = g_szPackedDeclaration;
    EXPECT_EQ(strlen(decl), 54u);
    size_t at = 0;
    for (int code = 1; code <= 15; code++) {
        size_t end = at;
        // A mnemonic ends at its first capital letter, which belongs to it, so the next one starts
        // right behind.
        while (decl[end] < 'A' || decl[end] > 'Z')
            end++;
        std::string mnemonic(decl + at, end + 1 - at);
        SCOPED_TRACE(mnemonic);
        EXPECT_EQ(VtPackedCode(mnemonic.c_str()), code);
        at = end + 1;
    }
    // The fifteen mnemonics fill the block exactly, with nothing left over.
    EXPECT_EQ(at, 54u);
    EXPECT_EQ(VtPackedCode("muE"), 0);
    VTPACK p;
    VtPackInit(&p);
    // The ellipse has no packed code. The command is refused and the buffer stays empty, so the
    // caller can write the plain form.
    EXPECT_FALSE(VtPackCommand(&p, "eG"));
    EXPECT_EQ(p.cb, 0u);
}

TEST(PackedMode, SwitchesOnlyWhenAllowedAndNeeded)
{
    BareContext b;
    VtPacked(&b.ctx, TRUE);
    EXPECT_EQ(b.Take(), "") << "not allowed";
    b.state.bPacked = DSPL_PACKED_ALLOWED;
    VtPacked(&b.ctx, TRUE);
    VtPacked(&b.ctx, TRUE);
    // The second call writes nothing, since packed mode is already on.
    EXPECT_EQ(b.Take(), "|1;1ecE");
    VtPacked(&b.ctx, FALSE);
    VtPacked(&b.ctx, FALSE);
    EXPECT_EQ(b.Take(), "\\xF0") << "switching off twice writes one F0";
}

TEST(PackedMode, PlainCommandsLeavePackedModeFirst)
{
    BareContext b;
    b.state.bPacked = DSPL_PACKED_ALLOWED;
    // Each entry is a different way to write plain output. All have to leave packed mode by
    // themselves, or their text would be read as packed data.
    struct Writer
    {
        const char *name;
        void (*write)(PDSPLCONTEXT);
        const char *expected;
    } writers[] = {
        {"text", [](PDSPLCONTEXT pc) { VtText(pc, GS "rhE"); }, "\\xF0|rhE"},
        {"formatted", [](PDSPLCONTEXT pc) { VtFormat(pc, GS "%ulcsE", (DWORD)1); }, "\\xF0|1csE"},
        {"bytes", [](PDSPLCONTEXT pc) { VtBytes(pc, "ab", 2); }, "\\xF0ab"},
        {"cached", [](PDSPLCONTEXT pc) { VtDrawMode(pc, 1); }, "\\xF0|1dmG"},
        {"position", [](PDSPLCONTEXT pc) { VtRelativeMove(pc, 5, 0, 0); }, "\\xF0|5H"},
    };
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.name);
        // The writer of the round before switched packed mode off, so it is switched on again for
        // each one.
        VtPacked(&b.ctx, TRUE);
        b.Take();
        w.write(&b.ctx);
        EXPECT_EQ(b.Take(), w.expected);
        EXPECT_EQ(b.state.bPacked & DSPL_PACKED_ON, 0);
    }
}

TEST(PackedMode, PackedBytesGoOutWhole)
{
    BareContext b;
    b.state.bPacked = DSPL_PACKED_ALLOWED;
    VtPacked(&b.ctx, TRUE);
    VTPACK p;
    VtPackInit(&p);
    for (LONG v : {100, 20, 30, 0})
        VtPackNumber(&p, v);
    VtPackCommand(&p, "lG");
    VtPackWrite(&b.ctx, &p);
    VtPacked(&b.ctx, FALSE);
    // The captured text shows unprintable bytes as \x and two digits. The bytes are 16 41 14 11 E5
    // F1, and 41 appears as the letter A.
    EXPECT_EQ(b.Take(), "|1;1ecE\\x16A\\x14\\x11\\xE5\\xF1\\xF0");
}

} // namespace

namespace {

TEST(PackedEncoding, LongCommandsGoOutInWholeBytesThroughTheSink)
{
    BareContext b;
    b.state.bPacked = DSPL_PACKED_ALLOWED;
    VtPacked(&b.ctx, TRUE);
    // Drops the switch into packed mode, so that the output starts with the first packed byte and
    // can be compared with q from position 0.
    b.cap.out.clear();
    VTPACK p, q;
    VtPackInitFor(&p, &b.ctx);
    VtPackInit(&q);
    for (LONG v = 0; v < 300; v++) {
        // The factor takes the values up to 292123. From v = 68 on they pass 65535, so short and
        // long forms are mixed and buffer ends fall in the middle of numbers.
        VtPackNumber(&p, v * 977);
        VtPackNumber(&q, v * 977);
    }
    VtPackCommand(&p, "lG");
    VtPackCommand(&q, "lG");
    VtPackWrite(&b.ctx, &p);
    EXPECT_FALSE(p.fOverflow);
    EXPECT_TRUE(q.fOverflow) << "a buffer without a sink reports what it could not hold";
    EXPECT_GT(b.cap.out.size(), (size_t)VTPACK_BUFFER);
    // The buffer without a sink keeps its first VTPACK_BUFFER bytes. They must equal the start of
    // the output, which shows that passing on full buffers neither loses nor moves a unit.
    EXPECT_EQ(std::string((const char *)q.ab, VTPACK_BUFFER), b.cap.out.substr(0, VTPACK_BUFFER));
}

} // namespace
