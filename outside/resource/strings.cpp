// The string tables. Every string is there twice: at its id and at id + 10000.
// The copy at id + 10000 is the model's own language; the copy at the id is
// used by a Japanese model under another user language. Paper names are the
// same in both copies, so that the spooler's form names match either way.
#include <string>
#include <utility>
#include <vector>

#include "include/resource_types.h"
#include "zvres_data.h"

unsigned PaperNameId(int id);

void AddStrings(zvres::ContainerWriter *pw)
{
    const std::vector<std::pair<int, std::string>> papers = {
        {1, "Letter"}, {5, "Legal"}, {7, "Executive"}, {8, "A3"}, {9, "A4"}, {11, "A5"},
        {12, "B4 (JIS)"}, {13, "B5 (JIS)"}, {20, "Envelope #10"}, {27, "Envelope DL"},
        {28, "Envelope C5"}, {37, "Envelope Monarch"}, {43, "Japanese Postcard"}, {66, "A2"},
        {523, "Half Letter"}, {527, "Index Card"}, {528, "Government Legal"}, {256, "User Defined Size"},
    };
    for (const auto &p : papers) {
        pw->AddString((uint16_t)PaperNameId(p.first), p.second);
        pw->AddString((uint16_t)(PaperNameId(p.first) + ZV_STRING_SECOND), p.second);
    }
    // The name of an empty tray and of the user-defined size.
    pw->AddString(STRID_EMPTY_TRAY, "None");
    pw->AddString(STRID_EMPTY_TRAY + ZV_STRING_SECOND, "No Paper");
    pw->AddString(STRID_USER_SIZE, "Custom Size");
    pw->AddString(STRID_USER_SIZE + ZV_STRING_SECOND, "User Defined Size");
}

// Font lists: a u16 count, then 32-byte rows of a u16 font id and the face name.
static std::vector<uint8_t> FontList(const std::vector<std::pair<int, std::string>> &fonts)
{
    std::vector<uint8_t> b;
    b.push_back((uint8_t)fonts.size());
    b.push_back(0);
    for (const auto &f : fonts) {
        std::vector<uint8_t> row(FONTLIST_ROW, 0);
        row[0] = (uint8_t)f.first;
        row[1] = (uint8_t)(f.first >> 8);
        for (size_t i = 0; i < f.second.size() && i < 29; i++)
            row[2 + i] = (uint8_t)f.second[i];
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

void AddFontLists(zvres::ContainerWriter *pw)
{
    pw->AddRaw(RES_FONTLIST, FONTLIST_STANDARD, FontList({{1, "Roman"}, {2, "Sans"}, {3, "Mono"}}));
    pw->AddRaw(RES_FONTLIST, FONTLIST_OFFICE, FontList({{4, "Roman Wide"}, {5, "Sans Narrow"}}));
    pw->AddRaw(RES_FONTLIST, FONTLIST_JAPANESE, FontList({{11, "Mincho"}, {12, "Gothic"}}));
    pw->AddRaw(RES_FONTLIST, FONTLIST_CARD_A, FontList({{21, "Script"}}));
    pw->AddRaw(RES_FONTLIST, FONTLIST_CARD_B, FontList({{22, "Barcode 39"}, {23, "OCR-B"}}));
}
