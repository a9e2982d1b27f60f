/*
 * Builds numbers from single bytes by shifting, so the results do not depend on the machine's byte
 * order or on alignment. The Load functions check nothing: their caller must know that the 2 or 4
 * bytes are there. CByteReader makes that check before it calls them, and the Append functions are
 * their counterpart for writing.
 */
#pragma once
// Bounds-checked reading of little- and big-endian numbers from a byte span, and appending them to a buffer:
// the small format readers and writers of the library are written with these.

#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The bytes 34 12 (hex) give 0x1234.
inline std::uint16_t LoadU16LE(const BYTE* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint16_t LoadU16BE(const BYTE* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t LoadU32LE(const BYTE* p)
{
    // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint32_t LoadU32BE(const BYTE* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16)
        | (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// Reads forward through a span; every read fails, moving nothing, when too few bytes remain.
class CByteReader {
public:
    // Keeps a view, not a copy: the bytes must outlive the reader and the spans that ReadBytes
    // hands out.
    explicit CByteReader(std::span<const BYTE> data) : m_data(data) {}

    std::size_t Position() const { return m_position; }
    // Cannot wrap below zero, since Seek and Read never move the position past the end.
    std::size_t Remaining() const { return m_data.size() - m_position; }
    bool Seek(std::size_t position)
    {
        // The position just past the last byte is allowed and leaves nothing to read.
        if (position > m_data.size())
            return false;
        m_position = position;
        return true;
    }
    // The count is compared with what remains first, so the addition cannot overflow, however
    // large the count.
    bool Skip(std::size_t count) { return count <= Remaining() && Seek(m_position + count); }

    bool ReadU8(BYTE& value)
    {
        return Read(1, [&](const BYTE* p) { value = *p; });
    }
    bool ReadU16LE(std::uint16_t& value)
    {
        return Read(2, [&](const BYTE* p) { value = LoadU16LE(p); });
    }
    bool ReadU32LE(std::uint32_t& value)
    {
        return Read(4, [&](const BYTE* p) { value = LoadU32LE(p); });
    }
    bool ReadBytes(std::size_t count, std::span<const BYTE>& bytes)
    {
        return Read(count, [&](const BYTE* p) { bytes = std::span<const BYTE>(p, count); });
    }

private:
    // The one place where reads are checked: take runs only when all count bytes are there, so a
    // failed read leaves the caller's value as it was.
    template <typename Take>
    bool Read(std::size_t count, Take take)
    {
        if (count > Remaining())
            return false;
        take(m_data.data() + m_position);
        m_position += count;
        return true;
    }

    std::span<const BYTE> m_data;
    std::size_t m_position = 0;
};

inline void AppendU8(std::vector<BYTE>& out, unsigned value)
{
    out.push_back(static_cast<BYTE>(value));
}
// Only the low 16 bits are written: 0x12345 appends 45 23.
inline void AppendU16LE(std::vector<BYTE>& out, unsigned value)
{
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}
inline void AppendU16BE(std::vector<BYTE>& out, unsigned value)
{
    out.push_back(static_cast<BYTE>(value >> 8));
    out.push_back(static_cast<BYTE>(value));
}
inline void AppendU32LE(std::vector<BYTE>& out, std::uint32_t value)
{
    // The low half goes first: 0x12345678 appends 78 56 34 12.
    AppendU16LE(out, value & 0xFFFF);
    AppendU16LE(out, value >> 16);
}
inline void AppendU32BE(std::vector<BYTE>& out, std::uint32_t value)
{
    AppendU16BE(out, value >> 16);
    AppendU16BE(out, value & 0xFFFF);
}
// The bytes must not lie in out itself, as growing the vector may move them during the insertion.
inline void AppendBytes(std::vector<BYTE>& out, std::span<const BYTE> bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}
