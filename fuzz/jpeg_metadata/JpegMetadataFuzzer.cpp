// Any bytes as the original file whose metadata an edited picture keeps, joined to a small valid encoding.

#include "JpegMetadata.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<BYTE> encoded = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J', 'F', 0xFF, 0xD9};
    const std::span<const BYTE> original(data, size);
    const std::vector<BYTE> joined = WithJpegMetadataOf(original, encoded);
    if (joined.size() < encoded.size() - 6)
        __builtin_trap();
    return 0;
}
