/*
 * Keeps pictures in page order together with an index from web id to each one's position, both
 * guarded by one mutex. Readers get copies, so nothing they hold changes when another thread edits
 * the list. A separate event tells whether a load is running, and lookups by gid wait for it.
 */
#include "WebPictureList.h"

#include <algorithm>

CWebPictureList::CWebPictureList() = default;

void CWebPictureList::Append(const std::vector<WebPictureInfo>& pictures)
{
    const std::lock_guard lock(m_mutex);
    // The index stores the iterator that insert returns, so the container must keep iterators
    // valid while other pictures come and go.
    for (const WebPictureInfo& picture : pictures)
        m_index[picture.webId] = m_pictures.insert(m_pictures.end(), picture);
}

void CWebPictureList::AddToFront(const std::vector<WebPictureInfo>& pictures)
{
    const std::lock_guard lock(m_mutex);
    // Each new picture goes before the last one, so adding a, b puts b, a at the front. One
    // already listed keeps its place and record.
    for (const WebPictureInfo& picture : pictures) {
        if (!m_index.contains(picture.webId))
            m_index.emplace(picture.webId, m_pictures.insert(m_pictures.begin(), picture));
    }
}

void CWebPictureList::Remove(const std::vector<CString>& webIds)
{
    const std::lock_guard lock(m_mutex);
    for (const CString& webId : webIds) {
        const auto entry = m_index.find(webId);
        if (entry == m_index.end())
            continue;
        // The picture goes first, because its iterator is stored in the index entry erased next.
        m_pictures.erase(entry->second);
        m_index.erase(entry);
    }
}

void CWebPictureList::Clear()
{
    const std::lock_guard lock(m_mutex);
    m_index.clear();
    m_pictures.clear();
}

std::optional<WebPictureInfo> CWebPictureList::FindByWebId(const CString& webId) const
{
    const std::lock_guard lock(m_mutex);
    const auto entry = m_index.find(webId);
    if (entry == m_index.end())
        return std::nullopt;
    return *entry->second;
}

std::optional<WebPictureInfo> CWebPictureList::FindByGid(std::int32_t gid) const
{
    // Waits before locking: with the mutex held, Append would block and the load could not finish.
    // For the same reason the loading thread must not call this before EndLoading.
    m_loaded.Wait(INFINITE);
    const std::lock_guard lock(m_mutex);
    // The index knows only web ids, so a gid is searched for from the front.
    const auto found = std::ranges::find(m_pictures, gid, &WebPictureInfo::gid);
    if (found == m_pictures.end())
        return std::nullopt;
    return *found;
}

std::vector<WebPictureInfo> CWebPictureList::RecordsOf(const std::vector<CString>& webIds) const
{
    const std::lock_guard lock(m_mutex);
    std::vector<WebPictureInfo> records;
    // Records follow the order of the ids asked for; unknown ids are left out.
    for (const CString& webId : webIds) {
        const auto entry = m_index.find(webId);
        if (entry != m_index.end())
            records.push_back(*entry->second);
    }
    return records;
}

std::map<CString, WebPictureInfo> CWebPictureList::TableOf(const std::vector<CString>& webIds) const
{
    std::map<CString, WebPictureInfo> table;
    // RecordsOf does the locking, and the loop works on its copies.
    for (WebPictureInfo& record : RecordsOf(webIds)) {
        // The key is copied out before the record is moved into the table.
        CString webId = record.webId;
        table.insert_or_assign(std::move(webId), std::move(record));
    }
    return table;
}

std::vector<WebPictureInfo> CWebPictureList::Snapshot() const
{
    const std::lock_guard lock(m_mutex);
    return {m_pictures.begin(), m_pictures.end()};
}

std::size_t CWebPictureList::Size() const
{
    const std::lock_guard lock(m_mutex);
    return m_pictures.size();
}

void CWebPictureList::BeginLoading()
{
    // Every load must reach EndLoading, even a failed one, since the waits on this event have no
    // time limit.
    m_loaded.ResetEvent();
}

void CWebPictureList::EndLoading()
{
    m_loaded.SetEvent();
}

bool CWebPictureList::IsLoading() const
{
    return !m_loaded.IsSet();
}

void CWebPictureList::WaitUntilLoaded() const
{
    m_loaded.Wait(INFINITE);
}
