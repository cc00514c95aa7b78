// The string tables. Every string is there twice: at its id and at id + 10000.
// The copy at id + 10000 is the model's own language; the copy at the id is
// used by a Japanese model under another user language. Paper names are the
// same in both copies, so that the spooler's form names match either way.
#include <string>
#include <utility>
#include <vector>

#include "resource_types.h"
#include "zvres_data.h"

unsigned PaperNameId(int id);

void AddStrings(zvres::ContainerWriter *pw)
{
    const std::vector<std::pair<int, std::string>> papers = {
        {1, "Letter"},
        {5, "Legal"},
        {7, "Executive"},
        {8, "A3"},
        {9, "A4"},
        {11, "A5"},
        {12, "B4 (JIS)"},
        {13, "B5 (JIS)"},
        {20, "Envelope #10"},
        {27, "Envelope DL"},
        {28, "Envelope C5"},
        {37, "Envelope Monarch"},
        {43, "Japanese Postcard"},
        {66, "A2"},
        {523, "Half Letter"},
        {527, "Index Card"},
        {528, "Government Legal"},
        {256, "User Defined Size"},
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

    // The family names of the barcode fonts, one per barcode type 300..325.
    static const char *const kBarcodeFamilies[] = {
        "ZORVA JAN8",     "ZORVA JAN8 S",   "ZORVA JAN13",     "ZORVA JAN13 S", "ZORVA CODE39",
        "ZORVA CODE39 T", "ZORVA CODE39 C", "ZORVA CODE39 CT", "ZORVA CODE128", "ZORVA ITF",
        "ZORVA ITF T",    "ZORVA ITF C",    "ZORVA ITF CT",    "ZORVA NW7",     "ZORVA NW7 T",
        "ZORVA NW7 C",    "ZORVA NW7 CT",   "ZORVA POSTAL",    "ZORVA UPCA",    "ZORVA UPCE",
        "ZORVA JAN8 2",   "ZORVA JAN13 2",  "ZORVA NW7 2",     "ZORVA NW7 T2",  "ZORVA NW7 C2",
        "ZORVA NW7 CT2",
    };
    for (int i = 0; i < 26; i++) {
        pw->AddString((uint16_t)(300 + i), kBarcodeFamilies[i]);
        pw->AddString((uint16_t)(300 + i + ZV_STRING_SECOND), kBarcodeFamilies[i]);
    }
}
