#pragma once
// CJpegMemoryStream: compressed JPEG bytes held by the caller, read forward only.

#include <cstddef>
#include <cstdint>

class CJpegMemoryStream {
public:
    // Borrows the bytes; they must outlive the stream. Returns kJpegNoData when data is null.
    int Open(const void* data, int size);

    // Copies up to count bytes; *read tells how many came (0 at the end).
    int Read(void* buffer, int count, int* read);
    // Moves forward by up to count bytes; *skipped tells how many were passed over.
    int Skip(int count, int* skipped);

    int Size() const { return m_size; }
    int Position() const { return m_position; }

private:
    const uint8_t* m_data = nullptr;
    int m_size = 0;
    int m_position = 0;
};
