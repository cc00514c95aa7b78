// The building blocks the dialog source files share: the language ids, the
// template id offset of the second language, the common dialog style, the
// control builder and the writers of templates and string rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "res_dialog.h"
#include "res_writer.h"
#include "resource_types.h"
#include "win/comctl.h"
#include "win/user.h"

namespace uires {

constexpr uint16_t kDialogType = 5; // RT_DIALOG
constexpr uint16_t kEnglish = 0x0409;
constexpr uint16_t kJapanese = 0x0411;
constexpr unsigned kSecondLanguage = 1000; // template id of the second language
constexpr uint32_t kDialogStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CONTEXTHELP;

inline zvres::DialogItem Item(uint16_t atom, uint16_t id, uint32_t style, const std::string &text,
                              int16_t x, int16_t y, int16_t cx, int16_t cy)
{
    zvres::DialogItem it;
    it.classAtom = atom;
    it.id = id;
    it.style = style;
    it.text = text;
    it.x = x;
    it.y = y;
    it.cx = cx;
    it.cy = cy;
    return it;
}

// A template of a style, cx by cy dialog units, with its caption; its
// controls are added after.
inline zvres::DialogTemplate StyledDialog(uint32_t style, int16_t cx, int16_t cy,
                                          const std::string &caption)
{
    zvres::DialogTemplate d;
    d.style = style;
    d.cx = cx;
    d.cy = cy;
    d.caption = caption;
    return d;
}

// A template of the common dialog style (with any styles more).
inline zvres::DialogTemplate CommonDialog(int16_t cx, int16_t cy, const std::string &caption,
                                          uint32_t moreStyle = 0)
{
    return StyledDialog(kDialogStyle | moreStyle, cx, cy, caption);
}

// A horizontal trackbar with tick marks.
inline zvres::DialogItem Trackbar(uint16_t id, int16_t x, int16_t y, int16_t cx, int16_t cy = 16)
{
    zvres::DialogItem it = Item(0, id, TBS_AUTOTICKS | WS_TABSTOP, "", x, y, cx, cy);
    it.className = "msctls_trackbar32";
    return it;
}

// A control's or caption's text in both languages.
struct Text
{
    const char *english;
    const char *japanese;
};

// One string in both languages.
struct TextRow
{
    unsigned id;
    const char *english;
    const char *japanese;
};

// One template for both languages: the same bytes at its id and at the
// second language's id, neither marked with a language.
inline void AddTemplate(zvres::ContainerWriter *pw, unsigned id, const zvres::DialogTemplate &d)
{
    std::vector<uint8_t> bytes = d.Build();
    pw->AddRaw(kDialogType, (uint16_t)id, bytes);
    pw->AddRaw(kDialogType, (uint16_t)(id + kSecondLanguage), bytes);
}

// A template built per language: English and Japanese at its id, English at
// the second language's id.
inline void AddBothLanguages(zvres::ContainerWriter *pw, unsigned id,
                             const std::vector<uint8_t> &english,
                             const std::vector<uint8_t> &japanese)
{
    pw->AddRaw(kDialogType, (uint16_t)id, kEnglish, english);
    pw->AddRaw(kDialogType, (uint16_t)id, kJapanese, japanese);
    pw->AddRaw(kDialogType, (uint16_t)(id + kSecondLanguage), english);
}

// Each string at its id (English, no language) and at the second copy's id in
// both languages.
inline void AddString(zvres::ContainerWriter *pw, unsigned id, const std::string &english,
                      const std::string &japanese)
{
    pw->AddString((uint16_t)id, english);
    pw->AddString((uint16_t)(id + ZV_STRING_SECOND), english, kEnglish);
    pw->AddString((uint16_t)(id + ZV_STRING_SECOND), japanese, kJapanese);
}

template <std::size_t N>
void AddStrings(zvres::ContainerWriter *pw, const TextRow (&rows)[N])
{
    for (const TextRow &r : rows)
        AddString(pw, r.id, r.english, r.japanese);
}

} // namespace uires
