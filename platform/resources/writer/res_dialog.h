// Dialog templates for resource containers: a readable description of a
// dialog and its controls, written in the RT_DIALOG layout that zvplat/ui.h
// describes. Positions and sizes are in dialog units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zvres {

// The predefined control classes, stored as ordinals.
enum : uint16_t
{
    DLG_BUTTON = 0x80,
    DLG_EDIT = 0x81,
    DLG_STATIC = 0x82,
    DLG_LISTBOX = 0x83,
    DLG_SCROLLBAR = 0x84,
    DLG_COMBOBOX = 0x85,
};

struct DialogItem
{
    uint32_t style = 0; // WS_CHILD is added, and WS_VISIBLE unless hidden
    bool hidden = false;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t id = 0;
    uint16_t classAtom = 0; // one of DLG_*, or 0 with className
    std::string className;  // UTF-8, for the common controls
    std::string text;       // UTF-8
    uint16_t textId = 0;    // nonzero: the text is this ordinal (an icon or bitmap id)
};

struct DialogTemplate
{
    uint32_t style = 0; // DS_SETFONT is added when a font is given
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string className; // "" for the dialog class
    std::string caption;
    uint16_t pointSize = 8;
    std::string face = "MS Shell Dlg";
    std::vector<DialogItem> items;

    // The template's bytes; throws std::invalid_argument on bad UTF-8 or
    // more than 65535 items.
    std::vector<uint8_t> Build() const;
};

} // namespace zvres
