// The resource container writer.
#include "res_writer.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "le.h"
#include "zvplat/resources.h"
#include "zvplat/utf16.h"

namespace zvres {
namespace {

// Overwrites two bytes in place and keeps the low 16 bits of v; out must already reach at + 2.
void putU16(std::vector<uint8_t> &out, size_t at, uint32_t v)
{
    LePut16(out.data() + at, (uint16_t)v);
}

void putU32(std::vector<uint8_t> &out, size_t at, uint32_t v)
{
    LePut32(out.data() + at, v);
}

// Rounds the size up to a multiple of 4 with zero bytes: 13 becomes 16, and 16 stays.
void align4(std::vector<uint8_t> &out)
{
    out.resize((out.size() + 3) & ~size_t(3), 0);
}

// Appends a counted name and returns its field value.
uint32_t putName(std::vector<uint8_t> &out, const std::u16string &name)
{
    align4(out);
    size_t at = out.size();
    // The offset shares its field with the ZVRES_NAMED flag, so it must stay below the flag's
    // value.
    if (at >= ZVRES_NAMED)
        throw std::invalid_argument("resource container too large");
    out.resize(at + 2 + 2 * name.size());
    putU16(out, at, (uint32_t)name.size());
    for (size_t i = 0; i < name.size(); i++)
        putU16(out, at + 2 + 2 * i, name[i]);
    return ZVRES_NAMED | (uint32_t)at;
}

} // namespace

// The lead byte gives the sequence length and the top bits, and each following byte adds six more.
// For C3 A9, n is 2 and cp goes from 0x03 to (0x03 << 6) | 0x29 = 0xE9.
std::u16string Utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        uint32_t cp;
        size_t n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else {
            throw std::invalid_argument("malformed UTF-8");
        }
        // The length is checked before the continuation bytes are read, so a sequence cut off at
        // the end throws instead of reading past the view.
        if (i + n > s.size())
            throw std::invalid_argument("truncated UTF-8");
        for (size_t k = 1; k < n; k++) {
            unsigned char t = (unsigned char)s[i + k];
            if ((t & 0xC0) != 0x80)
                throw std::invalid_argument("malformed UTF-8");
            cp = (cp << 6) | (t & 0x3F);
        }
        // Smallest code point for each length, indexed by n. It refuses overlong forms: C0 80
        // decodes to 0, which is below kMin[2] = 0x80. The test below also refuses surrogates and
        // values past the Unicode range.
        static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
            throw std::invalid_argument("malformed UTF-8");
        zvplat::AppendUtf16(cp, out);
        i += n;
    }
    return out;
}

Key::Key(int id)
{
    // The range is checked before the cast, as 65536 would otherwise turn into id 0.
    if (id < 0 || id > 0xFFFF)
        throw std::invalid_argument("resource id out of range: " + std::to_string(id));
    m_id = (uint16_t)id;
}

Key::Key(std::string_view utf8)
{
    m_name = Utf8ToUtf16(utf8);
    // An empty name would make Named() false and pass for id 0. The upper limit comes from the
    // 16-bit count that putName writes.
    if (m_name.empty() || m_name.size() > 0xFFFF)
        throw std::invalid_argument("resource name empty or too long");
    // Folds ASCII letters alone, the same as the resource lookup does with the requested name. The
    // two must agree, since the lookup then compares names exactly.
    for (char16_t &c : m_name)
        if (c >= u'a' && c <= u'z')
            c = (char16_t)(c - u'a' + u'A');
}

bool Key::operator<(const Key &o) const
{
    // Ids before names, as Windows orders a resource directory.
    if (Named() != o.Named())
        return !Named();
    return Named() ? m_name < o.m_name : m_id < o.m_id;
}

bool ContainerWriter::EntryKey::operator<(const EntryKey &o) const
{
    // Two keys are equal when neither is less than the other; then the next field decides.
    if (type < o.type || o.type < type)
        return type < o.type;
    if (name < o.name || o.name < name)
        return name < o.name;
    return language < o.language;
}

void ContainerWriter::AddRaw(const Key &type, const Key &name, uint16_t language,
                             std::vector<uint8_t> data)
{
    // Build makes the string blocks from m_strings. A raw block with the same key would sit in
    // another map, where the duplicate check below could not see it.
    if (!type.Named() && type.Id() == RES_STRING)
        throw std::invalid_argument("string tables are added with AddString");
    if (data.size() > 0xFFFFFFFFu)
        throw std::invalid_argument("resource too large");
    // emplace keeps the existing entry when the key is taken, so a duplicate throws without
    // replacing the first data.
    if (!m_raw.emplace(EntryKey{type, name, language}, std::move(data)).second)
        throw std::invalid_argument("duplicate resource");
}

