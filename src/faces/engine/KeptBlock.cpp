#include "KeptBlock.h"

#include <array>
#include <utility>

namespace {

struct SpareBlock {
    std::unique_ptr<std::byte[]> bytes;
    std::size_t capacity = 0;
};

// A block taken while the spare is out (two of a kind at once on one thread) gets memory of its own.
thread_local std::array<SpareBlock, static_cast<std::size_t>(KeptBlockKind::Count)> t_spareBlocks;

SpareBlock& SpareOf(KeptBlockKind kind)
{
    return t_spareBlocks[static_cast<std::size_t>(kind)];
}

} // namespace

CKeptBlock::CKeptBlock(KeptBlockKind kind, std::size_t bytes) : m_kind(kind)
{
    SpareBlock& spare = SpareOf(kind);
    if (spare.bytes && spare.capacity >= bytes) {
        m_bytes = std::move(spare.bytes);
        m_capacity = std::exchange(spare.capacity, 0);
        return;
    }
    m_bytes = std::make_unique_for_overwrite<std::byte[]>(bytes);
    m_capacity = bytes;
}

CKeptBlock::~CKeptBlock()
{
    SpareBlock& spare = SpareOf(m_kind);
    if (spare.capacity < m_capacity) {
        spare.bytes = std::move(m_bytes);
        spare.capacity = m_capacity;
    }
}
