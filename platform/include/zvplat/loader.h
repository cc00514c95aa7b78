// What the module loader tells the other areas of the platform about a loaded
// module. Not a Windows interface.
#pragma once

#include <memory>
#include <string>

#include "win/base.h"

namespace zvplat {

class ResourceContainer;

// Host path of the file a module was loaded from ("" for an unknown handle).
// Works for data modules too, unlike GetModuleFileName.
std::string ModuleHostPath(HMODULE hModule);

// The resources of a loaded module. Returns nullptr with *pdwError set to
// ERROR_INVALID_HANDLE for an unknown handle, or ERROR_RESOURCE_DATA_NOT_FOUND
// for a module without resources.
std::shared_ptr<const ResourceContainer> ModuleResources(HMODULE hModule, DWORD *pdwError);

} // namespace zvplat
