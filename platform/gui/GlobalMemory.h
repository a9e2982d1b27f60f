#pragma once
// Blocks of memory that the program hands to the clipboard and gets from it and from drops (a drop-files list,
// a drop effect), addressed by handle as the framework's calls pass them. Every block starts zero-filled; a
// stale handle fails safely.

#include "WinUser.h"

#include <cstddef>

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Null when the size cannot be had.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// The block's bytes while it is locked; null for a stale handle.
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block);
// Null when the block is freed; the handle otherwise.
HGLOBAL GlobalFree(HGLOBAL block);
