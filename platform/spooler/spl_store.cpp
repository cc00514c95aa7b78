// Printer folders, their files and the printer handles of this process.
#include "spl_store.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "base/shared_file.h"
#include "win/files.h"
#include "win/spooler.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;

namespace zvplat::spooler {
namespace {

// Maps printer and value names to paths under the machine root, reads and writes the files there,
// and tracks open printer handles. Names pass through encodeName before they become path parts,
// and printer.conf values are escaped on writing and unescaped on reading. Device modes are
// measured by DevModeLength before DevModeToAnsi rebuilds them with byte-wide names. The handle
// table is shared by all threads under g_lock, and BeginQuery looks a handle up there before a
// query goes on.
constexpr size_t kMaxFileName = 240;

// A name as a file name: ASCII folded to lower case, bytes outside a small
// safe set written as %XX. The prefix keeps "." and ".." from arising.
std::string encodeName(char prefix, std::string_view utf8)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out(1, prefix);
    for (unsigned char c : utf8) {
        if (c >= 'A' && c <= 'Z')
            c = (unsigned char)(c - 'A' + 'a');
        // '%' is outside this set and so is escaped itself, which keeps an escape distinct from
        // literal text: with prefix 'p', "Tray/2" becomes "ptray%2F2".
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
            c == ' ') {
            out += (char)c;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    // The limit counts the prefix and the expanded escapes: 80 escaped bytes give 241 characters
    // and so an empty result. Cutting instead could make two long names share one file.
    return out.size() > kMaxFileName ? std::string() : out;
}

std::string unescapeValue(const std::string &v)
{
    std::string out;
    for (size_t i = 0; i < v.size(); i++) {
        // A '%' without two characters after it, or followed by non-hex text such as "%zz", is
        // kept literally.
        if (v[i] == '%' && i + 2 < v.size()) {
            std::string hex = v.substr(i + 1, 2);
            char *end = nullptr;
            long c = std::strtol(hex.c_str(), &end, 16);
            if (end && *end == '\0') {
                out += (char)c;
                i += 2;
                continue;
            }
        }
        out += v[i];
    }
    return out;
}

// Little-endian and without a bounds check, so the caller must know that at + 1 lies inside the
// vector. Bytes DC 00 give 220.
WORD readU16(const std::vector<BYTE> &b, size_t at)
{
    return (WORD)(b[at] | (b[at + 1] << 8));
}
void putU16(std::vector<BYTE> &b, size_t at, WORD v)
{
    b[at] = (BYTE)v;
    b[at + 1] = (BYTE)(v >> 8);
}

// A device-mode name of 32 WCHARs as 32 ANSI bytes (cut to 31 and terminated).
void nameToAnsi(const BYTE *w, BYTE *a)
{
    std::u16string s;
    for (size_t i = 0; i < 32; i++) {
        char16_t c = (char16_t)(w[2 * i] | (w[2 * i + 1] << 8));
        if (c == 0)
            break;
        s += c;
    }
    // Cut between characters so that no half of a double-byte one remains.
    std::string ansi;
    for (size_t i = 0; i < s.size();) {
        size_t n = (s[i] >= 0xD800 && s[i] < 0xDC00 && i + 1 < s.size()) ? 2 : 1;
        std::string piece = Utf16ToAnsi(s.substr(i, n));
        // The limit of 31 leaves room for the NUL. After 30 bytes, a two-byte character would make
        // 32, so copying stops there.
        if (ansi.size() + piece.size() > 31)
            break;
        ansi += piece;
        i += n;
    }
    // Clearing the whole field first supplies the terminator and leaves no stale bytes behind a
    // short name.
    std::memset(a, 0, 32);
    std::memcpy(a, ansi.data(), ansi.size());
}

std::mutex g_lock;
std::map<HANDLE, PrinterHandle> g_handles;
std::atomic<unsigned> g_tempCount{0};

} // namespace

std::string EncodeName(char prefix, std::string_view utf8)
{
    return encodeName(prefix, utf8);
}

std::string PrinterFolder(std::string_view utf8Name)
{
    std::string enc = encodeName('p', utf8Name);
    // An empty name would encode to the bare prefix, a usable folder name, so it is refused
    // separately. ValuePath has no such test: an empty value name gets the file "v".
    if (utf8Name.empty() || enc.empty())
        return "";
    return (fs::path(RootFolder()) / "spooler" / "printers" / enc).string();
}

std::string ValuePath(const std::string &folder, std::string_view utf8Value)
{
    std::string enc = encodeName('v', utf8Value);
    return enc.empty() ? std::string() : (fs::path(folder) / "data" / enc).string();
}

bool ReadConf(const std::string &folder, Conf *conf)
{
    std::ifstream in(fs::path(folder) / "printer.conf");
    if (!in)
        return false;
    // Cleared only once the file is open, so a failed open leaves the caller's map as it was.
    conf->clear();
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first '=', so a value may itself contain '='. Lines without one are
        // skipped, and a repeated key keeps its last value.
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            (*conf)[line.substr(0, eq)] = unescapeValue(line.substr(eq + 1));
    }
    return conf->count("Name") != 0;
}

std::string FormatConf(const Conf &conf)
{
    std::string out;
    // Only values are escaped. A key must therefore hold no '=' or line break, or ReadConf would
    // split it differently.
    for (const auto &[k, v] : conf)
        out += k + "=" + EscapeText(v) + "\n";
    return out;
}

