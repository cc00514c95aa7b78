// The table of VOLTRA commands the page command generator writes, one row a
// form, and the matcher that holds a command against it: parameter count,
// literals, number forms, the blank after 0x1D and what each form's values
// must satisfy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zvvoltra {

// What a form's values must satisfy beyond their number forms (point lists,
// fixed blocks); nullptr when nothing. Returns false with the reason.
typedef bool (*FormCheck)(const std::vector<long long> &values, const std::vector<uint8_t> &block,
                          std::string *why);

// One form of a command: its text as the generator's format string writes it
// after 0x1D. A leading "GS " is the piece-built form, written with a blank
// after 0x1D. Placeholders: %ul an unsigned 32-bit decimal, %l and %d a
// signed one, %s a text of model data, %* a list of signed decimals and %u*
// a list of unsigned ones, each separated by ';'.
struct CommandForm
{
    const char *format;
    FormCheck check;
};

const std::vector<CommandForm> &CommandTable();

// The terminator of a form ("muE", "X", "ec{E").
std::string FormTerminator(const char *format);

// True when a form of the table has this terminator.
bool KnownTerminator(const std::string &terminator);

// Holds a command against the forms of its terminator. body is what follows
// 0x1D (and its blank, when space is set): the parameters and the
// terminator. A packed command (packed set) gives its decoded numbers joined
// by ';' and its mnemonic; it has no blank and takes the numbers of any form
// of the same mnemonic. block is the data after a '{' command. Returns false
// with the reason.
bool MatchCommand(const std::string &terminator, const std::string &body, bool space, bool packed,
                  const std::vector<uint8_t> &block, std::string *why);

// The fifteen mnemonics of packed mode by their code (index 0 unused).
extern const char *const kPackedMnemonics[16];
// The 54-byte block of the packed-mode declaration.
extern const char kPackedDeclaration[];

} // namespace zvvoltra
