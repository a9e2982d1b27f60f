/*
 * Builds a palette of mean colours from a bitmap's pixels. AddImage walks the rows and files each
 * pixel through AddColor, which creates the missing nodes on its way down and adds the pixel to
 * the leaf it reaches. After each pixel ReduceTree folds inner nodes until the leaf count is
 * within the working limit, so memory stays bounded whatever the picture. GetPalette then turns
 * the leaf sums into means. The per-level lists of inner nodes link CreateNode, which fills them,
 * to ReduceTree, which empties them from the deepest level up.
 */
#include "OctreeQuantizer.h"

#include <algorithm>
#include <new>
#include <vector>

// Sums are 64 bits wide: a 32-bit sum wraps once a leaf gathers about 16.8 million bright pixels, which a large
// photograph of sky or snow reaches.
struct COctreeQuantizer::OctreeNode {
    bool isLeaf = false;
    std::uint64_t pixelCount = 0;
    std::uint64_t redSum = 0;
    std::uint64_t greenSum = 0;
    std::uint64_t blueSum = 0;
    std::uint64_t alphaSum = 0;
    std::array<std::unique_ptr<OctreeNode>, 8> children;
    // Links the inner nodes of one level. It is a plain pointer, so a node has to leave its list
    // before it can be freed.
    OctreeNode* nextReducible = nullptr;
};

struct COctreeQuantizer::LeafColour {
    RGBQUAD colour;
    std::uint64_t pixelCount;
};

