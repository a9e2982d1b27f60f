// Any bytes as a picture of any type, decoded under a memory bound: byte 0 is the type number, byte 1 the bound
// (its low six bits, in MiB) and the way of reading (bit 6: the second frame; bit 7: reduced as the web's
// pictures are), the rest the file. Each codec reckons the memory its decode needs from the header and refuses
// what exceeds the bound, so the heap may grow past the bound only by the codec's own small tables.

#include "AllocationMeter.h"
#include "ImageCodecs.h"
#include "PictureFuzzInput.h"
#include "PictureLimits.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr std::uint8_t kSecondFrame = 0x40;
constexpr std::uint8_t kReduced = 0x80;
// The side the web's thumbnails are drawn at.
constexpr int kReducedSide = 160;
// What the codecs keep beside the pixels they reckon: their tables and a row or two.
constexpr std::int64_t kTableBytes = std::int64_t{2} << 20;

void DecodeWithinBound(const PictureFuzzInput& input)
{
    DecodeOptions options;
    options.bounds.maxBytes = (std::uint64_t{1} + (input.way & 0x3F)) << 20;
    if ((input.way & kSecondFrame) != 0)
        options.frame = 1;
    if ((input.way & kReduced) != 0)
        options.reduceToSide = kReducedSide;
    const mlt::test::HeapUse heap = mlt::test::MeasureHeap([&] {
        DecodedPicture picture;
        DWORD decodedType = kImageTypeNone;
        DecodePicture(input.file, input.type, options, picture, decodedType);
    });
    if (heap.peakBytes > static_cast<std::int64_t>(*options.bounds.maxBytes) + kTableBytes) {
        std::fprintf(stderr, "a decode of type %u under a bound of %llu bytes took %lld\n",
            static_cast<unsigned>(input.type), static_cast<unsigned long long>(*options.bounds.maxBytes),
            static_cast<long long>(heap.peakBytes));
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (const std::optional<PictureFuzzInput> input = ReadPictureFuzzInput(data, size))
        DecodeWithinBound(*input);
    return 0;
}
