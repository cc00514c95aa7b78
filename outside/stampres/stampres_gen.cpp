// Writes the stamp resource module: each stamp's picture as an RT_BITMAP and
// its name as a string of the same id, once as it is and once at
// id + ZV_STRING_SECOND in English and in Japanese.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "resource_types.h"
#include "res_writer.h"
#include "stampres_data.h"

namespace {

constexpr uint16_t kEnglish = 0x0409;
constexpr uint16_t kJapanese = 0x0411;

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zvstampres_gen <output file>\n");
        return 2;
    }
    try {
        zvres::ContainerWriter w;
        for (const Stamp &s : Stamps()) {
            w.AddRaw(zvres::RES_BITMAP, (uint16_t)s.id, s.dib);
            w.AddString((uint16_t)s.id, s.english);
            w.AddString((uint16_t)(s.id + ZV_STRING_SECOND), s.english, kEnglish);
            w.AddString((uint16_t)(s.id + ZV_STRING_SECOND), s.japanese, kJapanese);
        }
        w.WriteFile(argv[1]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zvstampres_gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
