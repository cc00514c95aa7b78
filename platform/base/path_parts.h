// Cutting a Windows path into its components, shared by the mapping onto the
// machine root and the full path of a name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zvplat {

// The components of what follows a path's drive or share prefix, cut at '\'
// and '/': "." is dropped and ".." takes back the component before it, never
// one of the first `fixed` (the server and share of a UNC path).
std::vector<std::string> PathComponents(std::string_view rest, size_t fixed);

} // namespace zvplat
