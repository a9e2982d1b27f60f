#pragma once
// GIF files written with giflib for the tests: a 4-colour palette (red, green, blue, white), frames of their own
// place, size, frame control and palette indices.

#include "WinTypes.h"

#include <array>
#include <functional>
#include <vector>

#include <gif_lib.h>

namespace mlt::test {

struct GifTestFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    // The graphic control extension's block: flags (disposal, transparency), delay, transparent index.
    std::array<GifByteType, 4> control{};
    // The palette index of the frame's pixel (x, y).
    std::function<GifPixelType(int x, int y)> index;
};

// With loopAndComment the screen is preceded by a looping application extension and a comment.
inline std::vector<BYTE> GifTestFile(
    int width, int height, const std::vector<GifTestFrame>& frames, bool loopAndComment = false)
{
    std::vector<BYTE> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(
        &bytes,
        [](GifFileType* file, const GifByteType* data, int length) {
            auto* out = static_cast<std::vector<BYTE>*>(file->UserData);
            out->insert(out->end(), data, data + length);
            return length;
        },
        &error);
    GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    if (loopAndComment) {
        const GifByteType loop[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        const GifByteType times[] = {1, 0, 0};
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, sizeof(loop), loop);
        EGifPutExtensionBlock(gif, sizeof(times), times);
        EGifPutExtensionTrailer(gif);
        EGifPutComment(gif, "turned with care");
    }
    for (const GifTestFrame& frame : frames) {
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, frame.control.data());
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, nullptr);
        std::vector<GifPixelType> line(static_cast<std::size_t>(frame.width));
        const auto putRow = [&](int y) {
            for (int x = 0; x < frame.width; ++x)
                line[static_cast<std::size_t>(x)] = frame.index(x, y);
            EGifPutLine(gif, line.data(), frame.width);
        };
        // An interlaced frame's rows go in four passes.
        static constexpr int kPassStart[] = {0, 4, 2, 1};
        static constexpr int kPassStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (frame.interlaced ? 4 : 1); ++pass) {
            for (int y = frame.interlaced ? kPassStart[pass] : 0; y < frame.height;
                 y += frame.interlaced ? kPassStep[pass] : 1)
                putRow(y);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

} // namespace mlt::test
