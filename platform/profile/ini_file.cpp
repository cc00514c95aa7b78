// Reading, parsing and writing initialization files. The text is kept as
// UTF-16 lines; a file is written back in the encoding it was read in, with
// CR LF line ends. Writers change a file under a lock that every process of
// the machine honours and rename a whole new file over it, so a process
// never reads half of another's write and a failed write loses nothing.
#include "ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "base/shared_file.h"
#include "files/file_object.h"
#include "strings/codec.h"
#include "zvplat/machine.h"

namespace zvplat::profile {
namespace {

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\f' || c == u'\v';
}

// Decodes the bytes of a file; false for a binary file.
bool decode(const std::string &bytes, IniFile &ini)
{
    std::u16string text;
    if (bytes.size() >= 2 && (BYTE)bytes[0] == 0xFF && (BYTE)bytes[1] == 0xFE) {
        ini.encoding = Encoding::Utf16;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += (char16_t)((BYTE)bytes[i] | ((BYTE)bytes[i + 1] << 8));
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        ini.encoding = Encoding::Utf8;
        text = Utf8ToUtf16(std::string_view(bytes).substr(3));
    } else {
        if (bytes.find('\0') != std::string::npos)
            return false;
        ini.encoding = Encoding::Ansi;
        text = AnsiToUtf16(bytes);
    }
    if (text.find(u'\0') != std::u16string::npos)
        return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r')
            line.pop_back();
        ini.lines.push_back(line);
        start = end + 1;
    }
    return true;
}

std::string encode(const IniFile &ini)
{
    std::u16string text;
    for (const auto &line : ini.lines)
        text += line + u"\r\n";
    switch (ini.encoding) {
    case Encoding::Utf16: {
        std::string bytes = "\xFF\xFE";
        for (char16_t c : text) {
            bytes += (char)(c & 0xFF);
            bytes += (char)(c >> 8);
        }
        return bytes;
    }
    case Encoding::Utf8: return "\xEF\xBB\xBF" + Utf16ToUtf8(text);
    default: return Utf16ToAnsi(text);
    }
}

} // namespace

std::u16string Trim(std::u16string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        b++;
    while (e > b && isBlank(s[e - 1]))
        e--;
    return std::u16string(s.substr(b, e - b));
}

bool IniFile::SectionName(const std::u16string &line, std::u16string &name)
{
    std::u16string t = Trim(line);
    if (t.size() < 2 || t[0] != u'[')
        return false;
    size_t close = t.find(u']');
    if (close == std::u16string::npos)
        return false;
    name = Trim(std::u16string_view(t).substr(1, close - 1));
    return true;
}

bool IniFile::KeyValue(const std::u16string &line, std::u16string &key, std::u16string &value)
{
    std::u16string t = Trim(line);
    if (t.empty() || t[0] == u';' || t[0] == u'[')
        return false;
    size_t eq = t.find(u'=');
    if (eq == std::u16string::npos) {
        key = t;
        value.clear();
        return true;
    }
    key = Trim(std::u16string_view(t).substr(0, eq));
    value = Trim(std::u16string_view(t).substr(eq + 1));
    return true;
}

int IniFile::FindSection(std::u16string_view name) const
{
    std::u16string want = Trim(name);
    std::u16string got;
    for (size_t i = 0; i < lines.size(); i++)
        if (SectionName(lines[i], got) && codec::EqualNoCase(got, want))
            return (int)i;
    return -1;
}

int IniFile::SectionEnd(int header) const
{
    std::u16string name;
    for (size_t i = (size_t)header + 1; i < lines.size(); i++)
        if (SectionName(lines[i], name))
            return (int)i;
    return (int)lines.size();
}

int IniFile::FindKey(int header, std::u16string_view key) const
{
    std::u16string want = Trim(key);
    std::u16string k, v;
    int end = SectionEnd(header);
    for (int i = header + 1; i < end; i++)
        if (KeyValue(lines[i], k, v) && codec::EqualNoCase(k, want))
            return i;
    return -1;
}

std::string ProfileHostPath(const std::string &utf8Name)
{
    if (utf8Name.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return "";
    }
    // A bare file name lives in the Windows folder.
    if (utf8Name.find_first_of("\\/:") == std::string::npos)
        return files::HostFromUtf8("C:\\WINDOWS\\" + utf8Name);
    return files::HostFromUtf8(utf8Name);
}

IniFile ReadIni(const std::string &hostPath)
{
    // Writers rename a whole new file into place, so a reader needs no lock.
    IniFile ini;
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ini;
    struct stat st;
    std::string bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (!ReadWholeFile(fd, bytes))
            bytes.clear();
    }
    ::close(fd);
    if (!decode(bytes, ini))
        ini = IniFile();
    return ini;
}

BOOL UpdateIni(const std::string &hostPath, bool (*change)(IniFile &, void *), void *context)
{
    if (!WritePathAllowed(hostPath))
        return FALSE;
    MachineLock lock(hostPath);
    if (lock.Error() != ERROR_SUCCESS) {
        SetLastError(lock.Error());
        return FALSE;
    }
    struct stat st;
    bool existed = ::stat(hostPath.c_str(), &st) == 0;
    if (existed && (S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR) == 0)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!existed && errno != ENOENT) {
        SetLastError(files::ErrorFromErrno(errno, hostPath));
        return FALSE;
    }
    if (!existed) {
        std::error_code ec;
        if (!std::filesystem::is_directory(std::filesystem::path(hostPath).parent_path(), ec)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
    }
    std::string bytes;
    if (existed) {
        int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
        bool read = fd >= 0 && ReadWholeFile(fd, bytes);
        if (fd >= 0)
            ::close(fd);
        if (!read) {
            SetLastError(ERROR_READ_FAULT);
            return FALSE;
        }
    }
    IniFile ini;
    if (!decode(bytes, ini)) {
        // Writing lines into a binary file would destroy what it holds.
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    if (!change(ini, context)) {
        if (existed)
            return TRUE;
        // Windows creates the file even when there was nothing to change in it.
        DWORD dwError = ReplaceFileContents(hostPath, "");
        if (dwError != ERROR_SUCCESS) {
            SetLastError(dwError);
            return FALSE;
        }
        return TRUE;
    }
    // A whole new file renamed over the old one: a failed write (a full disk)
    // leaves the file as it was.
    DWORD dwError = ReplaceFileContents(hostPath, encode(ini));
    if (dwError != ERROR_SUCCESS) {
        SetLastError(dwError);
        return FALSE;
    }
    return TRUE;
}

} // namespace zvplat::profile
