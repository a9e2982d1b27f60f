#pragma once
// CJpegByteReader: the decoder's buffered view of a CJpegMemoryStream, read through a 16 KiB buffer.

#include <cstdint>
#include <memory>

class CJpegMemoryStream;

class CJpegByteReader {
public:
    static constexpr int kBufferSize = 0x4000;

    // Returns kJpegOutOfMemory when the buffer cannot be had.
    int Attach(CJpegMemoryStream* stream);
    bool IsAttached() const { return m_stream != nullptr && m_buffer != nullptr; }

    // Each returns kJpegEndOfData when the stream ends first.
    int ReadByte(uint8_t& value);
    int ReadWord(int& value); // big-endian 16-bit
    int ReadBytes(uint8_t* out, int count);
    int Skip(int count);

    // The unread buffered bytes, for the entropy decoder's fast path.
    const uint8_t* Cursor() const { return m_buffer.get() + m_position; }
    const uint8_t* Limit() const { return m_buffer.get() + m_fill; }
    void Advance(int count) { m_position += count; }
    // Buffers at least count unread bytes when the stream still has them; returns how many are buffered.
    int Fill(int count);

private:
    CJpegMemoryStream* m_stream = nullptr;
    std::unique_ptr<uint8_t[]> m_buffer;
    int m_fill = 0;
    int m_position = 0;
    bool m_endOfStream = false;
};
