// The graphics engine's driving side: loads the graphics DLL of an installed
// printer and calls its entries in the order the engine does for a document.
// Not a Windows interface.
#pragma once

#include <string>
#include <vector>

#include "win/engine.h"

namespace zvplat {

class EngineSession
{
  public:
    EngineSession() = default;
    EngineSession(const EngineSession &) = delete;
    EngineSession &operator=(const EngineSession &) = delete;
    ~EngineSession();

    // Opens the printer, makes the engine's device record from its driver
    // information, loads the graphics DLL and enables the driver. false with
    // the failing call's last error.
    bool Open(const std::string &printerName, ULONG iEngineVersion = DDI_DRIVER_VERSION_NT4);

    // The driver's entry for a DDI index, nullptr when it gave none.
    PFN Entry(ULONG iFunc) const { return iFunc < INDEX_LAST ? m_entries[iFunc] : nullptr; }
    template <typename T>
    T Fn(ULONG iFunc) const
    {
        return reinterpret_cast<T>(Entry(iFunc));
    }

    // Device and surface set-up as the engine does it: DrvEnablePDEV with the
    // given device mode (nullptr: none), DrvCompletePDEV, DrvEnableSurface.
    // The driver's surface must be one the engine made (EngCreateDeviceSurface
    // or EngCreateBitmap); the engine locks it for the drawing entries.
    bool EnableDevice(DEVMODEW *pdm);
    // The device surface the engine hands to drawing entries (before the
    // device is enabled, an empty record).
    SURFOBJ *Surface() { return m_pso ? m_pso : &m_surface; }
    // The drawing entries the driver hooked on its surface (HOOK_...).
    FLONG Hooks() const;
    DHPDEV PDev() const { return m_dhpdev; }
    // What the driver reported at DrvEnablePDEV.
    const GDIINFO &GdiInfo() const { return m_gdiInfo; }
    const DEVINFO &DevInfo() const { return m_devInfo; }

    bool StartDoc(const std::u16string &docName, DWORD dwJobId);
    bool StartPage();
    bool SendPage();
    bool EndDoc();
    // DrvDisableSurface and DrvDisablePDEV, when enabled.
    void DisableDevice();
    // A reset between documents, as the engine does it: DrvEnablePDEV of a new
    // device, DrvResetPDEV(old, new), DrvCompletePDEV and DrvEnableSurface of
    // the new one, then DrvDisableSurface and DrvDisablePDEV of the old one.
    bool ResetDevice(DEVMODEW *pdm);
    ULONG Escape(ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);

    HANDLE Printer() const { return m_hPrinter; }
    HDEV Device() const { return m_hdev; }

  private:
    HANDLE m_hPrinter = nullptr;
    HDEV m_hdev = nullptr;
    HMODULE m_hGraphics = nullptr;
    DHPDEV m_dhpdev = nullptr;
    HSURF m_hsurf = nullptr;
    SURFOBJ m_surface = {};
    SURFOBJ *m_pso = nullptr; // the locked device surface
    std::u16string m_printerName;
    std::u16string m_driverName;
    GDIINFO m_gdiInfo = {};
    DEVINFO m_devInfo = {};
    PFN m_entries[INDEX_LAST] = {};
};

} // namespace zvplat
