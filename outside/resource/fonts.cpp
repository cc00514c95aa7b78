// The printers' device fonts: the font lists (516), each font's metrics (517),
// its character table (518) and its IFIMETRICS (519), with a second IFIMETRICS (id + 2000, the vertical
// face) for fonts of a double-byte character set.
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "devfont.h"
#include "le.h"
#include "model_builder.h"
#include "resource_types.h"
#include "zvres_data.h"

namespace {

#define CHARSET_ANSI     0
#define CHARSET_SHIFTJIS 128

// The metrics of the fonts here: 1000 units per em, single-byte codes 32..255.
#define FONT_UPEM      1000
#define FONT_FIRST     32
#define FONT_LAST      255
#define FONT_DEFAULT   46  // '.'
#define FONT_ASPECT    600 // design resolution, dpi
#define FONT_LOWEST    8   // dots at the design resolution
#define FONT_UNITS     72  // metrics heights are in points
#define FONT_MAXPOINTS 720 // the largest size the printer scales to

struct FontDef
{
    unsigned id;
    const char *name;
    unsigned charset;
    bool variable;
    int widthBase; // variable pitch: widths spread from here
    int maxInc;    // fixed pitch: the cell; variable: the widest glyph
    unsigned style;
    unsigned simulations;
    unsigned selectWord; // the printer's number for the face
};

const FontDef kFonts[] = {
    {1, "Roman", CHARSET_ANSI, true, 250, 0, 0, ZVIFI_SIM_ITALIC | ZVIFI_SIM_BOLD, 4101},
    {2, "Sans", CHARSET_ANSI, true, 280, 0, 0, ZVIFI_SIM_ITALIC | ZVIFI_SIM_BOLD, 4148},
    {3, "Mono", CHARSET_ANSI, false, 0, 600, 0, ZVIFI_SIM_ITALIC | ZVIFI_SIM_BOLD, 4099},
    {4, "Roman Wide", CHARSET_ANSI, true, 300, 0, 0, ZVIFI_SIM_BOLD, 4102},
    {5, "Sans Narrow", CHARSET_ANSI, true, 200, 0, 0, ZVIFI_SIM_BOLD, 4149},
    {11, "Mincho", CHARSET_SHIFTJIS, false, 0, 1000, 0, ZVIFI_SIM_ITALIC | ZVIFI_SIM_BOLD, 28752},
    {12, "Gothic", CHARSET_SHIFTJIS, false, 0, 1000, 0, ZVIFI_SIM_ITALIC | ZVIFI_SIM_BOLD, 28825},
    {21, "Script", CHARSET_ANSI, true, 220, 0, ZVIFI_ITALIC, ZVIFI_SIM_BOLD, 4297},
    {22, "Barcode 39", CHARSET_ANSI, false, 0, 400, 0, 0, 24630},
    {23, "OCR-B", CHARSET_ANSI, false, 0, 600, 0, 0, 4113},
};

// The width of one code of a variable-pitch font. A few codes have fixed
// widths the tests rely on: space 250, 'A' 722, 'i' 278; the rest spread
// from the font's base.
int GlyphWidth(const FontDef &f, unsigned c)
{
    if (c == ' ')
        return 250;
    if (c == 'A')
        return 722;
    if (c == 'i')
        return 278;
    return f.widthBase + (int)((c * 37) % 500);
}

int MaxWidth(const FontDef &f)
{
    if (!f.variable)
        return f.maxInc;
    int w = 0;
    for (unsigned c = FONT_FIRST; c <= FONT_LAST; c++)
        if (GlyphWidth(f, c) > w)
            w = GlyphWidth(f, c);
    return w;
}

void Put16(std::vector<uint8_t> &b, size_t off, unsigned v)
{
    LePut16(b.data() + off, (uint16_t)v);
}

void Put32(std::vector<uint8_t> &b, size_t off, unsigned long v)
{
    LePut32(b.data() + off, (uint32_t)v);
}

// The metrics resource: head, width table (variable pitch), extension block,
// the first record (height), the second record (face word and string) and
// the string record holding the printer's selection command.
std::vector<uint8_t> Metrics(const FontDef &f)
{
    std::vector<uint8_t> b(PFM_WIDTHS, 0);
    Put16(b, 0, 0x0100);
    Put16(b, PFM_UNITS, FONT_UNITS);
    b[PFM_CHARSET] = (uint8_t)f.charset;
    b[PFM_FLAGS] = f.variable ? PFM_HASWIDTHS : 0;
    b[PFM_FIRSTCHAR] = FONT_FIRST;
    b[PFM_LASTCHAR] = FONT_LAST;
    b[PFM_DEFAULTCHAR] = FONT_DEFAULT;
    if (f.variable) {
        for (unsigned c = FONT_FIRST; c <= FONT_LAST; c++)
            b.push_back((uint8_t)GlyphWidth(f, c)), b.push_back((uint8_t)(GlyphWidth(f, c) >> 8));
        b.push_back((uint8_t)GlyphWidth(f, ' ')), b.push_back((uint8_t)(GlyphWidth(f, ' ') >> 8));
    }
    size_t ext = b.size();
    b.resize(ext + PFM_EXT_SIZE, 0);
    size_t first = b.size();
    b.resize(first + PFM_FIRST_MASTER + 2, 0);
    Put16(b, first + PFM_FIRST_HEIGHT, FONT_MAXPOINTS);
    Put16(b, first + PFM_FIRST_MASTER, FONT_UPEM); // the widths are in 1000ths of the em
    size_t second = b.size();
    b.resize(second + PFM_SECOND_SIZE, 0);
    Put16(b, second + PFM_SECOND_WORD, f.selectWord);
    // The selection data: the upright "ss" command (7 bytes, replaced for a
    // rotated font), then the face's number and name as the printer reads them.
    std::string select =
        std::string("\x1d") + "1;2ssF" + "F" + std::to_string(f.selectWord) + ";" + f.name;
    size_t str = b.size();
    b.resize(str + PFM_STRING_BYTES, 0);
    Put16(b, str + PFM_STRING_LENGTH, (unsigned)select.size());
    b.insert(b.end(), select.begin(), select.end());
    Put32(b, ext + PFM_EXT_FIRST, (unsigned long)first);
    Put32(b, ext + PFM_EXT_SECOND, (unsigned long)second);
    Put32(b, second + PFM_SECOND_STRING, (unsigned long)str);
    return b;
}

std::vector<uint8_t> Ifi(const FontDef &f, bool vertical)
{
    ZVIFIMETRICS ifi;
    memset(&ifi, 0, sizeof ifi);
    ifi.cjThis = sizeof ifi;
    std::string family = std::string(vertical ? "@" : "") + f.name;
    for (size_t i = 0; i < family.size() && i + 1 < ZVIFI_FAMILY_CCH; i++)
        ifi.wszFamilyName[i] = (WCHAR)family[i];
    ifi.jWinCharSet = (BYTE)f.charset;
    ifi.jWinPitchAndFamily = f.variable ? ZVIFI_VARIABLE_PITCH : ZVIFI_FIXED_PITCH;
    ifi.fsStyle = (WORD)f.style;
    ifi.fsSimulations = (WORD)f.simulations;
    ifi.wcFirstChar = FONT_FIRST;
    ifi.wcLastChar = FONT_LAST;
    ifi.wcDefaultChar = FONT_DEFAULT;
    ifi.fwdUnitsPerEm = FONT_UPEM;
    ifi.fwdLowestPPEm = FONT_LOWEST;
    ifi.fwdMaxCharInc = (SHORT)MaxWidth(f);
    ifi.fwdAveCharWidth = (SHORT)(f.variable ? f.widthBase + 200 : f.maxInc / 2);
    ifi.fwdWinAscender = 800;
    ifi.fwdWinDescender = 200;
    ifi.ulAspectX = FONT_ASPECT;
    ifi.ulAspectY = FONT_ASPECT;
    std::vector<uint8_t> b(sizeof ifi);
    memcpy(b.data(), &ifi, sizeof ifi);
    return b;
}

const FontDef &Font(unsigned id)
{
    for (const FontDef &f : kFonts)
        if (f.id == id)
            return f;
    throw std::runtime_error("font " + std::to_string(id) + " is not defined");
}

// The character table of a font (id = its selection word): the printer's
// codes for the codes 32..255 of the driver. Roman faces map the typographic
// quotes and dashes of 0x91..0x97 to plain ones (one byte a code); the
// monospaced face spells out the ellipsis, the per mille and the trade mark
// (a string a code); the barcode face follows each code with its gap (two
// bytes a code); the Japanese faces take the codes as they are.
std::vector<uint8_t> CharTable(const FontDef &f)
{
    auto plain = [](unsigned c) -> unsigned {
        switch (c) {
        case 0x91:
        case 0x92: return '\'';
        case 0x93:
        case 0x94: return '"';
        case 0x95: return '*';
        case 0x96:
        case 0x97: return '-';
        default: return c;
        }
    };
    Bytes t;
    unsigned kind = f.id == 3 ? CHARTAB_STRINGS : f.id == 22 ? CHARTAB_PAIR : CHARTAB_BYTE;
    t.u16(kind);
    t.b.push_back(FONT_FIRST);
    t.b.push_back(FONT_LAST);
    if (kind == CHARTAB_STRINGS) {
        std::vector<std::string> strings;
        for (unsigned c = FONT_FIRST; c <= FONT_LAST; c++) {
            if (c == 0x85)
                strings.push_back("...");
            else if (c == 0x89)
                strings.push_back("o/oo");
            else if (c == 0x99)
                strings.push_back("TM");
            else
                strings.push_back(std::string(1, (char)plain(c)));
        }
        size_t off = CHARTAB_HEAD + 2 * strings.size();
        for (const std::string &str : strings) {
            t.u16((unsigned)off);
            off += str.size();
        }
        for (const std::string &str : strings)
            t.b.insert(t.b.end(), str.begin(), str.end());
        return t.b;
    }
    for (unsigned c = FONT_FIRST; c <= FONT_LAST; c++) {
        unsigned code = f.charset == CHARSET_SHIFTJIS ? c : plain(c);
        t.b.push_back((uint8_t)code);
        if (kind == CHARTAB_PAIR)
            t.b.push_back(' ');
    }
    return t.b;
}

// A u16 count, then 32-byte rows: u16 font id, byte 4 the character set,
// the face name from byte 8.
std::vector<uint8_t> FontList(const std::vector<unsigned> &ids)
{
    Bytes list;
    list.u16((unsigned)ids.size());
    for (unsigned id : ids) {
        const FontDef &f = Font(id);
        std::vector<uint8_t> row(FONTLIST_ROW, 0);
        row[0] = (uint8_t)f.id;
        row[1] = (uint8_t)(f.id >> 8);
        row[FONTLIST_CHARSET] = (uint8_t)f.charset;
        for (size_t i = 0; f.name[i] != 0 && 8 + i + 1 < FONTLIST_ROW; i++)
            row[8 + i] = (uint8_t)f.name[i];
        list.b.insert(list.b.end(), row.begin(), row.end());
    }
    return list.b;
}

} // namespace

void AddFontLists(zvres::ContainerWriter *pw)
{
    pw->AddRaw(RES_FONTLIST, FONTLIST_STANDARD, FontList({1, 2, 3}));
    pw->AddRaw(RES_FONTLIST, FONTLIST_OFFICE, FontList({4, 5}));
    pw->AddRaw(RES_FONTLIST, FONTLIST_JAPANESE, FontList({11, 12}));
    pw->AddRaw(RES_FONTLIST, FONTLIST_CARD_A, FontList({21}));
    pw->AddRaw(RES_FONTLIST, FONTLIST_CARD_B, FontList({22, 23}));
    for (const FontDef &f : kFonts) {
        pw->AddRaw(RES_FONTMETRICS, (uint16_t)f.id, Metrics(f));
        pw->AddRaw(RES_IFIMETRICS, (uint16_t)f.id, Ifi(f, false));
        pw->AddRaw(RES_CHARTABLE, (uint16_t)f.selectWord, CharTable(f));
        if (f.charset != CHARSET_ANSI)
            pw->AddRaw(RES_IFIMETRICS, (uint16_t)(f.id + DEVFONT_TWIN_ID), Ifi(f, true));
    }
}
