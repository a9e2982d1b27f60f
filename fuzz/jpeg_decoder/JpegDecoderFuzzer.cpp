// Feeds arbitrary bytes to the JPEG decoder the way the thumbnail holder does, at a scale and sample width
// chosen by the input's last byte, then calls it again to see that an error stands.
#include "JpegDecoder.h"
#include "JpegMemoryStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Pictures of any declared size reach the decoder, which refuses those larger than the image library holds;
// the destination clips to this, so that the fuzzer's own memory stays small.
constexpr int kMaxDestinationSide = 1024;

// Once the decoder has failed, every call gives the same error back.
void CheckErrorStands(CJpegDecoder& decoder, int error, void* pixels, int lineStep)
{
    if (decoder.ReadHeader(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != error
        || decoder.SetDestination(pixels, lineStep, 1, 1, 1, kJpegColourGrey, 0, 8, 1) != error
        || decoder.ReadData() != error) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1 << 20)) {
        return 0;
    }
    CJpegMemoryStream stream;
    if (stream.Open(data, static_cast<int>(size)) != kJpegOk) {
        return 0;
    }
    CJpegDecoder decoder;
    if (decoder.SetSource(&stream) != kJpegOk) {
        return 0;
    }
    int width = 0, height = 0, channels = 0, colour = 0, sampling = 0, precision = 0;
    const int header = decoder.ReadHeader(&width, &height, &channels, &colour, &sampling, &precision);
    uint8_t spare[8] = {};
    if (header != kJpegOk) {
        CheckErrorStands(decoder, header, spare, sizeof spare);
        return 0;
    }
    if (width < 1 || height < 1 || channels < 1) {
        return 0;
    }
    const uint8_t choice = data[size - 1];
    const int eighthOrOther = 1 + (choice & 3);
    const int scale = eighthOrOther == kJpegScaleEighth && (choice & 16) != 0 ? kJpegScaleEighthDcOnly : eighthOrOther;
    const int destinationPrecision = (choice & 4) != 0 ? 16 : 8;
    const int sampleBytes = destinationPrecision > 8 ? 2 : 1;
    const int block = JpegScaledBlock(scale);
    const int outWidth = std::min((width * block + 7) / 8, kMaxDestinationSide);
    const int outHeight = std::min((height * block + 7) / 8, kMaxDestinationSide);
    const int lineStep = (outWidth * channels * sampleBytes + 3) & ~3;
    std::vector<uint8_t> pixels(static_cast<size_t>(lineStep) * outHeight);
    decoder.SetDestination(pixels.data(), lineStep, outWidth, outHeight, channels, JpegColourOfChannels(channels),
        (choice & 8) != 0 ? sampling : 0, destinationPrecision, scale);
    const int result = decoder.ReadData();
    if (result != kJpegOk) {
        CheckErrorStands(decoder, result, pixels.data(), lineStep);
    }
    return 0;
}
