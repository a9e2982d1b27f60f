#include "CopiesAhead.h"

#include "FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

// A few copiers: the kernel's copy of one file runs on one core, and more than a few copies at once only contend
// for the memory and the disk. One alone where the folder's disk may not hold every copy: copies made side by side
// would share out the last space, and files that fit one after the other could fail together. A folder's size is
// not known without walking it, so a folder among the sources counts as one that may not fit.
size_t CopierCount(const std::vector<CString>& sources, const CString& targetFolder)
{
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t copiers = std::min({sources.size(), std::max<size_t>(1, cores / 2), size_t{4}});
    if (copiers <= 1 || std::any_of(sources.begin(), sources.end(), IsFolder))
        return std::min<size_t>(copiers, 1);
    std::int64_t bytes = 0;
    for (const CString& source : sources)
        bytes += std::max<std::int64_t>(0, GetFileSize(source));
    // Room for the file systems' own blocks besides the bytes.
    const std::int64_t needed = bytes + bytes / 16 + static_cast<std::int64_t>(sources.size()) * 8192;
    return GetAvailableBytes(targetFolder) >= needed ? copiers : 1;
}

} // namespace

CCopiesAhead::CCopiesAhead(const std::vector<CString>& sources, const CString& targetFolder, CopyDurability durability)
    : m_sources(sources),
      m_targetFolder(targetFolder),
      m_durability(durability),
      m_copierCount(CopierCount(sources, targetFolder)),
      m_copies(sources.size())
{
    for (size_t i = 0; i < m_copierCount; ++i)
        m_copiers.emplace_back([this] { CopyUntilDone(); });
}

CCopiesAhead::~CCopiesAhead()
{
    {
        const std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& copier : m_copiers)
        copier.join();
    for (size_t i = m_nextToTake; i < m_copies.size(); ++i) {
        if (m_copies[i] && m_copies[i]->error == 0)
            RemoveTree(m_copies[i]->temporary);
    }
}

CCopiesAhead::Copy CCopiesAhead::TakeNext()
{
    std::unique_lock lock(m_lock);
    const size_t index = m_nextToTake;
    m_changed.wait(lock, [&] { return m_copies[index].has_value(); });
    ++m_nextToTake;
    Copy copy = std::move(*m_copies[index]);
    lock.unlock();
    m_changed.notify_all();
    return copy;
}

std::optional<size_t> CCopiesAhead::NextToStart(std::unique_lock<std::mutex>& lock)
{
    // Each copier may run one file ahead of the caller's next, besides the one it copies.
    const size_t ahead = 2 * m_copierCount;
    m_changed.wait(
        lock, [&] { return m_stopping || m_nextToStart >= m_copies.size() || m_nextToStart < m_nextToTake + ahead; });
    if (m_stopping || m_nextToStart >= m_copies.size())
        return std::nullopt;
    return m_nextToStart++;
}

void CCopiesAhead::CopyUntilDone()
{
    std::unique_lock lock(m_lock);
    while (const std::optional<size_t> index = NextToStart(lock)) {
        lock.unlock();
        const CString& source = m_sources[*index];
        Copy copy;
        const bool folder = IsFolder(source);
        if (folder || IsRegularFile(source)) {
            copy.temporary = HiddenTemporaryPath(m_targetFolder, PathFileName(source));
            copy.error = folder ? CopyFolderToNew(source, copy.temporary, m_durability)
                                : CopyFileToNew(source, copy.temporary, m_durability);
        } else {
            copy.error = ENOENT;
        }
        lock.lock();
        m_copies[*index] = std::move(copy);
        m_changed.notify_all();
    }
}
