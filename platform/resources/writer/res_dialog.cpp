// Writes dialog templates in the RT_DIALOG layout.
#include "res_dialog.h"

#include <stdexcept>

#include "le.h"
#include "res_writer.h"

namespace zvres {
namespace {

constexpr uint32_t kChild = 0x40000000u;
constexpr uint32_t kVisible = 0x10000000u;
constexpr uint32_t kSetFont = 0x40u;

// Writes zero-terminated UTF-16. An empty string becomes a single zero unit, and malformed UTF-8
// throws from the conversion.
void text(std::vector<uint8_t> &out, const std::string &utf8)
{
    for (char16_t c : Utf8ToUtf16(utf8))
        LeAppend16(out, c);
    LeAppend16(out, 0);
}

// Pads relative to the start of the template, so the alignment holds in the container because
// resource data starts there at a multiple of 4.
void align4(std::vector<uint8_t> &out)
{
    while (out.size() % 4)
        out.push_back(0);
}

} // namespace

std::vector<uint8_t> DialogTemplate::Build() const
{
    // The count is stored in 16 bits; a larger one would be cut by the cast below.
    if (items.size() > 0xFFFF)
        throw std::invalid_argument("dialog template: too many items");
    std::vector<uint8_t> out;
    bool font = !face.empty();
    // The style bit tells a reader that a point size and face name follow the caption, so it is
    // set by the same condition that writes them.
    LeAppend32(out, style | (font ? kSetFont : 0));
    LeAppend32(out, exStyle);
    LeAppend16(out, (uint16_t)items.size());
    LeAppend16(out, (uint16_t)x);
    LeAppend16(out, (uint16_t)y);
    LeAppend16(out, (uint16_t)cx);
    LeAppend16(out, (uint16_t)cy);
    LeAppend16(out, 0); // no menu
    if (className.empty())
        LeAppend16(out, 0);
    else
        text(out, className);
    text(out, caption);
    if (font) {
        LeAppend16(out, pointSize);
        text(out, face);
    }
    for (const DialogItem &it : items) {
        // Padding goes before an item, so none follows the last one.
        align4(out);
        LeAppend32(out, it.style | kChild | (it.hidden ? 0u : kVisible));
        LeAppend32(out, it.exStyle);
        LeAppend16(out, (uint16_t)it.x);
        LeAppend16(out, (uint16_t)it.y);
        LeAppend16(out, (uint16_t)it.cx);
        LeAppend16(out, (uint16_t)it.cy);
        LeAppend16(out, it.id);
        // 0xFFFF announces an ordinal instead of a string: DLG_EDIT is written as 0xFFFF, 0x0081.
        // A nonzero classAtom wins over className.
        if (it.classAtom != 0) {
            LeAppend16(out, 0xFFFF);
            LeAppend16(out, it.classAtom);
        } else
            text(out, it.className);
        if (it.textId != 0) {
            LeAppend16(out, 0xFFFF);
            LeAppend16(out, it.textId);
        } else
            text(out, it.text);
        LeAppend16(out, 0); // no creation data
    }
    return out;
}

} // namespace zvres
