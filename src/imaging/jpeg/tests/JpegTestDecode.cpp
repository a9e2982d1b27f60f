/*
 * Runs the decoder over a JPEG in memory and measures how far two sample buffers differ. The
 * header is read first because its size determines the output buffer, which must be in place
 * before the data is read. Both result codes are handed back with the pixels.
 */
#include "JpegTestDecode.h"

#include "JpegDecoder.h"
#include "JpegMemoryStream.h"

#include <algorithm>
#include <cstdlib>

namespace mlt::jpeg::test {

OurDecoded DecodeOurs(const Bytes& jpeg, int colour, int channels, int scale, int precision)
{
    OurDecoded decoded;
    CJpegMemoryStream stream;
    stream.Open(jpeg.data(), static_cast<int>(jpeg.size()));
    CJpegDecoder decoder;
    decoder.SetSource(&stream);
    decoded.headerResult = decoder.ReadHeader(
        &decoded.width, &decoded.height, &decoded.components, &decoded.colour, &decoded.sampling, &decoded.precision);
    // Without a usable size no buffer can be made, so the data is never read.
    if (decoded.headerResult != kJpegOk || decoded.width < 1 || decoded.height < 1) {
        return decoded;
    }
    const int block = JpegScaledBlock(scale);
    // Rounds up: 37 columns at 4 samples per block give (148 + 7) / 8 = 19.
    decoded.outWidth = (decoded.width * block + 7) / 8;
    decoded.outHeight = (decoded.height * block + 7) / 8;
    const size_t count = static_cast<size_t>(decoded.outWidth) * decoded.outHeight * channels;
    void* pixels = nullptr;
    int lineStep = decoded.outWidth * channels;
    if (precision > 8) {
        decoded.wide.assign(count, 0);
        pixels = decoded.wide.data();
        // The line step counts bytes, and these samples take two each.
        lineStep *= 2;
    } else {
        decoded.samples.assign(count, 0);
        pixels = decoded.samples.data();
    }
    decoder.SetDestination(
        pixels, lineStep, decoded.outWidth, decoded.outHeight, channels, colour, 0, precision, scale);
    decoded.dataResult = decoder.ReadData();
    return decoded;
}

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size()) {
        // Above the largest possible difference of 255, so mismatched sizes fail any sensible
        // tolerance.
        return 1000;
    }
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        largest = std::max(largest, std::abs(a[i] - b[i]));
    }
    return largest;
}

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // Empty buffers would otherwise divide by zero.
    if (a.size() != b.size() || a.empty()) {
        return 1000;
    }
    double total = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        total += std::abs(a[i] - b[i]);
    }
    return total / static_cast<double>(a.size());
}

std::vector<uint8_t> SwapRedBlue(std::vector<uint8_t> samples)
{
    // An incomplete pixel at the end is left as it is.
    for (size_t i = 0; i + 2 < samples.size(); i += 3) {
        std::swap(samples[i], samples[i + 2]);
    }
    return samples;
}

} // namespace mlt::jpeg::test
