// The engine stand-in's device records: what the engine knows about the
// printer a driver is enabled for. Not a Windows interface.
#pragma once

#include <string>

#include "win/engine.h"

namespace zvplat {

struct EngineDeviceSetup
{
    std::u16string dataFile;   // full Windows path of the driver data file
    std::u16string driverName; // the printer's driver (model) name
    std::u16string driverPath; // full Windows path of the graphics DLL
    std::u16string printerName;
    HANDLE hPrinter = nullptr; // spooler handle handed to the driver
};

// An engine device handle as DrvCompletePDEV and the Eng services receive it.
HDEV CreateEngineDevice(const EngineDeviceSetup &setup);
void DeleteEngineDevice(HDEV hdev);

// Pool tag of the last EngAllocMem call (tests check the driver's tag).
ULONG LastEngAllocTag();

} // namespace zvplat
