// The engine's calls into a graphics DLL for one printer and its documents.
#include <cstring>

#include "win/loader.h"
#include "win/spooler.h"
#include "zvplat/engine.h"
#include "zvplat/engine_objects.h"
#include "zvplat/engine_session.h"
#include "zvplat/machine.h"

namespace zvplat {

// Runs one printer's graphics DLL through its life. Open gets the printer, creates the engine
// device, loads the DLL and binds its entries to that device; EnableDevice then builds the PDEV
// and its surface, and the document calls follow. ResetDevice swaps in a PDEV for a new DEVMODEW,
// and DisableDevice takes the current one down. The destructor disables the device first, because
// that calls into the DLL it frees next, and closes the printer handle last, since device and
// driver were both given it.
EngineSession::~EngineSession()
{
    DisableDevice();
    if (m_hGraphics)
        FreeLibrary(m_hGraphics);
    if (m_hdev) {
        UnbindEngineDriver(m_hdev);
        DeleteEngineDevice(m_hdev);
    }
    if (m_hPrinter)
        ClosePrinter(m_hPrinter);
}

// A false return leaves whatever was already acquired in the members; the destructor releases it,
// so Open has no clean-up of its own.
bool EngineSession::Open(const std::string &printerName, ULONG iEngineVersion)
{
    // Opened by its wide name: a name outside the system code page has no ANSI form.
    m_printerName = Utf8ToUtf16(printerName);
    if (!OpenPrinterW(m_printerName.data(), &m_hPrinter, NULL))
        return false;

    DWORD cb = 0;
    // The first call has no buffer and only reports the size needed in cb; the second fills the
    // buffer.
    GetPrinterDriverW(m_hPrinter, NULL, 2, NULL, 0, &cb);
    std::vector<BYTE> info(cb);
    if (cb == 0 || !GetPrinterDriverW(m_hPrinter, NULL, 2, info.data(), cb, &cb))
        return false;
    auto *di = reinterpret_cast<DRIVER_INFO_2W *>(info.data());

    EngineDeviceSetup setup;
    setup.dataFile = di->pDataFile ? di->pDataFile : u"";
    setup.driverName = di->pName ? di->pName : u"";
    setup.driverPath = di->pDriverPath ? di->pDriverPath : u"";
    m_driverName = setup.driverName;
    setup.printerName = m_printerName;
    setup.hPrinter = m_hPrinter;
    m_hdev = CreateEngineDevice(setup);

    m_hGraphics = LoadLibraryW(di->pDriverPath);
    if (m_hGraphics == NULL)
        return false;
    // The Windows 2000 engine drives a user-mode graphics DLL in the
    // application's process: the driver must say it is one.
    if (iEngineVersion >= DDI_DRIVER_VERSION_NT5) {
        typedef BOOL (*PFN_QueryDriverInfo)(DWORD, PVOID, DWORD, PDWORD);
        auto pfnQuery = reinterpret_cast<PFN_QueryDriverInfo>(
            GetProcAddress(m_hGraphics, "DrvQueryDriverInfo"));
        // Starts at 0, so a DLL that reports success without writing an answer is refused too.
        DWORD dwUserMode = 0, cbNeeded = 0;
        if (pfnQuery == NULL ||
            !pfnQuery(1 /* user-mode query */, &dwUserMode, sizeof(dwUserMode), &cbNeeded) ||
            !dwUserMode) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
    }
    auto pfnEnable =
        reinterpret_cast<PFN_DrvEnableDriver>(GetProcAddress(m_hGraphics, "DrvEnableDriver"));
    if (pfnEnable == NULL)
        return false;
    DRVENABLEDATA ded;
    memset(&ded, 0, sizeof(ded));
    if (!pfnEnable(iEngineVersion, sizeof(ded), &ded))
        return false;
    // An index of INDEX_LAST or above has no slot and is skipped; if an index is listed twice, the
    // later one wins.
    for (ULONG i = 0; i < ded.c; i++)
        if (ded.pdrvfn[i].iFunc < INDEX_LAST)
            m_entries[ded.pdrvfn[i].iFunc] = ded.pdrvfn[i].pfn;
    // The engine calls back into the driver (brush realisation, DrvCopyBits
    // for its own drawing) through the device.
    BindEngineDriver(m_hdev, m_entries, INDEX_LAST);
    return true;
}

// Needs the entries Open collected and no PDEV yet: a second call without DisableDevice returns
// false and leaves the current device alone.
bool EngineSession::EnableDevice(DEVMODEW *pdm)
{
    auto pfnEnablePDev = Fn<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
    auto pfnComplete = Fn<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV);
    auto pfnSurface = Fn<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface);
    if (!pfnEnablePDev || !pfnComplete || !pfnSurface || m_dhpdev)
        return false;
    // The device name a printer driver gets is its driver (model) name; the
    // capability records are the engine's, cleared for every PDEV.
    memset(&m_gdiInfo, 0, sizeof(m_gdiInfo));
    memset(&m_devInfo, 0, sizeof(m_devInfo));
    m_dhpdev = pfnEnablePDev(
        pdm, nullptr, 0, nullptr, sizeof(m_gdiInfo), reinterpret_cast<ULONG *>(&m_gdiInfo),
        sizeof(m_devInfo), &m_devInfo, m_hdev,
        m_driverName.empty() ? m_printerName.data() : m_driverName.data(), m_hPrinter);
    if (m_dhpdev == NULL)
        return false;
    // Must come before DrvEnableSurface: EngAssociateSurface, which a driver calls while making
    // its surface, copies the PDEV recorded here.
    SetEngineDriverPDev(m_hdev, m_dhpdev);
    pfnComplete(m_dhpdev, m_hdev);
    m_hsurf = pfnSurface(m_dhpdev);
    // m_dhpdev stays set, so DisableDevice still disables the PDEV, but skips DrvDisableSurface
    // because m_hsurf is NULL.
    if (m_hsurf == NULL)
        return false;
    m_pso = EngLockSurface(m_hsurf);
    return m_pso != nullptr;
}

