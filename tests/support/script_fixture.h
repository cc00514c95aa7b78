// A test fixture on top of another whose tests drive dialogs through the
// platform's scripted user: each test starts and ends on an empty script and
// empty message box and help logs.
#pragma once

#include "zvplat/ui.h"

template <class Base>
class ScriptedTest : public Base
{
  protected:
    void SetUp() override
    {
        Base::SetUp();
        zvplat::ui::ClearScript();
        zvplat::ui::ClearLogs();
    }
    void TearDown() override
    {
        zvplat::ui::ClearScript();
        Base::TearDown();
    }
};

// Releases a handle or pointer that may be unset, and unsets it.
template <class H, class F>
void Release(H &h, F free)
{
    if (h)
        free(h);
    h = NULL;
}
