// The document player's image files: PNG read with libpng into colours.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "zvplat/docplayer.h"

namespace zvplat {

namespace {

// Bounds the RGB buffer at 4096 * 4096 * 3 bytes, which is 48 MB.
constexpr png_uint_32 kMaxSide = 4096; // far beyond any pattern; keeps the buffer small

} // namespace

// Lets libpng convert whatever the file holds to 8-bit RGB, then packs each pixel into one value,
// row by row from the top. The size and colours are written only after the whole read has
// succeeded; on failure pError, if given, gets the reason.
bool ReadPngColors(const std::string &path, LONG *pcx, LONG *pcy, std::vector<ULONG> *pColors,
                   std::string *pError)
{
    png_image image;
    // libpng requires the structure to be zeroed and its version set before the first call.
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
    // Only the header has been read so far, so the size is checked before the pixel buffer is
    // allocated.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide)
        return fail(path + ": image too large (at most " + std::to_string(kMaxSide) +
                    " pixels a side)");
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    // The output format has no alpha, so transparent pixels are blended onto this white.
    png_color white = {255, 255, 255};
    if (!png_image_finish_read(&image, &white, rgb.data(), 0, NULL))
        return fail("cannot read " + path + ": " + image.message);
    *pcx = (LONG)image.width;
    *pcy = (LONG)image.height;
    pColors->resize(size_t(image.width) * image.height);
    // Red lands in the high byte: the bytes 0x12, 0x34, 0x56 become 0x123456. The index 3 * i
    // relies on rows without padding, which the row stride of 0 above asks for.
    for (size_t i = 0; i < pColors->size(); i++)
        (*pColors)[i] = ((ULONG)rgb[3 * i] << 16) | ((ULONG)rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
    png_image_free(&image);
    return true;
}

} // namespace zvplat

namespace zvplat {

// Keeps the picture close to its stored form: palette and grey files become indexed bitmaps with a
// colour table, the others 24 bpp. The result is built in a local and moved to pImage only at the
// end, so a failure leaves pImage untouched.
bool ReadPngPicture(const std::string &path, DocImage *pImage, std::string *pError)
{
    auto fail = [&](const std::string &what) {
        if (pError)
            *pError = what;
        return false;
    };
    // The bit depth and colour type stand at fixed places of the header chunk.
    BYTE head[26] = {};
    {
        FILE *f = fopen(path.c_str(), "rb");
        if (f == nullptr)
            return fail("cannot read " + path);
        // The 26 bytes are the 8-byte signature, the chunk's length and type, width, height, bit
        // depth and colour type. They are read by hand because png_image does not report the
        // stored bit depth.
        size_t n = fread(head, 1, sizeof(head), f);
        fclose(f);
        if (n < sizeof(head) || memcmp(head + 12, "IHDR", 4) != 0)
            return fail("cannot read " + path + ": not a PNG file");
    }
    const BYTE bitDepth = head[24], colorType = head[25];
    auto be32 = [&](int at) {
        return ((uint32_t)head[at] << 24) | ((uint32_t)head[at + 1] << 16) |
               ((uint32_t)head[at + 2] << 8) | head[at + 3];
    };
    // The size is refused before anything of the picture is read.
    auto tooLarge = [](uint64_t cx, uint64_t cy) {
        // The product is taken in 64 bits; in 32 bits 65536 * 65536 would wrap to 0 and pass.
        return cx > (uint64_t)kDocMaxPictureSide || cy > (uint64_t)kDocMaxPictureSide ||
               cx * cy > (uint64_t)kDocMaxPicturePixels;
    };
    const std::string sizeError = path + ": image too large (at most " +
                                  std::to_string(kDocMaxPictureSide) + " pixels a side and " +
                                  std::to_string(kDocMaxPicturePixels) + " pixels in all)";
    if (tooLarge(be32(16), be32(20)))
        return fail(sizeError);

    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    // Frees libpng's state on each return below, so this function's fail does not have to.
    std::unique_ptr<png_image, void (*)(png_image *)> guard(&image, png_image_free);
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return fail("cannot read " + path + ": " + image.message);
    // Repeated on libpng's own figures, because the file was opened a second time and these are
    // the ones that size the buffers.
    if (image.width == 0 || image.height == 0 || tooLarge(image.width, image.height))
        return fail(sizeError);
    const LONG cx = (LONG)image.width, cy = (LONG)image.height;
    png_color white = {255, 255, 255};
    std::vector<png_byte> px;
    DocImage out;
    out.cx = cx;
    out.cy = cy;
    const bool bGrey = colorType == 0 || colorType == 4;
    if (colorType == 3) {
        // Palette: one index byte a pixel, the palette with transparency on white.
        image.format = PNG_FORMAT_RGB_COLORMAP;
        px.resize(PNG_IMAGE_SIZE(image));
        std::vector<png_byte> map(PNG_IMAGE_COLORMAP_SIZE(image));
        if (!png_image_finish_read(&image, &white, px.data(), 0, map.data()))
            return fail("cannot read " + path + ": " + image.message);
        for (png_uint_32 i = 0; i < image.colormap_entries; i++)
            out.palette.push_back(((ULONG)map[3 * i] << 16) | ((ULONG)map[3 * i + 1] << 8) |
                                  map[3 * i + 2]);
        // Both the stored depth and the number of colours must fit: a 2-bit file with 3 colours
        // becomes 4 bpp, while an 8-bit file with 3 colours stays 8 bpp.
        ULONG bpp = bitDepth == 1 && out.palette.size() <= 2    ? 1
                    : bitDepth <= 4 && out.palette.size() <= 16 ? 4
                                                                : 8;
        out.iFormat = bpp == 1 ? BMF_1BPP : bpp == 4 ? BMF_4BPP : BMF_8BPP;
        // Filled up with black to the full table, so that each index the depth can express has an
        // entry.
        out.palette.resize(size_t(1) << bpp, 0);
    } else if (bGrey) {
        image.format = PNG_FORMAT_GRAY;
        px.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, &white, px.data(), 0, NULL))
            return fail("cannot read " + path + ": " + image.message);
        if (bitDepth == 1 && colorType == 0) {
            out.iFormat = BMF_1BPP;
            out.palette = {0x000000, 0xFFFFFF};
            // Grey arrives as 0 or 255 here and is turned into an index into the two-entry palette
            // above.
            for (png_byte &b : px)
                b = b >= 128 ? 1 : 0;
        } else {
            out.iFormat = BMF_8BPP;
            // Repeats the grey level in all three channels: 0x80 becomes 0x808080. The pixel value
            // then serves as its own index.
            for (ULONG g = 0; g < 256; g++)
                out.palette.push_back(g * 0x010101);
        }
    } else {
        image.format = PNG_FORMAT_BGR;
        px.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, &white, px.data(), 0, NULL))
            return fail("cannot read " + path + ": " + image.message);
        out.iFormat = BMF_24BPP;
        // Rounds the row up to a multiple of 4 bytes: 5 pixels take 15 bytes and get 16. The
        // source rows are unpadded, so they are copied one by one.
        out.lDelta = (cx * 3 + 3) & ~3;
        out.bits.assign(size_t(out.lDelta) * cy, 0);
        for (LONG y = 0; y < cy; y++)
            memcpy(&out.bits[size_t(y) * out.lDelta], &px[size_t(y) * cx * 3], size_t(cx) * 3);
        *pImage = std::move(out);
        return true;
    }
    // Indexed rows: packed to the bitmap's depth, each row a multiple of 4 bytes.
    ULONG bpp = out.iFormat == BMF_1BPP ? 1 : out.iFormat == BMF_4BPP ? 4 : 8;
    // The same rounding, counted in bits: 10 pixels at 4 bpp are 40 bits, which takes two 32-bit
    // units or 8 bytes.
    out.lDelta = (LONG)(((size_t(cx) * bpp + 31) / 32) * 4);
    // Must start as zeros, because the packing below ORs pixels into shared bytes.
    out.bits.assign(size_t(out.lDelta) * cy, 0);
    for (LONG y = 0; y < cy; y++) {
        BYTE *row = &out.bits[size_t(y) * out.lDelta];
        const png_byte *src = &px[size_t(y) * cx];
        for (LONG x = 0; x < cx; x++) {
            // The leftmost pixel takes the highest bits. At 4 bpp, pixel 0 is the upper half of
            // byte 0; at 1 bpp, pixel 9 is bit 6 of byte 1.
            if (bpp == 8)
                row[x] = src[x];
            else if (bpp == 4)
                row[x / 2] |= (BYTE)((src[x] & 0x0F) << (x % 2 ? 0 : 4));
            else
                row[x / 8] |= (BYTE)((src[x] & 1) << (7 - x % 8));
        }
    }
    *pImage = std::move(out);
    return true;
}

} // namespace zvplat
