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

namespace {

class CReadOnlyFile {
public:
    explicit CReadOnlyFile(const char* path) : m_fd(::open(path, O_RDONLY | O_CLOEXEC)) {}
    CReadOnlyFile(const CReadOnlyFile&) = delete;
    CReadOnlyFile& operator=(const CReadOnlyFile&) = delete;
    ~CReadOnlyFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Handle() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

bool ReadFileBytes(const char* path, std::vector<BYTE>& bytes, std::size_t maxBytes, std::size_t& fileSize)
{
    bytes.clear();
    if (path == nullptr)
        return false;
    const CReadOnlyFile file(path);
    struct stat status {};
    if (file.Handle() < 0 || ::fstat(file.Handle(), &status) != 0 || !S_ISREG(status.st_mode)
        || static_cast<std::uint64_t>(status.st_size) > kMaxPictureFileBytes)
        return false;
    fileSize = static_cast<std::size_t>(status.st_size);
    const std::size_t wanted = std::min(fileSize, maxBytes);
    try {
        bytes.resize(wanted);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t got = ::read(file.Handle(), bytes.data() + done, wanted - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return done == wanted;
}

bool WriteFileBytes(const char* path, std::span<const BYTE> bytes)
{
    if (path == nullptr || *path == '\0')
        return false;
    return WriteWholeFileAtomically(Utf8ToCString(path), std::string(bytes.begin(), bytes.end()));
}
