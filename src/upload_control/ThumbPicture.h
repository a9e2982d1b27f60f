#pragma once
// The pictures of the thumbnail lists: a picture fitted into a 100 × 90 cell on white with a silver frame. Made
// from the image library's pictures alone, so that the loader makes them on its own thread.

#include "CString.h"
#include "Rect.h"
#include "xImage.h"

#include <cstdint>
#include <optional>
#include <vector>

constexpr int kThumbWidth = 100;
constexpr int kThumbHeight = 90;

// The image library's type of a picture file by its extension, in any letter case; 0 for a file of no known type.
DWORD ImageTypeFromPath(const CString& path);

// Where a picture of that size lies in the cell: the whole height when it is taller than 0.9 times its width,
// else the whole width, centred across the other side.
CRect ThumbPlacement(int width, int height);

// The picture stretched into its placement, on white, framed in silver; its aspect is that of width × height
// (the picture may be a reduced copy). An empty picture gives the empty cell.
CxImage MakeThumbPicture(const CxImage& picture, int width, int height);

// The cell's pixels as a bitmap of 32 bits a pixel takes them (blue, green, red, unused), rows from the top.
std::vector<std::uint32_t> ThumbBits(const CxImage& cell);

// A picture file read for its thumbnail: a reduced picture (the file's embedded thumbnail when it has one) and the
// size of the picture in the file. Nothing when the file cannot be read as its type.
struct ThumbSource {
    CxImage picture;
    int width = 0;
    int height = 0;
};
std::optional<ThumbSource> ReadThumbSource(const CString& path);
