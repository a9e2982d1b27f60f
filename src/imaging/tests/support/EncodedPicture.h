#pragma once
// A picture of the image library encoded to the bytes of a file of the given type, for tests that write files.

#include "xImage.h"

#include <gtest/gtest.h>

#include <string>

inline std::string Encoded(const CxImage& picture, DWORD type)
{
    BYTE* buffer = nullptr;
    long size = 0;
    EXPECT_TRUE(picture.Encode(buffer, size, type));
    std::string bytes(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
    CxImage::FreeMemory(buffer);
    return bytes;
}
