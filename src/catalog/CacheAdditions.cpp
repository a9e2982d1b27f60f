/*
 * Gathers cache entries, date tree notices and thumbnail jobs in plain members and hands them over
 * in one go. The adding methods touch no cache, the two queries see just what this object holds,
 * and Apply empties it.
 */
#include "CacheAdditions.h"

#include "CacheEditor.h"
#include "CatalogCaches.h"

void CCacheAdditions::AddFolder(const FolderRecord& record)
{
    m_folders.push_back(record);
}

void CCacheAdditions::AddDateNode(int dateId, const CString& text)
{
    // A text already present keeps its first id, since emplace does not overwrite.
    m_dateIds.emplace(text, dateId);
}

void CCacheAdditions::AddPicture(const PictureRecord& record, const CString& fullPath)
{
    m_pictures.emplace_back(record, fullPath);
    // HoldsPicture compares against these keys, so it must be given a PicturePathKey result, not a
    // plain path.
    m_pictureKeys.insert(PicturePathKey(fullPath));
}

void CCacheAdditions::QueueThumbnail(int pictureId, const CString& fullPath)
{
    m_thumbnailJobs.push_back({pictureId, fullPath, {}, 0});
}

void CCacheAdditions::TellDateTree(const CString& date)
{
    m_dateTreeAdditions.push_back(date);
}

std::optional<int> CCacheAdditions::FindDateNode(const CString& text) const
{
    if (const auto found = m_dateIds.find(text); found != m_dateIds.end())
        return found->second;
    return std::nullopt;
}

bool CCacheAdditions::HoldsPicture(const CString& pathKey) const
{
    return m_pictureKeys.contains(pathKey);
}

void CCacheAdditions::Apply()
{
    {
        // The block ends the editor's life, so the cache lock is released before the job queue is
        // touched.
        CCacheEditor editor;
        for (const FolderRecord& folder : m_folders)
            editor.AddFolder(folder);
        for (const auto& [text, dateId] : m_dateIds)
            editor.AddDateNode(dateId, text);
        for (const auto& [record, fullPath] : m_pictures)
            editor.AddPicture(record, fullPath);
        for (const CString& date : m_dateTreeAdditions)
            editor.TellDateTreeAdded(date);
    }
    for (ThumbnailRecord& job : m_thumbnailJobs)
        g_thumbnailJobQueue.Append(std::move(job));
    *this = CCacheAdditions();
}
