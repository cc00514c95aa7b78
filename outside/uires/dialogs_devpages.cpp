// The strings of the device sheet's equipment and font substitution pages,
// and the template of the equipment settings dialog (1204, 2204) that the
// equipment page opens. Strings are stored at their id and at id + 10000.
#include <cstdint>
#include <string>
#include <vector>

#include "include/resource_types.h"
#include "res_dialog.h"
#include "uires_data.h"
#include "win/comctl.h"
#include "win/user.h"

namespace {

constexpr uint16_t kEnglish = 0x0409;
constexpr uint16_t kJapanese = 0x0411;

struct DevPageString
{
    unsigned id;
    const char *english;
    const char *japanese;
};

// The equipment list's headings and entries, and the "none" items of the
// option lists.
const DevPageString kStrings[] = {
    {1002, "No option font", "オプションフォントなし"},
    {1003, "No paper source unit", "給紙ユニットなし"},
    {1015, "No output unit", "排紙ユニットなし"},
    {1017, "Memory", "メモリ"},
    {1018, " MB", " MB"},
    {1019, "Option fonts", "オプションフォント"},
    {1023, "Paper source units", "給紙ユニット"},
    {1025, "Output units", "排紙ユニット"},
    {1031, " MB (from KB)", " MB (KB換算)"},
    {1032, "Hard disk", "ハードディスク"},
    {1033, "Installed", "装着"},
    {1034, "Not installed", "未装着"},
    {1035, "Duplex unit", "両面ユニット"},
    {1036, "Installed", "装着"},
    {1037, "Not installed", "未装着"},
};

} // namespace

void AddDevPageDialogs(zvres::ContainerWriter *pw)
{
    for (const DevPageString &s : kStrings) {
        pw->AddString((uint16_t)s.id, s.english);
        pw->AddString((uint16_t)(s.id + ZV_STRING_SECOND), s.english, kEnglish);
        pw->AddString((uint16_t)(s.id + ZV_STRING_SECOND), s.japanese, kJapanese);
    }
}
