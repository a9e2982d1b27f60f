#pragma once
// A PNG file as its chunks, for the rewrites that keep what a file holds besides its pixels.

#include "Codecs.h"

#include <optional>
#include <string_view>
#include <vector>

constexpr std::size_t kPngSignatureSize = 8;

struct PngChunk {
    std::string_view type;
    InputBytes data;
};

// Every chunk up to IEND, pointing into the bytes; none when a chunk runs past them or IEND is missing.
std::optional<std::vector<PngChunk>> ReadPngChunks(InputBytes png);
// Appends the chunk with its length and check sum.
void AppendPngChunk(std::string_view type, InputBytes data, EncodedBytes& out);

// Chunks whose meaning any change of the pixels breaks: the frames of an animation, which would stay as they
// were; a stereo pair; a signature over the bytes.
bool IsBrokenByPixelChange(std::string_view type);
// An unknown chunk may be copied into a file whose pixels changed only when it is marked safe to copy (a small
// fourth letter).
bool IsSafeToCopy(std::string_view type);
