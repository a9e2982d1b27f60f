#pragma once
// Work memory of a picture's size that each thread keeps from one picture to the next. Pages fresh from the
// system cost as much as the work done in them, so a block given back becomes its thread's spare of its kind,
// and the next block of that kind taken on the thread reuses the spare when it is large enough.

#include <cstddef>
#include <memory>

enum class KeptBlockKind {
    WorkingPicture,
    GreyPicture,
    Sum,
    ColumnPlanes,
    SquaredSum,
    SquaredSum32,
    TiltedSum,
    Edges,
    EdgeCounts,
    EdgeMarks,
    EdgeFollowing,
    Count
};

class CKeptBlock {
public:
    // At least `bytes` bytes, left as they are: every one must be written before it is read. Throws
    // std::bad_alloc when memory is short.
    CKeptBlock(KeptBlockKind kind, std::size_t bytes);
    // The block becomes the spare of the thread that releases it, unless that thread keeps a larger one.
    ~CKeptBlock();
    CKeptBlock(const CKeptBlock&) = delete;
    CKeptBlock& operator=(const CKeptBlock&) = delete;

    std::byte* Data() const { return m_bytes.get(); }

    template <typename T>
    T* As() const
    {
        return reinterpret_cast<T*>(m_bytes.get());
    }

private:
    KeptBlockKind m_kind;
    std::unique_ptr<std::byte[]> m_bytes;
    std::size_t m_capacity = 0;
};
