#pragma once
// Reading the bitmap records of BMP files and of icon entries.

#include "Codecs.h"

#include <cstddef>
#include <optional>

enum class DibSource {
    BitmapFile,
    // Height counts the colour rows and the transparency mask; a 1-bit mask may follow the colour rows.
    IconEntry,
};

// The bitmap whose header starts at headerOffset; its pixels at bitsOffset, or right after the colour table.
bool ReadDib(InputBytes data, std::size_t headerOffset, std::optional<std::size_t> bitsOffset, DibSource source,
    const PictureBounds& bounds, DecodedPicture& picture);
