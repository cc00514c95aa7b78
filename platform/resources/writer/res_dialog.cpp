// Writes dialog templates in the RT_DIALOG layout.
#include "res_dialog.h"

#include <stdexcept>

#include "res_writer.h"

namespace zvres {
namespace {

constexpr uint32_t kChild = 0x40000000u;
constexpr uint32_t kVisible = 0x10000000u;
constexpr uint32_t kSetFont = 0x40u;

void u16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back((uint8_t)(v & 0xFF));
    out.push_back((uint8_t)(v >> 8));
}

void u32(std::vector<uint8_t> &out, uint32_t v)
{
    u16(out, (uint16_t)(v & 0xFFFF));
    u16(out, (uint16_t)(v >> 16));
}

void text(std::vector<uint8_t> &out, const std::string &utf8)
{
    for (char16_t c : Utf8ToUtf16(utf8))
        u16(out, c);
    u16(out, 0);
}

void align4(std::vector<uint8_t> &out)
{
    while (out.size() % 4)
        out.push_back(0);
}

} // namespace

std::vector<uint8_t> DialogTemplate::Build() const
{
    if (items.size() > 0xFFFF)
        throw std::invalid_argument("dialog template: too many items");
    std::vector<uint8_t> out;
    bool font = !face.empty();
    u32(out, style | (font ? kSetFont : 0));
    u32(out, exStyle);
    u16(out, (uint16_t)items.size());
    u16(out, (uint16_t)x);
    u16(out, (uint16_t)y);
    u16(out, (uint16_t)cx);
    u16(out, (uint16_t)cy);
    u16(out, 0); // no menu
    if (className.empty())
        u16(out, 0);
    else
        text(out, className);
    text(out, caption);
    if (font) {
        u16(out, pointSize);
        text(out, face);
    }
    for (const DialogItem &it : items) {
        align4(out);
        u32(out, it.style | kChild | (it.hidden ? 0u : kVisible));
        u32(out, it.exStyle);
        u16(out, (uint16_t)it.x);
        u16(out, (uint16_t)it.y);
        u16(out, (uint16_t)it.cx);
        u16(out, (uint16_t)it.cy);
        u16(out, it.id);
        if (it.classAtom != 0) {
            u16(out, 0xFFFF);
            u16(out, it.classAtom);
        } else
            text(out, it.className);
        if (it.textId != 0) {
            u16(out, 0xFFFF);
            u16(out, it.textId);
        } else
            text(out, it.text);
        u16(out, 0); // no creation data
    }
    return out;
}

} // namespace zvres
