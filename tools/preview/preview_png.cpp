// The preview's pictures as PNG files, written with libpng.
#include <png.h>

#include <cstring>

#include "tools/preview/preview.h"

namespace zvpreview {

bool WritePng(int width, int height, int channels, const uint8_t *pixels, const std::string &path,
              std::string *error)
{
    if (width <= 0 || height <= 0 || (channels != 1 && channels != 3)) {
        if (error)
            *error = "no picture to write";
        return false;
    }
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)width;
    image.height = (png_uint_32)height;
    image.format = channels == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, NULL)) {
        if (error)
            *error = "cannot write " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool WritePng(const Page &page, const std::string &path, std::string *error)
{
    return WritePng(page.width, page.height, 1, page.grey.data(), path, error);
}

} // namespace zvpreview
