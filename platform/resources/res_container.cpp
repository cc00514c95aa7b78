// Reading and checking a resource container (layout in zvplat/resources.h).
#include <cstring>
#include <fstream>
#include <iterator>

#include "le.h"
#include "zvplat/resources.h"

namespace zvplat {
namespace {

// Decodes a type or name field; false when a named key lies outside the file.
bool readKey(const std::vector<BYTE> &bytes, DWORD field, ResourceKey *key)
{
    if ((field & ZVRES_NAMED) == 0) {
        // An id has to fit a WORD, so anything above 0xFFFF is refused here and the cast below
        // loses no bits.
        if (field > 0xFFFF)
            return false;
        key->named = false;
        key->id = (WORD)field;
        return true;
    }
    // The offset is widened to 64 bits so that the sums in the two bounds checks cannot wrap.
    uint64_t off = field & ~ZVRES_NAMED;
    if (off + 2 > bytes.size())
        return false;
    WORD cch = LeGet16(bytes.data() + off);
    // The count precedes the UTF-16 units: a name of 3 units needs 2 + 6 = 8 bytes from off. A
    // zero count is refused, so a named key has at least one unit.
    if (cch == 0 || off + 2 + 2ull * cch > bytes.size())
        return false;
    key->named = true;
    key->name.resize(cch);
    for (WORD i = 0; i < cch; i++)
        key->name[i] = (char16_t)LeGet16(bytes.data() + off + 2 + 2 * i);
    return true;
}

} // namespace

bool ResourceContainer::HasMagic(const BYTE *p, size_t cb)
{
    // The length is tested first, which keeps memcmp inside the buffer.
    return cb >= 4 && std::memcmp(p, ZVRES_MAGIC, 4) == 0;
}

std::shared_ptr<ResourceContainer> ResourceContainer::Parse(std::vector<BYTE> input)
{
    auto container = std::shared_ptr<ResourceContainer>(new ResourceContainer);
    // The bytes move into the container before any pointer is taken. Entries point into m_bytes,
    // so it must not be resized or replaced afterwards.
    container->m_bytes = std::move(input);
    const std::vector<BYTE> &bytes = container->m_bytes;
    if (bytes.size() < ZVRES_HEADER_SIZE || !HasMagic(bytes.data(), bytes.size()))
        return nullptr;
    if (LeGet32(bytes.data() + 4) != ZVRES_VERSION)
        return nullptr;
    uint64_t count = LeGet32(bytes.data() + 8);
    // Checked before the resize, so a huge count cannot cause a huge allocation. The size test
    // above keeps the subtraction from going below zero.
    if (count > (bytes.size() - ZVRES_HEADER_SIZE) / ZVRES_ENTRY_SIZE)
        return nullptr;

    container->m_entries.resize((size_t)count);
    for (size_t i = 0; i < count; i++) {
        const BYTE *p = bytes.data() + ZVRES_HEADER_SIZE + i * ZVRES_ENTRY_SIZE;
        ResourceEntry &e = container->m_entries[i];
        uint64_t off = LeGet32(p + 12);
        uint64_t size = LeGet32(p + 16);
        if (!readKey(bytes, LeGet32(p), &e.type) || !readKey(bytes, LeGet32(p + 4), &e.name))
            return nullptr;
        // off is checked against the size before it is subtracted, or the difference could wrap.
        // LoadString reads UTF-16 units directly from the data and relies on the multiple of 4. An
        // empty resource may start exactly at the end of the file.
        if (off % 4 != 0 || off > bytes.size() || size > bytes.size() - off)
            return nullptr;
        e.language = LeGet16(p + 8);
        e.data = bytes.data() + off;
        e.size = (DWORD)size;
    }
    return container;
}

std::shared_ptr<ResourceContainer> ResourceContainer::Load(const std::string &hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    if (!in)
        return nullptr;
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return nullptr;
    return Parse(std::move(bytes));
}

} // namespace zvplat
