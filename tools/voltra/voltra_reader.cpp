// VOLTRA stream reader. Outside packed mode a stream is plain commands
// (0x1D, an optional space, ';'-separated parameters, a lower-case mnemonic
// with a class letter, or one of X Y H V), the data blocks that commands with
// '{' announce, form feeds, job-language lines and raw text. The command
// "1;1ecE" enters packed mode: 4-bit units, two to a byte, of numbers (a
// type unit and magnitude units) and command codes (15 and the code), until a
// byte 0xF0 on a command boundary. Strict reading holds every command
// against the command table and a whole job against its structure.
#include "voltra_reader.h"

#include <algorithm>
#include <cstdio>

#include "voltra_commands.h"
#include "voltra_job.h"

namespace zvvoltra {

namespace {

// The letters that can close a lower-case mnemonic. ParseNumeric takes the first byte after the
// mnemonic's letters and braces, and it has to be one of these; X, Y, H and V are handled apart
// because they stand without a mnemonic.
bool IsClass(uint8_t c)
{
    return c == 'E' || c == 'G' || c == 'I' || c == 'F' || c == 'P' || c == 'M' || c == 'O';
}
bool IsParamChar(uint8_t c)
{
    return (c >= '0' && c <= '9') || c == ';' || c == '-' || c == '.';
}

std::string Hex(uint8_t b)
{
    char buf[8];
    snprintf(buf, sizeof buf, "%02X", b);
    return buf;
}

// Walks the stream once from front to back. m_packed chooses between the plain and the packed
// reader for each step, and both return the index at which the next step starts. The state is
// never reset, so a Reader serves a single Run.
class Reader
{
  public:
    Reader(const uint8_t *p, size_t n, bool strict) : m_p(p), m_n(n), m_strict(strict) {}

    // Each step either moves at least one byte forward or records a fault, and so the loop ends.
    // Job structure is checked afterwards over the collected items, because its rules need what
    // comes before and after a command.
    Result Run()
    {
        size_t i = 0;
        while (i < m_n && m_result.ok) {
            if (m_packed)
                i = PackedCommand(i);
            else
                i = Plain(i);
        }
        if (m_result.ok && m_packed && m_strict)
            Fail(m_n, "stream ends in packed mode");
        if (m_strict) {
            size_t off = 0;
            std::string why;
            // The job check also runs when reading has failed, over the items read so far and with
            // complete false. Its fault replaces the reader's only if it lies earlier: with a
            // reading fault at 500 and a job fault at 120, the one at 120 is reported.
            if (!CheckJobs(m_result.items, m_n, m_result.ok, &off, &why) &&
                (m_result.ok || off < m_result.errorOffset)) {
                m_result.ok = false;
                m_result.error = why;
                m_result.errorOffset = off;
            }
            if (!m_result.ok) {
                // Strict reading ends at its first fault.
                auto &v = m_result.items;
                // Items stand in stream order, so the first one at or past the fault and all after
                // it go. A job fault can lie well before the last item read, which is why the list
                // has to be cut back here.
                v.erase(
                    std::find_if(v.begin(), v.end(),
                                 [&](const Item &it) { return it.offset >= m_result.errorOffset; }),
                    v.end());
                // The count made while reading may include form feeds that were just erased, so it
                // is taken again from the items that stay.
                m_result.pages = (size_t)std::count_if(
                    v.begin(), v.end(), [](const Item &it) { return it.kind == Kind::FormFeed; });
            }
        }
        return m_result;
    }

  private:
    const uint8_t *m_p;
    size_t m_n;
    bool m_strict;
    // Set by Command on a known "ecE" and cleared by PackedCommand on its end byte.
    bool m_packed = false;
    bool m_fontSelected = false;
    bool m_lineStart = true; // a job-language line may start here
    // Where the last plain command ended, its data block included. Together with m_lastTerminator
    // it lets Command tell whether an X stood directly before a Y.
    size_t m_lastCommandEnd = 0;
    std::string m_lastTerminator;
    Result m_result;