void ContainerWriter::AddString(uint16_t id, std::string_view utf8, uint16_t language)
{
    std::u16string text = Utf8ToUtf16(utf8);
    // An empty string is refused because a zero count in a block marks a missing string, and
    // LoadString reports it as not found.
    if (text.empty() || text.size() > 0xFFFF)
        throw std::invalid_argument("string " + std::to_string(id) + " is empty or too long");
    if (!m_strings.emplace(std::make_pair(language, id), std::move(text)).second)
        throw std::invalid_argument("duplicate string " + std::to_string(id));
}

void ContainerWriter::AddStrings(const std::vector<std::pair<uint16_t, std::string>> &strings,
                                 uint16_t language)
{
    // Strings added before one that throws stay in the writer.
    for (const auto &[id, text] : strings)
        AddString(id, text, language);
}

std::vector<uint8_t> ContainerWriter::Build() const
{
    // Gather the string blocks beside the raw entries.
    std::map<EntryKey, std::vector<uint8_t>> blocks;
    std::map<EntryKey, std::vector<std::u16string>> texts;
    for (const auto &[key, text] : m_strings) {
        // String 37 goes to block (37 >> 4) + 1 = 3, slot 37 & 15 = 5. The language is part of the
        // key, so languages get separate blocks.
        EntryKey ek{Key(RES_STRING), Key((uint16_t)((key.second >> 4) + 1)), key.first};
        auto &slots = texts[ek];
        // Gives a new block its 16 slots and changes nothing on later strings. Slots left empty
        // are written as a zero count, which keeps the later ones at their position.
        slots.resize(16);
        slots[key.second & 15] = text;
    }
    for (const auto &[ek, slots] : texts) {
        std::vector<uint8_t> b;
        for (const std::u16string &t : slots) {
            size_t at = b.size();
            b.resize(at + 2 + 2 * t.size());
            putU16(b, at, (uint32_t)t.size());
            for (size_t i = 0; i < t.size(); i++)
                putU16(b, at + 2 + 2 * i, t[i]);
        }
        blocks.emplace(ek, std::move(b));
    }
    // These pointers refer to m_raw and blocks, so blocks must not change or go away until the
    // output is complete.
    std::vector<std::pair<const EntryKey *, const std::vector<uint8_t> *>> all;
    for (const auto &[k, v] : m_raw)
        all.push_back({&k, &v});
    for (const auto &[k, v] : blocks)
        all.push_back({&k, &v});

    // The header and the entry table are reserved first, filled with zeros. Names and data are
    // appended behind them, and the table fields are set once their offsets are known.
    std::vector<uint8_t> out(ZVRES_HEADER_SIZE + all.size() * ZVRES_ENTRY_SIZE, 0);
    std::memcpy(out.data(), ZVRES_MAGIC, 4);
    putU32(out, 4, ZVRES_VERSION);
    putU32(out, 8, (uint32_t)all.size());
    for (size_t i = 0; i < all.size(); i++) {
        const EntryKey &k = *all[i].first;
        const std::vector<uint8_t> &data = *all[i].second;
        // An offset, not a pointer, because appending may reallocate out.
        size_t at = ZVRES_HEADER_SIZE + i * ZVRES_ENTRY_SIZE;
        uint32_t type = k.type.Named() ? putName(out, k.type.Name()) : k.type.Id();
        uint32_t name = k.name.Named() ? putName(out, k.name.Name()) : k.name.Id();
        // The reader refuses data whose offset is not a multiple of 4, and a name just written may
        // end off that boundary.
        align4(out);
        size_t off = out.size();
        // Offset and size are 32-bit fields; limiting the end of the data covers both.
        if (off + data.size() > 0xFFFFFFFFu)
            throw std::invalid_argument("resource container too large");
        out.insert(out.end(), data.begin(), data.end());
        putU32(out, at, type);
        putU32(out, at + 4, name);
        putU16(out, at + 8, k.language);
        putU32(out, at + 12, (uint32_t)off);
        putU32(out, at + 16, (uint32_t)data.size());
    }
    align4(out);
    return out;
}

void ContainerWriter::WriteFile(const std::string &path) const
{
    // Built before the file is opened, so a build that throws leaves an existing file untouched.
    std::vector<uint8_t> bytes = Build();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
    // Closing flushes the buffer, so the test below also catches errors from the last write.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace zvres
