#pragma once
// Movable memory blocks, the form in which a data object hands its data over: a handle, locked to reach the
// bytes. An unknown handle is refused.

#include "WinTypes.h"

#include <cstddef>

struct GlobalMemoryTag;
using HGLOBAL = GlobalMemoryTag*;

constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;

// A new block of size bytes, always zero-filled; null when it cannot be had.
HGLOBAL GlobalAlloc(UINT flags, std::size_t size);
// The block's bytes, valid until the matching GlobalUnlock; null for an unknown handle.
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block);
// Null when the block was freed, else the handle.
HGLOBAL GlobalFree(HGLOBAL block);
