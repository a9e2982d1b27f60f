#pragma once
// A small GIF89a writer for the skin's animations: indexed frames over one global palette, looping forever.

#include <cstdint>
#include <string>
#include <vector>

namespace mlt::skin {

struct GifFrame {
    std::vector<std::uint8_t> indices; // width × height palette indices, row by row
    int delayCentiseconds = 10;
};

// palette: up to 256 colours as 0xRRGGBB. Returns the file's bytes.
std::string WriteGif(
    int width, int height, const std::vector<std::uint32_t>& palette, const std::vector<GifFrame>& frames);

} // namespace mlt::skin
