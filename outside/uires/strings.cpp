// The UI strings in both languages. Every string is stored at its id
// (English, for a model whose language is not the user's) and at id + 10000
// in English and in Japanese, so that the user's language picks the copy a
// model of the user's own language shows.
#include "uires_data.h"

// Gives the generator the id, English and Japanese text of the strings that are written by hand
// for one edition of the module; the tool-tip texts are made elsewhere, in AddTooltips. A list
// shared by both editions is copied into the table of the edition asked for, and that edition's
// own title, id 9000, is added at the end. The work is done at the first call for an edition;
// later calls with the same flag return the same table. The reference points to a static vector,
// so it stays valid after the call and the caller must not free it.
const std::vector<UiString> &UiStrings(bool bHighEnd)
{
    // Rows go to AddString in the order they stand here, and nothing in this function sorts them
    // or looks for a repeated id, so a new row needs an id not yet used. Texts may repeat: 9052
    // and 9504 read the same but are separate ids. Ids 7081, 7082, 7261 and 7262 lie inside the
    // tool-tip string range; AddTooltips keeps them out of its numbering with its own reserved
    // set, so another id of that range added here must be added there too. Split literals are
    // joined without a blank, so one piece must carry the space.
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
        // New tray-to-form rows, the equipment dialog's "no unit" items, the
        // standard tray's name beside a multibin unit.
        {7, "No paper", "用紙なし"},
        {258, "Standard tray (upper)", "標準トレイ (上段)"},
        {1003, "No paper source unit", "給紙装置なし"},
        {1015, "No output unit", "排紙装置なし"},
        // Questions and warnings of the document pages and their checks.
        {9006, "Switching duplex printing off also ends booklet printing. Continue?",
         "両面印刷を解除すると小冊子印刷も解除されます。続けますか?"},
        {9023,
         "The sorter has 10 bins: more copies than that go to the standard tray. Print "
         "to the standard tray?",
         "ソーターは10ビンです。標準トレイに排紙しますか?"},
        {9024, "The sorter has 10 bins: the copies are set to 10.",
         "ソーターは10ビンです。部数を10に設定します。"},
        {9027, "This paper cannot go to the chosen output tray.",
         "この用紙は選択された排紙先に排紙できません。"},
        {9029, "Shift printing is switched off for this output tray.",
         "この排紙先ではシフト印刷を解除します。"},
        {9031, "This paper cannot go to the chosen output tray. Use the standard tray?",
         "この用紙は選択された排紙先に排紙できません。標準トレイに変更しますか?"},
        {9032, "This paper cannot go to the sorter. Use the standard tray?",
         "この用紙はソーターに排紙できません。標準トレイに変更しますか?"},
        {9033,
         "This paper kind or type cannot go to the chosen output tray: the standard "
         "tray is used.",
         "この用紙種類は選択された排紙先に排紙できません。標準トレイに変更します。"},
        {9034, "The binding position does not suit the staple position.",
         "とじ位置がステープル位置に合いません。"},
        {9035, "Shift printing is not possible with this paper kind.",
         "この用紙種類ではシフト印刷できません。"},
        {9036, "Shift printing is not possible with this paper size.",
         "この用紙サイズではシフト印刷できません。"},
        {9038, "This paper kind cannot be printed on both sides. Switch duplex printing off?",
         "この用紙種類は両面印刷できません。両面印刷を解除しますか?"},
        {9040, "Shift printing is not possible with this paper: it is switched off.",
         "この用紙ではシフト印刷できません。シフト印刷を解除します。"},
        {9041,
         "The sorter has 5 bins: more copies than that go to the standard tray. Print to "
         "the standard tray?",
         "ソーターは5ビンです。標準トレイに排紙しますか?"},
        {9042, "The sorter has 5 bins: the copies are set to 5.",
         "ソーターは5ビンです。部数を5に設定します。"},
        {9043, "The margins and the back start side are reset. Continue?",
         "とじしろと裏面開始の設定を解除します。続けますか?"},
        {9047, "Printing upside down is switched off.", "180度回転印刷を解除します。"},
        {9048, "This paper cannot be stapled. Switch stapling off?",
         "この用紙はステープルできません。ステープルを解除しますか?"},
        {9049,
         "The staple position does not suit this paper and orientation. Clear the "
         "staple position?",
         "ステープル位置が用紙と向きに合いません。ステープル位置を解除しますか?"},
        {9050, "Stapling ends booklet printing. Continue?",
         "ステープルすると小冊子印刷を解除します。続けますか?"},
        {9051, "Booklet printing switches stapling off. Continue?",
         "小冊子印刷ではステープルを解除します。続けますか?"},
        {9052, "This paper cannot be printed on both sides. Switch duplex printing off?",
         "この用紙は両面印刷できません。両面印刷を解除しますか?"},
        {9053, "This output paper cannot be stapled. Switch stapling off?",
         "この出力用紙はステープルできません。ステープルを解除しますか?"},
        {9054, "This ends booklet printing. Continue?", "小冊子印刷を解除します。続けますか?"},
        {9055, "Page merge is changed to booklet printing. Continue?",
         "割り付け印刷を小冊子印刷に変更します。続けますか?"},
        {9056, "Collation is switched on.", "部単位印刷を設定します。"},
        {9057, "The print mode is set back to its standard.", "印刷モードを標準に戻します。"},
        {9058, "Switching collation off ends booklet printing.",
         "部単位印刷を解除すると小冊子印刷も解除されます。"},
        {9059,
         "This paper kind is fed from the multi-purpose tray and delivered to the "
         "face-up tray. Change the source and the output tray?",
         "この用紙種類は手差しトレイから給紙しフェイスアップトレイに排紙します。変更しますか?"},
        {9060,
         "This paper kind is fed from the multi-purpose tray and delivered face up: "
         "the source is changed.",
         "この用紙種類は手差しトレイから給紙し、フェイスアップで排紙します。給紙方法を変更します"
         "。"},
        {9061, "This paper kind is fed from the multi-purpose tray. Change the source?",
         "この用紙種類は手差しトレイから給紙します。給紙方法を変更しますか?"},
        {9062, "This paper kind is fed from the multi-purpose tray: the source is changed.",
         "この用紙種類は手差しトレイから給紙します。給紙方法を変更します。"},
        {9502,
         "A long paper is fed from the multi-purpose tray at 300 dpi. Change the "
         "source and the resolution?",
         "長尺用紙は手差しトレイから300 dpiで印刷します。給紙方法と解像度を変更しますか?"},
        {9503, "A long paper is fed from the multi-purpose tray at 300 dpi only.",
         "長尺用紙は手差しトレイから300 dpiでのみ印刷できます。"},
        {9504, "This paper cannot be printed on both sides. Switch duplex printing off?",
         "この用紙は両面印刷できません。両面印刷を解除しますか?"},
        {9505, "This paper cannot be printed on both sides.", "この用紙は両面印刷できません。"},
        {9506, "The printer cannot print this paper itself: fit to page stays on.",
         "この用紙はプリンタで直接印刷できません。フィットページは解除できません。"},
        {9509, "Stapled sheets go to the staple tray: the output tray is changed.",
         "ステープルした用紙はステープルトレイに排紙します。排紙先を変更します。"},
        {9510, "Stapling is possible only with the staple tray: it is switched off.",
         "ステープルはステープルトレイでのみ可能です。ステープルを解除します。"},
        {9511, "This paper cannot be stapled.", "この用紙はステープルできません。"},
        {9514, "This mode is not possible while the header is on.",
         "ヘッダー印刷中はこのモードを選択できません。"},
        {9515, "This is not possible with an overlay form chosen by its number.",
         "番号指定のフォームオーバーレイでは選択できません。"},
        {9063, "The password must have exactly 4 digits.",
         "パスワードはちょうど4桁で入力してください。"},
    };
    // One table for each edition, both empty until first asked for. Keeping them apart means that
    // building the high-end table leaves a reference to the standard one valid and its rows
    // unchanged. They are not const because they are filled below, but callers see them only
    // through a const reference.
    static std::vector<UiString> standard, highEnd;
    // A reference, not a copy: the rows added below must land in the static table, which is also
    // what makes the returned reference outlive this call.
    std::vector<UiString> &out = bHighEnd ? highEnd : standard;
    // Emptiness is the mark for "not built yet". It is reliable because a built table holds the
    // common rows and a title. Without this test a second call would build the table again, moving
    // or replacing rows that an earlier caller may still be reading.
    if (out.empty()) {
        // Copies the rows and leaves the common list as it was, so the other edition can start
        // from the same rows later. The title is added after this step, since the assignment
        // replaces whatever the table held.
        out = common;
        // The title is the one row that differs between the editions. Id 9000 is therefore kept
        // out of the common list; a row there as well would hand the same id to AddString twice.
        // For true the table ends with "Production Printer Properties", for false with "Printer
        // Properties".
        if (bHighEnd)
            out.push_back(
                {9000, "Production Printer Properties", "プロダクションプリンタのプロパティ"});
        else
            out.push_back({9000, "Printer Properties", "プリンタのプロパティ"});
    }
    return out;
}
