#pragma once
// COctreeQuantizer: the palette a picture is reduced to when it is written as GIF. Every pixel colour is filed
// into a tree of eight-way nodes by the bits of its red, green and blue values; whenever the tree holds more leaf
// colours than allowed, the most recently made inner node of the deepest level is folded into one leaf holding
// the mean of its children. It makes only the palette: mapping the pixels onto it (with error diffusion) is the
// image library's reduction to 8 bits (CxImage::DecreaseBpp).
//
// One quantiser serves one picture (construct, AddImage, GetPalette); it holds no lock and no global state.

#include "BitmapTypes.h"
#include "WinTypes.h"

#include <array>
#include <cstdint>
#include <memory>

class COctreeQuantizer {
public:
    // maxColors: the palette's largest size; while adding, the tree may hold up to 16 leaves even when fewer are
    // asked for. colourBits: the depth of the tree, 1 to 8 (values above 7, read as unsigned, become 8).
    COctreeQuantizer(unsigned maxColors, int colourBits);
    COctreeQuantizer(const COctreeQuantizer&) = delete;
    COctreeQuantizer& operator=(const COctreeQuantizer&) = delete;
    virtual ~COctreeQuantizer();

    // Adds every pixel of a packed bitmap (header, biClrUsed colour-table entries, bottom-up rows padded to 4
    // bytes) of 1, 4, 8 or 24 bits per pixel. FALSE, adding nothing, for any other depth; FALSE too when memory
    // ran out, with the colours added until then kept. A colour table entry's reserved byte counts as alpha.
    BOOL AddImage(const BITMAPINFOHEADER* dib);

    // Writes the palette and returns its number of entries: every leaf colour when the largest size is 16 or
    // more, else at most that many entries, each the pixel-weighted mean of a run of leaf colours. The caller
    // provides room for max(maxColors, 16) entries.
    UINT GetPalette(RGBQUAD* out) const;

    UINT GetLeafCount() const { return m_leafCount; }

private:
    struct OctreeNode;
    struct LeafColour;
    static constexpr int kLevels = 9;

    void AddColor(BYTE red, BYTE green, BYTE blue, BYTE alpha);
    std::unique_ptr<OctreeNode> CreateNode(int level);
    void ReduceTree();
    template <typename Visit>
    static void VisitLeaves(const OctreeNode& node, Visit& visit);

    std::unique_ptr<OctreeNode> m_root;
    UINT m_leafCount = 0;
    // Per level, the inner nodes made at that level, newest first; they borrow nodes the tree owns.
    std::array<OctreeNode*, kLevels> m_reducible{};
    UINT m_workingMax;
    UINT m_outputMax;
    int m_colourBits;
};
