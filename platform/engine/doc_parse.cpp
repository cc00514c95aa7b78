// The document parser: one command a line, checked for its arguments and for
// where it may stand (document, page, path). The first error stops it with
// its line number.
#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <string_view>
#include <sstream>
#include <utility>

#include "zvplat/docplayer.h"

namespace zvplat {

namespace {

// Turns a document's text into DocCommand values and hands each to a sink once its line has passed
// the checks. LineSource supplies the lines, Split cuts them into words, and Parse chooses a
// branch by the first word and reads the arguments with the small helpers above it. A failed check
// throws ParseError through Fail, and Parse turns that into a result with a line number. The entry
// points at the end differ in where the text comes from and what their sink does. A sink may have
// received commands before a later line fails, so ok counts only after the parse returns.
constexpr size_t kMaxLine = 4u << 20; // room for the largest point list
constexpr size_t kMaxCommands = 1000000;
constexpr size_t kMaxPoints = 100000; // per command or path
constexpr size_t kMaxStyle = 16;
// This is 16,777,216 pixels, as many as 256 patterns of the largest size, 256 x 256.
constexpr size_t kMaxImagePixels = 16u << 20; // pattern pixels of all image brushes together
constexpr double kMaxCoord = 1000000.0;       // pixels; 28.4 holds about 8 million

// Carries the message alone; the line number is kept by Parse, which catches it.
struct ParseError
{
    std::string message;
};

// Being noreturn, it may end functions that return a value, as in Keyword and Color, without a
// return after it.
[[noreturn]] void Fail(const std::string &message)
{
    throw ParseError{message};
}

// The value a keyword names in its table; "unknown WHAT: word" otherwise.
ULONG Keyword(const std::string &word, std::initializer_list<std::pair<const char *, ULONG>> table,
              const char *what)
{
    // The comparison is exact, so keywords in capitals are unknown.
    for (const auto &[name, value] : table)
        if (word == name)
            return value;
    Fail(std::string("unknown ") + what + ": " + word);
}

// isspace in the C locale.
bool Blank(char c)
{
    // The range from tab to carriage return takes in the CR of a CRLF line end, which therefore
    // never becomes part of a word.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The words of a line, split at blanks; t keeps its strings' room from line to line.
void Split(const std::string &line, std::vector<std::string> &t)
{
    // n counts the words found in this line, while t may still hold more strings from an earlier,
    // longer one.
    size_t n = 0, pos = 0, len = line.size();
    while (pos < len) {
        while (pos < len && Blank(line[pos]))
            pos++;
        if (pos == len)
            break;
        size_t start = pos;
        while (pos < len && !Blank(line[pos]))
            pos++;
        if (n == t.size())
            t.emplace_back();
        t[n++].assign(line, start, pos - start);
    }
    // Drops what a longer line left behind. Parse counts arguments by t.size(), so leftovers would
    // pass as arguments.
    t.resize(n);
}

// A plain decimal ("-12", "3.25") of a few digits is read without strtod; it
// gives the same, correctly rounded, value. Anything else goes to strtod.
bool PlainDecimal(const std::string &tok, double *pv)
{
    size_t i = tok.size() && tok[0] == '-' ? 1 : 0, n = tok.size();
    // At most 15 characters may follow the sign, and the first must be a digit, so ".5" is left to
    // strtod.
    if (n - i == 0 || n - i > 15 || !isdigit((unsigned char)tok[i]))
        return false;
    bool bDot = false;
    // One point is allowed, and not as the last character: "3.25" passes here, while "3." and
    // "1e3" go to strtod.
    for (size_t k = i; k < n; k++)
        if (tok[k] == '.' && !bDot && k + 1 < n)
            bDot = true;
        else if (!isdigit((unsigned char)tok[k]))
            return false;
    // Reads from the start of the token, since from_chars takes a leading minus itself.
    auto r = std::from_chars(tok.data(), tok.data() + n, *pv);
    return r.ec == std::errc() && r.ptr == tok.data() + n;
}

// Reads a number that must fill the whole token and lie within lo and hi, both included. Both ways
// of reading it end in the same range check, so the fast one changes no result.
double Number(const std::string &tok, double lo, double hi, const char *what)
{
    double fast;
    if (PlainDecimal(tok, &fast)) {
        if (fast < lo || fast > hi)
            Fail(std::string(what) + " out of range: " + tok);
        return fast;
    }
    const char *s = tok.c_str();
    char *end = nullptr;
    // strtod sets errno on an error but does not clear it on success, so an old ERANGE would
    // otherwise look like a new one.
    errno = 0;
    double v = strtod(s, &end);
    // strtod alone would accept "12abc" up to the letters, and also hexadecimal numbers, "inf" and
    // "nan". The end pointer, the search for x and isfinite refuse these.
    if (end == s || *end != '\0' || errno == ERANGE || !std::isfinite(v) || strchr(s, 'x') ||
        strchr(s, 'X'))
        Fail(std::string(what) + ": not a number: " + tok);
    if (v < lo || v > hi)
        Fail(std::string(what) + " out of range: " + tok);
    return v;
}

// Judges the value and not the spelling: "12.0" and "1e3" are whole numbers, "12.5" is not. The
// range check in Number comes first, so the cast to LONG cannot overflow.
LONG Integer(const std::string &tok, LONG lo, LONG hi, const char *what)
{
    double v = Number(tok, lo, hi, what);
    if (v != std::floor(v))
        Fail(std::string(what) + ": not a whole number: " + tok);
    return (LONG)v;
}

// Gives 28.4 fixed point, in sixteenths of a pixel: 12.3 times 16 is 196.8, which rounds to 197.
// The limit of a million keeps the product at 16,000,000 at most, well inside 32 bits.
FIX Coord(const std::string &tok)
{
    return (FIX)std::lround(Number(tok, -kMaxCoord, kMaxCoord, "coordinate") * 16);
}

// Whole pixels, for lines, rectangles, clip rectangles, and the places of texts and images. The
// points of polylines, polygons and paths go through Coord and may have fractions.
LONG Pixel(const std::string &tok)
{
    return Integer(tok, -(LONG)kMaxCoord, (LONG)kMaxCoord, "coordinate");
}

// #RRGGBB or a name; the value is the device's form, 0x00RRGGBB (blue low).
ULONG Color(const std::string &tok)
{
    static const std::map<std::string, ULONG> names = {
        {"black", 0x000000}, {"white", 0xFFFFFF},   {"red", 0xFF0000},
        {"green", 0x00FF00}, {"blue", 0x0000FF},    {"yellow", 0xFFFF00},
        {"cyan", 0x00FFFF},  {"magenta", 0xFF00FF}, {"grey", 0x808080},
    };
    // Names are tried first and must be in small letters; hex digits may be in either case.
    auto it = names.find(tok);
    if (it != names.end())
        return it->second;
    if (tok.size() == 7 && tok[0] == '#') {
        ULONG v = 0;
        for (size_t i = 1; i < 7; i++) {
            char c = tok[i];
            int d = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
            if (d < 0)
                Fail("not a colour: " + tok);
            // Each digit moves the earlier ones up by four bits, so red, written first, ends
            // highest: "#FF8000" gives 0xFF8000.
            v = (v << 4) | (ULONG)d;
        }
        return v;
    }
    Fail("not a colour: " + tok);
}

void Need(const std::vector<std::string> &t, size_t n, const char *usage)
{
    if (t.size() != n)
        Fail(std::string(t.size() < n ? "missing arguments" : "too many arguments") +
             ", expected: " + usage);
}

// Pairs of coordinates from t[first] on.
std::vector<FIX> Points(const std::vector<std::string> &t, size_t first, size_t minPoints,
                        size_t multiple, const char *usage)
{
    // The callers pass first as 1 with at least the command word in t, so the subtraction cannot
    // wrap.
    size_t n = t.size() - first;
    // Checked before any number is read, so an oversized list costs no conversion.
    if (n / 2 > kMaxPoints)
        Fail("too many points (at most " + std::to_string(kMaxPoints) + ")");
    // multiple is 3 for curves, whose points come in threes: 12 numbers are 6 points and make two
    // curves, while 8 numbers are 4 points and are refused.
    if (n % 2 != 0 || n / 2 < minPoints || (n / 2) % multiple != 0)
        Fail(std::string("wrong number of coordinates, expected: ") + usage);
    // x and y alternate in one flat list, so it holds two entries for a point.
    std::vector<FIX> v;
    for (size_t i = first; i < t.size(); i++)
        v.push_back(Coord(t[i]));
    return v;
}

// Reads the colour and width by position and the remaining words as key=value options in any
// order. The flags in fl are derived after the loop, from the width and style that came out of it.
DocPen ParsePen(const std::vector<std::string> &t)
{
    if (t.size() < 3)
        Fail("missing arguments, expected: pen COLOUR WIDTH [style=...] [join=...] [cap=...] "
             "[miter=N]");
    DocPen pen;
    pen.color = Color(t[1]);
    pen.width = Integer(t[2], 0, 10000, "pen width");
    bool bAlternate = false;
    for (size_t i = 3; i < t.size(); i++) {
        // The first '=' separates key and value, and there can be no blanks around it because
        // Split has already cut the line there.
        size_t eq = t[i].find('=');
        if (eq == std::string::npos)
            Fail("pen option without a value: " + t[i]);
        std::string key = t[i].substr(0, eq), value = t[i].substr(eq + 1);
        if (key == "style") {
            // The lists alternate the lengths of dashes and gaps; an empty list is a solid line.
            static const std::map<std::string, std::vector<LONG>> styles = {
                {"solid", {}}, {"dash", {18, 6}}, {"dot", {3, 3}}, {"dashdot", {9, 6, 3, 6}}};
            auto it = styles.find(value);
            if (it != styles.end()) {
                pen.style = it->second;
            } else if (value == "alternate") {
                bAlternate = true;
            } else {
                std::string item;
                std::istringstream list(value);
                // An empty item, as in "4,,2", reaches Integer and fails as not a number. "style="
                // yields no item at all, which is why the list is tested for being empty
                // afterwards.
                while (std::getline(list, item, ',')) {
                    // Tested before the push, so the sixteenth entry is taken and the seventeenth
                    // refused.
                    if (pen.style.size() >= kMaxStyle)
                        Fail("too many style entries (at most " + std::to_string(kMaxStyle) + ")");
                    pen.style.push_back(Integer(item, 1, 10000, "style entry"));
                }
                if (pen.style.empty())
                    Fail("empty style");
            }
        } else if (key == "join") {
            pen.join = Keyword(
                value, {{"round", JOIN_ROUND}, {"bevel", JOIN_BEVEL}, {"miter", JOIN_MITER}},
                "join");
        } else if (key == "cap") {
            pen.cap = Keyword(
                value, {{"round", ENDCAP_ROUND}, {"square", ENDCAP_SQUARE}, {"flat", ENDCAP_BUTT}},
                "cap");
        } else if (key == "miter") {
            pen.miterLimit = (FLOATL)Number(value, 1, 1000, "miter limit");
        } else {
            Fail("unknown pen option: " + key);
        }
    }
    // Width 0 means a cosmetic pen; a wider pen is geometric.
    if (pen.width > 0)
        pen.fl |= LA_GEOMETRIC;
    if (bAlternate) {
        // The alternate style exists for cosmetic lines only, so it is refused for a wider pen.
        if (pen.width > 0)
            Fail("style=alternate needs a cosmetic pen (width 0)");
        pen.fl |= LA_ALTERNATE;
    }
    if (!pen.style.empty())
        pen.fl |= LA_STYLED;
    return pen;
}

// A foreground or background mix: a ROP2 code 1..16 or its name.
LONG Rop2(const std::string &tok)
{
    static const char *const names[] = {"black",      "notmergepen", "masknotpen", "notcopypen",
                                        "maskpennot", "not",         "xorpen",     "notmaskpen",
                                        "maskpen",    "notxorpen",   "nop",        "mergenotpen",
                                        "copypen",    "mergepennot", "mergepen",   "white"};
    // A name's place in the table is its code less one, so the order of names must not change:
    // copypen has index 12 and gives 13.
    for (LONG i = 0; i < 16; i++)
        if (tok == names[i])
            return i + 1;
    // Only a word that begins with a digit is read as a number. A misspelt name thus gets the
    // message below and not one about numbers.
    if (!tok.empty() && isdigit((unsigned char)tok[0]))
        return Integer(tok, 1, 16, "mix");
    Fail("not a mix (1 to 16, or a name such as copypen or xorpen): " + tok);
}

// The bitmap format of a pattern depth.
ULONG PatternFormat(const std::string &tok)
{
    static const std::map<std::string, ULONG> formats = {{"1", BMF_1BPP},   {"4", BMF_4BPP},
                                                         {"8", BMF_8BPP},   {"16", BMF_16BPP},
                                                         {"24", BMF_24BPP}, {"32", BMF_32BPP}};
    auto it = formats.find(tok);
    if (it == formats.end())
        Fail("pattern depth must be 1, 4, 8, 16, 24 or 32: " + tok);
    return it->second;
}

// A relative file name is found beside the document.
std::string BesideDocument(const std::string &file, const std::string &baseFolder)
{
    // With the folder "/docs", "logo.png" becomes "/docs/logo.png". An absolute name stays as it
    // is, and with an empty base folder a relative one is resolved against the process's current
    // folder.
    if (!baseFolder.empty() && !file.empty() && file[0] != '/')
        return baseFolder + "/" + file;
    return file;
}

// Loads the file while parsing, so an unreadable picture is an error of its line. The pixels
// remain full colours; the depth is recorded in iFormat and, for the shallow formats, checked
// against the number of colours.
DocImage ImagePattern(const std::string &file, const std::string &depth,
                      const std::string &baseFolder)
{
    constexpr LONG kMaxPatternSide = 256;
    DocImage image;
    image.iFormat = PatternFormat(depth);
    std::string path = BesideDocument(file, baseFolder);
    std::string error;
    if (!ReadPngColors(path, &image.cx, &image.cy, &image.pixels, &error))
        Fail(error);
    if (image.cx > kMaxPatternSide || image.cy > kMaxPatternSide)
        Fail(file + ": a pattern is at most " + std::to_string(kMaxPatternSide) + " x " +
             std::to_string(kMaxPatternSide) + " pixels");
    // 0 stands for the formats without a colour table, which need no count of colours.
    ULONG bpp = image.iFormat == BMF_1BPP   ? 1
                : image.iFormat == BMF_4BPP ? 4
                : image.iFormat == BMF_8BPP ? 8
                                            : 0;
    if (bpp != 0) {
        // A plain search is enough, because the list never grows beyond one more than the limit,
        // 257 entries at 8 bits.
        std::vector<ULONG> seen;
        for (ULONG c : image.pixels)
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) {
                seen.push_back(c);
                // A 4-bit pattern may have 16 different colours; the seventeenth fails.
                if (seen.size() > (1u << bpp))
                    Fail(file + ": more than " + std::to_string(1u << bpp) + " colours for a " +
                         depth + "-bit pattern");
            }
    }
    return image;
}

// font FAMILY... SIZE [bold] [italic] [angle=DEG] [device=N]: the family is
// every word before the first number that only options follow, so that a
// family name may end in a number ("ZORVA JAN8 2 600").
void ParseFont(const std::vector<std::string> &t, DocCommand &c)
{
    const char *usage = "font FAMILY SIZE [bold] [italic] [angle=DEG] [device=N]";
    // Reading w[0] is fine because Split produces no empty words.
    auto isNumber = [](const std::string &w) {
        return isdigit((unsigned char)w[0]) || w[0] == '.';
    };
    auto isOption = [](const std::string &w) {
        return w == "bold" || w == "italic" || w.compare(0, 6, "angle=") == 0 ||
               w.compare(0, 7, "device=") == 0;
    };
    // Takes the first number as the size for now. In "font ZORVA JAN8 2 600 bold" that is the 2,
    // since JAN8 begins with a letter.
    size_t iSize = 1;
    while (iSize < t.size() && !isNumber(t[iSize]))
        iSize++;
    // Moves on to a later number until an option appears: here 600 replaces 2, and "bold" ends the
    // search. The family is then "ZORVA JAN8 2". A word that is neither is passed over, and if no
    // number follows it is refused below as an unknown option.
    for (size_t i = iSize + 1; i < t.size() && !isOption(t[i]); i++)
        if (isNumber(t[i]))
            iSize = i; // a number before this one was part of the name
    // Either no family stands before the number or there is no number.
    if (iSize == 1 || iSize == t.size())
        Fail(std::string("missing arguments, expected: ") + usage);
    // Joins the words with single blanks, whatever spacing the line had.
    for (size_t i = 1; i < iSize; i++)
        c.text += (i > 1 ? " " : "") + t[i];
    c.real.push_back(Number(t[iSize], 1, 16384, "font size"));
    // 0 in device means that no device font was asked for, as the option itself starts at 1.
    LONG bold = 0, italic = 0, angle = 0, device = 0;
    // The angle is stored in tenths of a degree: 45 becomes 450.
    for (size_t i = iSize + 1; i < t.size(); i++) {
        const std::string &w = t[i];
        if (w == "bold")
            bold = 1;
        else if (w == "italic")
            italic = 1;
        else if (w.compare(0, 6, "angle=") == 0)
            angle = (LONG)std::lround(Number(w.substr(6), -360, 360, "font angle") * 10);
        else if (w.compare(0, 7, "device=") == 0)
            device = Integer(w.substr(7), 1, 100, "device font number");
        else
            Fail("unknown font option: " + w + " (expected: " + usage + ")");
    }
    // The order is fixed, and omitted options are stored as 0, so num has four entries for a font.
    c.num = {bold, italic, angle, device};
}

// The rest of the line after its first n words, without the blanks around it.
std::string TextAfterWords(const std::string &line, size_t n)
{
    // Works on the line and not on the split words, so blanks inside the string survive: with n =
    // 3, "text 10 20 Hello  world" gives "Hello  world" with both blanks.
    size_t pos = 0, len = line.size();
    for (size_t w = 0; w < n; w++) {
        while (pos < len && Blank(line[pos]))
            pos++;
        while (pos < len && !Blank(line[pos]))
            pos++;
    }
    while (pos < len && Blank(line[pos]))
        pos++;
    size_t end = len;
    while (end > pos && Blank(line[end - 1]))
        end--;
    return line.substr(pos, end - pos);
}

// A text's string: well-formed UTF-8 of at most kDocMaxTextChars characters.
void CheckText(const std::string &s)
{
    // Counts characters and not bytes; the loop header adds one for a whole sequence.
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); chars++) {
        unsigned char b = (unsigned char)s[i];
        // The leading byte gives the length: 0x41 is 1, 0xC3 is 2, 0xE2 is 3 and 0xF0 is 4. A
        // continuation byte such as 0x80 in this place gives 0 and is refused.
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the string is refused before its missing bytes are
        // read.
        if (n == 0 || i + n > s.size())
            Fail("text: not valid UTF-8");
        // Keeps the leading byte's payload; the loop then adds six bits from each following byte.
        // C3 A9 starts as 3 and becomes 0xE9.
        ULONG cp = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (size_t k = 1; k < n; k++) {
            unsigned char cb = (unsigned char)s[i + k];
            if ((cb & 0xC0) != 0x80)
                Fail("text: not valid UTF-8");
            cp = (cp << 6) | (cb & 0x3F);
        }
        static const ULONG kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // Refuses values written with more bytes than needed, such as C0 80 for 0, values above
        // the Unicode range, and surrogates, which UTF-8 may not contain.
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            Fail("text: not valid UTF-8");
        i += n;
    }
    if (chars > kDocMaxTextChars)
        Fail("text too long (at most " + std::to_string(kDocMaxTextChars) + " characters)");
}

