#pragma once
// Reading the text headers of the portable bitmap family and of PGX files: numbers separated by white space,
// with '#' comments running to the end of the line.

#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>

class CTextHeader {
public:
    explicit CTextHeader(std::span<const BYTE> data, std::size_t start = 0) : m_data(data), m_position(start) {}

    // An unsigned decimal number after white space and comments; false past maxValue or without digits.
    bool ReadNumber(std::uint32_t& value, std::uint32_t maxValue);
    bool SkipSpace();
    // The next byte, which must be there.
    bool ReadByte(BYTE& value);
    std::size_t Position() const { return m_position; }

private:
    std::span<const BYTE> m_data;
    std::size_t m_position;
};
