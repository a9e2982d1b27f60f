#pragma once
// PNG files written with libpng for the tests, of any depth and colour type, with chunks of the test's choosing.

#include "WinTypes.h"

#include <string>
#include <utility>
#include <vector>

#include <png.h>

namespace mlt::test {

// A PNG written by libpng as the test asks: any depth and colour type, interlaced or not, with the chunks given
// before the pixels.
struct PngTestSpec {
    int width;
    int height;
    int bitDepth;
    int colourType;
    bool interlaced;
};

inline std::vector<BYTE> PngTestFile(
    const PngTestSpec& spec, const std::vector<std::pair<std::string, std::string>>& chunks)
{
    std::vector<BYTE> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* out = static_cast<std::vector<BYTE>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height), spec.bitDepth,
        spec.colourType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i)
        palette[i] = png_color{static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i * 16), 90};
    if (spec.colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, 1 << spec.bitDepth);
    png_write_info(png, info);
    for (const auto& [type, data] : chunks)
        png_write_chunk(png, reinterpret_cast<png_const_bytep>(type.data()),
            reinterpret_cast<png_const_bytep>(data.data()), data.size());
    const int channels = spec.colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    const std::size_t rowBytes = (static_cast<std::size_t>(spec.width) * channels * spec.bitDepth + 7) / 8;
    std::vector<BYTE> pixels(rowBytes * static_cast<std::size_t>(spec.height));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<BYTE>(i * 37 + i / 5);
    // The bits that pad a row of small pixels to a whole byte are zero, as writers leave them.
    const int unusedBits = static_cast<int>(rowBytes * 8) - spec.width * channels * spec.bitDepth;
    for (int y = 0; y < spec.height; ++y)
        pixels[rowBytes * static_cast<std::size_t>(y + 1) - 1] &= static_cast<BYTE>(0xFF << unusedBits);
    std::vector<png_bytep> rows;
    for (int y = 0; y < spec.height; ++y)
        rows.push_back(pixels.data() + rowBytes * static_cast<std::size_t>(y));
    if (spec.interlaced)
        png_set_interlace_handling(png);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

} // namespace mlt::test
