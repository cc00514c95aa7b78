// The loader's table of loaded modules, shared by the loader's sources.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "win/base.h"
#include "zvplat/resources.h"

namespace zvplat::loader {

struct Module
{
    std::string hostPath; // file the module came from
    bool data = false;    // loaded as a data module: resources only
    void *dl = nullptr;   // dlopen handle of a code module; nullptr for a container
    std::shared_ptr<const ResourceContainer> resources; // nullptr when it has none
    int refs = 0;
};

// Guards the table; recursive because a module's constructors may call the loader.
std::recursive_mutex &TableLock();
// The module behind a handle, nullptr when the handle is not a loaded module.
// Call with TableLock() held.
Module *FindModule(HMODULE hModule);

} // namespace zvplat::loader
