#pragma once
// Allocators that take their slots from blocks of a fixed number of elements, so that a graph of a few hundred
// thousand nodes and arcs costs a few hundred allocations. Slots are handed out uninitialised and are never
// freed one by one: the blocks go when the allocator goes, or are handed out again after a reset.
//
// When a block cannot be allocated the error callback (if any) is told "Not enough memory!" and std::bad_alloc
// is thrown, so that the owner can give up its work instead of the whole program ending.

#include <cassert>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

using AllocationErrorCallback = void (*)(const char* text);

template <class T, int kBlockSize>
class BlockAllocator {
public:
    explicit BlockAllocator(AllocationErrorCallback onError) : m_onError(onError) {}

    // count consecutive slots from one block (count <= kBlockSize).
    T* New(int count)
    {
        static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
        assert(count > 0 && count <= kBlockSize);
        if (m_blocks.empty() || m_blocks[m_current]->FreeSlots() < count) {
            if (m_current + 1 < m_blocks.size())
                ++m_current;
            else
                AppendBlock();
        }
        Block& block = *m_blocks[m_current];
        T* slots = block.slots + block.used;
        block.used += count;
        return slots;
    }

    // Forgets every slot handed out; the blocks are used again, in order, before any new one is allocated.
    void Reset()
    {
        for (const auto& block : m_blocks)
            block->used = 0;
        m_current = 0;
    }

    // Visits every slot handed out, in the order they were handed out.
    template <class Visit>
    void ForEach(Visit visit)
    {
        for (const auto& block : m_blocks)
            for (int i = 0; i < block->used; ++i)
                visit(block->slots[i]);
    }

private:
    struct Block {
        int FreeSlots() const { return kBlockSize - used; }

        int used;
        // Cache-line aligned, so that an arc and its sister, taken as a pair, share one line.
        alignas(64) T slots[kBlockSize];
    };

    void AppendBlock()
    {
        try {
            m_blocks.push_back(std::make_unique_for_overwrite<Block>());
        } catch (const std::bad_alloc&) {
            if (m_onError)
                m_onError("Not enough memory!");
            throw;
        }
        m_blocks.back()->used = 0;
        m_current = m_blocks.size() - 1;
    }

    AllocationErrorCallback m_onError;
    std::vector<std::unique_ptr<Block>> m_blocks;
    size_t m_current = 0; // the block that hands out slots
};

// Single slots that can be given back: a returned slot is handed out again before a new block is taken.
template <class T, int kBlockSize>
class RecyclingAllocator {
public:
    explicit RecyclingAllocator(AllocationErrorCallback onError) : m_blocks(onError) {}

    T* New()
    {
        Slot* slot = m_free;
        if (slot)
            m_free = slot->nextFree;
        else
            slot = m_blocks.New(1);
        return &slot->item;
    }

    void Delete(T* item)
    {
        Slot* slot = reinterpret_cast<Slot*>(item);
        slot->nextFree = m_free;
        m_free = slot;
    }

private:
    union Slot {
        T item;
        Slot* nextFree;
    };

    BlockAllocator<Slot, kBlockSize> m_blocks;
    Slot* m_free = nullptr;
};
