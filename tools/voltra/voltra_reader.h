// A reader of VOLTRA streams: splits a stream into its commands, data
// blocks, packed vector commands, job-language lines, text and form feeds,
// each with its offset. Strict reading refuses anything that is not in a form
// the generator writes: each command is held against the command table, and
// a stream that starts with job-language text is read as whole jobs, held
// against the job structure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zvvoltra {

enum class Kind
{
    Command,   // a plain command: 0x1D, parameters, terminator
    Packed,    // a packed vector command, parameters decoded
    PackedEnd, // the byte 0xF0 that ends packed mode
    Zjl,       // a job-language line or the universal exit
    Text,      // raw text bytes
    FormFeed,  // 0x0C
};

struct Item
{
    Kind kind = Kind::Command;
    size_t offset = 0;
    std::string terminator;          // command: mnemonic and class letter ("muE", "X", "lG")
    std::vector<std::string> params; // command: parameters as written; packed: decoded numbers
    bool spaceForm = false;          // command: written as 0x1D 0x20 ...
    bool known = true;               // command: in a form the generator writes
    std::string why;                 // command: what is wrong with it, when !known
    std::vector<uint8_t> data;       // block bytes after a "{" command; raw text bytes
    std::string text;                // job-language line (without its line end)
};

struct Result
{
    bool ok = true;
    std::string error; // the first fault, when !ok
    size_t errorOffset = 0;
    std::vector<Item> items;
    size_t pages = 0; // form feeds
};

// Reads the whole stream. Non-strict reading goes on over unknown commands
// and stray bytes (listing them, each with its offset and fault); strict
// reading stops at the first fault, of a command or of the job structure.
// A stream that does not start with job-language text is a piece of a page:
// its commands are held against the table, and no job structure.
Result Read(const uint8_t *p, size_t n, bool strict);
inline Result Read(const std::string &s, bool strict)
{
    return Read(reinterpret_cast<const uint8_t *>(s.data()), s.size(), strict);
}

// One line for an item (without its offset).
std::string Describe(const Item &item);
// The listing: one item a line, each with its offset, and the fault if any.
std::string List(const Result &result);

// The terminators the generator sends, in all forms (the command table).
bool KnownTerminator(const std::string &terminator);

} // namespace zvvoltra
