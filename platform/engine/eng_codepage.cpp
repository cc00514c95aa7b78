// The engine's code-page services, over the machine's ANSI code page.
#include <algorithm>
#include <cstring>
#include <string>

#include "win/engine.h"
#include "win/strings.h"
#include "zvplat/machine.h"

namespace {

// The bytes of the text's first whole code units that fit in max bytes.
ULONG fitted(const std::u16string &text, ULONG max)
{
    const ULONG unit = (ULONG)sizeof(char16_t);
    return std::min((ULONG)(text.size() * unit), max / unit * unit);
}

// The bytes of the text's first whole characters that fit in max bytes: a
// double-byte character that does not fit is left out whole, not cut after its
// lead byte.
ULONG fitted(const std::string &text, ULONG max)
{
    ULONG cb = 0;
    while (cb < text.size()) {
        ULONG cbChar = IsDBCSLeadByte((BYTE)text[cb]) && cb + 1 < text.size() ? 2 : 1;
        if (cbChar > max - cb)
            break;
        cb += cbChar;
    }
    return cb;
}

// Both conversions: where the output and the input are there, the converted
// text's bytes go to out, at most max of them and cut to whole characters;
// the bytes written go to *written either way.
template <typename Convert>
void convertInto(void *out, ULONG max, PULONG written, bool haveInput, Convert convert)
{
    ULONG cb = 0;
    if (out != NULL && haveInput) {
        auto text = convert();
        cb = fitted(text, max);
        memcpy(out, text.data(), cb);
    }
    if (written)
        *written = cb;
}

} // namespace

ZVAPI void APIENTRY EngGetCurrentCodePage(PUSHORT OemCodePage, PUSHORT AnsiCodePage)
{
    if (AnsiCodePage)
        *AnsiCodePage = (USHORT)GetACP();
    if (OemCodePage)
        *OemCodePage = (USHORT)GetOEMCP();
}

// Converts at most the given bytes; the output is cut to whole characters
// and is not terminated (the caller asks for the terminator's bytes if wanted).
ZVAPI void APIENTRY EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                           PULONG BytesInUnicodeString, PCHAR MultiByteString,
                                           ULONG BytesInMultiByteString)
{
    convertInto(
        UnicodeString, MaxBytesInUnicodeString, BytesInUnicodeString, MultiByteString != NULL, [&] {
            return zvplat::AnsiToUtf16(std::string_view(MultiByteString, BytesInMultiByteString));
        });
}

ZVAPI void APIENTRY EngUnicodeToMultiByteN(PCHAR MultiByteString, ULONG MaxBytesInMultiByteString,
                                           PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                           ULONG BytesInUnicodeString)
{
    convertInto(MultiByteString, MaxBytesInMultiByteString, BytesInMultiByteString,
                UnicodeString != NULL, [&] {
                    return zvplat::Utf16ToAnsi(
                        std::u16string_view(UnicodeString, BytesInUnicodeString / 2));
                });
}
