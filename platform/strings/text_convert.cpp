// The platform's own text conversions between the ANSI code page, UTF-8 and
// UTF-16. They never fail: what a code page cannot hold becomes its default
// character, so a path or name always converts to something.
#include "codec.h"
#include "zvplat/machine.h"

namespace zvplat {
namespace {

UINT ansiPage()
{
    UINT cp = codec::Resolve(0);
    return cp != 0 ? cp : 1252;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    bool invalid = false;
    codec::Decode(codec::kUtf8, utf8, out, invalid);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    bool usedDefault = false;
    bool invalid = false;
    codec::Encode(codec::kUtf8, utf16, "?", out, usedDefault, invalid);
    return out;
}

std::u16string AnsiToUtf16(std::string_view ansi)
{
    std::u16string out;
    bool invalid = false;
    codec::Decode(ansiPage(), ansi, out, invalid);
    return out;
}

std::string Utf16ToAnsi(std::u16string_view utf16)
{
    std::string out;
    bool usedDefault = false;
    bool invalid = false;
    codec::Encode(ansiPage(), utf16, "?", out, usedDefault, invalid);
    return out;
}

std::string AnsiToUtf8(std::string_view ansi)
{
    return Utf16ToUtf8(AnsiToUtf16(ansi));
}
std::string Utf8ToAnsi(std::string_view utf8)
{
    return Utf16ToAnsi(Utf8ToUtf16(utf8));
}

} // namespace zvplat
