#include "DistinctColors.h"

#include <bit>

namespace {

constexpr std::uint32_t kEmpty = 0;

// Colours are told apart by their bits: equal bits give equal results in every computation.
bool SameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool SameBits(const FloatColor& a, const FloatColor& b)
{
    return SameBits(a.red, b.red) && SameBits(a.green, b.green) && SameBits(a.blue, b.blue);
}

std::uint64_t Hash(const FloatColor& colour)
{
    std::uint64_t hash = std::bit_cast<std::uint32_t>(colour.red) * 0x9E3779B97F4A7C15u;
    hash ^= std::bit_cast<std::uint32_t>(colour.green) * 0xC2B2AE3D27D4EB4Fu;
    hash ^= std::bit_cast<std::uint32_t>(colour.blue) * 0x165667B19E3779F9u;
    return hash ^ hash >> 29;
}

} // namespace

// An open hash table with room for twice the pixels, whose entries are colour numbers + 1 (0 when empty).
DistinctColors::DistinctColors(const PixelGrid<FloatColor>& picture)
    : m_numbers(PixelGrid<std::uint32_t>::Unwritten(picture.Width(), picture.Height()))
{
    const std::size_t size = std::bit_ceil(2 * picture.Size() + 1);
    LargeVector<std::uint32_t> table(size, kEmpty);
    // Room for as many colours as pixels, so that the colours never move: only the pages they fill are touched.
    m_colours.reserve(picture.Size());
    // The slots of the pixels a little ahead are fetched while this one is looked up, and for those nearer, the
    // colour their slot holds: the table and the colours are too large for the cache, and each look-up would
    // otherwise wait for both in turn.
    constexpr std::size_t kSlotAhead = 16;
    constexpr std::size_t kColourAhead = 8;
    for (std::size_t p = 0; p < picture.Size(); ++p) {
        if (p + kSlotAhead < picture.Size())
            __builtin_prefetch(&table[Hash(picture[p + kSlotAhead]) & (size - 1)]);
        if (p + kColourAhead < picture.Size()) {
            const std::uint32_t ahead = table[Hash(picture[p + kColourAhead]) & (size - 1)];
            if (ahead != kEmpty)
                __builtin_prefetch(&m_colours[ahead - 1]);
        }
        const FloatColor& colour = picture[p];
        std::size_t slot = Hash(colour) & (size - 1);
        while (table[slot] != kEmpty && !SameBits(m_colours[table[slot] - 1], colour))
            slot = (slot + 1) & (size - 1);
        if (table[slot] == kEmpty) {
            m_colours.push_back(colour);
            table[slot] = static_cast<std::uint32_t>(m_colours.size());
        }
        m_numbers[p] = table[slot] - 1;
    }
}
