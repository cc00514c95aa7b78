// The engine's code-page services, over the machine's ANSI code page.
#include <algorithm>
#include <cstring>
#include <string>

#include "win/engine.h"
#include "win/strings.h"
#include "zvplat/machine.h"

namespace {

// Both conversions: where the output and the input are there, the converted
// text's bytes go to out, at most max of them and cut to whole code units;
// the bytes written go to *written either way.
template <typename Convert>
void convertInto(void *out, ULONG max, PULONG written, bool haveInput, Convert convert)
{
    ULONG cb = 0;
    if (out != NULL && haveInput) {
        auto text = convert();
        ULONG unit = (ULONG)sizeof(text[0]);
        cb = std::min((ULONG)(text.size() * unit), max / unit * unit);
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