// How deep the parser stands, from outermost to innermost. Document, Page and Path have the values
// 1 to 3, the places used for them in openLine.
enum class Where
{
    Outside,
    Document,
    Page,
    Path
};

// Parses the text command by command, handing each to sink as soon as it is
// checked; a sink that answers false stops the parse (ok stays false, no
// message). The result holds no commands.
// The document's lines, one at a time: from a text in memory, or from a file
// read a block at a time so that only a block and the line are held.
class LineSource
{
  public:
    // The source keeps a pointer to the text, so the string must outlive it.
    explicit LineSource(const std::string &text) : m_text(&text) {}
    // The file is borrowed: whoever opened it closes it, as ParseFile does.
    explicit LineSource(FILE *file) : m_file(file) {}

    // The next line without its newline; false at the end. A line longer than
    // kMaxLine comes back cut at kMaxLine + 1 characters, for the parser to refuse.
    bool Next(std::string &line)
    {
        if (m_text) {
            // After a last line without a newline m_next is one past the size, hence the
            // comparison by >=. A text that ends in a newline gives no extra empty line.
            if (m_next >= m_text->size())
                return false;
            size_t eol = m_text->find('\n', m_next);
            if (eol == std::string::npos)
                eol = m_text->size();
            line.assign(*m_text, m_next, eol - m_next);
            m_next = eol + 1;
            return true;
        }
        line.clear();
        for (;;) {
            // At the end of the file a last line without a newline is still returned, once:
            // clearing m_bPartial makes the next call answer false.
            if (m_pos == m_block.size() && !Fill())
                return !line.empty() || m_bPartial ? (m_bPartial = false, true) : false;
            m_bPartial = true;
            const char *start = m_block.data() + m_pos;
            const char *eol = (const char *)memchr(start, '\n', m_block.size() - m_pos);
            size_t n = eol ? size_t(eol - start) : m_block.size() - m_pos;
            // Text beyond the limit is skipped and not stored, so a huge line cannot fill memory.
            // The one character kept over the limit is what shows Parse that the line was too
            // long.
            if (line.size() <= kMaxLine)
                line.append(start, std::min(n, kMaxLine + 1 - line.size()));
            // Advances by the full piece even when part of it was dropped, so reading goes on at
            // the true next line.
            m_pos += n;
            if (eol) {
                m_pos++;
                m_bPartial = false;
                return true;
            }
        }
    }
    // Next answers false both at the end and after a read error, so this must be asked once the
    // lines run out.
    bool Failed() const { return m_bFailed; }

