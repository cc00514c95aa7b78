// The spooler's files under the root and its printer handles, shared by the
// spooler's sources (layout in zvplat/spooler.h).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "win/base.h"

namespace zvplat::spooler {

using Conf = std::map<std::string, std::string>;

// Host folder of a printer by name (matched ignoring ASCII case); "" when the
// name cannot name a printer.
std::string PrinterFolder(std::string_view utf8Name);
// Host path of a printer data value in a printer folder; "" for a name that is too long.
std::string ValuePath(const std::string &folder, std::string_view utf8Value);

// printer.conf of a printer folder; false when the printer is not installed.
bool ReadConf(const std::string &folder, Conf *conf);
std::string FormatConf(const Conf &conf);

// Whole-file reads and writes. A write goes to a new file that is then
// renamed over the target, so that other processes never see half a file
// and a failed write leaves the old one; it fails with last error set (the
// system's error, ERROR_DISK_FULL for a full disk) and refuses a path that
// leads out of the machine root. A read-change-write of a shared file holds
// a MachineLock on it.
bool ReadBytes(const std::string &path, std::vector<BYTE> *bytes);
bool WriteBytes(const std::string &path, const BYTE *p, size_t cb);

// A name as a file name, one to one: ASCII letters folded to lower case (the
// spooler's names match ignoring case), bytes outside a small safe set as
// %XX, the prefix first so that "." and ".." cannot arise. "" when the result
// is longer than a file name may be.
std::string EncodeName(char prefix, std::string_view utf8);

// Stored text fields: '%', control characters and DEL as %XX, so that a
// field can hold no line break or separator; and back.
std::string EscapeText(std::string_view text);
std::string UnescapeText(std::string_view text);
// True for a name with a control character (below 0x20), which Windows
// allows in no name.
bool HasControlCharacter(std::string_view utf8);
// A unique temporary name beside `path`.
std::string TempBeside(const std::string &path);

// Checks a stored (wide) device mode: its dmSize and dmDriverExtra fit the bytes.
// Returns the length dmSize + dmDriverExtra, or 0 when malformed.
size_t DevModeLength(const std::vector<BYTE> &devMode);
// The ANSI form of a wide device mode (both names converted, the rest kept).
std::vector<BYTE> DevModeToAnsi(const std::vector<BYTE> &devModeW);

struct PrinterHandle
{
    std::string folder;
    DWORD access;
};
// Registers a handle; Find answers nullptr for a handle that is not open.
HANDLE AddHandle(const PrinterHandle &h);
bool FindHandle(HANDLE h, PrinterHandle *out);
bool RemoveHandle(HANDLE h);

// Right to change the printer (printer data, settings).
bool MayAdminister(DWORD access);
// FALSE when the printer's administrator list leaves out the current user.
bool UserMayAdminister(const Conf &conf);

// The start of every query that fills a caller's buffer: the handle is open
// (else ERROR_INVALID_HANDLE) and the size pointer is given (else
// ERROR_INVALID_PARAMETER); *pcbNeeded becomes 0. False with last error set.
bool BeginQuery(HANDLE hPrinter, PrinterHandle *h, LPDWORD pcbNeeded);

// A name argument (value or form) in UTF-8; get() is nullptr for a NULL name.
class NameArg
{
  public:
    explicit NameArg(LPCSTR p);
    explicit NameArg(LPCWSTR p);
    const std::string *get() const { return m_given ? &m_utf8 : nullptr; }

  private:
    std::string m_utf8;
    bool m_given = false;
};

} // namespace zvplat::spooler
