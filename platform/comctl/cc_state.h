// The state of the common controls, shared by their procedures, the user
// gestures and the painting code.
#pragma once

#include <vector>

#include "user/win_object.h"
#include "win/comctl.h"

namespace zvcc {

struct Tool
{
    TOOLINFOW info{};
    std::u16string text; // a copy of a text the caller gave (not a callback or an id)
};

struct TooltipState : zvui::ControlState
{
    std::vector<Tool> tools;
    std::vector<MSG> relayed;
    bool active = true;
};

struct TrackbarState : zvui::ControlState
{
    int min = 0, max = 100, pos = 0;
    int page = 20, line = 1, ticFreq = 1;
};

struct UpDownState : zvui::ControlState
{
    int min = 100, max = 0, pos = 0; // Windows' default range runs downwards
    HWND buddy = nullptr;
};

struct TabState : zvui::ControlState
{
    std::vector<std::u16string> titles;
    int cur = -1;
};

} // namespace zvcc