  private:
    // Replaces the used block with up to 1 MiB more. It is called only when the old block is used
    // up, as its contents are lost.
    bool Fill()
    {
        m_block.resize(1u << 20);
        size_t n = fread(m_block.data(), 1, m_block.size(), m_file);
        m_bFailed = m_bFailed || ferror(m_file);
        m_block.resize(n);
        m_pos = 0;
        return n > 0;
    }

    const std::string *m_text = nullptr;
    size_t m_next = 0;
    FILE *m_file = nullptr;
    std::string m_block;
    size_t m_pos = 0;
    bool m_bPartial = false; // a line has begun and not yet ended
    bool m_bFailed = false;
};

// A single pass that remembers where it stands in where. Each branch first checks the place, then
// the arguments, then fills c; the shared end of the loop counts the command and gives it to the
// sink.
DocParseResult Parse(LineSource &source, const std::string &baseFolder,
                     const std::function<bool(DocCommand &&)> &sink)
{
    DocParseResult result;
    // Declared outside the try block because the handlers report it.
    int lineNo = 0;
    size_t cCommands = 0;
    try {
        Where where = Where::Outside;
        // The lines where the document, page and path were opened, for the errors about missing
        // ends.
        int openLine[4] = {};
        // True from a moveto until close or the next path; lineto, bezierto and close need it.
        bool bFigure = false;
        size_t pathPoints = 0;
        size_t imagePixels = 0;
        bool bFont = false; // a font was set in the document
        std::string line;
        std::vector<std::string> t;
        while (source.Next(line)) {
            lineNo++;
            // Comes before comments are removed, so an overlong comment is refused too.
            if (line.size() > kMaxLine)
                Fail("line too long (at most " + std::to_string(kMaxLine) + " characters)");
            // A comment is a '#' followed by a blank or the line end, or a
            // '#' that begins the line; "#RRGGBB" is a colour.
            for (size_t pos = line.find('#'); pos != std::string::npos;
                 pos = line.find('#', pos + 1)) {
                // In "brush solid #FF0000 # red" the first '#' has no blank after it and stays;
                // the second has one and cuts the line. "a#b" stays whole, as its '#' is inside a
                // word. The same rule holds within the strings of text and document.
                bool bLineStart = line.find_first_not_of(" \t") == pos;
                bool bBlankAfter = pos + 1 == line.size() || isspace((unsigned char)line[pos + 1]);
                bool bWordStart = pos == 0 || isspace((unsigned char)line[pos - 1]);
                if (bWordStart && (bLineStart || bBlankAfter)) {
                    line.erase(pos);
                    break;
                }
            }
            Split(line, t);
            // Blank and comment lines count for line numbers but not as commands.
            if (t.empty())
                continue;
            if (cCommands >= kMaxCommands)
                Fail("too many commands (at most " + std::to_string(kMaxCommands) + ")");
            // A view, so that the comparisons below test the length first.
            const std::string_view cmd = t[0];
            DocCommand c{};
            c.line = lineNo;
            // A path gets its own message, since the usual cause is a missing stroke, fill or
            // clip.
            auto inPage = [&](const char *name) {
                if (where == Where::Path)
                    Fail(std::string(name) +
                         " inside a path (end it with stroke, fill, strokefill or clip)");
                if (where != Where::Page)
                    Fail(std::string(name) + " outside a page");
            };
            // Lets a setting stand in a page or between pages, but not inside a path.
            auto inDocument = [&](const char *name) {
                if (where == Where::Outside)
                    Fail(std::string(name) + " outside a document");
                if (where == Where::Path)
                    Fail(std::string(name) + " inside a path");
            };
            auto inPath = [&](const char *name) {
                if (where != Where::Path)
                    Fail(std::string(name) + " outside a path");
            };

            if (cmd == "document") {
                if (where != Where::Outside)
                    Fail("document inside a document");
                c.op = DocOp::Document;
                // The command is the first word, so find meets it before any "document" in the
                // name. The name is trimmed, keeps its inner blanks and may be empty.
                size_t start = line.find("document") + 8;
                std::string name = line.substr(start);
                size_t a = name.find_first_not_of(" \t\r"), b = name.find_last_not_of(" \t\r");
                c.text = a == std::string::npos ? std::string() : name.substr(a, b - a + 1);
                where = Where::Document;
                openLine[1] = lineNo;
                // A font from an earlier document does not count: each document must set its own
                // before its first text.
                bFont = false;
            } else if (cmd == "end-document") {
                Need(t, 1, "end-document");
                if (where == Where::Outside)
                    Fail("end-document outside a document");
                if (where != Where::Document)
                    Fail("end-document with a page still open");
                c.op = DocOp::EndDocument;
                where = Where::Outside;
            } else if (cmd == "page") {
                if (where == Where::Outside)
                    Fail("page outside a document");
                if (where != Where::Document)
                    Fail("page inside a page");
                if (t.size() != 1 && t.size() != 3)
                    Fail("wrong number of arguments, expected: page [WIDTH HEIGHT]");
                c.op = DocOp::Page;
                // Without a size num stays empty, which tells the receiver that none was given.
                if (t.size() == 3) {
                    c.num.push_back(Integer(t[1], 1, (LONG)kMaxCoord, "page width"));
                    c.num.push_back(Integer(t[2], 1, (LONG)kMaxCoord, "page height"));
                }
                where = Where::Page;
                openLine[2] = lineNo;
            } else if (cmd == "end-page") {
                Need(t, 1, "end-page");
                inPage("end-page");
                c.op = DocOp::EndPage;
                where = Where::Document;
            } else if (cmd == "pen") {
                inDocument("pen");
                if (t.size() == 2 && t[1] == "none") {
                    c.op = DocOp::NoPen;
                } else {
                    c.op = DocOp::Pen;
                    c.pen = ParsePen(t);
                }
            } else if (cmd == "brush") {
                inDocument("brush");
                if (t.size() < 2)
                    Fail("missing arguments, expected: brush solid|hatch|pattern|none ...");
                if (t[1] == "none") {
                    Need(t, 2, "brush none");
                    c.op = DocOp::NoBrush;
                } else if (t[1] == "solid") {
                    Need(t, 3, "brush solid COLOUR");
                    c.op = DocOp::SolidBrush;
                    c.colors[0] = Color(t[2]);
                } else if (t[1] == "hatch") {
                    if (t.size() != 4 && t.size() != 5)
                        Fail("wrong number of arguments, expected: brush hatch 0..5 COLOUR "
                             "[BACKGROUND]");
                    c.op = DocOp::HatchBrush;
                    c.num.push_back(Integer(t[2], 0, HS_DDI_MAX - 1, "hatch style"));
                    c.colors[0] = Color(t[3]);
                    // The background of a hatch is white unless given.
                    c.colors[1] = t.size() == 5 ? Color(t[4]) : 0xFFFFFF;
                } else if (t[1] == "pattern") {
                    Need(t, 5, "brush pattern 16-HEX-DIGITS FOREGROUND BACKGROUND");
                    c.op = DocOp::PatternBrush;
                    // The digits are checked as a whole first, because strtoul would stop silently
                    // at a wrong character.
                    if (t[2].size() != 16 || strspn(t[2].c_str(), "0123456789abcdefABCDEF") != 16)
                        Fail("pattern must be 16 hex digits (8 rows of 8 pixels): " + t[2]);
                    // Two digits make a row: a pattern beginning "AA55" has 0xAA as its first row
                    // and 0x55 as its second.
                    for (int i = 0; i < 8; i++)
                        c.pattern[i] = (BYTE)strtoul(t[2].substr(2 * i, 2).c_str(), nullptr, 16);
                    c.colors[0] = Color(t[3]);
                    c.colors[1] = Color(t[4]);
                } else if (t[1] == "image") {
                    if (t.size() != 3 && t.size() != 4)
                        Fail("wrong number of arguments, expected: brush image FILE.png "
                             "[1|4|8|16|24|32]");
                    c.op = DocOp::ImageBrush;
                    c.image = ImagePattern(t[2], t.size() == 4 ? t[3] : "24", baseFolder);
                    // The sum covers all image brushes of the input, since the commands may all be
                    // held in memory together.
                    imagePixels += c.image.pixels.size();
                    if (imagePixels > kMaxImagePixels)
                        Fail("too many pattern pixels in the document (at most " +
                             std::to_string(kMaxImagePixels) + ")");
                } else {
                    Fail("unknown brush kind: " + t[1]);
                }
            } else if (cmd == "mix") {
                inDocument("mix");
                if (t.size() != 2 && t.size() != 3)
                    Fail("wrong number of arguments, expected: mix FOREGROUND [BACKGROUND]");
                c.op = DocOp::Mix;
                c.num.push_back(Rop2(t[1]));
                // A single mix serves as both foreground and background.
                c.num.push_back(t.size() == 3 ? Rop2(t[2]) : c.num[0]);
            } else if (cmd == "rop") {
                inDocument("rop");
                Need(t, 2, "rop HEX (a ROP3 of two hex digits)");
                if (t[1].size() != 2 || strspn(t[1].c_str(), "0123456789abcdefABCDEF") != 2)
                    Fail("rop must be two hex digits: " + t[1]);
                // The test below compares the result bits that differ only in the source. F0, the
                // plain pattern, gives 0 and passes; CC, a plain source copy, gives 0x33 and is
                // refused.
                LONG rop3 = (LONG)strtoul(t[1].c_str(), nullptr, 16);
                // A rectangle has no source: a ROP that reads one cannot be drawn.
                if ((((rop3 >> 2) ^ rop3) & 0x33) != 0)
                    Fail("rop " + t[1] + " uses a source, which a rectangle fill does not have");
                c.op = DocOp::Rop;
                c.num.push_back(rop3);
            } else if (cmd == "transform") {
                inDocument("transform");
                if (t.size() < 2)
                    Fail("missing arguments, expected: transform none|scale|rotate|translate ...");
                c.op = DocOp::Transform;
                if (t[1] == "none") {
                    Need(t, 2, "transform none");
                    c.transform = DocTransform::None;
                } else if (t[1] == "scale") {
                    if (t.size() != 3 && t.size() != 4)
                        Fail("wrong number of arguments, expected: transform scale SX [SY]");
                    c.transform = DocTransform::Scale;
                    for (size_t i = 2; i < t.size(); i++) {
                        double v = Number(t[i], -1000, 1000, "scale");
                        // Refuses a scale of 0 or nearly 0, which would flatten the drawing.
                        // Negative factors are allowed and mirror it.
                        if (std::fabs(v) < 0.001)
                            Fail("scale too small (at least 0.001 either way): " + t[i]);
                        c.real.push_back(v);
                    }
                    // One factor scales both directions, so real has two entries in either case.
                    if (c.real.size() == 1)
                        c.real.push_back(c.real[0]);
                } else if (t[1] == "rotate") {
                    Need(t, 3, "transform rotate DEGREES");
                    c.transform = DocTransform::Rotate;
                    c.real.push_back(Number(t[2], -360, 360, "angle"));
                } else if (t[1] == "translate") {
                    Need(t, 4, "transform translate DX DY");
                    c.transform = DocTransform::Translate;
                    c.real.push_back(Number(t[2], -kMaxCoord, kMaxCoord, "offset"));
                    c.real.push_back(Number(t[3], -kMaxCoord, kMaxCoord, "offset"));
                } else {
                    Fail("unknown transform: " + t[1]);
                }
            } else if (cmd == "fillmode") {
                inDocument("fillmode");
                Need(t, 2, "fillmode alternate|winding");
                c.op = DocOp::FillMode;
                c.num.push_back((LONG)Keyword(
                    t[1], {{"alternate", FP_ALTERNATEMODE}, {"winding", FP_WINDINGMODE}},
                    "fill mode"));
            } else if (cmd == "line") {
                inPage("line");
                Need(t, 5, "line X1 Y1 X2 Y2");
                c.op = DocOp::Line;
                for (size_t i = 1; i < 5; i++)
                    c.num.push_back(Pixel(t[i]));
            } else if (cmd == "rect") {
                inPage("rect");
                Need(t, 5, "rect LEFT TOP RIGHT BOTTOM");
                c.op = DocOp::Rect;
                for (size_t i = 1; i < 5; i++)
                    c.num.push_back(Pixel(t[i]));
            } else if (cmd == "polyline") {
                inPage("polyline");
                c.op = DocOp::Polyline;
                c.fix = Points(t, 1, 2, 1, "polyline X Y X Y ... (two points or more)");
            } else if (cmd == "polygon") {
                inPage("polygon");
                c.op = DocOp::Polygon;
                c.fix = Points(t, 1, 3, 1, "polygon X Y X Y X Y ... (three points or more)");
            } else if (cmd == "path") {
                inPage("path");
                Need(t, 1, "path");
                c.op = DocOp::PathBegin;
                where = Where::Path;
                openLine[3] = lineNo;
                // A new path begins without a current point, whatever the one before it left.
                bFigure = false;
                pathPoints = 0;
            } else if (cmd == "moveto" || cmd == "lineto" || cmd == "bezierto") {
                inPath(t[0].c_str());
                if (cmd == "moveto") {
                    Need(t, 3, "moveto X Y");
                    c.op = DocOp::MoveTo;
                    c.fix = Points(t, 1, 1, 1, "moveto X Y");
                    // Also allowed while a figure is open; it simply starts the next one.
                    bFigure = true;
                } else {
                    // This also catches a lineto straight after close, which has ended the figure.
                    if (!bFigure)
                        Fail(t[0] + " without a moveto");
                    c.op = cmd == "lineto" ? DocOp::LineTo : DocOp::BezierTo;
                    c.fix = cmd == "lineto"
                                ? Points(t, 1, 1, 1, "lineto X Y [X Y ...]")
                                : Points(t, 1, 3, 3,
                                         "bezierto X1 Y1 X2 Y2 X3 Y3 [...] (points in threes)");
                }
                // fix holds x and y separately, so half its size is the number of points. The
                // limit thus holds for a path built from many short commands too.
                pathPoints += c.fix.size() / 2;
                if (pathPoints > kMaxPoints)
                    Fail("too many points in the path (at most " + std::to_string(kMaxPoints) +
                         ")");
            } else if (cmd == "close") {
                inPath("close");
                Need(t, 1, "close");
                if (!bFigure)
                    Fail("close without a moveto");
                c.op = DocOp::Close;
                bFigure = false;
            } else if (cmd == "stroke" || cmd == "fill" || cmd == "strokefill" ||
                       (cmd == "clip" && t.size() == 1)) {
                // "clip" alone ends a path and uses it as the clip. With arguments it falls to the
                // next branch, which belongs to a page and is refused inside a path.
                inPath(t[0].c_str());
                Need(t, 1, t[0].c_str());
                c.op = cmd == "stroke"       ? DocOp::Stroke
                       : cmd == "fill"       ? DocOp::Fill
                       : cmd == "strokefill" ? DocOp::StrokeFill
                                             : DocOp::ClipPath;
                where = Where::Page;
            } else if (cmd == "clip") {
                inPage("clip");
                if (t[1] == "none") {
                    Need(t, 2, "clip none");
                    c.op = DocOp::NoClip;
                } else if (t[1] == "rect") {
                    Need(t, 6, "clip rect LEFT TOP RIGHT BOTTOM");
                    c.op = DocOp::ClipRect;
                    for (size_t i = 2; i < 6; i++)
                        c.num.push_back(Pixel(t[i]));
                } else if (t[1] == "rects") {
                    // The numbers after "clip rects" come in fours: 8 of them are two rectangles,
                    // stored flat in num.
                    size_t n = t.size() - 2;
                    if (n / 4 > 10000)
                        Fail("too many clip rectangles (at most 10000)");
                    if (n == 0 || n % 4 != 0)
                        Fail("wrong number of arguments, expected: clip rects L T R B [L T R B "
                             "...]");
                    c.op = DocOp::ClipRects;
                    for (size_t i = 2; i < t.size(); i++)
                        c.num.push_back(Pixel(t[i]));
                } else {
                    Fail("unknown clip kind: " + t[1]);
                }
            } else if (cmd == "font") {
                inDocument("font");
                c.op = DocOp::Font;
                ParseFont(t, c);
                bFont = true;
            } else if (cmd == "text") {
                inPage("text");
                // Four words at least means that the string cannot be empty.
                if (t.size() < 4)
                    Fail("missing arguments, expected: text X Y STRING...");
                if (!bFont)
                    Fail("text before any font");
                c.op = DocOp::Text;
                c.num.push_back(Pixel(t[1]));
                c.num.push_back(Pixel(t[2]));
                // Taken from the line, as the words in t have lost the spacing between them.
                c.text = TextAfterWords(line, 3);
                CheckText(c.text);
            } else if (cmd == "image") {
                inPage("image");
                Need(t, 6, "image X Y WIDTH HEIGHT FILE.png");
                c.op = DocOp::Image;
                c.num.push_back(Pixel(t[1]));
                c.num.push_back(Pixel(t[2]));
                c.num.push_back(Integer(t[3], 1, (LONG)kMaxCoord, "image width"));
                c.num.push_back(Integer(t[4], 1, (LONG)kMaxCoord, "image height"));
                std::string error;
                if (!ReadPngPicture(BesideDocument(t[5], baseFolder), &c.image, &error))
                    Fail(error);
            } else {
                Fail("unknown command: " + t[0]);
            }
            cCommands++;
            // c is moved from here on and must not be read again.
            if (!sink(std::move(c))) {
                result.line = lineNo;
                return result;
            }
        }
        // Asked before the checks for open parts, so that a read error is not reported as a
        // missing end.
        if (source.Failed())
            Fail("the document could not be read");
        // Everything opened must be closed; the error names the opening line.
        if (where == Where::Path) {
            // The innermost open part is reported first. lineNo is set back so that the handler
            // names the opening line and not the last one.
            lineNo = openLine[3];
            Fail("path not ended");
        }
        if (where == Where::Page) {
            lineNo = openLine[2];
            Fail("page not ended");
        }
        if (where == Where::Document) {
            lineNo = openLine[1];
            Fail("document not ended");
        }
        result.ok = true;
    } catch (const ParseError &e) {
        result.ok = false;
        result.line = lineNo;
        result.message = e.message;
    } catch (...) {
        // Exceptions other than ParseError end here, those thrown by the sink included, so a sink
        // cannot pass its own through the parser.
        result.ok = false;
        result.line = lineNo;
        result.message = "out of memory";
    }
    return result;
}

