#include "GlobalMemory.h"

#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

struct Block {
    std::vector<std::byte> bytes;
    int locks = 0;
};

struct BlockTable {
    std::mutex mutex;
    std::unordered_map<HGLOBAL, std::unique_ptr<Block>> blocks;
    std::uintptr_t lastHandle = 0x50000000;
};

// Never destroyed: blocks may be freed during the program's static destruction.
BlockTable& Table()
{
    static BlockTable& table = *new BlockTable;
    return table;
}

// The largest block handed out; more is refused rather than tried.
constexpr std::size_t kLargestBlock = std::size_t{1} << 30;

} // namespace

HGLOBAL GlobalAlloc(UINT, std::size_t bytes)
{
    if (bytes > kLargestBlock)
        return nullptr;
    auto block = std::make_unique<Block>();
    try {
        block->bytes.resize(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    BlockTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.lastHandle += 4;
    const auto handle = reinterpret_cast<HGLOBAL>(table.lastHandle);
    table.blocks.emplace(handle, std::move(block));
    return handle;
}

void* GlobalLock(HGLOBAL handle)
{
    BlockTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto found = table.blocks.find(handle);
    if (found == table.blocks.end())
        return nullptr;
    ++found->second->locks;
    // A block of no bytes still has an address of its own while locked.
    return found->second->bytes.empty() ? static_cast<void*>(found->second.get()) : found->second->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    BlockTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto found = table.blocks.find(handle);
    if (found == table.blocks.end() || found->second->locks == 0)
        return FALSE;
    return --found->second->locks > 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL handle)
{
    BlockTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto found = table.blocks.find(handle);
    return found != table.blocks.end() ? found->second->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    BlockTable& table = Table();
    std::lock_guard lock(table.mutex);
    return table.blocks.erase(handle) ? nullptr : handle;
}
