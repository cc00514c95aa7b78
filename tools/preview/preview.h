// The page preview: draws the commands of a VOLTRA stream, as the printer
// would, into one grey picture a page. It works on the commands the VOLTRA
// reader decodes; what the printer would make of a command is modelled here
// once, command by command, with cairo for the shapes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "voltra_reader.h"

namespace zvpreview {

struct Options
{
    int dpi = 100;       // resolution of the pictures
    bool strict = false; // refuse a stream the reader does not accept whole
    // Where the printer puts the device origin on the paper before the
    // stream moves it, in 600-dpi dots: its page offset, which the stream
    // does not carry (the origin commands carry it added in). The models'
    // printable area starts 100 dots in.
    int pageOffset600[2] = {100, 100};
};

// One printed page: 8-bit grey (0 black, 255 white), rows from the top.
struct Page
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> grey;
    uint8_t At(int x, int y) const { return grey[size_t(y) * size_t(width) + size_t(x)]; }
};

struct Result
{
    bool ok = true;
    std::string error; // the first fault, when !ok
    size_t errorOffset = 0;
    // What was read but not drawn (unknown commands, malformed values), each
    // with its offset; in strict mode the first of them is the error.
    std::vector<std::string> notes;
    std::vector<Page> pages;
};

// Draws the commands of a stream that the reader has split.
Result Render(const zvvoltra::Result &stream, const Options &options);
// Reads the stream (strictly when options.strict) and draws it.
Result Render(const uint8_t *p, size_t n, const Options &options);

// Writes a page as an 8-bit grey PNG. false with a message.
bool WritePng(const Page &page, const std::string &path, std::string *error);
// Writes any grey or RGB picture (channels 1 or 3) as a PNG.
bool WritePng(int width, int height, int channels, const uint8_t *pixels, const std::string &path,
              std::string *error);

// Draws a stream and writes its pages into folder as stem-1.png, stem-2.png,
// ... (the folder is made when missing). false with a message; *pages is the
// number of pages written.
bool WritePages(const uint8_t *p, size_t n, const Options &options, const std::string &folder,
                const std::string &stem, size_t *pages, std::string *error);

} // namespace zvpreview
