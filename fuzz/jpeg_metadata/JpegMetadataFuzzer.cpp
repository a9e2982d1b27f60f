// Any bytes as the original file whose metadata an edited picture keeps.

#include "JpegMetadata.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Every marker must fit one segment, as the encoder writes it.
    for (const JpegMarker& marker : JpegMetadataMarkers(std::span<const BYTE>(data, size))) {
        if (marker.data.size() > 65533 || marker.data.size() + 4 > size)
            __builtin_trap();
    }
    return 0;
}
