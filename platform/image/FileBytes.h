#pragma once
// Whole picture files in and out of memory.

#include "FileDescriptor.h"
#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Picture files larger than this are not read.
constexpr std::size_t kMaxPictureFileBytes = std::size_t{1} << 30;

// A picture file open for reading: only a regular file opens, so a named pipe, a device or a folder that
// carries a picture's name is refused at once instead of blocking whoever reads it.
class CPictureFileHandle {
public:
    explicit CPictureFileHandle(const char* path);

    bool IsOpen() const { return m_file.IsOpen(); }
    int Handle() const { return m_file.Get(); }
    // The file's size when it was opened.
    std::uint64_t Size() const { return m_size; }
    // Hands the descriptor over (to a stream that closes it); -1 when none is open.
    int Release() { return m_file.Release(); }

private:
    CFileDescriptor m_file;
    std::uint64_t m_size = 0;
};

// A buffer for the picture files a thread reads one after another: the thread's memory is kept between reads
// (up to kKeptBytes), so that a run of like files is read without a fresh allocation, its page faults and a
// fill with zeros each time. A buffer taken while the thread's is in use starts empty.
class CReusedReadBuffer {
public:
    static constexpr std::size_t kKeptBytes = std::size_t{32} << 20;

    CReusedReadBuffer();
    CReusedReadBuffer(const CReusedReadBuffer&) = delete;
    CReusedReadBuffer& operator=(const CReusedReadBuffer&) = delete;
    ~CReusedReadBuffer();

    // At least bytes of uninitialised memory, valid until the next Reserve; null when it cannot be had.
    BYTE* Reserve(std::size_t bytes);

private:
    std::unique_ptr<BYTE[]> m_bytes;
    std::size_t m_capacity = 0;
};

// Reads exactly count bytes from where the file stands; false when it ends sooner or a read fails.
bool ReadFully(int fd, BYTE* into, std::size_t count);
// Up to maxBytes of a regular file (all of it by default); false when it cannot be read or is too large.
// fileSize receives the whole file's size.
bool ReadFileBytes(const char* path, std::vector<BYTE>& bytes, std::size_t maxBytes, std::size_t& fileSize);
// Writes through a temporary file and a rename, so an interrupted save never leaves half a picture.
bool WriteFileBytes(const char* path, std::span<const BYTE> bytes);
