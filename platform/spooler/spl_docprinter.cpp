// Printer documents started and ended by a program (StartDocPrinter,
// EndDocPrinter): each document becomes a job of the printer that GetJob
// reads back while it is open, and is gone again when it ends. What a
// program writes into it (WritePrinter) goes raw to the printer's port file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "win/process.h"
#include "win/spooler.h"
#include "win/strings.h"
#include "zvplat/spooler.h"
#include "zvplat/spoolside.h"
#include "base/entry.h"

namespace {

std::mutex g_lock;
std::map<HANDLE, DWORD> g_documents; // printer handle -> its open document's job

} // namespace

// The ANSI form converts the document name and starts through the wide form.
ZVAPI DWORD WINAPI StartDocPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) noexcept
{
    return zvplat::Entry(__func__, (DWORD)0, [&]() -> DWORD {
        if ((Level != 1 && Level != 2) || pDocInfo == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Both levels begin with the document name, the only field kept.
        zvplat::WideArg name(((const DOC_INFO_1A *)pDocInfo)->pDocName);
        DOC_INFO_1W wide = {name.get(), NULL, NULL};
        return StartDocPrinterW(hPrinter, 1, (LPBYTE)&wide);
    });
}

// The job record holds its names in UTF-8, so a name outside the code page
// keeps its text.
ZVAPI DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) noexcept
{
    return zvplat::Entry(__func__, (DWORD)0, [&]() -> DWORD {
        if ((Level != 1 && Level != 2) || pDocInfo == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Both levels begin with the document name; the other fields are not used here.
        const DOC_INFO_1W *pdi = (const DOC_INFO_1W *)pDocInfo;
        DWORD cbNeeded = 0;
        GetPrinterW(hPrinter, 2, NULL, 0, &cbNeeded);
        if (cbNeeded == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        std::vector<BYTE> printer(cbNeeded);
        if (!GetPrinterW(hPrinter, 2, printer.data(), cbNeeded, &cbNeeded))
            return 0;
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_documents.count(hPrinter)) { // one document at a time per handle
            SetLastError(ERROR_INVALID_PRINTER_STATE);
            return 0;
        }
        zvplat::SpoolJobRecord rec;
        rec.printerName =
            zvplat::Utf16ToUtf8(((const PRINTER_INFO_2W *)printer.data())->pPrinterName);
        rec.document = pdi->pDocName ? zvplat::Utf16ToUtf8(pdi->pDocName) : "";
        CHAR szName[MAX_PATH];
        DWORD cch = sizeof szName;
        if (GetComputerNameA(szName, &cch))
            rec.machineName = "\\\\" + zvplat::AnsiToUtf8(szName);
        cch = sizeof szName;
        if (GetUserNameA(szName, &cch))
            rec.userName = zvplat::AnsiToUtf8(szName);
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

ZVAPI BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf,
                               LPDWORD pcWritten) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (pcWritten != NULL)
            *pcWritten = 0;
        if (pBuf == NULL && cbBuf != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        {
            std::lock_guard<std::mutex> lock(g_lock);
            if (!g_documents.count(hPrinter)) {
                SetLastError(ERROR_INVALID_HANDLE);
                return FALSE;
            }
        }
        std::string path = zvplat::PrinterPortHostPath(hPrinter);
        if (path.empty())
            return FALSE;
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
        const BYTE *pb = (const BYTE *)pBuf;
        DWORD cbDone = 0;
        while (cbDone < cbBuf) {
            ssize_t n = ::write(fd, pb + cbDone, cbBuf - cbDone);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            cbDone += (DWORD)n;
        }
        ::close(fd);
        if (pcWritten != NULL)
            *pcWritten = cbDone;
        if (cbDone != cbBuf) {
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
        return TRUE;
    });
}
