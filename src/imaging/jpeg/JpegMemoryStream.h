#pragma once
// CJpegMemoryStream: compressed JPEG bytes held by the caller.

#include <cstddef>
#include <cstdint>

class CJpegMemoryStream {
public:
    // Borrows the bytes; they must outlive the stream and every decoder reading it. Returns kJpegNoData when data
    // is null.
    int Open(const void* data, int size);

    const uint8_t* Data() const { return m_data; }
    int Size() const { return m_size; }

private:
    const uint8_t* m_data = nullptr;
    int m_size = 0;
};
