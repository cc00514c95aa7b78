// A dialog template read from its RT_DIALOG bytes.
#pragma once

#include <string>
#include <vector>

#include "win/user.h"

namespace zvui {

struct DialogItemDesc
{
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    std::u16string className; // upper case for the predefined classes
    std::u16string text;
    WORD textId = 0; // an ordinal text (icon or bitmap id)
    std::vector<BYTE> createData;
};

struct DialogDesc
{
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::u16string className;
    std::u16string caption;
    WORD pointSize = 8;
    std::u16string face;
    std::vector<DialogItemDesc> items;
};

// false when the bytes are not a whole template (nothing read past `size`).
bool ParseDialogTemplate(const BYTE *p, size_t size, DialogDesc *out);

} // namespace zvui
