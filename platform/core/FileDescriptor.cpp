#include "FileDescriptor.h"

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
