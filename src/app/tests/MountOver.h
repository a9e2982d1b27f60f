#pragma once

#include "CString.h"
#include "Unicode.h"

#include <fstream>
#include <string>

#include <sys/mount.h>

// A folder made full or read-only by a mount over it, taken away again at the end (lazily: the folder monitor may
// still watch it). Mounting takes the superuser; false where it is not allowed.
class CMountOver {
public:
    explicit CMountOver(const CString& folder) : m_folder(WideToUtf8(folder)) {}
    CMountOver(const CMountOver&) = delete;
    CMountOver& operator=(const CMountOver&) = delete;
    ~CMountOver()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }

    // An empty file system with no room left: a file of its whole size takes it.
    bool Full()
    {
        m_mounted = ::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!m_mounted)
            return false;
        std::ofstream filler(m_folder + "/" + kFillerName, std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            filler.flush();
        return true;
    }

    // The folder as it is, refusing every write: the superuser's writes too, which file permissions let through.
    bool ReadOnly()
    {
        m_mounted = ::mount(m_folder.c_str(), m_folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
        return m_mounted && ::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }

    static constexpr const char* kFillerName = "filler.bin";

private:
    std::string m_folder;
    bool m_mounted = false;
};
