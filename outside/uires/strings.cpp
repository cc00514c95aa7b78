// The UI strings in both languages. Every string is stored at its id
// (English, for a model whose language is not the user's) and at id + 10000
// in English and in Japanese, so that the user's language picks the copy a
// model of the user's own language shows.
#include "uires_data.h"

const std::vector<UiString> &UiStrings(bool bHighEnd)
{
    static const std::vector<UiString> common = {
        {1001, "(No substitution)", "(置換しない)"},
        {1009, "Halftone: Photo", "ハーフトーン: 写真"},
        {1010, "Halftone: Standard", "ハーフトーン: 標準"},
        {1014, "Zoom", "拡大縮小"},
        {1016, "Halftone: Photo, fine", "ハーフトーン: 写真 (高精細)"},
        {1027, "Smoothing: ", "スムージング: "},
        {1028, "Toner save: ", "トナーセーブ: "},
        {1029, "On", "オン"},
        {1030, "Off", "オフ"},
        {1038, "Header: ", "ヘッダー: "},
        {1060, "300 dpi", "300 dpi"},
        {1061, "600 dpi", "600 dpi"},
        {1062, "1200 dpi", "1200 dpi"},
        {1070, "300 dpi (enhanced)", "300 dpi (高画質)"},
        {1071, "600 dpi (enhanced)", "600 dpi (高画質)"},
        {1072, "1200 dpi (enhanced)", "1200 dpi (高画質)"},
        {7081, "Starts the status monitor.", "ステータスモニタを起動します。"},
        {7082, "Starts the status monitor of this printer.",
         "このプリンタのステータスモニタを起動します。"},
        {7261, "Opens the printer's status page.", "プリンタのステータスページを開きます。"},
        {7262, "Opens the printer's status page in the status monitor.",
         "ステータスモニタでプリンタのステータスページを開きます。"},
        {9063, "The password must have exactly 4 digits.",
         "パスワードはちょうど4桁で入力してください。"},
    };
    static std::vector<UiString> standard, highEnd;
    std::vector<UiString> &out = bHighEnd ? highEnd : standard;
    if (out.empty()) {
        out = common;
        if (bHighEnd)
            out.push_back(
                {9000, "Production Printer Properties", "プロダクションプリンタのプロパティ"});
        else
            out.push_back({9000, "Printer Properties", "プリンタのプロパティ"});
    }
    return out;
}
