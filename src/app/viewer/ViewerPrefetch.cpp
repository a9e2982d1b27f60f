/*
 * Keeps a map of decoded pictures that is filled from two sides: the worker loop in Run, which
 * takes the next wanted path, and Get, which reads on the caller's thread. Both copy the area
 * under m_lock, read the file with the lock released, and store the result only if the area is
 * still the same. Want starts the worker when none is running, so it can also follow a Stop.
 */
#include "ViewerPrefetch.h"

#include "ScreenPicture.h"

#include <algorithm>

CViewerPrefetch::~CViewerPrefetch()
{
    Stop();
}

void CViewerPrefetch::SetArea(SIZE area)
{
    const std::lock_guard hold(m_lock);
    if (area.cx == m_area.cx && area.cy == m_area.cy)
        return;
    m_area = area;
    m_pictures.clear();
}

void CViewerPrefetch::Want(const std::vector<CString>& paths)
{
    {
        const std::lock_guard hold(m_lock);
        m_wanted = paths;
        std::erase_if(m_pictures,
            [&](const auto& entry) { return std::find(paths.begin(), paths.end(), entry.first) == paths.end(); });
        // Must be reset before the lock is released, or a new worker would return at its first
        // wait.
        m_stopping = false;
        if (!m_worker.joinable())
            m_worker = std::thread([this] { Run(); });
    }
    m_wake.notify_one();
}

CViewerPrefetch::Picture CViewerPrefetch::Find(const CString& path) const
{
    const std::lock_guard hold(m_lock);
    const auto found = m_pictures.find(path);
    return found == m_pictures.end() ? nullptr : found->second;
}

CViewerPrefetch::Picture CViewerPrefetch::Get(const CString& path)
{
    if (Picture held = Find(path))
        return held;
    SIZE area{};
    {
        const std::lock_guard hold(m_lock);
        area = m_area;
    }
    auto picture = std::make_shared<const CxImage>(ReadScreenPicture(path, area));
    const std::lock_guard hold(m_lock);
    // If the area changed during the read, the caller still gets this picture but the map does not
    // keep it.
    if (area.cx == m_area.cx && area.cy == m_area.cy)
        m_pictures[path] = picture;
    return picture;
}

void CViewerPrefetch::Stop()
{
    {
        const std::lock_guard hold(m_lock);
        m_stopping = true;
        // A read that ends after this finds its path no longer wanted and is dropped.
        m_wanted.clear();
    }
    // The lock is released by now, because the worker needs it to finish its round and see the
    // flag.
    m_wake.notify_one();
    if (m_worker.joinable())
        m_worker.join();
    const std::lock_guard hold(m_lock);
    m_pictures.clear();
}

CString CViewerPrefetch::NextMissing() const
{
    for (const CString& path : m_wanted) {
        // An empty path is skipped because an empty result tells Run to go on waiting.
        if (!path.IsEmpty() && m_pictures.find(path) == m_pictures.end())
            return path;
    }
    return {};
}

void CViewerPrefetch::Run()
{
    std::unique_lock hold(m_lock);
    for (;;) {
        m_wake.wait(hold, [this] { return m_stopping || !NextMissing().IsEmpty(); });
        if (m_stopping)
            return;
        const CString path = NextMissing();
        const SIZE area = m_area;
        hold.unlock();
        auto picture = std::make_shared<const CxImage>(ReadScreenPicture(path, area));
        hold.lock();
        // Kept only while it is still wanted at the same size: the viewer may have moved on meanwhile.
        const bool wanted = std::find(m_wanted.begin(), m_wanted.end(), path) != m_wanted.end();
        // emplace leaves a picture that Get stored for the same path during the read.
        if (wanted && area.cx == m_area.cx && area.cy == m_area.cy)
            m_pictures.emplace(path, std::move(picture));
    }
}
