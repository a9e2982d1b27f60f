#include "GlobalMemory.h"

#include "HandleTable.h"

#include <memory>
#include <new>
#include <vector>

#include <unistd.h>

namespace {

struct Block {
    std::vector<std::byte> bytes;
    int locks = 0;
};

using BlockTable = mlt::core::CHandleTable<HGLOBAL, std::unique_ptr<Block>>;

// Never destroyed: blocks may be freed during the program's static destruction. Blocks are held by pointer, so
// their bytes stay put while the table grows.
BlockTable& Blocks()
{
    static BlockTable& table = *new BlockTable;
    return table;
}

// The largest block handed out; more is refused rather than tried.
constexpr std::size_t kLargestBlock = std::size_t{1} << 30;

} // namespace

HGLOBAL GlobalAlloc(UINT /*flags*/, std::size_t bytes)
{
    if (bytes > kLargestBlock)
        return nullptr;
    auto block = std::make_unique<Block>();
    try {
        block->bytes.resize(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return Blocks().Add(std::move(block));
}

void* GlobalLock(HGLOBAL handle)
{
    void* bytes = nullptr;
    Blocks().With(handle, [&](const std::unique_ptr<Block>& block) {
        ++block->locks;
        // A block of no bytes still has an address of its own while locked.
        bytes = block->bytes.empty() ? static_cast<void*>(block.get()) : block->bytes.data();
    });
    return bytes;
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    BOOL stillLocked = FALSE;
    Blocks().With(handle, [&](const std::unique_ptr<Block>& block) {
        if (block->locks > 0)
            --block->locks;
        stillLocked = block->locks > 0 ? TRUE : FALSE;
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

std::uint64_t GetTotalPhysicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}
