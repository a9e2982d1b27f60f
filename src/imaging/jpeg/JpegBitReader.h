#pragma once
// CJpegBitReader: the entropy-coded bits of a scan, most significant first, with stuffed zero bytes removed.
// At a marker it supplies zero bits, as decoders customarily do for a scan cut short; at the physical end of
// the data it supplies zero bits too but remembers it, so that the scan ends with kJpegEndOfData.

#include "JpegByteReader.h"

#include <cstdint>
#include <cstring>

class CJpegBitReader {
public:
    explicit CJpegBitReader(CJpegByteReader& bytes) : m_bytes(bytes) {}

    // Drops buffered bits, as at the start of a scan or a restart interval.
    void Reset()
    {
        m_bits = 0;
        m_count = 0;
        m_atMarker = false;
    }

    bool AtMarker() const { return m_atMarker; }
    bool HitEnd() const { return m_hitEnd; }

    // Guarantees at least 32 bits in the buffer.
    void Ensure()
    {
        if (m_count < 32) {
            Refill();
        }
    }

    // n in 1..32; Ensure must have been called for the bits asked.
    uint32_t Peek(int n) const { return static_cast<uint32_t>(m_bits >> (64 - n)); }
    void Skip(int n)
    {
        m_bits <<= n;
        m_count -= n;
    }
    uint32_t Take(int n)
    {
        const uint32_t value = Peek(n);
        Skip(n);
        return value;
    }
    int TakeBit()
    {
        Ensure();
        return static_cast<int>(Take(1));
    }

private:
    void Refill()
    {
        while (m_count <= 56) {
            const uint8_t* cursor = m_bytes.Cursor();
            const int buffered = static_cast<int>(m_bytes.Limit() - cursor);
            if (buffered >= 8 && !m_atMarker) {
                uint64_t chunk;
                std::memcpy(&chunk, cursor, sizeof chunk);
                chunk = __builtin_bswap64(chunk);
                if (!HasFfByte(chunk)) {
                    const int bytes = (64 - m_count) >> 3;
                    chunk &= ~uint64_t{0} << (64 - 8 * bytes);
                    m_bits |= chunk >> m_count;
                    m_count += 8 * bytes;
                    m_bytes.Advance(bytes);
                    return;
                }
            }
            if (!AddByte()) {
                m_count = 64;   // the rest reads as zero bits
                return;
            }
        }
    }

    static bool HasFfByte(uint64_t value)
    {
        const uint64_t inverted = ~value;
        return ((inverted - 0x0101010101010101ULL) & ~inverted & 0x8080808080808080ULL) != 0;
    }

    // Adds one data byte; false at a marker or at the end of the data.
    bool AddByte()
    {
        if (m_atMarker || m_hitEnd) {
            return false;
        }
        if (m_bytes.Fill(2) < 2) {
            // A lone last byte cannot end a valid scan: the end-of-image marker must still follow.
            m_hitEnd = true;
            return false;
        }
        const uint8_t* cursor = m_bytes.Cursor();
        uint8_t value = cursor[0];
        if (value == 0xFF) {
            if (cursor[1] != 0x00) {
                m_atMarker = true;   // left unread for the marker loop
                return false;
            }
            m_bytes.Advance(2);
        } else {
            m_bytes.Advance(1);
        }
        m_bits |= static_cast<uint64_t>(value) << (56 - m_count);
        m_count += 8;
        return true;
    }

    CJpegByteReader& m_bytes;
    uint64_t m_bits = 0;
    int m_count = 0;
    bool m_atMarker = false;
    bool m_hitEnd = false;
};