    // The first fault wins and later calls change nothing. Recording it stops the loop in Run, but
    // the calling method still has to return by itself. Some faults are raised in lenient reading
    // too, where the next command could not be found.
    void Fail(size_t off, const std::string &what)
    {
        if (!m_result.ok)
            return;
        m_result.ok = false;
        m_result.error = what;
        m_result.errorOffset = off;
    }

    // ---- plain mode --------------------------------------------------------

    size_t Plain(size_t i)
    {
        uint8_t c = m_p[i];
        // The flag is taken and cleared before the dispatch, so it holds for one step only. Just a
        // job-language line or the universal exit sets it again; an '@' after a command or a form
        // feed is therefore raw text.
        bool lineStart = m_lineStart;
        m_lineStart = false;
        if (c == '@' && lineStart) {
            size_t end = ZjlLine(i);
            // A lenient ZjlLine may have fallen back to raw text, which then holds no line feed.
            // Looking at the last byte consumed tells that case from a real line, after which
            // another may follow.
            m_lineStart = m_result.ok && end > i && m_p[end - 1] == '\n';
            return end;
        }
        if (c == 0x1D)
            return Command(i);
        if (c == 0x0C) {
            Item it;
            it.kind = Kind::FormFeed;
            it.offset = i;
            m_result.items.push_back(it);
            m_result.pages++;
            return i + 1;
        }
        if (c == 0x1B)
            return Escape(i);
        return RawText(i);
    }

    size_t Escape(size_t i)
    {
        static const char kUel[] = "\x1B%-12345X";
        // One is taken off for the terminating null of the literal, which leaves the nine bytes
        // that appear in the stream.
        size_t len = sizeof kUel - 1;
        if (i + len <= m_n && std::equal(kUel, kUel + len, m_p + i)) {
            Item it;
            it.kind = Kind::Zjl;
            it.offset = i;
            it.text = "<UEL>";
            m_result.items.push_back(it);
            // A job-language line may follow the universal exit directly, without a line feed
            // between them.
            m_lineStart = true;
            return i + len;
        }
        if (m_strict) {
            Fail(i, "escape byte that is not the universal exit");
            return m_n;
        }
        return RawText(i);
    }

    size_t ZjlLine(size_t i)
    {
        size_t j = i;
        // Stopping at 0x1D and 0x1B keeps a stray '@' from swallowing the commands up to some
        // later line feed.
        while (j < m_n && m_p[j] != '\n' && m_p[j] != 0x1D && m_p[j] != 0x1B)
            j++;
        if (j >= m_n || m_p[j] != '\n') {
            if (m_strict) {
                Fail(i, "job-language line without its line end");
                return m_n;
            }
            return RawText(i);
        }
        std::string line(reinterpret_cast<const char *>(m_p + i), j - i);
        // Lines ending in CR LF and in LF give the same text. The job check compares the whole
        // line for equality, so a carriage return left here would hide the line that enters
        // VOLTRA.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The space belongs to the prefix.
        if (m_strict && line.rfind("@ZJL ", 0) != 0) {
            Fail(i, "line that is not a job-language line");
            return m_n;
        }
        Item it;
        it.kind = Kind::Zjl;
        it.offset = i;
        it.text = line;
        m_result.items.push_back(it);
        return j + 1;
    }

    // Character bytes and font selection data go out raw, between commands:
    // strict reading takes raw bytes only once a font selection was seen.
    size_t RawText(size_t i)
    {
        // m_fontSelected is never cleared, so after the first font selection raw bytes pass for
        // the rest of the stream. Byte F0 gets its own message because it is the end mark of
        // packed mode.
        if (m_strict && !m_fontSelected) {
            if (m_p[i] == 0xF0)
                Fail(i, "byte F0 outside packed mode");
            else
                Fail(i, "raw byte " + Hex(m_p[i]) + " outside any command");
            return m_n;
        }
        Item it;
        it.kind = Kind::Text;
        it.offset = i;
        size_t j = i;
        while (j < m_n && m_p[j] != 0x1D && m_p[j] != 0x0C && m_p[j] != 0x1B)
            j++;
        // A stray escape byte in lenient reading stops the scan where it starts. Taking that one
        // byte anyway keeps the reader moving.
        if (j == i)
            j = i + 1;
        it.data.assign(m_p + i, m_p + j);
        m_result.items.push_back(it);
        return j;
    }