// Reads the file block by block and closes it after the parse. Parse turns exceptions met while
// reading lines into a result, so the close is reached after a failed parse too.
DocParseResult ParseFile(const std::string &path, const std::string &baseFolder,
                         const std::function<bool(DocCommand &&)> &sink)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        DocParseResult result;
        result.message = "cannot read " + path;
        return result;
    }
    LineSource source(file);
    DocParseResult result = Parse(source, baseFolder, sink);
    fclose(file);
    return result;
}

} // namespace

// Collects the commands on the side and hands them over only on success, so a failed result
// carries no partial list.
DocParseResult ParseDocument(const std::string &text, const std::string &baseFolder)
{
    std::vector<DocCommand> commands;
    LineSource source(text);
    DocParseResult result = Parse(source, baseFolder, [&](DocCommand &&c) {
        commands.push_back(std::move(c));
        return true;
    });
    if (result.ok)
        result.commands = std::move(commands);
    return result;
}

// Runs the full parse, image files included, but drops each command once it is counted, so a large
// document is not held as a list. After an error pages has the count up to that line.
DocParseResult CheckDocument(const std::string &text, const std::string &baseFolder)
{
    LineSource source(text);
    int cPages = 0;
    DocParseResult result = Parse(source, baseFolder, [&](DocCommand &&c) {
        cPages += c.op == DocOp::Page;
        return true;
    });
    result.pages = cPages;
    return result;
}

// The same check as CheckDocument, but the text itself is not held in memory either.
DocParseResult CheckDocumentFile(const std::string &path, const std::string &baseFolder)
{
    int cPages = 0;
    DocParseResult result = ParseFile(path, baseFolder, [&](DocCommand &&c) {
        cPages += c.op == DocOp::Page;
        return true;
    });
    result.pages = cPages;
    return result;
}

// Passes commands on while the rest of the text is still unchecked, so the sink must be able to
// give up work already begun when the result is not ok.
DocParseResult ParseDocumentInto(const std::string &text, const std::string &baseFolder,
                                 const std::function<bool(DocCommand &&)> &sink)
{
    LineSource source(text);
    return Parse(source, baseFolder, sink);
}

// The streaming form for a file; the sink runs while the file is still open.
DocParseResult ParseDocumentFileInto(const std::string &path, const std::string &baseFolder,
                                     const std::function<bool(DocCommand &&)> &sink)
{
    return ParseFile(path, baseFolder, sink);
}

} // namespace zvplat
