#pragma once
// One file in memory that a fuzz target rewrites for every input, so that a reader of files opens it through its
// /proc path like any other file.

#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

class CFuzzInputFile {
public:
    explicit CFuzzInputFile(const char* name)
        : m_fd(memfd_create(name, MFD_CLOEXEC)),
          m_path("/proc/self/fd/" + std::to_string(m_fd))
    {
        if (m_fd < 0)
            std::abort();
    }
    CFuzzInputFile(const CFuzzInputFile&) = delete;
    CFuzzInputFile& operator=(const CFuzzInputFile&) = delete;
    ~CFuzzInputFile() { ::close(m_fd); }

    const std::string& Path() const { return m_path; }

    void Write(std::string_view bytes) const
    {
        if (ftruncate(m_fd, 0) != 0)
            std::abort();
        for (std::size_t written = 0; written < bytes.size();) {
            const ssize_t count
                = pwrite(m_fd, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
            if (count <= 0)
                std::abort();
            written += static_cast<std::size_t>(count);
        }
    }

private:
    const int m_fd;
    const std::string m_path;
};
