// Puts the built "compstui.dll" into the current machine's system folder, as
// Windows has it there; false when it cannot be copied.
#pragma once

bool InstallCompstui();
