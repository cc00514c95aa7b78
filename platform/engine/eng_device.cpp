// Engine device handles and the printer facts the engine serves through them.
#include <cstring>
#include <mutex>
#include <set>

#include "win/engine.h"
#include "zvplat/engine.h"

namespace {

struct EngineDevice
{
    uint32_t magic;
    zvplat::EngineDeviceSetup setup;
};
constexpr uint32_t kDeviceMagic = 0x45444556; // "VEDE"

std::mutex g_lock;
std::set<EngineDevice *> g_devices;

EngineDevice *deviceOf(HDEV hdev)
{
    auto *dev = reinterpret_cast<EngineDevice *>(hdev);
    std::lock_guard<std::mutex> guard(g_lock);
    return g_devices.count(dev) ? dev : nullptr;
}

} // namespace

namespace zvplat {

HDEV CreateEngineDevice(const EngineDeviceSetup &setup)
{
    auto *dev = new EngineDevice{kDeviceMagic, setup};
    std::lock_guard<std::mutex> guard(g_lock);
    g_devices.insert(dev);
    return reinterpret_cast<HDEV>(dev);
}

void DeleteEngineDevice(HDEV hdev)
{
    auto *dev = reinterpret_cast<EngineDevice *>(hdev);
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_devices.erase(dev) == 0)
            return;
    }
    delete dev;
}

} // namespace zvplat

// The strings stay owned by the device record, as the engine's do.
ZVAPI LPWSTR APIENTRY EngGetPrinterDataFileName(HDEV hdev)
{
    EngineDevice *dev = deviceOf(hdev);
    if (dev == nullptr || dev->setup.dataFile.empty())
        return NULL;
    return dev->setup.dataFile.data();
}

// The graphics DLL's own file.
ZVAPI LPWSTR APIENTRY EngGetDriverName(HDEV hdev)
{
    EngineDevice *dev = deviceOf(hdev);
    if (dev == nullptr || dev->setup.driverPath.empty())
        return NULL;
    return dev->setup.driverPath.data();
}
