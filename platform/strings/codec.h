// The code-page codec behind the conversions: which code pages the machine
// knows, their lead bytes, and character-by-character decoding and encoding.
#pragma once

#include <string>
#include <string_view>

#include "win/base.h"

namespace zvplat::codec {

constexpr UINT kUtf8 = 65001;

// The code page a caller's value names (CP_ACP, CP_OEMCP and CP_THREAD_ACP
// resolved), or 0 when the machine does not know it.
UINT Resolve(UINT cp);
// TRUE when the code page is one of the pseudo code pages the platform refuses
// as not implemented (CP_MACCP, CP_SYMBOL, UTF-7).
bool IsUnimplemented(UINT cp);
// The OEM code page that goes with an ANSI code page.
UINT OemFor(UINT ansiCp);
bool IsDbcs(UINT cp);
bool IsLeadByte(UINT cp, BYTE b);

// Decodes bytes of a resolved code page. An invalid or incomplete sequence
// becomes the code page's default Unicode character and sets `invalid`.
void Decode(UINT cp, std::string_view in, std::u16string &out, bool &invalid);

// Encodes UTF-16 into a resolved code page. A character the code page cannot
// hold becomes `defaultChar` and sets `usedDefault`; a lone surrogate also
// sets `invalid`.
void Encode(UINT cp, std::u16string_view in, std::string_view defaultChar, std::string &out,
            bool &usedDefault, bool &invalid);

// Simple (one to one) case mapping of a UTF-16 unit; surrogates are unchanged.
char16_t ToUpper(char16_t ch);
char16_t ToLower(char16_t ch);

// The platform's two ways of matching names ignoring case: UTF-16 names
// (registry keys and values, profile sections and keys, file name patterns)
// by the simple case mapping above, and UTF-8 names (host folder entries,
// printers, data types, environments, modules) by their ASCII letters only.
bool EqualNoCase(std::u16string_view a, std::u16string_view b);
std::u16string FoldCase(std::u16string s);
bool EqualNoCaseAscii(std::string_view a, std::string_view b);

} // namespace zvplat::codec