namespace {

constexpr unsigned kMinWorkingColours = 16;
constexpr int kMaxColourBits = 8;

// The child a colour goes to below a node of the given level: one bit of each component, most significant first.
int ChildIndex(BYTE red, BYTE green, BYTE blue, int level)
{
    // For (200, 100, 50), level 0 tests 0x80 and gives 4, as only red has that bit; level 1 tests
    // 0x40 and gives 4 + 2 = 6.
    const unsigned mask = 0x80u >> level;
    return ((red & mask) != 0 ? 4 : 0) | ((green & mask) != 0 ? 2 : 0) | ((blue & mask) != 0 ? 1 : 0);
}

// The colour-table index of pixel x in a row of 1, 4 or 8 bits per pixel.
unsigned PixelIndex(const BYTE* row, int x, int bits)
{
    switch (bits) {
    case 8:
        return row[x];
    case 4:
        return (x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 1;
    default:
        return 0;
    }
}

// Rounds down, and needs a count above 0. Leaves meet that, because AddColor fills a leaf in the
// same call that creates it.
BYTE MeanOf(std::uint64_t sum, std::uint64_t count)
{
    return static_cast<BYTE>(sum / count);
}

} // namespace

// A negative depth, read as unsigned, is also above 7 and becomes 8.
COctreeQuantizer::COctreeQuantizer(unsigned maxColors, int colourBits)
    : m_workingMax(std::max(maxColors, kMinWorkingColours)),
      m_outputMax(maxColors),
      m_colourBits(static_cast<unsigned>(colourBits) > 7 ? kMaxColourBits : colourBits)
{}

// Defined here because destroying the tree needs the complete OctreeNode, which the header only
// declares.
COctreeQuantizer::~COctreeQuantizer() = default;

BOOL COctreeQuantizer::AddImage(const BITMAPINFOHEADER* dib)
{
    const int bits = dib->biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return FALSE;
    const int width = dib->biWidth;
    const int height = dib->biHeight;
    const auto* block = reinterpret_cast<const BYTE*>(dib);
    const auto* colourTable = reinterpret_cast<const RGBQUAD*>(block + dib->biSize);
    const BYTE* pixels = block + dib->biSize + std::size_t{4} * dib->biClrUsed;
    // Rows are padded to 32 bits: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 = 16
    // bytes.
    const std::size_t stride = (static_cast<std::size_t>(std::max(width, 0)) * bits + 31) / 32 * 4;

    try {
        for (int y = 0; y < height; ++y) {
            const BYTE* row = pixels + y * stride;
            for (int x = 0; x < width; ++x) {
                if (bits == 24) {
                    const BYTE* pixel = row + static_cast<std::size_t>(x) * 3;
                    AddColor(pixel[2], pixel[1], pixel[0], 0);
                } else {
                    // An index past the stated table reads no memory beyond it: the pixel counts as black.
                    const unsigned index = PixelIndex(row, x, bits);
                    const RGBQUAD colour = index < dib->biClrUsed ? colourTable[index] : RGBQUAD{};
                    AddColor(colour.rgbRed, colour.rgbGreen, colour.rgbBlue, colour.rgbReserved);
                }
                // One pixel adds at most one leaf, but folding a node with a single child leaves
                // the count as it was, so one fold may not be enough.
                while (m_leafCount > m_workingMax)
                    ReduceTree();
            }
        }
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

void COctreeQuantizer::AddColor(BYTE red, BYTE green, BYTE blue, BYTE alpha)
{
    std::unique_ptr<OctreeNode>* slot = &m_root;
    for (int level = 0;; ++level) {
        if (!*slot)
            *slot = CreateNode(level);
        OctreeNode& node = **slot;
        // A folded node ends the descent above the full depth, so later colours of that branch
        // join its sums.
        if (node.isLeaf) {
            node.pixelCount += 1;
            node.redSum += red;
            node.greenSum += green;
            node.blueSum += blue;
            node.alphaSum += alpha;
            return;
        }
        slot = &node.children[ChildIndex(red, green, blue, level)];
    }
}

std::unique_ptr<COctreeQuantizer::OctreeNode> COctreeQuantizer::CreateNode(int level)
{
    auto node = std::make_unique<OctreeNode>();
    if (level == m_colourBits) {
        node->isLeaf = true;
        m_leafCount += 1;
    } else {
        node->nextReducible = m_reducible[level];
        m_reducible[level] = node.get();
    }
    return node;
}

void COctreeQuantizer::ReduceTree()
{
    int level = m_colourBits - 1;
    while (level > 0 && m_reducible[level] == nullptr)
        --level;
    if (level < 0 || m_reducible[level] == nullptr)
        return;
    OctreeNode& node = *m_reducible[level];
    // Unlinked before it becomes a leaf, since a later fold may free a leaf and the list would
    // then point to freed memory.
    m_reducible[level] = node.nextReducible;

    // Every level below this one is empty of inner nodes, so the children are all leaves.
    UINT merged = 0;
    for (std::unique_ptr<OctreeNode>& child : node.children) {
        if (!child)
            continue;
        node.pixelCount += child->pixelCount;
        node.redSum += child->redSum;
        node.greenSum += child->greenSum;
        node.blueSum += child->blueSum;
        node.alphaSum += child->alphaSum;
        child.reset();
        ++merged;
    }
    node.isLeaf = true;
    // The node itself becomes a leaf: folding 3 children at 257 leaves gives 257 + 1 - 3 = 255.
    m_leafCount = m_leafCount + 1 - merged;
}

template <typename Visit>
void COctreeQuantizer::VisitLeaves(const OctreeNode& node, Visit& visit)
{
    if (node.isLeaf) {
        visit(node);
        return;
    }
    for (const std::unique_ptr<OctreeNode>& child : node.children) {
        if (child)
            VisitLeaves(*child, visit);
    }
}

UINT COctreeQuantizer::GetPalette(RGBQUAD* out) const
{
    if (!m_root || m_outputMax == 0)
        return 0;
    std::vector<LeafColour> leaves;
    leaves.reserve(m_leafCount);
    auto collect = [&leaves](const OctreeNode& leaf) {
        const std::uint64_t count = leaf.pixelCount;
        leaves.push_back({RGBQUAD{MeanOf(leaf.blueSum, count), MeanOf(leaf.greenSum, count), MeanOf(leaf.redSum, count),
                              MeanOf(leaf.alphaSum, count)},
            count});
    };
    VisitLeaves(*m_root, collect);

    const std::size_t leafCount = leaves.size();
    // From 16 colours up both limits are equal, so the leaves already fit.
    if (m_outputMax >= kMinWorkingColours || leafCount <= m_outputMax) {
        for (std::size_t i = 0; i < leafCount; ++i)
            out[i] = leaves[i].colour;
        return static_cast<UINT>(leafCount);
    }
    // Fewer entries than leaves: each entry stands for a run of neighbouring leaves in tree order, which keeps
    // colours of one branch together.
    for (std::size_t entry = 0; entry < m_outputMax; ++entry) {
        // The integer bounds cover each leaf once: 10 leaves in 4 entries give the runs 0-1, 2-4,
        // 5-6 and 7-9. No run is empty, because there are more leaves than entries here, so the
        // pixel count divided by is above 0.
        const std::size_t first = entry * leafCount / m_outputMax;
        const std::size_t end = (entry + 1) * leafCount / m_outputMax;
        std::uint64_t pixels = 0, red = 0, green = 0, blue = 0, alpha = 0;
        for (std::size_t i = first; i < end; ++i) {
            const std::uint64_t count = leaves[i].pixelCount;
            pixels += count;
            red += leaves[i].colour.rgbRed * count;
            green += leaves[i].colour.rgbGreen * count;
            blue += leaves[i].colour.rgbBlue * count;
            alpha += leaves[i].colour.rgbReserved * count;
        }
        out[entry] = RGBQUAD{MeanOf(blue, pixels), MeanOf(green, pixels), MeanOf(red, pixels), MeanOf(alpha, pixels)};
    }
    return m_outputMax;
}