bool ReadBytes(const std::string &path, std::vector<BYTE> *bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string TempBeside(const std::string &path)
{
    // The process id separates processes and the atomic counter separates calls within one, so
    // concurrent writers to the same target get different names.
    return path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(g_tempCount++);
}

bool WriteBytes(const std::string &path, const BYTE *p, size_t cb)
{
    if (!WritePathAllowed(path))
        return false;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // The contents are replaced only if creating the parent folders succeeded; either failure ends
    // as one Windows error code for SetLastError.
    DWORD dwError =
        ec ? WriteErrorFromErrno(ec.value())
           : ReplaceFileContents(path, std::string_view(reinterpret_cast<const char *>(p), cb));
    if (dwError != ERROR_SUCCESS) {
        SetLastError(dwError);
        return false;
    }
    return true;
}

std::string EscapeText(std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable in the file. '%' must be
        // escaped for UnescapeText to restore the text exactly.
        if (c == '%' || c < 0x20 || c == 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += (char)c;
        }
    }
    return out;
}

std::string UnescapeText(std::string_view text)
{
    return unescapeValue(std::string(text));
}

bool HasControlCharacter(std::string_view utf8)
{
    for (unsigned char c : utf8)
        if (c < 0x20)
            return true;
    return false;
}

// DEVMODEW: dmDeviceName WCHAR[32] at 0, dmSpecVersion 64, dmDriverVersion 66,
// dmSize 68, dmDriverExtra 70, ..., dmFormName WCHAR[32] at 102..165.
size_t DevModeLength(const std::vector<BYTE> &dm)
{
    // Both size fields end at byte 72, so a shorter buffer cannot even be measured.
    if (dm.size() < 72)
        return 0;
    size_t dmSize = readU16(dm, 68), extra = readU16(dm, 70);
    // A record that stops inside the form name cannot be converted to ANSI.
    if (dmSize < 72 || (dmSize > 102 && dmSize < 166) || dmSize + extra > dm.size())
        return 0;
    // May be less than dm.size(), since trailing bytes are tolerated.
    return dmSize + extra;
}

// DEVMODEA is the same record with both names 32 bytes long: 32 bytes shorter
// up to the form name and 64 bytes shorter after it.
std::vector<BYTE> DevModeToAnsi(const std::vector<BYTE> &w)
{
    size_t len = DevModeLength(w);
    if (len == 0)
        return {};
    size_t dmSize = readU16(w, 68), extra = readU16(w, 70);
    // With dmSize 220 and 10 extra bytes, aSize is 156 and the result has 166 bytes. A record
    // ending at or before offset 102 has no form name and loses only 32.
    size_t aSize = dmSize >= 166 ? dmSize - 64 : dmSize - 32;
    std::vector<BYTE> a(aSize + extra, 0);
    nameToAnsi(w.data(), a.data());
    size_t mid = dmSize < 102 ? dmSize : 102;
    // Moves the fixed fields from offset 64 to 32. This also carries dmDriverExtra over, whose
    // value stays the same.
    std::memcpy(a.data() + 32, w.data() + 64, mid - 64);
    if (dmSize >= 166) {
        nameToAnsi(w.data() + 102, a.data() + 70);
        std::memcpy(a.data() + 102, w.data() + 166, dmSize - 166);
    }
    // Driver data starts right after the public part, so its offset moves from dmSize to aSize.
    std::memcpy(a.data() + aSize, w.data() + dmSize, extra);
    // dmSize now sits at 36 (68 - 32), and the copied wide size must be overwritten or readers
    // would look for the driver data too far on.
    putU16(a, 36, (WORD)aSize);
    return a;
}

HANDLE AddHandle(const PrinterHandle &h)
{
    // The allocation stays alive until RemoveHandle, so no two open handles can have the same
    // value.
    auto *key = new char; // a unique address per open handle
    std::lock_guard<std::mutex> guard(g_lock);
    g_handles[key] = h;
    return key;
}

// Copies the entry out under the lock, so the caller's copy stays valid if another thread closes
// the handle. An unknown handle leaves *out untouched.
bool FindHandle(HANDLE h, PrinterHandle *out)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_handles.find(h);
    if (it == g_handles.end())
        return false;
    *out = it->second;
    return true;
}

bool RemoveHandle(HANDLE h)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // The pointer is freed only if it was in the table, so an unknown value is never passed to
    // delete.
    if (g_handles.erase(h) == 0)
        return false;
    delete static_cast<char *>(h);
    return true;
}

bool MayAdminister(DWORD access)
{
    // Any one of these bits is enough.
    return (access & (PRINTER_ACCESS_ADMINISTER | GENERIC_ALL | GENERIC_WRITE)) != 0;
}

bool BeginQuery(HANDLE hPrinter, PrinterHandle *h, LPDWORD pcbNeeded)
{
    // The handle is tested first, so a bad handle together with a NULL size pointer reports
    // ERROR_INVALID_HANDLE.
    if (!FindHandle(hPrinter, h)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (pcbNeeded == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    *pcbNeeded = 0;
    return true;
}

// m_given keeps NULL apart from an empty string, as both leave m_utf8 empty.
NameArg::NameArg(LPCSTR p) : m_given(p != NULL)
{
    if (p)
        m_utf8 = AnsiToUtf8(p);
}

NameArg::NameArg(LPCWSTR p) : m_given(p != NULL)
{
    if (p)
        m_utf8 = Utf16ToUtf8(p);
}

} // namespace zvplat::spooler
