#pragma once

#include <sys/types.h>

struct stat;

// An open file descriptor, closed with its owner.
class CFileDescriptor {
public:
    CFileDescriptor() = default;
    explicit CFileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    CFileDescriptor(CFileDescriptor&& other) noexcept : m_descriptor(other.Release()) {}
    CFileDescriptor& operator=(CFileDescriptor&& other) noexcept;
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    ~CFileDescriptor() { Close(); }

    int Get() const { return m_descriptor; }
    bool IsOpen() const { return m_descriptor >= 0; }
    int Release();
    void Close();

private:
    int m_descriptor = -1;
};

// Opens a regular file (open's flags and mode; it is closed on exec) without ever waiting: a named pipe, a device or
// a socket under the name is refused with EINVAL, where a plain open of a pipe would wait until another program
// opened its other end, and a device would be read as a file. The file's status goes to status when one is given.
// Every open of a file for its bytes goes through here, so that nothing at a path from outside can hold a worker
// or the window.
CFileDescriptor OpenRegularFile(const char* path, int flags, mode_t mode = 0, struct stat* status = nullptr);
