#pragma once
// Whole picture files in and out of memory.

#include "WinTypes.h"

#include <cstddef>
#include <span>
#include <vector>

// Picture files larger than this are not read.
constexpr std::size_t kMaxPictureFileBytes = std::size_t{1} << 30;

// Up to maxBytes of a regular file (all of it by default); false when it cannot be read or is too large.
// fileSize receives the whole file's size.
bool ReadFileBytes(const char* path, std::vector<BYTE>& bytes, std::size_t maxBytes, std::size_t& fileSize);
// Writes through a temporary file and a rename, so an interrupted save never leaves half a picture.
bool WriteFileBytes(const char* path, std::span<const BYTE> bytes);
