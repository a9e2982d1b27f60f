#pragma once
// Blocks of memory addressed by handle, the form in which the clipboard, drops and data objects hand data over
// (a drop-files list, a drop effect). Every block starts zero-filled; a stale or made-up handle fails safely.
// One table serves the whole process, so a block made in one library is read in another. Also the size of the
// machine's memory, from which caches take their budgets.

#include "WinTypes.h"

#include <cstddef>
#include <cstdint>

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Null when the size cannot be had.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// The block's bytes, valid until the matching GlobalUnlock; null for a stale handle.
void* GlobalLock(HGLOBAL block);
// Nonzero while the block stays locked.
BOOL GlobalUnlock(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block);
// Null when the block is freed; the handle otherwise.
HGLOBAL GlobalFree(HGLOBAL block);

// The machine's physical memory in bytes; 0 when the system does not tell.
std::uint64_t GetTotalPhysicalMemory();
