// The preview's pictures as PNG files, written with libpng.
#include <png.h>

#include <cstring>
#include <filesystem>

#include "preview.h"

namespace zvpreview {

// The pixels must be packed rows of width * channels bytes from the top, height of them; error may
// be null.
bool WritePng(int width, int height, int channels, const uint8_t *pixels, const std::string &path,
              std::string *error)
{
    if (width <= 0 || height <= 0 || (channels != 1 && channels != 3)) {
        if (error)
            *error = "no picture to write";
        return false;
    }
    png_image image;
    // Zeroing also clears the opaque pointer, which libpng requires to be null before a write.
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)width;
    image.height = (png_uint_32)height;
    image.format = channels == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng the rows follow each other without padding: a 100-dot RGB row
    // takes 300 bytes.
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

// On a write failure the earlier pages stay on disk and *pages counts them; pages must not be
// null, though error may be.
bool WritePages(const uint8_t *p, size_t n, const Options &options, const std::string &folder,
                const std::string &stem, size_t *pages, std::string *error)
{
    *pages = 0;
    // The whole stream is drawn before the folder is touched, so a drawing error leaves no files.
    Result r = Render(p, n, options);
    if (!r.ok) {
        if (error)
            *error = "at offset " + std::to_string(r.errorOffset) + ": " + r.error;
        return false;
    }
    // With ec nothing is thrown here; a folder that could not be made shows when the first page
    // fails to write.
    std::error_code ec;
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    for (size_t i = 0; i < r.pages.size(); i++) {
        std::string path =
            (std::filesystem::path(folder) / (stem + "-" + std::to_string(i + 1) + ".png"))
                .string();
        if (!WritePng(r.pages[i], path, error))
            return false;
        *pages = i + 1;
    }
    return true;
}

} // namespace zvpreview
