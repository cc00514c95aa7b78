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

    // Paper sources, source units, output trays and output units; paper
    // types, the printer's paper kinds and the basic page's kind codes (a
    // code is its own string id).
    const std::vector<std::pair<int, std::string>> names = {
        {STR_SRC_TRAY1, "Tray 1"},
        {STR_SRC_TRAY2, "Tray 2"},
        {STR_SRC_MPTRAY, "Multi-Purpose Tray"},
        {STR_SRC_SPECIAL, "Special Media Feeder"},
        {STR_SRC_LOWER, "Lower Cassette"},
        {STR_SRC_TRAY4, "Tray 4"},
        {STR_SRC_TRAY5, "Tray 5"},
        {STR_SRC_LCF, "Large Capacity Feeder"},
        {STR_UNIT_LOWER, "Lower Cassette Unit"},
        {STR_UNIT_TWOBIN, "Two-Tray Feeder"},
        {STR_UNIT_LCF, "Large Capacity Feeder Unit"},
        {STR_TRAY_STANDARD, "Standard Tray (Face Down)"},
        {STR_TRAY_FACEUP, "Face-Up Tray"},
        {STR_TRAY_MAILBOX, "Mailbox"},
        {STR_TRAY_SORTER, "Sorter"},
        {STR_TRAY_COLLATOR, "Collator"},
        {STR_TRAY_STACKER, "Stacker"},
        {STR_TRAY_STAPLE, "Staple Tray"},
        {STR_UNIT_MAILBOX10, "10-Bin Mailbox"},
        {STR_UNIT_MAILBOX5, "5-Bin Mailbox"},
        {STR_UNIT_FINISHER, "Staple Finisher"},
        {3000, "Plain Paper"},
        {3001, "Thick Paper"},
        {3002, "Labels"},
        {3003, "Envelopes"},
        {3004, "Transparencies"},
        {STR_PKIND_BASE + 0, "Plain"},
        {STR_PKIND_BASE + 1, "Thick"},
        {STR_PKIND_BASE + 2, "Letterhead"},
        {STR_PKIND_BASE + 3, "Envelope"},
        {STR_PKIND_BASE + 4, "Recycled"},
        {STR_PKIND_BASE + 5, "Colour"},
        {STR_PKIND_BASE + 6, "Transparency"},
        {STR_PKIND_BASE + 7, "Labels"},
        {STR_PKIND_BASE + 8, "Preprinted"},
        {STR_PKIND_BASE + 9, "Extra Thick"},
        {'P', "Plain Paper"},
        {'Q', "Thick Paper"},
        {'R', "Extra Thick Paper"},
        {'3', "Transparency"},
        {':', "Labels"},
        {'9', "Envelope"},
        {'V', "Recycled Paper"},
        {'W', "Letterhead"},
    };
    for (const auto &n : names) {
        pw->AddString((uint16_t)n.first, n.second);
        pw->AddString((uint16_t)(n.first + ZV_STRING_SECOND), n.second);
    }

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
