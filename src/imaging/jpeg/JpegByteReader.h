#pragma once
// CJpegByteReader: the decoder's forward view of the bytes a CJpegMemoryStream holds, read where they lie.

#include <cstdint>

class CJpegMemoryStream;

class CJpegByteReader {
public:
    void Attach(const CJpegMemoryStream& stream);
    bool IsAttached() const { return m_attached; }

    // Each returns kJpegEndOfData when the stream ends first.
    int ReadByte(uint8_t& value);
    int ReadWord(int& value); // big-endian 16-bit
    int ReadBytes(uint8_t* out, int count);
    int Skip(int count);

    // The unread bytes, for the entropy decoder's fast path.
    const uint8_t* Cursor() const { return m_cursor; }
    const uint8_t* Limit() const { return m_limit; }
    void Advance(int count) { m_cursor += count; }
    int Available() const { return static_cast<int>(m_limit - m_cursor); }

private:
    const uint8_t* m_cursor = nullptr;
    const uint8_t* m_limit = nullptr;
    bool m_attached = false;
};
