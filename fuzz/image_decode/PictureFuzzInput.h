#pragma once
// The input of the picture fuzz targets, seeded alike: byte 0 is the type number, byte 1 the way of reading (each
// target gives it its own meaning), the rest the file.

#include "Codecs.h"
#include "ImageTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

struct PictureFuzzInput {
    DWORD type = kImageTypeNone;
    std::uint8_t way = 0;
    InputBytes file;
};

inline std::optional<PictureFuzzInput> ReadPictureFuzzInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return std::nullopt;
    return PictureFuzzInput{data[0] % 16u, data[1], InputBytes(data + 2, size - 2)};
}
