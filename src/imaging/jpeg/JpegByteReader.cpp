#include "JpegByteReader.h"

#include "JpegMemoryStream.h"
#include "JpegTypes.h"

#include <algorithm>
#include <cstring>
#include <new>

int CJpegByteReader::Attach(CJpegMemoryStream* stream)
{
    m_stream = stream;
    m_fill = 0;
    m_position = 0;
    m_endOfStream = stream == nullptr;
    if (m_buffer == nullptr) {
        m_buffer.reset(new (std::nothrow) uint8_t[kBufferSize]);
        if (m_buffer == nullptr) {
            return kJpegOutOfMemory;
        }
    }
    return kJpegOk;
}

int CJpegByteReader::Fill(int count)
{
    int buffered = m_fill - m_position;
    if (buffered >= count || m_endOfStream || m_buffer == nullptr) {
        return buffered;
    }
    if (m_position > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_position, static_cast<size_t>(buffered));
        m_position = 0;
        m_fill = buffered;
    }
    while (m_fill < count && m_fill < kBufferSize && !m_endOfStream) {
        int read = 0;
        m_stream->Read(m_buffer.get() + m_fill, kBufferSize - m_fill, &read);
        m_fill += read;
        m_endOfStream = read == 0;
    }
    return m_fill - m_position;
}

int CJpegByteReader::ReadByte(uint8_t& value)
{
    if (m_position >= m_fill && Fill(1) < 1) {
        return kJpegEndOfData;
    }
    value = m_buffer[m_position++];
    return kJpegOk;
}

int CJpegByteReader::ReadWord(int& value)
{
    uint8_t bytes[2];
    const int result = ReadBytes(bytes, 2);
    value = (bytes[0] << 8) | bytes[1];
    return result;
}

int CJpegByteReader::ReadBytes(uint8_t* out, int count)
{
    while (count > 0) {
        if (m_position >= m_fill && Fill(1) < 1) {
            return kJpegEndOfData;
        }
        const int chunk = std::min(count, m_fill - m_position);
        std::memcpy(out, m_buffer.get() + m_position, static_cast<size_t>(chunk));
        m_position += chunk;
        out += chunk;
        count -= chunk;
    }
    return kJpegOk;
}

int CJpegByteReader::Skip(int count)
{
    while (count > 0) {
        if (m_position >= m_fill && Fill(1) < 1) {
            return kJpegEndOfData;
        }
        const int chunk = std::min(count, m_fill - m_position);
        m_position += chunk;
        count -= chunk;
    }
    return kJpegOk;
}
