// Printer documents started and ended by a program (StartDocPrinter,
// EndDocPrinter): each document becomes a job of the printer that GetJob
// reads back while it is open, and is gone again when it ends.
#include <map>
#include <mutex>
#include <vector>

#include "win/process.h"
#include "win/spooler.h"
#include "zvplat/spoolside.h"
#include "base/entry.h"

namespace {

std::mutex g_lock;
std::map<HANDLE, DWORD> g_documents; // printer handle -> its open document's job

} // namespace

ZVAPI DWORD WINAPI StartDocPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) noexcept
{
    return zvplat::Entry(__func__, (DWORD)0, [&]() -> DWORD {
        if ((Level != 1 && Level != 2) || pDocInfo == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Both levels begin with the document name.
        const DOC_INFO_1A *pdi = (const DOC_INFO_1A *)pDocInfo;
        DWORD cbNeeded = 0;
        GetPrinterA(hPrinter, 2, NULL, 0, &cbNeeded);
        if (cbNeeded == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        std::vector<BYTE> printer(cbNeeded);
        if (!GetPrinterA(hPrinter, 2, printer.data(), cbNeeded, &cbNeeded))
            return 0;
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_documents.count(hPrinter)) { // one document at a time per handle
            SetLastError(ERROR_INVALID_PRINTER_STATE);
            return 0;
        }
        zvplat::SpoolJobRecord rec;
        rec.printerName = ((const PRINTER_INFO_2A *)printer.data())->pPrinterName;
        rec.document = pdi->pDocName ? pdi->pDocName : "";
        CHAR szName[MAX_PATH];
        DWORD cch = sizeof szName;
        if (GetComputerNameA(szName, &cch))
            rec.machineName = std::string("\\\\") + szName;
        cch = sizeof szName;
        if (GetUserNameA(szName, &cch))
            rec.userName = szName;
        DWORD dwJob = zvplat::AddSpoolJob(rec);
        if (dwJob != 0)
            g_documents[hPrinter] = dwJob;
        return dwJob;
    });
}

ZVAPI BOOL WINAPI EndDocPrinter(HANDLE hPrinter) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        std::lock_guard<std::mutex> lock(g_lock);
        auto it = g_documents.find(hPrinter);
        if (it == g_documents.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        zvplat::RemoveSpoolJob(it->second);
        g_documents.erase(it);
        return TRUE;
    });
}
