#pragma once
// Memory for thumbnail bitmaps. A page of the grid brings some sixty fresh thumbnails of about 57 KB each; taken
// from the heap, each faults in a 4 KB page at a time, close to a thousand faults per page of the grid, which is
// what a first scroll through a folder costs most on virtual machines. Blocks here are carved in turn from 2 MB
// chunks mapped whole at once, which the kernel may back with one huge page each. A chunk empties when its last
// block is released (thumbnails are loaded and trimmed in runs of neighbouring cells, so chunks empty as the runs
// go); a few emptied chunks are kept for the next thumbnails, the rest go back to the system. Blocks too large to
// share a chunk come from the heap.
//
// Allocation and release are safe from any thread.

#include <cstddef>
#include <memory>

struct ThumbnailBlockRelease {
    void operator()(unsigned char* block) const noexcept;
};

using ThumbnailBlock = std::unique_ptr<unsigned char[], ThumbnailBlockRelease>;

// An uninitialised block of size bytes, aligned for any pixel type. Throws std::bad_alloc when memory runs out.
ThumbnailBlock AllocateThumbnailBlock(std::size_t size);

// The bytes of the chunks mapped now, for memory reports; blocks of the heap are the heap's.
std::size_t ThumbnailChunkBytes();
