/*
 * Reads picture files through a handle that knows their size, and writes them as a whole. Each
 * thread has one spare read buffer: a CReusedReadBuffer takes it on construction and offers it
 * back on destruction.
 */
#include "FileBytes.h"

#include "FileSystem.h"
#include "Unicode.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <string>
#include <utility>

CPictureFileHandle::CPictureFileHandle(const char* path)
{
    struct stat status {};
    if (path != nullptr)
        m_file = OpenRegularFile(path, O_RDONLY, 0, &status);
    m_size = m_file.IsOpen() ? static_cast<std::uint64_t>(status.st_size) : 0;
}

namespace {

struct KeptReadBuffer {
    std::unique_ptr<BYTE[]> bytes;
    std::size_t capacity = 0;
};

thread_local KeptReadBuffer t_keptReadBuffer;

} // namespace

// Taking the memory also empties the thread's slot, so a second buffer made meanwhile starts with
// capacity 0.
CReusedReadBuffer::CReusedReadBuffer()
    : m_bytes(std::move(t_keptReadBuffer.bytes)),
      m_capacity(std::exchange(t_keptReadBuffer.capacity, 0))
{}

CReusedReadBuffer::~CReusedReadBuffer()
{
    // Of two nested buffers the inner one refills the slot first; the outer then finds it taken
    // and frees its own memory.
    if (m_capacity <= kKeptBytes && t_keptReadBuffer.bytes == nullptr) {
        t_keptReadBuffer.bytes = std::move(m_bytes);
        t_keptReadBuffer.capacity = m_capacity;
    }
}

BYTE* CReusedReadBuffer::Reserve(std::size_t bytes)
{
    if (bytes > m_capacity) {
        // The old memory goes before the new is requested, so both never exist at once and earlier
        // contents are lost.
        m_bytes.reset();
        m_capacity = 0;
        m_bytes.reset(new (std::nothrow) BYTE[bytes]);
        if (m_bytes == nullptr)
            return nullptr;
        m_capacity = bytes;
    }
    return m_bytes.get();
}

bool ReadFully(int fd, BYTE* into, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, into + done, count - done);
        // A read broken off by a signal is retried, and a short read just continues the loop; 0
        // means the file ended early.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool ReadFileBytes(const char* path, std::vector<BYTE>& bytes, std::size_t maxBytes, std::size_t& fileSize)
{
    const CPictureFileHandle file(path);
    if (!file.IsOpen() || file.Size() > kMaxPictureFileBytes) {
        bytes.clear();
        return false;
    }
    // Set before reading, so it is the full size even when maxBytes cuts the read short.
    fileSize = static_cast<std::size_t>(file.Size());
    const std::size_t wanted = std::min(fileSize, maxBytes);
    // Resized rather than cleared first: a vector reused for files of like size is not zeroed each time.
    try {
        bytes.resize(wanted);
    } catch (const std::bad_alloc&) {
        bytes.clear();
        return false;
    }
    if (ReadFully(file.Handle(), bytes.data(), wanted))
        return true;
    bytes.clear();
    return false;
}

bool WriteFileBytes(const char* path, std::span<const BYTE> bytes)
{
    if (path == nullptr || *path == '\0')
        return false;
    return WriteWholeFileAtomically(Utf8ToCString(path), std::string(bytes.begin(), bytes.end()));
}
