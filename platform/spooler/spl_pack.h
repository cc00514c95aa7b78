// Packs a record and the strings and bytes it points to into a caller's
// buffer, Windows style: the record first, its data after it. A packer without
// a buffer only counts, so one layout code gives both the size and the data.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "win/base.h"

namespace zvplat::spooler {

class Packer
{
  public:
    Packer(BYTE *base, DWORD cbRecord) : m_base(base), m_used(cbRecord) {}

    // Room for a NUL-terminated string; returns where it went (nullptr when counting).
    template <typename CharT>
    CharT *String(const std::basic_string<CharT> &s)
    {
        CharT *p = static_cast<CharT *>(Reserve((s.size() + 1) * sizeof(CharT), sizeof(CharT)));
        if (p) {
            std::memcpy(p, s.data(), s.size() * sizeof(CharT));
            p[s.size()] = 0;
        }
        return p;
    }
    void *Bytes(const std::vector<BYTE> &b)
    {
        void *p = Reserve(b.size(), 8);
        if (p && !b.empty())
            std::memcpy(p, b.data(), b.size());
        return p;
    }
    size_t Used() const { return m_used; }

  private:
    void *Reserve(size_t cb, size_t align)
    {
        m_used = (m_used + align - 1) / align * align;
        void *p = m_base ? m_base + m_used : nullptr;
        m_used += cb;
        return p;
    }

    BYTE *m_base;
    size_t m_used;
};

// A record laid out by one layout (size_t layout(BYTE *pBuf), a null buffer
// only counting): counted for *pcbNeeded, then written to the caller's
// buffer. Too small a buffer fails with ERROR_INSUFFICIENT_BUFFER, a missing
// one with ERROR_INVALID_USER_BUFFER.
template <typename Layout>
BOOL Deliver(Layout layout, LPBYTE pBuf, DWORD cbBuf, LPDWORD pcbNeeded)
{
    size_t cbNeeded = layout(nullptr);
    *pcbNeeded = (DWORD)cbNeeded;
    if (cbBuf < cbNeeded) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (pBuf == NULL) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    layout(pBuf);
    return TRUE;
}

} // namespace zvplat::spooler
