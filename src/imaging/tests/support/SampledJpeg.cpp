/*
 * Drives libjpeg through one complete in-memory compression and returns the finished file as
 * bytes. Both public functions supply only a sample callback, a varied pattern or a constant
 * colour, and the shared encoder asks it for each component of each pixel while filling one row at
 * a time. Marker segments and the sampling choice pass straight through to libjpeg, whose calls
 * must keep their present order.
 */
#include "SampledJpeg.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <jpeglib.h>

namespace mlt::test {

namespace {

// Each sample of the row: the row's number, the pixel's and the component's.
using SampleOf = std::function<JSAMPLE(int y, int x, int c)>;

Bytes EncodeJpeg(int width, int height, const JpegSampling& sampling, const std::vector<JpegTestMarker>& markers,
    bool progressive, const SampleOf& sampleOf)
{
    jpeg_compress_struct codec{};
    jpeg_error_mgr error{};
    // The standard error manager ends the process on a fatal libjpeg error, so no failure comes
    // back to the caller.
    codec.err = jpeg_std_error(&error);
    jpeg_create_compress(&codec);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&codec, &buffer, &size);
    codec.image_width = static_cast<JDIMENSION>(width);
    codec.image_height = static_cast<JDIMENSION>(height);
    codec.input_components = sampling.components;
    codec.in_color_space = sampling.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, 85, TRUE);
    // Choosing a colour space resets the component table, so this has to come before the sampling
    // factors are set.
    if (sampling.rgbCoded)
        jpeg_set_colorspace(&codec, JCS_RGB);
    // Only the first component is changed. The others keep their default 1 × 1, so 2 × 2 here
    // gives 4:2:0.
    codec.comp_info[0].h_samp_factor = sampling.horizontal;
    codec.comp_info[0].v_samp_factor = sampling.vertical;
    if (progressive)
        jpeg_simple_progression(&codec);
    jpeg_start_compress(&codec, TRUE);
    // libjpeg accepts extra markers only between the start of compression and the first scanline.
    for (const auto& [code, data] : markers)
        jpeg_write_marker(&codec, code, data.data(), static_cast<unsigned>(data.size()));
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(sampling.components));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < sampling.components; ++c)
                row[static_cast<std::size_t>(x * sampling.components + c)] = sampleOf(y, x, c);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&codec, rows, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    // The pointer and size are final only once compression has finished. libjpeg allocated the
    // memory with malloc and destroying the codec does not release it, hence the copy and the
    // free.
    Bytes jpeg(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}

} // namespace

Bytes SampledJpeg(
    int width, int height, const JpegSampling& sampling, const std::vector<JpegTestMarker>& markers, bool progressive)
{
    return EncodeJpeg(width, height, sampling, markers, progressive,
        [](int y, int x, int c) { return static_cast<JSAMPLE>((x * 37 + y * 11 + c * 53 * (x + 1)) % 256); });
}

Bytes FlatJpeg(int width, int height, const JpegSampling& sampling, const std::array<std::uint8_t, 3>& colour)
{
    return EncodeJpeg(width, height, sampling, {}, false, [&colour](int, int, int c) { return colour.at(c); });
}

} // namespace mlt::test
