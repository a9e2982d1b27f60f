/*
 * Records the caller's buffer without copying it; a null pointer or negative size empties the
 * stream.
 */
#include "JpegMemoryStream.h"

#include "JpegTypes.h"

int CJpegMemoryStream::Open(const void* data, int size)
{
    if (data == nullptr || size < 0) {
        m_data = nullptr;
        m_size = 0;
        return kJpegNoData;
    }
    m_data = static_cast<const uint8_t*>(data);
    m_size = size;
    return kJpegOk;
}
