// The state each standard control keeps, shared by the control procedures,
// the user gestures and the painting code.
#pragma once

#include <string>
#include <vector>

#include "user/win_object.h"

namespace zvui {

struct ButtonState : ControlState
{
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    HANDLE image = nullptr;
    UINT imageType = IMAGE_BITMAP;
};

struct StaticState : ControlState
{
    HANDLE image = nullptr;
    UINT imageType = IMAGE_BITMAP;
    WORD ordinal = 0; // the icon or bitmap id a template names
};

struct EditState : ControlState
{
    size_t limit = 30000;
    WCHAR password = 0;
    DWORD selStart = 0, selEnd = 0;
    bool modified = false;
};

struct ListItem
{
    std::u16string text;
    LPARAM data = 0;
    bool selected = false;
    UINT height = 0;
};

struct ListState : ControlState
{
    std::vector<ListItem> items;
    int cur = -1;   // single selection
    int caret = -1; // the item with the focus
    int top = 0;
    UINT itemHeight = 13;
    std::vector<int> tabStops;
    bool measured = false;
};

struct ComboState : ControlState
{
    ListState list;
    bool dropped = false;
    size_t limit = 0; // 0: no limit
    UINT selectionHeight = 15;
};

struct ScrollState : ControlState
{
    int min = 0, max = 100;
    UINT page = 0;
    int pos = 0;
};

// List helpers shared by the list box and the combo box.
int ListInsert(ListState &s, int index, const std::u16string &text, LPARAM data, bool sorted);
int ListFind(const ListState &s, int start, const std::u16string &text, bool exact);
bool ListHasStrings(DWORD style, bool combo);

// Button types helpers.
inline DWORD ButtonType(const Window &w)
{
    return w.style & BS_TYPEMASK;
}

} // namespace zvui
