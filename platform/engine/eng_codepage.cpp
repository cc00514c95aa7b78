// The engine's code-page services, over the machine's ANSI code page.
#include <cstring>
#include <string>

#include "win/engine.h"
#include "win/strings.h"
#include "zvplat/machine.h"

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
    ULONG cb = 0;
    if (UnicodeString != NULL && MultiByteString != NULL) {
        std::u16string wide =
            zvplat::AnsiToUtf16(std::string_view(MultiByteString, BytesInMultiByteString));
        cb = (ULONG)(wide.size() * sizeof(WCHAR));
        if (cb > MaxBytesInUnicodeString)
            cb = MaxBytesInUnicodeString & ~1u;
        memcpy(UnicodeString, wide.data(), cb);
    }
    if (BytesInUnicodeString)
        *BytesInUnicodeString = cb;
}

ZVAPI void APIENTRY EngUnicodeToMultiByteN(PCHAR MultiByteString, ULONG MaxBytesInMultiByteString,
                                           PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                           ULONG BytesInUnicodeString)
{
    ULONG cb = 0;
    if (MultiByteString != NULL && UnicodeString != NULL) {
        std::string ansi =
            zvplat::Utf16ToAnsi(std::u16string_view(UnicodeString, BytesInUnicodeString / 2));
        cb = (ULONG)ansi.size();
        if (cb > MaxBytesInMultiByteString)
            cb = MaxBytesInMultiByteString;
        memcpy(MultiByteString, ansi.data(), cb);
    }
    if (BytesInMultiByteString)
        *BytesInMultiByteString = cb;
}
