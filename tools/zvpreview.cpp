// The page preview: draws a VOLTRA stream as the printer would print it, one
// PNG a page.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "preview.h"

namespace fs = std::filesystem;

namespace {

// Returns 2 so that main can hand it straight back as the exit status; a failure to read, render
// or write ends with 1 instead.
int Usage()
{
    fprintf(stderr, "usage: zvpreview [--dpi N] [--strict] [--offset X,Y] [-o FOLDER] stream.vol\n"
                    "  --dpi N     resolution of the pictures, default 100 (600 to compare)\n"
                    "  --strict    refuse a stream with anything the generator does not write\n"
                    "  --offset X,Y  the printer's page offset in 600-dpi dots, default 100,100\n"
                    "  -o FOLDER   where the pages go, default the stream's folder;\n"
                    "              page N of stream.vol is stream-N.png\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    zvpreview::Options options;
    std::string input, folder;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // An option that takes a value matches only when another argument follows. A trailing
        // "--dpi" therefore falls through to the last branch and gets the usage text.
        if (arg == "--dpi" && i + 1 < argc) {
            char *end = nullptr;
            long v = strtol(argv[++i], &end, 10);
            // An empty value needs no check of its own: strtol gives 0 for it, which the lower
            // bound refuses.
            if (*end != '\0' || v < 10 || v > 2400)
                return Usage();
            options.dpi = (int)v;
        } else if (arg == "--offset" && i + 1 < argc) {
            char *end = nullptr;
            const char *v = argv[++i];
            long x = strtol(v, &end, 10);
            // Zero is a valid offset, so a missing number has to be caught by strtol not having
            // moved. For "120,80" the first call stops at the comma and the second starts at the
            // 8; ",80" and "120," are both refused.
            if (end == v || *end != ',')
                return Usage();
            const char *w = end + 1;
            long y = strtol(w, &end, 10);
            if (end == w || *end != '\0' || x < 0 || y < 0 || x > 10000 || y > 10000)
                return Usage();
            options.pageOffset600[0] = (int)x;
            options.pageOffset600[1] = (int)y;
        } else if (arg == "--strict") {
            options.strict = true;
        } else if (arg == "-o" && i + 1 < argc) {
            // A second input name also ends in the usage text, since the branch below takes a name
            // only while input is empty.
            folder = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
            input = arg;
        } else {
            return Usage();
        }
    }
    if (input.empty())
        return Usage();
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        fprintf(stderr, "zvpreview: cannot read %s\n", input.c_str());
        return 1;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    zvpreview::Result r =
        zvpreview::Render(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), options);
    // Notes are printed before the result is checked, so they also appear when rendering failed.
    for (const std::string &note : r.notes)
        fprintf(stderr, "zvpreview: %s\n", note.c_str());
    if (!r.ok) {
        fprintf(stderr, "zvpreview: %s: at offset %zu (0x%zx): %s\n", input.c_str(), r.errorOffset,
                r.errorOffset, r.error.c_str());
        return 1;
    }
    fs::path base = folder.empty() ? fs::path(input).parent_path() : fs::path(folder);
    std::error_code ec;
    // A bare file name has no parent path; base then stays empty and the pages go to the current
    // directory.
    if (!base.empty())
        fs::create_directories(base, ec);
    std::string stem = fs::path(input).stem().string();
    for (size_t i = 0; i < r.pages.size(); i++) {
        std::string path = (base / (stem + "-" + std::to_string(i + 1) + ".png")).string();
        std::string error;
        // The first page that cannot be written ends the run; pages already written stay.
        if (!zvpreview::WritePng(r.pages[i], path, &error)) {
            fprintf(stderr, "zvpreview: %s\n", error.c_str());
            return 1;
        }
    }
    printf("zvpreview: %zu page%s of %s at %d dpi\n", r.pages.size(),
           r.pages.size() == 1 ? "" : "s", input.c_str(), options.dpi);
    return 0;
}
