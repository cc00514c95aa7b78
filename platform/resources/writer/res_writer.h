// Writes resource containers (layout in zvplat/resources.h) from readable
// source: build-time generators describe resources in C++ and write the file.
// Errors (a duplicate entry, an id out of range, bad UTF-8) throw
// std::invalid_argument; a failed file write throws std::runtime_error.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zvres {

// Resource types of the Windows resource model.
enum : uint16_t
{
    RES_BITMAP = 2,
    RES_ICON = 3,
    RES_DIALOG = 5,
    RES_STRING = 6,
    RES_RCDATA = 10,
    RES_GROUP_ICON = 14,
};

// A type or a name: a numeric id, or a string (stored upper case, as Windows
// resource compilers store names).
class Key
{
  public:
    Key(uint16_t id) : m_id(id) {}
    Key(int id);
    Key(const char *utf8) : Key(std::string_view(utf8)) {}
    Key(std::string_view utf8);

    bool Named() const { return !m_name.empty(); }
    uint16_t Id() const { return m_id; }
    const std::u16string &Name() const { return m_name; }
    bool operator<(const Key &o) const;

  private:
    uint16_t m_id = 0;
    std::u16string m_name;
};

class ContainerWriter
{
  public:
    // One entry of raw bytes.
    void AddRaw(const Key &type, const Key &name, uint16_t language, std::vector<uint8_t> data);
    void AddRaw(const Key &type, const Key &name, std::vector<uint8_t> data)
    {
        AddRaw(type, name, 0, std::move(data));
    }
    // Strings for the string table of one language; they become RT_STRING
    // blocks of 16 counted UTF-16 strings, block id = id / 16 + 1.
    void AddString(uint16_t id, std::string_view utf8, uint16_t language = 0);
    void AddStrings(const std::vector<std::pair<uint16_t, std::string>> &strings,
                    uint16_t language = 0);

    // The whole container, entries in the order of type, name and language.
    std::vector<uint8_t> Build() const;
    void WriteFile(const std::string &path) const;

  private:
    struct EntryKey
    {
        Key type;
        Key name;
        uint16_t language;
        bool operator<(const EntryKey &o) const;
    };
    std::map<EntryKey, std::vector<uint8_t>> m_raw;
    std::map<std::pair<uint16_t, uint16_t>, std::u16string> m_strings; // (language, id) -> text
};

// UTF-8 to UTF-16; throws std::invalid_argument on malformed input.
std::u16string Utf8ToUtf16(std::string_view utf8);

} // namespace zvres
