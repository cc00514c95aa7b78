// The paper table (513/1025), shared by every model: sizes in 0.1 mm and the
// printable area in dots at 600 dpi. A paper's name is string 1000 + its id.
#include <cstring>
#include <stdexcept>

#include "model_builder.h"
#include "papertable.h"
#include "resource_types.h"

namespace {

struct Paper
{
    int id;
    unsigned dataNumber;
    unsigned width, length; // 0.1 mm
    const char *code1, *code2;
};

// The printable area leaves 4.2 mm (100 dots) on every side. The first code
// text is the printer's paper code in decimal (the code of the models' paper
// lists, read back from the printer's status); the second is the paper size
// code the page commands send.
const Paper kPapers[] = {
    {1, 2, 2159, 2794, "2", "LT"},
    {5, 3, 2159, 3556, "3", "LG"},
    {7, 4, 1842, 2667, "4", "EX"},
    {8, 5, 2970, 4200, "5", "A3"},
    {9, 1, 2100, 2970, "1", "A4"},
    {11, 6, 1480, 2100, "6", "A5"},
    {12, 7, 2570, 3640, "7", "B4"},
    {13, 8, 1820, 2570, "8", "B5"},
    {20, 9, 1048, 2413, "20", "C10"},
    {27, 10, 1100, 2200, "27", "DL"},
    {28, 11, 1620, 2290, "28", "C5"},
    {37, 12, 984, 1905, "37", "MO"},
    {43, 13, 1000, 1480, "43", "PC"},
    {66, 14, 4200, 5940, "66", "A2"},
    // Papers of the driver's own (added to the spooler's forms by the driver).
    {523, 20, 1397, 2159, "523", "HL"}, // Half Letter: the size of Statement
    {527, 21, 1270, 2032, "527", "IC"}, // Index Card 5 x 8 inch
    {528, 22, 2159, 3302, "528", "GL"}, // Government Legal: the size of Folio
    {ZV_PAPER_USER, 30, 2100, 2970, "256", "US"},
};

} // namespace

unsigned PaperNameId(int id)
{
    return 1000 + (unsigned)id;
}

void AddPaperTable(zvres::ContainerWriter *pw)
{
    const unsigned n = sizeof kPapers / sizeof kPapers[0];
    std::vector<uint8_t> b(PAPERTABLE_HEAD + n * sizeof(PAPERINFO));
    PAPERTABLE head{};
    head.cRows = n;
    head.wBaseRes = 600;
    std::memcpy(b.data(), &head, PAPERTABLE_HEAD);
    for (unsigned i = 0; i < n; i++) {
        const Paper &p = kPapers[i];
        PAPERINFO r{};
        r.sPaperId = (SHORT)p.id;
        r.wDataNumber = (WORD)p.dataNumber;
        r.wNameId = (WORD)PaperNameId(p.id);
        r.wWidth = (WORD)p.width;
        r.wLength = (WORD)p.length;
        r.wPrnWidth = (WORD)(p.width * 600 / 254 - 200);
        r.wPrnLength = (WORD)(p.length * 600 / 254 - 200);
        std::strncpy(r.szCode1, p.code1, sizeof r.szCode1 - 1);
        std::strncpy(r.szCode2, p.code2, sizeof r.szCode2 - 1);
        std::memcpy(b.data() + PAPERTABLE_HEAD + i * sizeof(PAPERINFO), &r, sizeof r);
    }
    pw->AddRaw(RES_PAPERTABLE, RESID_PAPERTABLE, b);
}
