// Registers the window system's own classes on first use.
#include <mutex>

#include "user/win_object.h"

namespace zvui {

// Registers the dialog, control and zvcc window classes, one after another, when
// RegisterSystemClasses is first called.
void RegisterDialogClass();
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterScrollBarClass();

} // namespace zvui

namespace zvcc {
void RegisterTooltipClass();
void RegisterTrackbarClass();
void RegisterUpDownClass();
void RegisterTabClass();
} // namespace zvcc

namespace zvui {

void RegisterSystemClasses()
{
    // Threads that call at the same time wait until the running registration ends. If one throws,
    // the flag stays unset and the next call starts again from the first class.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterDialogClass();
        RegisterButtonClass();
        RegisterStaticClass();
        RegisterEditClass();
        RegisterListBoxClass();
        RegisterComboBoxClass();
        RegisterScrollBarClass();
        zvcc::RegisterTooltipClass();
        zvcc::RegisterTrackbarClass();
        zvcc::RegisterUpDownClass();
        zvcc::RegisterTabClass();
    });
}

} // namespace zvui
