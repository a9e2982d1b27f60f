/*
 * Keeps movable memory in a process-wide handle table: a handle names a heap block holding its
 * bytes and a lock count. After allocation, locking, unlocking and sizing look the handle up
 * again, and an unknown one leaves the preset answer (null, FALSE or 0) unchanged.
 */
#include "GlobalMemory.h"

#include "HandleTable.h"

#include <memory>
#include <vector>

namespace {

struct Block {
    std::vector<std::byte> bytes;
    int locks = 0;
};

// Blocks are held by pointer, so their bytes stay put while the table grows.
mlt::com::CHandleTable<HGLOBAL, std::unique_ptr<Block>>& Blocks()
{
    static mlt::com::CHandleTable<HGLOBAL, std::unique_ptr<Block>> table;
    return table;
}

} // namespace

HGLOBAL GlobalAlloc(UINT /*flags*/, std::size_t size)
{
    auto block = std::make_unique<Block>();
    block->bytes.resize(size);
    return Blocks().Add(std::move(block));
}

void* GlobalLock(HGLOBAL handle)
{
    void* bytes = nullptr;
    Blocks().With(handle, [&](const std::unique_ptr<Block>& block) {
        ++block->locks;
        bytes = block->bytes.data();
    });
    return bytes;
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    // The system's answer: nonzero while the block stays locked.
    BOOL stillLocked = FALSE;
    Blocks().With(handle, [&](const std::unique_ptr<Block>& block) {
        // An unlock without a matching lock leaves the count at zero and answers FALSE, just as
        // the last matching unlock does.
        if (block->locks > 0)
            --block->locks;
        stillLocked = block->locks > 0;
    });
    return stillLocked;
}

std::size_t GlobalSize(HGLOBAL handle)
{
    std::size_t size = 0;
    Blocks().With(handle, [&](const std::unique_ptr<Block>& block) { size = block->bytes.size(); });
    return size;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    return Blocks().Remove(handle) ? nullptr : handle;
}
