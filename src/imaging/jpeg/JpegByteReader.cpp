#include "JpegByteReader.h"

#include "JpegMemoryStream.h"
#include "JpegTypes.h"

#include <cstring>

void CJpegByteReader::Attach(const CJpegMemoryStream& stream)
{
    m_cursor = stream.Data();
    m_limit = m_cursor + stream.Size();
    m_attached = true;
}

int CJpegByteReader::ReadByte(uint8_t& value)
{
    if (m_cursor == m_limit) {
        return kJpegEndOfData;
    }
    value = *m_cursor++;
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
    if (count > m_limit - m_cursor) {
        m_cursor = m_limit;
        return kJpegEndOfData;
    }
    if (count > 0) {
        std::memcpy(out, m_cursor, static_cast<size_t>(count));
        m_cursor += count;
    }
    return kJpegOk;
}

int CJpegByteReader::Skip(int count)
{
    if (count > m_limit - m_cursor) {
        m_cursor = m_limit;
        return kJpegEndOfData;
    }
    m_cursor += count > 0 ? count : 0;
    return kJpegOk;
}
