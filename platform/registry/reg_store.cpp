// The registry's files: key folders with escaped names, and the values file
// of a key in a small checked binary form:
//   "ZVRV", u32 version 1, u32 count, then per value
//   u32 name length (UTF-16 units), the name, u32 type, u32 data size, the data.
#include "reg_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "le.h"
#include "base/shared_file.h"
#include "strings/codec.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;

namespace zvplat::registry {
namespace {

// Keeps each key as a folder and its values as one binary file, and gives the registry calls the
// functions to reach both. ResolveKey turns a handle into a folder and rights; SplitSubKey and
// FindChild then lead from there to a key below it. Values travel as a whole list: parse reads the
// file into memory and serialize writes the full list back. Edits run as a callback inside
// UpdateValues, under its lock, so a callback must work on the list it is given and not on one
// read earlier.
constexpr const char *kValuesFile = ".values";
// parse accepts this number alone, so after a change of it existing files read as damaged unless
// parse also learns to take the old one.
constexpr uint32_t kVersion = 1;
// Counted in UTF-16 units of the name before escaping.
constexpr size_t kMaxKeyName = 255;

// The nullptr for other handles is what IsPredefined and ResolveKey use to tell predefined keys
// from opened ones.
const char *hiveFolder(HKEY hKey)
{
    if (hKey == HKEY_LOCAL_MACHINE)
        return "HKLM";
    if (hKey == HKEY_CURRENT_USER)
        return "HKCU";
    if (hKey == HKEY_USERS)
        return "HKU";
    if (hKey == HKEY_CLASSES_ROOT)
        return "HKLM/SOFTWARE/Classes"; // the machine's classes
    return nullptr;
}

// A key name as a host folder name: '/', '%' and a leading '.' are escaped,
// so that no name can leave its folder or meet the values file.
std::string escapeName(const std::u16string &name)
{
    std::string utf8 = Utf16ToUtf8(name);
    std::string out;
    for (size_t i = 0; i < utf8.size(); i++) {
        char c = utf8[i];
        // '%' is escaped because it starts an escape: a key named %2F would otherwise read back as
        // a slash. A dot counts only in first place, so .a/b.c becomes %2Ea%2Fb.c.
        if (c == '/' || c == '%' || (c == '.' && i == 0)) {
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%%%02X", (unsigned char)c);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string unescapeName(const std::string &file)
{
    std::string utf8;
    for (size_t i = 0; i < file.size(); i++) {
        // A '%' without two hex digits after it is kept as it is, so a folder named 50% reads as
        // 50%.
        if (file[i] == '%' && i + 2 < file.size() && std::isxdigit((unsigned char)file[i + 1]) &&
            std::isxdigit((unsigned char)file[i + 2])) {
            utf8 += (char)std::stoi(file.substr(i + 1, 2), nullptr, 16);
            i += 2;
        } else {
            utf8 += file[i];
        }
    }
    // Converted only once all bytes are back, since an escape stands for one UTF-8 byte and not
    // for a whole character.
    return Utf8ToUtf16(utf8);
}

void putU32(std::string &out, uint32_t v)
{
    char b[4];
    LePut32(b, v);
    out.append(b, sizeof b);
}

// Appends UTF-16 units as little-endian bytes.
void putUnits(std::string &out, std::u16string_view units)
{
    for (char16_t c : units) {
        char b[2];
        LePut16(b, c);
        out.append(b, sizeof b);
    }
}

bool getU32(const std::string &in, size_t &at, uint32_t &v)
{
    if (!LeGet32At(in.data(), in.size(), at, &v))
        return false;
    // The position moves only after a successful read, so a chain of calls joined with || stops at
    // the first field that fails.
    at += 4;
    return true;
}

// On false, values may hold the entries read before the damage; callers must not use them.
bool parse(const std::string &bytes, std::vector<Value> &values)
{
    values.clear();
    // No bytes is a valid empty list. UpdateValues relies on this for a key that has no values
    // file yet.
    if (bytes.empty())
        return true;
    size_t at = 4;
    uint32_t version, count;
    if (bytes.compare(0, 4, "ZVRV") != 0 || !getU32(bytes, at, version) || version != kVersion ||
        !getU32(bytes, at, count))
        return false;
    for (uint32_t i = 0; i < count; i++) {
        Value v;
        uint32_t units, size;
        // Dividing the bytes left avoids the overflow that doubling units could cause: 0x80000000
        // * 2 is 0 in 32 bits. With 10 bytes left, 5 units pass and 6 fail.
        if (!getU32(bytes, at, units) || units > (bytes.size() - at) / 2)
            return false;
        for (uint32_t u = 0; u < units; u++, at += 2)
            v.name += (char16_t)LeGet16(bytes.data() + at);
        if (!getU32(bytes, at, v.type) || !getU32(bytes, at, size) || size > bytes.size() - at)
            return false;
        v.data = bytes.substr(at, size);
        at += size;
        values.push_back(std::move(v));
    }
    // Bytes left over after the last value count as damage too.
    return at == bytes.size();
}

// Must write the fields in the order parse reads them. One value with a 1-unit name and 4 bytes of
// data takes 12 + 18 = 30 bytes.
std::string serialize(const std::vector<Value> &values)
{
    std::string out = "ZVRV";
    putU32(out, kVersion);
    putU32(out, (uint32_t)values.size());
    for (const Value &v : values) {
        putU32(out, (uint32_t)v.name.size());
        putUnits(out, v.name);
        putU32(out, v.type);
        putU32(out, (uint32_t)v.data.size());
        out += v.data;
    }
    return out;
}

} // namespace

LONG ResolveKeyFor(HKEY hKey, REGSAM need, std::string &hostDir)
{
    REGSAM access;
    LONG err = ResolveKey(hKey, hostDir, access);
    if (err != ERROR_SUCCESS)
        return err;
    // Every bit of need must be present: with need 3, a handle holding only 1 is refused.
    return (access & need) == need ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

bool IsPredefined(HKEY hKey)
{
    return hiveFolder(hKey) != nullptr;
}

LONG ResolveKey(HKEY hKey, std::string &hostDir, REGSAM &access)
{
    if (const char *hive = hiveFolder(hKey)) {
        hostDir = (fs::path(RootFolder()) / "registry" / hive).string();
        std::error_code ec;
        // The folder of a hive is made on first use, so predefined keys work in a registry that is
        // still empty.
        if (!fs::is_directory(hostDir, ec))
            fs::create_directories(hostDir, ec);
        access = KEY_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    // The shared pointer keeps the object alive here even if another thread closes the handle
    // meanwhile.
    std::shared_ptr<KeyObject> key = LookupHandle<KeyObject>(hKey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    std::error_code ec;
    // A key can be deleted while handles to it are open, so the folder is checked on each call.
    if (!fs::is_directory(key->hostDir, ec))
        return ERROR_KEY_DELETED;
    hostDir = key->hostDir;
    access = key->access;
    return ERROR_SUCCESS;
}

bool SplitSubKey(const std::u16string &subKey, std::vector<std::u16string> &names)
{
    names.clear();
    std::u16string cur;
    for (char16_t c : subKey + u'\\') {
        if (c != u'\\') {
            cur += c;
            continue;
        }
        if (cur.size() > kMaxKeyName)
            return false;
        if (!cur.empty())
            names.push_back(cur);
        cur.clear();
    }
    return true;
}

std::string FindChild(const std::string &dir, const std::u16string &name)
{
    std::error_code ec;
    fs::path exact = fs::path(dir) / escapeName(name);
    // The exact spelling is tried first, which saves listing the folder when the case matches.
    if (fs::is_directory(exact, ec))
        return exact.string();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec))
            continue;
        // Folder names are unescaped before the comparison, so the folder %2Ex is found for the
        // name .X.
        if (codec::EqualNoCase(unescapeName(it->path().filename().string()), name))
            return it->path().string();
    }
    return "";
}

std::string ChildPath(const std::string &dir, const std::u16string &name)
{
    return (fs::path(dir) / escapeName(name)).string();
}

std::vector<std::u16string> ChildNames(const std::string &dir)
{
    std::vector<std::u16string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec))
            names.push_back(unescapeName(it->path().filename().string()));
    // The file system lists folders in no fixed order; sorting gives the indexes of RegEnumKeyExA
    // a meaning.
    std::sort(names.begin(), names.end(), [&](const std::u16string &a, const std::u16string &b) {
        return codec::FoldCase(a) < codec::FoldCase(b);
    });
    return names;
}

bool ReadValues(const std::string &dir, std::vector<Value> &values)
{
    values.clear();
    // Writers rename a whole new file into place, so a reader needs no lock.
    int fd = ::open((fs::path(dir) / kValuesFile).c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file just means the key has no values; any other failure to open gives false.
    if (fd < 0)
        return errno == ENOENT;
    std::string bytes;
    bool ok = ReadWholeFile(fd, bytes) && parse(bytes, values);
    ::close(fd);
    // Drops what parse had read before it met the damage.
    if (!ok)
        values.clear();
    return ok;
}

LONG UpdateValues(const std::string &dir, LONG (*change)(std::vector<Value> &, void *),
                  void *context)
{
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return ERROR_KEY_DELETED;
    std::string path = (fs::path(dir) / kValuesFile).string();
    if (CheckWritePath(path) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    // Read, change and write back under a lock that every process honours.
    MachineLock lock(path);
    if (lock.Error() != ERROR_SUCCESS)
        return (LONG)lock.Error();
    std::string bytes;
    std::vector<Value> values;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Read only once the lock is held: a list read earlier could lack another writer's change and
    // then overwrite it.
    if (fd < 0 && errno != ENOENT)
        return ERROR_CANTREAD;
    bool read = fd < 0 || ReadWholeFile(fd, bytes);
    if (fd >= 0)
        ::close(fd);
    if (!read)
        return ERROR_CANTREAD;
    if (!parse(bytes, values))
        return ERROR_BADDB; // a damaged file is left as it is
    // An error from the callback ends the update with the file untouched, as when a value to
    // delete is not found.
    LONG result = change(values, context);
    if (result != ERROR_SUCCESS)
        return result;
    // The new values go to a new file renamed over the old one: a write that
    // fails (a full disk) leaves the key with all the values it had.
    return (LONG)ReplaceFileContents(path, serialize(values));
}

int FindValue(const std::vector<Value> &values, std::u16string_view name)
{
    for (size_t i = 0; i < values.size(); i++)
        if (codec::EqualNoCase(values[i].name, name))
            return (int)i;
    return -1;
}

bool IsStringType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

std::string Utf16DataToAnsi(const std::string &data)
{
    std::u16string wide;
    // A last odd byte is dropped: 5 bytes give 2 units.
    for (size_t i = 0; i + 1 < data.size(); i += 2)
        wide += (char16_t)LeGet16(data.data() + i);
    return Utf16ToAnsi(wide);
}

std::string AnsiDataToUtf16(const BYTE *data, DWORD size)
{
    // The view carries its length, so it spans the NULs inside REG_MULTI_SZ data as well as the
    // closing one.
    std::u16string wide = AnsiToUtf16(std::string_view((const char *)data, size));
    std::string out;
    putUnits(out, wide);
    return out;
}

} // namespace zvplat::registry
