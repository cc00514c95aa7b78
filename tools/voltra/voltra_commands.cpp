// The VOLTRA command table and its matcher. Each row is one form the page
// command generator writes, as its format string reads after 0x1D; a new
// form is one more row. A command is well-formed when one row of its
// terminator takes its text whole: the same literals, the same number of
// parameters, each number in the form the formatted write gives it (no
// leading zeros, no "-0", within 32 bits), the blank after 0x1D only in the
// piece-built forms, and the row's own check.
#include "voltra_commands.h"

#include <cstring>
#include <set>

namespace zvvoltra {

const char *const kPackedMnemonics[16] = {nullptr, "lG",    "bG",    "pG",   "mvpG", "lnpG",
                                          "bzpG",  "clpG",  "bgpG",  "enpG", "rrpG", "capG",
                                          "rG",    "eavpG", "efvpG", "drpG"};

const char kPackedDeclaration[] = "lGbGpGmvpGlnpGbzpGclpGbgpGenpGrrpGcapGrGeavpGefvpGdrpG";
static_assert(sizeof kPackedDeclaration == 54 + 1, "the declaration block is 54 bytes");

namespace {

// ---- checks of the values ---------------------------------------------------

bool Fail(std::string *why, const std::string &what)
{
    *why = what;
    return false;
}

// A polyline: pairs of coordinates, at least one point.
bool Pairs(const std::vector<long long> &v, const std::vector<uint8_t> &, std::string *why)
{
    if (v.size() % 2 != 0)
        return Fail(why, "odd point list (" + std::to_string(v.size()) + " numbers)");
    return true;
}

// The list flag (1 relative, 0 absolute), the point count, then the points.
bool FlagCountPoints(const std::vector<long long> &v, const std::vector<uint8_t> &,
                     std::string *why)
{
    if (v.size() < 2 || (v[0] != 0 && v[0] != 1))
        return Fail(why, "point list without its flag 0 or 1 and its count");
    if (v[1] < 1)
        return Fail(why, "point list with a count of " + std::to_string(v[1]));
    if ((long long)v.size() - 2 != 2 * v[1]) {
        if ((v.size() - 2) % 2 != 0)
            return Fail(why, "odd point list (" + std::to_string(v.size() - 2) + " numbers)");
        return Fail(why, "point count " + std::to_string(v[1]) + " with " +
                             std::to_string((v.size() - 2) / 2) + " points");
    }
    return true;
}

// "1;0;1;" [n;] x;y; "3;" m; then m points: the count n of all points is
// there in the short form only.
bool Bezier(const std::vector<long long> &v, const std::vector<uint8_t> &, std::string *why)
{
    if (v.size() < 3 || v[0] != 1 || v[1] != 0 || v[2] != 1)
        return Fail(why, "curve without its head 1;0;1");
    for (size_t head : {7u, 8u}) {
        if (v.size() < head)
            continue;
        long long m = v[head - 1];
        if (v[head - 2] != 3 || m < 1 || (long long)(v.size() - head) != 2 * m)
            continue;
        if (head == 8 && v[3] != m + 1)
            continue;
        return true;
    }
    return Fail(why, "curve whose point counts do not match its points");
}

// The number of polygons k, the k point counts, then all their points.
bool Polygons(const std::vector<long long> &v, const std::vector<uint8_t> &, std::string *why)
{
    if (v.empty() || v[0] < 1 || (long long)v.size() < 1 + v[0])
        return Fail(why, "polygon list without its polygon count and point counts");
    long long points = 0;
    for (long long k = 1; k <= v[0]; k++) {
        if (v[k] < 1)
            return Fail(why, "polygon with a point count of " + std::to_string(v[k]));
        points += v[k];
    }
    long long rest = (long long)v.size() - 1 - v[0];
    if (rest != 2 * points) {
        if (rest % 2 != 0)
            return Fail(why, "odd point list in a polygon");
        return Fail(why, "point count " + std::to_string(points) + " with " +
                             std::to_string(rest / 2) + " points");
    }
    return true;
}

// A line pattern: its number 1..5, then at least one length.
bool Dash(const std::vector<long long> &v, const std::vector<uint8_t> &, std::string *why)
{
    if (v[0] < 1 || v[0] > 5)
        return Fail(why, "line pattern number " + std::to_string(v[0]));
    return true;
}

// The packed-mode switch is only ever sent to switch packed mode on.
bool PackedOn(const std::vector<long long> &v, const std::vector<uint8_t> &, std::string *why)
{
    if (v[0] != 1)
        return Fail(why, "packed-mode switch with " + std::to_string(v[0]));
    return true;
}

bool Declaration(const std::vector<long long> &, const std::vector<uint8_t> &block,
                 std::string *why)
{
    if (block.size() != 54 || memcmp(block.data(), kPackedDeclaration, 54) != 0)
        return Fail(why, "packed-mode declaration that is not the fifteen mnemonics in code order");
    return true;
}

// Method 10 with the block 1,1; method 11 with 1,1,1 or 1,1,2.
bool Method(const std::vector<long long> &v, const std::vector<uint8_t> &block, std::string *why)
{
    static const std::vector<uint8_t> k10 = {1, 1}, k11a = {1, 1, 1}, k11b = {1, 1, 2};
    if ((v[1] == 10 && block == k10) || (v[1] == 11 && (block == k11a || block == k11b)))
        return true;
    return Fail(why, "method declaration for method " + std::to_string(v[1]) +
                         " with a block the method does not take");
}

// 7200 / resolution read as hundredths: two digits after "0.", or one after
// "0.0". At 72 dpi or less the value has three digits ("0.100") and no longer
// reads as the unit, so it is refused.
bool UnitTwoDigits(const std::vector<long long> &v, const std::vector<uint8_t> &, std::string *why)
{
    if (v[1] < 10 || v[1] > 99)
        return Fail(why, "unit 0." + std::to_string(v[1]) + " that is not in hundredths");
    return true;
}
bool UnitOneDigit(const std::vector<long long> &v, const std::vector<uint8_t> &, std::string *why)
{
    if (v[1] < 1 || v[1] > 9)
        return Fail(why, "unit 0.0" + std::to_string(v[1]) + " that is not in hundredths");
    return true;
}

// The first value one of the given ones.
template <long long A, long long B>
bool FirstIs(const std::vector<long long> &v, const std::vector<uint8_t> &, std::string *why)
{
    if (v.empty() || (v[0] != A && v[0] != B))
        return Fail(why, "first value " +
                             (v.empty() ? std::string("missing") : std::to_string(v[0])) +
                             " where " + std::to_string(A) + " or " + std::to_string(B) + " goes");
    return true;
}

// An angle in whole degrees below a full turn.
bool Degrees(const std::vector<long long> &v, const std::vector<uint8_t> &, std::string *why)
{
    if (v.empty() || v[0] >= 360)
        return Fail(why, "angle of " + std::to_string(v.empty() ? 0 : v[0]) + " degrees");
    return true;
}

} // namespace

const std::vector<CommandForm> &CommandTable()
{
    static const std::vector<CommandForm> t = {
        // E: job setup, state and downloads
        {"%l;1ecE", PackedOn},
        {"54;1ec{E", Declaration},
        {"%ul;%ulwfE", nullptr},
        {"%ulcmE", nullptr},
        {"%l;%l;%l;%lcaE", nullptr},
        {"%ul;%ul;%ulspE", nullptr},
        {"%ul;%ul;%ul;%ulsp{E", nullptr},
        {"1;%ul;%ulccE", nullptr},
        {"%lpoE", nullptr},
        {"%sptE", nullptr},
        // The models' paper kind rows carry no text today, and the generator
        // sends the empty text as it is.
        {"ptE", nullptr},
        {"%ul;%ulloE", nullptr},
        {"%ulcsE", nullptr},
        {"rhE", nullptr},
        {"%uldpsE", nullptr},
        {"%ul;0mmE", nullptr},
        {"%ul;0.%ulmuE", UnitTwoDigits},
        {"%ul;0.0%ulmuE", UnitOneDigit},
        {"%ul;%ul;%uldrE", nullptr},
        {"%ultsE", nullptr},
        {"%spsE", nullptr},
        {"-1;%ul;%ulpsE", nullptr},
        {"1;45;%ulhtmE", nullptr},
        {"1;%ulraE", nullptr},
        {"8;1ccr{E", nullptr},
        // G: figures and paths; the piece-built ones with their point lists
        {"GS %*lG", Pairs},
        {"GS %*bG", Bezier},
        {"GS %*pG", Polygons},
        {"GS %*lnpG", FlagCountPoints},
        {"GS %*bzpG", FlagCountPoints},
        {"%ulbgpG", nullptr},
        {"enpG", nullptr},
        {"%ul;%uldrpG", nullptr},
        {"%ul;%ulcapG", nullptr},
        {"%ul;%l;%lmvpG", nullptr},
        {"%d;%d;%dmvpG", nullptr},
        {"%*lnpG", FlagCountPoints}, // a region outline: "%d;%d;%d;%d", then ";%d;%d" pieces
        {"clpG", nullptr},
        {"%l;%l;%l;%l;%l;%l;%lrrpG", nullptr},
        {"%l;%l;%l;%l;%l;%l;%l;%l;%l;%leavpG", nullptr},
        {"%l;%l;%l;%l;%l;%l;%l;%l;%l;%l;%lefvpG", nullptr},
        {"%l;%l;%l;%llG", nullptr},
        {"%l;%l;%l;%l;%lrG", nullptr},
        {"%l;%l;%l;%l;%leG", nullptr},
        {"%l;%l;%l;%l;%l;%l;%l;%l;%leavG", nullptr},
        {"%l;%l;%l;%l;%l;%l;%l;%l;%l;%lefvG", nullptr},
        // G: state
        {"%lsarG", nullptr},
        {"%uldmG", nullptr},
        {"%ul;%ul;%ullwG", nullptr},
        {"%ul;%ulmlG", nullptr},
        {"%ul;%ullpG", nullptr},
        {"GS %ul;%u*dlG", Dash},
        {"%ulirG", nullptr},
        // position; "GS %lY" is the second half of "%lXGS %lY"
        {"%lX", nullptr},
        {"%lY", nullptr},
        {"GS %lY", nullptr},
        {"%lH", nullptr},
        {"%lV", nullptr},
        // I: images, glyphs and the image buffer
        {"%ul;%ulu{I", nullptr},
        {"erI", nullptr},
        {"%ul;%ulr{I", nullptr},
        {"%ul;%ul;%ul;%ul;%ul;%ul;srI",
         nullptr}, // a separator before srI, as the generator writes it
        {"ecrI", nullptr},
        {"%ul;%ulbct{I", Method},
        {"%ulbcI", FirstIs<0, 3>}, // glyph data plain or compressed
        {"%ul;%ul;%ul;%ulbi{I", nullptr},
        {"%ul;%ul;%ul;%ul;%uldb{I", nullptr},
        {"%uldbI", nullptr},
        {"%ul;%ul;%ul;%ul;%ul;%ul;%ul;%ul;%ul;%ulscrI", nullptr},
        {"%ul;%ulcr{I", nullptr},
        {"%ul;%ulcu{I", nullptr},
        {"%ulibI", nullptr},
        // F: fonts
        {"%ulwmF", nullptr},
        {"%ulhmF", nullptr},
        {"%ulslF", Degrees},
        {"%ulroF", Degrees},
        {"1;2ssF", nullptr},
        {"2;2ssF", nullptr},
        {"%ul;%ulmcF", FirstIs<0, 1>}, // 0 defines the printer font, 1 takes it
        {"%uliaF", nullptr},
        // P
        {"%ulmP", FirstIs<1, 2>}, // keep and go back to the position
        {"%ul;0cP", FirstIs<1, 2>},
        {"%l;%lcoP", nullptr},
        {"%ulabP", nullptr},
        {"0alfP", nullptr},
        {"0affP", nullptr},
        {"%ul;%ul;%ulclfP", nullptr},
        {"%ulpmP", nullptr},
        // M: the overlay macro
        {"0bmM", nullptr},
        {"emM", nullptr},
        {"0;0smM", nullptr},
        // O
        {"%lmfO", nullptr},
        {"%l;%l;%lfsoO", nullptr},
        {"%l;%l;%lbsoO", nullptr},
        {"%ulcfmO", nullptr},
    };
    return t;
}

std::string FormTerminator(const char *format)
{
    // The run of lower-case letters and '{' before the class letter at the end
    // of the last literal, after the last placeholder.
    std::string f = format;
    size_t literal = 0;
    for (size_t i = 0; i < f.size(); i++) {
        if (f[i] != '%')
            continue;
        size_t n = f.compare(i, 3, "%ul") == 0 || f.compare(i, 3, "%u*") == 0 ? 3 : 2;
        literal = i + n;
        i += n - 1;
    }
    if (f.size() <= literal)
        return "";
    size_t i = f.size() - 1;
    while (i > literal && ((f[i - 1] >= 'a' && f[i - 1] <= 'z') || f[i - 1] == '{'))
        i--;
    return f.substr(i);
}

bool KnownTerminator(const std::string &terminator)
{
    static const std::set<std::string> known = [] {
        std::set<std::string> s;
        for (const CommandForm &f : CommandTable())
            s.insert(FormTerminator(f.format));
        return s;
    }();
    return known.count(terminator) != 0;
}

namespace {

enum class Outcome
{
    NoMatch,   // another shape of command
    BadSpace,  // would match but for the blank after 0x1D
    BadNumber, // the shape matches, a number is not in its form
    BadCheck,  // the numbers match, the form's check refuses them
    Ok,
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal at s[*pos]: [-]digits. False when there is none; *form gets the
// fault when it is there but not in the form the formatted write gives it.
bool Number(const std::string &s, size_t *pos, bool isUnsigned, long long *value, std::string *form)
{
    size_t i = *pos;
    bool negative = i < s.size() && s[i] == '-';
    size_t d = negative ? i + 1 : i;
    size_t e = d;
    while (e < s.size() && IsDigit(s[e]))
        e++;
    if (e == d)
        return false;
    std::string text = s.substr(i, e - i);
    *pos = e;
    form->clear();
    if (e - d > 1 && s[d] == '0')
        *form = "number " + text + " with a leading zero";
    else if (negative && e - d == 1 && s[d] == '0')
        *form = "number -0";
    else if (e - d > 10)
        *form = "number " + text + " beyond 32 bits";
    else {
        long long v = std::stoll(s.substr(d, e - d));
        v = negative ? -v : v;
        *value = v;
        if (isUnsigned && v < 0)
            *form = "negative number " + text + " where an unsigned one goes";
        else if (isUnsigned && v > 4294967295LL)
            *form = "number " + text + " beyond 32 bits";
        else if (!isUnsigned && (v < -2147483648LL || v > 2147483647LL))
            *form = "number " + text + " beyond a signed 32-bit value";
    }
    return true;
}

bool TextByte(char c)
{
    return (unsigned char)c >= 0x21 && (unsigned char)c <= 0x7E;
}

// Matches s from *pos against the format f from fi to its end.
Outcome MatchFrom(const char *f, const std::string &s, size_t pos, std::vector<long long> *values,
                  std::string *why)
{
    Outcome worst = Outcome::Ok;
    while (*f) {
        if (*f != '%') {
            if (pos >= s.size() || s[pos] != *f)
                return Outcome::NoMatch;
            pos++;
            f++;
            continue;
        }
        f++;
        if (*f == 's') {
            // A text of model data (a paper code or kind), letters and ';'
            // included: the shortest run of 1 to 16 printable bytes that lets
            // the rest match.
            f++;
            for (size_t end = pos + 1; end <= s.size() && end - pos <= 16; end++) {
                if (!TextByte(s[end - 1]))
                    break;
                std::vector<long long> v = *values;
                Outcome o = MatchFrom(f, s, end, &v, why);
                if (o == Outcome::Ok || o == Outcome::BadNumber || o == Outcome::BadCheck) {
                    *values = v;
                    return o;
                }
            }
            return Outcome::NoMatch;
        }
        bool isUnsigned = false, list = false;
        if (f[0] == 'u' && f[1] == 'l') {
            isUnsigned = true;
            f += 2;
        } else if (f[0] == 'u' && f[1] == '*') {
            isUnsigned = list = true;
            f += 2;
        } else if (*f == 'l' || *f == 'd') {
            f++;
        } else if (*f == '*') {
            list = true;
            f++;
        } else
            return Outcome::NoMatch; // not a placeholder of the table
        for (;;) {
            long long v = 0;
            std::string form;
            if (!Number(s, &pos, isUnsigned, &v, &form))
                return Outcome::NoMatch;
            if (!form.empty() && worst == Outcome::Ok) {
                worst = Outcome::BadNumber;
                *why = form;
            }
            values->push_back(v);
            if (!list || pos + 1 >= s.size() || s[pos] != ';' ||
                !(IsDigit(s[pos + 1]) || s[pos + 1] == '-'))
                break;
            pos++;
        }
    }
    return pos == s.size() ? worst : Outcome::NoMatch;
}

} // namespace

bool MatchCommand(const std::string &terminator, const std::string &body, bool space, bool packed,
                  const std::vector<uint8_t> &block, std::string *why)
{
    Outcome best = Outcome::NoMatch;
    std::string reason, forms;
    for (const CommandForm &row : CommandTable()) {
        if (FormTerminator(row.format) != terminator)
            continue;
        const char *f = row.format;
        bool rowSpace = strncmp(f, "GS ", 3) == 0;
        if (rowSpace)
            f += 3;
        forms += (forms.empty() ? "" : " or ") + std::string(row.format);
        std::vector<long long> values;
        std::string w;
        Outcome o = MatchFrom(f, body, 0, &values, &w);
        if (o == Outcome::Ok && !packed && rowSpace != space) {
            o = Outcome::BadSpace;
            w = space ? "blank after 0x1D in " + terminator
                      : terminator + " in the piece form without its blank after 0x1D";
        }
        if (o == Outcome::Ok && row.check != nullptr && !row.check(values, block, &w))
            o = Outcome::BadCheck;
        if (o == Outcome::Ok)
            return true;
        if (o > best) {
            best = o;
            reason = w;
        }
    }
    if (forms.empty())
        *why = "unknown command " + terminator;
    else if (best == Outcome::NoMatch)
        *why = "bad parameters of " + terminator + " (written as " + forms + ")";
    else
        *why = reason + " (" + terminator + ")";
    return false;
}

} // namespace zvvoltra
