// An initialization file as lines of text: reading it (ANSI, or UTF-16 or
// UTF-8 with a byte-order mark), finding sections and keys ignoring case, and
// writing it back under a lock that the machine's processes share.
#pragma once

#include <string>
#include <vector>

#include "win/base.h"

namespace zvplat::profile {

enum class Encoding
{
    Ansi,
    Utf16,
    Utf8
};

struct IniFile
{
    std::vector<std::u16string> lines; // without line ends
    Encoding encoding = Encoding::Ansi;

    // Index of the first "[name]" line, or -1.
    int FindSection(std::u16string_view name) const;
    // End of the section that starts at `header` (the next header, or the end).
    int SectionEnd(int header) const;
    // Index of the first line of the section that holds `key`, or -1.
    int FindKey(int header, std::u16string_view key) const;

    // The trimmed name of a "[name]" line.
    static bool SectionName(const std::u16string &line, std::u16string &name);
    // The trimmed key and value of a "key=value" line; a line without '=' is
    // a key with an empty value. Comment lines (';') and blank lines are not keys.
    static bool KeyValue(const std::u16string &line, std::u16string &key, std::u16string &value);
};

// The host path of a profile file name, "" with last error set when invalid.
std::string ProfileHostPath(const std::string &utf8Name);

// Reads a file: a missing, empty or binary file reads as no lines.
IniFile ReadIni(const std::string &hostPath);

// Changes a file under an exclusive lock: `change` edits the lines and says
// whether to write. FALSE with last error set when the file cannot be written.
BOOL UpdateIni(const std::string &hostPath, bool (*change)(IniFile &, void *), void *context);

std::u16string Trim(std::u16string_view s);

} // namespace zvplat::profile