FLONG EngineSession::Hooks() const
{
    return SurfaceHooks(m_pso);
}

bool EngineSession::StartDoc(const std::u16string &docName, DWORD dwJobId)
{
    auto pfn = Fn<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
    // DrvStartDoc takes a writable string, and docName is const.
    std::u16string name = docName;
    return pfn && pfn(Surface(), name.data(), dwJobId);
}

bool EngineSession::StartPage()
{
    auto pfn = Fn<PFN_DrvStartPage>(INDEX_DrvStartPage);
    return pfn && pfn(Surface());
}

bool EngineSession::SendPage()
{
    auto pfn = Fn<PFN_DrvSendPage>(INDEX_DrvSendPage);
    return pfn && pfn(Surface());
}

bool EngineSession::EndDoc()
{
    auto pfn = Fn<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
    return pfn && pfn(Surface(), 0);
}

// Undoes EnableDevice in reverse: surface before PDEV. The members are cleared on the way, so a
// second call, such as the destructor's, returns at once.
void EngineSession::DisableDevice()
{
    if (m_dhpdev == NULL)
        return;
    if (m_pso != nullptr) {
        EngUnlockSurface(m_pso);
        m_pso = nullptr;
    }
    if (m_hsurf != NULL) {
        if (auto pfn = Fn<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface))
            pfn(m_dhpdev);
        m_hsurf = NULL;
    }
    if (auto pfn = Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV))
        pfn(m_dhpdev);
    m_dhpdev = NULL;
    SetEngineDriverPDev(m_hdev, nullptr);
}

} // namespace zvplat

namespace zvplat {

// Builds the new PDEV beside the old one, lets DrvResetPDEV carry state across, and changes the
// members only once the new surface exists.
bool EngineSession::ResetDevice(DEVMODEW *pdm)
{
    auto pfnEnablePDev = Fn<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
    auto pfnReset = Fn<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
    auto pfnComplete = Fn<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV);
    auto pfnSurface = Fn<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface);
    auto pfnDisableSurface = Fn<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface);
    auto pfnDisablePDev = Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV);
    // All six entries are required up front, so the swap cannot stop halfway for want of one.
    if (!pfnEnablePDev || !pfnReset || !pfnComplete || !pfnSurface || !pfnDisableSurface ||
        !pfnDisablePDev || m_dhpdev == NULL)
        return false;
    GDIINFO gi = {};
    DEVINFO di = {};
    DHPDEV dhpdevNew = pfnEnablePDev(
        pdm, nullptr, 0, nullptr, sizeof(gi), reinterpret_cast<ULONG *>(&gi), sizeof(di), &di,
        m_hdev, m_driverName.empty() ? m_printerName.data() : m_driverName.data(), m_hPrinter);
    if (dhpdevNew == NULL)
        return false;
    if (!pfnReset(m_dhpdev, dhpdevNew)) {
        pfnDisablePDev(dhpdevNew);
        return false;
    }
    pfnComplete(dhpdevNew, m_hdev);
    SetEngineDriverPDev(m_hdev, dhpdevNew);
    HSURF hsurfNew = pfnSurface(dhpdevNew);
    if (hsurfNew == NULL) {
        pfnDisablePDev(dhpdevNew);
        // The binding already names the new PDEV, so it is put back to the old one, which the
        // members still hold.
        SetEngineDriverPDev(m_hdev, m_dhpdev);
        return false;
    }
    // The old device goes after the new one has its surface.
    if (m_pso != nullptr)
        EngUnlockSurface(m_pso);
    pfnDisableSurface(m_dhpdev);
    pfnDisablePDev(m_dhpdev);
    m_dhpdev = dhpdevNew;
    m_hsurf = hsurfNew;
    m_gdiInfo = gi;
    m_devInfo = di;
    m_pso = EngLockSurface(m_hsurf);
    return m_pso != nullptr;
}

ULONG EngineSession::Escape(ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut)
{
    auto pfn = Fn<PFN_DrvEscape>(INDEX_DrvEscape);
    // 0 is also DrvEscape's answer for an escape it does not implement.
    return pfn ? pfn(Surface(), iEsc, cjIn, pvIn, cjOut, pvOut) : 0;
}

} // namespace zvplat
