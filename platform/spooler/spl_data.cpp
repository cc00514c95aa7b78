// Printer data: named values of a printer, one file each. Values are kept as
// the wide forms write them; the ANSI forms convert string types both ways.
#include <cstring>
#include <filesystem>

#include "spl_store.h"
#include "win/spooler.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace fs = std::filesystem;
using namespace zvplat::spooler;

namespace {

// These functions return their status; the same code is also stored as the last error, so callers
// can read either.
DWORD fail(DWORD dwError)
{
    SetLastError(dwError);
    return dwError;
}

// The types whose data is text. The ANSI forms convert these and pass other types through byte for
// byte.
bool isStringType(DWORD dwType)
{
    return dwType == REG_SZ || dwType == REG_EXPAND_SZ || dwType == REG_MULTI_SZ;
}

// Wide string data as ANSI bytes and back (odd trailing bytes are kept as they are).
std::vector<BYTE> wideToAnsi(const std::vector<BYTE> &w)
{
    std::u16string s(w.size() / 2, u'\0');
    std::memcpy(s.data(), w.data(), s.size() * 2);
    std::string a = zvplat::Utf16ToAnsi(s);
    return std::vector<BYTE>(a.begin(), a.end());
}

std::vector<BYTE> ansiToWide(const BYTE *p, DWORD cb)
{
    // The view spans all cb bytes, so zeros between or after strings do not shorten the input.
    std::u16string s = zvplat::AnsiToUtf16(std::string_view(reinterpret_cast<const char *>(p), cb));
    std::vector<BYTE> w(s.size() * 2);
    std::memcpy(w.data(), s.data(), w.size());
    return w;
}

// The folder of an open handle whose printer still exists; 0 or an error.
DWORD printerOf(HANDLE hPrinter, PrinterHandle *h)
{
    if (!FindHandle(hPrinter, h))
        return ERROR_INVALID_HANDLE;
    // A handle can outlive its printer, so the printer's configuration file is looked for on each
    // call.
    if (!fs::exists(fs::path(h->folder) / "printer.conf"))
        return ERROR_INVALID_PRINTER_NAME;
    return ERROR_SUCCESS;
}

// Reads the value file, converts text for the ANSI caller, reports type and size, then copies if
// the buffer is large enough. Nothing is copied partially.
DWORD getData(HANDLE hPrinter, const std::string *name, LPDWORD pType, LPBYTE pData, DWORD nSize,
              LPDWORD pcbNeeded, bool ansi)
{
    PrinterHandle h;
    if (DWORD dwError = printerOf(hPrinter, &h))
        return fail(dwError);
    if (name == nullptr || pcbNeeded == NULL)
        return fail(ERROR_INVALID_PARAMETER);
    *pcbNeeded = 0;
    std::string path = ValuePath(h.folder, *name);
    std::vector<BYTE> file;
    // A name that yields no path is reported like a value that does not exist, whereas setData
    // calls it an invalid parameter.
    if (path.empty() || !ReadBytes(path, &file))
        return fail(ERROR_FILE_NOT_FOUND);
    // The file starts with the type in four bytes, low byte first, and the data follows. Exactly 4
    // bytes is a valid empty value.
    if (file.size() < 4)
        return fail(ERROR_INVALID_DATA);
    DWORD dwType = file[0] | (file[1] << 8) | (file[2] << 16) | ((DWORD)file[3] << 24);
    std::vector<BYTE> value(file.begin() + 4, file.end());
    // Converted before the size is taken, so *pcbNeeded and the nSize test count ANSI bytes: the
    // wide text "AB" fills 4 bytes in the file but needs 2 here.
    if (ansi && isStringType(dwType))
        value = wideToAnsi(value);
    // Type and size are set before the buffer is tested, so a caller that gets ERROR_MORE_DATA
    // knows what to allocate.
    if (pType)
        *pType = dwType;
    *pcbNeeded = (DWORD)value.size();
    // This comes before the null test on purpose: a null buffer with nSize 0 is a size query and
    // gets ERROR_MORE_DATA. Null is an invalid parameter only when nSize claims enough room.
    if (nSize < value.size())
        return fail(ERROR_MORE_DATA);
    if (pData == NULL && !value.empty())
        return fail(ERROR_INVALID_PARAMETER);
    if (!value.empty())
        std::memcpy(pData, value.data(), value.size());
    return ERROR_SUCCESS;
}

// Stores the type and data as given, without conversion; SetPrinterDataA has turned text into
// UTF-16 by then. An existing handle and valid arguments are required before the access right is
// looked at.
DWORD setData(HANDLE hPrinter, const std::string *name, DWORD dwType, const BYTE *pData,
              DWORD cbData)
{
    PrinterHandle h;
    if (DWORD dwError = printerOf(hPrinter, &h))
        return fail(dwError);
    if (name == nullptr || (pData == NULL && cbData > 0))
        return fail(ERROR_INVALID_PARAMETER);
    // The decision rests on the access kept with the handle. Reading a value needs no such right.
    if (!MayAdminister(h.access))
        return fail(ERROR_ACCESS_DENIED);
    std::string path = ValuePath(h.folder, *name);
    if (path.empty())
        return fail(ERROR_INVALID_PARAMETER);
    std::vector<BYTE> value(pData, pData + cbData);
    std::vector<BYTE> file(4 + value.size());
    // Low byte first, matching getData whatever the byte order of the machine: type 1 is written
    // as 01 00 00 00.
    for (int i = 0; i < 4; i++)
        file[i] = (BYTE)(dwType >> (8 * i));
    if (!value.empty())
        std::memcpy(file.data() + 4, value.data(), value.size());
    // Relies on WriteBytes leaving its reason in the last error, so no other call may come
    // between.
    if (!WriteBytes(path, file.data(), file.size()))
        return fail(GetLastError());
    return ERROR_SUCCESS;
}

DWORD deleteData(HANDLE hPrinter, const std::string *name)
{
    PrinterHandle h;
    if (DWORD dwError = printerOf(hPrinter, &h))
        return fail(dwError);
    if (name == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    if (!MayAdminister(h.access))
        return fail(ERROR_ACCESS_DENIED);
    std::string path = ValuePath(h.folder, *name);
    std::error_code ec;
    // remove returns false with ec clear when the file does not exist, and sets ec when deleting
    // fails. An empty path skips the call, leaves ec clear and so also counts as not found.
    if (path.empty() || !fs::remove(path, ec))
        return fail(ec ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return ERROR_SUCCESS;
}

} // namespace

ZVAPI DWORD WINAPI GetPrinterDataA(HANDLE hPrinter, LPSTR pValueName, LPDWORD pType, LPBYTE pData,
                                   DWORD nSize, LPDWORD pcbNeeded) noexcept
{
    return zvplat::StatusEntry(__func__, [&]() -> DWORD {
        // The NameArg temporary lives until the end of this statement, so the pointer from get()
        // stays valid throughout the call. The last argument asks for text as ANSI.
        return getData(hPrinter, NameArg(pValueName).get(), pType, pData, nSize, pcbNeeded, true);
    });
}

ZVAPI DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData,
                                   DWORD nSize, LPDWORD pcbNeeded) noexcept
{
    return zvplat::StatusEntry(__func__, [&]() -> DWORD {
        return getData(hPrinter, NameArg(pValueName).get(), pType, pData, nSize, pcbNeeded, false);
    });
}

// String data is kept as the wide form writes it.
ZVAPI DWORD WINAPI SetPrinterDataA(HANDLE hPrinter, LPSTR pValueName, DWORD Type, LPBYTE pData,
                                   DWORD cbData) noexcept
{
    return zvplat::StatusEntry(__func__, [&] {
        zvplat::WideArg name(pValueName);
        // Null data with a nonzero count also goes straight on, so that setData refuses it before
        // ansiToWide could read through the null pointer.
        if (!isStringType(Type) || (pData == NULL && cbData > 0))
            return SetPrinterDataW(hPrinter, name.get(), Type, pData, cbData);
        std::vector<BYTE> wide = ansiToWide(pData, cbData);
        // The size passed on is that of the converted data, not cbData: 3 ASCII bytes become 6.
        return SetPrinterDataW(hPrinter, name.get(), Type, wide.data(), (DWORD)wide.size());
    });
}

ZVAPI DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData,
                                   DWORD cbData) noexcept
{
    return zvplat::StatusEntry(__func__, [&]() -> DWORD {
        return setData(hPrinter, NameArg(pValueName).get(), Type, pData, cbData);
    });
}

ZVAPI DWORD WINAPI DeletePrinterDataA(HANDLE hPrinter, LPSTR pValueName) noexcept
{
    return zvplat::StatusEntry(__func__, [&] {
        // Holds the converted name for the duration of the wide call, which does all checks and
        // the deletion.
        zvplat::WideArg name(pValueName);
        return DeletePrinterDataW(hPrinter, name.get());
    });
}

ZVAPI DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) noexcept
{
    return zvplat::StatusEntry(
        __func__, [&]() -> DWORD { return deleteData(hPrinter, NameArg(pValueName).get()); });
}
