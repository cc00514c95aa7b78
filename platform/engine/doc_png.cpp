// The document player's image files: PNG read with libpng into colours.
#include <png.h>

#include <cstring>
#include <memory>

#include "zvplat/docplayer.h"

namespace zvplat {

namespace {

constexpr png_uint_32 kMaxSide = 4096; // far beyond any pattern; keeps the buffer small

} // namespace

bool ReadPngColors(const std::string &path, LONG *pcx, LONG *pcy, std::vector<ULONG> *pColors,
                   std::string *pError)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    auto fail = [&](const std::string &what) {
        if (pError)
            *pError = what;
        png_image_free(&image);
        return false;
    };
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return fail("cannot read " + path + ": " + image.message);
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide)
        return fail(path + ": image too large (at most " + std::to_string(kMaxSide) +
                    " pixels a side)");
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    png_color white = {255, 255, 255};
    if (!png_image_finish_read(&image, &white, rgb.data(), 0, NULL))
        return fail("cannot read " + path + ": " + image.message);
    *pcx = (LONG)image.width;
    *pcy = (LONG)image.height;
    pColors->resize(size_t(image.width) * image.height);
    for (size_t i = 0; i < pColors->size(); i++)
        (*pColors)[i] = ((ULONG)rgb[3 * i] << 16) | ((ULONG)rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
    png_image_free(&image);
    return true;
}

} // namespace zvplat
