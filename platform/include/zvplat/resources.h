// The resource container: the file that holds a module's resources (typed
// data, string tables, dialog templates, bitmaps). Not a Windows interface.
//
// File layout, little-endian:
//   0   char[4]  magic "ZVRS"
//   4   u32      format version, 1
//   8   u32      entry count n
//   12  u32      0 (reserved)
//   16  n entries of 20 bytes:
//         +0  u32  type: a numeric id (<= 0xFFFF), or ZVRES_NAMED | offset of a name
//         +4  u32  name: the same two forms
//         +8  u16  language (Windows language id; 0 = neutral)
//         +10 u16  0 (reserved)
//         +12 u32  offset of the data from the start of the file, a multiple of 4
//         +16 u32  size of the data in bytes
//   then the names and the data, each starting on a multiple of 4. A name is a
//   u16 count followed by that many UTF-16 code units, upper case, no NUL.
// A reader refuses the whole file when it is shorter than its header, when the
// entries run past the end, or when any name or data lies outside the file.
// RT_STRING (6) entries are Windows string blocks: block b holds the strings
// (b - 1) * 16 .. (b - 1) * 16 + 15, each a u16 count and that many UTF-16 units.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win/base.h"

#define ZVRES_MAGIC       "ZVRS"
#define ZVRES_VERSION     1u
#define ZVRES_HEADER_SIZE 16u
#define ZVRES_ENTRY_SIZE  20u
#define ZVRES_NAMED       0x80000000u

namespace zvplat {

// A type or a name: a numeric id, or an upper-case string.
struct ResourceKey
{
    bool named = false;
    WORD id = 0;
    std::u16string name;
};

struct ResourceEntry
{
    ResourceKey type;
    ResourceKey name;
    LANGID language = 0;
    const BYTE *data = nullptr; // inside the container's bytes
    DWORD size = 0;
};

// A checked, read-only container held in memory.
class ResourceContainer
{
  public:
    // Parses and checks the bytes; nullptr for a malformed container.
    static std::shared_ptr<ResourceContainer> Parse(std::vector<BYTE> bytes);
    // Reads and parses a file; nullptr when it cannot be read or is malformed.
    static std::shared_ptr<ResourceContainer> Load(const std::string &hostPath);
    // True when the bytes start with the container's magic.
    static bool HasMagic(const BYTE *p, size_t cb);

    const std::vector<ResourceEntry> &Entries() const { return m_entries; }
    bool Owns(const ResourceEntry *p) const
    {
        return !m_entries.empty() && p >= m_entries.data() &&
               p < m_entries.data() + m_entries.size();
    }

  private:
    std::vector<BYTE> m_bytes;
    std::vector<ResourceEntry> m_entries;
};

// FindResourceEx without its failure injection, for the platform's own lookups
// (LoadString, the engine's resource calls). wLanguage 0 picks the best language.
HRSRC FindModuleResource(HMODULE hModule, const WCHAR *pType, const WCHAR *pName, WORD wLanguage);

} // namespace zvplat
