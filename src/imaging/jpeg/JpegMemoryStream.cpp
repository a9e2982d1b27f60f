#include "JpegMemoryStream.h"

#include "JpegTypes.h"

#include <algorithm>
#include <cstring>

int CJpegMemoryStream::Open(const void* data, int size)
{
    m_position = 0;
    if (data == nullptr || size < 0) {
        m_data = nullptr;
        m_size = 0;
        return kJpegNoData;
    }
    m_data = static_cast<const uint8_t*>(data);
    m_size = size;
    return kJpegOk;
}

int CJpegMemoryStream::Read(void* buffer, int count, int* read)
{
    const int available = std::clamp(count, 0, m_size - m_position);
    if (available > 0) {
        std::memcpy(buffer, m_data + m_position, static_cast<size_t>(available));
    }
    m_position += available;
    if (read != nullptr) {
        *read = available;
    }
    return m_data == nullptr ? kJpegNoData : kJpegOk;
}

int CJpegMemoryStream::Skip(int count, int* skipped)
{
    const int available = std::clamp(count, 0, m_size - m_position);
    m_position += available;
    if (skipped != nullptr) {
        *skipped = available;
    }
    return m_data == nullptr ? kJpegNoData : kJpegOk;
}
