// Builders for the resource module's records: the model record with its
// sub-tables inside it, and the default device mode and property record.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "devmode.h"
#include "devprop.h"
#include "modelinfo.h"
#include "zvres_data.h"

// The model record: a 256-byte head written at its offsets, sub-tables appended.
class ModelBuilder
{
  public:
    ModelBuilder() : m_rec(MI_HEAD_SIZE, 0) {}

    void U8(size_t off, unsigned v) { m_rec.at(off) = (uint8_t)v; }
    void U16(size_t off, unsigned v);
    void S16(size_t off, int v) { U16(off, (unsigned)(uint16_t)(int16_t)v); }
    void S32(size_t off, long v);
    // Consecutive 16-bit fields from off on; a negative value is stored as
    // its 16-bit two's complement, as S16 does.
    void Words(size_t off, std::initializer_list<long> values);
    // Consecutive byte fields from off on.
    void Octets(size_t off, std::initializer_list<unsigned> values);
    void Name(const std::string &name);
    // Appends a sub-table and stores its offset at the head field offField
    // (0 = store nowhere); returns the sub-table's offset.
    uint16_t Table(size_t offField, const std::vector<uint8_t> &bytes);
    // A table of cRows rows: the count at the head field offCount, the rows
    // appended as a sub-table whose offset goes to offTable.
    void Rows(size_t offCount, size_t offTable, size_t cRows, const std::vector<uint8_t> &bytes)
    {
        U16(offCount, (unsigned)cRows);
        Table(offTable, bytes);
    }
    const std::vector<uint8_t> &Bytes() const { return m_rec; }

  private:
    std::vector<uint8_t> m_rec;
};

// Little-endian byte lists for sub-tables.
struct Bytes
{
    std::vector<uint8_t> b;
    Bytes &u16(unsigned v)
    {
        b.push_back((uint8_t)v);
        b.push_back((uint8_t)(v >> 8));
        return *this;
    }
    Bytes &s16(int v) { return u16((unsigned)(uint16_t)(int16_t)v); }
    Bytes &s32(long v)
    {
        u16((unsigned)(v & 0xFFFF));
        return u16((unsigned)((unsigned long)v >> 16) & 0xFFFF);
    }
    Bytes &zeros(size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
};

// A device mode with the settings every model starts from; the model files
// change what differs.
void StartDevmode(DRIVERDEVMODE *pdm, const char *pszModel);
// The office models' start: the same with the colour and duplex settings.
void StartOfficeDevmode(DRIVERDEVMODE *pdm, const char *pszModel);
// Wide copy of ASCII text into a fixed field.
void PutWide(WCHAR *pDst, size_t cch, const char *psz);

// The 523 resource: device mode then property record.
std::vector<uint8_t> DefaultsBytes(const DRIVERDEVMODE &dm, const DEVICEPROPERTY &dp);
