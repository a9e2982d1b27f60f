#pragma once
// What a JPEG 2000 code stream asks of its decoder, read from its marker segments before openjpeg sees them:
// openjpeg builds its structures for every code block, precinct and quality layer while it reads, and a file of a
// few bytes can ask for so many of them that they outweigh the picture a thousand times.

#include "Codecs.h"

#include <cstdint>
#include <optional>

struct J2kLayout {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    // The memory reading and decoding it take: every tile's coding parameters, the structures of the largest tile,
    // each component's samples as whole numbers of four bytes (once in the tile decoded, once in the picture
    // filled), and the bitmap and alpha channel made from them.
    std::uint64_t decodeBytes = 0;
};

// The code stream's layout; nothing when its size, tiling or coding style is out of what a picture may have.
std::optional<J2kLayout> ReadJ2kLayout(InputBytes codestream);
