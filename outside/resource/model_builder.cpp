// Record builders of the resource module generator.
#include "model_builder.h"

#include <cstring>
#include <stdexcept>

// Low byte first, and bits above 16 are dropped: 0x12345 is stored as 45 23. An offset past the
// record's end throws from at() instead of growing it.
void ModelBuilder::U16(size_t off, unsigned v)
{
    m_rec.at(off) = (uint8_t)v;
    m_rec.at(off + 1) = (uint8_t)(v >> 8);
}

// The cast to unsigned makes the shifts work on the two's complement bits: -2 becomes FE FF FF FF.
void ModelBuilder::S32(size_t off, long v)
{
    for (int i = 0; i < 4; i++)
        m_rec.at(off + i) = (uint8_t)((unsigned long)v >> (8 * i));
}

// The value at index n lands at off + 2n, so the fields must lie back to back in the record.
void ModelBuilder::Words(size_t off, std::initializer_list<long> values)
{
    for (long v : values) {
        U16(off, (unsigned)((unsigned long)v & 0xFFFF));
        off += 2;
    }
}

void ModelBuilder::Octets(size_t off, std::initializer_list<unsigned> values)
{
    for (unsigned v : values)
        U8(off++, v);
}

void ModelBuilder::Name(const std::string &name)
{
    // A name of exactly MI_NAME_SIZE characters is refused too, as the copy below includes the
    // terminating NUL.
    if (name.size() >= MI_NAME_SIZE)
        throw std::invalid_argument("model name too long: " + name);
    std::memcpy(&m_rec[MI_NAME], name.c_str(), name.size() + 1);
}

uint16_t ModelBuilder::Table(size_t offField, const std::vector<uint8_t> &bytes)
{
    // Sub-tables start at even offsets: a record of 259 bytes is padded to 260, and 260 is
    // returned.
    while (m_rec.size() % 2)
        m_rec.push_back(0);
    size_t off = m_rec.size();
    // Offsets are stored in 16 bits, so the record may not grow past 0xFFFF bytes.
    if (off + bytes.size() > 0xFFFF)
        throw std::invalid_argument("model record too large");
    m_rec.insert(m_rec.end(), bytes.begin(), bytes.end());
    if (offField)
        U16(offField, (unsigned)off);
    return (uint16_t)off;
}

void PutWide(WCHAR *pDst, size_t cch, const char *psz)
{
    // Copies at most cch - 1 characters and zeroes the rest, so a long text is cut but still
    // terminated.
    size_t i = 0;
    for (; psz[i] && i + 1 < cch; i++)
        pDst[i] = (WCHAR)(unsigned char)psz[i];
    for (; i < cch; i++)
        pDst[i] = 0;
}

void StartDevmode(DRIVERDEVMODE *pdm, const char *pszModel)
{
    // DefaultsBytes copies the structure raw, so whatever is not set below must be zero.
    std::memset(pdm, 0, sizeof *pdm);
    DEVMODEW *p = &pdm->dm;
    PutWide(p->dmDeviceName, CCHDEVICENAME, pszModel);
    p->dmSpecVersion = DM_SPECVERSION;
    p->dmDriverVersion = ZV_DRIVER_VERSION;
    p->dmSize = sizeof(DEVMODEW);
    p->dmDriverExtra = ZV_DRIVEREXTRA_SIZE;
    p->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE |
                  DM_COPIES | DM_DEFAULTSOURCE | DM_COLOR | DM_COLLATE;
    p->dmOrientation = DMORIENT_PORTRAIT;
    p->dmPaperSize = 9; // A4
    // Lengths are in tenths of a millimetre: 2970 by 2100 is 297 by 210 mm.
    p->dmPaperLength = 2970;
    p->dmPaperWidth = 2100;
    p->dmScale = 100;
    p->dmCopies = 1;
    p->dmDefaultSource = 257;
    p->dmPrintQuality = 600;
    p->dmColor = DMCOLOR_MONOCHROME;
    p->dmDuplex = DMDUP_SIMPLEX;
    p->dmYResolution = 600;
    p->dmCollate = 0;
    PutWide(p->dmFormName, CCHFORMNAME, "A4");
    p->dmICMMethod = DMICMMETHOD_NONE;

    DRIVEREXTRA *x = &pdm->ex;
    x->wPrivSize = ZV_DRIVEREXTRA_SIZE;
    x->sGraphicsSwitch = 1;
    x->sResClass = 1;
    x->sImageMode = 2;
    x->sResX = x->sResY = 600;
    x->sPaperType = 0; // plain paper: the only type printed on both sides
    x->sOutputTray = 300;
    x->sUserUnit = x->sUserUnit2 = 1;
    x->wUserWidth = x->wUserWidth2 = 2100;
    x->wUserLength = x->wUserLength2 = 2970;
    x->wZoomX = x->wZoomY = 100;
    x->sOutputPaper = 9;
    x->wFontFlags = 0x0006;
    x->sOverlayMemory = 1;
    x->sResCopyX = x->sResCopyY = 600;
    x->sColorCopy = DMCOLOR_MONOCHROME;
    x->wHalftone = 1;
    x->wDensity = 3;
    x->sColorPreset = 0;
    for (CMINFO &cm : x->aCM) {
        cm.sFlag = 1;
        cm.sMode = 2;
    }
    x->sMatching = 1;
    x->wGraphicsFlags = 0x02;
    x->sMatchTable = 15;
    x->lMatchLevel = 1;
    x->sPrintDensity = 3;
    x->sBookletSheets = 1;
}

void StartOfficeDevmode(DRIVERDEVMODE *pdm, const char *pszModel)
{
    // Must come first, since it clears the whole structure; a model's own changes follow for the
    // same reason.
    StartDevmode(pdm, pszModel);
    // The base start sets dmDuplex but leaves its field bit out.
    pdm->dm.dmFields |= DM_DUPLEX;
    pdm->dm.dmColor = DMCOLOR_COLOR;
    DRIVEREXTRA *x = &pdm->ex;
    x->sColorCopy = DMCOLOR_COLOR;
    x->sColorPrintPath = 2;
    x->sColorPath = 30;
    x->sMatching = 2; // automatic matching
    x->sColorPreset = 4;
    x->aCM[0].sMode = 4;
    x->aCM[1].sMode = 4;
    x->aCM[2].sMode = 3;
    x->sMatchTable = 18;
}

std::vector<uint8_t> DefaultsBytes(const DRIVERDEVMODE &dm, const DEVICEPROPERTY &dp)
{
    // The property record begins right at offset sizeof dm, with no gap.
    std::vector<uint8_t> b(sizeof dm + sizeof dp);
    std::memcpy(b.data(), &dm, sizeof dm);
    std::memcpy(b.data() + sizeof dm, &dp, sizeof dp);
    return b;
}
