// The help tables and the tool-tip groups of the pages and dialogs.
//
// Authored for this module: the pages and dialogs fix only their dialog ids,
// the control ids they use, the range of the tool-tip text table (control ids
// 10003..17412, string ids 7000..7607) and the rule that every help topic is
// the id itself. The pairings below, the order of the controls and the tip
// texts are ours. Controls 10505 and 11304 have no row: their tip depends on
// the status-monitor generation and is chosen in code (strings 7081/7082 and
// 7261/7262).
#include "uires_data.h"

namespace {

// Lists the ids from first to last, both ends included, in rising order and without those in skip.
// Range(15101, 15111, {15103}) runs over 11 ids and gives 10. A first above last gives an empty
// list, and last must stay below the largest unsigned value or the loop would not end.
std::vector<unsigned> Range(unsigned first, unsigned last, std::vector<unsigned> skip = {})
{
    std::vector<unsigned> v;
    for (unsigned id = first; id <= last; id++) {
        // Skip is searched from end to end for each id, so it may be in any order, and an entry
        // outside the range changes nothing.
        bool bSkip = false;
        for (unsigned s : skip)
            bSkip = bSkip || s == id;
        if (!bSkip)
            v.push_back(id);
    }
    return v;
}

// Takes a by value, so the caller's list stays as it was and the copy becomes the result. The ids
// of b follow in their own order, with no sorting and no check for doubles; the order counts,
// because AddTooltips numbers the items by it.
std::vector<unsigned> Join(std::vector<unsigned> a, const std::vector<unsigned> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Controls per page or dialog (first-language dialog id).
const std::vector<unsigned> kBasic =
    Join({10003, 10101}, Join(Range(10103, 10123, {10105, 10111, 10120}), {10135, 10136}));
// The two ranges leave out 10220: 19 ids and 8 ids make 27.
const std::vector<unsigned> kLayout = Join(Range(10201, 10219), Range(10221, 10228));
const std::vector<unsigned> kEnvironment = {10401, 10402, 10403, 10405, 10406,
                                            10408, 10409, 10410, 10411};
const std::vector<unsigned> kDecoration = Range(10600, 10605);
// 10505 is left out here and joined only in its help table, since a control in this list would
// also get a numbered tip. 11304 is handled the same way with kUtilityPrt.
const std::vector<unsigned> kUtilityDoc = {10500, 10501, 10502, 10504, 10506};
const std::vector<unsigned> kPrinter = {11001, 11003, 11005, 11007};
const std::vector<unsigned> kEquipment = {11101, 11102, 11103, 11105, 11107, 11108, 11109};
const std::vector<unsigned> kFontSubst = {11201, 11203, 11205};
const std::vector<unsigned> kUtilityPrt = {11300, 11301, 11303, 11305};
const std::vector<unsigned> kGraphics = {15000, 15001, 15002, 15003, 15004, 15006,
                                         15008, 15009, 15011, 15013, 15015, 15016,
                                         15022, 15023, 15024, 15025, 15026, 15027};
const std::vector<unsigned> kPageMerge = Range(15101, 15111, {15103});
const std::vector<unsigned> kDuplex = {15301, 15303, 15304, 15306, 15308, 15309, 15312,
                                       15313, 15314, 15315, 15316, 15317, 15318, 15319,
                                       15320, 15321, 15322, 15323, 15324};
const std::vector<unsigned> kOption = Join(Range(15402, 15419, {15409, 15413}), {15428});
const std::vector<unsigned> kExtOption =
    Join(Range(15501, 15520, {15509, 15513}), {15530, 15531, 15533});
const std::vector<unsigned> kZoomPaper = {15602};
const std::vector<unsigned> kFreeSize = {15701, 15702, 15704, 15706, 15708, 15709,
                                         15711, 15712, 15714, 15715, 15716, 15718};
const std::vector<unsigned> kHeader = Range(17300, 17306);
const std::vector<unsigned> kForm = {17206, 17211};
const std::vector<unsigned> kPrtSetting = {
    16001, 16003, 16005, 16007, 16009, 16011, 16012, 16013, 16014, 16015, 16016, 16017, 16019,
    16020, 16022, 16023, 16027, 16030, 16031, 16032, 16033, 16034, 16035, 16036, 16037, 16038};
const std::vector<unsigned> kTTFontTable = {16301, 16302};
const std::vector<unsigned> kPCSet = Range(16603, 16611);
// 17412 is the highest control id that AddTooltips accepts; a higher one makes it throw.
const std::vector<unsigned> kJobControl = Join(Range(17400, 17408, {17401}), {17410, 17412});
// Buttons that many pages and dialogs share: about, default, help.
const std::vector<unsigned> kCommon = {10004, 10005};

} // namespace

// Each row becomes one resource numbered by its first value, so those numbers must differ. They do
// not follow the dialog ids: 4 is dialog 1005 and 5 is 1004. Shared buttons are repeated in each
// table that needs them, as the tables are written separately. Id 0 cannot be used for a control,
// because a pair of zeros closes the table.
const std::vector<HelpTable> &HelpTables()
{
    // Built at the first call, which the generator makes from main, when the lists above are
    // filled. A static initialiser in another file could run before them and find them empty.
    static const std::vector<HelpTable> tables = {
        {1, 1000, Join(kBasic, {10005})},
        {2, 1001, Join(kLayout, {10005})},
        {3, 1003, Join(kEnvironment, {10005})},
        {4, 1005, Join(kDecoration, {10005})},
        {5, 1004, Join(kUtilityDoc, {10505})},
        {6, 1100, Join(kPrinter, {10003})},
        {7, 1101, kEquipment},
        {8, 1102, Join(kFontSubst, {10003, 10004})},
        {9, 1103, Join(kUtilityPrt, {11304})},
        {10, 1200, Join(kGraphics, kCommon)},
        {11, 1201, Join(kPageMerge, {10005})},
        {12, 1203, Join(kDuplex, kCommon)},
        {13, 1204, Join(kOption, {10005})},
        {14, 1205, Join(kExtOption, kCommon)},
        {15, 1206, Join(kZoomPaper, {10005})},
        {16, 1207, Join(kFreeSize, {10005})},
        {17, 1220, Join(kHeader, {10005})},
        {18, 1221, Join(kForm, {10005})},
        {19, 1210, Join(kPrtSetting, {10004})},
        {20, 1213, kTTFontTable},
        {21, 1217, Join(kPCSet, {10005})},
        {22, 1222, Join(kJobControl, kCommon)},
    };
    return tables;
}

// The order of groups and controls fixes the tip string ids: AddTooltips counts upward through
// them, so a control put in the middle shifts the ids after it. A control listed twice keeps the
// tip of its first group, which is why the shared buttons come first.
const std::vector<TooltipGroup> &TooltipGroups()
{
    // Dialog id 0 stands for no single dialog. 10003 becomes "Shared button, item 1". The basic
    // page then starts at kBasic's second entry, which relies on 10003 staying first in that list,
    // so 10101 is "Basic settings, item 1".
    static const std::vector<TooltipGroup> groups = {
        {0, "Shared button", "共通ボタン", Join({10003}, kCommon)},
        {1000, "Basic settings", "基本設定",
         std::vector<unsigned>(kBasic.begin() + 1, kBasic.end())},
        {1001, "Layout", "レイアウト", kLayout},
        {1003, "Environment", "環境設定", kEnvironment},
        {1005, "Decoration", "装飾", kDecoration},
        {1004, "Utility", "ユーティリティ", kUtilityDoc},
        {1100, "Paper sources", "給紙設定", kPrinter},
        {1101, "Equipment", "装備", kEquipment},
        {1102, "Font substitution", "フォント置換", kFontSubst},
        {1103, "Printer utility", "プリンタユーティリティ", kUtilityPrt},
        {1200, "Graphics", "グラフィックス", kGraphics},
        {1201, "Page merge", "ページ集約", kPageMerge},
        {1203, "Duplex and booklet", "両面印刷と小冊子", kDuplex},
        {1204, "Installed options", "オプション構成", kOption},
        {1205, "Extended settings", "拡張設定", kExtOption},
        {1206, "Fit to paper", "用紙に合わせる", kZoomPaper},
        {1207, "User-defined size", "ユーザー定義サイズ", kFreeSize},
        {1220, "Header", "ヘッダー", kHeader},
        {1221, "Overlay form", "オーバーレイフォーム", kForm},
        {1210, "Printer panel", "プリンタパネル", kPrtSetting},
        {1213, "Substitution table", "置換テーブル", kTTFontTable},
        {1217, "Spool folder", "スプールフォルダ", kPCSet},
        {1222, "Reserve job", "予約ジョブ", kJobControl},
    };
    return groups;
}
