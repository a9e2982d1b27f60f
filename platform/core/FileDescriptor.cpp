#include "FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

CFileDescriptor& CFileDescriptor::operator=(CFileDescriptor&& other) noexcept
{
    if (this != &other) {
        Close();
        m_descriptor = other.Release();
    }
    return *this;
}

int CFileDescriptor::Release()
{
    return std::exchange(m_descriptor, -1);
}

void CFileDescriptor::Close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

CFileDescriptor OpenRegularFile(const char* path, int flags, mode_t mode, struct stat* status)
{
    // Without waiting, the open of a pipe with no other end fails or succeeds at once; a terminal under the name
    // never becomes the process's own.
    CFileDescriptor file(::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
    if (!file.IsOpen())
        return file;
    struct stat found {};
    const int error = ::fstat(file.Get(), &found) != 0 ? errno : S_ISREG(found.st_mode) ? 0 : EINVAL;
    if (error != 0) {
        file.Close();
        errno = error;
        return file;
    }
    // Reads and writes of a regular file never wait for anyone; the flag goes, so that they behave as usual.
    ::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
    if (status != nullptr)
        *status = found;
    return file;
}