    // A command whose parameters are read up to a terminator at [t, end).
    static bool SplitParams(const std::string &s, std::vector<std::string> *out)
    {
        out->clear();
        // No text means no parameters, not one empty parameter. Empty fields inside a text are
        // kept: "1;;3" gives three parameters and "5;" gives "5" and an empty one, so positions
        // stay right.
        if (s.empty())
            return true;
        size_t start = 0;
        for (;;) {
            size_t semi = s.find(';', start);
            out->push_back(
                s.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
            if (semi == std::string::npos)
                break;
            start = semi + 1;
        }
        return true;
    }

    // Accepts an optional minus, digits and at most one dot that is not last. So "-3" and ".5"
    // pass, while "", "-", "5." and "1.2.3" do not.
    static bool NumericParam(const std::string &p)
    {
        if (p.empty())
            return false;
        size_t k = p[0] == '-' ? 1 : 0;
        if (k == p.size())
            return false;
        bool dot = false;
        for (; k < p.size(); k++) {
            if (p[k] == '.') {
                if (dot)
                    return false;
                dot = true;
            } else if (p[k] < '0' || p[k] > '9')
                return false;
        }
        return p.back() != '.';
    }

    // Tries the plain command syntax at i (just after 0x1D and the optional
    // space): numeric parameters, then a terminator. Returns the end or 0.
    size_t ParseNumeric(size_t i, Item *it)
    {
        // For "1;1ecE" the scan gives the parameters "1;1" and the terminator "ecE". The item is
        // written only on success. A result of 0 can mean failure because i is already past the
        // 0x1D and so is never 0.
        size_t j = i;
        while (j < m_n && IsParamChar(m_p[j]))
            j++;
        std::string params(reinterpret_cast<const char *>(m_p + i), j - i);
        size_t t = j;
        if (t < m_n && (m_p[t] == 'X' || m_p[t] == 'Y' || m_p[t] == 'H' || m_p[t] == 'V')) {
            it->terminator = std::string(1, (char)m_p[t]);
            SplitParams(params, &it->params);
            return t + 1;
        }
        while (t < m_n && ((m_p[t] >= 'a' && m_p[t] <= 'z') || m_p[t] == '{'))
            t++;
        // At least one mnemonic character has to stand before the class letter; a class letter
        // alone is no command.
        if (t == j || t >= m_n || !IsClass(m_p[t]))
            return 0;
        it->terminator = std::string(reinterpret_cast<const char *>(m_p + j), t + 1 - j);
        SplitParams(params, &it->params);
        return t + 1;
    }

    // Paper kind and paper code commands carry a free text from model data.
    size_t ParseString(size_t i, Item *it)
    {
        // The first "ptE" or "psE" that starts within 40 bytes ends the text, which is thus 39
        // bytes at most and may not be empty. The text becomes a single parameter, with any ';' in
        // it left unsplit.
        for (size_t j = i; j < m_n && j < i + 40 && m_p[j] != 0x1D && m_p[j] != 0x0C; j++) {
            if (j + 3 <= m_n && m_p[j + 2] == 'E' && m_p[j] == 'p' &&
                (m_p[j + 1] == 't' || m_p[j + 1] == 's')) {
                if (j == i)
                    return 0;
                it->terminator = std::string(reinterpret_cast<const char *>(m_p + j), 3);
                it->params = {std::string(reinterpret_cast<const char *>(m_p + i), j - i)};
                return j + 3;
            }
        }
        return 0;
    }

    size_t Command(size_t i)
    {
        Item it;
        it.kind = Kind::Command;
        it.offset = i;
        size_t j = i + 1;
        if (j < m_n && m_p[j] == 0x20) {
            it.spaceForm = true;
            j++;
        }
        // Numbers and a terminator the table knows, else a text of model
        // data before "ptE" or "psE", else numbers before any terminator.
        Item numeric = it, text = it;
        size_t endNumeric = ParseNumeric(j, &numeric);
        size_t endText = ParseString(j, &text);
        size_t end = 0;
        // Both readings are tried because a text may itself begin like a command. With "4abEptE",
        // the numeric reading is "4" and "abE"; if the table does not know "abE", the text "4abE"
        // before "ptE" is taken instead.
        if (endNumeric != 0 && KnownTerminator(numeric.terminator)) {
            it = numeric;
            end = endNumeric;
        } else if (endText != 0) {
            it = text;
            end = endText;
        } else if (endNumeric != 0) {
            it = numeric;
            end = endNumeric;
        } else {
            if (m_strict) {
                Fail(i, "unreadable command");
                return m_n;
            }
            // Listed as a stray byte; reading goes on after it.
            Item stray;
            stray.kind = Kind::Text;
            stray.offset = i;
            stray.data.push_back(m_p[i]);
            m_result.items.push_back(stray);
            return i + 1;
        }
        // Parameters and terminator only, without the 0x1D, the optional space or the data block,
        // which is cut off below and handed to MatchCommand separately.
        std::string body(reinterpret_cast<const char *>(m_p + j), end - j);
        if (it.terminator.find('{') != std::string::npos) {
            // The first parameter is the byte count and has to be a whole number without a sign.
            // This is a fault in lenient reading too: without the count there is no telling where
            // the data ends and the next command begins.
            if (it.params.empty() || !NumericParam(it.params[0]) || it.params[0][0] == '-' ||
                it.params[0].find('.') != std::string::npos) {
                Fail(i, "data block without its length");
                return m_n;
            }
            unsigned long long len = 0;
            for (char d : it.params[0]) {
                len = len * 10 + (unsigned)(d - '0');
                // Leaving once the value exceeds the stream size keeps a long row of digits from
                // overflowing; the test below refuses such a length anyway.
                if (len > m_n)
                    break;
            }
            // Compared with the bytes that remain, so that no sum can wrap. In a stream of 100
            // bytes with the command ending at 90, a length of 10 fits and 12 is a fault.
            if (len > m_n - end) {
                Fail(i, "data block runs past the end of the stream");
                return m_n;
            }
            it.data.assign(m_p + end, m_p + end + len);
            end += (size_t)len;
        }
        std::string why;
        if (!MatchCommand(it.terminator, body, it.spaceForm, false, it.data, &why)) {
            it.known = false;
            it.why = why;
        } else if (it.terminator == "Y" && it.spaceForm &&
                   !(m_lastCommandEnd == i && m_lastTerminator == "X")) {
            // "%lXGS %lY": the piece form of Y follows its X at once.
            it.known = false;
            it.why = "Y in the piece form without its X before it";
        }
        // Lenient reading keeps the command in the list, marked as not known and with the reason,
        // and goes on after it.
        if (!it.known && m_strict) {
            Fail(i, it.why);
            return m_n;
        }
        if (it.terminator == "ssF")
            m_fontSelected = true;
        // Only a command that matched the table switches the mode, since from the next byte on
        // everything is read as 4-bit units.
        if (it.known && it.terminator == "ecE")
            m_packed = true;
        m_lastCommandEnd = end;
        m_lastTerminator = it.terminator;
        m_result.items.push_back(it);
        return end;
    }

    // ---- packed mode ---------------------------------------------------------

    // Unit reader over the stream from a byte boundary.
    struct Units
    {
        const uint8_t *p;
        size_t n;
        size_t pos; // unit index from the start of the stream
        // The high half of a byte comes first: 0x3F gives 3, then 15. Because pos counts units
        // from the start of the stream, halving it gives the byte offset for a fault.
        bool Next(uint8_t *u)
        {
            size_t byte = pos / 2;
            if (byte >= n)
                return false;
            *u = (pos % 2 == 0) ? (uint8_t)(p[byte] >> 4) : (uint8_t)(p[byte] & 0x0F);
            pos++;
            return true;
        }
    };

    size_t PackedCommand(size_t i)
    {
        // This byte means the end only here, where a command would start. Within a command the
        // same two units can be part of a number's magnitude.
        if (m_p[i] == 0xF0) {
            Item it;
            it.kind = Kind::PackedEnd;
            it.offset = i;
            m_result.items.push_back(it);
            m_packed = false;
            return i + 1;
        }
        Item it;
        it.kind = Kind::Packed;
        it.offset = i;
        Units u{m_p, m_n, i * 2};
        for (;;) {
            uint8_t t;
            size_t unitAt = u.pos;
            if (!u.Next(&t)) {
                Fail(i, "packed command cut off by the end of the stream");
                return m_n;
            }
            if (t == 15) {
                // A command has to end on a byte boundary. If the 15 is in the low half of a byte,
                // the code falls in the high half of the next one and a 0 unit fills it up: one
                // zero parameter and code c are the units 5, 15, c, 0.
                bool mid = unitAt % 2 == 1;
                uint8_t code;
                if (!u.Next(&code)) {
                    Fail(i, "packed command cut off by the end of the stream");
                    return m_n;
                }
                if (code == 0) {
                    Fail(unitAt / 2, "packed code 0 inside a command");
                    return m_n;
                }
                if (mid) {
                    uint8_t pad;
                    if (!u.Next(&pad) || pad != 0) {
                        Fail(unitAt / 2, "packed code without its 0 unit");
                        return m_n;
                    }
                }
                it.terminator = kPackedMnemonics[code];
                std::string body, why;
                // Rebuilds the text that the plain form would have, such as "3;0" and then the
                // mnemonic, so that both modes are matched through the same function.
                for (const std::string &p : it.params)
                    body += (body.empty() ? "" : ";") + p;
                if (!MatchCommand(it.terminator, body + it.terminator, false, true, {}, &why)) {
                    if (m_strict) {
                        Fail(i, "packed " + why);
                        return m_n;
                    }
                    it.known = false;
                    it.why = why;
                }
                m_result.items.push_back(it);
                return u.pos / 2;
            }
            // Zero has a unit of its own and no magnitude. It has to be tested before the type is
            // split off below, where 5 would be refused.
            if (t == 5) {
                it.params.push_back("0");
                continue;
            }
            // The top bit is the sign and the low three bits give the size. Units 9, 1, 2 mean
            // negative, two magnitude units, 0x12, and so -18.
            bool negative = t >= 8;
            uint8_t type = t & 7;
            if (type == 4) {
                uint8_t eight;
                if (!u.Next(&eight) || eight != 8) {
                    Fail(unitAt / 2, "long packed number without its unit 8");
                    return m_n;
                }
                uint32_t v = 0;
                for (int k = 0; k < 8; k++) {
                    uint8_t m;
                    if (!u.Next(&m)) {
                        Fail(i, "packed command cut off by the end of the stream");
                        return m_n;
                    }
                    v = (v << 4) | m;
                }
                // The eight units hold a signed 32-bit value, so the sign comes from them and the
                // sign bit of the type unit is only checked against it. Strict reading wants 65535
                // and up, or -65535 and down: 65536 passes here, 1000 does not.
                int32_t sv = (int32_t)v;
                if (m_strict && (negative ? sv > -65535 : sv < 65535)) {
                    Fail(unitAt / 2, "long packed number for a value of the short forms");
                    return m_n;
                }
                it.params.push_back(std::to_string(sv));
                continue;
            }
            if (type > 4) {
                Fail(unitAt / 2, "packed type unit " + std::to_string(t));
                return m_n;
            }
            int count = type + 1;
            uint32_t mag = 0;
            for (int k = 0; k < count; k++) {
                uint8_t m;
                if (!u.Next(&m)) {
                    Fail(i, "packed command cut off by the end of the stream");
                    return m_n;
                }
                mag = (mag << 4) | m;
            }
            // The smallest magnitude that needs this many units: 1, 16, 256 or 4096. Strict
            // reading thus allows one form for each value: 18 takes two units and is refused in
            // three. Zero and anything above 65534 have forms of their own.
            uint32_t least = count == 1 ? 1 : 1u << (4 * (count - 1));
            if (m_strict && (mag < least || mag > 65534)) {
                Fail(unitAt / 2, "packed number not in the form of its size");
                return m_n;
            }
            long long v = negative ? -(long long)mag : (long long)mag;
            it.params.push_back(std::to_string(v));
        }
    }
};

} // namespace

Result Read(const uint8_t *p, size_t n, bool strict)
{
    return Reader(p, n, strict).Run();
}

std::string Describe(const Item &item)
{
    std::string s;
    switch (item.kind) {
    case Kind::Command: {
        s = item.known ? "CMD  " : "CMD? ";
        if (item.spaceForm)
            s += "GS-space ";
        for (size_t k = 0; k < item.params.size(); k++)
            s += (k ? ";" : "") + item.params[k];
        s += item.terminator;
        // A command with '{' shows its byte count even when the block is empty, as "+0 bytes" and
        // an empty pair of quotes. Data is quoted only if all of it is printable; otherwise up to
        // 32 bytes appear in hex.
        if (!item.data.empty() || item.terminator.find('{') != std::string::npos) {
            s += "  +" + std::to_string(item.data.size()) + " bytes:";
            bool printable = true;
            for (uint8_t b : item.data)
                printable = printable && b >= 0x20 && b < 0x7F;
            if (printable)
                s += " \"" + std::string(item.data.begin(), item.data.end()) + "\"";
            else {
                for (size_t k = 0; k < item.data.size() && k < 32; k++)
                    s += " " + Hex(item.data[k]);
                if (item.data.size() > 32)
                    s += " ...";
            }
        }
        if (!item.why.empty())
            s += "  (" + item.why + ")";
        break;
    }
    case Kind::Packed:
        s = (item.known ? "PKD  " : "PKD? ") + item.terminator;
        for (const std::string &p : item.params)
            s += " " + p;
        if (!item.why.empty())
            s += "  (" + item.why + ")";
        break;
    case Kind::PackedEnd: s = "PKD  (end of packed mode)"; break;
    case Kind::Zjl: s = "ZJL  " + item.text; break;
    case Kind::Text: {
        // Printable runs as text in quotes, every other byte in hex.
        s = "TXT ";
        bool inText = false;
        for (uint8_t b : item.data) {
            // The quote character counts as not printable, so a quote in the output always opens
            // or closes a run. Bytes 41 22 42 come out as "A" 22 "B".
            bool printable = b >= 0x20 && b < 0x7F && b != '"';
            if (printable && !inText)
                s += " \"";
            else if (!printable && inText)
                s += "\"";
            inText = printable;
            if (printable)
                s += (char)b;
            else
                s += " " + Hex(b);
        }
        if (inText)
            s += "\"";
        break;
    }
    case Kind::FormFeed: s = "FF   (end of page)"; break;
    }
    return s;
}

std::string List(const Result &result)
{
    std::string out;
    char buf[32];
    for (const Item &item : result.items) {
        // At least eight hex digits keep the offsets in line, and the buffer has room for the
        // sixteen of a 64-bit offset. A fault is added last, with its own offset in the same
        // column.
        snprintf(buf, sizeof buf, "%08zx  ", item.offset);
        out += buf + Describe(item) + "\n";
    }
    if (!result.ok) {
        snprintf(buf, sizeof buf, "%08zx  ", result.errorOffset);
        out += std::string(buf) + "ERROR " + result.error + "\n";
    }
    return out;
}

} // namespace zvvoltra
